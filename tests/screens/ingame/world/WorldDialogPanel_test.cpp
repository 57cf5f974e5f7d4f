// The world screen's dialog panel: the time-of-day and gender tokens, the pause rule, the enemy's shout and the panel's menus.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "area/AreaTestSupport.h"
#include "ai/DialogSession.h"
#include "creature/CombatMessages.h"
#include "creature/WorldMessages.h"
#include "framework/core/Options.h"
#include "net/messages/DialogPanelMessages.h"
#include "support/ResourceFixtures.h"
#include "screens/frontend/SwitchingHost.h"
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

// A DLG of no states whose header carries `flags`.
Bytes DialogWithFlags(uint32_t flags) {
  Bytes b = {'D', 'L', 'G', ' ', 'V', '1', '.', '0'};
  auto put = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  for (uint32_t field : {0u, 52u, 0u, 52u, 52u, 0u, 52u, 0u, 52u, 0u}) put(field);
  put(flags);
  return b;
}

template <class Message>
const Message* Posted(const CNetMessageQueue& queue) {
  for (const auto& m : queue.m_queued)
    if (const auto* found = dynamic_cast<const Message*>(m.get())) return found;
  return nullptr;
}

// The other machines learn the pause rule, the dialog mode and the end.
TEST(WorldDialogPanel, TheOtherMachinesAreToldThePauseRuleTheModeAndTheEnd) {
  struct Case {
    uint32_t flags;
    bool forcePause;
    uint8_t unpaused;
  };
  const Case cases[] = {{1, false, 1}, {1, true, 0}, {8, false, 0}, {4, false, 1}};
  for (const Case& c : cases) {
    PanelWorld w;
    RegisterResource("VNTALK", 1011, DialogWithFlags(c.flags));
    SetOptionString("Game Options", "Force Dialog Pause", c.forcePause ? "1" : "0");
    ASSERT_TRUE(w.Start(0));
    RemoveOption("Game Options", "Force Dialog Pause");
    const auto* byte = Posted<CNetMessageSetWorldDialogByte>(w.queue);
    ASSERT_NE(byte, nullptr) << c.flags;
    EXPECT_EQ(byte->m_value, c.unpaused) << c.flags << " " << c.forcePause;
    EXPECT_EQ(byte->m_targetId, w.pc->m_id);
    const auto* mode = Posted<CNetMessageStartDialogMode>(w.queue);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_targetId, w.pc->m_id);
    EXPECT_EQ(Posted<CNetMessageEndDialog>(w.queue), nullptr);
    w.world.StepDialog();
    WorldMessages().EndDialog(0, 0);
    const auto* end = Posted<CNetMessageEndDialog>(w.queue);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->m_stepped, 1);
    EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeNormal);
  }
}

// The other machines take up the dialog's mode before its first state
// reaches them, and leave it again when nothing starts; a start refused
// while another dialog runs tells them nothing (that one goes on there).
TEST(WorldDialogPanel, TheModeGoesOutBeforeTheFirstStateAndAFailedStartEndsIt) {
  PanelWorld w;
  static const CNetMessageQueue* queue = nullptr;
  static bool modeFirst = false;
  queue = &w.queue;
  WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
    modeFirst = Posted<CNetMessageStartDialogMode>(*queue) != nullptr;
    return true;
  };
  ASSERT_TRUE(w.Start(0));
  EXPECT_TRUE(modeFirst);
  WorldMessages().EndDialog(0, 0);
  w.queue.m_queued.clear();

  WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
    return false;
  };
  EXPECT_FALSE(w.Start(0));
  EXPECT_NE(Posted<CNetMessageStartDialogMode>(w.queue), nullptr);
  const auto* end = Posted<CNetMessageEndDialog>(w.queue);
  ASSERT_NE(end, nullptr) << "the others are told that nothing started";
  EXPECT_EQ(end->m_stepped, 0);
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  w.queue.m_queued.clear();

  CDialogSession running;
  SetRunningDialogSession(&running);
  EXPECT_FALSE(w.Start(0));
  SetRunningDialogSession(nullptr);
  EXPECT_EQ(Posted<CNetMessageStartDialogMode>(w.queue), nullptr);
  EXPECT_EQ(Posted<CNetMessageEndDialog>(w.queue), nullptr);
  queue = nullptr;
}

// A machine that watches another's dialog: the received flag; the watched
// mode with the world held and the panel open for reading; the end closes
// it and lets the world go without telling anybody again. The speaker's own machine takes the
// controlling mode and the panel. The messages keep their fields on the
// wire.
TEST(WorldDialogPanel, AWatchingMachineFollowsTheReceivedMessages) {
  PanelWorld w;
  w.SetRole(2);
  // The host's character, known here by its network pair.
  w.pc->m_remotePlayerId = 1;
  w.pc->m_remoteObjectId = 77;
  w.game->m_remoteObjectMap.Insert(1, 77, w.pc->m_id);
  auto wire = [](const CNetMessage& sent, CNetMessage& received) {
    std::vector<uint8_t> packet = {0xFF, 'C', sent.GetSubtype()};
    std::vector<uint8_t> payload;
    sent.Marshal(payload);
    packet.insert(packet.end(), payload.begin(), payload.end());
    EXPECT_TRUE(received.Unmarshal(packet)) << int(sent.GetSubtype());
    received.Run();
  };
  CNetMessageSetWorldDialogByte byte;
  wire(CNetMessageSetWorldDialogByte(0, w.pc->m_id, w.pc->m_id), byte);
  EXPECT_EQ(w.world.m_bDialogUnpaused, 0);
  CNetMessageStartDialogMode mode;
  wire(CNetMessageStartDialogMode(w.pc->m_id, w.pc->m_id), mode);
  EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeWatchedDialog);
  EXPECT_EQ(w.world.m_bInControlOfDialog, 0);
  EXPECT_EQ(w.world.m_bDialogOpen, 1);
  EXPECT_EQ(w.game->m_worldTimer.m_active, 0) << "a pausing dialog holds the world";
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_DIALOG"});
  // The message window gets an empty line and the ground items close.
  ASSERT_FALSE(w.world.m_coloredLines.empty());
  EXPECT_EQ(w.world.m_coloredLines.back().name + w.world.m_coloredLines.back().text, "");
  EXPECT_EQ(w.world.LastCall(), "StopGroundItems()");
  EXPECT_EQ(w.game->m_nCursorOverride, 4);
  CNetMessageEndDialog end;
  wire(CNetMessageEndDialog(1, -1, -1), end);
  EXPECT_EQ(end.m_stepped, 1);
  EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeNormal);
  EXPECT_EQ(w.game->m_worldTimer.m_active, 1);
  EXPECT_EQ(w.world.m_nDialogEndCountdown, 50);
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_ACTIONBAR"});
  EXPECT_EQ(Posted<CNetMessageEndDialog>(w.queue), nullptr);

  // An unpaused dialog leaves the world running.
  wire(CNetMessageSetWorldDialogByte(1, w.pc->m_id, w.pc->m_id), byte);
  EXPECT_EQ(w.world.m_bDialogUnpaused, 1);
  wire(CNetMessageStartDialogMode(w.pc->m_id, w.pc->m_id), mode);
  EXPECT_EQ(w.game->m_worldTimer.m_active, 1);
  wire(CNetMessageEndDialog(0, -1, -1), end);

  // With another screen showing, the watcher's panel opens for the world's
  // return.
  {
    SwitchingHost host;
    CVortanEngine other;
    host.active = &other;
    wire(CNetMessageStartDialogMode(w.pc->m_id, w.pc->m_id), mode);
    EXPECT_EQ(w.world.m_bDialogOpen, 1);
    EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeWatchedDialog);
    wire(CNetMessageEndDialog(0, -1, -1), end);
    EXPECT_EQ(w.world.m_bDialogOpen, 0);
    EXPECT_EQ(Posted<CNetMessageEndDialog>(w.queue), nullptr) << "a watcher's panel tells nobody";
  }

  // The speaker's own machine takes the controlling mode and the panel.
  w.pc->m_remotePlayerId = 2;
  w.game->m_remoteObjectMap.Insert(2, 77, w.pc->m_id);
  wire(CNetMessageStartDialogMode(w.pc->m_id, w.pc->m_id), mode);
  EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeDialog);
  EXPECT_EQ(w.world.m_bInControlOfDialog, 1);
  EXPECT_EQ(w.world.m_bDialogOpen, 1);
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_DIALOG"});
  wire(CNetMessageEndDialog(0, -1, -1), end);
  EXPECT_EQ(w.world.m_bDialogOpen, 0);
  EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeNormal);
  EXPECT_EQ(w.menus.stack, std::vector<std::string>{"WORLD_ACTIONBAR"});

  // Without the world screen's receivers a message changes nothing.
  w.world.RemoveSeams();
  wire(CNetMessageSetWorldDialogByte(0, w.pc->m_id, w.pc->m_id), byte);
  EXPECT_EQ(w.world.m_bDialogUnpaused, 1);
}

// On the host the dialog mode fills the session's dialog fields: the
// speaker's owner (0 for a speaker not known here), active, no partner; a
// client leaves them. Every machine stops the current area's mouse scroll.
TEST(WorldDialogPanel, TheHostNotesTheDialogsOwner) {
  PanelWorld w;
  w.pc->m_remotePlayerId = 3;
  w.game->m_gameAreas[0] = w.area.area.get();
  w.game->m_nVisibleArea = 0;
  CSessionSettings& settings = w.game->m_sessionSettings;
  const struct {
    int role;
    int32_t speaker;
    int32_t owner;
    uint8_t active;
  } rows[] = {{2, w.pc->m_id, 9, 0}, {1, w.pc->m_id, 3, 1}, {1, 0x7F000001, 0, 1}};
  for (const auto& r : rows) {
    w.SetRole(r.role);
    settings.m_nDialogOwner = 9, settings.m_nDialogPartner = 5, settings.m_bDialogActive = 0;
    w.area.area->m_nScrollDirection = 3;
    CNetMessageStartDialogMode(r.speaker, r.speaker).Run();
    EXPECT_EQ(w.area.area->m_nScrollDirection, 0) << r.role;
    EXPECT_EQ(settings.m_nDialogOwner, r.owner) << r.role << " " << r.speaker;
    EXPECT_EQ(settings.m_bDialogActive, r.active) << r.role;
    EXPECT_EQ(settings.m_nDialogPartner, r.role == 1 ? 0 : 5) << r.role;
    CNetMessageEndDialog(0, -1, -1).Run();
  }
  w.game->m_gameAreas[0] = nullptr;
}

// In a session the start ends the dialog lock's request. The host records
// the lock for the player whose character holds the dialog; a start that
// does not go on gives back the lock it recorded, not another player's.
TEST(WorldDialogPanel, TheStartTakesTheSessionsDialogLockAndAFailedOneGivesItBack) {
  PanelWorld w;
  w.pc->m_remotePlayerId = 2;
  w.SetRole(1);
  w.Install();
  CMerGame& g = *w.game;
  w.handler.m_bDialogLockPending = w.handler.m_bDialogLockAnswered = 1;
  w.handler.m_nDialogLockCountdown = 5;
  g.m_bDialogLockHeld = 1, g.m_nDialogLockOwner = 1, g.m_nDialogLockCounter = 7;
  ASSERT_TRUE(w.Start(0));
  EXPECT_EQ(g.m_bDialogLockHeld, 1);
  EXPECT_EQ(g.m_nDialogLockOwner, 2u);
  EXPECT_EQ(g.m_nDialogLockCounter, 0u);
  EXPECT_EQ(w.handler.m_bDialogLockPending, 0) << "the request is over";
  EXPECT_EQ(w.handler.m_nDialogLockCountdown, 0);
  WorldMessages().EndDialog(0, 0);
  EXPECT_EQ(g.m_nDialogLockOwner, 2u) << "the end leaves it to the watchdog";

  WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
    return false;
  };
  EXPECT_FALSE(w.Start(0));
  EXPECT_EQ(g.m_bDialogLockHeld, 0);
  EXPECT_EQ(g.m_nDialogLockOwner, 0u);
  // Refused while another dialog runs: the running one's lock stays.
  g.m_bDialogLockHeld = 1, g.m_nDialogLockOwner = 300;
  CDialogSession running;
  SetRunningDialogSession(&running);
  EXPECT_FALSE(w.Start(0));
  SetRunningDialogSession(nullptr);
  EXPECT_EQ(g.m_nDialogLockOwner, 300u);
  // Outside a session there is no lock to take.
  g.m_bDialogLockHeld = 0, g.m_nDialogLockOwner = 0;
  w.SetRole(0);
  WorldDialogStarterSlot() = [](CGameSprite*, CGameSprite*, uint8_t, uint8_t, const CString&, int32_t, int32_t) {
    return true;
  };
  ASSERT_TRUE(w.Start(0));
  EXPECT_EQ(g.m_bDialogLockHeld, 0);
  WorldMessages().EndDialog(0, 0);
}

// A dialog mode that arrives while a dialog runs here breaks that dialog
// off for both its participants first.
TEST(WorldDialogPanel, ADialogModeMessageBreaksOffTheRunningDialog) {
  PanelWorld w;
  w.SetRole(2);
  CDialogSession running;
  running.m_talkerId = w.other->m_id;
  running.m_ownerId = w.pc->m_id;
  SetRunningDialogSession(&running);
  struct Case {
    int32_t mode;
    size_t breaks;
  };
  for (const Case& c : {Case{CMerGame::kModeNormal, 0}, Case{CMerGame::kModeDialog, 2},
                        Case{CMerGame::kModeWatchedDialog, 2}}) {
    w.queue.m_queued.clear();
    w.game->SetInteractionMode(c.mode);
    CNetMessageStartDialogMode(-1, -1).Run();
    std::vector<int32_t> broken;
    for (const auto& m : w.queue.m_queued)
      if (const auto* b = dynamic_cast<const CNetMessageInterruptDialog*>(m.get())) {
        EXPECT_EQ(b->m_flag, 1);
        broken.push_back(b->m_targetId);
      }
    EXPECT_EQ(broken.size(), c.breaks) << c.mode;
    if (c.breaks != 0) {
      EXPECT_EQ(broken, (std::vector<int32_t>{w.other->m_id, w.pc->m_id}));
    }
    EXPECT_EQ(w.game->m_nInteractionMode, CMerGame::kModeWatchedDialog) << "an unknown speaker is watched";
  }
  SetRunningDialogSession(nullptr);
  CNetMessageEndDialog(0, -1, -1).Run();
}

}  // namespace
}  // namespace vortan::testing
