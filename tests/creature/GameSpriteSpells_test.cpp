// Spell lists: the memorisation limit, innate copies, expending by level and by spell, sorcerers and shamans, innate abilities by alignment, the modal state and refused indices.
#include <gtest/gtest.h>

#include <cstring>

#include "creature/StateFixture.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

// The tests register small generated spell records and then work a creature's wizard, priest and
// innate lists through memorising, spending, restoring, removing and button building. Each
// memorisation record holds a slot count and a list of copies, and bit 1 of a copy's flags says
// whether it can still be cast. Tests that need an exact starting state set the slots first and
// then overwrite the copies by hand. The spell records come from the SpellWorld constructor, so it
// must be built before a creature's lists are used.
void AttachSpellOf(const std::string& name, int type, int level, int location = 2, uint32_t flags = 0) {
  // The icon is "I" plus at most seven characters of the name, which keeps it within eight.
  std::string spec = R"({"type": )" + std::to_string(type) + R"(, "level": )" + std::to_string(level) +
                     R"(, "flags": )" + std::to_string(flags) +
                     R"(, "abilities": [{"level": 1, "location": )" + std::to_string(location) +
                     R"(, "icon": "I)" + name.substr(0, 7) + R"("}]})";
  AttachBytes(name, 1006, GenerateRecord("spell", spec));
}

// Types 1, 2 and 4 end up in the wizard, priest and innate lists. The two names ending in F differ
// from their neighbours only by flag 0x4000, which the casting block test relies on, and the SPIN
// records are the abilities that AddInnateAbilities hands out.
struct SpellWorld : StateWorld {
  SpellWorld() {
    AttachSpellOf("C6WIZA", 1, 1);
    AttachSpellOf("C6WIZB", 1, 1);
    AttachSpellOf("C6PRIA", 2, 1);
    AttachSpellOf("C6PRIB", 2, 1);
    AttachSpellOf("C6INNA", 4, 1, 4);
    AttachSpellOf("C6WIZF", 1, 1, 2, 0x4000);
    AttachSpellOf("C6PRIF", 2, 1, 2, 0x4000);
    for (const char* s : {"SPIN101", "SPIN102", "SPIN103", "SPIN104", "SPIN105", "SPIN106", "SPIN200", "SPIN201",
                          "SPIN202", "SPIN203"})
      AttachSpellOf(s, 4, 1, 4);
  }
};

CCreatureFileMemorizedSpell Copy(const char* name, uint32_t flags) {
  CCreatureFileMemorizedSpell m;
  CResRef(name).CopyTo(m.m_spell);
  m.m_flags = flags;
  return m;
}

// Only bit 1 is kept, so expected lists read as 1 for an available copy and 0 for a spent one,
// whatever other bits are set.
std::vector<uint32_t> Flags(const CCreatureFileMemorizedSpellLevel& level) {
  std::vector<uint32_t> f;
  for (const auto& m : level.m_spells) f.push_back(m.m_flags & 1);
  return f;
}

TEST(CreatureSpells, MemorisingStopsAtTheLiveLimitButNotForInnates) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  c->SetWizardSpellSlots(0, 9);
  CCreatureFileKnownSpell k;
  CResRef("C6WIZA").CopyTo(k.m_spell);
  c->m_knownSpellsWizard[0].push_back(k);
  // The record has nine slots but the derived statistics allow three. The fourth attempt is
  // refused, which shows that the derived count is the limit that matters.
  c->m_derivedStats.m_wizardMemorization[0].m_count = 3;
  int32_t out = -1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c->MemorizeWizardSpell(0, 0, out), 1);
    // On success the out parameter receives the index of the new copy: 0, 1, then 2.
    EXPECT_EQ(out, i);
  }
  EXPECT_EQ(c->MemorizeWizardSpell(0, 0, out), 0);
  EXPECT_EQ(c->m_memorizationWizard[0]->m_memorizedCount, 3u);
  // Freshly memorised wizard copies start out spent; they fill a slot but can't be cast yet.
  EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(c->MemorizeWizardSpell(0, 1, out), 0);   // no such known entry
  EXPECT_EQ(c->MemorizeWizardSpell(9, 0, out), 0);   // no such level
  EXPECT_EQ(c->MemorizeWizardSpell(-1, 0, out), 0);
  EXPECT_EQ(c->GetKnownWizardSpell(-1, 0), nullptr);
  EXPECT_EQ(c->GetMemorizedPriestSpell(7, 0), nullptr);
  EXPECT_EQ(c->RemoveMemorizedWizardSpell(9, 0), 0);
  EXPECT_EQ(c->HasMemorizedWizardSpell(0, CResRef()), 0);
  // Innate abilities have no limit and are available at once.
  for (int i = 0; i < 5; ++i) c->AddKnownSpell(CResRef("C6INNA"), false);
  ASSERT_TRUE(c->m_memorizationInnate);
  EXPECT_EQ(Flags(*c->m_memorizationInnate), (std::vector<uint32_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ(c->m_memorizationInnate->m_count, 5);
  // A priest spell joins the known list; its memorised copy waits.
  c->SetPriestSpellSlots(0, 2);
  c->m_derivedStats.m_priestMemorization[0].m_count = 2;
  c->AddKnownSpell(CResRef("C6PRIA"), true);
  EXPECT_EQ(c->FindKnownPriestSpellIndex(CResRef("C6PRIA"), 0), 0);
  EXPECT_EQ(c->MemorizePriestSpell(0, 0, out), 1);
  EXPECT_EQ(c->GetMemorizedPriestSpell(0, 0)->m_flags & 1, 0u);
  EXPECT_EQ(c->m_stateFeedbackLog, std::vector<int32_t>{36});
}

TEST(CreatureSpells, ExpendingALevelTakesOneCopyOfEachSpell) {
  SpellWorld w;
  struct Case {
    const char* name;
    std::vector<uint32_t> expect;
  } cases[] = {{"", {0, 1, 0}}, {"C6WIZA", {1, 1, 0}}};
  // With C6WIZA passed, both its copies stay and C6WIZB is spent, giving {1, 1, 0}. The name
  // therefore marks a spell to leave out, not the one to spend. In the other row the first C6WIZA
  // copy and the single C6WIZB go, giving {0, 1, 0}.
  for (const Case& k : cases) {
    StateCreature* c = w.MakeState();
    c->SetWizardSpellSlots(0, 3);
    auto& spells = c->m_memorizationWizard[0]->m_spells;
    spells = {Copy("C6WIZA", 1), Copy("C6WIZA", 1), Copy("C6WIZB", 1)};
    // The level counts from 1 here, while SetWizardSpellSlots and the record array count from 0,
    // so level 1 is record 0.
    c->ExpendMemorizedWizardSpell(1, CResRef(k.name), true);
    EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), k.expect) << k.name;
    c->RestoreMemorizedWizardSpell(1, CResRef(k.name), true);
    EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), (std::vector<uint32_t>{1, 1, 1})) << k.name;
  }
}

TEST(CreatureSpells, ExpendSpellTakesTheLastAvailableCopyAndRestoresTheLastSpent) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  c->SetWizardSpellSlots(0, 3);
  c->m_memorizationWizard[0]->m_spells = {Copy("C6WIZA", 1), Copy("C6WIZA", 1), Copy("C6WIZA", 0)};
  // False spends and true restores. From {1, 1, 0} the last available copy is index 1, which
  // leaves {1, 0, 0}.
  c->ExpendSpell(CResRef("C6WIZA"), false);
  EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), (std::vector<uint32_t>{1, 0, 0}));
  // The last spent copy is index 2, not the index 1 that was just used, so a restore doesn't
  // simply undo the previous call.
  c->ExpendSpell(CResRef("C6WIZA"), true);
  EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), (std::vector<uint32_t>{1, 0, 1}));
  c->ExpendSpell(CResRef("C6WIZA"), false);
  c->ExpendSpell(CResRef("C6WIZA"), false);
  EXPECT_EQ(Flags(*c->m_memorizationWizard[0]), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(c->HasMemorizedWizardSpell(1, CResRef("C6WIZA")), 0);
}

TEST(CreatureSpells, SorcerersAndShamansSpendTheirWholeLevel) {
  SpellWorld w;
  struct Case {
    uint8_t cls;
    const char* spell;
    bool wizard;
  } cases[] = {{19, "C6WIZA", true}, {21, "C6PRIA", false}, {1, "C6WIZA", true}};
  for (const Case& k : cases) {
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Class = k.cls;
    // This must stay a reference to the array element: it is taken before the slots are set, and
    // it still sees the record once SetWizardSpellSlots or SetPriestSpellSlots has run.
    auto& record = k.wizard ? c->m_memorizationWizard[0] : c->m_memorizationPriest[0];
    if (k.wizard) c->SetWizardSpellSlots(0, 4);
    else c->SetPriestSpellSlots(0, 4);
    const char* other = k.wizard ? "C6WIZB" : "C6PRIB";
    record->m_spells = {Copy(k.spell, 1), Copy(k.spell, 1), Copy(other, 1), Copy(other, 1)};
    c->ExpendSpell(CResRef(k.spell), false);
    // Class 1 loses only the last copy of the spell it cast, index 1. Classes 19 and 21 lose the
    // first copy of each different spell in the level, indices 0 and 2, including one they didn't
    // cast.
    std::vector<uint32_t> expect = k.cls == 1 ? std::vector<uint32_t>{1, 0, 1, 1} : std::vector<uint32_t>{0, 1, 0, 1};
    EXPECT_EQ(Flags(*record), expect) << int(k.cls);
  }
}

TEST(CreatureSpells, InnateAbilitiesFollowTheAlignment) {
  SpellWorld w;
  struct Case {
    uint8_t alignment;
    int variant;
    std::vector<std::string> names;
  } cases[] = {
      {0x11, 0, {"SPIN101", "SPIN101", "SPIN102", "SPIN102", "SPIN103", "SPIN103"}},
      {0x33, 0, {"SPIN104", "SPIN104", "SPIN105", "SPIN105", "SPIN106", "SPIN106"}},
      {0x33, 1, {"SPIN202", "SPIN202", "SPIN203", "SPIN203", "SPIN106", "SPIN106"}},
  };
  // Each row gives two copies of three abilities. For alignment 0x33, variant 1 swaps the first
  // two abilities for SPIN202 and SPIN203 but keeps SPIN106.
  for (const Case& k : cases) {
    StateCreature* c = w.MakeState();
    c->m_liveTypeAI.m_Alignment = k.alignment;
    c->AddInnateAbilities(k.variant);
    ASSERT_TRUE(c->m_memorizationInnate);
    std::vector<std::string> names;
    for (const auto& m : c->m_memorizationInnate->m_spells) names.push_back(CResRef(m.m_spell).ToString().GetString());
    EXPECT_EQ(names, k.names) << int(k.alignment);
    // Run again: the two of each group are kept, nothing is added.
    c->AddInnateAbilities(k.variant);
    EXPECT_EQ(c->m_memorizationInnate->m_spells.size(), 6u);
  }
}

TEST(CreatureSpells, RemovingInnateCopiesNeverWrapsTheSlotCount) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  c->AddKnownSpell(CResRef("C6INNA"), false);
  // The second copy is pushed straight into the list and the slot count is then set to 1. Removing
  // both copies would take the count to 1 - 2, so it has to stop at 0.
  c->m_memorizationInnate->m_spells.push_back(Copy("C6INNA", 1));
  c->SetInnateSpellSlots(0, 1);
  c->RemoveMemorizedSpell(CResRef("C6INNA"));
  EXPECT_TRUE(c->m_memorizationInnate->m_spells.empty());
  EXPECT_EQ(c->m_memorizationInnate->m_count, 0);
  EXPECT_EQ(c->m_memorizationInnate->m_memorizedCount, 0u);
  EXPECT_TRUE(c->m_knownSpellsInnate.empty());
}

TEST(CreatureSpells, ModalStateFeedbackAndMinimumCasterLevels) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  // The field is written directly so that no feedback is logged. Setting the same state again is
  // then silent, leaving state 2 for 0 logs 53, and entering state 1 logs 57.
  c->m_nModalState = 2;
  c->SetModalState(2, false);
  EXPECT_TRUE(c->m_stateFeedbackLog.empty());
  c->SetModalState(0, false);
  EXPECT_EQ(c->m_stateFeedbackLog, std::vector<int32_t>{53});
  c->SetModalState(1, false);
  EXPECT_EQ(c->m_stateFeedbackLog, (std::vector<int32_t>{53, 57}));
  EXPECT_EQ(c->m_nModalState, 1);
  struct Case {
    int level, kind, expect;
  } cases[] = {{1, 1, 1}, {6, 1, 12}, {9, 1, 18}, {6, 2, 11}, {7, 2, 14}, {0, 2, 14}, {3, 3, 1}};
  // No single formula covers the table: 2 * level - 1 gives 11 for level 6, right for kind 2, but
  // kind 1 expects 12. Level 0 of kind 2 answers 14 like level 7, and kind 3 answers 1.
  for (const Case& k : cases) EXPECT_EQ(CGameSprite::GetMinCasterLevel(k.level, k.kind), k.expect);
}

TEST(CreatureQuickButtons, CopiesOfOneSpellMakeOneButton) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  c->SetWizardSpellSlots(0, 4);
  // C6WIZA has two available copies and so a count of 2. C6WIZB counts 1: the copy with flags 0 is
  // spent, and the one with flags 3 is left out although its low bit is set.
  c->m_memorizationWizard[0]->m_spells = {Copy("C6WIZA", 1), Copy("C6WIZB", 1), Copy("C6WIZA", 1),
                                          Copy("C6WIZB", 0), Copy("C6WIZB", 3)};
  auto list = c->GetSpellButtonList(2, false);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].m_resource, CResRef("C6WIZA"));
  EXPECT_EQ((*list)[0].m_count, 2);
  EXPECT_EQ((*list)[0].m_kind, 1);
  EXPECT_EQ((*list)[1].m_count, 1);
  EXPECT_EQ(c->GetSpellButtonList(2, true)->size(), 1u);
  // An empty result is still a list that can be dereferenced, not a null pointer.
  EXPECT_TRUE(c->GetSpellButtonList(4, false)->empty());
}

// The casting blocks: the fourth lets only spells flagged 0x4000 into the
// list; the wizard and priest blocks grey their own kind's buttons.
TEST(CreatureQuickButtons, CastingBlocksFilterAndGreyTheSpellButtons) {
  SpellWorld w;
  StateCreature* c = w.MakeState();
  c->SetWizardSpellSlots(0, 4);
  c->SetPriestSpellSlots(0, 4);
  c->m_memorizationWizard[0]->m_spells = {Copy("C6WIZA", 1), Copy("C6WIZF", 1)};
  c->m_memorizationPriest[0]->m_spells = {Copy("C6PRIA", 1), Copy("C6PRIF", 1)};
  struct Case {
    int block;
    std::vector<std::string> shown, greyed;
  } cases[] = {
      {-1, {"C6PRIA", "C6PRIF", "C6WIZA", "C6WIZF"}, {}},
      {3, {"C6PRIF", "C6WIZF"}, {}},
      {0, {"C6PRIA", "C6PRIF", "C6WIZA", "C6WIZF"}, {"C6WIZA", "C6WIZF"}},
      {1, {"C6PRIA", "C6PRIF", "C6WIZA", "C6WIZF"}, {"C6PRIA", "C6PRIF"}},
      {2, {"C6PRIA", "C6PRIF", "C6WIZA", "C6WIZF"}, {}},
  };
  for (const Case& k : cases) {
    // One creature serves all the cases, so the previous block must be cleared or the effects
    // would add up.
    std::fill(std::begin(c->m_derivedStats.m_spellTypeDisabled), std::end(c->m_derivedStats.m_spellTypeDisabled), 0u);
    if (k.block >= 0) c->m_derivedStats.m_spellTypeDisabled[k.block] = 1;
    std::vector<std::string> shown, greyed;
    auto list = c->GetSpellButtonList(2, false);
    for (const CButtonData& b : *list) {
      shown.push_back(b.m_resource.ToString().GetString());
      // A greyed button stays in the shown list too; only block 3 actually removes entries.
      if (b.m_bDisabled) greyed.push_back(shown.back());
    }
    EXPECT_EQ(shown, k.shown) << "block " << k.block;
    EXPECT_EQ(greyed, k.greyed) << "block " << k.block;
  }
}

}  // namespace
}  // namespace vortan::testing
