// One row per signature shape for trigger and action statements: the record made, or none, and the exact messages.
#include <gtest/gtest.h>

#include <string>

#include "ai/ScriptCompiler.h"
#include "ai/ScriptDescribe.h"
#include "ai/ScriptIdsFixture.h"

namespace vortan::testing {
namespace {

// The text Describe gives for an object that names nobody: twelve zero number fields, then
// instance -1 and an empty name. The helpers below assemble expected records by hand and the tests
// compare whole strings, so spacing and field order must follow Describe exactly.
const std::string kAny = "{0 0 0 0 0 0 0 0 0 0 0 0 i-1 \"\"}";
// The first seven zeros are the classification fields, and a and b are the first two of the five
// function identifiers, innermost function first. Fn(4) gives {0 0 0 0 0 0 0 4 0 0 0 0 i-1 ""}.
std::string Fn(int a, int b = 0) {
  return "{0 0 0 0 0 0 0 " + std::to_string(a) + " " + std::to_string(b) + " 0 0 0 i-1 \"\"}";
}
// A bare Myself or Player1 compiles to a function identifier, 1 or 4, and the instance stays -1:
// the compiler records the function and does not look up an object.
const std::string kMyself = Fn(1), kPlayer1 = Fn(4);

// Each row is compiled as a one-line text, hence the fixed 1. The message carries its own newline,
// so a row that expects two messages adds two L calls in the order they are reported.
std::string L(const char* message) { return std::string(message) + " Line Number:1\n"; }

// A trigger: id, parameters, flags, object, strings.
std::string T(int id, int p1, int p2, int p3, int flags, const std::string& object, const char* s1 = "",
              const char* s2 = "") {
  // For example T(0x4003, 2, 0, 0, 0, kPlayer1) starts with "T16387 p2,0,0 f0 ", followed by the
  // object and two quoted empty strings. Ids print in decimal, though the tests write them in hex.
  return "T" + std::to_string(id) + " p" + std::to_string(p1) + "," + std::to_string(p2) + "," + std::to_string(p3) +
         " f" + std::to_string(flags) + " " + object + " \"" + s1 + "\" \"" + s2 + "\"";
}

// An aggregate that the rows fill by position, so reordering the fields would silently change
// their meaning. A{2, kAny, kAny, 3, 0, 0, 1, 2} is id 2 with no targets, first number 3 and point
// (1,2); whatever a row leaves out keeps its default.
struct A {
  int id;
  std::string target = kAny, target2 = kAny;
  int n1 = 0, n2 = 0, n3 = 0;
  int x = 0, y = 0;
  const char* s1 = "";
  const char* s2 = "";
  // Kept last so that rows can fill the fields before it and omit it; withActor sets it for the
  // ActionOverride rows.
  std::string actor = kAny;
  std::string str() const {
    // The closing f0 is fixed text, because no row expects an action with flags set.
    return "A" + std::to_string(id) + " actor" + actor + " t" + target + " t2" + target2 + " n" + std::to_string(n1) +
           "," + std::to_string(n2) + "," + std::to_string(n3) + " [" + std::to_string(x) + "." + std::to_string(y) +
           "] \"" + s1 + "\" \"" + s2 + "\" f0";
  }
};
// The action that an error leaves with its id alone (the default point).
std::string IdOnly(int id) {
  A a{id};
  // The point tells a statement that was given up from one that was completed: the first keeps
  // (-1,-1), while a completed action without a point parameter has (0,0).
  a.x = a.y = -1;
  return a.str();
}
// Expected where a missing object replaces the whole record, so that even the action's own id is
// lost: SSO without its object gives 65535, not 28. The lambda runs during static initialization
// and copies kAny, which works because kAny is defined earlier in the same file.
const std::string kMissingFirst = [] {
  A a{65535};
  a.x = a.y = -1;
  a.n2 = -1;
  return a.str();
}();

class StatementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallScriptIds(); }
  // The comma operator installs the ids before the compiler is constructed. The fixture is built
  // anew for each test, but all rows of one test share this compiler.
  std::unique_ptr<CScriptCompiler> compiler = (InstallScriptIds(), std::make_unique<CScriptCompiler>());
};

// A comma inside quotes counts towards the number of parameters but does not split the argument:
// Str("a,b") gets the warning about too many parameters and still stores a,b whole.
TEST_F(StatementTest, TriggerShapes) {
  struct Row {
    const char* line;
    std::string errors;
    std::string trigger;  // empty: none added
  };
  // The base of the trigger ids in this table, so SeeO is 0x4001 and Global 0x400D. Attacked has
  // the plain id 2, which shows that ids without this bit compile too.
  const int s = 0x4000;
  // A missing object or number drops the trigger, while a missing string is reported and the
  // trigger is added with that string empty. Surplus parameters only warn and are ignored.
  // NumI(bard) finds 5 whatever the case, and an unknown symbol such as nothing becomes 0 without
  // a message. Global puts the scope before the name, so "x" in "LOCALS" is stored as LOCALSx. A
  // statement of unsupported shape reports an error yet keeps a record with its id. A leading !
  // sets flag 1 and is left out of the quoted warning text.
  const Row rows[] = {
      {"NoParams()", "", T(s, 0, 0, 0, 0, kAny)},
      {"SeeO(Myself)", "", T(s + 1, 0, 0, 0, 0, kMyself)},
      {"SeeO()", L("Missing First Parameter"), ""},
      {"NumI(bard)", "", T(s + 2, 5, 0, 0, 0, kAny)},
      {"NumI(nothing)", "", T(s + 2, 0, 0, 0, 0, kAny)},
      {"NumI()", L("Missing First Parameter"), ""},
      {"SeeOI(Player1,PC)", "", T(s + 3, 2, 0, 0, 0, kPlayer1)},
      {"SeeOI(Player1,2,3)", L("Warning: Too many parameters:SeeOI(Player1,2,3)"), T(s + 3, 2, 0, 0, 0, kPlayer1)},
      {"SeeOI(,1)", L("Missing First Parameter"), ""},
      {"SeeOI(Player1,)", L("Missing Second Parameter"), ""},
      {"SeeOI(Player1)", L("Warning: Too few parameters:SeeOI(Player1)") + L("Missing Second Parameter"), ""},
      {"TwoI(1,2)", "", T(s + 4, 1, 2, 0, 0, kAny)},
      {"ThreeI(1,2,3)", "", T(s + 5, 1, 2, 3, 0, kAny)},
      {"ThreeI(1,2)", L("Warning: Too few parameters:ThreeI(1,2)") + L("Missing Third Parameter"), ""},
      {"OII(Myself,1,2)", "", T(s + 6, 1, 2, 0, 0, kMyself)},
      {"OII(Myself,,2)", L("Missing Second Parameter"), ""},
      {"OIII(Myself,1,2,3)", "", T(s + 7, 1, 2, 3, 0, kMyself)},
      {"OIII(Myself,1,2,)", L("Missing Fourth Parameter"), ""},
      {"Str(\"a,b\")", L("Warning: Too many parameters:Str(\"a,b\")"), T(s + 8, 0, 0, 0, 0, kAny, "a,b")},
      {"StrI(\"x\",7)", "", T(s + 9, 7, 0, 0, 0, kAny, "x")},
      {"StrI(,7)", L("Must specify first name"), T(s + 9, 7, 0, 0, 0, kAny)},
      {"StrO(\"x\",Myself)", "", T(s + 10, 0, 0, 0, 0, kMyself, "x")},
      {"StrO(\"x\",)", L("Missing First Parameter"), ""},
      {"StrOI(\"x\",Myself,3)", "", T(s + 11, 3, 0, 0, 0, kMyself, "x")},
      {"TwoS(\"a\",\"b\")", "", T(s + 12, 0, 0, 0, 0, kAny, "a", "b")},
      {"TwoS(,\"b\")", L("Must specify first name"), T(s + 12, 0, 0, 0, 0, kAny, "", "b")},
      {"TwoS(\"a\",)", L("Must specify second name"), T(s + 12, 0, 0, 0, 0, kAny, "a")},
      {"Global(\"x\",\"LOCALS\",1)", "", T(s + 13, 1, 0, 0, 0, kAny, "LOCALSx")},
      {"Global(\"x\",\"GLOBAL2\",1)", "", T(s + 13, 1, 0, 0, 0, kAny, "GLOBAL2x")},
      {"SSI(\"a\",\"b\",3)", "", T(s + 14, 3, 0, 0, 0, kAny, "a", "b")},
      {"GlobalII(\"x\",\"AREA01\",1,BARD)", "", T(s + 15, 1, 5, 0, 0, kAny, "AREA01x")},
      {"GlobalII(\"x\",\"AREA01\",1,)", L("Missing Fourth Parameter"), ""},
      {"SSII(\"a\",\"b\",1,2)", "", T(s + 16, 1, 2, 0, 0, kAny, "a", "b")},
      {"AtPoint([1.2])", L("Parser Error: Unknown statement"), T(s + 17, 0, 0, 0, 0, kAny)},
      {"Odd(1)", L("Parser Error: Unknown statement"), T(s + 18, 0, 0, 0, 0, kAny)},
      {"!SeeOI(Player1,2,3)", L("Warning: Too many parameters:SeeOI(Player1,2,3)"), T(s + 3, 2, 0, 0, 1, kPlayer1)},
      {"Attacked(Myself,1)", "", T(2, 1, 0, 0, 0, kMyself)},
      {"(Myself)", L("Invalid trigger: No Opening bracket '('"), ""},
      {"SeeO", L("Invalid trigger: Nothing after opening bracket '('"), ""},
      {"SeeO(", L("Invalid trigger: Nothing after opening bracket '('"), ""},
      {"Bogus(1)", L("Trigger:Bogus Not found.  Check for proper brackets."), ""},
  };
  for (const Row& r : rows) {
    compiler->CompileTriggerText(r.line);
    // The whole error text is compared, and the compiler is shared by the rows, so this also
    // checks that messages of the previous row are gone.
    EXPECT_EQ(compiler->m_sErrors.GetString(), r.errors) << r.line;
    // Fatal, because the next line dereferences the pointer. A refused trigger still leaves a
    // condition, only an empty one.
    ASSERT_NE(compiler->m_pCondition, nullptr);
    const auto& triggers = compiler->m_pCondition->m_triggers;
    if (r.trigger.empty()) {
      EXPECT_TRUE(triggers.empty()) << r.line;
    } else {
      // Must stop the test before the first element is read. A size of one also shows that
      // triggers of earlier rows do not pile up in the condition.
      ASSERT_EQ(triggers.size(), 1u) << r.line;
      EXPECT_EQ(Describe(*triggers[0]), r.trigger) << r.line;
    }
  }
}

// How scope and name join depends on the shape. SSS brings the scope to six characters, so "AR12"
// is padded with two spaces to give "AR12  v" and "AREA1234" is cut to give AREA12v. Copy joins
// them as they are, so "AR01" and "a" give AR01a.
TEST_F(StatementTest, ActionShapes) {
  struct Row {
    const char* line;
    std::string errors;
    // Unlike a trigger row this is not left empty, since an action that fails to compile still
    // leaves a record.
    std::string action;
  };
  // Takes the action by value, so the row's temporary can be changed. The record is that of the
  // inner action; the override adds only its actor, and an unknown inner action keeps that actor
  // with id 0.
  auto withActor = [](A a, const std::string& actor) {
    a.actor = actor;
    return a.str();
  };
  // A missing number, object or point usually ends in IdOnly, whereas a missing string is reported
  // and the other fields are kept. The exceptions are deliberate rows: Attack() falls back to
  // Myself, Wait() to 0, and neither reports anything. A malformed point such as [5] is reported
  // but leaves (0,0), not the (-1,-1) of IdOnly. The id is found before the brackets are checked,
  // so Wait without brackets keeps 6, while a name that is not found gives 0.
  const Row rows[] = {
      {"NoAction()", "", A{0}.str()},
      {"MoveP([100.200])", "", A{1, kAny, kAny, 0, 0, 0, 100, 200}.str()},
      {"MoveP([5])", L("Illegal Point.  Proper format: [X.Y]"), A{1}.str()},
      {"MovePI([1.2],3)", "", A{2, kAny, kAny, 3, 0, 0, 1, 2}.str()},
      {"MovePI(,3)", L("Too few Parameters"), IdOnly(2)},
      {"MovePII([1.2],3,4)", "", A{3, kAny, kAny, 3, 4, 0, 1, 2}.str()},
      {"MovePII([1.2],3,)", L("Too few Parameters"), IdOnly(3)},
      {"Give(Myself,2,Player1)", "", A{4, kMyself, kPlayer1, 2}.str()},
      {"Give(Myself,,Player1)", L("Too few Parameters"), IdOnly(4)},
      {"Attack()", "", A{5, kMyself}.str()},
      {"Attack(Player1)", "", A{5, kPlayer1}.str()},
      {"Wait(3)", "", A{6, kAny, kAny, 3}.str()},
      {"Wait()", "", A{6}.str()},
      {"MoveOP(Player1,[3.4])", "", A{7, kPlayer1, kAny, 0, 0, 0, 3, 4}.str()},
      {"Swap(Myself,Player1)", "", A{8, kMyself, kPlayer1}.str()},
      {"Swap(Myself,)", L("Too few Parameters"), IdOnly(8)},
      {"Hit(Player1,BARD)", "", A{9, kPlayer1, kAny, 5}.str()},
      {"Hit(Player1,1,2,3)", L("Warning: Too many parameters:Hit(Player1,1,2,3)"), A{9, kPlayer1, kAny, 1}.str()},
      {"ActionOverride(Player1,Hit(Myself,BARD))", "", withActor(A{9, kMyself, kAny, 5}, kPlayer1)},
      {"ActionOverride(Player1,Hit(Myself,1,2))", L("Warning: Too many parameters:Hit(Myself,1,2)"),
       withActor(A{9, kMyself, kAny, 1}, kPlayer1)},
      {"ActionOverride(Player1,Bogus(1))", L("Action:Bogus Not found.  Check for proper brackets."),
       withActor(A{0, kAny, kAny, 0, 0, 0, -1, -1}, kPlayer1)},
      {"ActionOverride(Player1)", L("Too few Parameters"), IdOnly(10)},
      {"Play(\"a,b\")", L("Warning: Too many parameters:Play(\"a,b\")"), A{11, kAny, kAny, 0, 0, 0, 0, 0, "a,b"}.str()},
      {"PlayI(\"snd\",5)", "", A{12, kAny, kAny, 5, 0, 0, 0, 0, "snd"}.str()},
      {"PlayI(,5)", L("Must specify file name"), A{12, kAny, kAny, 5}.str()},
      {"SetGlobal(\"foo\",\"GLOBAL\",1)", "", A{13, kAny, kAny, 1, 0, 0, 0, 0, "GLOBALfoo"}.str()},
      {"SetGlobal(,\"GLOBAL\",1)", L("Must specify first name"), A{13, kAny, kAny, 1, 0, 0, 0, 0, "GLOBAL"}.str()},
      {"TwoI(1,2)", "", A{14, kAny, kAny, 1, 2}.str()},
      {"TwoI(1,)", L("Too few Parameters"), IdOnly(14)},
      {"CreateAt(\"res\",Player1)", "", A{15, kPlayer1, kAny, 0, 0, 0, 0, 0, "res"}.str()},
      {"CreateAt(,Player1)", L("Must specify file name"), A{15, kPlayer1}.str()},
      {"CreateAt(\"res\",)", L("Too few Parameters"), IdOnly(15)},
      {"SP(\"r\",[1.2])", "", A{16, kAny, kAny, 0, 0, 0, 1, 2, "r"}.str()},
      {"SPI(\"r\",[1.2],3)", "", A{17, kAny, kAny, 3, 0, 0, 1, 2, "r"}.str()},
      {"SS(\"a\",\"b\")", "", A{18, kAny, kAny, 0, 0, 0, 0, 0, "a", "b"}.str()},
      {"SS(,)", L("Must specify first name") + L("Must specify second name"), A{18}.str()},
      {"Join(\"x\",\"AREA01\")", "", A{297, kAny, kAny, 0, 0, 0, 0, 0, "AREA01x"}.str()},
      {"OII(Myself,1,2)", "", A{19, kMyself, kAny, 1, 2}.str()},
      {"SII(\"r\",1,2)", "", A{20, kAny, kAny, 1, 2, 0, 0, 0, "r"}.str()},
      {"SIII(\"r\",1,2,3)", "", A{21, kAny, kAny, 1, 2, 3, 0, 0, "r"}.str()},
      {"SOI(\"r\",Myself,1)", "", A{22, kMyself, kAny, 1, 0, 0, 0, 0, "r"}.str()},
      {"SOII(\"r\",Myself,1,2)", "", A{23, kMyself, kAny, 1, 2, 0, 0, 0, "r"}.str()},
      {"SOIII(\"r\",Myself,1,2,3)", "", A{24, kMyself, kAny, 1, 2, 3, 0, 0, "r"}.str()},
      {"SSPI(\"a\",\"b\",[1.2],3)", "", A{25, kAny, kAny, 3, 0, 0, 1, 2, "a", "b"}.str()},
      {"SSP(\"a\",\"b\",[1.2])", "", A{26, kAny, kAny, 0, 0, 0, 1, 2, "a", "b"}.str()},
      {"SSP(\"a\",\"b\",)", L("Too few Parameters"), IdOnly(26)},
      {"SOP(\"r\",Myself,[1.2])", "", A{27, kMyself, kAny, 0, 0, 0, 1, 2, "r"}.str()},
      {"SSO(\"a,b\",\"c\",Myself)", L("Warning: Too many parameters:SSO(\"a,b\",\"c\",Myself)"),
       A{28, kMyself, kAny, 0, 0, 0, 0, 0, "a,b", "c"}.str()},
      {"SSO(\"a\",\"b\")", L("Warning: Too few parameters:SSO(\"a\",\"b\")") + L("Missing First Parameter"),
       kMissingFirst},
      {"SSSO(\"v\",\"AR12\",\"x\",Myself)", "", A{29, kMyself, kAny, 0, 0, 0, 0, 0, "AR12  v", "x"}.str()},
      {"SSS(\"v\",\"AR12\",\"x\")", "", A{30, kAny, kAny, 0, 0, 0, 0, 0, "AR12  v", "x"}.str()},
      {"SSS(\"v\",\"AREA1234\",\"x\")", "", A{30, kAny, kAny, 0, 0, 0, 0, 0, "AREA12v", "x"}.str()},
      {"OIII(Myself,1,2,3)", "", A{31, kMyself, kAny, 1, 2, 3}.str()},
      {"SetGlobalII(\"foo\",\"GLOBAL\",1,2)", "", A{33, kAny, kAny, 1, 2, 0, 0, 0, "GLOBALfoo"}.str()},
      {"SetGlobalII(\"foo\",\"GLOBAL\",1,)", L("Too few Parameters"), IdOnly(33)},
      {"SSI(\"a\",\"b\",1)", "", A{34, kAny, kAny, 1, 0, 0, 0, 0, "a", "b"}.str()},
      {"SSII(\"a\",\"b\",1,2)", "", A{35, kAny, kAny, 1, 2, 0, 0, 0, "a", "b"}.str()},
      {"ThreeI(1,2,3)", "", A{36, kAny, kAny, 1, 2, 3}.str()},
      {"SetGlobalIII(\"f\",\"GLOBAL\",1,2,3)", "", A{37, kAny, kAny, 1, 2, 3, 0, 0, "GLOBALf"}.str()},
      {"SetGlobalIII(\"f\",\"GLOBAL\",1,2,)", L("Too few Parameters"), IdOnly(37)},
      {"Say(Player1,\"hi\")", "", A{39, kPlayer1, kAny, 0, 0, 0, 0, 0, "hi"}.str()},
      {"Say(,\"hi\")", L("Missing First Param"), kMissingFirst},
      {"Say(Player1,)", L("Must specify first name"), A{39, kPlayer1}.str()},
      {"SSIII(\"a\",\"b\",1,2,3)", "", A{40, kAny, kAny, 1, 2, 3, 0, 0, "a", "b"}.str()},
      {"Copy(\"a\",\"AR01\",\"b\",\"AR02\",1)", "", A{41, kAny, kAny, 1, 0, 0, 0, 0, "AR01a", "AR02b"}.str()},
      {"Copy(,,,,1)",
       L("Must specify first name") + L("Must specify first area") + L("Must specify second name") +
           L("Must specify second area"),
       A{41, kAny, kAny, 1}.str()},
      {"Odd(1)", L("Unknown Action:Odd"), A{42}.str()},
      {"(Myself)", L("Invalid action: No Opening bracket '('"), IdOnly(0)},
      {"Wait", L("Invalid action: Nothing after opening bracket '('"), IdOnly(6)},
      {"Bogus(1)", L("Action:Bogus Not found.  Check for proper brackets."), IdOnly(0)},
      {"NoAction(1,2)", L("Warning: Too many parameters:NoAction(1,2)"), A{0}.str()},
  };
  for (const Row& r : rows) {
    compiler->CompileActionText(r.line);
    EXPECT_EQ(compiler->m_sErrors.GetString(), r.errors) << r.line;
    // Fatal for the same reason as in TriggerShapes: the lines below read through the pointer and
    // then index the list.
    ASSERT_NE(compiler->m_pResponse, nullptr);
    ASSERT_EQ(compiler->m_pResponse->m_actions.size(), 1u) << r.line;  // every statement adds one
    EXPECT_EQ(Describe(*compiler->m_pResponse->m_actions[0]), r.action) << r.line;
  }
}

}  // namespace
}  // namespace vortan::testing
