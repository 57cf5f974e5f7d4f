// The world update's steps and the world screen's activation: requests, idle areas, the death sequence, auto-pause and the menus.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "area/GameArea.h"
#include "game/ButtonArray.h"
#include "game/NewGameMessages.h"
#include "game/PendingMoves.h"
#include "net/NetMessageClearPendingTravel.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// Areas in slots 0 (master, visible), 1 (left by the party) and 2 (the
// kept one).
struct Areas : WorldFixture {
  Areas() {
    const char* names[] = {"AR0100", "AR0200", "AR0300"};
    for (uint8_t i = 0; i < 3; ++i) {
      auto* a = new CGameArea(i);
      a->m_resRef = CResRef(names[i]);
      a->m_areaFlags = 0x01;
      a->m_header[CGameArea::kHeaderAreaFlags] = 0x01;  // nothing to write back
      game->m_gameAreas[i] = a;
    }
    game->m_pMasterArea = game->m_gameAreas[0];
    game->SetVisibleAreaIndex(0);
    game->m_keptAreaName = CResRef("AR0300");
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.UpdateWorld(1);
  }
  bool Loaded(int slot) const { return game->m_gameAreas[slot] != nullptr; }
};

// An action bar that counts its per-tick rebuilds.
struct CountingBar : CMerButtonArray {
  void UpdateButtons() override { ++updates; }
  int updates = 0;
};

TEST(WorldUpdate, TheBarFollowsTheTickAndAnEmptyGroupLeavesTheGroupBar) {
  WorldFixture f;
  auto owned = std::make_unique<CountingBar>();
  CountingBar* bar = owned.get();
  f.game->m_buttonArray = std::move(owned);
  // Every world update rebuilds the buttons, behind another screen too.
  f.world.UpdateWorld(1);
  f.world.UpdateWorld(0);
  EXPECT_EQ(bar->updates, 2);
  // The group bar over nobody: only the world screen's own update rebuilds
  // it for the selection as it is.
  bar->SetState(109);
  f.world.UpdateWorld(0);
  EXPECT_EQ(bar->m_nState, 109);
  f.world.UpdateWorld(1);
  EXPECT_EQ(bar->m_nState, 0);
  // Another state over nobody stays.
  bar->SetState(5);
  f.world.UpdateWorld(1);
  EXPECT_EQ(bar->m_nState, 5);
}

TEST(WorldUpdate, DelayedCreatureMovesCountDownWhileTheTimerRuns) {
  WorldFixture f;
  auto* move = new CPendingMove;
  move->m_creatureId = 77;
  move->m_targetArea = CResRef("AR9900");  // not loaded: it goes on to wait for it
  move->m_countdown = 2;
  FilePendingMove(*f.game, move);
  ASSERT_EQ(f.game->m_pendingMoves[1].GetCount(), 1);
  f.game->m_worldTimer.m_active = 0;
  f.world.UpdateWorld(1);
  f.world.UpdateWorld(1);
  EXPECT_EQ(f.game->m_pendingMoves[1].GetCount(), 1);
  f.game->m_worldTimer.m_active = 1;
  f.world.UpdateWorld(1);
  EXPECT_EQ(f.game->m_pendingMoves[1].GetCount(), 1);
  f.world.UpdateWorld(0);  // behind another screen as well
  EXPECT_EQ(f.game->m_pendingMoves[1].GetCount(), 0);
  EXPECT_EQ(f.game->m_pendingMoves[0].GetCount(), 1);
  FreePendingMoves(f.game->m_pendingMoves[0]);
}

// A party member that keeps the feedback lines it was given.
class FeedbackCreature : public StubCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t, int32_t, const CString&) override {
    feedback.push_back(kind);
  }
  std::vector<int32_t> feedback;
};

TEST(WorldUpdate, TheHostsDueGatheringSendsTheMembersElsewhereToTheArea) {
  WorldFixture f;
  f.SetRole(1);
  AreaBuilder gather(640, 480, "AR0700"), away(640, 480, "AR0800");
  away.area->m_nSlot = 1;
  auto empty = std::make_unique<CGameArea>(2);
  empty->m_resRef = CResRef("AR0900");
  f.game->m_gameAreas[0] = gather.area.get();
  f.game->m_gameAreas[1] = away.area.get();
  f.game->m_gameAreas[2] = empty.get();
  f.game->SetVisibleAreaIndex(2);
  // None of the three is an area the host would let go meanwhile.
  f.game->m_pMasterArea = gather.area.get();
  f.game->m_keptAreaName = CResRef("AR0800");
  FeedbackCreature* leader = gather.Place(std::make_unique<FeedbackCreature>(), 100, 100, 0);
  FeedbackCreature* member = away.Place(std::make_unique<FeedbackCreature>(), 50, 60, 0);
  FeedbackCreature* dead = away.Place(std::make_unique<FeedbackCreature>(), 70, 60, 0);
  dead->SetState(0x800);
  for (FeedbackCreature* c : {leader, member, dead}) ASSERT_TRUE(f.game->AddCharacterToParty(c->m_id, -1));
  f.game->m_sessionSettings.SetCharacterSlotOwner(1, 300);  // another player's
  WorldScreenSeam::PendingPartyMove& m = f.world.m_pendingPartyMove;
  m.armed = 1;
  m.due = int64_t(f.clock.now) + 10;
  m.x = 320;
  m.y = 240;
  m.area = "AR0700";
  auto actions = [&] {
    size_t n = 0;
    for (const auto& q : f.queue.m_queued) n += dynamic_cast<const CNetMessageAddAction*>(q.get()) != nullptr;
    return n;
  };
  f.world.UpdateWorld(1);
  EXPECT_EQ(actions(), 0u) << "not before its time";
  f.clock.now += 10;
  f.world.UpdateWorld(1);
  std::vector<int32_t> travellers;
  for (const auto& q : f.queue.m_queued)
    if (const auto* a = dynamic_cast<const CNetMessageAddAction*>(q.get())) {
      travellers.push_back(a->m_target);
      EXPECT_EQ(a->m_action.m_id, CGameSprite::kTravelAction);
      EXPECT_EQ(std::string(a->m_action.m_string1.GetString()), "AR0700");
      EXPECT_EQ(a->m_action.m_point, CPoint(320, 240));
    }
  // Only the living member elsewhere goes, told so; its slot is the host's.
  EXPECT_EQ(travellers, std::vector<int32_t>{member->m_id});
  EXPECT_EQ(member->feedback, std::vector<int32_t>{38});
  EXPECT_TRUE(leader->feedback.empty());
  EXPECT_TRUE(dead->feedback.empty());
  EXPECT_EQ(f.game->m_sessionSettings.GetCharacterSlotOwner(1), 1);
  // The view held no party member: it goes to where the member stands.
  EXPECT_EQ(f.game->GetVisibleArea(), away.area.get());
  for (int i = 0; i < 3; ++i) f.game->m_gameAreas[i] = nullptr;
  f.game->m_pMasterArea = nullptr;
  f.game->m_selectionGroup.RemoveAll();
}

TEST(WorldUpdate, AnAreaThePartyLeftGoesOnThe16thTick) {
  Areas f;
  f.Ticks(15);
  EXPECT_TRUE(f.Loaded(1));
  f.Ticks(1);
  EXPECT_FALSE(f.Loaded(1));
  EXPECT_TRUE(f.Loaded(0));  // the master area
  EXPECT_TRUE(f.Loaded(2));  // the kept area
  f.Ticks(40);
  EXPECT_TRUE(f.Loaded(0) && f.Loaded(2));
  EXPECT_EQ(f.world.m_unloadedAreas, (std::vector<std::string>{"AR0200"}));
}

TEST(WorldUpdate, EachBlockerKeepsAnIdleArea) {
  struct Blocker {
    const char* what;
    void (*set)(Areas&);
  } blockers[] = {
      {"a dialog ended", [](Areas& f) { f.world.m_nDialogEndCountdown = 50; }},
      {"a cutscene ended", [](Areas& f) { f.world.m_nCutsceneEndCountdown = 50; }},
      {"the death countdown", [](Areas& f) { f.game->m_nCutsceneStartCountdown = 50; }},
      {"the cutscene flag", [](Areas& f) { f.game->m_bCutscene = 1; }},
      {"in a session", [](Areas& f) { f.SetRole(2); }},
  };
  for (const Blocker& b : blockers) {
    SCOPED_TRACE(b.what);
    Areas f;
    b.set(f);
    f.Ticks(20);
    EXPECT_TRUE(f.Loaded(1));
  }
}

// The area the party left holds a creature on its way to another area.
struct LeavingCreature : Areas {
  LeavingCreature() {
    walker = built.Creature(100, 100);
    stayer = built.Creature(140, 100);
    stayer->m_remotePlayerId = 1;
    delete game->m_gameAreas[1];
    game->m_gameAreas[1] = built.area.release();
    game->m_gameAreas[1]->m_resRef = CResRef("AR0200");
    game->m_gameAreas[1]->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
    walker->m_remotePlayerId = 1;
    walker->m_bLeavingArea = 1;
    walker->m_curAction.m_id = 108;
    walker->m_curAction.m_string1 = "AR9000";
  }
  size_t Cleared() const {
    size_t n = 0;
    for (const auto& m : queue.m_queued) n += dynamic_cast<const CNetMessageClearPendingTravel*>(m.get()) ? 1 : 0;
    return n;
  }
  AreaBuilder built;
  StubCreature* walker = nullptr;
  StubCreature* stayer = nullptr;
};

TEST(WorldUpdate, AnIdleAreasTravellersLeaveWhenItGoes) {
  LeavingCreature f;
  f.Ticks(15);
  EXPECT_EQ(f.Cleared(), 0u);
  EXPECT_EQ(f.walker->m_bLeavingArea, 1);
  f.Ticks(1);
  EXPECT_EQ(f.Cleared(), 1u);
  EXPECT_EQ(f.walker->m_bLeavingArea, 0);
  EXPECT_FALSE(f.Loaded(1));
}

TEST(WorldUpdate, InASessionTheIdleAreaSendsItsTravellersEveryTick) {
  LeavingCreature f;
  f.SetRole(1);
  f.game->m_nInteractionMode = 0x1016E;  // the host's release waits
  f.Ticks(16);
  EXPECT_EQ(f.Cleared(), 1u);
  EXPECT_TRUE(f.Loaded(1));
  // The next traveller goes on the next tick.
  f.stayer->m_curAction.m_id = 108;
  f.stayer->m_curAction.m_string1 = "AR9000";
  f.stayer->m_bLeavingArea = 1;
  f.Ticks(1);
  EXPECT_EQ(f.stayer->m_bLeavingArea, 0);
  EXPECT_EQ(f.Cleared(), 2u);
}

// Only the header's "never written" flag keeps an area from being saved;
// the area type's outdoor bit (the same bit of another byte) does not.
TEST(WorldUpdate, OnlyAnAreaLoadedLongEnoughIsSaved) {
  struct Case {
    uint8_t headerFlags;
    uint32_t age;
    size_t unsaved;
  } cases[] = {{0x00, 44, 1}, {0x00, 45, 0}, {0x01, 44, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << int(c.headerFlags) << " age " << c.age);
    Areas f;
    f.game->m_gameAreas[1]->m_header[CGameArea::kHeaderAreaFlags] = c.headerFlags;
    f.game->m_gameAreas[1]->m_areaFlags = 0x01;  // outdoors
    f.Ticks(1);
    // The area came `age` ticks before its unload.
    f.world.m_areaLoadTime[1] = f.game->m_worldTimer.m_gameTime + 15 - c.age;
    f.Ticks(15);
    EXPECT_FALSE(f.Loaded(1));
    EXPECT_EQ(f.world.m_unsavedUnloads.size(), c.unsaved);
  }
}

TEST(WorldUpdate, TheDeathSequence) {
  Areas f;
  f.game->m_nCutsceneStartCountdown = 90;
  f.Ticks(89);
  EXPECT_TRUE(f.world.m_movies.empty());
  f.Ticks(1);
  EXPECT_EQ(f.world.m_movies, (std::vector<std::string>{"DEATHAND"}));
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 1);
  EXPECT_EQ(f.menus.Count("push WORLD_DEATH"), 1);
  EXPECT_EQ(f.world.m_bDeathMoviePending, 0);
}

// The pending panel waits while a movie's name is the current one.
TEST(WorldUpdate, ThePendingDeathPanelWaitsForTheCurrentMovie) {
  Areas f;
  f.world.m_bDeathMoviePending = 1;
  f.world.m_currentMovie = "DEATHAND";
  f.Ticks(3);
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 0);
  EXPECT_EQ(f.world.m_bDeathMoviePending, 1);
  f.world.m_currentMovie.clear();
  f.Ticks(1);
  EXPECT_EQ(f.world.m_bDeathPanelOpen, 1);
  EXPECT_EQ(f.world.m_bDeathMoviePending, 0);
}

// A new game whose script opens no chapter: the area is shown after 30
// steps of the world screen's own; steps under another screen or in a
// cut-scene do not count, and a new start counts afresh.
TEST(WorldUpdate, ANewGameWithoutAChapterShowsItsArea) {
  Areas f;
  f.world.m_bGameStarting = 1;
  for (int i = 0; i < 40; ++i) f.world.UpdateWorld(0);
  f.game->m_bCutscene = 1;
  f.Ticks(40);
  f.game->m_bCutscene = 0;
  f.Ticks(29);
  EXPECT_EQ(f.world.m_bGameStarting, 1);
  f.Ticks(1);
  EXPECT_EQ(f.world.m_bGameStarting, 0);
  f.world.m_bGameStarting = 1;
  f.Ticks(29);
  EXPECT_EQ(f.world.m_bGameStarting, 1);
  f.Ticks(1);
  EXPECT_EQ(f.world.m_bGameStarting, 0);
}

TEST(WorldUpdate, RequestsAndTheHostGuard) {
  Areas f;
  f.world.SetPendingChapter(3, CResRef("CHAP3"));
  f.world.SetPendingChapter(31, CResRef("CHAP9"));
  EXPECT_EQ(f.world.m_pendingChapter.flag, 0);
  EXPECT_EQ(f.world.m_pendingChapter.chapter, 255);
  f.SetRole(1);
  f.game->SetGlobalVariable("CHAPTER", 2);
  f.world.SetPendingChapter(3, CResRef("CHAP3"));
  f.world.SetPendingMovie(CResRef("MOVIE1"));
  f.game->m_nInteractionMode = 0x502;  // a dialog blocks them
  f.Ticks(1);
  EXPECT_TRUE(f.world.m_carriedRequests.empty());
  EXPECT_EQ(f.world.m_pendingChapter.flag, 1);
  f.game->m_nInteractionMode = -1;
  f.Ticks(1);
  EXPECT_EQ(f.world.m_carriedRequests, (std::vector<std::string>{"chapter 3 CHAP3", "movie MOVIE1"}));
  EXPECT_EQ(f.world.m_pendingChapter.chapter, 255);
  // A chapter not above the present one is dropped.
  f.world.SetPendingChapter(2, CResRef("CHAP2"));
  f.Ticks(1);
  EXPECT_EQ(f.world.m_carriedRequests.size(), 2u);
  EXPECT_EQ(f.world.m_pendingChapter.flag, 0);
}

TEST(WorldUpdate, AutoPauseAndTheTimeJump) {
  Areas f;
  f.world.m_autoPauseNotice = {5, 0xF0000B, 0, -1};
  f.Ticks(1);
  EXPECT_TRUE(f.world.m_bPaused);
  EXPECT_EQ(f.queue.m_nAdded, 1u);
  EXPECT_EQ(f.world.m_autoPauseNotice.id, -1);
  // A pending time jump is handed on once.
  f.world.m_nPendingTimeJump = 30;
  f.Ticks(1);
  EXPECT_EQ(f.world.m_nPendingTimeJump, 0u);
}

TEST(WorldScreen, ActivationAndDeactivationMenus) {
  WorldFixture f;
  world::RunStatement("sidebars = 0 function pushSidebars() sidebars = sidebars + 1 end "
                      "function popSidebars() sidebars = sidebars - 10 end");
  f.world.OnActivate();
  EXPECT_EQ(f.menus.calls, (std::vector<std::string>{"push textflash", "push WORLD_ACTIONBAR"}));
  EXPECT_EQ(world::GetGlobalNumber("sidebars"), 1);
  // The cheat console gives the action bar back once and goes.
  f.world.m_bCheatConsoleOpen = 1;
  f.menus.calls.clear();
  f.world.OnDeactivate();
  EXPECT_EQ(f.menus.Count("push WORLD_ACTIONBAR"), 1);
  EXPECT_EQ(f.menus.Count("pop cheatConsole"), 1);
  EXPECT_EQ(f.world.m_bCheatConsoleOpen, 0);
  EXPECT_EQ(world::GetGlobalNumber("sidebars"), -9);
  // Without a session a deactivated world stops the clock.
  EXPECT_EQ(f.game->m_worldTimer.m_active, 0);
  // The release empties the message box.
  world::SetGlobalString("worldMessageBoxText", "x");
  f.world.ReleaseGameState();
  EXPECT_EQ(world::GetGlobalString("worldMessageBoxText"), "");
}

}  // namespace
}  // namespace vortan::testing
