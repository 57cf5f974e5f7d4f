// The creature's tick and time: schedule and removal against the seen countdown, notices, sprite updates, lying, bounces, flashes, update phases and time jumps.
#include <gtest/gtest.h>

#include <set>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureOrders.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSpriteUpdate.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A world whose clock the test moves: each Tick is one game tick.
struct TickWorld : CreatureWorld {
  void Tick(CGameSprite& c, int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++game.m_worldTimer.m_gameTime;
      c.Update();
    }
  }
  // A party member at the point that watches the area.
  TestCreature* Watcher(int32_t x, int32_t y) {
    TestCreature* o = Make(x, y, 2);
    EXPECT_TRUE(game.AddCharacterToParty(o->m_id, -1));
    b.area->m_visionMap.AddObserver(o->m_pos, o->m_id, o->GetVisibleTerrainTable(), 14);
    return o;
  }
};

TEST(CreatureTick, LeavesBySchedulePastTheSeenCountdownAndReturnsUnseen) {
  TickWorld w;
  w.game.m_worldTimer.m_gameTime = 4500 * 12;  // hour 12
  TestCreature* c = w.Make(100, 100);
  c->m_dwSchedule = 0;  // not at this hour
  c->m_revealCountdown = 8;  // just seen
  int ticks = 0;
  while (c->m_bVisible && ticks < 20) {
    w.Tick(*c);
    ++ticks;
  }
  EXPECT_EQ(ticks, 9);
  EXPECT_FALSE(c->m_bOnSearchMap);
  EXPECT_EQ((w.Occupancy(6, 8) >> 1) & 7, 0);

  // Scheduled again, but a party member watches its spot: it stays away.
  c->m_dwSchedule = 0x00FFFFFF;
  TestCreature* watcher = w.Watcher(150, 100);
  w.Tick(*c, 20);
  EXPECT_FALSE(c->m_bVisible);
  // Unwatched, it comes back once 8 ticks have passed unseen.
  w.b.area->m_visionMap.ClearObserverBits(watcher->m_pos, watcher->m_id, 14, true);
  ticks = 0;
  while (!c->m_bVisible && ticks < 20) {
    w.Tick(*c);
    ++ticks;
  }
  EXPECT_LE(ticks, 8);
  EXPECT_TRUE(c->m_bOnSearchMap);
}

TEST(CreatureTick, RemovalTimeWaitsWhileSeen) {
  TickWorld w;
  w.game.m_worldTimer.m_gameTime = 200;
  TestCreature* c = w.Make(100, 100);
  c->m_nRemovalTime = 100;
  w.Watcher(150, 100);
  c->m_revealCountdown = 8;
  w.Tick(*c, 3);
  EXPECT_NE(c->m_pArea, nullptr);
  c->m_revealCountdown = 0;
  w.b.area->m_visionMap.ClearObserverBits({150, 100}, w.creatures[1]->m_id, 14, true);
  w.Tick(*c);
  EXPECT_EQ(c->m_pArea, nullptr);
}

TEST(CreatureTick, OneNoticeCheckPerPauseAndTheFirstSeenEnemyPauses) {
  TickWorld w;
  // Placed before anyone watches (placing runs a notice check too).
  TestCreature* enemy = w.Make(100, 100, 255);
  TestCreature* second = w.Make(100, 140, 200);
  TestCreature* watcher = w.Watcher(150, 100);
  w.game.m_worldTimer.m_active = 0;
  enemy->m_revealCountdown = 0;
  enemy->Update();
  EXPECT_EQ(enemy->m_revealCountdown, 8);
  EXPECT_EQ(watcher->m_nLastAutoPause, 0x80u);
  EXPECT_EQ(w.b.area->m_nSeenEnemies, 1);
  EXPECT_EQ(w.queue.Count('C', CNetMessageAddTrigger::kSubtype), 1);
  enemy->m_revealCountdown = 0;
  for (int i = 0; i < 5; ++i) enemy->Update();
  EXPECT_EQ(enemy->m_revealCountdown, 0);  // no second check in this pause
  watcher->m_nLastAutoPause = 0;
  second->Update();
  EXPECT_EQ(w.b.area->m_nSeenEnemies, 2);
  EXPECT_EQ(watcher->m_nLastAutoPause, 0u);  // only the first seen enemy pauses
  // Time runs again: the next pause checks once more.
  w.game.m_worldTimer.m_active = 1;
  w.Tick(*enemy);
  w.game.m_worldTimer.m_active = 0;
  enemy->m_revealCountdown = 0;
  enemy->Update();
  EXPECT_EQ(enemy->m_revealCountdown, 8);
  EXPECT_EQ(w.b.area->m_nSeenEnemies, 2);  // counted once until its seen timer runs out
}

TEST(CreatureTick, HitPointsGoOutAtOnceOtherChangesWaitUpToFifteenTicks) {
  TickWorld w;
  TestCreature* c = w.Make(100, 100);
  c->aiOff = true;  // its state refresh would take the change in at once
  auto updates = [&] { return w.queue.Count(CNetMessageSpriteUpdate::kKind, CNetMessageSpriteUpdate::kSubtype); };
  w.Tick(*c);
  const int base = updates();
  c->m_bSpriteUpdatePending = 1;
  int ticks = 0;
  while (updates() == base && ticks < 30) {
    c->m_bStateChanged = 1;  // the state keeps changing
    w.Tick(*c);
    ++ticks;
  }
  EXPECT_EQ(ticks, 16);
  EXPECT_EQ(c->m_nSpriteUpdateDelay, 0);
  c->m_bSpriteUpdatePending = 1;
  c->m_bStateChanged = 1;
  c->m_baseStats.SetU16(F::kHitPoints, 7);
  w.Tick(*c);
  EXPECT_EQ(updates(), base + 2);
  EXPECT_FALSE(c->m_bSpriteUpdatePending);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteColor::kSubtype), updates());
}

TEST(CreatureTick, AStandUpBeforePlacementCancelsAPendingLieDown) {
  CreatureWorld w;
  TestCreature* c = w.Make(0, 0, 128, false);
  EXPECT_FALSE(c->LieDown());
  EXPECT_EQ(c->m_nPendingLieDowns, 1);
  EXPECT_FALSE(c->StandUp());
  EXPECT_EQ(c->m_nPendingLieDowns, 0);
  EXPECT_EQ(c->m_nPendingStandUps, 0);
  EXPECT_FALSE(c->StandUp());
  EXPECT_EQ(c->m_nPendingStandUps, 1);
  // Placed, a dead creature that lies down leaves its footprint and marks its cell.
  c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
  w.b.area->SortObjectsByY();
  c->m_derivedStats.m_nState |= 0x800;
  EXPECT_TRUE(c->LieDown());
  EXPECT_EQ(c->m_drawListKind, 1);
  EXPECT_FALSE(c->m_bOnSearchMap);
  EXPECT_NE(w.b.area->IsCellVisited({100, 100}), 0);
}

TEST(CreatureTick, ThreeBouncesWithFallingSpeeds) {
  TickWorld w;
  TestCreature* c = w.Make(100, 100);
  c->m_bNonCharacterAnimation = 1;
  c->m_posZ = -1;
  c->m_nFallSpeed = 0;
  std::vector<std::pair<int, int32_t>> bounces;
  for (int i = 0; i < 300 && c->m_bNonCharacterAnimation; ++i) {
    const uint8_t left = c->m_nBouncesLeft;
    w.Tick(*c);
    if (c->m_nBouncesLeft != left) bounces.emplace_back(left, c->m_nFallSpeed);
  }
  ASSERT_EQ(bounces.size(), 3u);
  for (const auto& [left, speed] : bounces) {
    EXPECT_EQ(speed % left, 0) << left;
    EXPECT_GE(speed / left, 1);
    EXPECT_LE(speed / left, 3);
  }
  EXPECT_EQ(c->m_posZ, 0);
  EXPECT_FALSE(c->m_bNonCharacterAnimation);
}

// While the game's freeze runs, a creature's animation and turning stand
// unless it started the freeze or has statistic 197.
TEST(CreatureTick, TheFreezeHoldsEveryoneButItsOwnerAndStatistic197) {
  struct Case {
    int32_t countdown;
    bool owner;
    int32_t stat197;
    bool moves;
  } cases[] = {{0, false, 0, true}, {5, false, 0, false}, {5, true, 0, true}, {5, false, 1, true}};
  for (const Case& k : cases) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    c->aiOff = true;  // statistic 197 is set on the derived record, which a refresh rebuilds
    c->SetSequence(7);
    c->m_nDirection = 0;
    c->m_nDesiredFacing = 4;
    c->m_derivedStats.SetStat(197, k.stat197);
    w.game.m_nFreezeCountdown = k.countdown;
    w.game.m_nFreezeOwnerId = k.owner ? c->m_id : c->m_id + 1;
    w.Tick(*c);
    EXPECT_EQ(c->anim->frame != 0, k.moves) << k.countdown << " " << k.owner << " " << k.stat197;
    EXPECT_EQ(c->m_nDirection != 0, k.moves) << k.countdown << " " << k.owner << " " << k.stat197;
  }
}

TEST(CreatureTick, FlashColourOverTwentyFrames) {
  struct Case {
    uint32_t frame, red, other;
  } cases[] = {{0, 0, 0},     {2, 102, 12},  {5, 255, 30},  {7, 255, 120}, {10, 255, 255},
               {13, 255, 120}, {15, 255, 30}, {19, 51, 6},   {20, 0, 0},    {25, 255, 30}};
  for (const Case& k : cases)
    EXPECT_EQ(CGameSprite::FlashColor(k.frame), k.red | (k.other << 8) | (k.other << 16)) << k.frame;
}

TEST(CreatureSchedule, NeutralsOffScreenAndUnseenUpdateFullyOnEveryThirdFrame) {
  struct Case {
    CPoint at;
    uint8_t ea;
    int16_t seen;
    int full;
  } cases[] = {{{2000, 2000}, 128, 0, 3}, {{100, 100}, 128, 8, 9}, {{100, 100}, 128, 0, 3},
               {{2000, 2000}, 255, 0, 9}, {{2000, 2000}, 2, 0, 9},  {{2000, 2000}, 128, 8, 3}};
  for (const Case& k : cases) {
    CreatureWorld w(4000, 4000);
    TestCreature* c = w.Make(k.at.x, k.at.y, k.ea);
    c->m_updateMask = 0;
    int full = 0;
    for (uint32_t f = 0; f < 9; ++f) {
      c->m_revealCountdown = k.seen;
      EXPECT_TRUE(c->CanUpdateThisFrame(false, f));
      full += c->m_nUpdatePhase == 0;
    }
    EXPECT_EQ(full, k.full) << k.at.x << " ea " << int(k.ea) << " seen " << k.seen;
  }
  // The mask test still picks the frames.
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->m_updateMask = 1;
  EXPECT_NE(c->CanUpdateThisFrame(true, 0), c->CanUpdateThisFrame(true, 1));
}

TEST(CreatureTime, JumpsOfTime) {
  // Up to 900 ticks only the timers move.
  for (uint32_t ticks : {900u, 901u}) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    c->m_bHitVisualActive = 1;
    EXPECT_TRUE(c->AdvanceTime(ticks));
    EXPECT_EQ(c->m_bHitVisualActive, ticks == 900 ? 1 : 0);
    EXPECT_EQ(c->m_nWaitCounter, -1);
  }
  // A dead monster goes after more than an hour unless flag 0x4 keeps it.
  struct Dead {
    uint32_t ticks, flags;
    bool stays;
  } dead[] = {{4500, 0, true}, {4501, 0, false}, {4501, 0x4, true}};
  for (const Dead& k : dead) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100, 255);
    c->m_derivedStats.m_nState |= 0x800;
    c->m_dwFlags = k.flags;
    c->AdvanceTime(k.ticks);
    EXPECT_EQ(c->m_pArea != nullptr, k.stays) << k.ticks << " flags " << k.flags;
  }
  // A full rest needs more than 8 hours: the heal goes to the creature itself.
  for (uint32_t ticks : {36000u, 36001u}) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    c->m_derivedStats.SetStat(1, 20);
    c->m_baseStats.SetU16(F::kHitPoints, 5);
    c->AdvanceTime(ticks);
    EXPECT_EQ(w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), ticks == 36001 ? 1 : 0);
  }
  // Morale moves towards 10 by (ticks / 2) / (S * 15).
  struct Morale {
    uint8_t from;
    int32_t s;
    uint32_t ticks;
    uint8_t to;
  } morale[] = {{4, 2, 1800, 10}, {14, 60, 1800, 13}, {14, 60, 1799, 14}, {3, 0, 1000, 10}};
  for (const Morale& k : morale) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    c->m_baseStats.SetU8(F::kMorale, k.from);
    c->m_derivedStats.SetStat(47, k.s);
    c->AdvanceTime(k.ticks);
    EXPECT_EQ(c->m_baseStats.U8(F::kMorale), k.to) << int(k.from) << " S " << k.s << " " << k.ticks;
  }
}

// Intoxication falls by IntoxCON's second value of the constitution per
// whole hour of the jump, not below 0; the game's update hold keeps the
// actions a jump would otherwise stop.
TEST(CreatureTime, IntoxicationInWholeHoursAndTheUpdateHold) {
  // The game's rules read the table when the world is built.
  // Only the table goes again afterwards: the later tests' own resources
  // stay registered.
  struct IntoxTable {
    IntoxTable() {
      const std::string text = "2DA V1.0\n0\nA B C\nR1 1 2 3\nR2 4 5 6\n";
      resource = dimmFindResource(CResRef("IntoxCON"), 1012, true);
      dimmAttachData(resource, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()),
                     false, true);
    }
    ~IntoxTable() { dimmUnloadResource(resource); }
    CResource* resource = nullptr;
  } table;
  struct Case {
    uint8_t from;
    uint32_t ticks;
    uint8_t to;
  } cases[] = {{50, 4499, 50}, {50, 4500, 45}, {50, 9001, 40}, {7, 9000, 0}};
  for (const Case& k : cases) {
    TickWorld w;
    ASSERT_NE(vortan::GetActiveRules(), nullptr);
    TestCreature* c = w.Make(100, 100);
    c->m_derivedStats.SetStat(41, 2);
    c->m_baseStats.SetU8(CGameSprite::kIntoxicationField, k.from);
    c->AdvanceTime(k.ticks);
    EXPECT_EQ(c->m_baseStats.U8(CGameSprite::kIntoxicationField), k.to) << int(k.from) << " " << k.ticks;
  }
  for (uint8_t hold : {0, 1}) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    w.game.m_bUpdateHold = hold;
    const int before = c->stops;
    c->AdvanceTime(901);
    EXPECT_EQ(c->stops - before, hold ? 0 : 1);
  }
}

// A jump stops the creature; a wait (action 96) that was current or next
// goes back to the head of the queue, each with trigger 147. An action
// that came through another object's override is not stopped.
TEST(CreatureTime, AJumpPutsAWaitBackAtTheQueuesHeadAndRaisesTrigger147) {
  auto action = [](uint16_t id, int32_t number = 0, int32_t flags = 0) {
    CScriptAction a(id, CScriptObjectSpec::ANYONE, number, 0, 0);
    a.m_flags = flags;
    return a;
  };
  struct Case {
    const char* what;
    int32_t current;  // -1 none
    int32_t currentFlags;
    std::vector<uint16_t> queue;
    std::vector<int32_t> after;  // the queue's numbers afterwards (current 1, queued 2..)
    size_t triggers;
    int stops;
  } cases[] = {
      {"current wait", 96, 0, {3}, {1}, 1, 1},
      {"wait next", 3, 0, {96, 5}, {2}, 1, 1},
      {"no wait", 3, 0, {5}, {}, 0, 1},
      {"none current: the next is taken first", -1, 0, {5, 96}, {3}, 1, 1},
      {"two waits keep their order", 96, 0, {96, 5}, {1, 2}, 2, 1},
      {"through an override", 96, 1, {96}, {2}, 0, 0},
  };
  for (const Case& k : cases) {
    TickWorld w;
    TestCreature* c = w.Make(100, 100);
    if (k.current >= 0) c->m_curAction = action(uint16_t(k.current), 1, k.currentFlags);
    for (size_t i = 0; i < k.queue.size(); ++i) c->AppendAction(action(k.queue[i], int32_t(i + 2)));
    c->m_pendingTriggers.push_back(new CScriptTrigger(2, 0));
    const int before = c->stops;
    c->AdvanceTime(901);
    std::vector<int32_t> after;
    for (const CScriptAction* a : c->m_actionQueue) {
      EXPECT_EQ(a->m_id, k.stops ? 96 : a->m_id) << k.what;
      after.push_back(a->m_number1);
    }
    size_t triggers = 0;
    for (const CScriptTrigger* t : c->m_pendingTriggers) triggers += t->m_id == 147 ? 1 : 0;
    EXPECT_EQ(after, k.after) << k.what;
    EXPECT_EQ(triggers, k.triggers) << k.what;
    EXPECT_EQ(c->stops - before, k.stops) << k.what;
  }
}

TEST(CreatureTime, HourZeroSpansMidnight) {
  struct Case {
    uint32_t time;
    bool present;
  } cases[] = {{105749, false}, {105750, true}, {107999, true}, {108000, true}, {110249, true}, {110250, false}};
  for (const Case& k : cases) {
    TickWorld w;
    w.game.m_worldTimer.m_gameTime = k.time;
    TestCreature* c = w.Make(100, 100, 128, false);
    c->m_dwSchedule = 0x1;
    c->UpdateScheduleVisibility();
    EXPECT_EQ(c->m_bVisible != 0, k.present) << k.time;
  }
}

}  // namespace
}  // namespace vortan::testing
