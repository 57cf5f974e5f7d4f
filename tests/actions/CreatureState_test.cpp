// The creature's own state: effect intake, morale reactions, the class fall, the recompute's pass cap, spell memory, proficiencies, rest, turning and the modal actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Random.h"
#include "game/ButtonArray.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageScriptObject.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A creature that keeps the feedback kinds it shows.
class StateSprite : public TestCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t strref, int32_t, const CString&) override {
    feedback.push_back(kind);
    strrefs.push_back(strref);
  }
  int Shown(int32_t kind) const {
    int n = 0;
    for (int32_t k : feedback) n += k == kind;
    return n;
  }
  std::vector<int32_t> feedback, strrefs;
};

// An effect that counts what the intake and the lists do with it.
struct Counts {
  int onAdd = 0, feedback = 0, process = 0, destroyed = 0;
};
class CountingEffect : public CActiveEffect {
 public:
  CountingEffect(Counts& c, uint16_t opcode = 100)
      : CActiveEffect(Record(opcode), EffectSourcePoint(), -1, EffectTargetPoint(), false, -1), counts(c) {}
  ~CountingEffect() override { ++counts.destroyed; }
  CActiveEffect* Copy() const override { return new CountingEffect(counts, uint16_t(m_opcode)); }
  uint32_t OnAdd(CGameSprite&) override { return uint32_t(++counts.onAdd); }
  void DisplayFeedback(CGameSprite&) override { ++counts.feedback; }
  uint32_t Process(CGameSprite&) override {
    ++counts.process;
    return 1;
  }
  static ItemEffectRecord Record(uint16_t opcode) {
    ItemEffectRecord r;
    InitItemEffectRecord(r, opcode);
    r.probability1 = 100;
    return r;
  }
  Counts& counts;
};

struct StateTest : ::testing::Test {
  StateTest() { w.game.m_worldTimer.m_active = 0; }
  ~StateTest() override { SetRand15Source(nullptr); }
  StateSprite* Make(uint8_t cls = 2) {
    auto c = std::make_unique<StateSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_Instance = id;
    c->m_liveTypeAI.m_Class = cls;
    c->m_fileSpec.m_Class = cls;
    c->m_liveTypeAI.m_EnemyAlly = c->m_fileSpec.m_EnemyAlly = 128;
    c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
    c->m_baseStats.SetU16(F::kMaxHitPoints, 100);
    c->m_baseStats.SetU16(F::kHitPoints, 100);
    StateSprite* raw = c.get();
    w.creatures.push_back(std::move(c));
    return raw;
  }
  // Memorised entries of one level, all spent.
  static void Memorize(std::unique_ptr<CCreatureFileMemorizedSpellLevel>& level, int n, uint32_t flags = 0,
                       bool sameSpell = false) {
    level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    for (int i = 0; i < n; ++i) {
      CCreatureFileMemorizedSpell m;
      CResRef(("SPWI10" + std::to_string(sameSpell ? 1 : i)).c_str()).CopyTo(m.m_spell);
      m.m_flags = flags;
      level->m_spells.push_back(m);
    }
    level->m_memorizedCount = uint32_t(n);
  }
  static std::string Usable(const CCreatureFileMemorizedSpellLevel& level) {
    std::string s;
    for (const auto& m : level.m_spells) s += (m.m_flags & 1) ? 'U' : '-';
    return s;
  }
  int Posted(uint8_t subtype) const { return w.queue.Count('M', subtype); }
  CreatureWorld w;
};

// ---- Effect intake.

TEST_F(StateTest, TheKeepFlagFilesARefusedEffectAfterItsOnAddAndFeedback) {
  StateSprite* c = Make();
  c->m_nRandomRolls[6] = 50;  // above every probability of 0: refused
  Counts counts[2];
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Counts& n = counts[keep];
    auto* e = new CountingEffect(n);
    e->m_probability1 = 0;
    const int before = c->TimedEffectList().GetCount();
    c->TakeEffect(e, 1, keep, false);
    EXPECT_EQ(n.onAdd, keep ? 1 : 0);
    EXPECT_EQ(n.feedback, keep ? 1 : 0);
    EXPECT_EQ(c->TimedEffectList().GetCount() - before, keep ? 1 : 0);
    EXPECT_EQ(n.destroyed, keep ? 0 : 1);
  }
  c->TimedEffectList().DeleteAll();
}

TEST_F(StateTest, ThePlaceholderAndTheDeadFileNothingAndTheIntakeDestroysIt) {
  StateSprite* placeholder = Make();
  placeholder->m_liveTypeAI = CScriptObjectSpec(127, 255, 255, 255, 255, 255, 255, int32_t(0x80000000));
  StateSprite* dead = Make();
  dead->m_baseStats.SetU32(F::kState, 0x800);
  for (StateSprite* c : {placeholder, dead}) {
    Counts n;
    c->TakeEffect(new CountingEffect(n), 1, true, false);
    EXPECT_EQ(c->TimedEffectList().GetCount(), 0);
    EXPECT_EQ(n.destroyed, 1);
  }
  // The dead keep their stored variables.
  Counts v;
  dead->TakeEffect(new CountingEffect(v, 187), 1, false, false);
  EXPECT_EQ(dead->TimedEffectList().GetCount(), 1);
  dead->TimedEffectList().DeleteAll();
}

TEST_F(StateTest, RefreshRunsTheEffectAtOnceAndRefreshesOnlyWhileTheWorldTimerStands) {
  StateSprite* c = Make();
  Counts counts[2];
  for (uint8_t running : {0, 1}) {
    SCOPED_TRACE(int(running));
    w.game.m_worldTimer.m_active = running;
    Counts& n = counts[running];
    const auto refreshes = c->m_nRefreshPasses;
    c->TakeEffect(new CountingEffect(n), 1, false, true);
    // A standing world timer refreshes at once, and the rebuild runs the filed effect again.
    EXPECT_EQ(n.process, running ? 1 : 2);
    EXPECT_EQ(c->m_nRefreshPasses > refreshes, running == 0);
  }
  c->TimedEffectList().DeleteAll();
  c->EquippedEffects().DeleteAll();
}

TEST_F(StateTest, TwoEffectsThatAlwaysAskAgainStopAfterThirtyTwoPasses) {
  StateSprite* c = Make();
  Counts a, b;
  for (Counts* n : {&a, &b}) {
    auto* e = new CountingEffect(*n);
    e->m_bPermanent = true;
    c->TimedEffectList().AddTail(e);
  }
  c->RecomputeDerivedStats();
  EXPECT_EQ(a.process, CGameSprite::kMaxRecomputePasses);
  EXPECT_EQ(b.process, CGameSprite::kMaxRecomputePasses);
  c->TimedEffectList().DeleteAll();
}

// ---- Morale and the other trigger reactions.

TEST_F(StateTest, HitPointMoraleFallsOnceAtEachThresholdCrossed) {
  StateSprite* c = Make();
  c->RecomputeDerivedStats();
  c->m_baseStats.SetU8(F::kMorale, 10);
  c->m_nPreviousHitPoints = 60;
  struct Step {
    int hp, morale;
  } steps[] = {{20, 6}, {10, 6}};  // 60 % to 20 % crosses 50 and 25; 10 % crosses nothing more
  for (const Step& s : steps) {
    c->m_baseStats.SetU16(F::kHitPoints, uint16_t(s.hp));
    c->AddTrigger(CScriptTrigger(0x0020, 0));
    c->ReactToTriggers();
    EXPECT_EQ(c->m_baseStats.U8(F::kMorale), s.morale) << s.hp;
  }
  // A trigger reacted to once is not reacted to again.
  c->m_nPreviousHitPoints = 100;
  c->m_baseStats.SetU16(F::kHitPoints, 40);
  c->ReactToTriggers();
  EXPECT_EQ(c->m_baseStats.U8(F::kMorale), 6);
  c->m_pendingTriggers.clear();
}

TEST_F(StateTest, MoraleStaysWithinZeroAndTwenty) {
  StateSprite* c = Make();
  struct Case {
    uint8_t from;
    int32_t delta;
    uint8_t to;
  } cases[] = {{1, -2, 0}, {19, 3, 20}, {10, 3, 13}};
  for (const Case& k : cases) {
    c->m_baseStats.SetU8(F::kMorale, k.from);
    c->ChangeMorale(k.delta);
    EXPECT_EQ(c->m_baseStats.U8(F::kMorale), k.to) << int(k.from) << " " << k.delta;
  }
}

TEST_F(StateTest, AKillRaisesMoraleByThreeAndTriggerCCKeepsItsNumber) {
  StateSprite* c = Make();
  c->m_baseStats.SetU8(F::kMorale, 10);
  CScriptTrigger kill(0x004B, 0);
  kill.m_object.m_Instance = 12345;
  c->AddTrigger(kill);
  c->AddTrigger(CScriptTrigger(0x00CC, 77));
  c->ReactToTriggers();
  EXPECT_EQ(c->m_baseStats.U8(F::kMorale), 13);
  EXPECT_EQ(c->m_nTriggerCCValue, 77);
  int recorded = 0;
  for (const auto& m : w.queue.pending) recorded += dynamic_cast<CNetMessageSetTriggerObject*>(m.get()) != nullptr;
  EXPECT_EQ(recorded, 1);
  c->m_pendingTriggers.clear();
}

// ---- The class fall.

TEST_F(StateTest, ARangerBelowReputationSeventyFallsOnce) {
  w.game.m_rules.Table(RuleTable::FALLEN).LoadText("2DA V1.0\n0\n FALLEN\nRANGER 1\nFIGHTER 0\n");
  struct Case {
    uint8_t cls;
    int32_t reputation;
    uint32_t flags;
    bool falls;
  } cases[] = {{12, 69, 0x800, true}, {12, 70, 0x800, false}, {12, 69, 0, false}, {2, 10, 0x800, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " " + std::to_string(k.reputation));
    StateSprite* c = Make(k.cls);
    c->m_dwFlags = k.flags;
    c->CheckClassFall(k.reputation);
    EXPECT_EQ((c->m_dwFlags & 0x400) != 0, k.falls);
    EXPECT_EQ(c->Shown(16), k.falls ? 1 : 0);
    c->CheckClassFall(k.reputation);
    EXPECT_EQ(c->Shown(16), k.falls ? 1 : 0);  // the flag keeps it from falling twice
  }
}

// ---- Spell memory.

TEST_F(StateTest, RefreshMakesEntriesUsableUpToTheSlots) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[0], 5);
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedWizardSpells();
  EXPECT_EQ(Usable(*c->m_memorizationWizard[0]), "UUU--");
  // A record that claims more entries than it has ends at the first missing one.
  Memorize(c->m_memorizationPriest[0], 2);
  c->m_memorizationPriest[0]->m_memorizedCount = 4;
  c->m_derivedStats.m_priestMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedPriestSpells();
  EXPECT_EQ(Usable(*c->m_memorizationPriest[0]), "UU");
  EXPECT_EQ(c->m_memorizationPriest[0]->m_memorizedCount, 2u);
}

TEST_F(StateTest, ASpontaneousCasterRegainsAllAndTheClampSpendsOneAtATime) {
  StateSprite* c = Make(19);
  Memorize(c->m_memorizationWizard[0], 5, 0, true);  // a spontaneous caster's copies of one spell
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedWizardSpells();
  EXPECT_EQ(Usable(*c->m_memorizationWizard[0]), "UUUUU");
  for (int expected : {4, 3, 3}) {
    c->ClampMemorizedToSlots();
    EXPECT_EQ(c->HasMemorizedWizardSpell(1, CResRef()), expected);
  }
  // Any other creature loses its entries above the slots at once.
  StateSprite* mage = Make(1);
  Memorize(mage->m_memorizationWizard[0], 5, 1);
  mage->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  mage->ClampMemorizedToSlots();
  EXPECT_EQ(Usable(*mage->m_memorizationWizard[0]), "UU---");
}

TEST_F(StateTest, SpendingASpellThatIsNotMemorisedFails) {
  StateSprite* c = Make();
  EXPECT_EQ(c->ExpendSpellByName(CResRef("SPWI101")), CScriptedObject::kStatusFailed);
}

TEST_F(StateTest, ClearingAndForgettingEmptyTheLists) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[2], 3, 1);
  CCreatureFileKnownSpell known;
  CResRef("SPWI301").CopyTo(known.m_spell);
  known.m_level = 2;
  known.m_type = 1;
  c->m_knownSpellsWizard[2].push_back(known);
  c->ClearMemorizedWizardSpells();
  EXPECT_TRUE(c->m_memorizationWizard[2]->m_spells.empty());
  Memorize(c->m_memorizationWizard[2], 3, 1);
  c->ForgetAllWizardSpells();
  EXPECT_TRUE(c->m_memorizationWizard[2]->m_spells.empty());
  EXPECT_EQ(c->GetKnownWizardSpell(2, 0), nullptr);
}

// ---- Proficiencies.

TEST_F(StateTest, ProficienciesLiveInOpcode233EffectsAndSwapBack) {
  StateSprite* c = Make();
  c->SetProficiency(89, 0, true);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 0);  // nothing to store
  c->SetProficiency(89, 3, true);
  c->SetProficiencyUpper(89, 5, true);
  ASSERT_NE(c->TimedEffectList().FindByOpcode(233, 89), nullptr);
  EXPECT_EQ(c->TimedEffectList().FindByOpcode(233, 89)->m_timing, CActiveEffect::kTimingPermanentAfterDeath);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
  EXPECT_EQ(c->GetProficiency(89), 3);
  EXPECT_EQ(c->GetProficiencyUpper(89), 5);
  c->SwapAllProficiencyFields();
  EXPECT_EQ(c->GetProficiency(89), 5);
  EXPECT_EQ(c->GetProficiencyUpper(89), 3);
  c->SwapAllProficiencyFields();
  EXPECT_EQ(c->GetProficiency(89), 3);
  EXPECT_EQ(c->GetProficiencyUpper(89), 5);
  c->MergeProficiencyFields(89);
  c->m_bStateChanged = 1;
  c->RefreshState(0);
  EXPECT_EQ(c->GetProficiency(89), 5);
  EXPECT_EQ(c->GetProficiencyUpper(89), 0);
  // The legacy bytes answer 0..7, any other id -1, and the setters ignore them.
  c->m_baseStats.SetU8(0x06E + 3, 2);
  EXPECT_EQ(c->GetProficiency(3), 2);
  EXPECT_EQ(c->GetProficiency(8), -1);
  EXPECT_EQ(c->GetProficiencyUpper(3), -1);
  c->SetProficiency(135, 4, true);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
  c->TimedEffectList().DeleteAll();
}

// ---- Rest.

TEST_F(StateTest, RestWithoutSpellsClearsTheQuickSpellCountsAndFatigue) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[0], 2);
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  c->m_quickSpells[0].m_count = 3;
  c->m_baseStats.SetU8(0x06B, 12);
  w.game.m_worldTimer.m_gameTime = 5000;
  EXPECT_EQ(c->Rest(false, false), CScriptedObject::kStatusDone);
  EXPECT_EQ(c->m_quickSpells[0].m_count, 0);
  EXPECT_EQ(c->m_baseStats.U8(0x06B), 0);
  EXPECT_EQ(c->m_nLastRestTime, 5000u);
  EXPECT_EQ(Usable(*c->m_memorizationWizard[0]), "--");
  int fatigue = 0;  // the opcode-93 effect to itself
  for (const auto& m : w.queue.pending)
    if (auto* e = dynamic_cast<CNetMessageAddEffect*>(m.get())) fatigue += e->m_pEffect->m_opcode == 93;
  EXPECT_EQ(fatigue, 1);
}

TEST_F(StateTest, RestRebuildsASpontaneousLevelAndRefreshesAnyOther) {
  StateSprite* sorcerer = Make(19);
  for (const char* s : {"SPWI101", "SPWI102", "SPWI103"}) {
    CCreatureFileKnownSpell known;
    CResRef(s).CopyTo(known.m_spell);
    known.m_type = 1;
    sorcerer->m_knownSpellsWizard[0].push_back(known);
  }
  Memorize(sorcerer->m_memorizationWizard[0], 1);
  sorcerer->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  sorcerer->Rest(true, false);
  EXPECT_EQ(Usable(*sorcerer->m_memorizationWizard[0]), "UUUUUU");
  StateSprite* mage = Make(1);
  Memorize(mage->m_memorizationWizard[0], 4);
  mage->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  mage->Rest(true, false);
  EXPECT_EQ(Usable(*mage->m_memorizationWizard[0]), "UU--");
}

// ---- Turning.

int gDraw = 0;
int FixedDraw() { return gDraw; }

TEST_F(StateTest, TurningDestroysOrPutsToFlightByTheMargin) {
  StateSprite* turner = Make(3);
  StateSprite* target = Make(2);
  struct Case {
    int s, l, r;
    bool destroyed, fled;
  } cases[] = {{10, 5, 0, true, false}, {9, 5, 3, false, true}, {4, 5, 0, false, false}};
  SetRand15Source(FixedDraw);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s);
    turner->m_derivedStats.SetStat(55, k.s);
    target->m_derivedStats.SetStat(34, k.l);
    gDraw = k.r * 8192;
    w.queue.pending.clear();
    w.queue.kinds.clear();
    EXPECT_EQ(turner->TurnCreature(target), 1);
    int thirteen = 0, flight = 0;
    for (const auto& m : w.queue.pending)
      if (auto* e = dynamic_cast<CNetMessageAddEffect*>(m.get())) {
        thirteen += e->m_pEffect->m_opcode == 13;
        flight += e->m_pEffect->m_opcode == 141;
      }
    EXPECT_EQ(thirteen, k.destroyed ? 1 : 0);
    EXPECT_EQ(flight, k.fled ? 1 : 0);
    EXPECT_EQ(turner->Shown(56), k.fled ? 1 : 0);
    turner->feedback.clear();
  }
  target->m_derivedStats.SetStat(187, 1);
  EXPECT_EQ(turner->TurnCreature(target), 0);
}

// ---- Modal, facing and hiding actions.

TEST_F(StateTest, ModalSwitchesWaitWhileTheFirstMemberTargets) {
  StateSprite* first = Make();
  StateSprite* other = Make();
  w.game.m_selectionGroup.InsertInPartyOrder(first->m_id);
  w.game.m_selectionGroup.InsertInPartyOrder(other->m_id);
  w.game.m_nInputMode = 2;
  EXPECT_EQ(first->SetModalState2Action(), CScriptedObject::kStatusFailed);
  EXPECT_EQ(first->m_nModalState, 0);
  EXPECT_EQ(other->SetModalState2Action(), CScriptedObject::kStatusDone);
  EXPECT_EQ(other->m_nModalState, 2);
  w.game.m_nInputMode = 0;
  StateSprite* bard = Make(5);
  bard->ToggleModalStateAction();
  first->ToggleModalStateAction();
  EXPECT_EQ(bard->m_nModalState, 1);
  EXPECT_EQ(first->m_nModalState, 5);
  w.game.m_selectionGroup.RemoveAll();
}

TEST_F(StateTest, WeaponAbilityActionRefusesASlotOutsideTheInventory) {
  StateSprite* c = Make();
  for (int32_t slot : {-1, 39}) {
    c->m_curAction = CScriptAction(92, CScriptObjectSpec::ANYONE, slot, 0, 0);
    EXPECT_EQ(c->SelectWeaponAbilityAction(), CScriptedObject::kStatusFailed) << slot;
  }
}

int ActSeven(const RecordingQueue& q) {
  int n = 0;
  for (const auto& m : q.pending)
    if (auto* s = dynamic_cast<const CNetMessagePlaySound*>(m.get())) n += s->m_sound == CResRef("ACT_07");
  return n;
}

TEST_F(StateTest, HidingSucceedsWithinTheChanceAndPlaysItsSoundOnce) {
  StateSprite* thief = Make(4);
  thief->m_derivedStats.SetStat(27, 200);  // a chance far above 100
  thief->m_derivedStats.SetStat(135, 200);
  SetRand15Source(FixedDraw);
  gDraw = 99;  // the roll of 100 fails whatever the chance
  thief->HideAction();
  EXPECT_EQ(thief->m_nModalState, 0);
  EXPECT_EQ(thief->Shown(13), 1);
  EXPECT_EQ(thief->m_nStealthRetryCountdown, 90);
  gDraw = 0;
  thief->HideAction();
  thief->HideAction();
  EXPECT_EQ(thief->m_nModalState, 3);
  EXPECT_EQ(thief->m_bHiddenOnce, 1);
  EXPECT_EQ(thief->Shown(17), 2);
  EXPECT_EQ(ActSeven(w.queue), 1);
  EXPECT_EQ(w.game.GetButtonArray().m_nState, 11);
  w.game.GetButtonArray().m_nState = 0;
}

}  // namespace
}  // namespace vortan::testing
