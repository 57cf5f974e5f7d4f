// The deflection list: caught effects grouped by projectile and sender, the message rule, charging the protection, sending back, the turning visual and the creature's 25-tick pass.
#include <gtest/gtest.h>

#include "area/effects/VEFComposite.h"
#include "creature/FeedbackFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/CDeflectionList.h"
#include "effects/projectiles/ProjectileTestWorld.h"

namespace vortan::testing {
namespace {

// The protected creature (the world's target) holds one protecting effect
// of opcode 201 with 10 levels left; the world's source is the sender.
struct DeflectionWorld : VisualWorld {
  DeflectionWorld() {
    protection = NewEffect(201);
    protection->m_param1 = 10;
    target->m_timedEffects.AddTail(protection);
    // A world is built anew for each test and each table row, so the resource is registered just
    // when it is not there yet.
    if (!dimmHasResource("SPSTURNI", 1000))
      RegisterResource("SPSTURNI", 1000, GeneratedFixture("projectile-files", "SPMAGMIS.BAM"));
  }
  // Removes the turning visuals that Resolve left in the area. Both the layers and their pending
  // lists are searched, since a visual may still be waiting to be added. The visuals are gathered
  // first and removed afterwards, so that no list changes while it is being walked.
  ~DeflectionWorld() {
    std::vector<CVEFComposite*> shown;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;)
          if (auto* c = dynamic_cast<CVEFComposite*>(ResolveObject(list->GetNext(p)))) shown.push_back(c);
    for (CVEFComposite* c : shown) c->RemoveFromArea();
  }
  // A caught effect from the sender, as the arrival test's copy.
  CActiveEffect* Caught(uint32_t projectileType, uint32_t opcode = 0) const {
    CActiveEffect* e = NewEffect(uint16_t(opcode));
    e->m_sourceId = source->m_id;
    e->m_projectileType = projectileType;
    return e;
  }
  void Add(CActiveEffect* e, int32_t level, uint32_t opcode, uint32_t noBounce, int32_t strref, uint32_t noConsume) {
    target->m_deflections.Add(e, level, opcode, *target, noBounce, strref, noConsume, 0);
  }
  int Launches() const { return int(ProjectileLaunches().size()); }
  int Turnings() const { return Count<CVEFComposite>(); }
  CActiveEffect* protection;
  FeedbackTalk talk;
  MessageWindow window;
};

TEST(DeflectionList, OneSpellsEffectsShareAProjectileAndOneCharge) {
  DeflectionWorld w;
  w.Add(w.Caught(3), 4, 201, 0, -1, 0);
  w.Add(w.Caught(3), 4, 201, 0, -1, 0);
  ASSERT_EQ(w.target->m_deflections.Entries().size(), 1u);
  // This reference is valid only until Resolve, which empties the list.
  const CDeflectionList::Entry& e = w.target->m_deflections.Entries().front();
  ASSERT_NE(e.projectile, nullptr);
  EXPECT_EQ(e.projectile->m_effects.GetCount(), 2);
  EXPECT_EQ(e.projectile->m_nTargetId, w.source->m_id);
  w.target->m_deflections.Resolve(*w.target);
  EXPECT_TRUE(w.target->m_deflections.Entries().empty());
  // Level 4 is charged once for the entry, not once per effect: 10 - 4 = 6, where two charges
  // would leave 2.
  EXPECT_EQ(w.protection->m_param1, 6u);
  ASSERT_EQ(w.Launches(), 1);
  // The roles are swapped on the way back: the protected creature launches and the original sender
  // is the target.
  EXPECT_EQ(ProjectileLaunches()[0].sourceId, w.target->m_id);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, w.source->m_id);
  EXPECT_EQ(ProjectileLaunches()[0].effectCount, 2u);
  EXPECT_EQ(w.Turnings(), 1);
}

// Entries are walked in order: one of another projectile (or sender) is
// taken by the first entry whose strref matches and dropped, even -1.
TEST(DeflectionList, AnEarlierEntrysStrrefTurnsLaterEffectsAway) {
  DeflectionWorld w;
  w.Add(w.Caught(3), 4, 201, 0, -1, 0);
  // Projectile 5 does not fit the first entry's projectile 3, but both strrefs are -1, so the
  // effect is dropped and the first entry keeps its single effect.
  w.Add(w.Caught(5), 4, 201, 0, -1, 0);
  ASSERT_EQ(w.target->m_deflections.Entries().size(), 1u);
  EXPECT_EQ(w.target->m_deflections.Entries().front().projectile->m_effects.GetCount(), 1);
  // Another message makes a second entry.
  w.Add(w.Caught(5), 4, 201, 0, FeedbackTalk::kGoblin, 0);
  EXPECT_EQ(w.target->m_deflections.Entries().size(), 2u);
  w.target->m_deflections.Resolve(*w.target);
  EXPECT_EQ(w.Launches(), 2);
  // Two entries at level 4 are charged, 10 - 4 - 4 = 2; the dropped effect cost nothing.
  EXPECT_EQ(w.protection->m_param1, 2u);
  // The entry with strref -1 shows no message, so the one line comes from the second entry.
  ASSERT_EQ(w.window.Lines().size(), 1u);
  EXPECT_NE(w.window.Lines()[0].find("Goblin"), std::string::npos) << w.window.Lines()[0];
}

// Each row starts with 10 levels. A charge needs a positive level and the protecting opcode: level
// 3 leaves 7, while levels 0 and -1 leave 10. noBounce stops the launch and its visual but not the
// charge; noConsume stops all three, even with noBounce at 0.
TEST(DeflectionList, WhatIsChargedAndWhatGoesBack) {
  struct Case {
    const char* what;
    int32_t level;
    uint32_t opcode, noBounce, noConsume;
    uint32_t left;
    int launches, turnings;
  } cases[] = {
      {"charged and sent back", 3, 201, 0, 0, 7, 1, 1},
      {"charged, kept", 3, 201, 1, 0, 7, 0, 0},
      {"message only", 3, 201, 0, 1, 10, 0, 0},
      {"plain bounce", -1, 0, 0, 0, 10, 1, 1},
      {"plain bounce kept", -1, 0, 1, 0, 10, 0, 0},
      {"level 0 charges nothing", 0, 201, 0, 0, 10, 1, 1},
  };
  for (const Case& c : cases) {
    DeflectionWorld w;
    w.Add(w.Caught(3), c.level, c.opcode, c.noBounce, FeedbackTalk::kGoblin, c.noConsume);
    w.target->m_deflections.Resolve(*w.target);
    EXPECT_EQ(w.protection->m_param1, c.left) << c.what;
    EXPECT_EQ(w.Launches(), c.launches) << c.what;
    EXPECT_EQ(w.Turnings(), c.turnings) << c.what;
    // The message appears in every row, whether or not anything is charged or sent back.
    EXPECT_EQ(w.window.Lines().size(), 1u) << c.what;
    // A refresh is requested only when the protection was charged, which the table shows as a
    // remainder other than 10.
    EXPECT_EQ(w.target->m_bRefreshRequested, c.left != 10 ? 1 : 0) << c.what;
  }
}

TEST(DeflectionList, AVanishedSenderTakesItsEffectsWithIt) {
  DeflectionWorld w;
  w.Add(w.Caught(3), 3, 201, 0, FeedbackTalk::kGoblin, 0);
  // The entry was filed while the sender still existed. Resolve then finds no object under the
  // sender's id and discards the entry before any charge, message, launch or visual.
  w.source->RemoveFromArea();
  CObjectRegistry::Remove(w.source->m_id);
  w.target->m_deflections.Resolve(*w.target);
  EXPECT_TRUE(w.target->m_deflections.Entries().empty());
  EXPECT_EQ(w.Launches(), 0);
  EXPECT_EQ(w.protection->m_param1, 10u);
  EXPECT_TRUE(w.window.Lines().empty());
  EXPECT_EQ(w.Turnings(), 0);
}

TEST(DeflectionList, TheCreaturesPassRunsEveryTwentyFiveTicks) {
  DeflectionWorld w;
  w.target->aiOff = true;
  // With the timer at 0 the very first Update runs the pass.
  w.target->m_nTurnedEffectsTimer = 0;
  // Level -1 with opcode 0 is a plain bounce, so the launches here do not depend on the levels
  // left.
  w.Add(w.Caught(3), -1, 0, 0, -1, 0);
  w.target->Update();
  EXPECT_EQ(w.Launches(), 1);
  w.Add(w.Caught(3), -1, 0, 0, -1, 0);
  // These are 24 updates, one short of the interval, so the second entry is still waiting; the
  // 25th, below, sends it back.
  for (int tick = 1; tick < 25; ++tick) w.target->Update();
  EXPECT_EQ(w.Launches(), 1);
  EXPECT_EQ(w.target->m_deflections.Entries().size(), 1u);
  w.target->Update();
  EXPECT_EQ(w.Launches(), 2);
  EXPECT_TRUE(w.target->m_deflections.Entries().empty());
}

}  // namespace
}  // namespace vortan::testing
