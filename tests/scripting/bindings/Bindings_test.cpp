// The binding module over a real application object: registration, the start-up globals, the error texts and the conversions of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "audio/SoundMixer.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "game/GameOptions.h"
#include "game/MerGame.h"
#include "scripting/ScriptApi.h"
#include "scripting/bindings/Bindings_local.h"
#include "scripting/console/LuaConsole.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// A mixer that keeps the songs it is asked to start.
class SongMixer : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t mode, int32_t fromStart) override { calls.push_back({song, mode, fromStart}); }
  std::vector<std::vector<int32_t>> calls;
};

class BindingTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    app = new CVortanKestra(0, nullptr);
    app->ApplicationStartup();
    mixer = new SongMixer();
    delete app->m_pSoundMixer;
    app->m_pSoundMixer = mixer;
    previous = g_pVortanKestra;
    g_pVortanKestra = app;
    L = LuaState();
    InitLuaConsole(L);
  }
  void TearDown() override {
    g_pVortanKestra = previous;
    ReleaseConsoleObjects();
    delete app;
    dimmShutdownResources();
    SetResourceServices(nullptr);
    InstallTest::TearDown();
  }
  // The message of the error that the chunk raises, without Lua's "t:1: "
  // position; "" when it runs.
  std::string Error(const std::string& code) {
    const int top = lua_gettop(L);
    std::string message;
    if (luaL_loadbufferx(L, code.data(), code.size(), "=t", "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a text)";
      if (message.rfind("t:1: ", 0) == 0) message.erase(0, 5);
    }
    lua_settop(L, top);
    return message;
  }

  CVortanKestra* app = nullptr;
  CVortanKestra* previous = nullptr;
  SongMixer* mixer = nullptr;
  lua_State* L = nullptr;
};

TEST_F(BindingTest, TheStartUpChunkNamesTheApplicationItsScreensAndTheGameObjects) {
  EXPECT_EQ(Eval("e == g_pVortanKestra"), "true");
  EXPECT_EQ(Eval("tolua.type(e)"), "CVortanKestra");
  // Each global under the class its getter declares, in the chunk's order.
  const char* globals[][2] = {
      {"startEngine", "CScreenStart"},          {"createCharScreen", "CScreenCreateChar"},
      {"characterScreen", "CScreenCharacter"},  {"connectionScreen", "CScreenConnection"},
      {"mageScreen", "CScreenWizSpell"},        {"priestScreen", "CScreenPriestSpell"},
      {"worldScreen", "CScreenWorld"},          {"mapScreen", "CScreenMap"},
      {"worldMapScreen", "CScreenWorldMap"},    {"journalScreen", "CScreenJournal"},
      {"inventoryScreen", "CScreenInventory"},  {"optionsScreen", "CScreenOptions"},
      {"multiplayerScreen", "CScreenMultiPlayer"}, {"chapterScreen", "CScreenChapter"},
      {"loadScreen", "CScreenLoad"},            {"saveScreen", "CScreenSave"},
      {"storeScreen", "CScreenStore"},          {"moviesScreen", "CScreenMovies"},
      {"createPartyScreen", "CScreenCreateParty"}, {"projector", "CVortanProjector"},
      {"mixer", "CSoundMixer"},                 {"game", "CMerGame"},
      {"buttonArray", "CMerButtonArray"},       {"timer", "CTimerWorld"},
      {"gameOptions", "CGameOptions"},
  };
  for (const auto& g : globals) EXPECT_EQ(Eval(std::string("tolua.type(") + g[0] + ")"), g[1]) << g[0];
  EXPECT_EQ(Eval("C ~= nil and tolua.type(C)"), "CLUAConsole");
  // The same objects as the application's.
  lua_getglobal(L, "worldScreen");
  EXPECT_EQ(tolua_tousertype(L, -1, nullptr), static_cast<void*>(app->m_pWorld));
  lua_getglobal(L, "gameOptions");
  EXPECT_EQ(tolua_tousertype(L, -1, nullptr), static_cast<void*>(&app->m_pGame->m_options));
  lua_pop(L, 2);
}

// The console's start-up on a state of its own: the test's state is left.
class ConsoleStartUpTest : public BindingTest {
 protected:
  lua_State* OpenFresh() {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    InitLuaConsole(s);
    return s;
  }
  std::string Get(lua_State* s, const char* expression) {
    luaL_loadstring(s, (std::string("return tostring(") + expression + ")").c_str());
    lua_pcall(s, 0, 1, 0);
    std::string out = lua_isstring(s, -1) ? lua_tostring(s, -1) : "?";
    lua_pop(s, 1);
    return out;
  }
};

TEST_F(ConsoleStartUpTest, AnErrorOfTheStartUpChunkKeepsTheGlobalsSetBeforeIt) {
  CMerGame* game = app->m_pGame;
  app->m_pGame = nullptr;  // game:GetButtonArray() then fails on nil
  lua_State* s = OpenFresh();
  app->m_pGame = game;
  EXPECT_EQ(Get(s, "tolua.type(mixer)"), "CSoundMixer");
  EXPECT_EQ(Get(s, "game"), "nil");
  EXPECT_EQ(Get(s, "timer"), "nil");
  EXPECT_EQ(Get(s, "gameOptions"), "nil");
  // The module's start-up still went on: the console object exists and the
  // run time's unsafe functions are gone.
  EXPECT_EQ(Get(s, "tolua.type(C)"), "CLUAConsole");
  EXPECT_EQ(Get(s, "tolua.cast"), "nil");
  lua_close(s);
}

TEST_F(ConsoleStartUpTest, TheAutoFileRunsAsTextAndItsFailureLeavesTheConsole) {
  struct Case {
    std::string file;
    const char* marker;  // the global `marker` afterwards
  };
  lua_State* probe = luaL_newstate();
  luaL_loadstring(probe, "marker = 'binary'");
  std::string binary;
  lua_dump(
      probe,
      [](lua_State*, const void* p, size_t n, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &binary);
  lua_close(probe);
  const Case cases[] = {
      {"marker = tolua.type(C)", "CLUAConsole"},
      {"marker = 1 error('stop') marker = 2", "1"},  // what ran before the error stays
      {"marker = = 2", "nil"},                    // a syntax error runs nothing
      {binary, "nil"},                            // precompiled code is refused
  };
  for (const Case& c : cases) {
    WriteFile(install.path() / "luaAuto.cfg", c.file);
    lua_State* s = OpenFresh();
    EXPECT_EQ(Get(s, "marker"), c.marker) << c.file;
    EXPECT_EQ(Get(s, "tolua.type(C)"), "CLUAConsole") << c.file;
    lua_close(s);
  }
  // Without the file, C is made all the same.
  std::filesystem::remove(install.path() / "luaAuto.cfg");
  lua_State* s = OpenFresh();
  EXPECT_EQ(Get(s, "tolua.type(C)"), "CLUAConsole");
  lua_close(s);
}

TEST_F(BindingTest, TheRunTimeKeepsNoCastAndNoOwnershipTransfer) {
  EXPECT_EQ(Eval("tolua.cast"), "nil");
  EXPECT_EQ(Eval("tolua.takeownership"), "nil");
  EXPECT_EQ(Eval("tolua.releaseownership"), "nil");
  EXPECT_EQ(Eval("type(tolua.type)"), "function");
  // No class keeps the run time's empty collector, which a call through
  // any object would jump to.
  EXPECT_EQ(Eval("worldScreen['.collector']"), "nil");
  EXPECT_EQ(Eval("rawget(CTimerWorld, '.collector')"), "nil");
  EXPECT_EQ(Error("worldScreen['.collector']()"), "attempt to call field '.collector' (a nil value)");
}

TEST_F(BindingTest, ConstantsOfTheModule) {
  EXPECT_EQ(Eval("CGAMEOPTIONS_GUIFEEDBACK_HIGHEST"), "6");
  EXPECT_EQ(Eval("CGAMEOPTIONS_GUIFEEDBACK_LOWEST .. CGAMEOPTIONS_GUIFEEDBACK_LOW .. CGAMEOPTIONS_GUIFEEDBACK_MEDIUM "
                 ".. CGAMEOPTIONS_GUIFEEDBACK_HIGH"),
            "1234");
  EXPECT_EQ(Eval("CMERIDIAN_WEATHER_TYPE_NOWEATHER .. CMERIDIAN_WEATHER_TYPE_RAIN .. CMERIDIAN_WEATHER_TYPE_SNOW"),
            "012");
}

TEST_F(BindingTest, ErrorTextsOfTheWrappers) {
  EXPECT_EQ(Error("e:GetVersionString()"),
            "error in function 'GetVersionString'.\n     argument #1 is 'CVortanKestra'; 'CVortanKestra' expected.\n");
  EXPECT_EQ(Error("mixer:StartSong(3, 1, 1)"),
            "error in function 'StartSong'.\n     argument #4 is 'number'; 'boolean' expected.\n");
  EXPECT_EQ(Error("CVortanKestra.IsTouchUI(nil)"), "invalid 'self' in function 'IsTouchUI'");
  EXPECT_EQ(Error("e:SetDisableBrightest()"),
            "error in function 'SetDisableBrightest'.\n     argument #2 is '[no object]'; 'number' expected.\n");
  // A surplus argument: the run time names no expected type, which its
  // formatting prints as "(null)".
  EXPECT_EQ(Error("timer:GetCurrentHour(1)"),
            "error in function 'GetCurrentHour'.\n     argument #2 is 'number'; '(null)' expected.\n");
  EXPECT_EQ(Error("e:SetDisableBrightest(1)"), "");
  EXPECT_EQ(Eval("CVortanKestra:GetVersionString()"), CKestra::GetVersionString());
}

TEST_F(BindingTest, GlobalApplicationPointerTakesOnlyAnApplicationObject) {
  EXPECT_EQ(Error("g_pVortanKestra = nil"),
            "invalid type in variable assignment.\n     value is 'nil'; 'CVortanKestra' expected.\n");
  EXPECT_EQ(Error("g_pVortanKestra = worldScreen"),
            "invalid type in variable assignment.\n     value is 'CScreenWorld'; 'CVortanKestra' expected.\n");
  EXPECT_EQ(Error("g_pVortanKestra = 5"),
            "invalid type in variable assignment.\n     value is 'number'; 'CVortanKestra' expected.\n");
  EXPECT_EQ(g_pVortanKestra, app);
  EXPECT_EQ(Error("g_pVortanKestra = e"), "");
  EXPECT_EQ(g_pVortanKestra, app);
  EXPECT_EQ(Eval("g_pVortanKestra == e"), "true");
}

TEST_F(BindingTest, ApplicationAndScreenMethods) {
  EXPECT_EQ(Eval("e:HasDirectX()"), "true");
  EXPECT_EQ(Eval("e:IsIOS()"), "false");
  EXPECT_EQ(Eval("e:IsAndroid()"), "false");
  EXPECT_EQ(Eval("e:IsMultiplayer()"), "false");
  EXPECT_EQ(Eval("e:FullScreen()"), "false");
  app->m_bTouchUI = true;
  EXPECT_EQ(Eval("e:IsTouchUI()"), "true");
  app->m_bTouchUI = false;
  EXPECT_EQ(Eval("e:GetObjectGame() == game and e:GetSoundMixer() == mixer"), "true");

  // The active screen keeps the box (and class) of its own global.
  Run("e:SelectEngine(worldScreen)");
  EXPECT_EQ(app->m_pActiveEngine, static_cast<CVortanEngine*>(app->m_pWorld));
  EXPECT_EQ(Eval("e:GetActiveEngine() == worldScreen"), "true");
  EXPECT_EQ(Eval("tolua.type(e:GetActiveEngine())"), "CScreenWorld");
  Run("e:SelectEngine(nil)");
  EXPECT_EQ(app->m_pActiveEngine, static_cast<CVortanEngine*>(app->m_pWorld));

  // A method of the base on a derived screen.
  EXPECT_EQ(Error("worldScreen:OnRestButtonClick()"), "");
  EXPECT_EQ(Error("CVortanEngine.OnRestButtonClick(nil)"), "invalid 'self' in function 'OnRestButtonClick'");

  {
    // No such movie here: the player looks for the resource name and stays away.
    LogCapture log;
    Run("projector:PlayMovie('intro_long_name')");
    EXPECT_TRUE(log.Has("movie INTRO_LO not found"));
    EXPECT_NE(app->m_pActiveEngine, static_cast<CVortanEngine*>(app->m_pProjector));
  }
}

TEST_F(BindingTest, GameObjectGettersAndTheOverloadFallBack) {
  EXPECT_EQ(Eval("game:GetWorldTimer() == timer"), "true");
  EXPECT_EQ(Eval("game:GetOptions() == gameOptions"), "true");
  // The later registration's checks fail on a surplus argument and hand the
  // call to the earlier one, whose checks raise the error.
  EXPECT_EQ(Error("game:GetWorldTimer(1)"),
            "error in function 'GetWorldTimer'.\n     argument #2 is 'number'; '(null)' expected.\n");
}

TEST_F(BindingTest, ConsoleObjectsAreNewEveryTime) {
  EXPECT_EQ(Eval("CLUAConsole:new() ~= CLUAConsole:new()"), "true");
  EXPECT_EQ(Eval("tolua.type(CLUACheats:new())"), "CLUACheats");
  EXPECT_EQ(Error("C:new()"), "error in function 'new'.\n     argument #1 is 'CLUAConsole'; 'CLUAConsole' expected.\n");
}

TEST_F(BindingTest, NumberArgumentsTruncateTowardZeroWithinTheirWidth) {
  struct Case {
    const char* value;
    uint32_t timeOfDayPassed;  // AdvanceCurrentTime's unsigned parameter
  };
  // The timer's advance is observed through the game time: from 0 the
  // advance to a time of day t is t (t below 108000) when over a minute.
  const Case cases[] = {
      {"31500.9", 31500}, {"2000.9", 2000}, {"'4000'", 4000},
  };
  for (const Case& c : cases) {
    app->m_pGame->m_worldTimer.m_gameTime = 0;
    Run(std::string("timer:AdvanceCurrentTime(") + c.value + ")");
    EXPECT_EQ(app->m_pGame->m_worldTimer.m_gameTime, c.timeOfDayPassed) << c.value;
  }
  // The conversions themselves, at their edges.
  EXPECT_EQ(bind::TruncToI32(2.9), 2);
  EXPECT_EQ(bind::TruncToI32(-2.9), -2);
  EXPECT_EQ(bind::TruncToI32(2147483647.9), 2147483647);
  EXPECT_EQ(bind::TruncToI32(2147483648.0), INT32_MIN);
  EXPECT_EQ(bind::TruncToI32(-2147483648.9), -2147483648);
  EXPECT_EQ(bind::TruncToI32(-2147483649.0), INT32_MIN);
  EXPECT_EQ(bind::TruncToI32(NAN), INT32_MIN);
  EXPECT_EQ(bind::TruncToU32(-1), 4294967295u);
  EXPECT_EQ(bind::TruncToU32(4294967296.0 + 5), 5u);
  EXPECT_EQ(bind::TruncToU32(1e300), 0u);
  EXPECT_EQ(bind::TruncToI64(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(bind::TruncToI64(9223372036854775807.0), INT64_MIN);  // 2^63 as a double
  EXPECT_EQ(bind::TruncToU16(70000), 4464);
  // -1 reaches the timer as the time of day 4294967295; from 0 the timer
  // advances by all of it.
  app->m_pGame->m_worldTimer.m_gameTime = 0;
  Run("timer:AdvanceCurrentTime(-1)");
  EXPECT_EQ(app->m_pGame->m_worldTimer.m_gameTime, 4294967295u);
  // Signed 32-bit: 2.9 → 2 and -2.9 → -2 reach the operation.
  Run("mixer:StartSong(2.9, 1)");
  Run("mixer:StartSong(-2.9, 1.5, true)");
  Run("mixer:StartSong(3, -1, nil)");
  ASSERT_EQ(mixer->calls.size(), 3u);
  EXPECT_EQ(mixer->calls[0], (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(mixer->calls[1], (std::vector<int32_t>{-2, 1, 1}));
  EXPECT_EQ(mixer->calls[2], (std::vector<int32_t>{3, -1, 0}));
}

TEST_F(BindingTest, TimerReadsAndItsReadOnlyConstants) {
  EXPECT_EQ(Eval("timer.TIME_DAWN .. ',' .. timer.TIME_DAY .. ',' .. timer.TIME_DUSK .. ',' .. timer.TIME_NIGHT .. ',' "
                 ".. timer.TIMESCALE_HOUR_PER_DAY"),
            "27000,31500,94500,99000,24");
  struct Hour {
    uint32_t time;
    const char* hour;
  };
  for (const Hour& h : {Hour{0, "0"}, Hour{4499, "0"}, Hour{4500, "1"}, Hour{107999, "23"}, Hour{108000, "0"}}) {
    app->m_pGame->m_worldTimer.m_gameTime = h.time;
    EXPECT_EQ(Eval("timer:GetCurrentHour()"), h.hour) << h.time;
  }
  app->m_pGame->m_worldTimer.m_gameTime = 2147483648u;
  EXPECT_EQ(Eval("timer:GetCurrentTime()"), "-2147483648");
  // At dawn, or 500 ticks before it, an advance to dawn does nothing; one
  // tick after, it goes on to the next dawn.
  for (uint32_t start : {26500u, 27000u}) {
    app->m_pGame->m_worldTimer.m_gameTime = start;
    Run("timer:AdvanceCurrentTime(timer.TIME_DAWN)");
    EXPECT_EQ(app->m_pGame->m_worldTimer.m_gameTime, start);
  }
  app->m_pGame->m_worldTimer.m_gameTime = 27001;
  Run("timer:AdvanceCurrentTime(timer.TIME_DAWN)");
  EXPECT_EQ(app->m_pGame->m_worldTimer.m_gameTime, 27001u + 107999u);
  // A constant has no write operation: the run time keeps the value in the
  // object's own peer table, and the class constant itself is unchanged.
  EXPECT_EQ(Error("timer.TIME_DAWN = 1"), "");
  EXPECT_EQ(Eval("timer.TIME_DAWN"), "1");
  EXPECT_EQ(Eval("game:GetWorldTimer().TIME_DAWN"), "1");
  EXPECT_EQ(CTimerWorld::kTimeDawn, 27000u);
}

TEST_F(BindingTest, GameOptionMembersConvertByTheirKind) {
  CGameOptions& o = app->m_pGame->m_options;
  // Kind U on a signed field: -1 stored as all bits, read back unsigned.
  Run("gameOptions.m_soundMusicVolume = -1");
  EXPECT_EQ(o.m_nVolumeMusic, -1);
  EXPECT_EQ(Eval("gameOptions.m_soundMusicVolume"), "4294967295");
  Run("gameOptions.m_soundMusicVolume = 3.9");
  EXPECT_EQ(o.m_nVolumeMusic, 3);
  struct Case {
    const char* member;
    const char* written;
    const char* readBack;
  };
  const Case cases[] = {
      {"m_bWeatherEnabled", "3e9", "-1294967296"},          // S: low 32 bits of the 64-bit truncation
      {"m_bWeatherEnabled", "-1", "-1"},
      {"m_nDifficultyMultiplier", "3e9", "-2147483648"},    // I: saturates
      {"m_nDifficultyMultiplier", "-7.5", "-7"},
      {"m_nAreaEffectsDensity", "70000", "4464"},           // W: low 16 bits
      {"m_nAreaEffectsRefreshProb", "-1", "65535"},
      {"m_gore", "'2'", "2"},                               // a numeric string is a number
      {"m_toolTips", "500", "500"},                         // no clamping
      {"m_graphicsTranslucentShadows", "0", "0"},
      {"m_soundDialogVolume", "7", "7"},
      {"m_soundFXVolume", "8", "8"},
      {"m_soundMovieVolume", "9", "9"},
      {"m_bConfirmDialog", "true", "true"},                 // B
      {"m_bConfirmDialog", "nil", "false"},
      {"m_bRenderFrameTimes", "true", "true"},
  };
  for (const Case& c : cases) {
    Run(std::string("gameOptions.") + c.member + " = " + c.written);
    EXPECT_EQ(Eval(std::string("gameOptions.") + c.member), c.readBack) << c.member << " = " << c.written;
  }
  // The renamed members write their landed fields.
  EXPECT_EQ(o.m_nTooltipDelay, 500);
  EXPECT_EQ(o.m_bTranslucentShadows, 0);
  EXPECT_EQ(o.m_nVolumeVoices, 7);
  EXPECT_EQ(o.m_nVolumeSFX, 8);
  EXPECT_EQ(o.m_nVolumeMovie, 9);
  EXPECT_EQ(o.m_bRenderFrameTimes, 1);
  EXPECT_EQ(o.m_bConfirmDialog, 0);

  // Refused writes leave the field.
  const std::string invalidNumber = "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n";
  EXPECT_EQ(Error("gameOptions.m_gore = 'two'"), invalidNumber);
  EXPECT_EQ(o.m_gore, 2);
  EXPECT_EQ(Error("gameOptions.m_bConfirmDialog = 1"),
            "invalid type in variable assignment.\n     value is 'number'; 'boolean' expected.\n");
  EXPECT_EQ(o.m_bConfirmDialog, 0);
  EXPECT_EQ(Error("gameOptions.m_bWeatherEnabled = true"),
            "invalid type in variable assignment.\n     value is 'boolean'; 'number' expected.\n");
}

}  // namespace
}  // namespace vortan::testing
