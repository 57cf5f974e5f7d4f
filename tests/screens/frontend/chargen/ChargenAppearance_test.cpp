// Character generation's voice preview letters and selection, and the biography typed in its sub-menu.
#include <string>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"

namespace vortan::testing {
namespace {

TEST(ChargenAppearance, ThePreviewLetterRunsThroughLettersThenDigitsThenTheUnderscore) {
  std::string cycle;
  char letter = 'a';
  for (int i = 0; i < 38; ++i) {
    cycle += letter;
    letter = CScreenCreateChar::AdvanceSoundVariant(letter);
  }
  EXPECT_EQ(cycle, "abcdefghijklmnopqrstuvwxyz1234567890_a");
  EXPECT_EQ(CScreenCreateChar::AdvanceSoundVariant('#'), 'a');
}

TEST(ChargenAppearance, SelectingTheSameVoiceKeepsThePreviewLetter) {
  Chargen f;
  f.screen.OnSoundItemSelect(2);
  f.screen.m_nSoundLetter = 'k';
  f.screen.OnSoundItemSelect(2);
  EXPECT_EQ(f.screen.m_nSoundLetter, 'k');
  f.screen.OnSoundItemSelect(3);
  EXPECT_EQ(f.screen.m_nSoundLetter, 'a');
  EXPECT_EQ(f.screen.m_nSoundIndex, 3);
  f.screen.m_nSoundIndex = -1;
}

TEST(ChargenAppearance, ATypedBiographyBecomesTheSlotsOwnOverrideString) {
  Chargen f;
  f.talk.talk.SetLuaState(LuaState());  // override strings live in the Lua state
  f.talk.talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
  f.screen.m_nCharacterSlot = 2;
  f.screen.m_nCurrentStep = 15;
  f.screen.OnBiographyButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 21);
  f.Lua("createBioEdit = 'Born under a red moon.'");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 15);
  constexpr size_t kBiography = CCreatureFileHeader::kSoundSet + 4 * 74;
  EXPECT_EQ(f.C().m_baseStats.U32(kBiography), 0xF0000Fu);
  CString text;
  ASSERT_TRUE(f.talk.talk.GetOverrideString(0xF0000F, text));
  EXPECT_STREQ(text.GetString(), "Born under a red moon.");
  // Typing again replaces it.
  f.screen.OnBiographyButtonClick();
  f.Lua("createBioEdit = 'Second thoughts.'");
  f.screen.OnDoneButtonClick();
  ASSERT_TRUE(f.talk.talk.GetOverrideString(0xF0000F, text));
  EXPECT_STREQ(text.GetString(), "Second thoughts.");
  f.talk.talk.RemoveOverrideString(0xF0000F);
  f.talk.talk.SetLuaState(nullptr);
  f.Lua("createBioEdit = nil OverrideStrings = nil");
}

}  // namespace
}  // namespace vortan::testing
