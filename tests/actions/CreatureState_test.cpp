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
#include "net/NetMessages.h"
#include "net/session/MultiplayerSession.h"
#include "area/GameArea.h"
#include "area/objects/AreaFloatingText.h"
#include "area/effects/Sparkles.h"
#include "area/objects/GameDoor.h"
#include "ai/CScript.h"
#include "audio/SoundMixer.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/GameServices.h"
#include "screens/ScreenWorld.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// A creature that keeps the feedback kinds it shows.
class StateSprite : public TestCreature {
 public:
  // Replaces the building of the text: the call leaves nothing behind but its kind and strref, one
  // entry in each list, so a test can ask which feedback was shown and how often.
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t strref, int32_t, const CString&) override {
    feedback.push_back(kind);
    strrefs.push_back(strref);
  }
  // Counts over the whole life of the creature, so a test that loops over cases either makes a new
  // creature per case or clears the feedback list between them.
  int Shown(int32_t kind) const {
    int n = 0;
    for (int32_t k : feedback) n += k == kind;
    return n;
  }
  std::vector<int32_t> feedback, strrefs;
};

// An effect that counts what the intake and the lists do with it.
struct Counts {
  // Kept outside the effect on purpose: the object whose destruction is counted is gone by the
  // time a test reads the number.
  int onAdd = 0, feedback = 0, process = 0, destroyed = 0;
};
// The tallies live in the test and the effect holds only a reference to them. Copies write to the
// same tallies, so a run counts whether the original or a copy was processed.
class CountingEffect : public CActiveEffect {
 public:
  // Built from a record with a chosen opcode and no source creature (caller -1). The default
  // opcode 100 is an ordinary one for these tests; the dead creature's exception is tested by
  // passing 187.
  CountingEffect(Counts& c, uint16_t opcode = 100)
      : CActiveEffect(Record(opcode), EffectSourcePoint(), -1, EffectTargetPoint(), false, -1), counts(c) {}
  // The count goes through the reference, so the Counts object must still exist when the effect
  // dies. This is why the tests empty a creature's effect lists before they return.
  ~CountingEffect() override { ++counts.destroyed; }
  CActiveEffect* Copy() const override { return new CountingEffect(counts, uint16_t(m_opcode)); }
  // Returns the count after adding one, so the first call already answers 1 and not 0.
  uint32_t OnAdd(CGameSprite&) override { return uint32_t(++counts.onAdd); }
  void DisplayFeedback(CGameSprite&) override { ++counts.feedback; }
  // Returns 1 and changes nothing in the creature, which leaves the number of calls as the one
  // thing to observe.
  uint32_t Process(CGameSprite&) override {
    ++counts.process;
    return 1;
  }
  // Static because the constructor calls it to build the argument of the base class, before this
  // object exists. The probability of 100 is what lets the intake accept the effect; the refusal
  // test lowers it to 0 afterwards.
  static ItemEffectRecord Record(uint16_t opcode) {
    ItemEffectRecord r;
    InitItemEffectRecord(r, opcode);
    r.probability1 = 100;
    return r;
  }
  // Must outlive every effect and copy that refers to it. The creatures belong to the fixture and
  // live longer than a test body, so an effect left in a list would count into a local that is
  // gone.
  Counts& counts;
};

// The shared ground of the tests: a world whose clock stands still, creatures made in its area,
// and a random source that is put back at the end of each test.
struct StateTest : ::testing::Test {
  // With the timer stopped the intake refreshes a creature at once; a test that wants the running
  // world's behaviour sets the timer itself.
  StateTest() { w.game.m_worldTimer.m_active = 0; }
  // The source set by SetRand15Source is not part of the fixture, so without this a fixed draw
  // would carry over into the next test.
  ~StateTest() override { SetRand15Source(nullptr); }
  // Registers the creature first, because the ID handed out by the registry is needed for its own
  // ID and for the instance of its live identity. The world's creature list takes ownership at the
  // end; the returned pointer stays valid as long as the fixture.
  StateSprite* Make(uint8_t cls = 2) {
    auto c = std::make_unique<StateSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->m_liveTypeAI.m_Instance = id;
    c->m_liveTypeAI.m_Class = cls;
    c->m_fileSpec.m_Class = cls;
    // Live and file identity get the same side. A state refresh restores the live one from the
    // file one, so a difference between them would vanish at the first refresh.
    c->m_liveTypeAI.m_EnemyAlly = c->m_fileSpec.m_EnemyAlly = 128;
    c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
    w.b.area->SortObjectsByY();  // the range queries walk the lists in y order
    // A maximum of 100 makes hit points and percentages the same number, which the morale
    // thresholds below rely on: 20 hit points are 20 %.
    c->m_baseStats.SetU16(F::kMaxHitPoints, 100);
    c->m_baseStats.SetU16(F::kHitPoints, 100);
    StateSprite* raw = c.get();
    w.creatures.push_back(std::move(c));
    return raw;
  }
  // Memorised entries of one level, all spent.
  static void Memorize(std::unique_ptr<CCreatureFileMemorizedSpellLevel>& level, int n, uint32_t flags = 0,
                       bool sameSpell = false) {
    // Replaces the whole level, so a test can call this again on a level that was emptied. Bit 0x1
    // of the flags marks an entry usable; the default of 0 leaves every entry spent.
    level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    for (int i = 0; i < n; ++i) {
      CCreatureFileMemorizedSpell m;
      // Entry i gets its own name, SPWI100, SPWI101 and so on. With sameSpell each entry is
      // SPWI101, the way a spontaneous caster holds several copies of one spell.
      CResRef(("SPWI10" + std::to_string(sameSpell ? 1 : i)).c_str()).CopyTo(m.m_spell);
      m.m_flags = flags;
      level->m_spells.push_back(m);
    }
    // The count is a field of its own beside the list. It is set to match here; one test raises it
    // above the real number of entries to see it corrected.
    level->m_memorizedCount = uint32_t(n);
  }
  // One letter per entry in list order, U for usable and - for spent, so three usable entries out
  // of five read UUU--.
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
  // The flag doubles as the index: counts[0] gathers the pass without keep, counts[1] the pass
  // with it.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Counts& n = counts[keep];
    auto* e = new CountingEffect(n);
    // Lowered after construction, so that this effect alone fails against the roll of 50 set
    // above.
    e->m_probability1 = 0;
    const int before = c->TimedEffectList().GetCount();
    // The intake takes the pointer over in both passes. Without keep the refused effect is already
    // deleted when the call returns, so e must not be touched after this line.
    c->TakeEffect(e, 1, keep, false);
    EXPECT_EQ(n.onAdd, keep ? 1 : 0);
    EXPECT_EQ(n.feedback, keep ? 1 : 0);
    EXPECT_EQ(c->TimedEffectList().GetCount() - before, keep ? 1 : 0);
    EXPECT_EQ(n.destroyed, keep ? 0 : 1);
  }
  // The kept effect still refers to the local counts and would count its destruction into them
  // after the test has ended, so it is deleted while they exist.
  c->TimedEffectList().DeleteAll();
}

TEST_F(StateTest, ThePlaceholderAndTheDeadFileNothingAndTheIntakeDestroysIt) {
  StateSprite* placeholder = Make();
  placeholder->m_liveTypeAI = CScriptObjectSpec(127, 255, 255, 255, 255, 255, 255, int32_t(0x80000000));
  StateSprite* dead = Make();
  // The state goes into the base record here, and it is enough to make the intake turn an effect
  // away without any recompute in between.
  dead->m_baseStats.SetU32(F::kState, 0x800);
  for (StateSprite* c : {placeholder, dead}) {
    Counts n;
    // Keep is set, yet nothing is filed: the flag overrides a failed probability, not these two
    // kinds of creature. The single destruction shows that the effect does not leak either.
    c->TakeEffect(new CountingEffect(n), 1, true, false);
    EXPECT_EQ(c->TimedEffectList().GetCount(), 0);
    EXPECT_EQ(n.destroyed, 1);
  }
  // The dead keep their stored variables.
  Counts v;
  // The same dead creature, this time without keep; the opcode is what differs. Opcode 187 is
  // filed where opcode 100 was destroyed.
  dead->TakeEffect(new CountingEffect(v, 187), 1, false, false);
  EXPECT_EQ(dead->TimedEffectList().GetCount(), 1);
  dead->TimedEffectList().DeleteAll();
}

TEST_F(StateTest, RefreshRunsTheEffectAtOnceAndRefreshesOnlyWhileTheWorldStands) {
  StateSprite* c = Make();
  Counts counts[2];
  for (uint8_t running : {0, 1}) {
    SCOPED_TRACE(int(running));
    w.game.m_worldTimer.m_active = running;
    Counts& n = counts[running];
    // The pass counter is noted before the intake, since the creature carries it over from the
    // first round into the second.
    const auto refreshes = c->m_nRefreshPasses;
    c->TakeEffect(new CountingEffect(n), 1, false, true);
    // A stopped world has no update to pick the change up: it refreshes at
    // once, and the rebuild runs the filed effect again.
    EXPECT_EQ(n.process, running ? 1 : 2);
    // An increase is expected in the stopped world only. In the running one the effect has been
    // run once and the refresh is left to a later update.
    EXPECT_EQ(c->m_nRefreshPasses > refreshes, running == 0);
  }
  c->TimedEffectList().DeleteAll();
  // Both lists are emptied, because an effect left in either would still point at the local
  // counts.
  c->EquippedEffects().DeleteAll();
}

TEST_F(StateTest, TwoEffectsThatAlwaysAskAgainStopAfterThirtyTwoPasses) {
  StateSprite* c = Make();
  Counts a, b;
  for (Counts* n : {&a, &b}) {
    auto* e = new CountingEffect(*n);
    // Set on both effects so that each keeps asking for another pass. Added straight to the list,
    // they skip the intake with its probability roll and its immediate run.
    e->m_bPermanent = true;
    c->TimedEffectList().AddTail(e);
  }
  c->RecomputeDerivedStats();
  // Each effect is processed once per pass, so its count equals the number of passes. Without the
  // cap two effects that keep asking would hold the recompute in its loop for good.
  EXPECT_EQ(a.process, CGameSprite::kMaxRecomputePasses);
  EXPECT_EQ(b.process, CGameSprite::kMaxRecomputePasses);
  c->TimedEffectList().DeleteAll();
}

// ---- Morale and the other trigger reactions.

TEST_F(StateTest, HitPointMoraleFallsOnceAtEachThresholdCrossed) {
  StateSprite* c = Make();
  c->RecomputeDerivedStats();
  c->m_baseStats.SetU8(F::kMorale, 10);
  // The starting point of the comparison. From 60 down to 20 the 50 and the 25 mark are passed and
  // morale drops from 10 to 6 for the two together; from 20 to 10 no mark lies between, so it
  // stays at 6.
  c->m_nPreviousHitPoints = 60;
  struct Step {
    int hp, morale;
  } steps[] = {{20, 6}, {10, 6}};  // 60 % to 20 % crosses 50 and 25; 10 % crosses nothing more
  for (const Step& s : steps) {
    c->m_baseStats.SetU16(F::kHitPoints, uint16_t(s.hp));
    // The trigger makes the creature compare its hit points with the previous ones. Each step
    // needs a new one, because a trigger already reacted to has no further effect.
    c->AddTrigger(CScriptTrigger(0x0020, 0));
    c->ReactToTriggers();
    EXPECT_EQ(c->m_baseStats.U8(F::kMorale), s.morale) << s.hp;
  }
  // A trigger reacted to once is not reacted to again.
  c->m_nPreviousHitPoints = 100;
  // From 100 to 40 would pass the 50 mark, but no new trigger has been added, so morale must stay
  // at 6. This separates a handled trigger from a fresh one.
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
    // The sum is cut to the range before it is stored: 1 - 2 gives 0 and 19 + 3 gives 20, while 10
    // + 3 = 13 passes unchanged. Stored in an unsigned byte, an uncut -1 would become 255.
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
  // Both triggers are handled in one call: the first adds 3 to the morale of 10, the second leaves
  // its number 77 in a field of the creature.
  c->ReactToTriggers();
  EXPECT_EQ(c->m_baseStats.U8(F::kMorale), 13);
  EXPECT_EQ(c->m_nTriggerCCValue, 77);
  // Two triggers went in, but one object message is expected, so they do not each post one.
  int recorded = 0;
  for (const auto& m : w.queue.pending) recorded += dynamic_cast<CNetMessageSetTriggerObject*>(m.get()) != nullptr;
  EXPECT_EQ(recorded, 1);
  c->m_pendingTriggers.clear();
}

// ---- The class fall.

TEST_F(StateTest, ARangerBelowReputationSeventyFallsOnce) {
  // The table decides by class whether a fall is possible at all: 1 for the ranger row, 0 for the
  // fighter row.
  w.game.m_rules.Table(RuleTable::FALLEN).LoadText("2DA V1.0\n0\n FALLEN\nRANGER 1\nFIGHTER 0\n");
  struct Case {
    uint8_t cls;
    int32_t reputation;
    uint32_t flags;
    bool falls;
  } cases[] = {{12, 69, 0x800, true}, {12, 70, 0x800, false}, {12, 69, 0, false}, {2, 10, 0x800, false}};
  // Each case changes one condition of the first: reputation 70 instead of 69 is no longer below
  // the limit, a missing flag 0x800 leaves nothing to lose, and class 2 stays as it is even at
  // reputation 10.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " " + std::to_string(k.reputation));
    // A new creature for each case, so neither the fallen flag nor the feedback count of an
    // earlier case is carried along.
    StateSprite* c = Make(k.cls);
    c->m_dwFlags = k.flags;
    c->CheckClassFall(k.reputation);
    EXPECT_EQ((c->m_dwFlags & 0x400) != 0, k.falls);
    EXPECT_EQ(c->Shown(16), k.falls ? 1 : 0);
    // The same call again with the same reputation: flag 0x400 is set by now, so feedback 16 must
    // not appear a second time.
    c->CheckClassFall(k.reputation);
    EXPECT_EQ(c->Shown(16), k.falls ? 1 : 0);  // the flag keeps it from falling twice
  }
}

// ---- Spell memory.

TEST_F(StateTest, RefreshMakesEntriesUsableUpToTheSlots) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[0], 5);
  // Array index 0 holds the level that the query functions call level 1. Three slots against five
  // spent entries make the first three usable, in list order.
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedWizardSpells();
  EXPECT_EQ(Usable(*c->m_memorizationWizard[0]), "UUU--");
  // A record that claims more entries than it has ends at the first missing one.
  Memorize(c->m_memorizationPriest[0], 2);
  c->m_memorizationPriest[0]->m_memorizedCount = 4;
  // Three slots exceed the two entries that exist. The walk must stop at the end of the list
  // although the count says 4, and the count is then brought down to 2.
  c->m_derivedStats.m_priestMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedPriestSpells();
  EXPECT_EQ(Usable(*c->m_memorizationPriest[0]), "UU");
  EXPECT_EQ(c->m_memorizationPriest[0]->m_memorizedCount, 2u);
}

TEST_F(StateTest, ASpontaneousCasterRegainsAllAndTheClampSpendsOneAtATime) {
  // Class 19 is treated as a spontaneous caster: the refresh restores all five copies although
  // there are three slots, and leaves the surplus to the clamp.
  StateSprite* c = Make(19);
  Memorize(c->m_memorizationWizard[0], 5, 0, true);  // a spontaneous caster's copies of one spell
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 3;
  c->RefreshMemorizedWizardSpells();
  EXPECT_EQ(Usable(*c->m_memorizationWizard[0]), "UUUUU");
  // The clamp takes one usable copy per call: 5 becomes 4, then 3, and the third call finds the
  // number equal to the slots and takes nothing.
  for (int expected : {4, 3, 3}) {
    c->ClampMemorizedToSlots();
    EXPECT_EQ(c->HasMemorizedWizardSpell(1, CResRef()), expected);
  }
  // Any other creature loses its entries above the slots at once.
  StateSprite* mage = Make(1);
  // The entries start usable (flag 1), so the clamp has something to take: with two slots, a
  // single call spends the last three of the five.
  Memorize(mage->m_memorizationWizard[0], 5, 1);
  mage->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  mage->ClampMemorizedToSlots();
  EXPECT_EQ(Usable(*mage->m_memorizationWizard[0]), "UU---");
}

TEST_F(StateTest, SpendingASpellThatIsNotMemorisedFails) {
  StateSprite* c = Make();
  // No level has been filled for this creature, so the search has to cope with absent levels and
  // report failure.
  EXPECT_EQ(c->ExpendSpellByName(CResRef("SPWI101")), CScriptedObject::kStatusFailed);
}

TEST_F(StateTest, ClearingAndForgettingEmptyTheLists) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[2], 3, 1);
  CCreatureFileKnownSpell known;
  CResRef("SPWI301").CopyTo(known.m_spell);
  // The stored level counts from 0 like the array index, so the spell SPWI301 carries 2 and lies
  // in list 2.
  known.m_level = 2;
  known.m_type = 1;
  c->m_knownSpellsWizard[2].push_back(known);
  c->ClearMemorizedWizardSpells();
  // Clearing empties the list but keeps the level object, which is read here through its pointer.
  EXPECT_TRUE(c->m_memorizationWizard[2]->m_spells.empty());
  // Filled again, since the call above already emptied it; otherwise the check after the
  // forgetting would pass without proving anything about memory.
  Memorize(c->m_memorizationWizard[2], 3, 1);
  c->ForgetAllWizardSpells();
  EXPECT_TRUE(c->m_memorizationWizard[2]->m_spells.empty());
  // Asking for an entry the list does not have answers null. The same request would have found the
  // SPWI301 entry before the spells were forgotten.
  EXPECT_EQ(c->GetKnownWizardSpell(2, 0), nullptr);
}

// ---- Proficiencies.

TEST_F(StateTest, ProficienciesLiveInOpcode233EffectsAndSwapBack) {
  StateSprite* c = Make();
  // A level of 0 with no effect present creates none, so absent and zero are the same state for
  // the list.
  c->SetProficiency(89, 0, true);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 0);  // nothing to store
  c->SetProficiency(89, 3, true);
  // The upper field goes into the effect that the lower one created, so the list still has one
  // entry after both calls.
  c->SetProficiencyUpper(89, 5, true);
  ASSERT_NE(c->TimedEffectList().FindByOpcode(233, 89), nullptr);
  EXPECT_EQ(c->TimedEffectList().FindByOpcode(233, 89)->m_timing, CActiveEffect::kTimingPermanentAfterDeath);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
  EXPECT_EQ(c->GetProficiency(89), 3);
  EXPECT_EQ(c->GetProficiencyUpper(89), 5);
  // The two fields change places, 3 and 5 becoming 5 and 3. The second swap must give the first
  // state back exactly, so no bits may be lost on the way.
  c->SwapAllProficiencyFields();
  EXPECT_EQ(c->GetProficiency(89), 5);
  EXPECT_EQ(c->GetProficiencyUpper(89), 3);
  c->SwapAllProficiencyFields();
  EXPECT_EQ(c->GetProficiency(89), 3);
  EXPECT_EQ(c->GetProficiencyUpper(89), 5);
  c->MergeProficiencyFields(89);
  // The rebuild is requested before the merged values are read. Out of 3 and 5 the merge leaves 5
  // in the lower field and 0 in the upper one.
  c->m_bStateChanged = 1;
  c->RefreshState(0);
  EXPECT_EQ(c->GetProficiency(89), 5);
  EXPECT_EQ(c->GetProficiencyUpper(89), 0);
  // The legacy bytes answer 0..7, any other id -1, and the setters ignore them.
  c->m_baseStats.SetU8(0x06E + 3, 2);
  // IDs 0 to 7 are read from eight bytes of the base record starting at 0x06E, so ID 3 is the byte
  // at 0x071. These bytes have no upper field, hence the -1 further down.
  EXPECT_EQ(c->GetProficiency(3), 2);
  EXPECT_EQ(c->GetProficiency(8), -1);
  EXPECT_EQ(c->GetProficiencyUpper(3), -1);
  // ID 135 is outside the range kept in effects. The count stays at 1, which is the effect of ID
  // 89, so the setter drops the request without filing anything.
  c->SetProficiency(135, 4, true);
  EXPECT_EQ(c->TimedEffectList().GetCount(), 1);
  c->TimedEffectList().DeleteAll();
}

// A character of the generator stores its proficiencies as opcode-233
// records of its file: read in, statistic 89 holds both fields, and the
// weapon bonuses take the level from the lower one (2, not the 2 + 4 x 8
// of the whole statistic, nor the upper 4).
TEST_F(StateTest, AGeneratedCharactersStoredProficiencyGivesItsWeaponBonuses) {
  // Parameter 1 packs both fields, three bits for the lower one: 34 = 2 + 4 x 8. Parameter 2 names
  // the statistic that the effect fills.
  const Bytes cre = GenerateRecord("cre", R"({"hp": 20, "max_hp": 20, "effect48": true, "effect_records": [
      {"opcode": 233, "p1": 34, "p2": 89, "timing": 9}]})");
  // Stops the test when the generator delivered nothing, because the creature would otherwise be
  // read from an empty buffer.
  ASSERT_FALSE(cre.empty());
  AttachBytes("S7SWORD", 1005, GenerateRecord("weapon", R"({"type": 20, "proficiency": 89, "abilities": [
      {"type": 1, "location": 1, "dice_sides": 8, "dice_count": 1}]})"));
  // Levels 2 and 4 get different damage bonuses, 2 and 5, so taking the wrong field shows up in
  // the numbers below.
  w.game.m_rules.Table(RuleTable::WSPECIAL).LoadText("2DA V1.0\n0\n HIT DAMAGE\n0 0 0\n1 0 0\n2 1 2\n4 3 5\n");
  StateSprite* c = Make();
  c->Unmarshal(cre.data(), uint32_t(cre.size()), 0);
  ASSERT_NE(c->TimedEffectList().FindByOpcode(233, 89), nullptr);
  c->m_equipment[35] = std::make_unique<CItemInstance>(CResRef("S7SWORD"), 0, 0, 0, 0, 0);
  // The order matters: the weapon is put in its slot, the item fields are synchronised, the slot
  // is selected, and only then does the refresh work out the weapon texts and bonuses.
  c->SyncItemFields();
  c->m_selectedWeapon = 35;
  c->m_bStateChanged = 1;
  c->RefreshState(0);
  EXPECT_EQ(c->GetLiveStats().GetStat(89), 34);
  EXPECT_EQ(c->GetProficiency(89), 2);
  CItemInstance sword(CResRef("S7SWORD"), 0, 0, 0, 0, 0);
  // Asked through an item of its own, not the one in the slot: the level follows from the weapon's
  // record, which names proficiency 89.
  EXPECT_EQ(c->GetItemProficiency(&sword), 2);
  EXPECT_NE(std::string(c->m_sDamageTextRight.GetString()).find("+Proficiency 2"), std::string::npos)
      << c->m_sDamageTextRight.GetString();
  // The highest roll of one eight-sided die plus the table's 2 for level 2. The upper field would
  // have given 8 + 5.
  EXPECT_EQ(c->GetMaxDamage(0), 8 + 2);
  c->m_equipment[35].reset();
  c->TimedEffectList().DeleteAll();
}

// ---- Rest.

TEST_F(StateTest, RestWithoutSpellsClearsTheQuickSpellCountsAndFatigue) {
  StateSprite* c = Make();
  Memorize(c->m_memorizationWizard[0], 2);
  c->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  c->m_quickSpells[0].m_count = 3;
  c->m_baseStats.SetU8(0x06B, 12);
  // The rest records the current game time, so a value other than 0 shows that it was really
  // copied.
  w.game.m_worldTimer.m_gameTime = 5000;
  EXPECT_EQ(c->Rest(false, false), CScriptedObject::kStatusDone);
  EXPECT_EQ(c->m_quickSpells[0].m_count, 0);
  EXPECT_EQ(c->m_baseStats.U8(0x06B), 0);
  EXPECT_EQ(c->m_nLastRestTime, 5000u);
  // Two slots are free, yet both entries remain spent. The first argument of Rest decides whether
  // spells come back, and it is false here; the next test passes true.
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
  // The level is rebuilt from the known spells and not from the single entry it held: three known
  // spells with two slots each make six usable copies.
  EXPECT_EQ(Usable(*sorcerer->m_memorizationWizard[0]), "UUUUUU");
  StateSprite* mage = Make(1);
  Memorize(mage->m_memorizationWizard[0], 4);
  mage->m_derivedStats.m_wizardMemorization[0].m_countEffective = 2;
  mage->Rest(true, false);
  // Class 1 keeps its four entries and gets as many back as it has slots, the first two.
  EXPECT_EQ(Usable(*mage->m_memorizationWizard[0]), "UU--");
}

// ---- Turning.

int gDraw = 0;
// Gives the same number for every draw until a test changes gDraw. The value is kept from one test
// to the next, so each test that installs this function also sets the number.
int FixedDraw() { return gDraw; }

TEST_F(StateTest, TurningDestroysOrPutsToFlightByTheMargin) {
  StateSprite* turner = Make(3);
  StateSprite* target = Make(2);
  struct Case {
    int s, l, r;
    bool destroyed, fled;
  } cases[] = {{10, 5, 0, true, false}, {9, 5, 3, false, true}, {4, 5, 0, false, false}};
  // The three cases have a margin of 5, 4 and -1 between the turner's and the target's number: the
  // first destroys, the second puts to flight with the help of the draw, the last does nothing.
  SetRand15Source(FixedDraw);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s);
    turner->m_derivedStats.SetStat(55, k.s);
    target->m_derivedStats.SetStat(34, k.l);
    // The source delivers 15 bits, and 8192 is a quarter of that range, so r of 0 to 3 picks the
    // quarter: r = 3 gives a draw of 24576.
    gDraw = k.r * 8192;
    // Queue and feedback are emptied between the cases, as turner and target are reused and the
    // counts below are meant per case.
    w.queue.pending.clear();
    w.queue.kinds.clear();
    // The answer is 1 even in the last case, where nothing happens to the target. It says that the
    // creature could be turned, not that it was.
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
  // With statistic 187 set the target is passed over, and the answer of 0 tells this apart from a
  // failed attempt.
  EXPECT_EQ(turner->TurnCreature(target), 0);
}

// ---- Modal, facing and hiding actions.

TEST_F(StateTest, ModalSwitchesWaitWhileTheFirstMemberTargets) {
  StateSprite* first = Make();
  StateSprite* other = Make();
  w.game.m_selectionGroup.InsertInPartyOrder(first->m_id);
  w.game.m_selectionGroup.InsertInPartyOrder(other->m_id);
  w.game.m_nInputMode = 2;
  // The refusal needs both conditions: input mode 2 and being first in the selection. The second
  // creature switches in the same mode.
  EXPECT_EQ(first->SetModalState2Action(), CScriptedObject::kStatusFailed);
  EXPECT_EQ(first->m_nModalState, 0);
  EXPECT_EQ(other->SetModalState2Action(), CScriptedObject::kStatusDone);
  EXPECT_EQ(other->m_nModalState, 2);
  w.game.m_nInputMode = 0;
  // Class 5 toggles to modal state 1, while the class 2 creature next to it toggles to state 5, so
  // the state chosen depends on the class. Input mode is back at 0, so the first creature is no
  // longer refused.
  StateSprite* bard = Make(5);
  bard->ToggleModalStateAction();
  first->ToggleModalStateAction();
  EXPECT_EQ(bard->m_nModalState, 1);
  EXPECT_EQ(first->m_nModalState, 5);
  w.game.m_selectionGroup.RemoveAll();
}

TEST_F(StateTest, WeaponAbilityActionRefusesASlotOutsideTheInventory) {
  StateSprite* c = Make();
  // The inventory has slots 0 to 38; these are the nearest values outside it at either end. The
  // action must fail before it uses the number as an index.
  for (int32_t slot : {-1, 39}) {
    c->m_curAction = CScriptAction(92, CScriptObjectSpec::ANYONE, slot, 0, 0);
    EXPECT_EQ(c->SelectWeaponAbilityAction(), CScriptedObject::kStatusFailed) << slot;
  }
}

// Counts the messages still waiting in the queue, so it gives a total for the test so far and not
// for the last action.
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
  // The failed attempt starts a countdown of 90. The countdown does not hold back the action
  // itself, as the very next call succeeds.
  EXPECT_EQ(thief->m_nStealthRetryCountdown, 90);
  gDraw = 0;
  thief->HideAction();
  // The second success shows feedback 17 again but plays no sound, because the hidden mark was set
  // by the first.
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

namespace vortan::testing {
namespace {

// ---- Forced actions, morale and remarks.

struct PartyTest : StateTest {
  // Makes the fixture's own objects the game services, for steps that reach the game, the queue or
  // the world screen through them. Session and handler are not set here; the test that needs them
  // adds its own.
  PartyTest() {
    services.game = &w.game;
    services.queue = &w.queue;
    services.world = &world;
    SetGameServicesForTest(&services);
  }
  // Runs before the world and its creatures are destroyed: party and portrait slots lose their IDs
  // first, and the services pointer is withdrawn while the object it points at still exists.
  ~PartyTest() override {
    for (int slot = 0; slot < 6; ++slot) w.game.m_characterSlots[slot] = w.game.m_portraitOrder[slot] = -1;
    w.game.m_nPartySize = 0;
    SetGameServicesForTest(nullptr);
  }
  // Takes the next free slot, so the first call makes the first member, whom several rules treat
  // differently. The teardown clears six slots, and a test must not ask for more.
  StateSprite* Member(uint8_t cls = 2) {
    StateSprite* c = Make(cls);
    const int slot = w.game.m_nPartySize++;
    w.game.m_characterSlots[slot] = w.game.m_portraitOrder[slot] = c->m_id;
    c->m_liveTypeAI.m_EnemyAlly = c->m_fileSpec.m_EnemyAlly = 2;
    return c;
  }
  // An empty queue reads as 0xFFFF, so it cannot be confused with action 0, which the overrides
  // queue to stop a creature.
  uint16_t Head(const CGameSprite& c) const { return c.m_actionQueue.empty() ? 0xFFFF : c.m_actionQueue[0]->m_id; }
  GameServices services;
  CScreenWorld world;
};

TEST_F(PartyTest, ConfusionHoldsEveryUpdateButDrawsAnActionOnceInAHundred) {
  StateSprite* c = Make();
  c->m_derivedStats.m_nState = 0x80000000u;
  // The draw happens on one update in a hundred, picked by the creature's own ID, so creatures do
  // not all draw in the same update. With ID 7, update 8 draws nothing and update 107 does.
  const uint32_t phase = uint32_t(c->m_id % 100);
  c->m_nUpdateCount = phase + 1;
  // The answer of 1 means that the override is in charge of this update, even when it queued no
  // action.
  EXPECT_EQ(c->ApplyStateOverrides(), 1);
  EXPECT_TRUE(c->m_actionQueue.empty());
  c->m_nUpdateCount = phase + 100;
  EXPECT_EQ(c->ApplyStateOverrides(), 1);
  EXPECT_EQ(c->m_actionQueue.size(), 1u);
  // The release stops what the override forced once the state is gone.
  c->m_derivedStats.m_nState = 0;
  // Stands for an action that the override had started. With the state gone, one more update is
  // still claimed, to put action 0 at the head of the queue; the update after that is free.
  c->m_curAction = CScriptAction(354, CScriptObjectSpec::ANYONE, 0, 0, 0);
  EXPECT_EQ(c->ApplyStateOverrides(), 1);
  EXPECT_EQ(c->m_bOverrideFlag, 0);
  EXPECT_EQ(Head(*c), 0);
  EXPECT_EQ(c->ApplyStateOverrides(), 0);
}

TEST_F(PartyTest, FrenzyKeepsAnAttackAndHostilityAttacksThePartySide) {
  StateSprite* c = Make();
  c->m_derivedStats.m_nState = 0x2;
  c->m_bFrenzyFlag = 1;
  c->m_derivedStats.SetStat(144, 1);  // keeps the frenzy flag without a search
  // Actions 3 and 124 count as attacks already under way: the update is claimed but nothing is
  // queued that would interrupt them. With an empty action, 124 is queued instead.
  for (uint16_t current : {uint16_t(3), uint16_t(124)}) {
    c->m_curAction = CScriptAction(current, CScriptObjectSpec::ANYONE, 0, 0, 0);
    EXPECT_EQ(c->ApplyStateOverrides(), 1);
    EXPECT_TRUE(c->m_actionQueue.empty()) << current;
  }
  c->m_curAction = CScriptAction();
  c->ApplyStateOverrides();
  EXPECT_EQ(Head(*c), 124);

  StateSprite* turned = Make();
  turned->m_derivedStats.m_nState = 0x2000;
  // The file identity supplies the side to attack: the queued action 134 carries EA 30 in its
  // target, not the live 255.
  turned->m_fileSpec.m_EnemyAlly = 30;
  turned->m_liveTypeAI.m_EnemyAlly = 255;
  EXPECT_EQ(turned->ApplyStateOverrides(), 1);
  ASSERT_EQ(Head(*turned), 134);
  EXPECT_EQ(turned->m_actionQueue[0]->m_target.m_EnemyAlly, 30);
  EXPECT_EQ(turned->m_bAutoAttack, 1);
  StateSprite* stopped = Make();
  stopped->m_derivedStats.m_nState = 0x2000;
  stopped->m_fileSpec.m_EnemyAlly = 30;
  // The live side makes the difference. At 255 the creature attacks on its own; at 254 it is
  // stopped with action 0 in place of its current one, and automatic attack stays off.
  stopped->m_liveTypeAI.m_EnemyAlly = 254;
  stopped->m_curAction = CScriptAction(22, CScriptObjectSpec::ANYONE, 0, 0, 0);
  EXPECT_EQ(stopped->ApplyStateOverrides(), 1);
  EXPECT_EQ(Head(*stopped), 0);
  EXPECT_EQ(stopped->m_bAutoAttack, 0);
}

TEST_F(PartyTest, RemarksFollowTheHappinessBands) {
  Member();  // the group leader makes no remarks
  StateSprite* c = Member();
  SetRand15Source(FixedDraw);
  gDraw = 0;
  struct Case {
    int16_t happiness;
    bool remark;
  } cases[] = {{80, true}, {79, false}, {-79, false}, {-80, true}, {-160, true}};
  // A remark starts exactly at 80 on both sides, and 79 is silent. The queue is emptied first, so
  // each count belongs to one case.
  for (const Case& k : cases) {
    world.m_remarkQueue.clear();
    c->m_nHappiness = k.happiness;
    c->UpdatePartyBanter();
    EXPECT_EQ(world.m_remarkQueue.size(), k.remark ? 1u : 0u) << k.happiness;
  }
  // Opcode 360 keeps an unhappy member in the party, remarking as in the -160 band.
  world.m_remarkQueue.clear();
  c->m_nHappiness = -300;
  c->TimedEffectList().AddTail(vortan::NewEffect(360));
  c->UpdatePartyBanter();
  // Unhappiness of -300 must not cost the member its place while the effect is in the list.
  EXPECT_TRUE(c->IsPartyMember());
  ASSERT_EQ(world.m_remarkQueue.size(), 1u);
  EXPECT_EQ(world.m_remarkQueue[0].trigger, 0);
  c->TimedEffectList().DeleteAll();
  world.m_remarkQueue.clear();
}

TEST_F(PartyTest, ASecondMoraleFailureChangesNothing) {
  StateSprite* c = Make();
  SetRand15Source(FixedDraw);
  // The draw is scaled to a hundred: 30000 x 100 / 32768 = 91 after rounding down.
  gDraw = 30000;  // r = 91: the frenzy
  c->BreakMorale();
  EXPECT_EQ(Head(*c), 124);
  EXPECT_EQ(c->m_bFrenzyFlag, 1);
  EXPECT_EQ(c->Shown(20), 1);
  // A draw of 0 would lead to another reaction with feedback 18. As the break has already
  // happened, neither a second action nor that feedback may appear.
  gDraw = 0;
  c->BreakMorale();
  EXPECT_EQ(c->m_actionQueue.size(), 1u);
  EXPECT_EQ(c->Shown(18), 0);
  // The state bit is set by hand so that its removal can be seen: the end of the failure clears
  // the mark and also bit 0x4 in the base record.
  c->m_baseStats.SetU32(F::kState, 0x4);
  c->EndMoraleFailure();
  EXPECT_EQ(c->m_bMoraleBreak, 0);
  EXPECT_EQ(c->m_baseStats.U32(F::kState) & 0x4, 0u);
}

// ---- The modal state step.

TEST_F(PartyTest, TheModalStepRunsOnlyOnTheCreaturesOwnPhase) {
  StateSprite* c = Make();
  const uint32_t phase = uint32_t(c->m_id % 100);
  // The step runs when the clock and the ID agree modulo 100. One update too early and one too
  // late do nothing, and phase + 200 is the single hit, hence a timer of 1.
  for (uint32_t clock : {phase + 99, phase + 101, phase + 200}) {
    c->m_nUpdateCount2 = clock;
    c->UpdateModalState();
  }
  EXPECT_EQ(c->m_nHidingTimer, 1);
}

struct ModalTest : PartyTest {
  // A party member whose clock already stands on its own phase, so the first modal step runs at
  // once. A test that wants a later step adds 100 to the clock.
  StateSprite* Searcher() {
    StateSprite* c = Member();
    c->m_nSightRadius = 20;
    c->m_nUpdateCount2 = uint32_t(c->m_id % 100);
    return c;
  }
  // The area lets its doors go (and deletes them) when it closes.
  CGameDoor* Door(uint32_t flags, uint32_t secretDifficulty, uint16_t trapDifficulty) {
    CGameDoor* door = w.b.Place(std::make_unique<CGameDoor>(), 110, 100, 0);
    // Doors are found by the same range queries as creatures, so the lists are sorted again after
    // each placement.
    w.b.area->SortObjectsByY();
    door->m_doorFlags = flags;
    door->m_secretDifficulty = secretDifficulty;
    door->m_trapDetect = trapDifficulty;
    return door;
  }
  // Totals over the whole queue, which is not cleared in between: an unchanged number after a
  // second step means no new message.
  int Triggers() const {
    int n = 0;
    for (const auto& m : w.queue.pending) n += dynamic_cast<CNetMessageAddTrigger*>(m.get()) != nullptr;
    return n;
  }
};

TEST_F(ModalTest, SecretDoorsAreFoundWhenTheSkillReachesTheRoll) {
  SetRand15Source(FixedDraw);
  struct Case {
    uint32_t difficulty;
    int roll;
    uint8_t modal;
    bool found;
  } cases[] = {{0, 10, 0, true},  {0, 11, 0, false}, {100, 10, 0, true},
               {100, 11, 0, false}, {50, 99, 0, false}, {50, 99, 2, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.difficulty) + " " + std::to_string(k.roll));
    StateSprite* c = Searcher();  // class 2, race 0: skill 10, or 100 while searching
    // Roll 99 is out of reach for the skill of 10 but within 100, so the same door of difficulty
    // 50 is missed without state 2 and found with it.
    c->m_nModalState = k.modal;
    CGameDoor* door = Door(0x80, k.difficulty, 0);
    gDraw = k.roll;
    // A roll equal to the skill still finds the door: 10 succeeds and 11 fails. Flag 0x80 marks
    // the door as secret, and 0x100 is added when it is found.
    c->UpdateModalState();
    EXPECT_EQ((door->m_doorFlags & 0x100) != 0, k.found);
    c->m_nModalState = 0;
    // The door stays in the area for the rest of the test. Without its flags it is no candidate in
    // the next rounds.
    door->m_doorFlags = 0;
  }
}

TEST_F(ModalTest, TrapSearchFindsOnlyFindableTrapsAndOnlyOnce) {
  StateSprite* c = Searcher();
  c->m_nModalState = 2;
  c->m_derivedStats.SetStat(28, 150);
  CGameDoor* findable = Door(0x8, 0, 40);
  CGameDoor* hidden = Door(0x0, 0, 40);
  // A difficulty of 100 is beyond any skill: the trap stays undetected although the statistic is
  // 150.
  CGameDoor* perfect = Door(0x8, 0, 100);
  for (CGameDoor* d : {findable, hidden, perfect}) d->m_trapped = 1;
  c->UpdateModalState();
  EXPECT_EQ(findable->m_detected, 1);
  EXPECT_EQ(hidden->m_detected, 0);
  EXPECT_EQ(perfect->m_detected, 0);
  // Three trapped doors are in reach but one message is sent, for the door that has flag 0x8 and a
  // difficulty below 100.
  EXPECT_EQ(Triggers(), 1);
  EXPECT_EQ(c->Shown(11), 1);
  findable->m_highlight = 0;
  // Moves the clock to the creature's next step; with the old value plus anything but a multiple
  // of 100 the second call would do nothing.
  c->m_nUpdateCount2 += 100;
  c->UpdateModalState();
  EXPECT_EQ(Triggers(), 1);  // a found trap only gets its highlight back
  EXPECT_EQ(c->Shown(11), 1);
  EXPECT_EQ(findable->m_highlight, 400);
}

TEST_F(ModalTest, StealthHoldsWhileTheRollSucceedsAndBreaksOnAHundred) {
  StateSprite* thief = Searcher();
  StateSprite* guard = Make();
  // A hostile creature close by, against which the thief has to stay hidden.
  guard->m_liveTypeAI.m_EnemyAlly = guard->m_fileSpec.m_EnemyAlly = 255;
  thief->m_derivedStats.SetStat(27, 200);
  thief->m_derivedStats.SetStat(135, 200);
  SetRand15Source(FixedDraw);
  struct Case {
    int roll;
    int32_t hiddenBefore;
    bool stays;
  } cases[] = {{0, 1, true}, {0, 0, false}, {99, 1, false}};
  // The clock is left on the thief's phase, so every round runs a step. A thief that is hidden
  // already stays so on a good roll; the same roll without the mark breaks the state, and a roll
  // of 100 breaks it despite the high skill.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.roll);
    thief->m_nModalState = 3;
    thief->m_bHiddenOnce = k.hiddenBefore;
    thief->m_nHidingTimer = 2;  // the step raises it to a multiple of 3
    gDraw = k.roll;
    thief->UpdateModalState();
    EXPECT_EQ(thief->m_nModalState, k.stays ? 3 : 0);
    // Breaking clears the hidden mark together with the modal state, and the next hiding starts
    // afresh.
    EXPECT_EQ(thief->m_bHiddenOnce, k.stays ? 1 : 0);
  }
}

TEST_F(ModalTest, TheBuiltInSongReachesEveryMemberAndIsSentAgain) {
  StateSprite* bard = Searcher();
  Member();
  Member();
  bard->m_nModalState = 5;
  // Three members, the singer included, get one copy each per step. The queue keeps the earlier
  // messages, so the total is 3 and then 6.
  for (int step = 1; step <= 2; ++step) {
    bard->UpdateModalState();
    bard->m_nUpdateCount2 += 100;
    int copies = 0;
    for (const auto& m : w.queue.pending)
      if (auto* e = dynamic_cast<CNetMessageAddEffect*>(m.get())) copies += e->m_pEffect->m_opcode == 142;
    EXPECT_EQ(copies, 3 * step);
  }
}

TEST_F(ModalTest, ANeutralTurnerMakesOnlyTheFirstPass) {
  StateSprite* priest = Searcher();
  priest->m_nModalState = 4;
  priest->m_derivedStats.SetStat(55, 20);
  StateSprite* evil = Make(6);  // the class group of the second pass
  // The target is placed so that the first pass does not take it; feedback 74 therefore shows that
  // the second pass ran.
  evil->m_liveTypeAI.m_Alignment = 0x33;
  evil->m_liveTypeAI.m_General = 1;
  SetRand15Source(FixedDraw);
  gDraw = 0;
  // The turner and its target stay the same and the alignment alone changes: 0x22 ends after the
  // first pass, 0x11 goes on to the second.
  for (uint8_t alignment : {uint8_t(0x22), uint8_t(0x11)}) {
    SCOPED_TRACE(int(alignment));
    priest->m_liveTypeAI.m_Alignment = alignment;
    priest->feedback.clear();
    priest->UpdateModalState();
    priest->m_nUpdateCount2 += 100;
    EXPECT_EQ(priest->Shown(74), alignment == 0x11 ? 1 : 0);
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// ---- Upkeep.

TEST_F(PartyTest, ACutsceneWalksEveryoneAtOnePaceAndGivesTheirOwnBack) {
  StateSprite* member = Member();
  StateSprite* slow = Make();
  StateSprite* scaleless = Make();
  member->anim->m_currentMoveScale = 6;
  // This creature has a pace of its own, 4, and keeps it in the scene. The one with a scale of 0
  // has none and walks at 9, as the member does.
  slow->anim->m_moveScale = slow->anim->m_currentMoveScale = 4;
  scaleless->anim->m_moveScale = 0;
  scaleless->anim->m_currentMoveScale = 5;
  w.game.m_nInteractionMode = CMerGame::kModeCutscene;
  for (StateSprite* c : {member, slow, scaleless}) c->UpdateCutsceneWalkSpeed();
  EXPECT_EQ(member->anim->m_currentMoveScale, 9);
  EXPECT_EQ(slow->anim->m_currentMoveScale, 4);
  EXPECT_EQ(scaleless->anim->m_currentMoveScale, 9);
  w.game.m_nInteractionMode = -1;
  // The same call outside the cutscene puts back the pace that was current before it, 6 and 5, so
  // the values must have been saved on the way in.
  for (StateSprite* c : {member, slow, scaleless}) c->UpdateCutsceneWalkSpeed();
  EXPECT_EQ(member->anim->m_currentMoveScale, 6);
  EXPECT_EQ(scaleless->anim->m_currentMoveScale, 5);
  EXPECT_EQ(member->m_bRefreshRequested, 1);
}

TEST_F(PartyTest, ADeadCreatureOutsideAnyAreaEndsItsUpdate) {
  StateSprite* c = Make();
  EXPECT_EQ(c->UpdateDeadBody(), 0);
  c->m_derivedStats.m_nState |= 0x800;
  EXPECT_EQ(c->UpdateDeadBody(), 0);  // still in its area
  // Being dead is not enough: the update ends when the body has also left its area, and the last
  // call sees both conditions together.
  c->RemoveFromArea();
  EXPECT_EQ(c->UpdateDeadBody(), 1);
}

TEST_F(PartyTest, TravelActionsHoldAPartyMemberAsAScene) {
  StateSprite* c = Member();
  for (uint16_t id : {uint16_t(91), uint16_t(93), uint16_t(110), uint16_t(350), uint16_t(22)}) {
    SCOPED_TRACE(id);
    // The creature is reused, so mark and state are set back before each ID. Action 22 serves as
    // the counterexample that leaves both alone.
    c->m_bSceneHold = 0;
    c->m_derivedStats.m_nState = 0x20;
    c->m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0);
    c->UpdateSceneHold();
    const bool held = id != 22;
    EXPECT_EQ(c->m_bSceneHold, held ? 1 : 0);
    // The hold also removes state 0x20, which would otherwise stop the member while it travels.
    EXPECT_EQ(c->m_derivedStats.m_nState, held ? 0u : 0x20u);
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// An expiry word of 1..255 is a day count that the item turns into an hour
// mark when it is made; a mark of 255 or less comes from one made near the
// end of the 16-bit hours, where the mark wraps, and is due at once.
TEST_F(PartyTest, AnItemMarkedAtHour255OrEarlierExpiresAtTheFirstCheck) {
  StateSprite* c = Make();
  struct Case {
    uint32_t hour;
    uint16_t wear, mark;
    bool expires;
  } cases[] = {{3, 258, 258, true}, {3, 259, 259, false}, {65512, 1, 255, true}, {65457, 1, 200, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mark);
    // An hour is 4500 units of game time. The mark is the hour plus 24 per day plus 255, cut to 16
    // bits: 65512 + 24 + 255 = 65791, which wraps to 255.
    w.game.m_worldTimer.m_gameTime = 4500 * k.hour;
    c->m_equipment[20].reset(new CItemInstance(CResRef("X"), 1, 0, 0, k.wear, 0));
    // Checked first, so that a wrong mark is not mistaken for a wrong expiry. Wear above 255, such
    // as 258, is taken as a finished mark: at hour 3 it is due, since 3 + 255 = 258, and 259 is
    // not.
    ASSERT_EQ(c->m_equipment[20]->GetWear(), k.mark);
    c->m_nItemExpiryCountdown = 1;
    c->UpdateItemExpiry();  // still counting down
    EXPECT_NE(c->m_equipment[20], nullptr);
    // The countdown has run out, so this call does the real check and loads the game's interval
    // for the next one, whether or not an item expired.
    c->UpdateItemExpiry();
    EXPECT_EQ(c->m_equipment[20] == nullptr, k.expires);
    EXPECT_EQ(c->m_nItemExpiryCountdown, w.game.m_nItemExpiryInterval);
    c->m_equipment[20].reset();
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// ---- The state refresh's own steps: the clamp, the identity, the sub-effects.

TEST_F(StateTest, TheStateRefreshRestoresTheIdentityAndSpendsTheEntriesAboveTheSlots) {
  StateSprite* mage = Make(1);
  Memorize(mage->m_memorizationWizard[0], 5, 1);
  mage->m_memorizationWizard[0]->m_countEffective = 3;  // the slots the rebuild reads
  mage->m_fileSpec.m_EnemyAlly = 200;
  mage->m_liveTypeAI.m_EnemyAlly = 5;  // what an effect that is gone had set
  mage->m_bStateChanged = 1;
  mage->RefreshState(0);
  // The refresh includes the clamp: class 1 loses the two entries above its three slots in one go.
  EXPECT_EQ(Usable(*mage->m_memorizationWizard[0]), "UUU--");
  EXPECT_EQ(mage->m_liveTypeAI.m_EnemyAlly, 200);
}

// A sub-effect that counts its updates, notes whether the live statistics
// were switched on and finishes after a number of them.
class CountingSubObject : public CSubObject {
 public:
  // Updates and live switch are written through references, because the object may be dropped from
  // its list during the very call that the test examines.
  CountingSubObject(int& updates, int finishAfter, int& liveSeen)
      : updates(updates), finishAfter(finishAfter), liveSeen(liveSeen) {}
  // Finishing means no more than setting the mark; taking the object out of the list is left to
  // the creature.
  void Update(CGameSprite* owner, int32_t parameter) override {
    ++updates;
    lastParameter = parameter;
    // Notes how the owner's live switch stood while the update ran, which cannot be seen any more
    // after the call.
    liveSeen = owner->m_bStatsLive;
    if (updates >= finishAfter) m_finished = true;
  }
  CSubObject* Clone() const override { return new CountingSubObject(*this); }
  int& updates;
  int finishAfter;
  int& liveSeen;
  int32_t lastParameter = -1;
};

TEST_F(StateTest, SubEffectsTickWithTheLiveSwitchOffAndFinishedOnesAreDropped) {
  StateSprite* c = Make();
  // The -1 differs from both positions of the switch, so the 0 expected below proves that an
  // update ran and saw it off.
  int before = 0, once = 0, lasting = 0, stats = 0, live = -1;
  auto finished = std::make_unique<CountingSubObject>(before, 1, live);
  finished->m_finished = true;  // already done: never updated
  c->m_timedVisualEffects.push_back(std::move(finished));
  c->m_timedVisualEffects.push_back(std::make_unique<CountingSubObject>(once, 1, live));
  c->m_timedVisualEffects.push_back(std::make_unique<CountingSubObject>(lasting, 100, live));
  // Sub-effects are kept in two places, the creature's own list and the derived statistics. One
  // call has to update both.
  c->m_derivedStats.m_subObjects.Add(std::make_unique<CountingSubObject>(stats, 100, live));
  EXPECT_EQ(c->UpdateSubEffects(7), 1);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(lasting, 1);
  EXPECT_EQ(stats, 1);
  EXPECT_EQ(live, 0);
  // The switch is turned back on after the updates; left off, later readers would get the other
  // record.
  EXPECT_EQ(c->m_bStatsLive, 1);
  // The one finished beforehand and the one finished by this update are both gone. The survivor is
  // the one that needs a hundred updates, and it was handed the parameter 7.
  ASSERT_EQ(c->m_timedVisualEffects.size(), 1u);
  EXPECT_EQ(static_cast<CountingSubObject&>(*c->m_timedVisualEffects.front()).lastParameter, 7);
  // The state refresh ticks them on every call.
  c->RefreshState(0);
  EXPECT_EQ(lasting, 2);
  c->m_timedVisualEffects.clear();
}

// ---- Upkeep steps of the party and of deathmatch.

TEST_F(PartyTest, OnlyTheFirstMemberGetsThePartyScriptAndKeepsIt) {
  StateSprite* first = Member();
  StateSprite* second = Member();
  StateSprite* outsider = Make();
  for (StateSprite* c : {first, second, outsider}) c->UpdatePlayerOneScript();
  ASSERT_NE(first->m_pSpecialScript, nullptr);
  EXPECT_EQ(first->m_pSpecialScript->m_cResRef, CResRef("PLAYER1D"));
  EXPECT_EQ(second->m_pSpecialScript, nullptr);
  EXPECT_EQ(outsider->m_pSpecialScript, nullptr);
  const CScript* kept = first->m_pSpecialScript.get();
  first->UpdatePlayerOneScript();
  // Compares the pointers and not the names: a second update must keep the very same script object
  // and not load it anew.
  EXPECT_EQ(first->m_pSpecialScript.get(), kept);
}

TEST_F(PartyTest, DeathmatchTurnsAnOpponentsCreaturesAgainstEveryoneHere) {
  StateSprite* member = Member();
  StateSprite* other = Make();
  StateSprite* neutral = Make();
  for (bool deathmatch : {false, true}) {
    SCOPED_TRACE(deathmatch);
    w.game.m_bDeathmatch = deathmatch ? 1 : 0;
    member->m_liveTypeAI.m_EnemyAlly = 253;
    // The outsider gets EA 253 in all three identities, because the rule has to change all three;
    // one left over would bring the old side back.
    for (CScriptObjectSpec* s : {&other->m_liveTypeAI, &other->m_liveSpec, &other->m_fileSpec}) s->m_EnemyAlly = 253;
    auto leaves = [this] {
      int n = 0;
      for (const auto& m : w.queue.pending)
        if (auto* a = dynamic_cast<CNetMessageAddAction*>(m.get())) n += a->m_action.m_id == 21;
      return n;
    };
    // The queue is not emptied between the two rounds, so the count before the step is taken off.
    const int before = leaves();
    for (StateSprite* c : {member, other, neutral}) c->UpdateDeathmatchAllegiance();
    // Outside a session every creature is controlled here: a member of EA 253
    // is sent out of the party, any other creature becomes an enemy.
    EXPECT_EQ(leaves() - before, deathmatch ? 1 : 0);
    // The member's side is left as it was. Its departure is requested by a message with action 21
    // and is not carried out in this step.
    EXPECT_EQ(member->m_liveTypeAI.m_EnemyAlly, 253);
    for (const CScriptObjectSpec* s : {&other->m_liveTypeAI, &other->m_liveSpec, &other->m_fileSpec})
      EXPECT_EQ(s->m_EnemyAlly, deathmatch ? 255 : 253);
    EXPECT_EQ(neutral->m_liveTypeAI.m_EnemyAlly, 128);
  }
  w.game.m_bDeathmatch = 0;
}

TEST_F(PartyTest, HitPointTextShowsOverPresentMembersAndHidesWhatIsHidden) {
  StateSprite* member = Member();
  StateSprite* outsider = Make();
  // The three marks together make a creature present; clearing just one of them, as done near the
  // end, is enough to keep the text from changing.
  for (StateSprite* c : {member, outsider}) c->m_bVisible = c->m_bAvailable = c->m_bActive = 1;
  member->m_baseStats.SetU16(F::kHitPoints, 57);
  member->m_derivedStats.SetStat(1, 100);
  // A creature without a label resolves to nothing, which reads as an empty text, so the same
  // comparison covers a missing and a wrong text.
  auto shown = [](const CGameSprite& c) {
    auto* t = dynamic_cast<CAreaFloatingText*>(vortan::ResolveObject(c.m_nFloatingTextId));
    return t != nullptr ? std::string(t->m_text.GetString()) : std::string();
  };
  w.game.m_options.m_bHPOverHead = 0;
  member->ShowHitPointText(0, 75);
  EXPECT_EQ(shown(*member), "");  // the setting is off: only a forced text
  member->ShowHitPointText(1, 75);
  EXPECT_EQ(shown(*member), "57/100");
  const int32_t label = member->m_nFloatingTextId;
  w.game.m_options.m_bHPOverHead = 1;
  // Flag 0x1000 hides the numbers: the label then shows question marks in place of 57/100.
  member->m_baseStats.SetU32(F::kFlags, 0x1000);
  member->ShowHitPointText(0, 75);
  EXPECT_EQ(shown(*member), "?/?");
  EXPECT_EQ(member->m_nFloatingTextId, label);  // the same label, its text replaced
  // Even a forced text needs a party member; the outsider is visible and active and still gets
  // none.
  outsider->ShowHitPointText(1, 75);
  EXPECT_EQ(shown(*outsider), "");
  member->m_bVisible = 0;
  member->m_baseStats.SetU32(F::kFlags, 0);
  // The flag is gone, so an update would write the numbers again. The unchanged question marks
  // show that nothing was written.
  member->ShowHitPointText(1, 75);
  EXPECT_EQ(shown(*member), "?/?");  // not present: left as it was
  w.game.m_options.m_bHPOverHead = 0;
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST_F(StateTest, AVoiceLineStillPlayingIsNotStartedAgain) {
  CSoundMixer mixer;
  ASSERT_TRUE(mixer.OpenDevice());
  // Declared after the mixer, so it is destroyed before it and the process does not keep a pointer
  // to a mixer that is gone.
  ScopedProcessSoundMixer installed{&mixer};
  const Bytes line = SquareToneWav(10000, 50, 8000);  // ten seconds: still playing
  RegisterResource("VOICE1", 4, line);
  RegisterResource("VOICE2", 4, line);
  StateSprite* c = Make();
  // Lists the channels in posting order, which lets one comparison check the number, the order and
  // the channel of the messages.
  auto channels = [this] {
    std::vector<int32_t> out;
    for (const auto& m : w.queue.pending)
      if (auto* s = dynamic_cast<CNetMessagePlaySound*>(m.get())) out.push_back(s->m_channel);
    return out;
  };
  const int32_t voice = c->GetVoiceChannel();
  c->PlayCreatureSound(CResRef("VOICE1"), true);
  ASSERT_TRUE(c->m_voiceSound.IsPlaying(false));
  c->PlayCreatureSound(CResRef("VOICE1"), true);  // still playing: left alone, the message on channel 14
  c->PlayCreatureSound(CResRef("VOICE2"), true);  // another line takes the voice over
  EXPECT_EQ(channels(), (std::vector<int32_t>{voice, 14, voice}));
  EXPECT_EQ(c->m_voiceSound.GetResRef(), CResRef("VOICE2"));
  // The line is still playing, so it is stopped before the mixer shuts down.
  c->m_voiceSound.Stop();
  mixer.Shutdown();
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// A creature that keeps the effects it is given (opcode, timing, duration,
// parameter 2) and frees them.
class IntakeSprite : public StateSprite {
 public:
  // Owns the effect like the real intake, so it copies the four fields first and then deletes it.
  // Nothing is filed or run, and the creature's statistics stay untouched.
  void TakeEffect(CActiveEffect* effect, uint8_t, bool, bool) override {
    taken.push_back({effect->m_opcode, effect->m_timing, effect->m_duration, effect->m_param2});
    delete effect;
  }
  std::vector<std::vector<uint32_t>> taken;
};

// Sets up an enemy that meets every condition of the rule: hostile, seen, in an area with a battle
// going on, and with the option at 2. Each test then takes away what it wants to examine.
struct SurplusTest : PartyTest {
  SurplusTest() {
    enemy = std::make_unique<IntakeSprite>();
    int32_t id = -1;
    CObjectRegistry::Add(id, enemy.get());
    enemy->m_id = id;
    enemy->m_liveTypeAI.m_EnemyAlly = enemy->m_fileSpec.m_EnemyAlly = 255;
    enemy->AddToArea(w.b.area.get(), {200, 200}, 0, 0);
    enemy->m_revealCountdown = 8;
    area().m_nBattleCountdown = 150;
    w.game.m_options.m_bSuperAtomicSpeedFightingAction = 2;
  }
  // The fixture holds this creature itself and not the world's creature list, so it has to leave
  // the area and the registry here, before it is deleted.
  ~SurplusTest() override {
    w.game.m_options.m_bSuperAtomicSpeedFightingAction = 0;
    enemy->RemoveFromArea();
    CObjectRegistry::Remove(enemy->m_id);
  }
  CGameArea& area() { return *w.b.area; }
  void Tallies(int32_t a, int32_t b, int32_t c, int32_t d) {
    // The accessors return references, so the tallies are written through them.
    area().EnemyTallyA() = a, area().EnemyTallyB() = b, area().EnemyTallyC() = c, area().EnemyTallyD() = d;
  }
  std::unique_ptr<IntakeSprite> enemy;
};

// B - C + A above the option's number slows the enemy (C + 1 and the two
// effects); the same sum at the number, or any missing battle condition,
// only counts it in D.
TEST_F(SurplusTest, EnemiesBeyondTheOptionsNumberAreSlowedAndTheRestCounted) {
  struct Case {
    const char* name;
    int32_t a, b, c, limit, battle, stat198;
    bool slowed;
  };
  const Case cases[] = {
      {"one too many", 2, 3, 2, 2, 150, 0, true},   // 3 - 2 + 2 = 3 > 2
      {"exactly the number", 2, 2, 2, 2, 150, 0, false},
      {"C taken away", 1, 3, 1, 2, 150, 0, true},    // 3 - 1 + 1 = 3
      {"A counted", 0, 3, 1, 2, 150, 0, false},      // 3 - 1 + 0 = 2
      {"option 0 only counts", 9, 9, 0, 0, 150, 0, false},
      {"no battle", 9, 9, 0, 2, 0, 0, false},
      {"statistic 198 exempts", 9, 9, 0, 2, 150, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    enemy->taken.clear();
    // D starts at 5 and not at 0: it must read 6 when the enemy is merely counted and stay at 5
    // when it is slowed.
    Tallies(k.a, k.b, k.c, 5);
    w.game.m_options.m_bSuperAtomicSpeedFightingAction = k.limit;
    area().m_nBattleCountdown = k.battle;
    enemy->m_derivedStats.SetStat(198, k.stat198);
    enemy->ApplyEnemySurplusRule();
    EXPECT_EQ(area().EnemyTallyC(), k.c + (k.slowed ? 1 : 0));
    EXPECT_EQ(area().EnemyTallyD(), k.slowed ? 5 : 6);
    EXPECT_EQ(area().EnemyTallyA(), k.a);
    EXPECT_EQ(area().EnemyTallyB(), k.b);
    if (k.slowed) {
      // Each entry is opcode, timing, duration and parameter 2, in the order the effects arrive:
      // 213 for a duration of 4, then 312 for 6.
      const std::vector<std::vector<uint32_t>> both = {{213, 0, 4, 1}, {312, 0, 6, 1}};
      EXPECT_EQ(enemy->taken, both);
    } else {
      EXPECT_TRUE(enemy->taken.empty());
    }
  }
}

TEST_F(SurplusTest, OnlySeenLivingEnemiesOutsideThePartyTakePart) {
  struct Case {
    const char* name;
    void (*set)(IntakeSprite&);
  };
  const Case cases[] = {
      {"EA 199", [](IntakeSprite& c) { c.m_liveTypeAI.m_EnemyAlly = 199; }},
      {"not seen", [](IntakeSprite& c) { c.m_revealCountdown = 0; }},
      {"gender 6", [](IntakeSprite& c) { c.m_liveTypeAI.m_Gender = 6; }},
      {"gender 9", [](IntakeSprite& c) { c.m_liveTypeAI.m_Gender = 9; }},
      {"dead", [](IntakeSprite& c) { c.m_derivedStats.m_nState |= 0x800; }},
      {"no area", [](IntakeSprite& c) { c.RemoveFromArea(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // With B at 9 the sum is 9 against a limit of 2, so the enemy would be slowed if the condition
    // under test did not exclude it.
    Tallies(0, 9, 0, 0);
    k.set(*enemy);
    enemy->ApplyEnemySurplusRule();
    // Excluded means neither slowed nor counted: C and D both stay at 0, unlike the enemies of the
    // previous test, which at least raise D.
    EXPECT_EQ(area().EnemyTallyC() + area().EnemyTallyD(), 0);
    EXPECT_TRUE(enemy->taken.empty());
    // One creature serves every case, so each field that a case may have changed is put back, and
    // it is returned to the area if it was taken out.
    enemy->m_liveTypeAI.m_EnemyAlly = 255;
    enemy->m_liveTypeAI.m_Gender = 0;
    enemy->m_revealCountdown = 8;
    enemy->m_derivedStats.m_nState = 0;
    if (enemy->m_pArea == nullptr) enemy->AddToArea(w.b.area.get(), {200, 200}, 0, 0);
  }
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = enemy->m_id;
  w.game.m_nPartySize = 1;
  enemy->ApplyEnemySurplusRule();
  EXPECT_EQ(area().EnemyTallyC() + area().EnemyTallyD(), 0);
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
  // Gender 8 is an enemy like any other.
  enemy->m_liveTypeAI.m_Gender = 8;
  enemy->ApplyEnemySurplusRule();
  // The tallies are still those of the last case, B at 9 and the rest 0, so the enemy is over the
  // limit and C goes from 0 to 1.
  EXPECT_EQ(area().EnemyTallyC(), 1);
}

TEST_F(SurplusTest, AnEveryFrameEnemyCountsOnlyOnFramesOfItsIdsParity) {
  TestAppHost host;
  // Without a mask the creature is updated on every frame, so the rule itself has to skip every
  // other one or count it twice.
  enemy->m_updateMask = 0;
  for (uint32_t frame : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(frame);
    host.frameCounter = frame;
    // All zero keeps the sum within the limit, so a frame that takes part shows up in D alone.
    Tallies(0, 0, 0, 0);
    enemy->ApplyEnemySurplusRule();
    EXPECT_EQ(area().EnemyTallyD(), (frame & 1) == (uint32_t(enemy->m_id) & 1) ? 1 : 0);
  }
  // With the usual mask the area already chose the frame.
  enemy->m_updateMask = CAreaObject::kEverySecondFrame;
  // A frame of the other parity than the ID, which the rule would have skipped with a mask of 0.
  host.frameCounter = uint32_t(enemy->m_id) + 1;
  enemy->ApplyEnemySurplusRule();
  EXPECT_EQ(area().EnemyTallyD(), 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

struct LinkTest : PartyTest {
  LinkTest() {
    binder = Make();
    bound = Make();
    // Statistic 138 of the binder holds the ID of the creature it is linked to; statistic 139, set
    // by each test, selects the kind of link.
    binder->m_derivedStats.SetStat(138, bound->m_id);
  }
  // The shimmer messages posted for the bound creature (selector 2, value 1).
  int ShimmersPosted() const {
    int n = 0;
    for (const auto& m : w.queue.pending)
      if (auto* f = dynamic_cast<CNetMessageSetSpriteFlag*>(m.get()))
        n += f->m_targetId == bound->m_id && f->m_code == 2 && f->m_on == 1;
    return n;
  }
  StateSprite* binder = nullptr;
  StateSprite* bound = nullptr;
};

// Kind 1 makes the bound creature shimmer: the message goes out unless
// both its shimmer byte and the effects' mark are already set.
TEST_F(LinkTest, KindOneShimmersTheBoundCreatureAndResendsUntilBothMarksHold) {
  binder->m_derivedStats.SetStat(139, 1);
  struct Case {
    uint8_t shimmer;
    int32_t mark;
    int posted;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << int(k.shimmer) << " " << k.mark);
    // Messages, marks and state start afresh in each case, since both creatures are shared by all
    // four.
    w.queue.pending.clear();
    bound->m_bShimmer = k.shimmer;
    bound->m_bLinkShimmerMark = k.mark;
    bound->m_derivedStats.m_nState = 0;
    binder->UpdateControlLink();
    EXPECT_EQ(ShimmersPosted(), k.posted);
    // These hold in every case, also in the one that posts nothing: the link is written into the
    // bound creature directly, and the message is an addition to that.
    EXPECT_EQ(bound->m_derivedStats.GetStat(140), 1);
    EXPECT_EQ(bound->m_derivedStats.m_nState, 0x400000u);
    EXPECT_EQ(bound->m_bShimmer, 1);
  }
}

TEST_F(LinkTest, KindTwoHoldsTheBoundCreatureUnlessItsHoldMarkMakesTheBinderStop) {
  binder->m_derivedStats.SetStat(139, 2);
  binder->UpdateControlLink();
  // The bound creature remembers its binder by ID in statistic 141, and is held by statistic 58,
  // state 0x20 and overlay 77 together.
  EXPECT_EQ(bound->m_derivedStats.GetStat(141), binder->m_id);
  EXPECT_EQ(bound->m_derivedStats.GetStat(58), 1);
  EXPECT_EQ(bound->m_derivedStats.m_nState & 0x20, 0x20u);
  EXPECT_NE(bound->HasStateOverlay(77), 0);
  EXPECT_EQ(binder->m_bStopRequested, 0);

  StateSprite* other = Make();
  binder->m_derivedStats.SetStat(138, other->m_id);
  // The mark makes the hold fail. The link is still recorded in statistics 140 and 141, but
  // nothing holds the creature, and the binder is asked to stop.
  other->m_bLinkHoldMark = 1;
  binder->UpdateControlLink();
  EXPECT_EQ(other->m_derivedStats.GetStat(140), 2);
  EXPECT_EQ(other->m_derivedStats.GetStat(141), binder->m_id);
  EXPECT_EQ(other->m_derivedStats.GetStat(58), 0);
  EXPECT_EQ(other->HasStateOverlay(77), 0);
  EXPECT_EQ(binder->m_bStopRequested, 1);
  EXPECT_EQ(other->m_bRefreshRequested, 1);
  EXPECT_EQ(ShimmersPosted(), 0);
}

TEST_F(LinkTest, ADeadBinderReleasesAndAMissingLinkIsPassedOver) {
  binder->m_derivedStats.SetStat(139, 2);
  // Written by hand to stand for a link already in force, so that the 0 expected below is a real
  // change.
  bound->m_derivedStats.SetStat(140, 2);
  binder->m_derivedStats.m_nState |= 0x800;
  binder->UpdateControlLink();
  EXPECT_EQ(bound->m_derivedStats.GetStat(140), 0);
  EXPECT_EQ(bound->m_derivedStats.GetStat(58), 0);
  // A release works in both directions: the binder is asked to stop and the creature set free is
  // asked to refresh.
  EXPECT_EQ(binder->m_bStopRequested, 1);
  EXPECT_EQ(bound->m_bRefreshRequested, 1);
  // Statistic 138 of -1, or an ID that no longer resolves, touches nothing.
  binder->m_derivedStats.m_nState = 0;
  // Put back to 0, because the release above had set it and the next checks expect it to stay
  // untouched.
  binder->m_bStopRequested = 0;
  for (int32_t id : {-1, 30000}) {
    SCOPED_TRACE(id);
    binder->m_derivedStats.SetStat(138, id);
    binder->UpdateControlLink();
    EXPECT_EQ(binder->m_bStopRequested, 0);
  }
}

// In a session the binder goes to the player of the bound member's portrait
// slot when another machine controls that member.
TEST_F(LinkTest, ABinderFollowsTheControllerOfABoundMemberElsewhere) {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = 1;
  services.session = &session;
  services.handler = &handler;
  // Installed again after session and handler have been added to the services.
  SetGameServicesForTest(&services);
  StateSprite* member = Member();
  binder->m_derivedStats.SetStat(138, member->m_id);
  // The member is the first of the party and sits in slot 0, whose owner is player 7. The binder
  // is handed to that player.
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 7);
  for (int32_t owner : {1, 7}) {
    SCOPED_TRACE(owner);
    handler.m_sent.clear();
    // Player 1 is this machine, so the member is controlled here and nothing is sent; with 7 the
    // control of the binder is given away.
    member->m_remotePlayerId = owner;
    binder->UpdateControlLink();
    const std::vector<std::string> expected =
        owner == 1 ? std::vector<std::string>{} : std::vector<std::string>{"give control 7 " + std::to_string(binder->m_id)};
    EXPECT_EQ(handler.m_sent, expected);
  }
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 0);
  // Session and handler are locals of this test, so the services let go of them before they are
  // destroyed.
  services.session = nullptr;
  services.handler = nullptr;
  SetGameServicesForTest(&services);
}

// The sleeping pose follows live bit 0x1 after the state refresh.
TEST_F(PartyTest, ASleeperLiesDownAndAnAwakeCreatureStandsUpUnlessItsPoseIsLocked) {
  StateSprite* c = Make();
  // Counts the messages for this creature by sequence number: 16 goes with lying down, 1 with
  // standing up.
  auto sequences = [&](uint8_t sequence) {
    int n = 0;
    for (const auto& m : w.queue.pending)
      if (auto* s = dynamic_cast<CNetMessageSetSequence*>(m.get())) n += s->m_targetId == c->m_id && s->m_sequence == sequence;
    return n;
  };
  // The position 100,100 falls into search cell 6,8. Its occupancy is noted while the creature
  // stands, for comparison after each change of pose.
  const uint8_t standing = w.Occupancy(100 / 16, 100 / 12);
  c->m_derivedStats.m_nState = 0x1;
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 1);
  EXPECT_EQ(sequences(16), 1);
  // The message is only queued and not run, so the sequence it would set is entered by hand.
  c->m_nSequence = 16;
  c->UpdateSleepPose();  // already lying: no second message
  EXPECT_EQ(sequences(16), 1);
  EXPECT_EQ(w.Occupancy(100 / 16, 100 / 12), standing);  // a living sleeper keeps its footprint

  c->m_derivedStats.m_nState = 0;
  // The lock keeps the creature in the draw list of the lying, yet the message to stand up is
  // already posted. Once the lock is gone the list changes and the message goes out a second time.
  c->m_bPoseLock = 1;
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 1);
  EXPECT_EQ(sequences(1), 1);
  c->m_bPoseLock = 0;
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 0);
  EXPECT_EQ(c->m_derivedStats.m_nState, 0u);
  EXPECT_EQ(sequences(1), 2);
  EXPECT_EQ(w.Occupancy(100 / 16, 100 / 12), standing);
  c->UpdateSleepPose();  // standing already: nothing
  EXPECT_EQ(sequences(1), 2);
}

TEST_F(PartyTest, ASleeperStaysUpWhileItsLyingCountdownRunsOrFlag249IsSet) {
  StateSprite* c = Make();
  c->m_derivedStats.m_nState = 0x1;
  // Index 1 is the countdown of draw list 1, the one for lying creatures; as long as it runs, the
  // creature may not move there.
  c->m_nDrawLayerCountdowns[1] = 1;
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 0);
  c->m_nDrawLayerCountdowns[1] = 0;
  c->m_derivedStats.SetFlag256(249, true);
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 0);
  // Neither obstacle lets a message out, so the other machines are not told of a pose that was not
  // taken.
  EXPECT_EQ(w.queue.pending.size(), 0u);
  c->m_derivedStats.SetFlag256(249, false);
  // The sleep state was on all the time; with both obstacles gone the same call lays the creature
  // down.
  c->UpdateSleepPose();
  EXPECT_EQ(c->m_drawListKind, 1);
}

}  // namespace
}  // namespace vortan::testing
