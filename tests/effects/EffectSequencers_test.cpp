// Contingencies and sequencers made by effects, their release, the mage book's contingency and sequencer modes, the spell pools and the effects that cast or apply under a condition.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/CContingency.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "framework/core/CString.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/CGameRules.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;
constexpr uint16_t kMarker = 290;

void RegisterSpells() {
  for (const char* name : {"TRGCAST", "TRGPOOLB", "TRGEIGHT"})
    if (!dimmHasResource(name, 1006))
      RegisterResource(name, 1006, GeneratedFixture("effect-triggers", (std::string(name) + ".SPL").c_str()));
}

// The mage book as the effects see it, recording what they ask.
struct BookHooks : GameScreenHooks {
  bool MageSpellbookActive() override { return active; }
  void SelectMageSpellbookCharacter(int16_t slot) override { selected.push_back(slot); }
  void StartSpellSequencing(int32_t maxLevel, int32_t count, int32_t kind, const CString& name) override {
    starts.push_back({maxLevel, count, kind, name.GetString()});
  }
  struct Start {
    int32_t maxLevel, count, kind;
    std::string name;
    bool operator==(const Start&) const = default;
  };
  bool active = false;
  std::vector<int16_t> selected;
  std::vector<Start> starts;
};

// The target carries the effects; the source is their source object.
struct TriggerWorld : VisualWorld {
  TriggerWorld() {
    RegisterSpells();
    services.screens = &book;
    services.game = &w.game;
    SetGameServicesForTest(&services);
    for (uint8_t& d : target->m_nRandomRolls) d = 0;
    target->m_baseStats.SetU16(F::kHitPoints, 30);
    source->m_baseStats.SetU16(F::kHitPoints, 30);
    w.game.m_worldTimer.m_gameTime = 1000;
  }
  ~TriggerWorld() { SetGameServicesForTest(nullptr); }
  CActiveEffect* Add(uint16_t opcode, uint32_t p1, uint32_t p2, const char* resource = "") {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = p1, e->m_param2 = p2, e->m_resource = CResRef(resource);
    e->m_duration = 1000;
    e->m_sourceId = source->m_id;
    target->m_timedEffects.AddTail(e);
    return e;
  }
  void Rebuild() {
    target->m_tempStats = target->m_derivedStats;
    target->m_bStatsLive = 0;
    target->RebuildDerivedStats();
    target->m_bStatsLive = 1;
  }
  bool Holds(uint16_t opcode) const { return target->m_timedEffects.FindByOpcode(opcode) != nullptr; }
  // The markers the casts left with the creature, in its list or on their
  // way to it.
  std::vector<uint32_t> Markers(const CGameSprite& c) const {
    std::vector<uint32_t> found;
    for (POSITION pos = c.m_timedEffects.GetHeadPosition(); pos != nullptr;) {
      const auto* e = static_cast<const CActiveEffect*>(c.m_timedEffects.GetNext(pos));
      if (e->m_opcode == kMarker) found.push_back(e->m_param1);
    }
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get());
          a && a->m_targetId == c.m_id && a->m_pEffect && a->m_pEffect->m_opcode == kMarker)
        found.push_back(a->m_pEffect->m_param1);
    return found;
  }
  std::vector<const CActiveEffect*> Sent(uint16_t opcode) const {
    std::vector<const CActiveEffect*> found;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == opcode)
        found.push_back(a->m_pEffect.get());
    return found;
  }
  TestAppHost host;
  BookHooks book;
  GameServices services;
};

// The trigger by the low byte of the second parameter: its id, number (the
// special field where the row says so) and object; the target by the first
// parameter.
TEST(EffectSequencers, AContingencyWaitsForItsTriggerKind) {
  const struct {
    uint32_t m;
    uint16_t id;
    int32_t number;
    uint8_t object;
  } cases[] = {
      {0, 0x0020, 0, 0},      {1, 0x401C, 0, 12},  {3, 0x402D, 25, 1},   {6, 0x4037, 0x4000, 1},
      {9, 0x40B3, 10, 0},     {10, 0x4027, 7, 0},  {15, 0x4037, 7, 1},   {19, 0x4012, 7, 1},
      {21, 0x40E2, 7, 1},     {22, 0, 0, 0},       {0x103, 0x402D, 25, 1},
  };
  for (const auto& k : cases) {
    TriggerWorld w;
    CActiveEffect* e = w.Add(232, 0, k.m, "TRGCAST");
    e->m_special = 7;
    w.Rebuild();
    const auto& records = w.target->m_derivedStats.m_contingencies.Records();
    ASSERT_EQ(records.size(), 1u) << k.m;
    const CContingency& r = *records[0];
    EXPECT_EQ(r.m_condition.m_id, k.id) << k.m;
    EXPECT_EQ(r.m_condition.m_param1, k.number) << k.m;
    EXPECT_EQ(r.m_condition.m_object.m_Identifiers[0], k.object) << k.m;
    EXPECT_EQ(r.m_spells[0], CResRef("TRGCAST")) << k.m;
    EXPECT_EQ(r.m_effect.m_opcode, 232u) << k.m;
    EXPECT_TRUE(w.Holds(232)) << k.m;
  }
  const struct {
    uint32_t p;
    uint8_t object;
  } targets[] = {{0, 1}, {1, 15}, {2, 12}, {3, 0}, {9, 0}};
  for (const auto& t : targets) {
    TriggerWorld w;
    w.Add(232, t.p, 3, "TRGCAST");
    w.Rebuild();
    ASSERT_EQ(w.target->m_derivedStats.m_contingencies.GetCount(), 1) << t.p;
    EXPECT_EQ(w.target->m_derivedStats.m_contingencies.Records()[0]->m_target.m_Identifiers[0], t.object) << t.p;
  }
}

// The menus' texts: the first of the two the rules give for the trigger
// kind (the low half of the second parameter) and for the target kind.
TEST(EffectSequencers, AContingencyTakesTheTextsOfItsKinds) {
  TriggerWorld w;
  for (const auto& [table, name] : {std::pair{RuleTable::ContCond, "CONTCOND.2DA"}, {RuleTable::ContTarg, "CONTTARG.2DA"}}) {
    const Bytes text = GeneratedFixture("effect-triggers", name);
    w.w.game.m_rules.Table(table).LoadText(std::string(text.begin(), text.end()));
  }
  w.Add(232, 1, 3, "TRGCAST");
  w.Rebuild();
  ASSERT_EQ(w.target->m_derivedStats.m_contingencies.GetCount(), 1);
  const CContingency& r = *w.target->m_derivedStats.m_contingencies.Records()[0];
  EXPECT_EQ(r.m_conditionText, 130);
  EXPECT_EQ(r.m_targetText, 210);
}

// The special field is the flags word; extra word 1 makes the record single
// use with its overlay. A spell's contingency or sequencer guards its spell
// (telling the party's sides why); an item's guards nothing.
TEST(EffectSequencers, FlagsSingleUseAndTheGuardOfTheCreatingSpell) {
  const struct {
    uint16_t opcode;
    uint32_t source;
    uint8_t ea;
    uint32_t extra;
    bool guarded;
    uint32_t value;
  } cases[] = {
      {232, CActiveEffect::kSourceSpell, 2, 0, true, 0xF0002A},
      {232, CActiveEffect::kSourceSpell, 15, 1, true, 0xF0002A},
      {232, CActiveEffect::kSourceSpell, 16, 0, true, 0xFFFFFFFF},
      {232, CActiveEffect::kSourceItem, 2, 0, false, 0},
      {256, CActiveEffect::kSourceSpell, 2, 1, true, 0xF0002A},
      {256, CActiveEffect::kSourceItem, 2, 0, false, 0},
  };
  for (const auto& k : cases) {
    TriggerWorld w;
    w.target->m_liveTypeAI.m_EnemyAlly = w.target->m_fileSpec.m_EnemyAlly = k.ea;
    CActiveEffect* e = w.Add(k.opcode, 0, 0, "TRGCAST");
    e->m_sourceType = k.source, e->m_sourceRes = CResRef("SPCONT1"), e->m_extraWord1 = k.extra, e->m_special = 0x4;
    w.Rebuild();
    const CCreatureStats& s = w.target->m_derivedStats;
    const CContingencyList& list = k.opcode == 232 ? s.m_contingencies : s.m_contingencies256;
    ASSERT_EQ(list.GetCount(), 1) << k.opcode << " " << k.ea;
    const uint32_t flags = list.Records()[0]->m_flags;
    EXPECT_EQ(flags & CContingency::kSingleUse, k.extra) << k.opcode;
    EXPECT_EQ(flags & 0x4, k.opcode == 232 ? 0x4u : 0u) << k.opcode;
    EXPECT_EQ(w.target->HasStateOverlay(75), k.opcode == 232 && k.extra != 0) << k.opcode;
    EXPECT_EQ(w.target->HasStateOverlay(92), k.opcode == 256) << k.opcode;
    ASSERT_EQ(s.m_resRefGuards206.size(), k.guarded ? 1u : 0u) << k.opcode << " " << k.source;
    if (k.guarded) {
      EXPECT_EQ(s.m_resRefGuards206[0].name, CResRef("SPCONT1"));
      EXPECT_EQ(s.m_resRefGuards206[0].value, k.value) << k.ea;
    }
  }
}

// Releasing: the sequencers of the named spell fire at the creator (258,
// none when it is gone) or at the point (260), and the release ends.
TEST(EffectSequencers, ReleasingFiresTheSequencersOfTheSpell) {
  for (uint16_t opcode : {258, 260}) {
    for (bool creatorLive : {true, false}) {
      TriggerWorld w;
      CContingency record;
      record.m_spells[0] = CResRef("TRGCAST");
      record.m_flags = CContingency::kNoRangeTest;
      record.m_effect.m_opcode = 256;
      record.m_effect.m_sourceRes = CResRef("SPSEQ1");
      w.target->m_tempStats.m_contingencies256.AddTail(record);
      CContingency other = record;
      other.m_effect.m_sourceRes = CResRef("SPSEQ2");
      w.target->m_tempStats.m_contingencies256.AddTail(other);
      CActiveEffect* e = w.Add(opcode, 0, 0, "SPSEQ1");
      e->m_creatorId = creatorLive ? w.source->m_id : 0x7FFF0000;
      e->m_targetPoint = CPoint(150, 120);
      e->ApplyEffect(*w.target);
      EXPECT_TRUE(e->m_bSpent) << opcode;
      const size_t fired = w.Markers(*w.source).size() + w.Markers(*w.target).size() + ProjectileLaunches().size();
      EXPECT_EQ(fired > 0, opcode == 260 || creatorLive) << opcode << " " << creatorLive;
    }
  }
}

// The book: the party slot (234 also an image's master's, and neither a
// member nor an image ends without opening; 257 whatever the slot is), the
// level, count and kind, the creating spell's name; a cutscene ends at
// once; an open book makes it wait.
TEST(EffectSequencers, TheMageBookOpensForThePartySlot) {
  const struct {
    uint16_t opcode;
    bool member;
    bool image;
    bool fromSpell;
    int32_t mode;
    bool active;
    bool opened;
    bool ends;
    int32_t kind;
  } cases[] = {
      {234, true, false, true, -1, false, true, true, 3},
      {234, false, true, true, -1, false, true, true, 3},
      {234, false, false, true, -1, false, false, true, 3},
      {257, true, false, false, -1, false, true, true, 2},
      {257, false, false, true, -1, false, true, true, 2},
      {257, true, false, true, CMerGame::kModeCutscene, false, false, true, 2},
      {234, true, false, true, CMerGame::kModeCutscene2, false, false, true, 3},
      {257, true, false, true, -1, true, false, false, 2},
  };
  for (const auto& k : cases) {
    TriggerWorld w;
    w.w.game.m_portraitOrder[0] = w.source->m_id;
    if (k.member) w.w.game.m_portraitOrder[1] = w.target->m_id;
    w.w.game.m_nPartySize = k.member ? 2 : 1;
    w.w.game.m_nInteractionMode = k.mode;
    w.book.active = k.active;
    CActiveEffect* e = w.Add(k.opcode, 0x0506, 0x00030002);
    if (k.fromSpell) e->m_sourceType = CActiveEffect::kSourceSpell, e->m_sourceRes = CResRef("SPWI617");
    if (k.image) w.target->m_derivedStats.SetStat(138, w.source->m_id);
    w.target->m_bRefreshRequested = 0;
    e->ApplyEffect(*w.target);
    const std::string what = std::to_string(k.opcode) + " " + std::to_string(k.member) + std::to_string(k.image);
    EXPECT_EQ(e->m_bSpent, k.ends) << what;
    EXPECT_EQ(w.target->m_bRefreshRequested != 0, !k.ends) << what;
    if (!k.opened) {
      EXPECT_TRUE(w.book.starts.empty()) << what;
      continue;
    }
    const int16_t slot = k.member ? 1 : k.image ? 0 : -1;
    EXPECT_EQ(w.book.selected, std::vector<int16_t>{slot}) << what;
    const BookHooks::Start expected{6, 2, k.kind, k.fromSpell ? "SPWI617" : ""};
    EXPECT_EQ(w.book.starts, std::vector<BookHooks::Start>{expected}) << what;
  }
}

// Pools and the trap: the entry and overlay while levels are left; spent,
// the closing spell (the parent's name with "B", which an eight-character
// name cannot take) and the end. The trap guards levels 0..9 only.
TEST(EffectSequencers, SpellPoolsGuardUntilSpentThenClose) {
  const struct {
    uint16_t opcode;
    int32_t overlay;
  } pools[] = {{223, 73}, {226, 73}, {227, 67}, {228, 67}};
  for (const auto& k : pools) {
    TriggerWorld w;
    w.Add(k.opcode, 4, 6);
    w.Rebuild();
    const CCreatureStats& s = w.target->m_derivedStats;
    const std::vector<CKeyValueEntry>& list = k.opcode == 223   ? s.m_schoolGuards223
                                              : k.opcode == 226 ? s.m_secondaryTypeGuards226
                                              : k.opcode == 227 ? s.m_schoolGuards227
                                                                : s.m_secondaryTypeGuards228;
    ASSERT_EQ(list.size(), 1u) << k.opcode;
    EXPECT_EQ(list[0].key, 6u);
    EXPECT_EQ(list[0].value, 4u);
    EXPECT_TRUE(w.target->HasStateOverlay(k.overlay)) << k.opcode;
    EXPECT_FALSE(w.target->HasStateOverlay(k.overlay == 73 ? 67 : 73)) << k.opcode;
    EXPECT_TRUE(w.Holds(k.opcode));
  }
  for (uint32_t level : {0u, 9u, 10u}) {
    TriggerWorld w;
    w.Add(259, 3, level);
    w.Rebuild();
    const uint32_t* table = w.target->m_derivedStats.m_levelGuards259;
    const bool guards = level <= 9;
    EXPECT_EQ(w.target->HasStateOverlay(117), guards) << level;
    for (uint32_t i = 0; i < 10; ++i) {
      EXPECT_EQ(table[2 * i], guards && i == level ? 1u : 0u) << level;
      EXPECT_EQ(table[2 * i + 1], guards && i == level ? 3u : 0u) << level;
    }
    EXPECT_TRUE(w.Holds(259));
  }
  const struct {
    uint16_t opcode;
    uint32_t param2;
    const char* parent;
    uint32_t marker;
  } spent[] = {{259, 10, "TRGPOOL", 77}, {223, 2, "TRGEIGHT", 88}, {228, 2, "TRGPOOL", 77}, {226, 2, "TRGNONE", 0}};
  for (const auto& k : spent) {
    TriggerWorld w;
    CActiveEffect* e = w.Add(k.opcode, 0, k.param2);
    e->m_sourceRes = CResRef(k.parent);
    w.Rebuild();
    EXPECT_FALSE(w.Holds(k.opcode)) << k.opcode;
    EXPECT_FALSE(w.target->HasStateOverlay(117)) << k.opcode;
    EXPECT_EQ(w.Markers(*w.target), k.marker ? std::vector<uint32_t>{k.marker} : std::vector<uint32_t>{})
        << k.opcode << " " << k.parent;
  }
}

// Again and again: one cast now, the rest of the count in a delayed copy to
// the creator (6 seconds without a special field); a count of 1 sends no
// copy; a dead creature or a count of 0 only ends.
TEST(EffectSequencers, RepeatedCastsHandTheirCountOn) {
  const struct {
    uint32_t count;
    uint32_t special;
    bool dead;
    bool casts;
    bool copy;
    uint32_t delay;
  } cases[] = {{3, 0, false, true, true, 6}, {3, 4, false, true, true, 4}, {1, 0, false, true, false, 0},
               {0, 0, false, false, false, 0}, {2, 0, true, false, false, 0}};
  for (const auto& k : cases) {
    TriggerWorld w;
    CActiveEffect* e = w.Add(333, k.count, 5, "TRGCAST");
    e->m_special = k.special;
    e->m_creatorId = w.source->m_id;
    if (k.dead) w.target->m_baseStats.SetU32(F::kState, 0x800);
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent) << k.count;
    EXPECT_EQ(w.Markers(*w.target).size(), k.casts ? 1u : 0u) << k.count << " " << k.dead;
    const auto copies = w.Sent(333);
    ASSERT_EQ(copies.size(), k.copy ? 1u : 0u) << k.count;
    if (!k.copy) continue;
    EXPECT_EQ(copies[0]->m_param1, k.count - 1);
    EXPECT_EQ(copies[0]->m_timing, CActiveEffect::kTimingDelayedPermanent);
    EXPECT_EQ(copies[0]->m_duration, k.delay);
    EXPECT_EQ(copies[0]->m_sourceId, w.source->m_id);
    EXPECT_EQ(copies[0]->m_creatorId, w.source->m_id);
    int toCreator = 0;
    for (const auto& m : w.w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == 333)
        toCreator += a->m_targetId == w.source->m_id;
    EXPECT_EQ(toCreator, 1);
  }
}

// The walking cast waits pass after pass until the creature has a path;
// the weak sleep below 20 hit points only; the conditional cast follows
// its protection row and ends either way.
TEST(EffectSequencers, CastsOnWalkingAndSleepForTheWeak) {
  {
    TriggerWorld w;
    CActiveEffect* e = w.Add(366, 0, 0, "TRGCAST");
    w.Rebuild();
    ASSERT_TRUE(w.Holds(366));
    EXPECT_EQ(w.target->m_bRefreshOnPath, 1);
    EXPECT_TRUE(w.Markers(*w.target).empty());
    int32_t path[1] = {0};
    w.target->m_pPath = path;
    e->ApplyEffect(*w.target);
    w.target->m_pPath = nullptr;
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.Markers(*w.target), std::vector<uint32_t>{33});
  }
  for (int32_t hp : {19, 20}) {
    TriggerWorld w;
    w.target->m_baseStats.SetU16(F::kHitPoints, uint16_t(hp));
    CActiveEffect* e = w.Add(217, 0, 3);
    e->m_special = 14, e->m_casterLevel = 9, e->m_school = 4, e->m_sourceRes = CResRef("SPWI116");
    w.Rebuild();
    EXPECT_FALSE(w.Holds(217)) << hp;
    const auto sleeps = w.Sent(39);
    ASSERT_EQ(sleeps.size(), hp < 20 ? 1u : 0u) << hp;
    if (sleeps.empty()) continue;
    EXPECT_EQ(sleeps[0]->m_param2, 3u);
    EXPECT_EQ(sleeps[0]->m_special, 14u);
    EXPECT_EQ(sleeps[0]->m_duration, 30u);
    EXPECT_EQ(sleeps[0]->m_casterLevel, 9u);
    EXPECT_EQ(sleeps[0]->m_school, 4u);
    EXPECT_EQ(sleeps[0]->m_sourceRes, CResRef("SPWI116"));
    EXPECT_EQ(sleeps[0]->m_sourceId, w.target->m_id);
  }
}

// The conditional cast follows its row of the spell-protection table with
// the first parameter as the value, and ends either way.
TEST(EffectSequencers, TheConditionalCastFollowsItsProtectionRow) {
  const struct {
    uint32_t row, value;
    bool casts;
  } cases[] = {{1, 1, true}, {1, 2, false}, {0, 1, false}, {9, 1, false}};
  for (const auto& k : cases) {
    TriggerWorld w;
    const Bytes table = GeneratedFixture("effect-triggers", "SPLPROT.2DA");
    w.w.game.m_rules.Table(RuleTable::SPLPROT).LoadText(std::string(table.begin(), table.end()));
    w.target->m_liveTypeAI.m_Race = w.target->m_fileSpec.m_Race = 1;
    w.Add(326, k.value, k.row, "TRGCAST");
    w.Rebuild();
    EXPECT_FALSE(w.Holds(326));
    EXPECT_EQ(w.Markers(*w.target).size(), k.casts ? 1u : 0u) << k.row << " " << k.value;
  }
}

// Detecting magic: only a dispellable effect in either list makes the glow
// and the sound.
TEST(EffectSequencers, MagicGlowsOnlyWithADispellableEffect) {
  for (bool magic : {true, false}) {
    TriggerWorld w;
    CActiveEffect* carried = NewEffect(kMarker);
    carried->m_timing = CActiveEffect::kTimingWhileEquipped;
    carried->m_flags = magic ? 1 : 2;
    w.target->m_equippedEffects.AddTail(carried);
    w.Add(225, 0, 0);
    w.Rebuild();
    EXPECT_FALSE(w.Holds(225));
    int sounds = 0;
    for (const auto& m : w.w.queue.pending)
      if (auto* s = dynamic_cast<CNetMessagePlaySound*>(m.get()); s && s->m_sound == CResRef("EFF_M35A")) ++sounds;
    EXPECT_EQ(sounds, magic ? 1 : 0);
    // The glow lasts no time: its pulse is what stays.
    EXPECT_EQ(w.target->m_timedVisualEffects.empty(), !magic);
  }
}

// Death by identity: the field the second parameter names against the
// first (0 any); fields outside 2..9 never match.
TEST(EffectSequencers, DeathByIdentityKillsTheMatchingOnly) {
  const struct {
    uint32_t m, p;
    bool dies;
  } cases[] = {{4, 0, true}, {4, 1, true}, {4, 2, false}, {2, 128, true}, {2, 2, false}, {1, 0, false}, {10, 0, false}};
  for (const auto& k : cases) {
    TriggerWorld w;
    w.target->m_liveTypeAI.m_Race = w.target->m_fileSpec.m_Race = 1;
    auto e = std::unique_ptr<CActiveEffect>(NewEffect(238));
    e->m_param1 = k.p, e->m_param2 = k.m, e->m_sourceId = w.source->m_id;
    e->ApplyEffect(*w.target);
    EXPECT_TRUE(e->m_bSpent);
    const CActiveEffect* death = w.target->m_timedEffects.FindByOpcode(13);
    const bool killed = death != nullptr || (w.target->m_baseStats.U32(F::kState) & 0x800) != 0;
    EXPECT_EQ(killed, k.dies) << k.m << " " << k.p;
  }
}

}  // namespace
}  // namespace vortan::testing
