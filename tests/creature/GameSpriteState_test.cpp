// The state refresh: deferred requests, the multiplayer gate, encumbrance, regeneration, death by statistics, the hit-point wrap, overlay messages, the level-up notice and experience cap, a walk's step and the screen's notice.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "area/effects/EffectWorld.h"
#include "area/effects/VEFComposite.h"
#include "creature/CreatureStateTypes.h"
#include "creature/RefreshMessages.h"
#include "creature/StateFixture.h"
#include "support/TestAppHost.h"
#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// An effect that, while it is applied, asks its creature for `requests`
// refreshes (once), each with a change to rebuild for; it can also set the
// derived record's minimum hit points.
class RequestingEffect : public CActiveEffect {
 public:
  // Permanent: it stays in force through every pass of the test.
  explicit RequestingEffect(int requests) : left(requests) { m_timing = kTimingPermanent; }
  uint32_t ApplyEffect(CGameSprite& c) override {
    ++applied;
    for (; left > 0; --left) {
      c.m_bStateChanged = 1;
      results.push_back(c.RefreshState());
    }
    if (minHitPoints != 0) c.m_derivedStats.m_nMinHitPoints = minHitPoints;
    return 1;
  }
  int left;
  int applied = 0;
  int32_t minHitPoints = 0;
  std::vector<int32_t> results;
};

TEST(CreatureRefresh, RequestsDuringARebuildAreCountedAndServedByAtMostFiveMorePasses) {
  struct Case {
    int requests;
    uint32_t passes;
    uint32_t rebuilds;
  } cases[] = {{1, 2, 2}, {6, 6, 2}, {0, 1, 1}};
  for (const Case& k : cases) {
    StateWorld w;
    StateCreature* c = w.MakeState();
    auto* e = new RequestingEffect(k.requests);
    c->TimedEffectList().AddTail(e);
    uint32_t passes = c->m_nRefreshPasses, rebuilds = c->m_nRebuilds;
    EXPECT_EQ(StateWorld::Rebuild(*c), 1);
    EXPECT_EQ(c->m_nRefreshPasses - passes, k.passes) << k.requests;
    EXPECT_EQ(c->m_nRebuilds - rebuilds, k.rebuilds) << k.requests;
    EXPECT_EQ(e->results, std::vector<int32_t>(size_t(k.requests), 1));
    EXPECT_EQ(c->m_bStatsLive, 1);
    EXPECT_EQ(c->m_nDeferredRefreshes, 0);
  }
}

TEST(CreatureRefresh, AnotherPlayersCreatureIsLeftAlone) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = 1;
  GameServices services;
  services.session = &session;
  SetGameServicesForTest(&services);
  c->m_remotePlayerId = 2;
  uint32_t rebuilds = c->m_nRebuilds;
  EXPECT_EQ(StateWorld::Rebuild(*c), 0);
  EXPECT_EQ(c->m_nRebuilds, rebuilds);
  EXPECT_EQ(c->m_bStateChanged, 1);
  c->m_remotePlayerId = 1;
  EXPECT_EQ(StateWorld::Rebuild(*c), 1);
  EXPECT_EQ(c->m_nRebuilds, rebuilds + 1);
  SetGameServicesForTest(nullptr);
}

TEST(CreatureRefresh, LoadAboveTheAllowanceSlowsAndStopsAPartyMember) {
  StateWorld w;
  HashTalkTable talk;
  // Allowance 100 at every strength; items of 101 and 121.
  w.Table(RuleTable::STRMOD, NumberTable(26, {"HIT", "DAMAGE", "BASH", "WEIGHT"}, [](int, int c) { return c == 3 ? 100 : 0; }));
  AttachItem("C6LOAD1", R"({"type": 1, "weight": 101})");
  AttachItem("C6LOAD2", R"({"type": 1, "weight": 121})");
  StateCreature* c = w.MakeState();
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->anim->GetCurrentMoveScale(), 8);
  struct Step {
    const char* item;
    int scale;
    int encumbrance;
  } steps[] = {{"C6LOAD2", 0, 2}, {"C6LOAD1", 4, 1}, {nullptr, 8, 0}};
  for (const Step& s : steps) {
    c->m_equipment[20].reset(s.item ? new CItemInstance(CResRef(s.item), 0, 0, 0, 0, 0) : nullptr);
    c->SyncItemFields();
    // The changed weight alone is a reason to rebuild.
    c->m_nUpdateCount = uint32_t(c->m_id % 15);
    c->RefreshState();
    EXPECT_EQ(c->anim->GetCurrentMoveScale(), s.scale) << (s.item ? s.item : "none");
    EXPECT_EQ(c->m_derivedStats.GetStat(71), s.encumbrance);
  }
}

TEST(CreatureRefresh, ConstitutionRegenerationHealsWholePeriods) {
  StateWorld w;
  // Constitution 10 reads row 9: a period of 6 seconds.
  w.Table(RuleTable::HPCONBon, NumberTable(25, {"A", "B", "C", "REGEN"}, [](int r, int c) { return (c == 3 && r == 9) ? 6 : 0; }));
  StateCreature* c = w.MakeState();
  StateWorld::Rebuild(*c);
  c->given.clear();
  c->m_nLastRegenerationTime = 1000;
  w.game.m_worldTimer.m_gameTime = 1200;
  StateWorld::Rebuild(*c);
  ASSERT_EQ(c->given.size(), 1u);
  EXPECT_EQ(c->given[0], (std::array<uint32_t, 3>{17, 2, 0}));
  EXPECT_EQ(c->m_nLastRegenerationTime, 1200u);
  // Less than a whole heal: the timer keeps running.
  w.game.m_worldTimer.m_gameTime = 1280;
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->given.size(), 1u);
  EXPECT_EQ(c->m_nLastRegenerationTime, 1200u);
}

TEST(CreatureRefresh, AnAbilityAtZeroBringsTheDeathEffect) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  StateWorld::Rebuild(*c);
  EXPECT_FALSE(c->WasGiven(13));
  c->m_baseStats.SetU8(0x23D, 0);  // constitution
  StateWorld::Rebuild(*c);
  ASSERT_TRUE(c->WasGiven(13));
  EXPECT_EQ(c->given.back(), (std::array<uint32_t, 3>{13, 0, 4}));
}

TEST(CreatureRefresh, HitPointsFarBelowZeroWrapBackInSixteenBits) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  auto* e = new RequestingEffect(0);
  e->minHitPoints = -1000;
  c->TimedEffectList().AddTail(e);
  c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20000);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(int16_t(-250)));
  StateWorld::Rebuild(*c);
  EXPECT_EQ(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)), -250 + 11943);
  // Then at most the maximum.
  c->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(int16_t(-250)));
  StateWorld::Rebuild(*c);
  EXPECT_EQ(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)), 20);
  // -150 is left as it is.
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(int16_t(-150)));
  StateWorld::Rebuild(*c);
  EXPECT_EQ(int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)), -150);
}

TEST(CreatureRefresh, OverlaysWithoutTheirCauseAreSwitchedOff) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  c->m_bBlur = 1;
  c->m_bWebOverlay = 1;
  w.queue.kinds.clear();
  w.queue.pending.clear();
  StateWorld::Rebuild(*c);
  std::vector<int> codes;
  for (const auto& m : w.queue.pending)
    if (m->GetKind() == 'C' && m->GetSubtype() == CNetMessageSpriteOverlay::kSubtype) {
      auto* o = static_cast<CNetMessageSpriteOverlay*>(m.get());
      EXPECT_EQ(o->m_on, 0);
      EXPECT_EQ(o->m_target, c->m_id);
      codes.push_back(o->m_code);
    }
  EXPECT_EQ(codes, (std::vector<int>{0, 7}));
}

TEST(CreatureRefresh, TheUpdateMaskFollowsTheStateAndIsPostedOnce) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  c->m_baseStats.SetU32(CCreatureFileHeader::kState, 0x10000);
  StateWorld::Rebuild(*c);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteUpdateMask::kSubtype), 1);
  EXPECT_EQ(c->m_nUpdateMask, 3);
}

// The observer message's run: the creature starts and stops lighting its
// area's vision map; a second start takes no second slot.
TEST(CreatureRefresh, TheObserverMessageAddsAndRemovesTheVisionObserver) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  CAreaVisionMap& vision = w.b.area->m_visionMap;
  ASSERT_FALSE(vision.IsObserver(c->m_id));
  for (uint8_t on : {1, 1}) {
    CNetMessageSpriteObserver(c->m_id, on).Run();
    EXPECT_TRUE(vision.IsObserver(c->m_id));
    EXPECT_EQ(c->m_bVisionObserverHere, 1);
  }
  int taken = 0;
  for (int slot = 0; slot < CAreaVisionMap::kObserverSlots; ++slot) taken += vision.GetObserver(slot) == c->m_id;
  EXPECT_EQ(taken, 1);
  CNetMessageSpriteObserver(c->m_id, 0).Run();
  EXPECT_FALSE(vision.IsObserver(c->m_id));
  EXPECT_EQ(c->m_bVisionObserverHere, 0);
}

// A party member that starts or stops lighting its area changes the area's
// party count: 255 (not counted) becomes 1, and 0 or 255 never go lower.
TEST(CreatureRefresh, TheObserverMessageCountsPartyMembersInTheArea) {
  StateWorld w;
  StateCreature* member = w.MakeState();
  StateCreature* stranger = w.MakeState(200, 100);
  w.game.m_portraitOrder[0] = member->m_id;
  w.game.m_nPartySize = 1;
  struct Case {
    StateCreature* who;
    uint8_t before, on, after;
  };
  const Case cases[] = {
      {member, 255, 1, 1}, {member, 3, 1, 3},  // already an observer: no second count
      {member, 3, 0, 2},   {member, 0, 1, 1},  {member, 255, 0, 255},
      {member, 3, 0, 3},  // no slot held: nothing counted
      {stranger, 255, 1, 255}, {stranger, 2, 0, 2},
  };
  for (const Case& k : cases) {
    w.b.area->m_nPartyPresence = k.before;
    CNetMessageSpriteObserver(k.who->m_id, k.on).Run();
    EXPECT_EQ(w.b.area->m_nPartyPresence, k.after) << int(k.before) << " on " << int(k.on);
  }
  w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
}

TEST(CreatureRefresh, ALevelUpIsAnnouncedOnce) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  c->m_liveTypeAI.m_Class = 2;
  c->m_baseStats.SetU8(0x234, 1);  // level 1 fighter
  c->m_baseStats.SetU32(CCreatureFileHeader::kXP, 5000);
  w.Table(RuleTable::XPLevel, "2DA V1.0\n0\n 1 2 3 4\nFIGHTER 0 2000 4000 8000\n");
  StateWorld::Rebuild(*c);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(std::count(c->m_stateFeedbackLog.begin(), c->m_stateFeedbackLog.end(), 21), 1);
  EXPECT_EQ(c->m_bLevelUpAnnounced, 1);
}

// Statistic 55: a paladin's level less 2, never below 0; other classes
// their priest level, the cleric half of a fighter/cleric (the second).
TEST(CreatureRefresh, Statistic55IsThePaladinsLevelLessTwoOrThePriestLevel) {
  struct Case {
    uint8_t cls, level1, level2;
    int16_t stat55;
  } cases[] = {{6, 1, 0, 0}, {6, 2, 0, 0}, {6, 3, 0, 1}, {6, 5, 0, 3}, {2, 7, 0, 0}, {3, 7, 0, 7}, {8, 6, 4, 4}};
  for (const Case& k : cases) {
    StateWorld w;
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Class = c->m_fileSpec.m_Class = k.cls;  // the rebuild restores the file's identity
    c->m_baseStats.SetU8(CCreatureFileHeader::kLevels, k.level1);
    c->m_baseStats.SetU8(CCreatureFileHeader::kLevels + 1, k.level2);
    StateWorld::Rebuild(*c);
    EXPECT_EQ(c->GetPaladinOrClassLevel(), k.stat55) << int(k.cls) << " " << int(k.level1) << "/" << int(k.level2);
    EXPECT_EQ(c->GetLiveStats().GetStat(55), k.stat55) << int(k.cls) << " " << int(k.level1) << "/" << int(k.level2);
  }
  // A level gained counts at the next rebuild, not one later.
  StateWorld w;
  StateCreature* c = w.MakeState();
  c->m_liveTypeAI.m_Class = c->m_fileSpec.m_Class = 6;
  c->m_baseStats.SetU8(CCreatureFileHeader::kLevels, 5);
  StateWorld::Rebuild(*c);
  c->m_baseStats.SetU8(CCreatureFileHeader::kLevels, 7);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->GetLiveStats().GetStat(55), 5);
}

// A dual class is capped on the experience of both classes: the former
// class's share is what its level needed.
TEST(CreatureRefresh, ADualClassesExperienceIsCappedWithItsFormerClassesShare) {
  StateWorld w;
  w.Table(RuleTable::XPLevel, "2DA V1.0\n0\n 1 2 3 4 5\nFIGHTER 0 2000 4000 8000 16000\nMAGE 0 2500 5000 10000 20000\n");
  w.Table(RuleTable::xpcap, "2DA V1.0\n0\n VALUE\nMAGE 100000\nFIGHTER 15000\nFIGHTER_MAGE 90000\n");
  StateCreature* c = w.MakeState();
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  c->m_liveTypeAI.m_Class = c->m_fileSpec.m_Class = 7;  // fighter/mage: fighter level first, mage level second
  struct Case {
    uint32_t formerFlag;  // 0x8 was a fighter, 0x10 was a mage, 0 a multi-class
    uint8_t fighterLevel, mageLevel;
    uint32_t xp, expect;
  } cases[] = {
      {0x8, 5, 5, 50000, 50000},    // 50000 + 16000 within the mage cap of 100000
      {0x8, 5, 5, 84000, 84000},    // together exactly at the cap
      {0x8, 5, 5, 95000, 84000},    // over: the cap less the fighter's 16000
      {0x8, 2, 5, 99000, 98000},    // fighter level 2 needed 2000
      {0x10, 5, 2, 95000, 12500},   // now a fighter (cap 15000), mage level 2 needed 2500
      {0x10, 5, 5, 95000, 0},       // mage level 5 needed 20000: the cap alone is spent
      {0x0, 5, 5, 120000, 90000},   // a multi-class: the plain cap of its class
  };
  for (const Case& k : cases) {
    c->m_dwFlags = k.formerFlag;
    c->m_baseStats.SetU8(0x234, k.fighterLevel);
    c->m_baseStats.SetU8(0x235, k.mageLevel);
    c->m_baseStats.SetU32(CCreatureFileHeader::kXP, k.xp);
    StateWorld::Rebuild(*c);
    EXPECT_EQ(c->m_derivedStats.m_nXP, k.expect) << "flag " << k.formerFlag << ", xp " << k.xp;
  }
}

TEST(CreatureRefresh, StateIconsComeFromTheStatesTableOrItsOwnFrames) {
  StateWorld w;
  StatesTable().LoadText("2DA V1.0\n****\n BAM_FILE\n8 C6ICON\n9 ****\n");
  StateCreature* c = w.MakeState();
  for (int id : {7, 7, 8, 9}) c->AddStateOverlay(id);
  ASSERT_EQ(c->m_stateOverlays.size(), 3u);
  EXPECT_EQ(c->m_stateOverlays[0].m_bam, CResRef("STATES"));
  EXPECT_EQ(c->m_stateOverlays[0].m_frame, 72);
  EXPECT_EQ(c->m_stateOverlays[1].m_bam, CResRef("C6ICON"));
  EXPECT_EQ(c->m_stateOverlays[1].m_frame, 0);
  EXPECT_EQ(c->m_stateOverlays[2].m_frame, 9 + 65);
  EXPECT_EQ(c->HasStateOverlay(8), 1);
  EXPECT_EQ(c->HasStateOverlay(5), 0);
  // A rebuild starts the icons afresh.
  StateWorld::Rebuild(*c);
  EXPECT_TRUE(c->m_stateOverlays.empty());
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// Walking with a load: the refresh of each tick sets the speed the walk reads.
TEST(CreatureRefresh, ALoadedPartyMemberWalksAtHalfSpeedStandsWhenOverloadedAndWalksOnceUnloaded) {
  StateWorld w;
  HashTalkTable talk;
  w.Table(RuleTable::STRMOD, NumberTable(26, {"HIT", "DAMAGE", "BASH", "WEIGHT"}, [](int, int c) { return c == 3 ? 100 : 0; }));
  AttachItem("C6SACK", R"({"type": 1, "weight": 1, "max_stack": 500})");
  StateCreature* c = w.MakeState(40, 102);
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  w.b.area->m_visionMap.ExploreAll();  // the party searches explored ground
  // Per load: the distance walked in 12 ticks, positions kept per tick.
  auto walk = [&](uint16_t load) {
    c->m_equipment[20].reset(load ? new CItemInstance(CResRef("C6SACK"), load, 0, 0, 0, 0) : nullptr);
    c->SyncItemFields();
    c->ClearPath();
    c->JumpToPoint({40, 102}, 0, 0, 0, 1);
    // A straight path east along the creature's row of cells.
    const int16_t length = 30;
    auto* cells = new int32_t[length];
    for (int16_t i = 0; i < length; ++i) cells[i] = (319 - 8) * 320 + (3 + i);
    c->SetPath(cells, length);
    EXPECT_NE(c->m_pPath, nullptr);
    std::vector<int32_t> xs;
    for (int i = 0; i < 12; ++i) {
      c->m_nUpdateCount = uint32_t(c->m_id % 15);  // the refresh's periodic turn
      c->RefreshState();
      c->WalkAlongPath();
      xs.push_back(c->m_pos.x);
    }
    return xs.back() - 40;
  };
  const int32_t free = walk(0);
  EXPECT_GT(free, 40);
  const int32_t half = walk(110);
  EXPECT_NEAR(half, free / 2, 8);
  EXPECT_EQ(c->m_derivedStats.GetStat(71), 1);
  EXPECT_EQ(walk(130), 0);
  EXPECT_EQ(c->m_derivedStats.GetStat(71), 2);
  EXPECT_EQ(walk(0), free);
  EXPECT_EQ(c->m_derivedStats.GetStat(71), 0);
}

// A change of speed during a walk makes the refresh cut the current leg's
// step again, without waiting for the walk's next tick; an unchanged speed
// leaves the step alone.
TEST(CreatureRefresh, ASpeedChangeRecomputesTheStepOfAWalkInProgress) {
  StateWorld w;
  HashTalkTable talk;
  w.Table(RuleTable::STRMOD, NumberTable(26, {"HIT", "DAMAGE", "BASH", "WEIGHT"}, [](int, int c) { return c == 3 ? 100 : 0; }));
  AttachItem("C6SACK", R"({"type": 1, "weight": 1, "max_stack": 500})");
  StateCreature* c = w.MakeState(40, 102);
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  StateWorld::Rebuild(*c);
  // A path east and north-east, so that both step lengths count.
  auto* cells = new int32_t[4]{(319 - 8) * 320 + 2, (319 - 8) * 320 + 3, (319 - 9) * 320 + 4, (319 - 10) * 320 + 5};
  c->SetPath(cells, 4);
  ASSERT_NE(c->m_pPath, nullptr);
  for (int i = 0; i < 3; ++i) c->WalkAlongPath();
  ASSERT_NE(c->m_pPath, nullptr);
  ASSERT_EQ(c->CurrentMoveScale(), 8);
  // The step the walk itself would make at speed 4 towards its waypoint.
  auto expected = [&](int32_t ms) {
    const int32_t cell = c->m_pPath[c->m_nPathIndex - 1];
    const int32_t cx = cell % 320, cy = 319 - cell / 320;
    const int32_t dx = cx * 16 + 8 - c->m_pos.x, dy = (cy * 16 + 8) - (c->m_pos.y * 4) / 3;
    const int32_t d = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5);
    return std::array<int32_t, 2>{(ms * dx * 1024) / d, (ms * dy * 1024) / d};
  };
  c->m_nStepX = c->m_nStepY = 777;
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_nStepX, 777) << "same speed, step kept";
  c->m_equipment[20].reset(new CItemInstance(CResRef("C6SACK"), 110, 0, 0, 0, 0));
  c->SyncItemFields();
  StateWorld::Rebuild(*c);
  ASSERT_EQ(c->CurrentMoveScale(), 4);
  EXPECT_EQ((std::array<int32_t, 2>{c->m_nStepX, c->m_nStepY}), expected(4));
  EXPECT_NE(c->m_nStepY, 0);
  // Dropping the load gives the full step back at once.
  c->m_equipment[20].reset();
  c->SyncItemFields();
  StateWorld::Rebuild(*c);
  EXPECT_EQ((std::array<int32_t, 2>{c->m_nStepX, c->m_nStepY}), expected(8));
  // Without a path the step is not touched.
  c->ClearPath();
  c->m_nStepX = c->m_nStepY = 777;
  c->m_equipment[20].reset(new CItemInstance(CResRef("C6SACK"), 110, 0, 0, 0, 0));
  c->SyncItemFields();
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_nStepX, 777);
}

// An effect that puts a spell-level guard on its creature while applied.
class GuardEffect : public CActiveEffect {
 public:
  GuardEffect() { m_timing = kTimingPermanent; }
  uint32_t ApplyEffect(CGameSprite& c) override {
    c.m_derivedStats.m_levelGuards201[3] = 1;
    return 1;
  }
};

// A protection found by the rebuild brings its visual onto the creature,
// once, however often the creature is rebuilt.
TEST(CreatureRefresh, AProtectionAttachesItsVisualOnce) {
  StateWorld w;
  if (!dimmHasResource("SPMAGGLO", 1000))
    RegisterResource("SPMAGGLO", 1000, ReadFile(GeneratedFixtureDir("burst-ring") / "BURSTRNG.bam").value_or(Bytes{}));
  CRecordingEffectWorld effects;
  SetEffectWorld(&effects);
  StateCreature* c = w.MakeState();
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_nVisualEffectId, -1);
  c->TimedEffectList().AddTail(new GuardEffect());
  StateWorld::Rebuild(*c);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_attachedVisuals, (std::vector<CString>{"spmagglo", "spmagglo"}));
  auto* composite = dynamic_cast<CVEFComposite*>(vortan::ResolveObject(c->m_nVisualEffectId));
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->m_children.size(), 1u);
  SetEffectWorld(nullptr);
}

// The active screen hears (through the application) of every rebuilt
// creature, and of no pass that skips the rebuild.
TEST(CreatureRefresh, TheActiveScreenIsToldOfEachRebuild) {
  StateWorld w;
  StateCreature* c = w.MakeState();
  TestAppHost host;
  StateWorld::Rebuild(*c);
  c->m_nUpdateCount = uint32_t(c->m_id % 15 + 1);  // off its periodic turn, nothing changed
  c->RefreshState();
  EXPECT_EQ(host.changedCharacters, std::vector<int32_t>{c->m_id});
}

}  // namespace
}  // namespace vortan::testing
