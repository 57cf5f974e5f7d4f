// The upper-range effects on world state, memorised spells, granted abilities and speech, and the lists they leave in the statistics.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "area/MapNotes.h"
#include "area/effects/EffectWorld.h"
#include "creature/CreatureFile.h"
#include "creature/StateFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/TimedSubEffects.h"
#include "framework/resources/KeyFile.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "game/GameStateMessages.h"
#include "game/GameVariables.h"
#include "game/NewGameMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessageSetVariable.h"
#include "net/messages/PendingMessages.h"
#include "rules/records/CItemInstance.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Sets up one creature in an area whose messages are captured, then runs single effects on it and
// checks where their results land: the creature and its derived statistics, the game state, or the
// queue of pending messages. Most tests build an effect with Effect and call ApplyEffect directly,
// so no timing pass converts its duration or takes it away afterwards. Tests in which an effect
// must be found by another one or applied again by a rebuild hand it to the creature's list with
// Timed. After a call, m_bSpent tells an effect that has ended itself from one that goes on.
struct UpperWorld : StateWorld {
  UpperWorld() {
    game.m_worldTimer.m_gameTime = kNow;
    creature = MakeState(200, 120);
    b.area->m_pMessageQueue = &queue;
  }
  // The duration is an absolute game time, not a length: 9000 + 300 = 9300 leaves 300 ticks, which
  // at 15 ticks a second is 20 seconds. Tests that expect 300 ticks or 20 seconds rest on this
  // sum. The caller owns the effect until it passes it to Timed.
  std::unique_ptr<CActiveEffect> Effect(uint16_t opcode, uint32_t p1 = 0, uint32_t p2 = 0) const {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = p1, e->m_param2 = p2;
    e->m_duration = kNow + 300;
    return e;
  }
  // Files the effect in the creature's timed list (which owns it).
  CActiveEffect* Timed(std::unique_ptr<CActiveEffect> e) {
    // Ownership moves to the list here, so the returned pointer is for looking only and is good as
    // long as the effect exists. A test that takes the effect out of the list again has to delete
    // it itself.
    CActiveEffect* raw = e.release();
    creature->m_timedEffects.AddTail(raw);
    return raw;
  }
  // Gathers by dynamic type and leaves the queue as it is, so a later call returns the earlier
  // messages again followed by the new ones. Counts therefore add up over a test. The pointers
  // belong to the queue and must not outlive its entries.
  template <class M>
  std::vector<M*> All() {
    std::vector<M*> out;
    for (auto& m : queue.pending)
      if (auto* found = dynamic_cast<M*>(m.get())) out.push_back(found);
    return out;
  }
  // A memorised wizard level with the entries' available flags.
  void Memorize(int level, std::initializer_list<bool> available, const char* prefix = "SPWI") {
    // Levels count from 1 and the array from 0. An existing record is kept, so a second call for
    // the same level appends spells instead of replacing them.
    auto& record = creature->m_memorizationWizard[level - 1];
    if (!record) record = std::make_unique<CCreatureFileMemorizedSpellLevel>();
    int n = 0;
    for (bool on : available) {
      CCreatureFileMemorizedSpell s;
      // Level 9 with two entries gives SPWI900 and SPWI901. The copy is capped at 8 bytes because
      // the field holds no more than a resource name.
      const std::string name = prefix + std::to_string(level) + "0" + std::to_string(n++);
      std::memcpy(s.m_spell, name.data(), std::min<size_t>(8, name.size()));
      s.m_flags = on ? 1 : 0;
      record->m_spells.push_back(s);
    }
  }
  // Lists the available bit of the level's spells in list order, 1 for available and 0 for used.
  // The level's record is dereferenced unchecked, so Memorize must have made it first.
  std::vector<uint32_t> Flags(int level) const {
    std::vector<uint32_t> out;
    for (const auto& s : creature->m_memorizationWizard[level - 1]->m_spells) out.push_back(s.m_flags & 1);
    return out;
  }
  static constexpr uint32_t kNow = 9000;
  StateCreature* creature;
};

// ---- Variables, the cutscene and the world messages

TEST(EffectWorldState, VariableNamesJoinTheThreeResourcesAndANewOneIsMadeAtOnce) {
  UpperWorld w;
  // Parameter 1 is the value and parameter 2 the mode. The mode is set to 1 on purpose, so that
  // the flag 0 expected in the first message cannot have come from it.
  auto e = w.Effect(265, 7, 1);
  e->m_resource = CResRef("AB"), e->m_resource2 = CResRef("CD"), e->m_resource3 = CResRef("EF");
  e->ApplyEffect(*w.creature);
  EXPECT_TRUE(e->m_bSpent);
  // The variable is looked up without delivering any message, so finding it with the value 7
  // proves that the effect itself made it.
  CGameVariable* made = w.game.m_variables.FindVariable("ABCDEF");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_intValue, 7);
  auto sent = w.All<CNetMessageSetVariable>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->m_scope, "GLOBAL");
  EXPECT_EQ(sent[0]->m_name, "ABCDEF");
  EXPECT_EQ(sent[0]->m_value, 7);
  // The first message always sets, whatever parameter 2 asks.
  EXPECT_EQ(sent[0]->m_flag, 0);

  // Found now: the mode byte is parameter 2's low byte.
  auto again = w.Effect(265, 3, 0x101);
  // The same three parts join to ABCDEF again, which now exists, so this run takes the other path.
  // Of 0x101 the low byte 1 reaches the message as its flag, and the value 3 waits in the message
  // while the variable still reads 7.
  again->m_resource = e->m_resource, again->m_resource2 = e->m_resource2, again->m_resource3 = e->m_resource3;
  again->ApplyEffect(*w.creature);
  sent = w.All<CNetMessageSetVariable>();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]->m_flag, 1);
  EXPECT_EQ(made->m_intValue, 7) << "the existing variable changes through the message";
}

TEST(EffectWorldState, AFullNamePartIsReadWithinItsField) {
  UpperWorld w;
  auto e = w.Effect(309, 5, 0);
  // Eight characters fill the whole field and leave no room for a terminating zero. A reader that
  // looked for one would run on into whatever follows, and the joined name would not be LONGNAMEX.
  const uint8_t full[8] = {'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E'};
  e->m_resource = CResRef(full);
  e->m_resource2 = CResRef("X");
  e->ApplyEffect(*w.creature);
  ASSERT_NE(w.creature->m_pLocalVariables, nullptr);
  EXPECT_NE(w.creature->m_pLocalVariables->FindVariable("LONGNAMEX"), nullptr);
  // This opcode writes to the creature's own variables, so the same name must stay unknown among
  // the game's. The message says so too, with the scope LOCALS in place of GLOBAL.
  EXPECT_EQ(w.game.m_variables.FindVariable("LONGNAMEX"), nullptr);
  auto sent = w.All<CNetMessageSetVariable>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->m_scope, "LOCALS");
  EXPECT_EQ(sent[0]->m_name, "LONGNAMEX");
}

TEST(EffectWorldState, ACutsceneStoresTheLeadersPlaceAndQueuesItsScriptOnlyOutsideACutscene) {
  for (int32_t mode : {CMerGame::kModeNormal, CMerGame::kModeCutscene, CMerGame::kModeCutscene2}) {
    UpperWorld w;
    // Puts the creature in the first character slot, which makes it the leader. The saved place is
    // then its own position, 200 by 120 in TESTAREA.
    w.game.m_characterSlots[0] = w.creature->m_id;
    w.game.m_nInteractionMode = mode;
    auto e = w.Effect(298);
    e->ApplyEffect(*w.creature);
    // The effect ends in all three modes, also when a cutscene already runs and nothing is queued
    // or saved.
    EXPECT_TRUE(e->m_bSpent);
    const bool starts = mode == CMerGame::kModeNormal;
    EXPECT_EQ(w.All<CNetMessageCutsceneMode>().size(), starts ? 1u : 0u) << mode;
    EXPECT_EQ(w.game.m_savedLocations2.GetCount(), starts ? 1 : 0) << mode;
    auto actions = w.All<CNetMessageAddAction>();
    ASSERT_EQ(actions.size(), starts ? 1u : 0u) << mode;
    // In the two cutscene modes there is no message and no saved location, so the indexing below
    // would reach into empty lists.
    if (!starts) continue;
    EXPECT_EQ(w.All<CNetMessageCutsceneMode>()[0]->m_flag, 1);
    auto* saved = static_cast<SavedLocation*>(w.game.m_savedLocations2.GetHead());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved->area), 8), std::string("TESTAREA"));
    EXPECT_EQ(saved->x, 200);
    EXPECT_EQ(saved->y, 120);
    EXPECT_EQ(actions[0]->m_targetId, w.creature->m_id);
    EXPECT_EQ(actions[0]->m_action.m_id, 120);
    EXPECT_STREQ(actions[0]->m_action.m_string1.GetString(), "cut250a");
    EXPECT_EQ(actions[0]->m_action.m_flags & 1, 1);
    w.game.m_characterSlots[0] = -1;
  }
}

TEST(EffectWorldState, ShakeTimeStopAndAreaTableCarryTheirFields) {
  // Parameter 2 = 1 turns only the vertical amplitude round, while 0 and 2 leave both alike. The
  // amplitude is the low byte of parameter 1 read as signed: 0x1FC keeps 0xFC, which is -4.
  const struct {
    uint32_t p1, p2;
    int16_t x, y;
  } shakes[] = {{4, 1, 4, -4}, {4, 0, 4, 4}, {4, 2, 4, 4}, {0x1FC, 0, -4, -4}};
  for (const auto& s : shakes) {
    UpperWorld w;
    auto e = w.Effect(269, s.p1, s.p2);
    // Leaves 0x10005 ticks, one more bit than the message's duration holds, so 0x10000 falls away
    // and 5 remains.
    e->m_duration = UpperWorld::kNow + 0x10005;
    e->ApplyEffect(*w.creature);
    auto sent = w.All<CNetMessageScreenShake>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->m_amplitudeX, s.x);
    EXPECT_EQ(sent[0]->m_amplitudeY, s.y);
    EXPECT_EQ(sent[0]->m_duration, 5) << "the low 16 bits of the ticks left";
  }
  UpperWorld w;
  w.Effect(231)->ApplyEffect(*w.creature);
  auto table = w.Effect(273);
  table->m_resource = CResRef("MYTABLE");
  table->ApplyEffect(*w.creature);
  auto stops = w.All<CNetMessageTimeStop>();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0]->m_nTicks, 300u);
  EXPECT_EQ(stops[0]->m_targetId, w.creature->m_id);
  auto tables = w.All<CNetMessageAreaTable>();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_TRUE(tables[0]->m_area == "TESTAREA");
  EXPECT_TRUE(tables[0]->m_table == "MYTABLE");
}

// A note of the string reference at the effect's point, coloured by
// parameter 2; only for a creature in an area.
TEST(EffectWorldState, MapNoteStandsAtTheTargetPointWithItsColour) {
  UpperWorld w;
  auto e = w.Effect(253, 77, 3);
  e->m_targetPoint = CPoint(50, 60);
  e->ApplyEffect(*w.creature);
  EXPECT_TRUE(e->m_bSpent);
  // This creature stands in no area, so its note 78 has nowhere to go. The size check below allows
  // exactly one record and would notice a second one.
  TestCreature* away = w.Make(0, 0, 128, false);
  w.Effect(253, 78, 3)->ApplyEffect(*away);
  // There is room for four records although one is expected, so an unwanted extra note shows up as
  // a wrong size and does not overrun the buffer.
  uint8_t records[CMapNoteList::kRecordSize * 4] = {};
  uint32_t size = 0;
  w.b.area->m_mapNotes.WriteRecords(records, size);
  ASSERT_EQ(size, CMapNoteList::kRecordSize);
  // The records are raw bytes with the low byte first. Joining them by hand keeps the check
  // independent of the host's byte order and alignment.
  auto u16 = [&](size_t at) { return uint32_t(records[at] | (records[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  EXPECT_EQ(u16(CMapNoteList::kX), 50u);
  EXPECT_EQ(u16(CMapNoteList::kY), 60u);
  EXPECT_EQ(u32(CMapNoteList::kStrref), 77u);
  // 0x30001 carries the colour 3 in its upper 16 bits, and bit 0 is set beside it.
  EXPECT_EQ(u32(CMapNoteList::kFlags), 0x30001u);
}

// The area map is handed the creature, the ticks left and the mode byte,
// only for a creature standing in an area.
TEST(EffectWorldState, FarSightHandsTheMapTheCreatureTicksAndMode) {
  struct Hooks : GameScreenHooks {
    void StartMapTarget(int32_t creature, uint32_t ticks, uint8_t mode) override {
      calls.push_back({creature, int32_t(ticks), mode});
    }
    std::vector<std::array<int32_t, 3>> calls;
  } hooks;
  GameServices services;
  services.screens = &hooks;
  SetGameServicesForTest(&services);
  UpperWorld w;
  // The mode is the low byte of parameter 2, so 0x201 arrives as 1.
  auto e = w.Effect(239, 0, 0x201);
  e->ApplyEffect(*w.creature);
  EXPECT_TRUE(e->m_bSpent);
  TestCreature* away = w.Make(0, 0, 128, false);
  w.Effect(239)->ApplyEffect(*away);
  // The services and hooks are locals of this test, so the global pointer must be cleared before
  // they go. It happens ahead of the ASSERT below, which leaves the function at once when it
  // fails.
  SetGameServicesForTest(nullptr);
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0], (std::array<int32_t, 3>{w.creature->m_id, 300, 1}));
}

TEST(EffectWorldState, CountdownTakesTheSecondsLeftOrForeverAndItsFlags) {
  // The three flags come from separate fields: parameter 2 gives 1, parameter 1 gives 2 and
  // special gives 4. Any value but zero counts, so 9, 9, 9 gives 1 + 2 + 4 = 7. A permanent effect
  // has no end to count to and shows the largest signed number.
  const struct {
    uint32_t timing, p1, p2, special;
    int32_t countdown;
    uint32_t flags;
  } cases[] = {
      {CActiveEffect::kTimingPermanent, 0, 0, 0, 0x7FFFFFFF, 0},
      {CActiveEffect::kTimingSeconds, 0, 1, 0, 20, 1},
      {CActiveEffect::kTimingSeconds, 1, 0, 0, 20, 2},
      {CActiveEffect::kTimingSeconds, 0, 0, 1, 20, 4},
      {CActiveEffect::kTimingSeconds, 9, 9, 9, 20, 7},
  };
  for (const auto& c : cases) {
    UpperWorld w;
    auto e = w.Effect(365, c.p1, c.p2);
    e->m_timing = c.timing, e->m_special = c.special;
    EXPECT_EQ(e->ApplyEffect(*w.creature), 1u);
    // The effect stays in force, because taking the countdown back is the work of OnRemove, which
    // resets both fields to zero.
    EXPECT_FALSE(e->m_bSpent);
    EXPECT_EQ(w.creature->m_nEffectCountdown, c.countdown);
    EXPECT_EQ(w.creature->m_nEffectCountdownFlags, c.flags);
    e->OnRemove(*w.creature);
    EXPECT_EQ(w.creature->m_nEffectCountdown, 0);
    EXPECT_EQ(w.creature->m_nEffectCountdownFlags, 0u);
  }
}

TEST(EffectWorldState, AHoldingEffectKeepsTheEffectsBehindItFromEveryPass) {
  UpperWorld w;
  // Order matters: the holding effect is filed first, so the song behind it is what the pass must
  // not reach.
  CActiveEffect* hold = w.Timed(w.Effect(322));
  auto song = w.Effect(251);
  song->m_resource = CResRef("MYSONG");
  w.Timed(std::move(song));
  // Two rebuilds show that the hold is not used up by the first pass.
  for (int pass = 0; pass < 2; ++pass) {
    UpperWorld::Rebuild(*w.creature);
    EXPECT_FALSE(w.creature->m_derivedStats.m_songResource.IsValid()) << pass;
  }
  // RemoveAt only unlinks the effect, hence the delete after it. The song was held back and not
  // destroyed, so the next rebuild applies it.
  w.creature->m_timedEffects.RemoveAt(w.creature->m_timedEffects.Find(hold));
  delete hold;
  UpperWorld::Rebuild(*w.creature);
  EXPECT_TRUE(w.creature->m_derivedStats.m_songResource == "MYSONG");
}

// ---- Memorised spells and granted abilities

TEST(EffectUpperSpells, DrainingCountsFromTheTopLevelInListOrder) {
  UpperWorld w;
  w.Memorize(9, {true, true});
  w.Memorize(8, {true, true});
  w.Memorize(7, {true});
  // Three spells are to go: both of level 9, then the first of level 8. The count is used up
  // there, so the second spell of level 8 and all of level 7 stay available.
  w.Effect(244, 3)->ApplyEffect(*w.creature);
  EXPECT_EQ(w.Flags(9), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(w.Flags(8), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(w.Flags(7), (std::vector<uint32_t>{1}));
}

TEST(EffectUpperSpells, RestoringGivesBackOneSpellFromTheHighestLevelAllowed) {
  const struct {
    uint32_t p1, p2;
    std::vector<uint32_t> level9, level8;
  } cases[] = {
      {12, 0, {1, 0}, {0}},  // the top level is 9, one spell only
      {8, 0, {0, 0}, {1}},   // level 9 is above the top
      {12, 2, {0, 0}, {0}},  // neither book
  };
  for (const auto& c : cases) {
    UpperWorld w;
    w.Memorize(9, {false, false});
    w.Memorize(8, {false});
    // Gives both levels a nonzero effective count, without which restoring passes a level over.
    // The last case of this test leaves the count alone to show that refusal.
    for (int l : {8, 9}) w.creature->m_derivedStats.m_wizardMemorization[l - 1].m_countEffective = 2;
    auto e = w.Effect(261, c.p1, c.p2);
    e->ApplyEffect(*w.creature);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.Flags(9), c.level9) << c.p1 << " " << c.p2;
    EXPECT_EQ(w.Flags(8), c.level8) << c.p1 << " " << c.p2;
  }
  // A level whose memorisation record allows no spells gets nothing back.
  UpperWorld w;
  w.Memorize(9, {false});
  w.Effect(261, 9, 0)->ApplyEffect(*w.creature);
  EXPECT_EQ(w.Flags(9), (std::vector<uint32_t>{0}));
}

TEST(EffectUpperSpells, AGrantedAbilityFlagEndsASecondGrantAndRefusesIndexesOutsideTheSet) {
  UpperWorld w;
  auto first = w.Effect(335, 40);
  auto second = w.Effect(335, 40);
  EXPECT_EQ(first->ApplyEffect(*w.creature), 1u);
  EXPECT_FALSE(first->m_bSpent);
  // Taking effect clears the first-application mark. The refused second grant keeps its 1, which
  // tells the two apart even though both calls target flag 40.
  EXPECT_EQ(first->m_firstApplication, 0u);
  EXPECT_TRUE(w.creature->m_derivedStats.HasFlag256(40));
  second->ApplyEffect(*w.creature);
  EXPECT_TRUE(second->m_bSpent);
  EXPECT_EQ(second->m_firstApplication, 1u) << "the ended grant learns nothing";

  // Valid indexes run from 0 to 255. 256 is the first one past the set, and 0xFFFFFFFF would be -1
  // if read as signed and so pass a check of the upper bound alone.
  for (uint32_t bad : {0xFFFFFFFFu, 256u, 300u}) {
    UpperWorld v;
    // A full copy taken before the call, so that one changed bit in the flags is enough to fail
    // the comparison.
    const CCreatureStats before = v.creature->m_derivedStats;
    auto e = v.Effect(335, bad);
    e->ApplyEffect(*v.creature);
    EXPECT_TRUE(e->m_bSpent) << bad;
    EXPECT_EQ(std::memcmp(before.m_stateFlags, v.creature->m_derivedStats.m_stateFlags, sizeof before.m_stateFlags),
              0);
    EXPECT_EQ(v.creature->m_derivedStats.m_nClassNameLower, before.m_nClassNameLower);
  }
}

TEST(EffectUpperSpells, CountedVisualsAreNamedBySixCharactersAPartAndTheStep) {
  // The two cells exist, so the creature's composite takes both.
  for (const char* name : {"ABCDEF1B", "ABCDEF2B"})
    if (!dimmHasResource(name, 1000))
      RegisterResource(name, 1000, ReadFile(GeneratedFixtureDir("burst-ring") / "BURSTRNG.bam").value_or(Bytes{}));
  CRecordingEffectWorld effects;
  // Locals are destroyed in reverse order, so this runs after the inner block's world is gone and
  // before the recorder itself. The global pointer thus stays valid while the creature is torn
  // down, and is also cleared when an ASSERT leaves early.
  struct Restore {
    ~Restore() { SetEffectWorld(nullptr); }
  } restore;
  {
    UpperWorld w;
    SetEffectWorld(&effects);
    auto e = w.Effect(336, 2);
    // Two characters more than are used: ABCDEF is kept, then come the step and the letter B.
    // Parameter 1 = 2 asks for steps 1 and 2, giving ABCDEF1B and ABCDEF2B.
    e->m_resource = CResRef("ABCDEFGH");
    e->ApplyEffect(*w.creature);
    EXPECT_FALSE(e->m_bSpent);
    ASSERT_EQ(effects.creates.size(), 2u);
    EXPECT_EQ(effects.creates[0].resource, "ABCDEF1B");
    EXPECT_EQ(effects.creates[1].resource, "ABCDEF2B");
    // A dead creature shows none and the effect ends.
    w.creature->m_baseStats.SetU32(CCreatureFileHeader::kState, 0x800);
    auto dead = w.Effect(336, 2);
    dead->ApplyEffect(*w.creature);
    EXPECT_TRUE(dead->m_bSpent);
    EXPECT_EQ(effects.creates.size(), 2u);
  }
}

TEST(EffectUpperSpells, EndedGrantsTakeOneStepOffTheCountedVisuals) {
  UpperWorld w;
  CActiveEffect* visuals = w.Timed(w.Effect(336, 2));
  visuals->m_resource = CResRef("ABCDEFGH");
  auto grant = w.Effect(335, 7);
  // The grant was neither applied nor filed in the list. Its removal alone finds the visuals
  // effect among the creature's timed effects and lowers its parameter 1 from 2 to 1.
  grant->OnRemove(*w.creature);
  EXPECT_EQ(visuals->m_param1, 1u);
  EXPECT_EQ(w.creature->m_bRefreshRequested, 1);
  // With no step left the visuals end.
  grant->OnRemove(*w.creature);
  visuals->ApplyEffect(*w.creature);
  EXPECT_TRUE(visuals->m_bSpent);
}

TEST(EffectUpperSpells, SlowingPoisonSetsTheFactorAndSlowsOnlyByOneOrMore) {
  for (uint32_t factor : {0u, 2u}) {
    UpperWorld w;
    CActiveEffect* poison = w.Timed(w.Effect(25, 1, 0));
    // Starts at 5, which is neither factor tested, so the check below proves that the word was
    // overwritten, also by 0.
    poison->m_extraWord2 = 5;
    auto harm = std::make_unique<CSubEffectPeriodicHarm>();
    harm->m_type = 0, harm->m_total = 8, harm->m_period = 1;
    CSubEffectPeriodicHarm* raw = harm.get();
    w.creature->m_timedVisualEffects.push_back(std::move(harm));
    w.Effect(329, factor)->ApplyEffect(*w.creature);
    EXPECT_EQ(poison->m_extraWord2, factor);
    // Factor 2 halves the remaining harm from 8 to 4 and doubles the period from 1 to 2. Factor 0
    // is still stored in the effect but leaves the running harm alone, which also keeps a division
    // by zero out.
    EXPECT_EQ(raw->m_total, factor == 0 ? 8 : 4);
    EXPECT_EQ(raw->m_period, factor == 0 ? 1 : 2);
  }
}

TEST(EffectUpperSpells, TheSpeakerStartsLinesFromTwelveConsecutiveTexts) {
  UpperWorld w;
  auto starter = w.Effect(330, 0, 1);
  starter->m_firstApplication = 1;
  starter->ApplyEffect(*w.creature);
  EXPECT_FALSE(starter->m_bSpent);
  // The starter fills in the range itself: 12 texts from 24916 on, so the last one is 24927.
  // Parameter 2 = 1 marks the starter and 2 a line, as the effect it gives shows.
  EXPECT_EQ(starter->m_special, 12u);
  EXPECT_EQ(starter->m_extraWord1, 24916u);
  EXPECT_TRUE(w.creature->m_derivedStats.HasFlag256(255));
  ASSERT_EQ(w.creature->given.size(), 1u);
  EXPECT_EQ(w.creature->given[0][0], 330u);
  EXPECT_EQ(w.creature->given[0][2], 2u);
  // Once only.
  starter->ApplyEffect(*w.creature);
  EXPECT_EQ(w.creature->given.size(), 1u);

  // The lines: each says one of the twelve and gives the next one.
  for (int n = 0; n < 40; ++n) {
    auto line = w.Effect(330, 0, 2);
    // A line made here by hand needs the count and the first text that the starter would have
    // passed on.
    line->m_special = 12, line->m_extraWord1 = 24916;
    line->ApplyEffect(*w.creature);
    EXPECT_TRUE(line->m_bSpent);
  }
  auto said = w.All<CNetMessageDisplayTextRef>();
  ASSERT_EQ(said.size(), 40u);
  bool first = false, last = false;
  for (auto* m : said) {
    EXPECT_GE(m->m_text, 24916u);
    EXPECT_LT(m->m_text, 24916u + 12);
    EXPECT_EQ(m->m_textColour, 0xD7C8A0u);
    first |= m->m_text == 24916u;
    last |= m->m_text == 24916u + 11;
  }
  EXPECT_TRUE(first && last);
  // One effect given by the starter and one by each of the 40 lines. A line ends itself, so the
  // speech goes on only through the next line it gives.
  EXPECT_EQ(w.creature->given.size(), 41u);

  // Without the starter's flag a line ends without a word.
  w.creature->m_derivedStats.SetFlag256(255, false);
  auto silent = w.Effect(330, 0, 2);
  silent->ApplyEffect(*w.creature);
  EXPECT_TRUE(silent->m_bSpent);
  EXPECT_EQ(w.All<CNetMessageDisplayTextRef>().size(), 40u);
}

// Charges go from droppable magic items that are not critical, abilities
// of type 3 (or 0x103) only; a drop takes the first droppable item from
// the quick weapons with parameter 2 = 1, never a copy.
TEST(EffectUpperSpells, ItemChargesAndDropsChooseTheirItemsByFlags) {
  if (!dimmHasResource("E9CWAND", 1005))
    AttachItem("E9CWAND", R"({"type": 35, "flags": 68, "abilities": [{"type": 3, "max_charges": 9},
                                                                    {"type": 1, "max_charges": 9},
                                                                    {"type": 3, "type_high": 1, "max_charges": 9}]})");
  if (!dimmHasResource("E9CPLOT", 1005)) AttachItem("E9CPLOT", R"({"type": 35, "flags": 69, "abilities": [{"type": 3, "max_charges": 9}]})");
  if (!dimmHasResource("E9CPLAIN", 1005)) AttachItem("E9CPLAIN", R"({"type": 35, "flags": 4, "abilities": [{"type": 3, "max_charges": 9}]})");
  {
    UpperWorld w;
    auto& eq = w.creature->m_equipment;
    // The three abilities start with 5, 5 and 1 charges and parameter 1 takes 2. The first goes to
    // 3, the second is of type 1 and keeps 5, and the third, of type 0x103, stops at 0 instead of
    // wrapping round. The item itself stays in its slot.
    eq[15] = std::make_unique<CItemInstance>(CResRef("E9CWAND"), 5, 5, 1, 0, 0);
    // The plot item's flags are the wand's 68 plus 1, and that bit spares it. The plain item has
    // the 4 but lacks the 64, so it is not magic and keeps its charges as well.
    eq[16] = std::make_unique<CItemInstance>(CResRef("E9CPLOT"), 5, 0, 0, 0, 0);
    eq[17] = std::make_unique<CItemInstance>(CResRef("E9CPLAIN"), 5, 0, 0, 0, 0);
    auto e = w.Effect(243, 2);
    e->ApplyEffect(*w.creature);
    EXPECT_TRUE(e->m_bSpent);
    ASSERT_NE(eq[15], nullptr);
    EXPECT_EQ(eq[15]->GetUsageCount(0), 3);
    EXPECT_EQ(eq[15]->GetUsageCount(1), 5) << "an ability of another type keeps its charges";
    EXPECT_EQ(eq[15]->GetUsageCount(2), 0);
    ASSERT_NE(eq[16], nullptr);
    EXPECT_EQ(eq[16]->GetUsageCount(0), 5);
    ASSERT_NE(eq[17], nullptr);
    EXPECT_EQ(eq[17]->GetUsageCount(0), 5);
  }
  // With parameter 2 = 0 or 2 the search passes the critical item in slot 1 and drops slot 2. With
  // 1 it begins at slot 35, and moves on to 36 when 35 holds a copy.
  const struct {
    uint32_t p2;
    bool copyAt35;
    int dropped;  // the slot that leaves
  } drops[] = {{0, true, 2}, {2, false, 2}, {1, true, 36}, {1, false, 35}};
  for (const auto& d : drops) {
    UpperWorld w;
    auto& eq = w.creature->m_equipment;
    eq[1] = std::make_unique<CItemInstance>(CResRef("E9CPLOT"), 1, 0, 0, 0, 0);
    eq[2] = std::make_unique<CItemInstance>(CResRef("E9CPLAIN"), 1, 0, 0, 0, 0);
    eq[35] = std::make_unique<CItemInstance>(CResRef("E9CPLAIN"), 1, 0, 0, 0, 0);
    // The copy mark is a flag of this one instance, not of the item's record, so the same item in
    // slot 2 can still be dropped.
    if (d.copyAt35) eq[35]->SetFlags(0x8);
    eq[36] = std::make_unique<CItemInstance>(CResRef("E9CWAND"), 1, 0, 0, 0, 0);
    w.Effect(264, 0, d.p2)->ApplyEffect(*w.creature);
    // Compares all four slots, so a second item leaving, or the wrong one, fails as surely as
    // none.
    for (int slot : {1, 2, 35, 36}) EXPECT_EQ(eq[slot] == nullptr, slot == d.dropped) << d.p2 << " slot " << slot;
  }
}

// ---- Lists of the statistics

TEST(EffectHitLists, ProtectionUnderAConditionEndsWhenItFails) {
  UpperWorld w;
  // The value -1 in the row stands for the effect's parameter 1, here 20, and parameter 2 = 0
  // picks row R0. The condition holds at 20 hit points and fails at 19.
  w.Table(RuleTable::SPLPROT, "2DA V1.0\n0\n STAT VALUE RELATION\nR0 0x0 -1 1\n");
  w.creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
  CActiveEffect* e = w.Timed(w.Effect(318, 20, 0));
  e->m_resource = CResRef("SPWI101");
  UpperWorld::Rebuild(*w.creature);
  ASSERT_EQ(w.creature->m_derivedStats.m_resRefGuards206.size(), 1u);
  EXPECT_TRUE(w.creature->m_derivedStats.m_resRefGuards206[0].name == "SPWI101");
  EXPECT_EQ(w.creature->m_derivedStats.m_resRefGuards206[0].active, 1u);
  EXPECT_FALSE(e->m_bSpent);
  w.creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 19);
  UpperWorld::Rebuild(*w.creature);
  EXPECT_TRUE(w.creature->m_derivedStats.m_resRefGuards206.empty());
  // Either outcome is accepted: the pass may have taken the ended effect out already, or left it
  // in the list marked as spent. The order of the two tests matters, since e may be gone once the
  // list is empty.
  EXPECT_TRUE(w.creature->m_timedEffects.IsEmpty() || e->m_bSpent);
}

TEST(EffectHitLists, WeaponConditionsTakeTheirMasksAndBonusByParameter2) {
  // With parameter 2 = 0 the bonus is parameter 1, and the mask 64 is set only when that is not
  // zero. The other rows have parameter 1 = 0, so their -1 comes from the kind of condition
  // itself.
  const struct {
    uint32_t p1, p2;
    uint32_t mask1, mask2;
    int32_t bonus;
  } cases[] = {{3, 0, 64, 0, 3}, {0, 0, 0, 0, 0}, {0, 1, 64, 64, -1}, {0, 5, 0, 256, 0},
               {0, 11, 0, 512, -1}, {0, 12, 0, 0, 0}};
  for (const auto& c : cases) {
    UpperWorld w;
    auto e = w.Effect(345, c.p1, c.p2);
    // Extra word 1 = 2 becomes the selector 9. Of extra word 2 the upper 0x10000 is dropped, which
    // leaves the value 7.
    e->m_extraWord1 = 2, e->m_extraWord2 = 0x10007;
    e->ApplyEffect(*w.creature);
    ASSERT_EQ(w.creature->m_derivedStats.m_creatureTypeConditions.size(), 1u);
    const auto& entry = w.creature->m_derivedStats.m_creatureTypeConditions[0];
    EXPECT_EQ(entry.mask1, c.mask1) << c.p2;
    EXPECT_EQ(entry.mask2, c.mask2) << c.p2;
    EXPECT_EQ(entry.bonus, c.bonus) << c.p2;
    EXPECT_EQ(entry.selector, 9);
    EXPECT_EQ(entry.value, 7);
  }
  // Opcode 344: the type pattern of parameter 2, no masks, the bonus from
  // special.
  {
    UpperWorld w;
    // Pattern 4 matches by race, so parameter 1 = 5 must arrive in the race field.
    auto e = w.Effect(344, 5, 4);
    e->m_special = 3;
    e->ApplyEffect(*w.creature);
    ASSERT_EQ(w.creature->m_derivedStats.m_creatureTypeConditions.size(), 1u);
    const auto& entry = w.creature->m_derivedStats.m_creatureTypeConditions[0];
    EXPECT_EQ(entry.spec.m_Race, 5);
    EXPECT_EQ(entry.mask1 | entry.mask2, 0u);
    EXPECT_EQ(entry.bonus, 3);
  }
  // The selector from extra word 1, which special replaces when set.
  const struct {
    uint32_t extra, special;
    int32_t selector;
  } selectors[] = {{1, 0, CGameSprite::kSlotFist}, {3, 0, -1}, {0, 0, 0x55}, {1, 2, 9}};
  for (const auto& s : selectors) {
    UpperWorld w;
    auto e = w.Effect(345, 0, 5);
    // Extra word 1 = 0 passes the field 0x55 through as the selector. In the last row special = 2
    // wins over extra word 1 = 1 and gives 9, the same as extra word 1 = 2 above.
    e->m_extraWord1 = s.extra, e->m_special = s.special, e->m_reserved9C = 0x55;
    e->ApplyEffect(*w.creature);
    EXPECT_EQ(w.creature->m_derivedStats.m_creatureTypeConditions.at(0).selector, s.selector) << s.extra;
  }
}

TEST(EffectHitLists, ResourceConditionsByOpcode) {
  // Opcodes 301 and 362 carry an amount and no name, 341 and 361 a name and no amount. Kind is 1
  // for 361 and 362. Parameter 2 = 1 takes the reference 0x44, otherwise it is -1.
  const struct {
    uint16_t opcode;
    uint32_t p2;
    bool named;
    uint32_t kind;
    int32_t reference, amount;
  } cases[] = {{301, 0, false, 0, -1, 6}, {301, 1, false, 0, 0x44, 6}, {341, 0, true, 0, -1, 0},
               {361, 1, true, 1, 0x44, 0},  {362, 0, false, 1, -1, 6}};
  for (const auto& c : cases) {
    UpperWorld w;
    auto e = w.Effect(c.opcode, 6, c.p2);
    // Fills every source field whatever the opcode, so that a field the opcode should ignore would
    // show up in the entry.
    e->m_resource = CResRef("SPCL123"), e->m_reserved9C = 0x44, e->m_special = 3, e->m_extraWord1 = 8;
    e->ApplyEffect(*w.creature);
    ASSERT_EQ(w.creature->m_derivedStats.m_resourceConditions.size(), 1u) << c.opcode;
    const auto& entry = w.creature->m_derivedStats.m_resourceConditions[0];
    EXPECT_EQ(entry.name.IsValid(), c.named) << c.opcode;
    EXPECT_EQ(entry.kind, c.kind) << c.opcode;
    EXPECT_EQ(entry.reference, c.reference) << c.opcode;
    EXPECT_EQ(entry.amount, c.amount) << c.opcode;
    EXPECT_EQ(entry.special, 3u);
    EXPECT_EQ(entry.extra, 8u);
  }
}

TEST(EffectHitLists, HitEffectsImmunitiesAndTypeBonusesFillTheirLists) {
  UpperWorld w;
  auto missing = w.Effect(248);
  // No such resource exists, so there is nothing to copy. The effect still answers 1 and goes on,
  // with the list left empty.
  missing->m_resource = CResRef("NOSUCHEF");
  EXPECT_EQ(missing->ApplyEffect(*w.creature), 1u);
  EXPECT_FALSE(missing->m_bSpent);
  EXPECT_EQ(w.creature->m_derivedStats.m_effectCopies248.Items().size(), 0u);

  // Blocks text effects, opcode 139, by their string reference in parameter 1. The visual one
  // below blocks opcode 215 by its resource name. Both entries land in the same list.
  w.Effect(267, 0x1234)->ApplyEffect(*w.creature);
  auto visual = w.Effect(296);
  visual->m_resource = CResRef("SPFLASH");
  visual->ApplyEffect(*w.creature);
  const auto& immune = w.creature->m_derivedStats.m_effectImmunities;
  std::unique_ptr<CActiveEffect> text(NewEffect(139)), otherText(NewEffect(139)), flash(NewEffect(215));
  text->m_param1 = 0x1234, otherText->m_param1 = 0x1235, flash->m_resource = CResRef("SPFLASH");
  // Not the bare entry itself: only the match flags can catch these.
  text->m_param2 = otherText->m_param2 = flash->m_param1 = 1;
  EXPECT_NE(FindMatchingEffect(immune, *text), nullptr);
  EXPECT_EQ(FindMatchingEffect(immune, *otherText), nullptr);
  EXPECT_NE(FindMatchingEffect(immune, *flash), nullptr);
  flash->m_resource = CResRef("SPOTHER");
  EXPECT_EQ(FindMatchingEffect(immune, *flash), nullptr);

  // The same parameter 1 = 7 goes to the race with pattern 4 and to the class with 5. Pattern 9
  // sets neither, yet still adds an entry with the same value.
  const struct {
    uint32_t p2;
    uint8_t race, cls;
  } bonuses[] = {{4, 7, 0}, {5, 0, 7}, {9, 0, 0}};
  for (const auto& b : bonuses) {
    UpperWorld v;
    v.Effect(219, 7, b.p2)->ApplyEffect(*v.creature);
    ASSERT_EQ(v.creature->m_derivedStats.m_specifierBonuses.size(), 1u);
    const auto& entry = v.creature->m_derivedStats.m_specifierBonuses[0];
    EXPECT_EQ(entry.value, 2);
    EXPECT_EQ(entry.spec.m_Race, b.race) << b.p2;
    EXPECT_EQ(entry.spec.m_Class, b.cls) << b.p2;
  }
}

}  // namespace
}  // namespace vortan::testing
