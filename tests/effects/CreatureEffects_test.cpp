// A creature's own two effect lists, how its add-effect operation files into them, and an effect's sounds.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/objects/AreaObject.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"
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
      // Only a kept effect asks for a rebuild.
      EXPECT_EQ(creature.m_bStateChanged, c.where == Where::kDestroyed ? 0 : 1) << what;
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
  CNetMessageQueue queue_;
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

}  // namespace
}  // namespace vortan::testing
