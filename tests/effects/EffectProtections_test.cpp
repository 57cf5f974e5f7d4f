// The protection opcodes: what each keeps in the statistics, which arriving effects they catch and how, the level pools with their closing spell, and the items they forbid.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/ItemCheckSeam.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "net/AreaObjectMessages.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kArriving = 290;
constexpr int32_t kBlocked = 0xF00082;

// The target carries the protections; the source sends a level-3 spell's
// effect of school 2, secondary type 5 and projectile 7.
struct ProtectionWorld : VisualWorld {
  ProtectionWorld() {
    if (!dimmHasResource("CSTPOOLB", 1006))
      RegisterResource("CSTPOOLB", 1006, GeneratedFixture("effect-casting", "CSTPOOLB.SPL"));
    for (uint8_t& d : target->m_nRandomRolls) d = 0;
  }
  CActiveEffect* Protect(uint16_t opcode, uint32_t p1, uint32_t p2, const char* resource = "") {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = p1, e->m_param2 = p2, e->m_resource = CResRef(resource);
    e->m_duration = 1000;
    target->m_timedEffects.AddTail(e);
    return e;
  }
  // The rebuild as the state refresh runs it.
  void Rebuild() {
    target->m_tempStats = target->m_derivedStats;
    target->m_bStatsLive = 0;
    target->RebuildDerivedStats();
    target->m_bStatsLive = 1;
  }
  std::unique_ptr<CActiveEffect> Arriving(uint16_t opcode = kArriving) const {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_power = 3, e->m_school = 2, e->m_secondaryType = 5, e->m_projectileType = 7;
    e->m_sourceType = CActiveEffect::kSourceSpell, e->m_sourceRes = CResRef("SPWI101");
    e->m_sourceId = source->m_id;
    return e;
  }
  TestAppHost host;
};

enum class Outcome { kTurnedBack, kBlocked, kSilent };

struct Row {
  uint16_t opcode;
  uint32_t p1, p2;
  const char* resource;
  Outcome outcome;
  int32_t strref;
  int32_t overlay;    // 0: none
  bool ownPasses;     // an effect the creature sent itself is let through
  uint16_t arriving;  // the arriving effect's opcode
};

const Row kRows[] = {
    {197, 0, 7, "", Outcome::kTurnedBack, -1, 0, true, kArriving},
    {198, 0, kArriving, "", Outcome::kTurnedBack, -1, 67, true, kArriving},
    {199, 3, 0, "", Outcome::kTurnedBack, -1, 67, true, kArriving},
    {200, 5, 3, "", Outcome::kTurnedBack, -1, 65, true, kArriving},
    {201, 5, 3, "", Outcome::kBlocked, kBlocked, 67, true, kArriving},
    {202, 0, 2, "", Outcome::kTurnedBack, -1, 67, true, kArriving},
    {203, 0, 5, "", Outcome::kTurnedBack, -1, 67, true, kArriving},
    {204, 0, 2, "", Outcome::kBlocked, kBlocked, 0, true, kArriving},
    {205, 0, 5, "", Outcome::kBlocked, kBlocked, 0, true, kArriving},
    {206, 146, 0, "SPWI101", Outcome::kBlocked, 146, 0, false, kArriving},
    {206, 0, 0, "SPWI101", Outcome::kBlocked, -1, 0, false, kArriving},
    {207, 0, 0, "SPWI101", Outcome::kTurnedBack, -1, 0, true, kArriving},
    {169, 0, 11, "", Outcome::kSilent, -1, 0, false, 142},
};

TEST(EffectProtections, EachProtectionCatchesWhatItNames) {
  for (const Row& r : kRows) {
    const std::string what = "opcode " + std::to_string(r.opcode) + " p1 " + std::to_string(r.p1);
    ProtectionWorld w;
    w.Protect(r.opcode, r.p1, r.p2, r.resource);
    w.Rebuild();
    if (r.overlay != 0) {
      EXPECT_TRUE(w.target->HasStateOverlay(r.overlay)) << what;
    }
    for (int overlay : {65, 67}) {
      if (overlay != r.overlay) {
        EXPECT_FALSE(w.target->HasStateOverlay(overlay)) << what << " " << overlay;
      }
    }
    std::unique_ptr<CActiveEffect> e = w.Arriving(r.arriving);
    e->m_param2 = 11;
    EXPECT_FALSE(e->TakesHold(*w.target)) << what;
    const auto& entries = w.target->m_deflections.Entries();
    if (r.outcome == Outcome::kSilent) {
      EXPECT_TRUE(entries.empty()) << what;
    } else {
      ASSERT_EQ(entries.size(), 1u) << what;
      EXPECT_EQ(entries.front().strref, r.strref) << what;
      // Blocked: nothing goes back, whether by noBounce or noConsume.
      EXPECT_EQ(entries.front().noBounce != 0 || entries.front().noConsume != 0, r.outcome == Outcome::kBlocked)
          << what;
    }
    // Something else gets through.
    std::unique_ptr<CActiveEffect> other = w.Arriving(kArriving + 1);
    other->m_power = 4, other->m_school = 3, other->m_secondaryType = 6, other->m_projectileType = 8;
    other->m_sourceRes = CResRef("SPWI102");
    EXPECT_TRUE(other->TakesHold(*w.target)) << what;
    // The creature's own effects, and secondary type 4, pass all but the
    // spell protection list and the effect immunities.
    std::unique_ptr<CActiveEffect> own = w.Arriving(r.arriving);
    own->m_param2 = 11;
    own->m_sourceId = w.target->m_id;
    EXPECT_EQ(own->TakesHold(*w.target), r.ownPasses) << what;
    if (r.opcode != 203 && r.opcode != 205) {
      std::unique_ptr<CActiveEffect> four = w.Arriving(r.arriving);
      four->m_param2 = 11;
      four->m_secondaryType = 4;
      EXPECT_EQ(four->TakesHold(*w.target), r.ownPasses) << what;
    }
  }
}

TEST(EffectProtections, OutOfRangeLevelsProtectNothing) {
  const struct {
    uint16_t opcode;
    uint32_t p1, p2;
  } cases[] = {{199, 10, 0}, {199, 0xFFFFFFFF, 0}, {200, 5, 10}, {201, 5, 10}};
  for (const auto& c : cases) {
    ProtectionWorld w;
    w.Protect(c.opcode, c.p1, c.p2);
    w.Rebuild();
    const CCreatureStats& s = w.target->GetLiveStats();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.m_spellLevelBlocks[i], 0u) << c.opcode;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.m_levelGuards200[i] | s.m_levelGuards201[i], 0u) << c.opcode;
    EXPECT_FALSE(w.target->HasStateOverlay(65) || w.target->HasStateOverlay(67)) << c.opcode;
    for (uint32_t level : {0u, 3u, 9u}) {
      std::unique_ptr<CActiveEffect> e = w.Arriving();
      e->m_power = level;
      EXPECT_TRUE(e->TakesHold(*w.target)) << c.opcode << " level " << level;
    }
  }
}

// A protection handed over as a spell's effect protects at once and
// after the creature's next refresh.
TEST(EffectProtections, AHandedOverProtectionHolds) {
  ProtectionWorld w;
  CActiveEffect* e = NewEffect(197);
  e->m_param2 = 7, e->m_duration = 100, e->m_target = 1;
  e->m_sourceId = w.target->m_id;
  w.target->AddEffect(e, 1, false, true);
  EXPECT_FALSE(w.Arriving()->TakesHold(*w.target));
  w.target->RefreshState();
  EXPECT_FALSE(w.Arriving()->TakesHold(*w.target));
  EXPECT_EQ(w.target->m_deflections.Entries().size(), 1u);
}

// The highest level, 9, is still protected; the arriving spell is of that
// level.
TEST(EffectProtections, TheHighestLevelIsProtected) {
  const struct {
    uint16_t opcode;
    uint32_t p1, p2;
  } cases[] = {{199, 9, 0}, {200, 5, 9}, {201, 5, 9}};
  for (const auto& c : cases) {
    ProtectionWorld w;
    w.Protect(c.opcode, c.p1, c.p2);
    w.Rebuild();
    std::unique_ptr<CActiveEffect> e = w.Arriving();
    e->m_power = 9;
    EXPECT_FALSE(e->TakesHold(*w.target)) << c.opcode;
    e->m_power = 8;
    EXPECT_TRUE(e->TakesHold(*w.target)) << c.opcode;
  }
}

// Two pools of one level share its slot (the later one's pool stands); a
// caught spell charges every pool of the opcode, whatever its level.
TEST(EffectProtections, PoolsShareTheirSlotAndAllPayForACatch) {
  ProtectionWorld w;
  CActiveEffect* a = w.Protect(201, 5, 3);
  CActiveEffect* b = w.Protect(201, 8, 3);
  CActiveEffect* c = w.Protect(201, 4, 6);
  w.Rebuild();
  const CCreatureStats& s = w.target->GetLiveStats();
  EXPECT_EQ(s.m_levelGuards201[6], 1u);
  EXPECT_EQ(s.m_levelGuards201[7], 8u);
  EXPECT_EQ(s.m_levelGuards201[13], 4u);
  std::unique_ptr<CActiveEffect> e = w.Arriving();
  EXPECT_FALSE(e->TakesHold(*w.target));
  w.target->m_deflections.Resolve(*w.target);
  EXPECT_EQ(a->m_param1, 2u);
  EXPECT_EQ(b->m_param1, 5u);
  EXPECT_EQ(c->m_param1, 1u);
}

// A spent pool casts its closing spell on the creature (the parent's name
// with "B" when it names none) and ends, sounding its end.
TEST(EffectProtections, ASpentPoolCastsItsClosingSpellAndEnds) {
  for (uint16_t opcode : {200, 201}) {
    for (int32_t pool : {0, -2}) {
      ProtectionWorld w;
      CActiveEffect* p = w.Protect(opcode, uint32_t(pool), 3);
      p->m_sourceRes = CResRef("CSTPOOL");
      p->m_sourceId = w.source->m_id;
      w.Rebuild();
      bool closed = false;
      for (POSITION pos = w.target->m_timedEffects.GetHeadPosition(); pos != nullptr;) {
        const auto* e = static_cast<CActiveEffect*>(w.target->m_timedEffects.GetNext(pos));
        EXPECT_NE(e->m_opcode, opcode) << opcode << " " << pool;
        closed = closed || (e->m_opcode == kArriving && e->m_param1 == 77);
      }
      EXPECT_TRUE(closed) << opcode << " " << pool;
      int sounds = 0;
      for (const auto& m : w.w.queue.pending)
        if (auto* s = dynamic_cast<CNetMessagePlaySound*>(m.get()); s && s->m_sound == CResRef("EFF_E02")) ++sounds;
      EXPECT_EQ(sounds, 1) << opcode << " " << pool;
    }
  }
}

TEST(EffectProtections, ForbiddenItemsByNameAndByType) {
  ProtectionWorld w;
  w.Protect(180, 501, 0, "SW1H01");
  w.Protect(180, 502, 1, "SW1H02");  // other second parameters forbid nothing
  CActiveEffect* byType = w.Protect(181, 20, 0);
  byType->m_special = 503;
  CActiveEffect* listB = w.Protect(181, 21, 1);
  listB->m_special = 504;
  w.Rebuild();
  ItemCheckServices& checks = GetItemCheckServices();
  uint32_t strref = 0;
  EXPECT_TRUE(checks.FindBarredItem(*w.target, CResRef("SW1H01"), strref));
  EXPECT_EQ(strref, 501u);
  EXPECT_FALSE(checks.FindBarredItem(*w.target, CResRef("SW1H02"), strref));
  EXPECT_TRUE(checks.FindBarredItemType(*w.target, 20, strref));
  EXPECT_EQ(strref, 503u);
  EXPECT_FALSE(checks.FindBarredItemType(*w.target, 21, strref));
  const CCreatureStats& s = w.target->GetLiveStats();
  ASSERT_EQ(s.m_valueEntries181B.size(), 1u);
  EXPECT_EQ(s.m_valueEntries181B[0].key, 21u);
  EXPECT_EQ(s.m_valueEntries181B[0].value, 504);
  EXPECT_TRUE(s.m_resRefValues180B.empty());
}

}  // namespace
}  // namespace vortan::testing
