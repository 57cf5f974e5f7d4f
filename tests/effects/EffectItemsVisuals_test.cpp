// The look-changing effects (tints, sparkles, the alignment reveal, exploring) and the item, spell-slot, script, portrait, gold, teleport and pace effects.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStateMessages.h"
#include "framework/resources/KeyFile.h"
#include "creature/StateFixture.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Clock.h"
#include "game/FeedbackMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "ai/CScript.h"
#include "game/GameServices.h"
#include "rules/records/CItemInstance.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

struct ItemWorld : StateWorld {
  ItemWorld() {
    for (const char* name : {"E8BSWORD", "E8BROCK", "E8BGEM"})
      // Three abilities, so that each of the three counts is read back.
      if (!dimmHasResource(name, 1005))
        AttachItem(name, R"({"type": 20, "abilities": [{"type": 1}, {"type": 1}, {"type": 1}]})");
    game.m_worldTimer.m_gameTime = kNow;
    creature = MakeState(200, 200);
    // The effects' sounds are announced on the area's queue.
    b.area->m_pMessageQueue = &queue;
  }
  std::unique_ptr<CActiveEffect> Effect(uint16_t opcode, uint32_t p1, uint32_t p2) const {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = p1, e->m_param2 = p2;
    return e;
  }
  template <class M>
  int Sent() const {
    return queue.Count(char(M::kKind), M::kSubtype);
  }
  template <class M>
  M* First() {
    for (auto& m : queue.pending)
      if (auto* found = dynamic_cast<M*>(m.get())) return found;
    return nullptr;
  }
  static constexpr uint32_t kNow = 9000;
  StateCreature* creature;
};

// A tint over all 28 locations records every one; one location moves from
// the second group to the third only under the image's switch word 9.
TEST(EffectVisuals, TintsRecordTheirKindLocationAndColour) {
  const struct {
    uint16_t opcode;
    uint32_t param2;
    int32_t word9C;
    size_t records;
    uint32_t firstWord, storedParam2;
  } cases[] = {
      {51, 255, -1, 28, 0x0000, 255},
      {52, 0x14, 9, 1, 0x2402, 0x24},
      {52, 0x14, -1, 1, 0x1402, 0x14},
      {51, 0x24, 9, 1, 0x2400, 0x24},
      {51, 0x36, -1, 1, 0x3600, 0x36},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    auto e = w.Effect(c.opcode, 0x00FF0000, c.param2);
    e->m_reserved9C = c.word9C;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_FALSE(e->m_bSpent);
    EXPECT_EQ(w.creature->m_bColourEffectsChanged, 1);
    EXPECT_EQ(e->m_param2, c.storedParam2) << c.opcode << " " << c.param2;
    const auto& tints = w.creature->m_derivedStats.m_colourEntries;
    ASSERT_EQ(tints.size(), c.records) << c.opcode << " " << c.param2;
    EXPECT_EQ(tints.front().words[0], c.firstWord) << c.opcode << " " << c.param2;
    EXPECT_EQ(tints.front().words[1], 0xFF00u);
    EXPECT_EQ(tints.front().words[2], 1u);
    if (c.records == 28) {
      std::set<uint32_t> locations;
      for (const auto& t : tints) locations.insert(t.words[0] >> 8);
      EXPECT_EQ(locations.size(), 28u);
      EXPECT_EQ(*locations.rbegin(), 0x36u);
    }
  }
}

// The reveal fires for the alignments of its row only: a pulse effect, a
// sound and the line; a creature of another alignment loses the effect.
TEST(EffectVisuals, TheAlignmentRevealFiresForItsAlignmentsOnly) {
  const struct {
    uint32_t param2;
    uint8_t alignment;
    bool fires;
    uint32_t colour;
  } cases[] = {
      {0, 0x22, false, 0},       {0, 0x13, true, 0xFF00}, {0, 0x33, true, 0xFF00},    {0, 0x03, false, 0},
      {1, 0x32, true, 0xFF800000}, {2, 0x21, true, 0xFF0000}, {2, 0x22, false, 0}, {3, 0x11, false, 0},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    w.creature->m_liveTypeAI.m_Alignment = c.alignment;
    auto e = w.Effect(115, 0, c.param2);
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    ASSERT_EQ(w.creature->given.size(), c.fires ? 1u : 0u) << c.param2 << " " << int(c.alignment);
    EXPECT_EQ(w.Sent<CNetMessagePlaySound>(), c.fires ? 1 : 0);
    EXPECT_EQ(w.Sent<CNetMessageDisplayTextRef>(), c.fires ? 1 : 0);
    if (!c.fires) continue;
    EXPECT_EQ(w.creature->given[0][0], 50u);
    EXPECT_EQ(w.creature->given[0][1], c.colour);
    EXPECT_EQ(w.creature->given[0][2], 0x1E0000u);
  }
}

// Sparkles and exploring need the creature's area; outside one the effects
// leave without doing anything.
TEST(EffectVisuals, SparklesAndExploringNeedAnArea) {
  auto objects = [](CGameArea& a) { return a.m_layers[0].GetCount() + a.m_pendingAdd[0].GetCount(); };
  const struct {
    uint16_t opcode;
    uint32_t param2;
    bool inArea;
    int sparkles, explores;
  } cases[] = {
      {41, 1, true, 1, 0},  {41, 3, true, 1, 0},  {41, 2, true, 0, 0},
      {41, 1, false, 0, 0}, {117, 0, true, 0, 1}, {117, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    if (!c.inArea) w.creature->RemoveFromArea();
    const auto before = objects(*w.b.area);
    auto e = w.Effect(c.opcode, 4, c.param2);
    e->m_duration = ItemWorld::kNow + 60;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(int(objects(*w.b.area) - before), c.sparkles) << c.opcode << " " << c.param2 << " " << c.inArea;
    EXPECT_EQ(w.Sent<CNetMessageExploreArea>(), c.explores);
    if (c.explores != 0) { EXPECT_TRUE(w.First<CNetMessageExploreArea>()->m_area == w.b.area->m_resRef); }
  }
}

// Spell slots by level: doubled up to a level, one level doubled, or a
// bit set of levels that already have slots raised by the first parameter.
TEST(EffectItems, SpellSlotsChangeByTheSecondParameter) {
  const struct {
    uint16_t opcode;
    uint32_t p1, p2;
    uint16_t expect[3];  // levels 1..3 from 2, 2, 0
    uint16_t last;       // the highest level, from 1
  } cases[] = {
      {42, 1, 0x5, {3, 2, 0}, 1},         {42, 2, 0, {4, 4, 0}, 1},   {42, 9, 0, {4, 4, 0}, 2},
      {62, 8, 0x200, {2, 2, 0}, 1},       {62, 7, 0x200, {2, 2, 0}, 2}, {62, 2, 0x200, {2, 4, 0}, 1},
      {62, 3, 0x40, {2, 2, 0}, 4},        {62, 3, 0x80, {2, 2, 0}, 1}, {42, 0xFFFF, 0x3, {1, 1, 0}, 1},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    auto* levels = c.opcode == 42 ? w.creature->m_derivedStats.m_wizardMemorization
                                  : w.creature->m_derivedStats.m_priestMemorization;
    const int n = c.opcode == 42 ? 9 : 7;
    for (int l = 0; l < n; ++l) levels[l].m_count = levels[l].m_countEffective = l < 2 ? 2 : 0;
    levels[n - 1].m_count = levels[n - 1].m_countEffective = 1;
    auto e = w.Effect(c.opcode, c.p1, c.p2);
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_FALSE(e->m_bSpent);
    for (int l = 0; l < 3; ++l) {
      EXPECT_EQ(levels[l].m_count, c.expect[l]) << c.opcode << " " << c.p2 << " " << c.p1 << " level " << l + 1;
      EXPECT_EQ(levels[l].m_countEffective, c.expect[l]);
    }
    EXPECT_EQ(levels[n - 1].m_count, c.last) << c.opcode << " " << c.p2 << " " << c.p1;
  }
}

// Dispel magic with its mode 0 takes every dispellable effect but itself;
// the summoned weapon goes with the high half 0 or 2 and stays with 1.
TEST(EffectItems, DispelTakesDispellableEffectsAndPerhapsTheWeapon) {
  const struct {
    uint32_t p2, p1;
    bool weaponGone;
  } cases[] = {{0x00010000, 0, false},
               {0x00000000, 0, true},
               {0x00020000, 0, true},
               {0x00030000, 0, false},
               // Level 1 against a dispel level of 20 always takes the
               // weapon; against -30 never.
               {0x00020002, 20, true},
               {0x00020002, uint32_t(-30), false}};
  for (const auto& c : cases) {
    ItemWorld w;
    CGameSprite& cr = *w.creature;
    cr.m_equipment[34] = std::make_unique<CItemInstance>(CResRef("E8BSWORD"), 1, 0, 0, 0, 0);
    // Lasting effects, which the rebuild that taking the weapon runs keeps.
    auto lasting = [](uint32_t flags) {
      CActiveEffect* e = NewEffect(110);
      e->m_flags = flags;
      e->m_timing = CActiveEffect::kTimingPermanent;
      return e;
    };
    for (uint32_t flags : {1u, 0u, 1u}) cr.TimedEffectList().AddTail(lasting(flags));
    CActiveEffect* kept = lasting(0);
    cr.EquippedEffects().AddTail(kept);
    cr.EquippedEffects().AddTail(lasting(1));
    auto dispel = w.Effect(58, c.p1, c.p2);
    EXPECT_EQ(dispel->ApplyEffect(cr), 1u);
    EXPECT_TRUE(dispel->m_bSpent);
    EXPECT_TRUE(dispel->m_bPermanent);
    if ((c.p2 & 0xFFFF) == 0) {
      EXPECT_EQ(cr.TimedEffectList().GetCount(), 1);
      EXPECT_EQ(cr.EquippedEffects().GetCount(), 1);
      EXPECT_EQ(cr.EquippedEffects().GetHead(), kept);
    }
    EXPECT_EQ(cr.m_equipment[34] == nullptr, c.weaponGone) << std::hex << c.p2;
    EXPECT_EQ(cr.m_bColoursChanged, 1);
    EXPECT_EQ(cr.m_bAnimationChangeWanted, 1);
  }
}

// A script goes to its level; a level the creature has no place for sets
// nothing.
TEST(EffectItems, ScriptLevelsOutsideTheCreaturesAreIgnored) {
  ItemWorld w;
  auto e = w.Effect(82, 0, 9);
  e->m_resource = "E8BSCRPT";
  EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
  EXPECT_TRUE(e->m_bSpent);
  for (CScript* s : w.creature->m_scripts) EXPECT_EQ(s, nullptr);
  e->m_param2 = 3;  // no slot holds level 3
  e->ApplyEffect(*w.creature);
  for (CScript* s : w.creature->m_scripts) EXPECT_EQ(s, nullptr);
  e->m_param2 = 7;
  e->ApplyEffect(*w.creature);
  EXPECT_NE(w.creature->m_scripts[6], nullptr);
  e->m_param2 = 0x10000;  // the high half is not read: level 0
  e->ApplyEffect(*w.creature);
  ASSERT_NE(w.creature->m_scripts[0], nullptr);
  EXPECT_TRUE(w.creature->m_scripts[0]->m_cResRef == CResRef("E8BSCRPT"));
  EXPECT_EQ(w.creature->m_baseStats.ResRef(F::kScripts), "E8BSCRPT");
}

TEST(EffectItems, NameTakesTheFirstParameter) {
  ItemWorld w;
  auto e = w.Effect(103, 12345, 0);
  e->ApplyEffect(*w.creature);
  EXPECT_EQ(w.creature->m_baseStats.U32(F::kLongName), 12345u);
  EXPECT_TRUE(e->m_bSpent);
}

// Gold of a creature outside the party: base for permanent effects, else
// the rebuild's statistic 45; the party's gold for a member.
TEST(EffectItems, GoldOfTheCreatureOrOfTheParty) {
  const struct {
    bool party;
    uint32_t timing, p1, p2;
    uint32_t base, bonus, derived;  // the creature's, from 200
    int32_t partyMessage;           // the amount the party message carries (0: none)
    uint32_t partyGold;             // the party's, from 50
    bool spent;
  } cases[] = {
      {true, 0, 80, 0, 200, 0, 0, -50, 50, true},
      {true, 0, 30, 0, 200, 0, 0, -30, 50, true},
      {true, 0, 120, 1, 200, 0, 0, 0, 120, true},
      {true, 0, 50, 2, 200, 0, 0, 0, 25, true},
      {true, 0, 50, 3, 200, 0, 0, 0, 50, true},
      {false, 1, 0xFFF6, 0, 190, 0, 0, 0, 50, true},
      {false, 0, 0xFFF6, 0, 200, uint32_t(-10), 0, 0, 50, false},
      {false, 1, 0x1FF, 1, 255, 0, 0, 0, 50, true},
      {false, 0, 0x1FF, 1, 200, 0, 255, 0, 50, false},
      {false, 1, 150, 2, 300, 0, 0, 0, 50, true},
      {false, 0, 150, 2, 200, 0, 300, 0, 50, false},
      {false, 1, 150, 4, 200, 0, 0, 0, 50, true},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    w.game.m_nPartyGold = 50;
    if (c.party) {
      ASSERT_TRUE(w.game.AddCharacterToParty(w.creature->m_id, -1));
    }
    w.creature->m_baseStats.SetU32(F::kGold, 200);
    auto e = w.Effect(105, c.p1, c.p2);
    e->m_timing = c.timing;
    e->m_bSpent = true;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_EQ(e->m_bSpent, c.spent) << c.party << " " << c.p2 << " " << c.timing;
    EXPECT_EQ(w.creature->m_baseStats.U32(F::kGold), c.base) << c.party << " " << c.p2 << " " << c.timing;
    EXPECT_EQ(w.creature->m_bonusStats.m_stat45, c.bonus);
    EXPECT_EQ(w.creature->m_derivedStats.m_stat45, c.derived);
    EXPECT_EQ(w.game.m_nPartyGold, c.partyGold) << c.p2;
    auto* m = w.First<CNetMessagePartyGold>();
    ASSERT_EQ(m != nullptr, c.partyMessage != 0) << c.p1;
    if (m != nullptr) { EXPECT_EQ(m->m_amount, c.partyMessage); }
  }
}

// The portrait it replaces is kept in resource 2 and put back when the
// effect leaves, each change told to the other machines.
TEST(EffectItems, PortraitIsSavedAndRestored) {
  for (uint32_t which : {0u, 1u}) {
    ItemWorld w;
    const size_t field = which == 0 ? F::kPortraitSmall : F::kPortraitLarge;
    CResRef("OLDFACE").CopyTo(&w.creature->m_baseStats.m_bytes[field - F::kImageOffset]);
    auto e = w.Effect(107, 0, which);
    e->m_resource = "NEWFACE";
    e->ApplyEffect(*w.creature);
    EXPECT_FALSE(e->m_bSpent);
    EXPECT_TRUE(e->m_resource2 == CResRef("OLDFACE"));
    EXPECT_EQ(w.creature->m_baseStats.ResRef(field), "NEWFACE");
    // A second pass keeps the first portrait saved.
    e->ApplyEffect(*w.creature);
    EXPECT_TRUE(e->m_resource2 == CResRef("OLDFACE"));
    e->OnRemove(*w.creature);
    EXPECT_EQ(w.creature->m_baseStats.ResRef(field), "OLDFACE");
    EXPECT_EQ(w.queue.pending.size(), 3u);
    EXPECT_EQ(w.Sent<CNetMessageSetSpriteResNameA>(), which == 0 ? 3 : 0);
    EXPECT_EQ(w.Sent<CNetMessageSetSpriteResNameB>(), which == 1 ? 3 : 0);
    // The other machines' run writes the same.
    CResRef("ELSEFACE").CopyTo(&w.creature->m_baseStats.m_bytes[field - F::kImageOffset]);
    w.queue.Flush();
    EXPECT_EQ(w.creature->m_baseStats.ResRef(field), "OLDFACE");
  }
  ItemWorld w;
  auto e = w.Effect(107, 0, 2);
  e->m_resource = "NEWFACE";
  e->m_timing = 1;
  e->ApplyEffect(*w.creature);
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_TRUE(w.queue.pending.empty());
}

// Through the creature's own lists: the portrait changes at the rebuild
// after the effect arrives and comes back when its time runs out.
TEST(EffectItems, PortraitComesBackWhenItsEffectRunsOut) {
  ItemWorld w;
  TestCreature* c = w.Make(300, 300);
  c->m_nRandomRolls[6] = 50;
  CResRef("OLDFACE").CopyTo(&c->m_baseStats.m_bytes[F::kPortraitSmall - F::kImageOffset]);
  CActiveEffect* e = NewEffect(107);
  e->m_resource = "NEWFACE";
  e->m_duration = 2;  // seconds
  c->AddEffect(e, 1, false, true);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_baseStats.ResRef(F::kPortraitSmall), "NEWFACE");
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
  w.game.m_worldTimer.m_gameTime += 15 * 3;
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_baseStats.ResRef(F::kPortraitSmall), "OLDFACE");
  EXPECT_EQ(c->TimedEffectList().GetCount(), 0);
}

// The summoned weapon takes slot 34 with at least one charge of each count
// and brings its removal; a weapon that cannot be made changes nothing.
TEST(EffectItems, SummonedWeaponTakesSlot34) {
  const struct {
    const char* item;
    uint32_t p1, timing;
    uint16_t charges;
    bool removal;
  } cases[] = {{"E8BSWORD", 0, 0, 1, true}, {"E8BSWORD", 5, 0, 5, true}, {"E8BSWORD", 0, 1, 1, false},
               {"E8BNONE", 3, 0, 0, false}};
  for (const auto& c : cases) {
    ItemWorld w;
    w.creature->m_equipment[34] = std::make_unique<CItemInstance>(CResRef("E8BROCK"), 1, 0, 0, 0, 0);
    auto e = w.Effect(111, c.p1, 0);
    e->m_resource = c.item;
    e->m_timing = c.timing;
    e->m_duration = ItemWorld::kNow + 15 * 60;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    CItemInstance* item = w.creature->m_equipment[34].get();
    ASSERT_NE(item, nullptr);
    if (c.charges == 0) {
      EXPECT_FALSE(e->m_bSpent);
      EXPECT_TRUE(item->GetItemName() == CResRef("E8BROCK"));
      EXPECT_TRUE(w.creature->given.empty());
      continue;
    }
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_TRUE(item->GetItemName() == CResRef(c.item));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(item->GetUsageCount(k), c.charges) << c.p1;
    ASSERT_EQ(w.creature->given.size(), c.removal ? 1u : 0u);
    if (c.removal) { EXPECT_EQ(w.creature->given[0][0], 112u); }
  }
}

// Both removals find the first slot holding the item; 112 sounds as its
// first parameter says.
TEST(EffectItems, ItemRemovalsTakeTheFirstMatchingItem) {
  const struct {
    uint16_t opcode;
    uint32_t p1;
    const char* item;
    int sounds;
  } cases[] = {{112, 0, "E8BGEM", 1}, {112, 1, "E8BGEM", 1}, {112, 7, "E8BGEM", 0},
               {123, 0, "E8BGEM", 0}, {112, 0, "E8BNONE", 0}, {123, 0, "E8BNONE", 0}};
  for (const auto& c : cases) {
    ItemWorld w;
    CGameSprite& cr = *w.creature;
    cr.m_equipment[20] = std::make_unique<CItemInstance>(CResRef("E8BGEM"), 1, 0, 0, 0, 0);
    cr.m_equipment[22] = std::make_unique<CItemInstance>(CResRef("E8BGEM"), 2, 0, 0, 0, 0);
    cr.m_equipment[36] = std::make_unique<CItemInstance>(CResRef("E8BROCK"), 1, 0, 0, 0, 0);
    auto e = w.Effect(c.opcode, c.p1, 0);
    e->m_resource = c.item;
    EXPECT_EQ(e->ApplyEffect(cr), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(cr.m_bInventoryChanged, 1);
    const bool match = std::string(c.item) == "E8BGEM";
    EXPECT_EQ(cr.m_equipment[20] == nullptr, match) << c.opcode << " " << c.item;
    EXPECT_NE(cr.m_equipment[22], nullptr);
    EXPECT_NE(cr.m_equipment[36], nullptr);
    EXPECT_EQ(w.Sent<CNetMessagePlaySound>(), c.sounds) << c.opcode << " " << c.p1;
  }
}

// Mirror images: statistic 79 + 2 + a third of the caster level, at most 8,
// sent as an opcode-159 effect from the creature.
TEST(EffectItems, MirrorImagesCountFromStatisticAndLevel) {
  const struct {
    int16_t stat79;
    uint32_t level;
    uint32_t images;
  } cases[] = {{0, 0, 2}, {1, 9, 6}, {5, 12, 8}, {-6, 3, 0}};
  for (const auto& c : cases) {
    ItemWorld w;
    w.creature->m_derivedStats.SetStat(79, c.stat79);
    auto e = w.Effect(119, 0, 0);
    e->m_casterLevel = c.level;
    e->m_school = 3;
    e->m_sourceRes = "SPWI212";
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    auto* m = w.First<CNetMessageAddEffect>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->m_pEffect, nullptr);
    EXPECT_EQ(m->m_target, w.creature->m_id);
    EXPECT_EQ(m->m_pEffect->m_opcode, 159u);
    EXPECT_EQ(m->m_pEffect->m_param1, c.images) << c.stat79 << " " << c.level;
    EXPECT_EQ(m->m_pEffect->m_sourceId, w.creature->m_id);
    EXPECT_EQ(m->m_pEffect->m_sourcePoint, w.creature->m_pos);
    EXPECT_EQ(m->m_pEffect->m_casterLevel, c.level);
    EXPECT_EQ(m->m_pEffect->m_school, 3u);
    EXPECT_TRUE(m->m_pEffect->m_sourceRes == CResRef("SPWI212"));
  }
}

// Created items: the first resource alone when the others are empty,
// every one of the three over enough clock seconds; none without the
// item's resource.
TEST(EffectItems, CreatedItemsComeFromTheirChoices) {
  ManualClock clock;
  SetClock(&clock);
  auto created = [&](const char* second, const char* third, uint64_t seconds, uint16_t opcode = 122) {
    ItemWorld w;
    clock.now = seconds * 1000;
    auto e = w.Effect(opcode, 4, 0);
    e->m_resource = "E8BSWORD";
    e->m_resource2 = second;
    e->m_resource3 = third;
    e->m_extraWord1 = 5, e->m_extraWord2 = 6;
    e->m_duration = ItemWorld::kNow + 15 * 100;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    std::string found;
    for (auto& item : w.creature->m_equipment)
      if (item) {
        found = item->GetItemName().ToString().GetString();
        found += "/" + std::to_string(item->GetUsageCount(0)) + "," + std::to_string(item->GetUsageCount(1)) + "," +
                 std::to_string(item->GetUsageCount(2)) + "," + std::to_string(item->GetWear());
      }
    return found;
  };
  std::set<std::string> seen;
  for (uint64_t s = 0; s < 20; ++s) seen.insert(created("", "", s));
  EXPECT_EQ(seen, std::set<std::string>{"E8BSWORD/4,5,6,0"});
  seen.clear();
  for (uint64_t s = 0; s < 20; ++s) seen.insert(created("", "E8BGEM", s));
  EXPECT_EQ(seen, std::set<std::string>{"E8BSWORD/4,5,6,0"});
  seen.clear();
  for (uint64_t s = 0; s < 30; ++s) seen.insert(created("E8BROCK", "E8BGEM", s));
  EXPECT_EQ(seen, (std::set<std::string>{"E8BSWORD/4,5,6,0", "E8BROCK/5,0,0,0", "E8BGEM/6,0,0,0"}));
  // The same clock second draws the same choice.
  EXPECT_EQ(created("E8BROCK", "E8BGEM", 7), created("E8BROCK", "E8BGEM", 7));
  // 255 wears off after the seconds left (100) while they are below 255;
  // the item keeps such a count as the hour mark hour + 24 x count + 255.
  EXPECT_EQ(created("", "", 1, 255), "E8BSWORD/4,5,6," + std::to_string(ItemWorld::kNow / 4500 + 2400 + 255));
  {
    ItemWorld w;
    auto e = w.Effect(122, 1, 0);
    e->m_resource = "E8BNONE";
    e->ApplyEffect(*w.creature);
    EXPECT_TRUE(e->m_bSpent);
    for (auto& item : w.creature->m_equipment) EXPECT_EQ(item, nullptr);
  }
  SetClock(nullptr);
}

// An absolute-time creation wears off by the hours left and brings its
// removal, opcode 123, for the seconds left.
TEST(EffectItems, TimedCreationBringsItsRemoval) {
  ItemWorld w;
  auto e = w.Effect(122, 1, 0);
  e->m_resource = "E8BSWORD";
  e->m_timing = CActiveEffect::kTimingAbsolute;
  e->m_duration = ItemWorld::kNow + 15 * 900;  // three hours
  e->ApplyEffect(*w.creature);
  ASSERT_EQ(w.creature->given.size(), 1u);
  EXPECT_EQ(w.creature->given[0][0], 123u);
  uint16_t wear = 0;
  for (auto& item : w.creature->m_equipment)
    if (item) wear = item->GetWear();
  EXPECT_EQ(wear, 3 + 255 + ItemWorld::kNow / 4500);
}

// Teleports by the second parameter; a source that is the creature itself
// moves nobody.
TEST(EffectItems, TeleportsMoveTheCreatureOrItsSource) {
  const struct {
    uint32_t p2;
    bool selfSource;
    CPoint creatureTo, sourceTo;
  } cases[] = {
      {1, false, {200, 200}, {200, 200}}, {1, true, {200, 200}, {400, 300}},
      {0, false, {320, 240}, {400, 300}}, {7, false, {320, 240}, {400, 300}},
      {3, false, {150, 150}, {200, 200}},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    StateCreature* source = w.MakeState(400, 300);
    auto e = w.Effect(124, 0, c.p2);
    e->m_sourceId = c.selfSource ? w.creature->m_id : source->m_id;
    e->m_sourcePoint = CPoint(150, 150);
    e->m_targetPoint = CPoint(320, 240);
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    // A jump onto an occupied point lands at the nearest open one.
    auto near = [](const CPoint& a, const CPoint& b) { return std::abs(a.x - b.x) <= 48 && std::abs(a.y - b.y) <= 48; };
    EXPECT_TRUE(near(w.creature->m_pos, c.creatureTo)) << c.p2 << " " << c.selfSource;
    EXPECT_TRUE(near(source->m_pos, c.sourceTo)) << c.p2 << " " << c.selfSource;
    // Nobody jumped: nothing is told to the other machines.
    if (c.selfSource) {
      EXPECT_TRUE(w.queue.pending.empty());
    }
  }
}

// Home is where the creature last arrived walking: it walks to its own
// spot, is thrown elsewhere, and the teleport home, arriving through its
// effect list, brings it back. A creature that never arrived anywhere (and
// was placed with no destination) is not thrown into the area's corner.
TEST(EffectItems, TeleportHomeGoesWhereTheLastWalkEnded) {
  for (const bool walked : {true, false}) {
    ItemWorld w;
    // A creature that takes its effects (the world's own only records them).
    TestCreature& c = *w.Make(200, 200);
    c.JumpToPoint(CPoint(100, 120), 1, 0, 0, 0);
    if (walked) {
      c.SetCurrentAction(CScriptAction(23, CPoint(100, 120), 0, 0));
      c.DispatchAction();
      ASSERT_EQ(c.m_ptDestination, CPoint(100, 120));
    }
    c.JumpToPoint(CPoint(300, 260), 1, 0, 0, 0);
    const CPoint thrown = c.m_pos;
    auto e = w.Effect(124, 0, 2);
    e->m_timing = CActiveEffect::kTimingPermanent;
    e->m_targetPoint = CPoint(320, 240);
    c.AddEffect(e.release(), 1, true, true);
    EXPECT_EQ(c.m_pos, walked ? CPoint(100, 120) : thrown) << walked;
    EXPECT_EQ(c.TimedEffectList().GetCount(), 0) << walked;
  }
}

// Shutting off a casting kind tells the party once, when the member casts
// that kind: arcane casting (0) for mages, sorcerers and bards, divine (1)
// for the priestly classes; not with a special word, nor for other kinds.
TEST(EffectItems, ShuttingOffCastingTellsACasterOnce) {
  const struct {
    uint32_t kind, special;
    uint8_t classId;
    uint32_t text;  // 0: none
  } cases[] = {{0, 0, 1, 0xF000CC}, {0, 0, 5, 0xF000CC}, {0, 0, 2, 0},        {1, 0, 12, 0xF000A5},
               {1, 0, 1, 0},        {0, 1, 1, 0},        {2, 0, 1, 0},        {1, 0, 8, 0xF000A5}};
  for (const auto& k : cases) {
    ItemWorld w;
    w.game.m_pPartyMessageQueue = &w.queue;
    w.game.m_options.m_nEffectTextLevel |= 0x10;
    TestCreature& c = *w.Make(200, 200);
    ASSERT_TRUE(w.game.AddCharacterToParty(c.m_id, -1));
    c.m_fileSpec.m_Class = k.classId;
    auto e = w.Effect(145, 0, k.kind);
    e->m_special = k.special;
    e->m_timing = CActiveEffect::kTimingPermanentAfterDeath;
    c.TimedEffectList().AddTail(e.release());
    for (int pass = 0; pass < 2; ++pass) StateWorld::Rebuild(c);
    int told = 0;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageDisplayObjectTextRef*>(m.get())) {
        EXPECT_EQ(t->m_text, k.text);
        ++told;
      }
    EXPECT_EQ(told, k.text != 0 ? 1 : 0) << k.kind << " " << int(k.classId) << " " << k.special;
    w.game.m_pPartyMessageQueue = nullptr;
  }
}

// Taking an item from a party member shows its event text; from anyone
// else, or when it has no such item, nothing.
TEST(EffectItems, TakingAnItemFromAMemberShowsItsEventText) {
  const struct {
    bool member, holds;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& k : cases) {
    ItemWorld w;
    w.game.m_options.m_nAutoPauseState = 0x1;
    TestCreature& c = *w.Make(200, 200);
    if (k.member) {
      ASSERT_TRUE(w.game.AddCharacterToParty(c.m_id, -1));
    }
    QuietWorldScreen screen;
    GameServices services;
    services.world = &screen;
    SetGameServicesForTest(&services);
    if (k.holds) c.m_equipment[20] = std::make_unique<CItemInstance>(CResRef("E8BGEM"), 1, 0, 0, 0, 0);
    auto e = w.Effect(112, 3, 0);
    e->m_resource = CResRef("E8BGEM");
    e->m_timing = CActiveEffect::kTimingPermanent;
    c.AddEffect(e.release(), 1, true, true);
    SetGameServicesForTest(nullptr);
    EXPECT_EQ(c.m_equipment[20], nullptr);
    const bool shown = k.member && k.holds;
    EXPECT_EQ(screen.m_nAutoPauseNotices, shown ? 1u : 0u) << k.member << k.holds;
    if (shown) {
      EXPECT_EQ(screen.m_autoPauseNotice.strref, 0xF0000Cu);
    }
  }
}

// The pace by mode, from a normal speed of 8 and a current one of 6; a
// normal speed of 0 takes no change.
TEST(EffectItems, PaceChangesThroughTheAnimation) {
  const struct {
    uint16_t opcode;
    uint8_t normal;
    uint32_t p1, p2;
    uint8_t current;
  } cases[] = {
      {126, 8, 2, 0, 8},   {126, 8, 0xFF, 0, 5}, {176, 8, 3, 1, 3}, {126, 8, 50, 2, 4},
      {126, 8, 50, 5, 3},  {126, 8, 50, 3, 6},   {126, 8, 50, 4, 6}, {126, 0, 3, 1, 6},
  };
  for (const auto& c : cases) {
    ItemWorld w;
    w.creature->anim->m_moveScale = c.normal;
    w.creature->anim->m_currentMoveScale = 6;
    auto e = w.Effect(c.opcode, c.p1, c.p2);
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_FALSE(e->m_bSpent);
    EXPECT_EQ(w.creature->anim->GetCurrentMoveScale(), c.current) << c.opcode << " " << c.p1 << " " << c.p2;
  }
}

// The opcodes that do nothing stay; those done at once leave at their
// first pass.
TEST(EffectItems, NothingAndAtOnceClasses) {
  ItemWorld w;
  for (uint16_t op : {110, 113, 118, 121, 313, 338, 360, 125, 149, 150, 319}) {
    auto e = w.Effect(op, 0, 0);
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    EXPECT_EQ(e->m_bSpent, op == 125 || op == 149 || op == 150 || op == 319) << op;
  }
}

}  // namespace
}  // namespace vortan::testing
