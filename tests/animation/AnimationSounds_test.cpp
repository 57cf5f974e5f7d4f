// Sequence sound lists from [sounds] and 2DA tables, picking and playing them, and the walking-sound rule.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

class RecordingPlayer : public IAnimationSoundPlayer {
 public:
  void Play(const CResRef& name, int32_t channel, int32_t area, const CPoint& position) override {
    played.push_back(std::string(name.ToString()) + " ch" + std::to_string(channel) + " area" +
                     std::to_string(area) + " at" + std::to_string(position.x) + "," + std::to_string(position.y));
  }
  std::vector<std::string> played;
};

class AnimationSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetAnimationSoundPlayer(&player);
  }
  void TearDown() override { SetAnimationSoundPlayer(nullptr); }
  RecordingPlayer player;
};

std::string Entries(const CRandomSoundList& list) {
  std::string s;
  for (const auto& e : list.m_entries) s += std::string(e.name.ToString()) + "@" + std::to_string(e.frame) + " ";
  return s;
}

TEST_F(AnimationSounds, SoundsSectionFillsListsInFileOrder) {
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x0D04, nullptr, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(Entries(a->m_sequenceSounds[10]), "WAL_01@3 WAL_02@8 ");
  // The frame key came first: it made unnamed entries that the sound key named;
  // the empty piece between the commas is skipped.
  EXPECT_EQ(Entries(a->m_sequenceSounds[0]), "SWA@4 SWB@5 ");
  EXPECT_EQ(Entries(a->m_sequenceSounds[5]), "D1@0 ");  // die_frame is never recognised
  EXPECT_EQ(Entries(a->m_sequenceSounds[18]), "SEL1@0 ");
  for (int l : {1, 11, 12, 13, 19}) EXPECT_TRUE(a->m_sequenceSounds[l].IsEmpty()) << l;
}

TEST_F(AnimationSounds, TableFormWithoutSoundsSection) {
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x0D05, nullptr, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(Entries(a->m_sequenceSounds[0]), "A1@6 A2@6 A3@6 ");  // one frame serves all three
  EXPECT_EQ(Entries(a->m_sequenceSounds[1]), "B1@0 ");            // an empty frame row
  EXPECT_EQ(Entries(a->m_sequenceSounds[2]), "C1@2 C2@7 ");       // the default value is no name
}

TEST_F(AnimationSounds, PickAndPlayOncePerPick) {
  CRandomSoundList list;
  list.EntryAt(0) = {CResRef("ONE"), 3};
  SoundSpot spot{8, 2, CPoint(40, 50), false};
  EXPECT_FALSE(list.PlayAtSprite(-1, spot));  // nothing picked
  list.PickRandom();
  EXPECT_FALSE(list.PlayAtSprite(2, spot));  // not its frame
  EXPECT_EQ(list.m_channel, 8);
  EXPECT_TRUE(list.PlayAtSprite(3, spot));
  EXPECT_TRUE(list.PlayAtSprite(3, spot));  // already played: not again
  list.PickRandom();
  EXPECT_TRUE(list.PlayAtSprite(-1, spot));  // whatever its frame
  EXPECT_EQ(player.played, (std::vector<std::string>{"ONE ch8 area2 at40,50", "ONE ch8 area2 at40,50"}));

  CRandomSoundList empty;
  empty.PickRandom();
  EXPECT_EQ(empty.Current(), nullptr);
  EXPECT_FALSE(empty.PlayAtSprite(-1, spot));
}

TEST_F(AnimationSounds, SequenceSoundsAndTheSelectionRequest) {
  BareAnimation a;
  a.m_sequenceSounds[7].EntryAt(0) = {CResRef("READY"), 0};
  a.m_sequenceSounds[18].EntryAt(0) = {CResRef("SELECT"), 5};
  a.PickSequenceSound(7);
  a.PickSequenceSound(18);
  a.PickSequenceSound(20);  // no such list: nothing
  SoundSpot spot;
  spot.selectionRequest = true;
  a.PlaySequenceSound(7, spot);
  a.PlaySequenceSound(25, spot);
  EXPECT_FALSE(spot.selectionRequest);
  ASSERT_EQ(player.played.size(), 2u);
  EXPECT_EQ(player.played[0].substr(0, 5), "READY");
  EXPECT_EQ(player.played[1].substr(0, 6), "SELECT");
}

TEST_F(AnimationSounds, WalkingVariantLetters) {
  BareAnimation a;
  a.m_walkSound = "WAL_04 ";
  char buffer[9];
  const struct {
    uint8_t count;
    std::map<std::string, int> want;  // name -> expected share of 4000
  } cases[] = {
      {1, {{"WAL_04", 4000}}},
      {4, {{"WAL_04a", 1000}, {"WAL_04b", 1000}, {"WAL_04c", 1000}, {"WAL_04", 1000}}},
      {0, {{"WAL_04a", 4000}}},
  };
  for (const auto& c : cases) {
    a.m_walkSoundCount = c.count;
    SeedRand15(7);
    std::map<std::string, int> got;
    for (int i = 0; i < 4000; ++i) {
      const char* name = a.WalkingSoundByRule(buffer, 1, nullptr, 0, true);
      ASSERT_EQ(name, buffer);
      for (int k = 7; k < 9; ++k) ASSERT_EQ(buffer[k], 0);  // zero padded
      ++got[name];
    }
    ASSERT_EQ(got.size(), c.want.size()) << int(c.count);
    for (const auto& [name, share] : c.want) EXPECT_NEAR(got[name], share, share / 10) << name;
  }
}

TEST_F(AnimationSounds, WalkingSoundRule) {
  BareAnimation a;
  char buffer[9];
  a.m_walkSound = "-";
  EXPECT_STREQ(a.WalkingSoundByRule(buffer, 1, "WAL_09 ", 4, false), "");
  a.m_walkSound = "*";
  EXPECT_EQ(a.WalkingSoundByRule(buffer, 0, nullptr, 0, true), nullptr);  // terrain 0: none
  EXPECT_STREQ(a.WalkingSoundByRule(buffer, 16, nullptr, 0, true), "");
  SeedRand15(1);
  const char* name = a.WalkingSoundByRule(buffer, 2, nullptr, 0, true);
  EXPECT_EQ(std::string(name).substr(0, 6), "WAL_MT");
  a.m_walkSound = "";
  name = a.WalkingSoundByRule(buffer, 2, "WAL_09 ", 1, false);
  EXPECT_STREQ(name, "WAL_09");
  // A short name is never read for 8 bytes; the letter lands in the buffer.
  a.m_walkSound = "WAL_5 ";
  a.m_walkSoundCount = 0;
  EXPECT_STREQ(a.WalkingSoundByRule(buffer, 2, nullptr, 0, true), "WAL_5 a");
}

}  // namespace
}  // namespace vortan::testing
