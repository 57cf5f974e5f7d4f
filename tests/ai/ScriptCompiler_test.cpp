// The script compiler's statement machine, signature shapes, normalising and argument parsers, with their exact messages.
#include <gtest/gtest.h>

#include <string>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptDescribe.h"
#include "ai/ScriptIdsFixture.h"

namespace vortan::testing {
namespace {

// Describe's form of a blank object: seven bracket fields, five identifier slots, a number that is
// -1 here, and the quoted name.
const std::string kAny = "{0 0 0 0 0 0 0 0 0 0 0 0 i-1 \"\"}";

// The identifiers run from the innermost outwards: LastAttackerOf(NearestEnemyOf(Player1)) is
// Ids(4, 3, 2), with Player1 in the first slot.
std::string Ids(int a, int b = 0, int c = 0, int d = 0, int e = 0) {
  return "{0 0 0 0 0 0 0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d) + " " + std::to_string(e) + " i-1 \"\"}";
}

class CompilerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallScriptIds(); }
  std::string Errors() const { return compiler->m_sErrors.GetString(); }
  // The comma expression installs the ids before the compiler is constructed, and does so again
  // for each test.
  std::unique_ptr<CScriptCompiler> compiler = (InstallScriptIds(), std::make_unique<CScriptCompiler>());
};

TEST(NormalizeScriptText, KeepsTheScriptCharactersAndCutsAtTwoSlashes) {
  // Blanks, tabs and carriage returns go even between quotes, so a quoted text loses its spaces.
  // Punctuation outside the kept set is dropped, while bytes above ASCII pass unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"  SeeO ( Myself )\t// a comment", "SeeO(Myself)"},
      {"Say(\"two words\")\r", "Say(\"twowords\")"},
      {"a:b;c<d>e=f 'g' {h} ~", "abcdefgh"},
      {"!#()*,-./[]_", "!#()*,-./[]_"},
      {"Play(\"http://x\")", "Play(\"http"},  // also between quotes
      {"/ /kept", "//kept"},                    // the slashes are not next to each other
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9\xE2\x82\xAC"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeScriptText(in), out) << in;
  // The explicit length of 3 carries the zero byte into the string; it is dropped like other
  // unwanted characters and does not end the text.
  EXPECT_EQ(NormalizeScriptText(std::string("a\0b", 3)), "ab");
}

TEST(ClassifySignature, EveryShapeThePairTestAndTheUnknown) {
  struct Row {
    const char* signature;
    int shape;
    int count;
  };
  // The count is the classifier's own figure and need not equal the number of parameters: shape 41
  // reports 5 for four strings with or without the integer, and shape 10 reports -1. Two strings
  // called Name and Area select their own shapes, so with one integer after them they give 13,
  // where other names give 34.
  const Row rows[] = {
      {"F(P:A*)", 1, 1}, {"F(P:A*,I:B*)", 2, 2}, {"F(P:A*,I:B*,I:C*)", 32, 3}, {"F(O:A*,I:B*,O:C*)", 3, 3},
      {"F(O:A*)", 4, 1}, {"F()", 5, 0}, {"F", 5, 0}, {"", 5, 0}, {"F(I:A*)", 6, 1}, {"F(O:A*,P:B*)", 7, 2},
      {"F(O:A*,O:B*)", 8, 2}, {"F(O:A*,I:B*)", 9, 2}, {"F(O:A*,A:B*)", 10, -1}, {"F(S:A*)", 11, 1},
      {"F(S:A*,I:B*)", 12, 2}, {"F(S:Name*,S:Area*,I:V*)", 13, 3}, {"F(S:NAME*,S:area*,I:V*)", 13, 3},
      {"F(I:A*,I:B*)", 14, 2}, {"F(S:A*,O:B*)", 15, 2}, {"F(S:A*,P:B*)", 16, 2}, {"F(S:A*,P:B*,I:C*)", 17, 3},
      {"F(S:A*,S:B*)", 18, 2}, {"F(O:A*,I:B*,I:C*)", 19, 3}, {"F(S:A*,I:B*,I:C*)", 20, 3},
      {"F(S:A*,I:B*,I:C*,I:D*)", 21, 4}, {"F(S:A*,O:B*,I:C*)", 22, 3}, {"F(S:A*,O:B*,I:C*,I:D*)", 23, 4},
      {"F(S:A*,O:B*,I:C*,I:D*,I:E*)", 24, 5}, {"F(S:A*,S:B*,P:C*,I:D*)", 25, 4}, {"F(S:A*,S:B*,P:C*)", 26, 3},
      {"F(S:A*,O:B*,P:C*)", 27, 3}, {"F(S:A*,S:B*,O:C*)", 28, 3}, {"F(S:A*,S:B*,S:C*,O:D*)", 29, 4},
      {"F(S:A*,S:B*,S:C*)", 30, 3}, {"F(O:A*,I:B*,I:C*,I:D*)", 31, 4}, {"F(S:Name*,S:Area*,I:C*,I:D*)", 33, 4},
      {"F(S:A*,S:B*,I:C*)", 34, 3}, {"F(S:A*,S:B*,I:C*,I:D*)", 35, 4}, {"F(I:A*,I:B*,I:C*)", 36, 3},
      {"F(S:Name*,S:Area*,I:C*,I:D*,I:E*)", 37, 5}, {"F(O:A*,S:B*)", 39, 2}, {"F(S:A*,S:B*,I:C*,I:D*,I:E*)", 40, 5},
      {"F(S:A*,S:B*,S:C*,S:D*)", 41, 5}, {"F(S:A*,S:B*,S:C*,S:D*,I:E*)", 41, 5},
      // Later parameters of a finished shape are not examined; an empty
      // parameter ends the signature.
      {"F(P:A*,I:B*,I:C*,X:D*)", 32, 3}, {"F(O:A*,,I:C*)", 4, 1},
      {"F(X:A*)", 0xFFFF, 0}, {"F(:A*)", 0xFFFF, 0}, {"F(A:A*)", 0xFFFF, 0}, {"F(P:A*,S:B*)", 0xFFFF, 0},
      {"F(o:A*)", 0xFFFF, 0}, {"F(O:A*,I:B*,S:C*)", 0xFFFF, 0},
  };
  for (const Row& r : rows) {
    // The 77 is a count no row expects, so a classifier that left the output unset would fail
    // here.
    int32_t count = 77;
    EXPECT_EQ(CScriptCompiler::ClassifySignature(r.signature, count), r.shape) << r.signature;
    EXPECT_EQ(count, r.count) << r.signature;
  }
  // Parameters are numbered from 1 and come back without their blanks; a number past the last one
  // gives an empty text. The list name is whatever follows the asterisk, and is empty without one.
  EXPECT_EQ(CScriptCompiler::GetParameter("F( O:A* , I:B*CLASS )", 2), "I:B*CLASS");
  EXPECT_EQ(CScriptCompiler::GetParameter("F(O:A*)", 2), "");
  EXPECT_EQ(CScriptCompiler::GetParameterType("I:B*CLASS"), "I");
  EXPECT_EQ(CScriptCompiler::GetIdsListName("I:B*CLASS"), "CLASS");
  EXPECT_EQ(CScriptCompiler::GetIdsListName("I:B"), "");
  // The result is negated: false means the strings are the pair. Case does not matter but order
  // does, so Area before Name is no pair.
  EXPECT_FALSE(CScriptCompiler::IsNotNameAreaPair("F(S:name*,S:AREA*)"));
  EXPECT_TRUE(CScriptCompiler::IsNotNameAreaPair("F(S:Area*,S:Name*)"));
}

TEST_F(CompilerTest, SixLineBlockAndTheEmptyBlock) {
  compiler->CompileScriptText("IF\n  SeeO(Myself)\nTHEN\n  RESPONSE #100\n    Attack(Player1)\nEND\n");
  EXPECT_EQ(Errors(), "");
  // The object argument of Attack lands in the first target (t); the actor and the second target
  // stay blank.
  EXPECT_EQ(Describe(*compiler->m_pScript),
            "IF\nT16385 p0,0,0 f0 " + Ids(1) + " \"\" \"\"\nTHEN total 100\nR100\nA5 actor" + kAny + " t" + Ids(4) +
                " t2" + kAny + " n0,0,0 [0.0] \"\" \"\" f0\nEND\n");
  // The compiler is used a second time, and the result holds the new block alone: each compile
  // starts with a fresh script and an empty error text.
  compiler->CompileScriptText("IF\nTHEN\nEND");
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Describe(*compiler->m_pScript), "IF\nTHEN total 0\nEND\n");
}

TEST_F(CompilerTest, KeywordsWeightsAndTheOrderOfResponses) {
  compiler->CompileScriptText(
      "IF\nTHEN\nRESPONSE #-5\nRESPONSE #abc\nRESPONSE\nRESPONSE #7x\nRESPONSE #40\nWait(1)\nRESPONSE #60\nWait(2)\nEND\n");
  EXPECT_EQ(Errors(), "");
  ASSERT_EQ(compiler->m_pScript->m_caConditionResponses.size(), 1u);
  const CScriptResponseSet& set = compiler->m_pScript->m_caConditionResponses[0]->m_responseSet;
  ASSERT_EQ(set.m_responses.size(), 6u);
  // Weights are read as leading digits with a sign, so "#7x" gives 7 and text without digits gives
  // 0. A negative weight also enters the total: -5 + 0 + 0 + 7 + 40 + 60 = 102.
  const int weights[6] = {-5, 0, 0, 7, 40, 60};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(set.m_responses[i]->m_weight, weights[i]);
  EXPECT_EQ(set.m_responses[5]->m_actions[0]->m_number1, 2);  // filed by END
  EXPECT_EQ(set.m_totalWeight, 102);

  // Keywords compare with case: a lower-case if is a statement.
  compiler->CompileScriptText("if\nIF\nif\n");
  EXPECT_EQ(Errors(),
            "Statement out side of IF END. Line Number:1\n"
            "Trigger:if Not found.  Check for proper brackets. Line Number:3\n");
}

TEST_F(CompilerTest, MisplacedKeywordsAndTheErrorMode) {
  compiler->CompileScriptText("THEN\nAttack(Myself)\nIF\nRESPONSE #3\nEND\nTHEN\n\n");
  EXPECT_EQ(Errors(),
            "Misplaced THEN. Line Number:1\n"
            "Unknown Mode Line Number:2\n"
            "Can not nest IF statements. Check for missing END. Line Number:3\n"
            "Misplaced RESPONSE. Line Number:4\n"
            "Misplaced END. Line Number:5\n"
            "Misplaced THEN. Line Number:6\n");
  EXPECT_EQ(compiler->m_nMode, -1);
  compiler->CompileScriptText("IF\nIF\nRESPONSE #1\nEND\nIF\nTHEN\nIF\nEND\n");
  EXPECT_EQ(Errors(),
            "Can not nest IF statements. Check for missing END. Line Number:2\n"
            "Misplaced RESPONSE. Line Number:3\n"
            "Misplaced END. Line Number:4\n"
            "Can not nest IF statements. Check for missing END. Line Number:5\n"
            "Can not nest IF statements. Check for missing END. Line Number:7\n");
  ASSERT_EQ(compiler->m_pScript->m_caConditionResponses.size(), 1u);
}

TEST_F(CompilerTest, CommentLinesCountAndABlockLeftOpenIsDropped) {
  compiler->CompileTriggerText("// only a comment\n\n / / \nBogus()");
  EXPECT_EQ(Errors(), "Trigger:Bogus Not found.  Check for proper brackets. Line Number:4\n");
  // Only END files a block, so this one is lost without any error.
  compiler->CompileScriptText("IF\nSeeO(Myself)\nTHEN\nRESPONSE #10\nWait(1)\n");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(compiler->m_pScript->m_caConditionResponses.empty());
  // A statement after THEN with no RESPONSE line has nowhere to go.
  compiler->CompileScriptText("IF\nTHEN\nWait(1)\nRESPONSE #1\nEND\n");
  EXPECT_EQ(Errors(), "Statement out side of RESPONSE. Line Number:3\n");
  // The stray Wait is dropped, not saved for the RESPONSE that follows it.
  EXPECT_TRUE(compiler->m_pScript->m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions.empty());
}

TEST_F(CompilerTest, TriggerTextAndActionText) {
  // The THEN leads out of the condition, so the Wait is not taken as a trigger and only SeeO is
  // collected.
  compiler->CompileTriggerText("SeeO(Myself)\nTHEN\nWait(1)\nIF\n");
  EXPECT_EQ(Errors(),
            "Statement out side of RESPONSE. Line Number:3\n"
            "Can not nest IF statements. Check for missing END. Line Number:4\n");
  ASSERT_EQ(compiler->m_pCondition->m_triggers.size(), 1u);
  EXPECT_NE(compiler->m_pResponseSet, nullptr);

  // Action text starts inside a response. The RESPONSE line begins another, and m_pResponse then
  // points to that one: it holds only the Wait (id 6), not the Attack (id 5).
  compiler->CompileActionText("Attack(Myself)\nRESPONSE #5\nWait(3)\n");
  EXPECT_EQ(Errors(), "");
  ASSERT_NE(compiler->m_pResponse, nullptr);
  EXPECT_EQ(compiler->m_pResponse->m_weight, 5);
  ASSERT_EQ(compiler->m_pResponse->m_actions.size(), 1u);
  EXPECT_EQ(compiler->m_pResponse->m_actions[0]->m_id, 6);

  // END closes the response but leaves it reachable through m_pResponse, with the Wait before it
  // and the weight of 100 that applies when no RESPONSE line sets one.
  compiler->CompileActionText("Wait(1)\nEND\nWait(2)\n");
  EXPECT_EQ(Errors(), "Statement out side of IF END. Line Number:3\n");
  EXPECT_EQ(compiler->m_pResponse->m_actions.size(), 1u);
  EXPECT_EQ(compiler->m_pResponse->m_weight, 100);

  compiler->CompileActionText("");  // no line at all, and a reset
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(compiler->m_pResponse->m_actions.empty());
}

TEST_F(CompilerTest, ObjectSpecifiers) {
  // An empty argument counts as Myself. In brackets, names are matched without regard to case, an
  // unknown name gives 0, and numbers come out as one byte: 256 becomes 0 and -1 becomes 255. A
  // closing quote may be missing. A function around brackets or a name takes the first identifier
  // slot, since no inner identifier occupies it.
  const std::pair<const char*, std::string> cases[] = {
      {"", Ids(1)},
      {"Myself", Ids(1)},
      {"[PC]", "{2 0 0 0 0 0 0 0 0 0 0 0 i-1 \"\"}"},
      {"[0.0.0.5]", "{0 0 0 5 0 0 0 0 0 0 0 0 i-1 \"\"}"},
      {"[]", kAny},
      {"[.]", kAny},
      {"[enemy.HUMANOID.ELF.BARD.NORMAL.FEMALE.LAWFUL_GOOD]", "{255 1 2 5 1 2 17 0 0 0 0 0 i-1 \"\"}"},
      {"[PC.0.0.0.0.0.0.9.9.9]", "{2 0 0 0 0 0 0 0 0 0 0 0 i-1 \"\"}"},  // past seven fields: ignored
      {"[nobody.256.-1]", "{0 0 255 0 0 0 0 0 0 0 0 0 i-1 \"\"}"},
      {"\"Bob\"", "{0 0 0 0 0 0 0 0 0 0 0 0 i-1 \"Bob\"}"},
      {"\"Bob", "{0 0 0 0 0 0 0 0 0 0 0 0 i-1 \"Bob\"}"},
      {"LastAttackerOf(NearestEnemyOf(Player1))", Ids(4, 3, 2)},
      {"LeaderOf([PC])", "{2 0 0 0 0 0 0 6 0 0 0 0 i-1 \"\"}"},
      {"LeaderOf(\"Bob\")", "{0 0 0 0 0 0 0 6 0 0 0 0 i-1 \"Bob\"}"},
  };
  for (const auto& [text, want] : cases) {
    // Reset clears the errors of the case before; no text is compiled here, so messages in this
    // test carry line number 0.
    compiler->Reset();
    EXPECT_EQ(Describe(compiler->ParseObject(text)), want) << text;
    EXPECT_EQ(Errors(), "") << text;
  }
  compiler->Reset();
  // Player1 and the four inner functions use up the five slots; the outermost LeaderOf finds none
  // free and is left out with an error.
  EXPECT_EQ(Describe(compiler->ParseObject(
                "LeaderOf(LastAttackerOf(NearestEnemyOf(LeaderOf(LastAttackerOf(Player1)))))")),
            Ids(4, 2, 6, 3, 2));
  EXPECT_EQ(Errors(), "Too many nested functions. Line Number:0\n");
  compiler->Reset();
  // An unknown function still takes a slot, with the value 255, and the object inside it is kept.
  EXPECT_EQ(Describe(compiler->ParseObject("Foo(Player1)")), Ids(4, 255));
  EXPECT_EQ(Errors(), "Special Case:Foo Not found.  Check for proper brackets. Line Number:0\n");
}

TEST_F(CompilerTest, DeepNestingStopsAtSixteenLevels) {
  std::string object;
  for (int i = 0; i < 100000; ++i) object += "LeaderOf(";
  object += "Player1" + std::string(100000, ')');
  compiler->Reset();
  // Parsing gives up at level 17 and never reaches Player1. Of the sixteen LeaderOf calls above
  // that level, five fill the slots and eleven each report an error; with the one from level 17
  // that makes twelve messages.
  EXPECT_EQ(Describe(compiler->ParseObject(object)), Ids(6, 6, 6, 6, 6));
  // The innermost level reached (the 17th) and the eleven functions that
  // find no free identifier.
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += "Too many nested functions. Line Number:0\n";
  EXPECT_EQ(Errors(), expected);

  std::string action;
  for (int i = 0; i < 100000; ++i) action += "ActionOverride(Myself,";
  action += "Wait(1)" + std::string(100000, ')');
  compiler->CompileActionText(action);
  // Unlike nested objects, nested actions report the limit once. An action is still filed, with id
  // 0 and the actor named by the override.
  EXPECT_EQ(Errors(), "Too many nested actions. Line Number:1\n");
  ASSERT_EQ(compiler->m_pResponse->m_actions.size(), 1u);
  EXPECT_EQ(compiler->m_pResponse->m_actions[0]->m_id, 0);
  EXPECT_EQ(Describe(compiler->m_pResponse->m_actions[0]->m_actor), Ids(1));

  // Fifteen overrides around one Wait make sixteen levels, the deepest nesting that still
  // compiles. The argument of the innermost action ends up in the single action filed.
  std::string fifteen = "Wait(7)";
  for (int i = 0; i < 15; ++i) fifteen = "ActionOverride(Player1," + fifteen + ")";
  compiler->CompileActionText(fifteen);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(compiler->m_pResponse->m_actions[0]->m_number1, 7);
}

TEST_F(CompilerTest, PointsAndValues) {
  // Coordinates wrap to 16 bits: 70000 - 65536 = 4464, and likewise -70000 gives -4464. A third
  // part is ignored.
  const std::pair<const char*, CPoint> good[] = {
      {"[100.200]", {100, 200}}, {"[-1.-1]", {-1, -1}}, {"[12.-4]", {12, -4}},
      {"[1.2.3]", {1, 2}},       {"[70000.0]", {4464, 0}}, {"[0.-70000]", {0, -4464}},
  };
  for (const auto& [text, want] : good) {
    compiler->Reset();
    EXPECT_EQ(compiler->ParsePoint(text), want) << text;
    EXPECT_EQ(Errors(), "") << text;
  }
  // Both coordinates must be present; if either is missing the result is (0, 0) and the format
  // message.
  for (const char* bad : {"[5]", "[.5]", "[5.]", "[", "", "[."}) {
    compiler->Reset();
    EXPECT_EQ(compiler->ParsePoint(bad), CPoint(0, 0)) << bad;
    EXPECT_EQ(Errors(), "Illegal Point.  Proper format: [X.Y] Line Number:0\n") << bad;
  }
  // A number is read up to its first other character, so "0x10" gives 0, and is held at the 32-bit
  // limits when too large. It needs no list, so an unknown list does no harm. Names are found
  // without regard to case or blanks around them; one that is not in the list, or has no list,
  // gives 0.
  const std::tuple<const char*, const char*, int32_t> values[] = {
      {"12abc", "", 12}, {"0x10", "", 0}, {"-3", "", -3}, {"+4", "", 4}, {"bard", "CLASS", 5},
      {" Cleric ", "CLASS", 3}, {"BARD", "", 0}, {"unknown", "CLASS", 0}, {"99999999999", "", INT32_MAX},
      {"-99999999999", "", INT32_MIN}, {"7", "NOSUCH", 7},
  };
  compiler->Reset();
  for (const auto& [text, list, want] : values) EXPECT_EQ(compiler->ParseIdsValue(text, list), want) << text;
  // One Reset serves the whole table because no case reports an error, not even a name that is not
  // found; a caller cannot tell that 0 from a real one by the error text.
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace vortan::testing
