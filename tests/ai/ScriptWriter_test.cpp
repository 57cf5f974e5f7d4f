// The source writer: exact text per shape, compile -> write -> compile round trips, read scripts written back, and the .baf file kept under the user folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptDescribe.h"
#include "ai/ScriptIdsFixture.h"
#include "ai/ScriptTestSupport.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

class WriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallScriptIds(); }
  // A fresh compiler per call means the source text starts empty and nothing carries over from the
  // fixture's compiler. The text is copied into the returned string before the writer is
  // destroyed.
  std::string Write(const CScript& script) {
    CScriptCompiler writer;
    // The object is asked about each trigger, and its answer becomes the TRUE or FALSE comment
    // after it. The output therefore depends on object.holds as well as on the script.
    writer.WriteScriptText(script, object);
    return writer.m_sSourceText.GetString();
  }
  std::unique_ptr<CScriptCompiler> compiler = (InstallScriptIds(), std::make_unique<CScriptCompiler>());
  TestScripted object;
};

// Starts from a copy of ANYONE, so only the name is set; the writer then gives the quoted name
// instead of a bracketed list of fields.
CScriptObjectSpec Named(const char* name) {
  CScriptObjectSpec o = CScriptObjectSpec::ANYONE;
  o.m_name = name;
  return o;
}

TEST_F(WriterTest, EachShapeAsWritten) {
  CScriptCondition condition;
  CScriptTrigger negated(0x4001, Named("Bob"), 0);
  // Bit 0 is the negation, written as a leading !.
  negated.m_flags = 1;
  condition.AddTrigger(negated);
  CScriptObjectSpec pc = CScriptObjectSpec::ANYONE;
  pc.m_EnemyAlly = 2;
  condition.AddTrigger(CScriptTrigger(0x4003, pc, 2));
  CScriptTrigger global(0x400D, 3);
  // Scope and name share one string, and the writer splits it after six characters: GLOBALfoo
  // becomes "foo","GLOBAL".
  global.m_string1 = "GLOBALfoo";
  condition.AddTrigger(global);
  condition.AddTrigger(CScriptTrigger(0x4002, 5));
  condition.AddTrigger(CScriptTrigger(0x4002, 4));     // no CLASS entry: decimal
  condition.AddTrigger(CScriptTrigger(0x4008, 0));     // the writer has no string trigger row
  condition.AddTrigger(CScriptTrigger(0x4999, 0));     // unknown id: empty name, no parameters
  object.holds = {0x4001, 0x4003};                     // the negation is not applied

  CScriptResponseSet set;
  CScriptResponse response;
  response.m_weight = 40;
  response.AddAction(CScriptAction(999, CScriptObjectSpec::ANYONE, 0, 0, 0));  // unknown
  response.AddAction(CScriptAction(5, CScriptObjectSpec::ANYONE, 0, 0, 0));    // ANYONE writes nothing
  CScriptObjectSpec chain = CScriptObjectSpec::ANYONE;
  // Identifiers run from the innermost function outwards: 4 is Player1 and 2 is LastAttackerOf,
  // hence LastAttackerOf(Player1()).
  chain.SetIdentifiers(4, 2, 0, 0, 0);
  response.AddAction(CScriptAction(5, chain, 0, 0, 0));
  CScriptAction setGlobal(13, CScriptObjectSpec::ANYONE, 1, 0, 0);
  setGlobal.m_string1 = "GLOBALfoo";
  response.AddAction(setGlobal);
  CScriptObjectSpec enemy = CScriptObjectSpec::ANYONE;
  enemy.m_EnemyAlly = 255;
  response.AddAction(CScriptAction(9, enemy, 5, 0, 0));
  response.AddAction(CScriptAction(3, CPoint(1, -2), 3, 4));
  response.AddAction(CScriptAction(42, CScriptObjectSpec::ANYONE, 0, 0, 0));  // shape 0xFFFF
  CScriptAction copy(41, CScriptObjectSpec::ANYONE, 1, 0, 0);                 // shape 41: not written
  copy.m_string1 = "AR01a";
  response.AddAction(copy);
  set.AddResponse(response);

  CScript script;
  script.AddBlock(condition, set);
  // The Str line holds the error message in place of its argument, and the message ends in a
  // newline, so the closing bracket lands on the next line. Its line number is 0 because this
  // writer has compiled nothing.
  EXPECT_EQ(Write(script),
            "IF\n"
            "\t!SeeO(\"Bob\")\t// <TRUE>\n"
            "\tSeeOI([PC.0.0.0.0.0.0.],PC)\t// <TRUE>\n"
            "\tGlobal(\"foo\",\"GLOBAL\",3)\t// <FALSE>\n"
            "\tNumI(BARD)\t// <FALSE>\n"
            "\tNumI(4)\t// <FALSE>\n"
            "\tStr(Parser Error: Unknown statement Line Number:0\n)\t// <FALSE>\n"
            "\t()\t// <FALSE>\n"
            "THEN\n"
            "\tRESPONSE #40\n"
            "\t\t()\n"
            "\t\tAttack()\n"
            "\t\tAttack(LastAttackerOf(Player1()))\n"
            "\t\tSetGlobal(\"foo\",\"GLOBAL\",1)\n"
            "\t\tHit([ENEMY.0.0.0.0.0.0.],BARD)\n"
            "\t\tMovePII([1.-2],3,4)\n"
            "\t\tOdd()\n"
            "\t\tCopy()\n"
            "END\n\n");
}

// Canonical source of every shape the writer writes: compiling it and
// writing the records gives the same bytes, so compiling again gives the
// same records.
const char* const kCorpus =
    "IF\n"
    "\tNoParams()\t// <FALSE>\n"
    "\t!SeeO(\"Bob\")\t// <TRUE>\n"
    "\tNumI(BARD)\t// <FALSE>\n"
    "\tSeeOI(LastAttackerOf([PC.0.0.0.0.0.0.]),PC)\t// <FALSE>\n"
    "\tGlobal(\"foo\",\"GLOBAL\",-3)\t// <FALSE>\n"
    "\tGlobalII(\"x\",\"AREA01\",1,CLERIC)\t// <FALSE>\n"
    "THEN\n"
    "\tRESPONSE #40\n"
    "\t\tNoAction()\n"
    "\t\tMoveP([100.200])\n"
    "\t\tMovePI([-1.-1],7)\n"
    "\t\tMovePII([1.2],3,4)\n"
    "\t\tGive(\"A\",2,[ENEMY.HUMANOID.ELF.BARD.NORMAL.FEMALE.LAWFUL_GOOD.])\n"
    "\t\tAttack(NearestEnemyOf(LeaderOf(\"Bob\")))\n"
    "\t\tWait(3)\n"
    "\t\tMoveOP([PC.0.0.0.0.0.0.],[3.4])\n"
    "\t\tSwap(\"A\",\"B\")\n"
    "\t\tHit(\"A\",BARD)\n"
    "\t\tPlay(\"snd\")\n"
    "\t\tPlayI(\"snd\",5)\n"
    "\t\tSetGlobal(\"foo\",\"GLOBAL\",1)\n"
    "\t\tTwoI(1,2)\n"
    "\t\tSII(\"r\",1,2)\n"
    "\t\tSIII(\"r\",1,2,3)\n"
    "\t\tSetGlobalII(\"foo\",\"GLOBAL\",1,2)\n"
    "\t\tSSI(\"a\",\"b\",1)\n"
    "\t\tSSII(\"a\",\"b\",1,2)\n"
    "\t\tThreeI(1,2,3)\n"
    "\t\tSetGlobalIII(\"foo\",\"AREA01\",1,2,3)\n"
    "\tRESPONSE #60\n"
    "\t\tWait(-5)\n"
    "END\n\n"
    "IF\n"
    "THEN\n"
    "END\n\n";

TEST_F(WriterTest, CompileWriteCompileOverTheShapeCorpus) {
  // Only SeeO may hold, since the corpus marks that trigger TRUE and the others FALSE. The
  // compiler skips these comments, but the byte comparison below does not.
  object.holds = {0x4001};
  compiler->CompileScriptText(kCorpus);
  EXPECT_EQ(compiler->m_sErrors.GetString(), std::string());
  // Taken as text before the same compiler is used again, because the second compile replaces
  // m_pScript.
  const std::string first = Describe(*compiler->m_pScript);
  const std::string written = Write(*compiler->m_pScript);
  EXPECT_EQ(written, kCorpus);
  compiler->CompileScriptText(written);
  EXPECT_EQ(Describe(*compiler->m_pScript), first);
}

// What the writer cannot give back as it was: a bare object function is
// written with empty brackets, which compile as that function of Myself;
// an actor override keeps only the inner action; a short scope becomes
// part of the name.
TEST_F(WriterTest, ShapesTheWriterDoesNotKeep) {
  compiler->CompileScriptText(
      "IF\nSeeO(Player1)\nTHEN\nRESPONSE #1\nActionOverride(Player1,Wait(2))\nSetGlobal(\"x\",\"AR\",1)\nEND\n");
  ASSERT_EQ(compiler->m_sErrors.GetString(), std::string());
  const std::string written = Write(*compiler->m_pScript);
  // "AR" and "x" were stored as ARx, which is shorter than the six characters of a scope. The
  // writer takes all of it as the scope and leaves the name empty; compiling that joins the two to
  // ARx again.
  EXPECT_EQ(written,
            "IF\n\tSeeO(Player1())\t// <FALSE>\nTHEN\n\tRESPONSE #1\n\t\tWait(2)\n"
            "\t\tSetGlobal(\"\",\"ARx\",1)\nEND\n\n");
  compiler->CompileScriptText(written);
  EXPECT_EQ(compiler->m_sErrors.GetString(), std::string());  // "" is an argument, though an empty string
  // Bound only after the second compile, so it refers to the block made from the written text and
  // not to the one it replaced.
  const CScriptBlock& b = *compiler->m_pScript->m_caConditionResponses[0];
  EXPECT_EQ(b.m_condition.m_triggers[0]->m_object.m_Identifiers[0], 1);  // Myself
  EXPECT_EQ(b.m_condition.m_triggers[0]->m_object.m_Identifiers[1], 4);  // then Player1
  EXPECT_STREQ(b.m_responseSet.m_responses[0]->m_actions[1]->m_string1, "ARx");
}

TEST_F(WriterTest, AReadScriptWrittenBack) {
  Bytes example = GeneratedFixture("bcs", "example.bcs");
  CScript script{CResRef("EXAMPLE")};
  // The fixture is raw bytes without a terminator, so the view is given its length, and the bytes
  // must stay alive while the script is read.
  script.ReadText(std::string_view(reinterpret_cast<const char*>(example.data()), example.size()), "EXAMPLE");
  // Trigger 0x400F negated with parameter 1 = 5; action 7 at EA 255, (100,200).
  EXPECT_EQ(Write(script),
            "IF\n\t!GlobalII(\"\",\"\",5,0)\t// <FALSE>\nTHEN\n\tRESPONSE #100\n"
            "\t\tMoveOP([ENEMY.0.0.0.0.0.0.],[100.200])\n"
            "END\n\n");
}

// Redirects the user folder into a temporary directory, so the tests can count every file that
// WriteSource leaves there.
class WriteSourceTest : public WriterTest {
 protected:
  void SetUp() override {
    // Has to be set before ComputeRoots, which derives the user folder from it: docs/App inside
    // the temporary directory.
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ComputeRoots("App");
    home = dir.path() / "docs" / "App";
    // All target folders exist beforehand, including docs/x and abs outside the user folder. A
    // refused write therefore cannot be mistaken for one that failed because its folder was
    // missing.
    std::filesystem::create_directories(home / "out" / "A");
    std::filesystem::create_directories(dir.path() / "docs" / "x");
    std::filesystem::create_directories(dir.path() / "abs");
    compiler->CompileScriptText("IF\nTHEN\nRESPONSE #1\nWait(1)\nEND\n");
    script.m_cResRef = CResRef("MYSCRIPT");
    // An empty condition is joined to the compiled response, so the expected file has no trigger
    // lines and no TRUE or FALSE comments.
    script.AddBlock(CScriptCondition(), compiler->m_pScript->m_caConditionResponses[0]->m_responseSet);
  }
  void TearDown() override {
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    // Roots, environment and path cache belong to the process, so each is reset here to keep later
    // tests from finding paths in the deleted directory.
    ClearPathCache();
  }
  size_t FilesUnder(const std::filesystem::path& p) {
    size_t n = 0;
    // Counts regular files only; the folders made in SetUp do not affect the totals.
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
      if (e.is_regular_file()) ++n;
    return n;
  }
  TempDir dir;
  std::filesystem::path home;
  CScript script;
};

TEST_F(WriteSourceTest, WritesUnderTheUserFolder) {
  script.WriteSource("out", object);
  std::optional<Bytes> text = ReadFile(home / "out" / "MYSCRIPT.baf");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), "IF\nTHEN\n\tRESPONSE #1\n\t\tWait(1)\nEND\n\n");
  // The home:/ prefix names the same root as a plain relative folder, so this writes a second file
  // one level deeper.
  script.WriteSource("home:/out/A", object);
  EXPECT_TRUE(std::filesystem::exists(home / "out" / "A" / "MYSCRIPT.baf"));
  script.WriteSource("missing", object);  // an open failure writes nothing, silently
  // One file in out and one in out/A; the call with the missing folder added none.
  EXPECT_EQ(FilesUnder(dir.path()), 2u);
}

TEST_F(WriteSourceTest, RefusesFoldersAndNamesThatLeaveIt) {
  // From docs/App this would reach docs/x, as would the next call, which first steps into out.
  script.WriteSource("../x", object);
  script.WriteSource("out/../../x", object);
  script.WriteSource((dir.path() / "abs").c_str(), object);
  script.WriteSource("home:/../x", object);
  // The folder out/A exists, so a name with a slash would end up there as B.baf if it were
  // accepted.
  script.m_cResRef = CResRef("A/B");
  script.WriteSource("out", object);
  for (const char* bad : {"A\\B", ".HIDDEN", "C:X", ""}) {
    script.m_cResRef = CResRef(bad);
    script.WriteSource("out", object);
  }
  // Counts from the temporary directory rather than from home, so a file that landed in docs/x or
  // abs would show.
  EXPECT_EQ(FilesUnder(dir.path()), 0u);
  // Without a user folder there is nowhere to write: not the current folder.
  ClearRoots();
  // A valid name again, so the cleared roots are the only reason left for writing nothing.
  script.m_cResRef = CResRef("MYSCRIPT");
  script.WriteSource("out", object);
  EXPECT_FALSE(std::filesystem::exists("out/MYSCRIPT.baf"));
  EXPECT_EQ(FilesUnder(dir.path()), 0u);
}

}  // namespace
}  // namespace vortan::testing
