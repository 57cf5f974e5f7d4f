// The world screen's dialog panel: the time-of-day and gender tokens, the pause rule, the enemy's shout and the panel's menus.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "area/AreaTestSupport.h"
#include "creature/WorldMessages.h"
#include "framework/core/Options.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

TEST(WorldDialogPanel, TheTimeOfDayTokensFollowTheirBands) {
  struct Case {
    uint32_t time, dayNight, dayNightAll;
  };
  const Case cases[] = {{30000, 0xF00230, 0xF002BB},  {99000, 0xF002C8, 0xF002C8},  {26999, 0xF002C8, 0xF002C8},
                        {27000, 0xF00230, 0xF002BB},  {53999, 0xF00230, 0xF002BB},  {54000, 0xF00230, 0xF00207},
                        {80999, 0xF00230, 0xF00207},  {81000, 0xF00230, 0xF00245},  {94499, 0xF00230, 0xF00245},
                        {94500, 0xF002C8, 0xF00245},  {98999, 0xF002C8, 0xF00245},  {108000 + 30000, 0xF00230, 0xF002BB}};
  for (const Case& c : cases) {
    EXPECT_EQ(world::DayNightStrref(c.time), c.dayNight) << c.time;
    EXPECT_EQ(world::DayNightAllStrref(c.time), c.dayNightAll) << c.time;
  }
}

TEST(WorldDialogPanel, ADialogRunsUnpausedOnlyByItsLowFlagsAndNotWhenForced) {
  EXPECT_TRUE(world::DialogRunsUnpaused(1, false));
  EXPECT_TRUE(world::DialogRunsUnpaused(4, false));
  EXPECT_FALSE(world::DialogRunsUnpaused(1, true));  // "Force Dialog Pause"
  EXPECT_FALSE(world::DialogRunsUnpaused(8, false));
  EXPECT_FALSE(world::DialogRunsUnpaused(0, false));
}

// A creature that keeps the sound-set events it voices.
class Voiced : public StubCreature {
 public:
  void PlaySoundSetEvent(int32_t kind, bool, bool, bool) override { events.push_back(kind); }
  std::vector<int32_t> events;
};

struct PanelWorld : WorldFixture {
  PanelWorld() {
    world.InstallSeams();
    WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
      return true;
    };
    pc = area.Creature(100, 100);
    pc->SetObjectSpec(CScriptObjectSpec(2, 0, 0, 0, 0, 2, 0, 0), 0);  // gender 2
    pc->m_dialogResRef = "";
    other = area.Place(std::make_unique<Voiced>(), 120, 100, 0);
    menus.stack = {"WORLD_ACTIONBAR"};
  }
  ~PanelWorld() {
    WorldDialogStarterSlot() = nullptr;
    world.RemoveSeams();
  }
  void SetEA(CGameSprite* c, uint8_t ea) {
    CScriptObjectSpec spec = c->GetObjectSpec();
    spec.m_EnemyAlly = ea;
    c->SetObjectSpec(spec, 0);
  }
  bool Start(uint8_t byOther) { return WorldMessages().StartDialog(pc, other, byOther, 0, CString("VNTALK"), 0, 0); }
  AreaBuilder area;
  StubCreature* pc = nullptr;
  Voiced* other = nullptr;
};

TEST(WorldDialogPanel, AnEnemyThatSpeaksUpOnlyShouts) {
  PanelWorld w;
  w.SetEA(w.other, 200);
  EXPECT_FALSE(w.Start(1));
  EXPECT_EQ(w.other->events, std::vector<int32_t>{33});
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_ACTIONBAR"});
  // Asked by the party, or by a creature below the enemies, it talks.
  EXPECT_TRUE(w.Start(0));
  WorldMessages().EndDialog(0, 0);
  w.SetEA(w.other, 199);
  EXPECT_TRUE(w.Start(1));
  EXPECT_EQ(w.other->events, std::vector<int32_t>{33});
  WorldMessages().EndDialog(0, 0);
}

TEST(WorldDialogPanel, ThePanelTakesTheActionBarsPlaceAndGivesItBack) {
  PanelWorld w;
  w.game->m_worldTimer.m_gameTime = 30000;
  ASSERT_TRUE(w.Start(0));
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_DIALOG"});
  EXPECT_EQ(w.world.m_bDialogOpen, 1);
  EXPECT_TRUE(w.world.IsGameStopped());  // VNTALK does not exist: no flags, a pausing dialog
  CString token;
  EXPECT_TRUE(w.talk.m_tokens.Lookup("HESHE", token));
  EXPECT_TRUE(w.talk.m_tokens.Lookup("DAYNIGHT", token));
  world::SetGlobalString("worldNPCDialogText", "Hello");
  WorldMessages().EndDialog(0, 0);
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_ACTIONBAR"});
  EXPECT_EQ(world::GetGlobalString("worldNPCDialogText"), "");
  lua_getglobal(LuaState(), "worldPlayerDialogChoices");
  EXPECT_TRUE(lua_istable(LuaState(), -1));
  lua_pop(LuaState(), 1);
}

TEST(WorldDialogPanel, AnUnpausedDialogLetsTheWorldGoOn) {
  PanelWorld w;
  ASSERT_TRUE(w.Start(0));
  w.world.m_bDialogUnpaused = 1;
  EXPECT_FALSE(w.world.IsGameStopped());
  WorldMessages().EndDialog(0, 0);
}

}  // namespace
}  // namespace vortan::testing
