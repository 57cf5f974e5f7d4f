// A creature's own two effect lists, how its add-effect operation files into them, and an effect's sounds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/objects/AreaObject.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureAreaFixture.h"
#include "net/NetMessageAddEffect.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"
#include "support/PostedMessageQueue.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// An effect that counts its destruction.
class CountedEffect : public CActiveEffect {
 public:
  CountedEffect(int& destroyed, uint32_t opcode, uint32_t timing) : destroyed(destroyed) {
    m_opcode = opcode;
    m_timing = timing;
  }
  ~CountedEffect() override { ++destroyed; }
  int& destroyed;
};

enum class Where { kEquipped, kTimed, kDestroyed };

// The list selector and the timing mode choose the list; a dead creature's
// timed list takes only stored variables, its equipped list everything.
TEST(CreatureEffects, AddEffectFilesBySelectorAndTimingMode) {
  const struct Case {
    uint8_t selector;
    uint32_t timing;
    bool dead;
    uint32_t opcode;
    Where where;
  } cases[] = {
      {1, 0, false, 12, Where::kTimed},       {1, 1, false, 12, Where::kTimed},
      {1, 2, false, 12, Where::kEquipped},    {2, 0, false, 12, Where::kEquipped},
      {0, 1, false, 12, Where::kEquipped},    {1, 0, true, 12, Where::kDestroyed},
      {1, 9, true, 187, Where::kTimed},       {1, 9, true, 186, Where::kDestroyed},
      {2, 0, true, 12, Where::kEquipped},     {1, 2, true, 12, Where::kEquipped},
  };
  for (const Case& c : cases) {
    const std::string what = "selector " + std::to_string(c.selector) + " mode " + std::to_string(c.timing) +
                             (c.dead ? " dead" : "") + " opcode " + std::to_string(c.opcode);
    int destroyed = 0;
    {
      CGameSprite creature;
      if (c.dead) creature.m_baseStats.SetU32(CCreatureFileHeader::kState, 0x800);
      creature.m_bStateChanged = 0;
      auto* e = new CountedEffect(destroyed, c.opcode, c.timing);
      creature.AddEffect(e, c.selector, false, false);
      EXPECT_EQ(creature.EquippedEffects().GetCount(), c.where == Where::kEquipped ? 1 : 0) << what;
      EXPECT_EQ(creature.TimedEffectList().GetCount(), c.where == Where::kTimed ? 1 : 0) << what;
      EXPECT_EQ(destroyed, c.where == Where::kDestroyed ? 1 : 0) << what;
      // An effect that took hold asks for a rebuild, even one the dead
      // creature's list then destroys.
      EXPECT_EQ(creature.m_bStateChanged, 1) << what;
    }
    EXPECT_EQ(destroyed, 1) << what;  // the creature's lists go with it
  }
  CGameSprite creature;
  creature.AddEffect(nullptr, 1, false, false);
  EXPECT_TRUE(creature.TimedEffectList().IsEmpty());
}

// Each creature owns its lists: nothing is shared between two creatures,
// and they go with the creature.
TEST(CreatureEffects, EachCreatureHasListsOfItsOwn) {
  int destroyed = 0;
  auto a = std::make_unique<CGameSprite>();
  CGameSprite b;
  a->AddEffect(new CountedEffect(destroyed, 20, 0), 1, false, false);
  a->AddEffect(new CountedEffect(destroyed, 21, 2), 1, false, false);
  EXPECT_EQ(a->TimedEffectList().GetCount(), 1);
  EXPECT_EQ(a->EquippedEffects().GetCount(), 1);
  EXPECT_TRUE(b.TimedEffectList().IsEmpty());
  EXPECT_TRUE(b.EquippedEffects().IsEmpty());
  a.reset();
  EXPECT_EQ(destroyed, 2);
}

class EffectSounds : public ::testing::Test {
 protected:
  EffectSounds() {
    services_.queue = &queue_;
    SetGameServicesForTest(&services_);
    object_.m_id = 41;
    object_.m_pos = CPoint(120, 300);
  }
  ~EffectSounds() override { SetGameServicesForTest(nullptr); }

  std::vector<const CNetMessagePlaySound*> Sent() const {
    std::vector<const CNetMessagePlaySound*> out;
    for (const auto& m : queue_.m_queued)
      if (auto* s = dynamic_cast<const CNetMessagePlaySound*>(m.get())) out.push_back(s);
    return out;
  }

  GameServices services_;
  CPostedMessageQueue queue_;  // the sound is for the others: kept as posted
  CGameSprite object_;
};

// The other machines are told with the object as sender and target and a
// zero flag; the effect's own sound is set to the name on channel 14 and
// released when done.
TEST_F(EffectSounds, APlayedSoundIsAnnouncedAndUsesTheEffectsChannel) {
  static const Bytes tone = SquareToneWav(50, 20, 3000);
  CResource* wav = RegisterResource("EFFHIT", 4, tone);
  ASSERT_NE(wav, nullptr);
  std::unique_ptr<CActiveEffect> e(NewEffect(12));
  ASSERT_NE(e, nullptr);
  e->PlaySound(CResRef("EFFHIT"), object_);
  std::vector<const CNetMessagePlaySound*> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0]->m_sound == CResRef("EFFHIT"));
  EXPECT_EQ(sent[0]->m_target, 41);
  EXPECT_EQ(sent[0]->m_caller, 41);
  EXPECT_EQ(sent[0]->m_channel, 0);
  EXPECT_TRUE(e->m_sound.sound.GetResRef() == CResRef("EFFHIT"));
  EXPECT_EQ(e->m_sound.sound.GetChannel(), 14);
  EXPECT_TRUE(e->m_sound.sound.IsReleaseWhenDone());
  // Once started, a sound that does not loop lets its resource go.
  EXPECT_EQ(wav->m_data, nullptr);

  // A copy has a silent sound of its own.
  std::unique_ptr<CActiveEffect> copy(e->Copy());
  EXPECT_FALSE(copy->m_sound.sound.GetResRef().IsValid());

  CActiveEffect::PlaySoundAt(CResRef("EFFBANG"), object_);
  sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(sent[1]->m_sound == CResRef("EFFBANG"));
  EXPECT_EQ(sent[1]->m_target, 41);
}

// An effect that counts its arrival steps and ends itself when applied
// (when asked).
class ArrivingEffect : public CActiveEffect {
 public:
  ArrivingEffect(int& destroyed, uint32_t timing, bool once) : destroyed(destroyed), once(once) {
    m_opcode = 20;
    m_timing = timing;
  }
  ~ArrivingEffect() override { ++destroyed; }
  uint32_t ApplyEffect(CGameSprite&) override {
    ++applied;
    if (once) m_bSpent = true;
    return 1;
  }
  uint32_t OnAddSpecific(CGameSprite&) override {
    ++added;
    return 1;
  }
  void DisplayFeedback(CGameSprite&) override { ++shown; }
  int& destroyed;
  bool once;
  int applied = 0, added = 0, shown = 0;
};

// The add-effect operation around the arrival test: the placeholder
// creature, refusal with and without force, the immediate hand-over.
TEST(CreatureEffects, AddEffectArrivalForceAndImmediate) {
  const struct Case {
    const char* what;
    bool placeholder, refused, force, immediate, once;
    uint32_t timing;
    Where where;
    int applied, added;
  } cases[] = {
      {"placeholder creature", true, false, true, true, false, 1, Where::kDestroyed, 0, 0},
      {"refused", false, true, false, true, false, 1, Where::kDestroyed, 0, 0},
      {"refused but forced", false, true, true, false, false, 1, Where::kTimed, 0, 1},
      {"forced and immediate", false, true, true, true, false, 1, Where::kTimed, 1, 1},
      {"taken, not immediate", false, false, false, false, false, 1, Where::kTimed, 0, 1},
      {"immediate, lasting", false, false, false, true, false, 1, Where::kTimed, 1, 1},
      {"immediate, done at once", false, false, false, true, true, 1, Where::kDestroyed, 1, 1},
      {"immediate, while equipped", false, false, false, true, false, 2, Where::kEquipped, 1, 1},
      {"immediate, delayed", false, false, false, true, false, 3, Where::kTimed, 0, 0},
  };
  for (const Case& c : cases) {
    CreatureWorld w;
    TestCreature* creature = w.Make(100, 100);
    if (c.placeholder) creature->m_liveTypeAI = CScriptObjectSpec::AREA_OBJECT;
    creature->m_nRandomRolls[6] = 50;
    int destroyed = 0;
    auto* e = new ArrivingEffect(destroyed, c.timing, c.once);
    e->m_duration = 2;
    if (c.refused) e->m_probability1 = 10;
    creature->m_bStateChanged = 0;
    w.game.m_worldTimer.m_active = 1;  // no refresh while the world runs: the counts are the hand-over's
    int applied = -1, added = -1;
    const bool destroyedAtOnce = c.where == Where::kDestroyed;
    if (!destroyedAtOnce) {
      creature->AddEffect(e, 1, c.force, c.immediate);
      applied = e->applied, added = e->added;
    } else {
      // Read the counters through a copy that the creature destroys.
      struct Watch : ArrivingEffect {
        using ArrivingEffect::ArrivingEffect;
        int* outApplied = nullptr;
        int* outAdded = nullptr;
        ~Watch() override { *outApplied = applied, *outAdded = added; }
      };
      auto* watched = new Watch(destroyed, c.timing, c.once);
      watched->m_duration = 2;
      watched->m_probability1 = e->m_probability1;
      watched->outApplied = &applied, watched->outAdded = &added;
      delete e;
      destroyed = 0;
      creature->AddEffect(watched, 1, c.force, c.immediate);
    }
    EXPECT_EQ(applied, c.applied) << c.what;
    EXPECT_EQ(added, c.added) << c.what;
    EXPECT_EQ(creature->EquippedEffects().GetCount(), c.where == Where::kEquipped ? 1 : 0) << c.what;
    EXPECT_EQ(creature->TimedEffectList().GetCount(), c.where == Where::kTimed ? 1 : 0) << c.what;
    EXPECT_EQ(destroyed, destroyedAtOnce ? 1 : 0) << c.what;
    EXPECT_EQ(creature->m_bStateChanged, c.where == Where::kDestroyed && c.applied == 0 ? 0 : 1) << c.what;
  }
}

// With the world timer running an immediate hand-over refreshes the
// creature at once: a kept opcode-17 effect heals there and then. (An
// attribute of 0 would kill the creature in the rebuild.)
TEST(CreatureEffects, ImmediateHandOverHealsAtOnce) {
  CreatureWorld w;
  TestCreature* creature = w.Make(100, 100);
  for (uint16_t attribute = 0x238; attribute <= 0x23E; ++attribute) creature->m_baseStats.SetU8(attribute, 10);
  creature->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, 20);
  creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 5);
  creature->m_derivedStats.SetStat(1, 20);
  CActiveEffect* heal = NewEffect(CActiveEffect::kOpcodeHitPoints);
  heal->m_param1 = 4;
  heal->m_timing = 1;
  creature->AddEffect(heal, 1, false, true);
  EXPECT_EQ(creature->m_baseStats.U16(CCreatureFileHeader::kHitPoints), 9);
  EXPECT_FALSE(creature->TimedEffectList().HasOpcode(CActiveEffect::kOpcodeHitPoints));
}

// The add-effect message: an object that runs scripts takes the effect (a
// creature through its add-effect operation, a door through its own); a
// target that does not resolve leaves the effect with the message.
TEST(CreatureEffects, AddEffectMessageReachesItsTarget) {
  CreatureWorld w;
  w.game.m_worldTimer.m_active = 1;  // no refresh while the world runs: the lists hold only what arrived
  TestCreature* creature = w.Make(100, 100);
  CActiveEffect* effect = NewEffect(20);
  effect->m_timing = 1;
  CNetMessageAddEffect toCreature(creature->m_id, std::unique_ptr<CActiveEffect>(effect), 0);
  toCreature.Run();
  EXPECT_EQ(toCreature.m_pEffect, nullptr);
  EXPECT_EQ(creature->TimedEffectList().GetCount(), 1);

  CNetMessageAddEffect lost(0x7FFFFF, std::unique_ptr<CActiveEffect>(NewEffect(20)), 0);
  lost.Run();
  EXPECT_NE(lost.m_pEffect, nullptr);

  // The message's force byte reaches the creature: a refused effect stays.
  creature->m_nRandomRolls[6] = 99;
  CActiveEffect* unlikely = NewEffect(20);
  unlikely->m_probability1 = 10;
  CNetMessageAddEffect forced(creature->m_id, std::unique_ptr<CActiveEffect>(unlikely), 1);
  forced.Run();
  EXPECT_EQ(creature->TimedEffectList().GetCount(), 2);
  CNetMessageAddEffect unforced(creature->m_id, std::unique_ptr<CActiveEffect>(NewEffect(20)), 0);
  unforced.m_pEffect->m_probability1 = 10;
  unforced.Run();
  EXPECT_EQ(unforced.m_pEffect, nullptr);
  EXPECT_EQ(creature->TimedEffectList().GetCount(), 2);

  auto door = std::make_unique<CGameDoor>();
  int32_t id = -1;
  CObjectRegistry::Add(id, door.get());
  door->m_id = id;
  door->m_doorFlags = CGameDoor::kLocked;
  CNetMessageAddEffect toDoor(id, std::unique_ptr<CActiveEffect>(NewEffect(125)), 0);
  toDoor.Run();
  EXPECT_EQ(toDoor.m_pEffect, nullptr);
  EXPECT_EQ(door->m_doorFlags & CGameDoor::kLocked, 0u);
  CObjectRegistry::Remove(id);
}

}  // namespace
}  // namespace vortan::testing
