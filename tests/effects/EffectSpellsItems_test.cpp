// The effects that cast, teach, take away and offer spells and the one that creates an item: their choices, chances, messages and the item's way out.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/ButtonArray.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/StatModifierFixture.h"
#include "game/CastSpellAtMessage.h"
#include "game/NewGameMessages.h"
#include "game/TimerWorld.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

using statmod::Rebuild;

bool RegisterSpellFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("effect-proxies").path())) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".EFF" ? 1016 : ext == ".ITM" ? 1005 : ext == ".SPL" ? 1006 : ext == ".2DA" ? 1012 : 0;
    if (type != 0) RegisterResource(entry.path().stem().string().c_str(), type, ReadFile(entry.path()).value_or(Bytes{}));
  }
  RegisterResource("CSTLVL", 1006, GeneratedFixture("effect-casting", "CSTLVL.SPL"));
  return true;
}

std::string Text(const char* file) {
  const Bytes b = GeneratedFixture("effect-proxies", file);
  return std::string(b.begin(), b.end());
}

struct SpellWorld {
  SpellWorld() {
    w.b.area->m_pMessageQueue = &w.queue;
    w.game.m_pPartyMessageQueue = &w.queue;
    w.game.m_options.m_bNoDifficultyBasedXPBonus = 1;
    w.game.m_rules.Table(RuleTable::INTMOD).LoadText(Text("INTMOD.2DA"));
    w.game.m_rules.Table(RuleTable::XPBonus).LoadText(Text("XPBONUS.2DA"));
    w.game.m_portraitOrder[0] = c->m_id;
    w.game.m_nPartySize = 1;
    for (uint8_t& d : c->m_nRandomRolls) d = 0;
    for (uint8_t& d : source->m_nRandomRolls) d = 0;
  }
  CActiveEffect* Add(uint16_t opcode, uint32_t param1, uint32_t param2, const char* resource = "") {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = param1;
    e->m_param2 = param2;
    e->m_resource = CResRef(resource);
    e->m_duration = 1000;
    e->m_sourceId = source->m_id;
    c->m_timedEffects.AddTail(e);
    return e;
  }
  // Applies through a rebuild; the effect acts once and leaves.
  void Run(uint16_t opcode, uint32_t param1, uint32_t param2, const char* resource = "") {
    Add(opcode, param1, param2, resource);
    Rebuild(*c);
    EXPECT_EQ(c->m_timedEffects.FindByOpcode(opcode), nullptr) << opcode;
  }
  static bool Knows(const std::vector<CCreatureFileKnownSpell>& list, const char* name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& k) { return CResRef(k.m_spell) == name; });
  }
  uint32_t ExperiencePosted() const {
    uint32_t xp = 0;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == 104)
        xp += a->m_pEffect->m_param1;
    return xp;
  }
  template <class T>
  std::vector<T*> Posted() const {
    std::vector<T*> found;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<T*>(m.get())) found.push_back(t);
    return found;
  }

  TestAppHost host;
  RulesResources res;
  bool files = RegisterSpellFiles();
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100, 2);
  TestCreature* source = w.Make(200, 100);
};

// Learning: the intelligence row's chance, 15 more for the kit's own
// school and 15 less for another (none for the kit 0x4000), a roll of 1
// when the difficulty multiplier is negative; innate spells always. A spell
// learnt by a creature of the party's sides gives the level's experience.
TEST(EffectSpellsItems, LearningFollowsChanceKitAndDifficulty) {
  const struct {
    const char* spell;
    int32_t intelligence;
    uint16_t kit;
    int32_t multiplier;
    uint8_t ea;
    bool learnt;
    uint32_t xp;
  } cases[] = {
      {"PXLEARN1", 25, 0x4000, 0, 2, true, 200},   // 100
      {"PXLEARN1", 0, 0x100, -1, 2, true, 200},    // 15, the roll 1
      {"PXLEARN1", 0, 0x4000, -1, 2, false, 0},    // 0 against the roll 1
      {"PXLEARN1", 1, 0x4000, -1, 2, true, 200},    // 1 against the roll 1
      {"PXLEARN1", 3, 0x40, 0, 2, false, 0},       // 12 - 15
      {"PXLEARN1", 4, 0, -5, 2, true, 200},        // 16 - 15 (no kit is no school)
      {"PXLEARN1", 25, 0x100, 0, 16, true, 0},     // not of the party's sides
      {"PXLEARN5", 0, 0, 0, 2, true, 100},         // innate: always
      {"PXMISSING", 25, 0x4000, 0, 2, false, 0},
  };
  for (const auto& k : cases) {
    SpellWorld s;
    s.w.game.m_options.m_nDifficultyMultiplier = k.multiplier;
    s.c->m_baseStats.SetU16(0x246, k.kit);
    s.c->m_liveTypeAI.m_EnemyAlly = s.c->m_fileSpec.m_EnemyAlly = k.ea;
    s.c->m_derivedStats.SetStat(38, k.intelligence);
    s.Run(147, 0, 0, k.spell);
    const bool knows = SpellWorld::Knows(s.c->m_knownSpellsWizard[1], k.spell) ||
                       SpellWorld::Knows(s.c->m_knownSpellsInnate, k.spell);
    EXPECT_EQ(knows, k.learnt) << k.spell << " " << k.intelligence << " " << k.kit;
    EXPECT_EQ(s.ExperiencePosted(), k.xp) << k.spell << " " << k.intelligence << " " << k.kit;
  }
}

// The innate spell goes to the list of its type; forgetting takes every
// memorised copy.
TEST(EffectSpellsItems, InnateSpellsJoinAndMemorisedCopiesLeave) {
  SpellWorld s;
  s.Run(171, 0, 0, "PXLEARN5");
  s.Run(171, 0, 0, "PXLEARN1");
  s.Run(171, 0, 0, "PXMISSING");
  EXPECT_TRUE(SpellWorld::Knows(s.c->m_knownSpellsInnate, "PXLEARN5"));
  EXPECT_TRUE(SpellWorld::Knows(s.c->m_knownSpellsWizard[1], "PXLEARN1"));
  s.c->SetWizardSpellSlots(1, 3);
  s.c->m_derivedStats.m_wizardMemorization[1].m_count = 3;
  for (int n = 0; n < 2; ++n) {
    int32_t out = -1;
    ASSERT_TRUE(s.c->MemorizeWizardSpell(1, 0, out));
    s.c->m_memorizationWizard[1]->m_spells[out].m_flags |= 1;
  }
  ASSERT_EQ(s.c->HasMemorizedWizardSpell(2, CResRef("PXLEARN1")), 2);
  s.Run(172, 0, 0, "PXLEARN1");
  EXPECT_EQ(s.c->HasMemorizedWizardSpell(2, CResRef("PXLEARN1")), 0);
}

struct Choice {
  const char* spell;
  const char* icon;
  uint16_t uses;
};

void ExpectChoices(const SpellWorld& s, const std::vector<Choice>& want) {
  ASSERT_NE(s.c->m_spellChoices, nullptr);
  const std::vector<CButtonData>& got = *s.c->m_spellChoices;
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(got[i].m_resource == want[i].spell) << i;
    EXPECT_TRUE(got[i].m_icon == want[i].icon) << want[i].spell;
    EXPECT_EQ(got[i].m_count, want[i].uses) << want[i].spell;
    EXPECT_EQ(got[i].m_kind, 1);
    EXPECT_EQ(got[i].m_bShown, 0);
  }
  EXPECT_EQ(s.w.game.GetButtonArray().m_nState, 111);
}

// The table's spells by row with their numbers, upper-cased; a missing
// spell or one without an ability within the caster level offers nothing;
// the last ability the caster level reaches is offered.
TEST(EffectSpellsItems, TheChoiceTableOffersItsSpells) {
  for (uint16_t level : {0, 9}) {
    SpellWorld s;
    s.c->m_liveTypeAI.m_Class = 5;
    s.c->m_derivedStats.m_nLevel1 = level;
    s.Run(214, 0, 0, "PXCHOICE");
    ASSERT_NO_FATAL_FAILURE(ExpectChoices(s, {{"PXCH1", level >= 9 ? "PXICO9" : "PXICO1", 4}, {"PXCH2", "PXICO2", 1}}));
    if (level == 0) {
      const CButtonData& b = (*s.c->m_spellChoices)[0];
      EXPECT_EQ(b.m_name, 21);
      EXPECT_EQ(b.m_tooltip, 21);
      EXPECT_EQ(b.m_targetType, 1);
      EXPECT_EQ(b.m_targetCount, 2);
    }
  }
  SpellWorld none;
  none.Run(214, 0, 0, "");
  EXPECT_EQ(none.c->m_spellChoices, nullptr);
  EXPECT_EQ(none.w.game.GetButtonArray().m_nState, 0);
}

// The known wizard spells, three uses each, all but the two excluded
// names; mode 2 also leaves out the spells flagged 0x8000. With none known
// the list is empty and the bar still switches. The arcane level goes into
// statistic 154.
TEST(EffectSpellsItems, TheKnownSpellChoiceListsWizardSpells) {
  for (uint32_t mode : {1u, 2u, 3u}) {
    SpellWorld s;
    s.c->AddKnownSpell(CResRef("PXCH2"), false);
    s.c->AddKnownSpell(CResRef("PXCH1"), false);
    s.c->AddKnownSpell(CResRef("PXCHHI"), false);
    for (const char* excluded : {"SPWI124", "spwi110"}) {
      CCreatureFileKnownSpell k;
      CResRef(excluded).CopyTo(k.m_spell);
      k.m_type = 1;
      s.c->m_knownSpellsWizard[0].push_back(k);
    }
    s.Run(214, 0, mode);
    if (mode == 2) ExpectChoices(s, {{"PXCH1", "PXICO1", 3}});
    else ExpectChoices(s, {{"PXCH1", "PXICO1", 3}, {"PXCH2", "PXICO2", 3}});
  }
  SpellWorld empty;
  Rebuild(*empty.c);
  const int32_t before = empty.c->m_derivedStats.GetStat(154);
  empty.Add(214, 0, 1);
  Rebuild(*empty.c);
  ASSERT_NO_FATAL_FAILURE(ExpectChoices(empty, {}));
  EXPECT_EQ(empty.c->m_derivedStats.GetStat(154), before + 1);
}

// The source casts at the creature: by its action queue (mode 0), directly
// at the caster level in parameter 1 (2), or at once by a message (others);
// a source of -1 is the creature itself.
TEST(EffectSpellsItems, TheSourceCastsAtTheCreature) {
  for (uint32_t mode : {0u, 1u, 2u, 7u})
    for (bool self : {false, true}) {
      SpellWorld s;
      CActiveEffect* e = s.Add(146, 5, mode, "CSTLVL");
      if (self) e->m_sourceId = -1;
      const int32_t caster = self ? s.c->m_id : s.source->m_id;
      Rebuild(*s.c);
      const auto queued = s.Posted<CNetMessageAppendAction>();
      const auto atOnce = s.Posted<CNetMessageCastSpellAt>();
      EXPECT_EQ(queued.size(), mode == 0 ? 1u : 0u) << mode;
      EXPECT_EQ(atOnce.size(), mode == 1 || mode == 7 ? 1u : 0u) << mode;
      if (mode == 0 && queued.size() == 1) {
        const CScriptAction& a = queued[0]->m_action;
        EXPECT_EQ(a.m_id, 113);
        EXPECT_EQ(a.m_number1, 5);
        EXPECT_EQ(a.m_string1, "CSTLVL");
        EXPECT_EQ(queued[0]->m_targetId, caster);
        EXPECT_EQ(queued[0]->m_callerId, s.c->m_id);
      }
      if (atOnce.size() == 1) {
        EXPECT_EQ(atOnce[0]->m_targetId, caster);
        EXPECT_EQ(atOnce[0]->m_callerId, s.c->m_id);
        EXPECT_EQ(atOnce[0]->m_spellTarget, s.c->m_id);
        EXPECT_EQ(atOnce[0]->m_spell, "CSTLVL");
      }
      // Cast directly at caster level 5, the spell's second ability.
      const CActiveEffect* marker = s.c->m_timedEffects.FindByOpcode(290);
      EXPECT_EQ(marker != nullptr && marker->m_param1 == 500, mode == 2) << mode;
    }
}

// At a point: the source's action queue (mode 0) with the point, or the
// creature casting at once.
TEST(EffectSpellsItems, TheCastAtAPointQueuesForTheSource) {
  for (uint32_t mode : {0u, 1u}) {
    SpellWorld s;
    CActiveEffect* e = s.Add(148, 3, mode, "CSTLVL");
    e->m_targetPoint = CPoint(150, 120);
    Rebuild(*s.c);
    const auto queued = s.Posted<CNetMessageAppendAction>();
    ASSERT_EQ(queued.size(), mode == 0 ? 1u : 0u);
    if (mode == 0) {
      EXPECT_EQ(queued[0]->m_action.m_id, 114);
      EXPECT_EQ(queued[0]->m_action.m_point, CPoint(150, 120));
      EXPECT_EQ(queued[0]->m_action.m_number1, 3);
      EXPECT_EQ(queued[0]->m_targetId, s.source->m_id);
      EXPECT_EQ(queued[0]->m_callerId, s.c->m_id);
    }
  }
}

// The created item replaces what the slot held; unless permanent an
// opcode-123 effect waits to take it when this effect's time is up. Slots
// outside the 39, or an item without its resource, change nothing.
TEST(EffectSpellsItems, TheCreatedItemTakesItsSlot) {
  const struct {
    uint32_t slot, timing;
    bool created, removal;
    const char* item = "PXRING";
  } cases[] = {{7, 0, true, true},           {7, 1, true, false},  {38, 0, true, true},
               {39, 0, false, false},        {0xFFFFFFFF, 1, false, false},
               {7, 0, false, false, "PXNOITEM"}};
  for (const auto& k : cases) {
    SpellWorld s;
    s.c->m_equipment[7] = std::make_unique<CItemInstance>(CResRef("OLDRING"), 0, 0, 0, 0, 0);
    CActiveEffect* e = s.Add(143, k.slot, 0, k.item);
    e->m_timing = k.timing;
    Rebuild(*s.c);
    EXPECT_EQ(s.c->m_timedEffects.FindByOpcode(143), nullptr);
    if (k.created) {
      ASSERT_NE(s.c->m_equipment[k.slot], nullptr);
      EXPECT_TRUE(s.c->m_equipment[k.slot]->GetItemName() == "PXRING");
    }
    if (!k.created || k.slot != 7) {
      EXPECT_TRUE(s.c->m_equipment[7]->GetItemName() == "OLDRING") << k.slot;
    }
    const CActiveEffect* removal = s.c->m_timedEffects.FindByOpcode(123);
    EXPECT_EQ(removal != nullptr, k.removal) << k.slot << " " << k.timing;
    if (removal != nullptr) {
      // Delayed permanent, due when the creating effect would have ended.
      const uint32_t now = GetWorldTimer().m_gameTime;
      EXPECT_TRUE(removal->m_timing == CActiveEffect::kTimingDelayedPermanent ||
                  removal->m_timing == CActiveEffect::kTimingWaitingPermanent)
          << removal->m_timing;
      EXPECT_EQ(removal->m_timing == CActiveEffect::kTimingWaitingPermanent ? removal->m_duration - now
                                                                             : removal->m_duration,
                removal->m_timing == CActiveEffect::kTimingWaitingPermanent ? 15000u : 1000u);
    }
  }
}

}  // namespace
}  // namespace vortan::testing
