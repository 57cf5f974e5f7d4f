// The string and game-state functions of the script API: talk-table texts, tokens, GLOBAL variables, the message box, resource lists, cutscene and movie.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceTypes.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "scripting/MovieNameSeam.h"
#include "scripting/ScriptApi.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/LuaScope.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Runs short Lua chunks against the script API and compares what comes back, or what reaches the
// game, the talk table, the message list or the host. The fixture takes the program's own Lua
// state, which lua_ sets up before SetUp runs, and registers the API in it. Each test then
// installs just the parts it needs, so the answers given without a game can be checked before one
// is made. Those parts sit in process-wide slots, which TearDown empties for the next test. Run is
// for statements that leave nothing on the stack, Text and Number for a single expression.
class StringApiTest : public ::testing::Test {
 protected:
  ScopedLuaState lua_;
  void SetUp() override {
    L = LuaState();
    ASSERT_NE(L, nullptr);
    RegisterMeridianApi(L);
    CObjectRegistry::ResetStatics();
  }
  void TearDown() override {
    game.reset();
    SetGameServicesForTest(nullptr);
    SetApplicationTalkTable(nullptr);
    SetCurrentMovieNameSource(nullptr);
    dimmResetResourceTable();
  }
  void Run(const std::string& code) {
    const int top = lua_gettop(L);
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    // luaL_dostring keeps all results of a chunk, so code that returns a value fails here; such
    // code belongs in Text.
    EXPECT_EQ(lua_gettop(L), top);
  }
  std::string Text(const std::string& expression) {
    EXPECT_EQ(luaL_dostring(L, ("return " + expression).c_str()), LUA_OK);
    // lua_tostring accepts strings and numbers only. Nil, booleans and tables give null and become
    // the marker text, which is why the tests wrap such results in Lua's tostring.
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<not a text>";
    lua_pop(L, 1);
    return s;
  }
  // std::stod throws on text that does not start with a number, the marker text included, so this
  // suits numeric expressions only.
  double Number(const std::string& expression) { return std::stod(Text(expression)); }
  // Needs game to be set already; it writes straight into that game's variables.
  void SetGlobal(const char* name, int32_t value) {
    CGameVariable v;
    v.SetName(name);
    v.m_intValue = value;
    game->m_variables.SetVariable(v);
  }

  lua_State* L = nullptr;
  std::unique_ptr<CMerGame> game;
};

TEST_F(StringApiTest, ScriptVariablesAndTheChapterComeFromTheGlobalScope) {
  EXPECT_EQ(Number("Meridian_GetScriptVarInt('my var')"), 0);  // no game yet
  EXPECT_EQ(Number("Meridian_GetMaxChapterPage()"), -1);
  game = std::make_unique<CMerGame>();
  SetGlobal("MYVAR", 12);
  // Spaces are dropped and case is ignored before the lookup, so 'my var' and 'MyVar' both reach
  // MYVAR.
  EXPECT_EQ(Number("Meridian_GetScriptVarInt('my var')"), 12);
  EXPECT_EQ(Number("Meridian_GetScriptVarInt('MyVar')"), 12);
  EXPECT_EQ(Number("Meridian_GetScriptVarInt('other')"), 0);
  EXPECT_EQ(Number("Meridian_GetScriptVarInt({})"), 0);
  // With a game but no CHAPTER variable the page stays -1, whereas GetScriptVarInt reads an absent
  // variable as 0.
  EXPECT_EQ(Number("Meridian_GetMaxChapterPage()"), -1);
  SetGlobal("CHAPTER", 3);
  EXPECT_EQ(Number("Meridian_GetMaxChapterPage()"), 3);
}

TEST_F(StringApiTest, FetchStringUpperCasesLettersOutsideAscii) {
  TempDir dir;
  const std::string file = dir / "dialog.tlk";
  // Entries are numbered from 0: the first is empty, and string 1 is the accented text the checks
  // ask for.
  ASSERT_EQ(RunFixtureGen({"tlk", file, "--entry", "1::", "--entry", "1::\xC3\xA9t\xC3\xA9 \xC3\xB1u"}), 0);
  CTalkTable talk;
  ASSERT_TRUE(OpenTalkFile(talk, 0, file.c_str()));
  SetApplicationTalkTable(&talk);
  EXPECT_EQ(Text("Meridian_FetchString(1)"), "\xC3\xA9t\xC3\xA9 \xC3\xB1u");
  // Both arguments are cut to integers: 1.9 picks string 1, and 0.9 becomes 0, which leaves the
  // case alone.
  EXPECT_EQ(Text("Meridian_FetchString(1.9, 0.9)"), "\xC3\xA9t\xC3\xA9 \xC3\xB1u");
  // The accented letters take two bytes each in UTF-8 (C3 A9 becomes C3 89), so upper-casing byte
  // by byte for ASCII would miss them.
  EXPECT_EQ(Text("Meridian_FetchString(1, 1)"), "\xC3\x89T\xC3\x89 \xC3\x91U");
  EXPECT_EQ(Text("Meridian_FetchString('1', true)"), "\xC3\xA9t\xC3\xA9 \xC3\xB1u");  // a boolean reads 0
  EXPECT_EQ(Text("Meridian_FetchString(-1, 1)"), "");
  Run("Meridian_SetToken('HERO', 'Ansel')\n"
      "Meridian_SetToken('EMPTY')\n"
      "Meridian_SetToken()");
  // Starts with a text that no token holds, so the "" read for EMPTY must have come from the
  // lookup.
  CString value("unset");
  EXPECT_TRUE(talk.m_tokens.Lookup("HERO", value));
  EXPECT_STREQ(value.GetString(), "Ansel");
  EXPECT_TRUE(talk.m_tokens.Lookup("EMPTY", value));
  EXPECT_STREQ(value.GetString(), "");
}

TEST_F(StringApiTest, DisplayStringShowsTheLastArgument) {
  CScreenWorld world;
  GameServices s;
  s.world = &world;
  SetGameServicesForTest(&s);
  Run("Meridian_DisplayString('first', 'second')\n"
      "Meridian_DisplayString(12)\n"
      "Meridian_DisplayString()");
  // One message per call: the last of two arguments, the number as text, and an empty text when
  // there is no argument.
  EXPECT_EQ(world.m_messages, (std::vector<std::string>{"second", "12", ""}));
}

TEST_F(StringApiTest, FilesOfATypeAreOneTableEachInTableOrder) {
  const int32_t menu = dimmTypeFromExtension("menu");
  ASSERT_NE(menu, 0);
  const Bytes text{'x'};
  // UI is registered before START but expected after it: the list follows the table's order, not
  // that of registration.
  RegisterResource("UI", menu, text);
  RegisterResource("START", menu, text);
  RegisterResource("OTHER", dimmTypeFromExtension("lua"), text);
  Run("files = Meridian_GetFilesOfType('menu')\n"
      "last = Meridian_GetFilesOfType('zzz', 'MENU')\n"
      "none = Meridian_GetFilesOfType('wbm')\n"
      "unknown = Meridian_GetFilesOfType('zzz')\n"
      "noText = Meridian_GetFilesOfType({})");
  // Each file is a table of its own with the name as its single element, hence files[1][1] and the
  // closing 1.
  EXPECT_EQ(Text("#files .. ' ' .. files[1][1] .. ' ' .. files[2][1] .. ' ' .. #files[1]"), "2 START UI 1");
  EXPECT_EQ(Text("#last .. last[1][1]"), "2START");
  // Taking # of nil would raise an error, so the sum also shows that all three calls returned a
  // table.
  EXPECT_EQ(Number("#none + #unknown + #noText"), 0);
}

TEST_F(StringApiTest, CutsceneModesAndTheMovieOfTheMoviePlayer) {
  EXPECT_EQ(Text("tostring(Meridian_GetInCutsceneMode())"), "false");
  game = std::make_unique<CMerGame>();
  // 0x2016E lies between the two modes that count as cutscenes and shares their low 16 bits, so
  // neither a range nor those bits alone can decide.
  for (auto [mode, cutscene] : {std::pair{0x1016E, "true"}, {0x3016E, "true"}, {0x2016E, "false"}, {0, "false"}}) {
    game->m_nInteractionMode = mode;
    EXPECT_EQ(Text("tostring(Meridian_GetInCutsceneMode())"), cutscene) << mode;
  }
  TestAppHost host;
  // Static, because a lambda without captures can still read it; assigning name changes what the
  // source reports on its next call.
  static const char* name = "INTRO";
  SetCurrentMovieNameSource([] { return name; });
  host.activeScreen = ScreenKind::World;
  // The source already has a name here, but outside the Projector screen the answer is nil.
  EXPECT_EQ(Text("tostring(Meridian_GetCurrentMovie())"), "nil");
  host.activeScreen = ScreenKind::Projector;
  EXPECT_EQ(Text("tostring(Meridian_GetCurrentMovie())"), "INTRO");
  name = "";
  EXPECT_EQ(Text("tostring(Meridian_GetCurrentMovie())"), "nil");
  // The initializer runs once per process, so this restores the name for a repeated run of the
  // test.
  name = "INTRO";
}

TEST_F(StringApiTest, PlaySoundPlaysTextsOnly) {
  struct SoundHost : TestAppHost {
    std::vector<std::string> sounds;
    void PlayInterfaceSound(const char* name) override { sounds.emplace_back(name); }
  } host;
  Run("Meridian_PlaySound('GAM_09')\n"
      "Meridian_PlaySound({})\n"
      "Meridian_PlaySound()\n"
      "Meridian_PlaySound(nil, 'GAM_10')");
  // The last call has its text in second place and stays silent: only the first argument counts,
  // unlike DisplayString, which takes the last.
  EXPECT_EQ(host.sounds, (std::vector<std::string>{"GAM_09"}));
}

}  // namespace
}  // namespace vortan::testing
