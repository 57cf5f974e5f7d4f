// Tests of the game options: reading and writing the options store, the difficulty levels and modes, the options pages' access and the key table.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameTestSupport.h"
#include "audio/SoundMixer.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "screens/EngineLinks.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSetVariable.h"
#include "render/image/ImageEnv.h"
#include "scripting/ScriptApi.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Each test starts with a reset process context and a new Lua state. The options store is the Lua
// global table `options`, so the tests fill or empty it with script code as well as with
// SetOptionString, and then look at how CMerGame and its option record read it and write it back.
class GameOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
  }
  void TearDown() override { ResetProcessContext(); }

  // ASSERT_EQ returns from Run alone: when a script fails, the calling test is marked failed but
  // carries on after the call. The failure text is the error message Lua left on top of the stack.
  void Run(const std::string& code) {
    lua_State* L = LuaState();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }
  std::string Eval(const std::string& expression) {
    lua_State* L = LuaState();
    // The expression is wrapped in tostring, so numbers, booleans and nil come back as text too:
    // an option number 200 compares as "200". A chunk that does not compile or run gives "error".
    std::string code = "return tostring(" + expression + ")";
    if (luaL_dostring(L, code.c_str()) != LUA_OK) return "error";
    // The text is copied before the pop, because Lua guarantees the pointer only while the string
    // is still on the stack.
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  // Every option of the store as "section|key|value", sorted.
  std::vector<std::string> StoredLines() {
    // pairs visits keys in no fixed order, so the lines are sorted to make the result comparable.
    // `dumped` and `dumpedText` are globals because Eval reads the text in a second chunk, where
    // locals of this one would be gone.
    Run("dumped = {} for s, t in pairs(options) do for k, v in pairs(t) do "
        "dumped[#dumped + 1] = s .. '|' .. k .. '|' .. v end end table.sort(dumped) "
        "dumpedText = table.concat(dumped, '\\n')");
    std::vector<std::string> lines;
    std::istringstream in(Eval("dumpedText"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  std::string UserFolder() const { return home.str() + "/Documents/" + ApplicationName(); }
  // -999 stands for a variable the game does not have, so an absent one cannot pass for one that
  // holds 0.
  int32_t Variable(CMerGame& game, const char* name) {
    const CGameVariable* v = game.m_variables.FindVariable(name);
    return v != nullptr ? v->m_intValue : -999;
  }

  // As a fixture member it is built before SetUp and destroyed after TearDown, so the path
  // UserFolder makes from it holds for the whole test.
  ScopedHome home;
};

// The fixture's options file goes from disk into the store, from there into the game's record, and
// back into an emptied store that must match the fixture's list line by line.
TEST_F(GameOptionsTest, AFixtureFileReadThenWrittenGivesExactlyTheExpectedLines) {
  TempDir out;
  ASSERT_EQ(RunFixtureGen({"options-file", out.str()}), 0);
  std::filesystem::create_directories(UserFolder());
  std::filesystem::copy_file(out / "Vortan.lua", UserFolder() + "/Vortan.lua");
  LoadOptionsFile("Vortan");
  // Loading keeps the file's 17 as it stands. ReadOptions is the step that refuses it, which is
  // why the record below holds 36.
  ASSERT_EQ(GetOptionInt("Game Options", "Mouse Scroll Speed", 0), 17);

  CMerGame game;
  game.ReadOptions();
  EXPECT_EQ(game.m_options.m_scrollSpeed, 36u);
  EXPECT_EQ(game.m_options.m_nKeyBoardScrollAmount, 150);
  EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, 100);  // insane
  EXPECT_EQ(game.m_options.m_nCombatUI, 1);                 // the second read's default
  EXPECT_EQ(game.m_options.m_bCheatsEnabled, 1);
  EXPECT_EQ(game.m_options.m_gore, 2);
  EXPECT_EQ(Eval("worldMessageBoxTop"), "200");

  // With the store emptied first, the lines compared below can come only from WriteOptions and not
  // from the loaded file.
  Run("options = {}");
  game.WriteOptions();
  std::ifstream expected(out / "expected.txt");
  std::vector<std::string> want;
  // The expected lines are taken in file order, while StoredLines sorts its own, so expected.txt
  // has to be in the same sorted order.
  for (std::string line; std::getline(expected, line);) want.push_back(line);
  EXPECT_EQ(StoredLines(), want);
}

TEST_F(GameOptionsTest, ReadingHoldsEachValueToItsFallback) {
  // A row sets one key and names the member to look at. The scroll speed rows mark the edges of
  // the accepted range: 18 and 150 are kept, 17 and 151 fall back to 36.
  struct Case {
    const char* key;
    const char* value;
    int32_t (*get)(const CGameOptions&);
    int32_t expected;
  } cases[] = {
      {"Mouse Scroll Speed", "17", [](const CGameOptions& o) { return int32_t(o.m_scrollSpeed); }, 36},
      {"Mouse Scroll Speed", "150", [](const CGameOptions& o) { return int32_t(o.m_scrollSpeed); }, 150},
      {"Mouse Scroll Speed", "18", [](const CGameOptions& o) { return int32_t(o.m_scrollSpeed); }, 18},
      {"Mouse Scroll Speed", "151", [](const CGameOptions& o) { return int32_t(o.m_scrollSpeed); }, 36},
      // The file's effective level: 5 insane, anything outside 1..5 normal.
      {"Difficulty Level", "5", [](const CGameOptions& o) { return o.m_nDifficultyMultiplier; }, 100},
      {"Difficulty Level", "0", [](const CGameOptions& o) { return o.m_nDifficultyMultiplier; }, -25},
      {"Difficulty Level", "9", [](const CGameOptions& o) { return o.m_nDifficultyMultiplier; }, -25},
      {"Difficulty Level", "0", [](const CGameOptions& o) { return o.GetDifficulty(); }, 2},
      {"Difficulty Level", "3", [](const CGameOptions& o) { return o.GetDifficulty(); }, 3},  // core rules stays
      {"Combat UI", "2", [](const CGameOptions& o) { return o.m_nCombatUI; }, 2},
      {"Memory Access", "0", [](const CGameOptions& o) { return o.m_gore; }, 0},
      {"Enhanced Path Finding", "1", [](const CGameOptions& o) { return o.m_bEnhancedPathSearch; }, 1},
  };
  for (const Case& c : cases) {
    // A new Lua state for each row drops the key the row before it stored, which could otherwise
    // decide this row's result.
    ResetProcessContext();
    LuaStartup();
    // A stored level of 4 makes the "Memory Access" row tell something: with access 0 the record
    // must read 0 although a level is there.
    SetOptionString("Game Options", "Memory Level", "4");
    SetOptionString("Game Options", c.key, c.value);
    CMerGame game;
    game.ReadOptions();
    EXPECT_EQ(c.get(game.m_options), c.expected) << c.key << "=" << c.value;
    EXPECT_EQ(game.m_options.m_nMPDifficultyMultiplier, game.m_options.m_nDifficultyMultiplier);
  }
}

// Role 0 plays alone, 1 is the host and 2 a client. The client's write leaves out this one key,
// and the "Footsteps" check shows that the rest of the options were still written.
TEST_F(GameOptionsTest, AClientNeverWritesMemoryLevel) {
  TestServices services;
  for (int role : {0, 1, 2}) {
    services.SetRole(role);
    Run("options = {}");
    CMerGame game;
    game.m_options.m_gore = 3;
    game.WriteOptions();
    if (role == 2) {
      EXPECT_EQ(GetOptionRaw("Game Options", "Memory Level"), nullptr);
    } else {
      EXPECT_EQ(GetOptionInt("Game Options", "Memory Level", -1), 3) << role;
    }
    EXPECT_EQ(GetOptionInt("Game Options", "Footsteps", -1), 1);
  }
  services.SetRole(0);
  Run("options = {}");
  CMerGame game;
  // With memory access off the key is left out even for role 0, so the role is not the only
  // condition.
  game.m_options.m_bMemoryAccess = 0;
  game.WriteOptions();
  EXPECT_EQ(GetOptionRaw("Game Options", "Memory Level"), nullptr);
  // A client reads neither nightmare bonus and keeps the modes.
  services.SetRole(2);
  SetOptionString("Game Options", "Nightmare Bonus Gold", "1");
  game.m_options.m_bStoryMode = 1;
  game.ReadOptions();
  EXPECT_EQ(game.m_options.m_bNightmareBonusGold, 0);
  EXPECT_EQ(game.m_options.m_bStoryMode, 1);
}

// Seven levels fold onto five stored ones plus two mode flags. Levels 1 and 2 both store 1 and
// differ in story mode; levels 6 and 7 both store 5 and differ in nightmare mode.
TEST_F(GameOptionsTest, DifficultyLevelsOneToSeven) {
  Run("function t(key) return 'L:' .. key end");
  struct Row {
    int32_t level, multiplier, stored, story, nightmare;
    const char* key;
  } rows[] = {
      {1, -50, 1, 1, 0, "STORYMODE"}, {2, -50, 1, 0, 0, "EASY"},      {3, -25, 2, 0, 0, "NORMAL"},
      {4, 0, 3, 0, 0, "CORERULES"},   {5, 50, 4, 0, 0, "HARD"},       {6, 100, 5, 0, 0, "INSANE"},
      {7, 100, 5, 0, 1, "LEGACYOFMORAK"},
  };
  for (const Row& r : rows) {
    CMerGame game;
    SetEngineMode(2);  // the modes apply whatever the nightmare flag
    std::string label = game.m_options.GetDifficultyLabel(r.level, true);
    EXPECT_EQ(label, std::string("L:DIFFICULTY_LABEL_") + r.key + "_MIXED");
    // GetDifficulty(true) gives the stored level, while the call without an argument gives the
    // effective one, in which story mode counts as 1 and nightmare mode as 5.
    EXPECT_EQ(game.m_options.GetDifficulty(true), r.stored) << r.level;
    EXPECT_EQ(game.m_options.m_bStoryMode, r.story) << r.level;
    EXPECT_EQ(game.m_options.m_bNightmareMode, r.nightmare) << r.level;
    // The modes win over the level's own multiplier.
    EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, r.story ? -50 : (r.nightmare ? 100 : r.multiplier));
    EXPECT_EQ(Variable(game, "GameDifficulty"), r.level);
    EXPECT_EQ(Variable(game, "WQ_STORY_MODE"), r.story);
    EXPECT_EQ(Variable(game, "WQ_NIGHTMARE_MODE"), r.nightmare);
    EXPECT_EQ(game.m_options.GetDifficulty(), r.story ? 1 : (r.nightmare ? 5 : r.stored));
  }
  SetEngineMode(0);
  CMerGame game;
  // Level 5 sets multiplier 50 and stored level 4. Both must still be there after the call with 8,
  // which is outside the scale.
  game.m_options.GetDifficultyLabel(5, false);
  game.m_options.GetDifficultyLabel(8, true);  // no such level: nothing but the variable
  EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, 50);
  EXPECT_EQ(game.m_options.GetDifficulty(true), 4);
  // Outside engine mode 2 nightmare mode keeps story mode from switching.
  game.m_options.SetNightmareMode(1);
  game.m_options.GetDifficultyLabel(1, true);
  EXPECT_EQ(game.m_options.m_bStoryMode, 0);
  EXPECT_EQ(game.m_options.m_bNightmareMode, 1);
}

TEST_F(GameOptionsTest, TheDifficultySliderWritesBackTheLevelItShows) {
  SetEngineMode(2);
  // Every level, modes included: the position read and written back keeps
  // the stored level and both modes.
  for (int32_t level = 1; level <= 7; ++level) {
    CMerGame game;
    CGameOptions& o = game.m_options;
    o.GetDifficultyLabel(level, true);
    const int32_t stored = o.GetDifficulty(true);
    const int32_t story = o.m_bStoryMode, nightmare = o.m_bNightmareMode;
    // Option 12 of group 8 is the difficulty slider. Level 7, for example, stores 5 with nightmare
    // mode on, and writing back the position just read must not clear that flag.
    o.ChangeOptionValue(12, o.GetOptionValue(12, 8), 8);
    EXPECT_EQ(o.GetDifficulty(true), stored) << level;
    EXPECT_EQ(o.m_bStoryMode, story) << level;
    EXPECT_EQ(o.m_bNightmareMode, nightmare) << level;
  }
  // A position chosen stores the level one above it and leaves the modes.
  struct Row {
    int32_t position, stored, multiplier;
  } rows[] = {{0, 1, -50}, {1, 2, -25}, {2, 3, 0}, {3, 4, 50}, {4, 5, 100}};
  for (const Row& r : rows) {
    CMerGame game;
    CGameOptions& o = game.m_options;
    o.GetDifficultyLabel(1, true);  // story mode on
    // Story mode at level 1 already shows position 0, so writing 0 straight away would count as
    // writing back what is shown and would keep the mode. Going to position 1 first makes the
    // following 0 a real choice. For the other rows the second write repeats the first.
    o.ChangeOptionValue(12, r.position == 0 ? 1 : r.position, 8);
    o.ChangeOptionValue(12, r.position, 8);
    EXPECT_EQ(o.GetDifficulty(true), r.stored) << r.position;
    EXPECT_EQ(o.GetOptionValue(12, 8), r.position);
    EXPECT_EQ(o.m_bStoryMode, 0) << r.position;
    EXPECT_EQ(o.m_bNightmareMode, 0) << r.position;
    EXPECT_EQ(o.m_nDifficultyMultiplier, r.multiplier) << r.position;
  }
  // The engine mode is set through a free function and not held by the game object, so it is put
  // back to 0 by hand.
  SetEngineMode(0);
}

// The label text comes from the Lua function `t`. When that is missing or raises an error the
// label is empty, but the level is applied all the same: level 4 still gives multiplier 0.
TEST_F(GameOptionsTest, TheLabelCallIsProtected) {
  CMerGame game;
  EXPECT_EQ(game.m_options.GetDifficultyLabel(3, false), "");  // no `t`
  Run("function t(key) error('broken') end");
  EXPECT_EQ(game.m_options.GetDifficultyLabel(4, false), "");
  EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, 0);
  // An empty stack shows that neither the failed calls nor their error messages left anything
  // behind.
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

// ApplyDifficultyFromGame takes the level and modes from the game's variables. Where these are
// missing it keeps the current settings and creates the variables from them.
TEST_F(GameOptionsTest, AGameWithoutItsVariablesKeepsTheCurrentDifficulty) {
  CMerGame game;
  game.m_options.GetDifficultyLabel(5, false);  // hard, stored 4
  game.m_options.m_bNightmareMode = 1;
  game.m_variables.Clear();  // a game file without the three variables
  game.ApplyDifficultyFromGame();
  // Effective 5 (nightmare) moves to 6 on the 1..7 scale.
  EXPECT_EQ(Variable(game, "GameDifficulty"), 6);
  EXPECT_EQ(game.m_options.m_bNightmareMode, 1);
  EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, 100);
  EXPECT_EQ(Variable(game, "WQ_STORY_MODE"), 0);
  // A game with its variables sets them.
  CGameVariable v;
  v.SetName("GameDifficulty");
  // Level 3 on the 1..7 scale is stored as 2. Story mode then brings the multiplier to -50, but
  // the stored level stays 2.
  v.m_intValue = 3;
  game.m_variables.SetVariable(v);
  // The result is used without a null check, so this relies on the first ApplyDifficultyFromGame
  // having created both mode variables after the Clear.
  game.m_variables.FindVariable("WQ_NIGHTMARE_MODE")->m_intValue = 0;
  game.m_variables.FindVariable("WQ_STORY_MODE")->m_intValue = 1;
  game.ApplyDifficultyFromGame();
  EXPECT_EQ(game.m_options.m_bStoryMode, 1);
  EXPECT_EQ(game.m_options.m_bNightmareMode, 0);
  EXPECT_EQ(game.m_options.m_nDifficultyMultiplier, -50);
  EXPECT_EQ(game.m_options.GetDifficulty(true), 2);
}

// An option is named by its id together with its group, the last argument: id 22 is the movie
// volume in group 7 and the text zoom in group 6.
TEST_F(GameOptionsTest, OptionAccessTranslatesPositionsAndValues) {
  CMerGame game;
  CGameOptions& o = game.m_options;
  o.m_nVolumeMusic = 100;
  // Volumes 0..100 map onto slider positions 0..39. Volume 1 would be 0.39 of a step but shows as
  // 1, so a sound that is on does not look switched off.
  EXPECT_EQ(o.GetOptionValue(4, 7), 39);
  o.m_nVolumeMusic = 1;
  EXPECT_EQ(o.GetOptionValue(4, 7), 1);
  o.m_nVolumeMusic = 0;
  EXPECT_EQ(o.GetOptionValue(4, 7), 0);
  o.ChangeOptionValue(4, 39, 7);
  EXPECT_EQ(o.m_nVolumeMusic, 100);
  // Position 20 of 39 is 51.28 percent, stored as 51.
  o.ChangeOptionValue(22, 20, 7);
  EXPECT_EQ(o.m_nVolumeMovie, 51);
  // Text zoom.
  o.m_nFontZoom = 112;
  EXPECT_EQ(o.GetOptionValue(22, 6), 2);
  o.ChangeOptionValue(22, 2, 6);
  EXPECT_EQ(o.m_nFontZoom, 112);
  o.ChangeOptionValue(22, 1, 6);
  EXPECT_EQ(o.m_nFontZoom, 100);
  EXPECT_EQ(o.GetOptionValue(22, 6), 1);
  // No zoom belongs to position 9, so the 100 set before stays.
  o.ChangeOptionValue(22, 9, 6);
  EXPECT_EQ(o.m_nFontZoom, 100);
  // Unknown groups and ids answer the id and change nothing.
  EXPECT_EQ(o.GetOptionValue(5, 11), 5);
  EXPECT_EQ(o.GetOptionValue(1234, 6), 1234);
  EXPECT_EQ(o.GetOptionValue(3, 5), 3);
  // The record is compared byte by byte with its copy, so a change to any member would show, not
  // just to the ones named in this test.
  CGameOptions before = o;
  o.ChangeOptionValue(5, 1, 11);
  o.ChangeOptionValue(99, 1, 8);
  EXPECT_EQ(memcmp(&before, &o, sizeof o), 0);
  // Scroll speeds over their slider.
  o.ChangeOptionValue(2, 39, 8);
  EXPECT_EQ(o.m_scrollSpeed, 150u);
  EXPECT_EQ(o.GetOptionValue(2, 8), 39);
  o.ChangeOptionValue(3, 0, 8);
  EXPECT_EQ(o.m_nKeyBoardScrollAmount, 21);
  // Bits of the effect text level and of auto-pause (the bit's value).
  o.m_nEffectTextLevel = 0;
  o.ChangeOptionValue(14, 1, 9);
  EXPECT_EQ(o.m_nEffectTextLevel, 0x20);
  EXPECT_EQ(o.GetOptionValue(14, 9), 0x20);
  // Id 31 sets bit 0x200 and id 5 sets bit 0x1, together 0x201. Clearing one later must work on
  // its own bit.
  o.ChangeOptionValue(31, 1, 10);
  o.ChangeOptionValue(5, 1, 10);
  EXPECT_EQ(o.m_nAutoPauseState, 0x201);
  EXPECT_EQ(o.GetOptionValue(31, 10), 0x200);
  o.ChangeOptionValue(5, 0, 10);
  EXPECT_EQ(o.GetOptionValue(5, 10), 0);
  // Cloud saves reach the store at once; the command sounds pick one.
  o.ChangeOptionValue(60, 1, 8);
  EXPECT_EQ(GetOptionInt("Program Options", "Cloud Saves Enabled", 0), 1);
  o.ChangeOptionValue(9, 1, 7);
  EXPECT_EQ(o.GetOptionValue(9, 7), 1);
  EXPECT_EQ(o.GetOptionValue(8, 7), 0);
}

TEST_F(GameOptionsTest, AClientChangesNeitherDifficultyNorStoryMode) {
  TestServices services;
  services.SetRole(2);
  CMerGame game;
  CGameOptions& o = game.m_options;
  o.ChangeOptionValue(12, 4, 8);  // insane, the slider's top
  o.ChangeOptionValue(65, 1, 8);
  // Stored level 3, core rules, is what a new game starts with, so the client's attempt at
  // position 4 changed nothing. The host's same call below gives multiplier 100.
  EXPECT_EQ(o.GetDifficulty(true), 3);
  EXPECT_EQ(o.m_bStoryMode, 0);
  services.SetRole(1);
  o.ChangeOptionValue(12, 4, 8);
  EXPECT_EQ(o.GetOptionValue(12, 8), 4);
  EXPECT_EQ(o.m_nDifficultyMultiplier, 100);
  o.ChangeOptionValue(65, 1, 8);
  EXPECT_EQ(o.GetOptionValue(65, 8), 1);
  EXPECT_NE(std::find(services.handler.m_sent.begin(), services.handler.m_sent.end(), "settings"),
            services.handler.m_sent.end());
  // Nightmare on raises the stored level to 5.
  o.ChangeOptionValue(59, 1, 8);
  EXPECT_EQ(o.GetDifficulty(true), 5);
}

// The table is indexed by slot and holds the key. Binding a key that already has a slot empties
// the old one: 97 moves from slot 3 to slot 10.
TEST_F(GameOptionsTest, KeyBindingsKeepOneSlotPerKeyAndIgnoreSlotsOutsideTheTable) {
  CMerGame game;
  game.SetKeyBinding(97, 3);
  game.SetKeyBinding(97, 10);
  EXPECT_EQ(game.m_keyBindings.keys[3], 0);
  EXPECT_EQ(game.m_keyBindings.keys[10], 97);
  // 65536 + 5 would become slot 5 if it were cut to 16 bits, hence the check on keys[5]. A refused
  // slot must also leave the key's present binding alone, so keys[10] is checked each time.
  for (int32_t slot : {-1, 500, 65536 + 5, INT32_MIN}) {
    game.SetKeyBinding(97, slot);
    EXPECT_EQ(game.m_keyBindings.keys[10], 97) << slot;
    EXPECT_EQ(game.m_keyBindings.keys[5], 0) << slot;
  }
  // The table has 500 slots, so 499 is the last one accepted.
  game.SetKeyBinding(98, 499);
  EXPECT_EQ(game.m_keyBindings.keys[499], 98);
  // The interface's loadBindings binds through Meridian_SetKey.
  RegisterMeridianApi(LuaState());
  // Slots count from 1 in Lua and from 0 in the table. Slot 600 lies past the end and must be
  // ignored, not moved to the last slot.
  Run("function loadBindings() Meridian_SetKey(120, 4) Meridian_SetKey(121, 600) end");
  game.LoadKeyBindings();
  EXPECT_EQ(game.m_keyBindings.keys[3], 120);  // Lua slot 4
  // This slot held 98 before the load, so 0 shows both that loading cleared it and that key 121
  // did not land there.
  EXPECT_EQ(game.m_keyBindings.keys[499], 0);
  EXPECT_EQ(Eval("Meridian_GetOption(7, 11)"), "7");
  // Loading clears both blocks; a failing script leaves them empty.
  game.m_keyBindings.keys[10] = 97;
  game.m_keyBindings.second[7] = 1;
  Run("function loadBindings() error('no bindings') end");
  game.LoadKeyBindings();
  EXPECT_EQ(game.m_keyBindings.keys[10], 0);
  EXPECT_EQ(game.m_keyBindings.second[7], 0);
}

TEST_F(GameOptionsTest, MaximumHitPointsAndTheCampaignIconReadTheGame) {
  // Declared outside the inner block so that it outlives the game: the last check asks it again
  // once no game exists.
  CharacterRuleServices services;
  {
    CMerGame game;
    SetOptionString("Game Options", "Maximum HP", "1");
    EXPECT_FALSE(services.MaximumHitPoints());  // the record, not the store
    game.ReadOptions();
    EXPECT_TRUE(services.MaximumHitPoints());
    EXPECT_EQ(game.GetCampaignIcon(), 0);
    game.m_bArenaCampaign = 1;
    EXPECT_EQ(game.GetCampaignIcon(), 2);
    // The arena flag is still set here, so icon 1 shows that the expansion takes precedence.
    game.m_bExpansion = 1;
    EXPECT_EQ(game.GetCampaignIcon(), 1);
  }
  EXPECT_TRUE(services.MaximumHitPoints());  // no game: the store answers
}


TEST_F(GameOptionsTest, MultiplayerOptionsOnlyOnTheHost) {
  TestServices services;
  SetOptionString("Multiplayer", "Default Permissions", "10100001");
  SetOptionString("Multiplayer", "Pausing Dialog", "1");
  SetOptionString("Multiplayer", "Import Character", "3");
  SetOptionString("Game Options", "Force Dialog Pause", "0");
  for (int role : {0, 2}) {
    services.SetRole(role);
    CMerGame game;
    game.ReadMultiplayerOptions();
    // The stored string begins with 1, so reading it would have granted permission 0. The import
    // setting likewise stays at 7 instead of taking the stored 3.
    EXPECT_FALSE(game.m_sessionSettings.m_defaultPermissions.m_granted[0]);
    EXPECT_EQ(game.m_sessionSettings.m_nImportCharacter, 7);
    Run("options = {}");
    game.WriteMultiplayerOptions();
    EXPECT_EQ(GetOptionRaw("Multiplayer", "Import Character"), nullptr);
    // The store was emptied to show that nothing is written. It is filled again for the next role
    // and for the host's part after the loop.
    Run("options = { Multiplayer = { ['Default Permissions'] = '10100001', ['Pausing Dialog'] = '1', "
        "['Import Character'] = '3' } }");
  }
  services.SetRole(1);
  CMerGame game;
  game.ReadOptions();
  EXPECT_EQ(game.m_options.m_bForceDialogPause, 0);
  game.ReadMultiplayerOptions();
  EXPECT_EQ(game.m_options.m_bForceDialogPause, 1);  // overrides the game option
  EXPECT_EQ(game.m_sessionSettings.m_nImportCharacter, 3);
  // Character n of the string is permission n: "10100001" grants 0, 2 and 7.
  const bool want[8] = {true, false, true, false, false, false, false, true};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(game.m_sessionSettings.GetPermission(-1, n), want[n]) << n;
  // Seven or nine characters change no permission.
  for (const char* text : {"0101010", "010101010"}) {
    SetOptionString("Multiplayer", "Default Permissions", text);
    game.ReadMultiplayerOptions();
    EXPECT_TRUE(game.m_sessionSettings.GetPermission(-1, 0)) << text;
  }
  Run("options = {}");
  // Granting permission 1 turns "10100001" into "11100001", the text expected back from the store.
  game.m_sessionSettings.SetPermission(-1, 1, true);
  game.WriteMultiplayerOptions();
  char text[16];
  EXPECT_STREQ(GetOptionString("Multiplayer", "Default Permissions", "", text, sizeof text), "11100001");
  EXPECT_EQ(GetOptionInt("Multiplayer", "Pausing Dialog", -1), 1);
  EXPECT_EQ(GetOptionInt("Multiplayer", "Import Character", -1), 3);
}


// What the posted messages say, one line each: "text NAME|TEXT|colour" and
// "var SCOPE NAME VALUE FROM".
std::vector<std::string> Posted(const CNetMessageQueue& queue) {
  std::vector<std::string> out;
  for (const auto& m : queue.m_queued) {
    if (const auto* t = dynamic_cast<const CNetMessageDisplayText*>(m.get())) {
      EXPECT_EQ(t->m_nameColour, t->m_textColour);
      out.push_back("text " + t->m_name + "|" + t->m_text + "|" + std::to_string(t->m_textColour));
    } else if (const auto* v = dynamic_cast<const CNetMessageSetVariable*>(m.get())) {
      EXPECT_EQ(v->m_flag, 0);
      EXPECT_EQ(v->m_source, v->m_target);
      out.push_back("var " + v->m_scope + " " + v->m_name + " " + std::to_string(v->m_value) + " " +
                    std::to_string(v->m_source));
    }
  }
  return out;
}

TEST_F(GameOptionsTest, TheDifficultyGoesToThePlayersAsMessages) {
  Run("function t(key) return 'L:' .. key end");
  TestServices services;
  CPostedMessageQueue queue;
  // Converted to decimal text because Posted prints the colour with std::to_string.
  const std::string colour = std::to_string(0xBED7D7);
  {
    // Alone: the variables go out, no notice.
    services.SetRole(0);
    CMerGame game;
    game.m_pPartyMessageQueue = &queue;
    game.m_options.GetDifficultyLabel(5, false);
    EXPECT_EQ(Posted(queue), std::vector<std::string>{"var GLOBAL GameDifficulty 5 -1"});
  }
  queue.m_queued.clear();
  {
    // The host announces a changed multiplier and story mode; the same
    // multiplier again is not announced.
    services.SetRole(1);
    SetEngineMode(2);
    CMerGame game;
    game.m_pPartyMessageQueue = &queue;
    game.m_options.GetDifficultyLabel(1, true);
    // Level 2 has the same multiplier, -50, as level 1 in story mode, so this call posts its
    // variable and no further notice.
    game.m_options.GetDifficultyLabel(2, false);
    const std::vector<std::string> want = {
        "var GLOBAL WQ_STORY_MODE 1 -1",
        "text |L:DIFFICULTY_LABEL_STORYMODE_MIXED|" + colour,
        "var GLOBAL WQ_NIGHTMARE_MODE 0 -1",
        "text |L:DIFFICULTY_LABEL_STORYMODE_MIXED|" + colour,
        "var GLOBAL GameDifficulty 1 -1",
        "var GLOBAL GameDifficulty 2 -1",
    };
    EXPECT_EQ(Posted(queue), want);
    EXPECT_NE(std::find(services.handler.m_sent.begin(), services.handler.m_sent.end(), "difficulty"),
              services.handler.m_sent.end());
    // Run here, the notices reach this machine's message box.
    const ScreenBaseLinks before = GetScreenBaseLinks();
    ScreenBaseLinks links;
    links.world = &services.world;
    SetScreenBaseLinks(links);
    // Dispatching runs the messages on this machine. Of the six posted, the two notices reach the
    // message box and the four variable messages add no line there.
    queue.DispatchIncoming();
    SetScreenBaseLinks(before);
    EXPECT_EQ(services.world.m_messages, std::vector<std::string>(2, "L:DIFFICULTY_LABEL_STORYMODE_MIXED"));
    SetEngineMode(0);
  }
  queue.m_queued.clear();
  {
    // A saved game's difficulty goes out from and to the group leader.
    services.SetRole(0);
    CMerGame game;
    game.m_pPartyMessageQueue = &queue;
    game.m_characterSlots[0] = 77;
    CGameVariable v;
    v.SetName("WQ_STORY_MODE");
    // Any value but 0 switches the mode on, and the variable is sent out normalised: the 4 set
    // here appears as 1 below.
    v.m_intValue = 4;
    game.m_variables.SetVariable(v);
    game.ApplyDifficultyFromGame();
    const std::vector<std::string> want = {
        "var GLOBAL GameDifficulty 4 77",   // core rules (stored 3) moved onto the 1..7 scale
        "var GLOBAL GameDifficulty 4 -1",   // and the label's own
        "var GLOBAL WQ_STORY_MODE 1 77",
        "var GLOBAL WQ_NIGHTMARE_MODE 0 77",
    };
    EXPECT_EQ(Posted(queue), want);
  }
}

TEST_F(GameOptionsTest, AClientAsksForTheModesAndTheHandlerKeepsItsTimeOut) {
  TestServices services;
  services.SetRole(2);
  {
    CMerGame game;
    game.m_options.m_bStoryMode = 1;
    game.ReadOptions();
    EXPECT_EQ(game.m_options.m_bStoryMode, 1);  // the host's word, not the file's
    EXPECT_NE(std::find(services.handler.m_sent.begin(), services.handler.m_sent.end(), "difficulty request"),
              services.handler.m_sent.end());
  }
  services.SetRole(0);
  struct Case {
    // Only 31..9999 is accepted as a time-out. The values just outside, 30 and 10000, give 200, as
    // do a negative value and an absent option.
    const char* value;
    int32_t timeout;
  } cases[] = {{nullptr, 200}, {"30", 200}, {"31", 31}, {"9999", 9999}, {"10000", 200}, {"-5", 200}};
  for (const Case& c : cases) {
    Run("options = {}");
    if (c.value != nullptr) SetOptionString("Multiplayer", "Client Timeout", c.value);
    // Seeded with 1, a value no row expects, so a result of 200 shows that reading really set the
    // handler.
    services.handler.m_nClientTimeout = 1;
    services.handler.m_sent.clear();
    CMerGame game;
    game.ReadOptions();
    EXPECT_EQ(services.handler.m_nClientTimeout, c.timeout) << (c.value ? c.value : "absent");
    EXPECT_TRUE(services.handler.m_sent.empty());  // only a client asks
  }
}

TEST_F(GameOptionsTest, ZoomLockAndScalingReachTheViewAtOnce) {
  CMerGame game;
  CGameArea area;
  game.m_gameAreas[0] = &area;
  game.SetVisibleAreaIndex(0);
  area.m_ownViewport.m_fZoom = 1.75f;
  CGameOptions& o = game.m_options;
  o.ChangeOptionValue(36, 0, 6);
  EXPECT_FLOAT_EQ(area.m_ownViewport.m_fZoom, 1.75f);  // unlocking leaves the zoom
  o.ChangeOptionValue(36, 1, 6);
  EXPECT_EQ(o.m_bZoomLock, 1);
  EXPECT_FLOAT_EQ(area.m_ownViewport.m_fZoom, 1.0f);
  // The area is a local declared after the game and is destroyed before it, so the slot is emptied
  // to leave the game no pointer to it.
  game.m_gameAreas[0] = nullptr;
  o.ChangeOptionValue(36, 1, 6);  // no visible area: only the member

  // The drawing paths switch between smooth and nearest at once, before
  // the options are stored.
  ReloadImageOptions();
  ASSERT_EQ(GetImageOptions().nearestNeighbour, 0);
  o.ChangeOptionValue(70, 1, 6);
  EXPECT_EQ(GetImageOptions().nearestNeighbour, 1);
  // The store still answers 0 while the image options already hold 1: the change works before
  // anything is written.
  EXPECT_EQ(GetOptionInt("Graphics", "Use Nearest Neighbour Scaling", 0), 0);
  o.ChangeOptionValue(70, 0, 6);
  EXPECT_EQ(GetImageOptions().nearestNeighbour, 0);
}

TEST_F(GameOptionsTest, TheVolumesReachTheirMixerChannels) {
  // The application object brings the mixer and registers itself in g_pKestra, so it has to exist
  // before the game applies its volumes.
  CVortanKestra app(0, nullptr);
  ASSERT_EQ(g_pKestra, &app);
  CSoundMixer& mixer = *app.m_pSoundMixer;
  // An equal raw volume on every channel means the differences checked below come from the three
  // settings alone.
  for (int32_t c = 0; c < CSoundMixer::kChannels; ++c) mixer.SetChannelVolumeRaw(c, 100);
  CMerGame game;
  game.m_options.m_nVolumeVoices = 10;
  game.m_options.m_nVolumeSFX = 20;
  game.m_options.m_nVolumeAmbients = 30;
  game.ApplySoundSettings();
  auto expected = [](int32_t c) {
    if (c == 0 || (c >= 6 && c <= 12)) return 10;
    if (c == 1 || c == 16 || c == 17) return 30;
    if ((c >= 2 && c <= 5) || (c >= 13 && c <= 15) || (c >= 18 && c <= 20)) return 20;
    return 0;  // a channel of no volume keeps what it had
  };
  for (int32_t c = 0; c <= 20; ++c) EXPECT_EQ(mixer.GetChannelVolume(c, true), expected(c)) << c;
  // Reading the voices' slider applies the volumes again.
  game.m_options.m_nVolumeVoices = 50;
  EXPECT_EQ(game.m_options.GetOptionValue(3, 7), 20);
  EXPECT_EQ(mixer.GetChannelVolume(0, true), 50);
  // Moving the ambient slider applies at once.
  game.m_options.ChangeOptionValue(1, 39, 7);
  EXPECT_EQ(mixer.GetChannelVolume(16, true), 100);
}

}  // namespace
}  // namespace vortan::testing
