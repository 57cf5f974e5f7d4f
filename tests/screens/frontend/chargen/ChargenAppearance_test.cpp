// Character generation's voice preview letters and selection, and the biography typed in its sub-menu.
#include <string>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "support/GeneratedTalk.h"

namespace vortan::testing {
namespace {

// Drives the appearance steps of generation: choosing and previewing a voice, typing a biography
// and a name, and picking a portrait. A preview moves a letter through a fixed cycle and looks for
// a sound, by resource name for a custom set or through rule tables and talk entries for the
// default voice. Biographies become override strings, which need a Lua state attached to the talk
// table first and detached at the end. Portrait tests fill the screen's list by hand and attach
// bitmaps, since the existence of a bitmap decides which names are used.
TEST(ChargenAppearance, ThePreviewLetterRunsThroughLettersThenDigitsThenTheUnderscore) {
  std::string cycle;
  char letter = 'a';
  // The cycle has 26 letters, 10 digits and the underscore, 37 in all, so the 38th entry shows the
  // return to 'a'.
  for (int i = 0; i < 38; ++i) {
    cycle += letter;
    letter = CScreenCreateChar::AdvanceSoundVariant(letter);
  }
  EXPECT_EQ(cycle, "abcdefghijklmnopqrstuvwxyz1234567890_a");
  EXPECT_EQ(CScreenCreateChar::AdvanceSoundVariant('#'), 'a');
}

TEST(ChargenAppearance, SelectingTheSameVoiceKeepsThePreviewLetter) {
  Chargen f;
  f.screen.m_pSoundList = std::make_unique<CStringList>(10);
  for (const char* set : {"DEFAULT", "A", "B", "C"}) f.screen.m_pSoundList->AddTail(CString(set));
  f.screen.OnSoundItemSelect(2);
  f.screen.m_nSoundLetter = 'k';
  f.screen.OnSoundItemSelect(2);
  EXPECT_EQ(f.screen.m_nSoundLetter, 'k');
  f.screen.OnSoundItemSelect(3);
  EXPECT_EQ(f.screen.m_nSoundLetter, 'a');
  EXPECT_EQ(f.screen.m_nSoundIndex, 3);
  // A position outside the list chooses nothing.
  for (int32_t index : {4, -1, INT32_MIN}) {
    f.screen.OnSoundItemSelect(index);
    EXPECT_EQ(f.screen.m_nSoundIndex, 3);
  }
  f.screen.m_nSoundIndex = -1;
  f.screen.m_pSoundList.reset();
}

TEST(ChargenAppearance, ThePreviewTriesTheSetsSoundsInLetterOrderAndComesRound) {
  Chargen f;
  Bytes wav(8, 0);
  for (const char* name : {"LONGVOIb", "LONGVOIz"}) AttachBytes(name, 4, wav);
  f.screen.m_pSoundList = std::make_unique<CStringList>(10);
  for (const char* set : {"DEFAULT", "LONGVOICE", "MUTE"}) f.screen.m_pSoundList->AddTail(CString(set));
  f.screen.OnSoundItemSelect(1);
  // The letter moves on before the search and past each name tried; a set
  // name is cut to leave room for its letter.
  EXPECT_EQ(f.screen.NextPreviewSound(), "LONGVOIb");
  EXPECT_EQ(f.screen.m_nSoundLetter, 'c');
  EXPECT_EQ(f.screen.NextPreviewSound(), "LONGVOIz");
  EXPECT_EQ(f.screen.m_nSoundLetter, '1');
  EXPECT_EQ(f.screen.NextPreviewSound(), "LONGVOIb");
  // A set with no sound searches the cycle once and plays nothing.
  f.screen.OnSoundItemSelect(2);
  EXPECT_EQ(f.screen.NextPreviewSound(), "");
  // The search began at 'b' and tried all 37 names up to 'a', so the letter stands where it
  // started.
  EXPECT_EQ(f.screen.m_nSoundLetter, 'b');
  // The default voice and no choice have nothing here.
  f.screen.OnSoundItemSelect(0);
  EXPECT_EQ(f.screen.NextPreviewSound(), "");
  f.screen.m_nSoundIndex = -1;
  EXPECT_EQ(f.screen.NextPreviewSound(), "");
  f.screen.OnPlayButtonClick();
  for (const char* name : {"LONGVOIb", "LONGVOIz"}) dimmUnloadResource(dimmFindResource(CResRef(name), 4, false));
  f.screen.m_pSoundList.reset();
}

TEST(ChargenAppearance, TheDefaultVoicePreviewSpeaksTheTalkSoundsOfItsEventsForTheGender) {
  Chargen f;
  GeneratedTalk talk({"1::", "3:MALEA:Ho", "3:FEMA:Hi", "3:MALEG:Hm"});
  ASSERT_TRUE(talk.ok);
  CGameRules& rules = f.game->m_rules;
  // Rows are speech entries and cells are strrefs by gender: entry 3 speaks strref 1 for a male
  // and 2 for a female, and entry 4 has no strref at all.
  rules.Table(RuleTable::CHARSND).LoadText("2DA V1.0\n-1\n MALE FEMALE\n3 1 2\n4 -1 -1\n6 3 3\n");
  rules.m_speechFirst[10] = 3;  // 'a'
  rules.m_speechFirst[8] = 4;   // 'c': an entry without a sound
  rules.m_speechFirst[21] = 5;  // 'f', 'g', 'h' are 5, 6, 7
  f.screen.BuildSoundList();
  f.Spec().m_Gender = 1;
  // From 'z' the digits and the underscore have no entry: round to 'a'.
  f.screen.m_nSoundLetter = 'z';
  EXPECT_EQ(f.screen.NextPreviewSound(), "MALEA");
  EXPECT_EQ(f.screen.m_nSoundLetter, 'b');
  // The click moves on to 'c', whose entry speaks nothing: the search
  // stops there.
  EXPECT_EQ(f.screen.NextPreviewSound(), "");
  EXPECT_EQ(f.screen.m_nSoundLetter, 'd');
  f.screen.m_nSoundLetter = 'f';
  // The click moves from 'f' to 'g', the second of the three letters that share a speech: 5 + 1 is
  // row 6, strref 3.
  EXPECT_EQ(f.screen.NextPreviewSound(), "MALEG");
  f.Spec().m_Gender = 2;
  f.screen.m_nSoundLetter = '_';
  EXPECT_EQ(f.screen.NextPreviewSound(), "FEMA");
  EXPECT_EQ(CScreenCreateChar::DefaultVoiceEntry('n'), -1);
  f.screen.m_nSoundIndex = -1;
  f.screen.m_pSoundList.reset();
}

TEST(ChargenAppearance, TheVoiceStepKeepsATypedBiographyAndGivesADefaultOtherwise) {
  Chargen f;
  f.talk.talk.SetLuaState(LuaState());
  f.talk.talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
  constexpr size_t kBiography = CCreatureFileHeader::kSoundSet + 4 * 74;
  f.screen.m_nCharacterSlot = 1;
  f.screen.BuildSoundList();
  EXPECT_EQ(f.Eval("chargen.customSound[1]"), "DEFAULT");
  EXPECT_EQ(f.Eval("currentChargenCustomSound"), "1");
  // No biography yet: the default text becomes the slot's.
  f.C().m_baseStats.SetU32(kBiography, 0xFFFFFFFFu);
  f.screen.ApplyVoice(f.C());
  // The strref follows the slot: slot 1 has 0xF0000E here, and slot 2 has 0xF0000F in a later
  // test.
  const uint32_t slotBio = 0xF0000E;
  EXPECT_EQ(f.C().m_baseStats.U32(kBiography), slotBio);
  // A typed one survives the voice step, done again.
  f.screen.m_nCurrentStep = 16;
  f.screen.OnBiographyButtonClick();
  f.Lua("createBioEdit = 'Raised by wolves.'");
  // The first Done only closes the biography's sub-menu and returns to step 16; the second
  // finishes the voice step, which must leave the typed text in place.
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 16);
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 17);
  EXPECT_EQ(f.C().m_baseStats.U32(kBiography), slotBio);
  CString text;
  ASSERT_TRUE(f.talk.talk.GetOverrideString(slotBio, text));
  EXPECT_STREQ(text.GetString(), "Raised by wolves.");
  // The plain default gives way to the made one.
  f.talk.talk.RemoveOverrideString(slotBio);
  f.C().m_baseStats.SetU32(kBiography, 0xF00353);
  f.talk.talk.SetOverrideString(0xF00353, CString("old default"));
  f.screen.ApplyVoice(f.C());
  EXPECT_FALSE(f.talk.talk.GetOverrideString(0xF00353, text));
  EXPECT_EQ(f.C().m_baseStats.U32(kBiography), slotBio);
  f.talk.talk.RemoveOverrideString(slotBio);
  f.talk.talk.SetLuaState(nullptr);
  f.screen.m_pSoundList.reset();
  f.screen.m_nSoundIndex = -1;
  f.Lua("createBioEdit = nil OverrideStrings = nil currentChargenCustomSound = nil");
}

TEST(ChargenAppearance, TheNameStepTakesTheTrimmedEditTextAndNeedsOne) {
  Chargen f;
  f.screen.m_nCurrentStep = 17;
  // Blanks alone trim to nothing, so Done must not leave the step.
  f.Lua("charNameEdit = '   '");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 17);
  f.Lua("charNameEdit = '  Ysolde Marr  '");
  f.screen.OnDoneButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 18);
  EXPECT_STREQ(f.C().m_sName.GetString(), "Ysolde Marr");
  // The typed name lives in m_sName, so the name's strref is set to none.
  EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kLongName), 0xFFFFFFFFu);
}

// A list of base names, some of which are the small half of a pair.
struct PortraitChargen : Chargen {
  explicit PortraitChargen(std::initializer_list<const char*> names, std::initializer_list<const char*> bitmaps)
      : bitmaps_(bitmaps) {
    screen.m_pPortraitList = std::make_unique<CStringList>(10);
    for (const char* n : names) screen.m_pPortraitList->AddTail(CString(n));
    // The bytes are only a placeholder: these tests ask whether a bitmap exists, not what it
    // shows.
    for (const char* b : bitmaps_) AttachBytes(b, 1, Bytes(26, 0));
  }
  ~PortraitChargen() {
    for (const char* b : bitmaps_) dimmUnloadResource(dimmFindResource(CResRef(b), 1, false));
    screen.m_pPortraitList.reset();
  }
  std::vector<const char*> bitmaps_;
};

TEST(ChargenAppearance, PortraitMovesComeRoundAndPassSmallNamesWhoseLargeOneExists) {
  PortraitChargen f({"ANN", "BOBM", "CAT"}, {"BOBL"});
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    f.screen.IncCurrentPortrait(0);
    seen += std::to_string(f.screen.m_posCurrentPortrait);
  }
  // BOBM at position 1 is passed because BOBL exists, so the moves from 0 alternate between 2 and
  // 0.
  EXPECT_EQ(seen, "2020");
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    f.screen.DecCurrentPortrait(0);
    seen += std::to_string(f.screen.m_posCurrentPortrait);
  }
  EXPECT_EQ(seen, "202");
}

TEST(ChargenAppearance, APortraitListOfOnlySkippedNamesIsSearchedOnce) {
  PortraitChargen f({"XM", "YM", "ZM"}, {"XL", "YL", "ZL"});
  f.screen.m_posCurrentPortrait = 1;
  // With all three names skipped the search must stop after one round and leave the position
  // alone.
  f.screen.IncCurrentPortrait(0);
  EXPECT_EQ(f.screen.m_posCurrentPortrait, 1);
  f.screen.DecCurrentPortrait(0);
  EXPECT_EQ(f.screen.m_posCurrentPortrait, 1);
}

TEST(ChargenAppearance, TheCurrentPortraitIsNamedInTheAskedSizeWhereThatBitmapExists) {
  PortraitChargen f({"ANN", "BOBM", "CATL", "DAN"}, {"ANNL", "BOBL", "CATM"});
  struct Case {
    int pos;
    char size;
    const char* expected;
  };
  // The size letter is appended to a plain name, as ANN to ANNL, or replaces the one there, as
  // CATL to CATM. Without such a bitmap the listed name is returned, so DAN stays DAN; a position
  // off the list gives an empty name.
  for (Case c : {Case{0, 'L', "ANNL"}, Case{0, 'M', "ANN"}, Case{1, 'L', "BOBL"}, Case{1, 'M', "BOBM"},
                 Case{2, 'M', "CATM"}, Case{2, 'L', "CATL"}, Case{3, 'L', "DAN"}, Case{4, 'L', ""},
                 Case{-1, 'L', ""}}) {
    f.screen.m_posCurrentPortrait = c.pos;
    EXPECT_STREQ(f.screen.GetCurrentPortrait(0, c.size), c.expected) << c.pos << c.size;
  }
  // Done writes only the sizes whose bitmap exists, and the list goes.
  f.screen.m_posCurrentPortrait = 0;
  // The small name is emptied beforehand so that a write would show: ANN has no ANNM, so it has to
  // stay empty.
  f.C().m_baseStats.SetU8(CCreatureFileHeader::kPortraitSmall, 0);
  f.screen.WritePortraitChoice(f.C());
  EXPECT_STREQ(f.C().m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge).GetString(), "ANNL");
  EXPECT_STREQ(f.C().m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall).GetString(), "");
  EXPECT_FALSE(f.screen.m_pPortraitList);
}

TEST(ChargenAppearance, AnAppearanceChangeHandsBothPortraitNamesToTheRecordScreen) {
  PortraitChargen f({"BOBM"}, {"BOBL"});
  RecordLink link;
  for (int32_t state : {5, 6}) {
    f.screen.m_nEngineState = state;
    // Writing the choice drops the list, so each pass needs a new one. Only state 6 hands the
    // names to the record screen; state 5 leaves both empty.
    f.screen.m_pPortraitList = std::make_unique<CStringList>(10);
    f.screen.m_pPortraitList->AddTail(CString("BOBM"));
    f.screen.m_posCurrentPortrait = 0;
    f.screen.WritePortraitChoice(f.C());
    EXPECT_STREQ(link.record.m_pendingPortraitLarge.ToString().GetString(), state == 6 ? "BOBL" : "") << state;
    EXPECT_STREQ(link.record.m_pendingPortraitSmall.ToString().GetString(), state == 6 ? "BOBM" : "") << state;
  }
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
  // The sub-menu returns to the step it was opened from, 15 here and 16 in the voice test.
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
  // The override string is removed while the Lua state that holds it is still attached.
  f.talk.talk.RemoveOverrideString(0xF0000F);
  f.talk.talk.SetLuaState(nullptr);
  f.Lua("createBioEdit = nil OverrideStrings = nil");
}

}  // namespace
}  // namespace vortan::testing
