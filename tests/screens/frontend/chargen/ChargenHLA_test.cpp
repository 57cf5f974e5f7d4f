// Character generation's high-level abilities: what may be taken, the add and remove buttons over the menu's list, and the choices written into the creature.
#include <string>

#include <gtest/gtest.h>

#include "ChargenTestSupport.h"
#include "effects/CActiveEffect.h"

namespace vortan::testing {
namespace {

// A fighter's ability table: an innate power, a cast one that needs it, a
// good-only and an evil-barred one, and one that the first excludes.
struct HLAChargen : Chargen {
  // The constructor sets up tables, class and level before a test builds the list, because
  // BuildHLATable works from the rules' abbreviation table, the attached ability table and the
  // creature's class.
  HLAChargen() {
    // The abbreviation completes the table's name: FIGHTER gives FI and so LUFI, while the star
    // for MAGE means that class has no ability table.
    game->m_rules.Table(RuleTable::LUAbbr).LoadText("2DA V1.0\n*\n ABBREV\nFIGHTER FI\nMAGE *\n");
    // Rows before the star row become the list in this order, so row 5 is never reached. GA_ and
    // AP_ before a resource name choose how an ability is granted; PREREQ and EXCLUDED name the
    // bare resource.
    AttachTable("LUFI",
                "2DA V1.0\n*\n ABILITY ICON MIN_LEV MAX_LEV NUM_ALLOWED X PREREQ EXCLUDED ALIGN\n"
                "1 GA_SPHA01 SPHA01 1 99 99 0 * * *\n"
                "2 AP_SPHA02 SPHA02 1 99 1 0 SPHA01 * *\n"
                "3 XX_SPHA03 SPHA03 1 99 2 0 * * ALL_GOOD\n"
                "4 GA_SPHA04 SPHA04 1 99 1 0 * SPHA01 ALL_EVIL\n"
                "* * * 0 0 0 0 * * *\n"
                "5 GA_SPHA05 SPHA05 1 99 1 0 * * *\n");
    // The class is set in both the working spec and the file's spec so that the two agree
    // whichever one is read.
    Spec().m_Class = C().m_fileSpec.m_Class = 2;
    screen.m_nHLALevel = 20;
  }
  // This body runs before the base fixture's destructor, so the screen's table and choices are
  // gone while the screen still exists, and LUFI does not stay attached for the next test.
  ~HLAChargen() {
    dimmUnloadResource(dimmFindResource(CResRef("LUFI"), 1012, false));
    screen.m_pHLATable.reset();
    screen.m_nChosenHLACount = 0;
    screen.m_nHLACount = 0;
  }
  // An effect with opcode 313 and the ability's resource is what counts as already holding it.
  // Several markers of one resource would count as several takings.
  void GiveMarker(const char* resref) {
    auto* e = new CActiveEffect;
    e->m_opcode = 313;
    e->m_resource = CResRef(resref);
    C().m_timedEffects.AddTail(e);
  }
  // Rows count from 0 while the menu's keys count from 1, so Row(0) is chargen.HLAs[1]. The table
  // must have been built first, since the pointer is used unchecked.
  const CLevelUpAbility& Row(int i) { return *screen.m_pHLATable->At(i); }
  // Eval gives text, so counts and flags are compared as strings such as "1" or "true".
  std::string Field(int key, const char* field) { return Eval("chargen.HLAs[" + std::to_string(key) + "]." + field); }
};

TEST(ChargenHLA, TheTableStopsAtItsStarRowAndListsCountsAndButtons) {
  HLAChargen f;
  f.screen.m_nHLACount = 2;
  f.GiveMarker("SPHA03");
  f.screen.OnHighLevelAbilitiesButtonClick();
  EXPECT_EQ(f.screen.m_nCurrentStep, 29);
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_HIGH_LEVEL_ABILITIES");
  EXPECT_EQ(f.Eval("#chargen.HLAs"), "4");
  EXPECT_EQ(f.Eval("chargen.numHLAs"), "2");
  EXPECT_EQ(f.Field(1, "resref"), "SPHA01");
  EXPECT_EQ(f.Field(3, "count"), "1");  // the marker it already holds
  // SPHA02 needs SPHA01, which is neither held nor chosen.
  EXPECT_EQ(f.Field(1, "canAdd") + f.Field(2, "canAdd"), "truefalse");
  EXPECT_EQ(f.Field(1, "canSubtract"), "false");
  EXPECT_EQ(f.screen.m_bNoHLAAvailable, 0);
  // With none left to choose nothing can be added.
  f.screen.m_nHLACount = 0;
  // Setting the count alone does not refresh the menu's list; the rebuild works out canAdd and the
  // availability flag again.
  f.screen.BuildHLATable(f.C());
  EXPECT_EQ(f.Eval("(function() for _, e in ipairs(chargen.HLAs) do if e.canAdd then return 1 end end return 0 end)()"),
            "0");
  EXPECT_EQ(f.screen.m_bNoHLAAvailable, 1);
}

TEST(ChargenHLA, AClassWithoutATableLeavesTheListAndHasNothingToAdd) {
  HLAChargen f;
  f.Spec().m_Class = f.C().m_fileSpec.m_Class = 1;
  // A string in place of the list shows whether the build writes to it; only numHLAs is expected
  // to change.
  f.Lua("chargen.HLAs = 'kept'");
  f.screen.m_nHLACount = 3;
  f.screen.BuildHLATable(f.C());
  EXPECT_EQ(f.Eval("chargen.HLAs"), "kept");
  EXPECT_EQ(f.Eval("chargen.numHLAs"), "3");
  // Three choices are left, yet the flag is set because there is no row to spend them on.
  EXPECT_EQ(f.screen.m_bNoHLAAvailable, 1);
}

// The table is built once; each case then changes only the creature, the level and the chosen
// rows, which CanTakeHLA reads at the call.
TEST(ChargenHLA, CanTakeFollowsLevelPrerequisiteExclusionAlignmentAndMostTimes) {
  HLAChargen f;
  f.screen.m_nHLACount = 5;
  f.screen.BuildHLATable(f.C());
  ASSERT_TRUE(f.screen.m_pHLATable);
  struct Case {
    const char* what;
    int row;
    uint8_t level;
    uint8_t alignment;
    const char* marker;  // held by the creature
    int chosen;          // a row already chosen, -1 none
    bool expected;
  };
  // Both level bounds are inclusive: 1 and 99 pass, 0 and 100 fail. Held markers and present
  // choices add up against NUM_ALLOWED, so SPHA03 held once passes (1 of 2) but held and chosen
  // fails (2 of 2). In the alignment byte the low digit decides: 1 is good, 3 is evil, whatever
  // the high digit. The case held once also chooses row 0, so that its prerequisite is met and
  // only the limit can refuse it.
  const Case cases[] = {
      {"within the level range", 0, 20, 0x22, nullptr, -1, true},
      {"at its lowest level", 0, 1, 0x22, nullptr, -1, true},
      {"below its lowest level", 0, 0, 0x22, nullptr, -1, false},
      {"at its highest level", 0, 99, 0x22, nullptr, -1, true},
      {"above its highest level", 0, 100, 0x22, nullptr, -1, false},
      {"prerequisite missing", 1, 20, 0x22, nullptr, -1, false},
      {"prerequisite held", 1, 20, 0x22, "SPHA01", -1, true},
      {"prerequisite chosen now", 1, 20, 0x22, nullptr, 0, true},
      {"once allowed, held once", 1, 20, 0x22, "SPHA02", 0, false},
      {"once allowed, chosen once", 1, 20, 0x22, "SPHA01", 1, false},
      {"twice allowed, held once", 2, 20, 0x22, "SPHA03", -1, true},
      {"twice allowed, held and chosen", 2, 20, 0x22, "SPHA03", 2, false},
      {"good barred: lawful good", 2, 20, 0x11, nullptr, -1, false},
      {"good barred: neutral good", 2, 20, 0x21, nullptr, -1, false},
      {"good barred: chaotic good", 2, 20, 0x31, nullptr, -1, false},
      {"good barred: true neutral", 2, 20, 0x22, nullptr, -1, true},
      {"good barred: lawful evil", 2, 20, 0x13, nullptr, -1, true},
      {"evil barred: lawful evil", 3, 20, 0x13, nullptr, -1, false},
      {"evil barred: neutral evil", 3, 20, 0x23, nullptr, -1, false},
      {"evil barred: chaotic evil", 3, 20, 0x33, nullptr, -1, false},
      {"evil barred: true neutral", 3, 20, 0x22, nullptr, -1, true},
      {"evil barred: chaotic good", 3, 20, 0x31, nullptr, -1, true},
      {"exclusion held", 3, 20, 0x22, "SPHA01", -1, false},
      {"exclusion chosen", 3, 20, 0x22, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.C().m_timedEffects.DeleteAll();
    if (c.marker != nullptr) f.GiveMarker(c.marker);
    f.screen.m_nChosenHLACount = 0;
    // The choice is stored directly as a zero-based row, without the button, so the remaining
    // count stays at 5 and cannot cause a refusal.
    if (c.chosen >= 0) f.screen.m_abChosenHLA[f.screen.m_nChosenHLACount++] = uint8_t(c.chosen);
    f.screen.m_nHLALevel = c.level;
    f.Spec().m_Alignment = c.alignment;
    EXPECT_EQ(f.screen.CanTakeHLA(f.C(), f.Row(c.row)), c.expected);
  }
  f.C().m_timedEffects.DeleteAll();
}

TEST(ChargenHLA, AddingStopsAtTheCountAndAtTheListsRoomAndRemovingGivesItBack) {
  HLAChargen f;
  f.screen.m_nHLACount = 30;
  f.screen.OnHighLevelAbilitiesButtonClick();
  // The row allows 99 takings and 30 choices are available, so the 25th click fails only because
  // the chosen list holds 24, leaving 30 - 24 = 6.
  for (int i = 0; i < 25; ++i) f.screen.OnHLAButtonClick(1, 1);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 24);
  EXPECT_EQ(f.screen.m_nHLACount, 6);
  EXPECT_EQ(f.Field(1, "count"), "24");
  f.screen.OnHLAButtonClick(1, -1);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 23);
  EXPECT_EQ(f.screen.m_nHLACount, 7);
  EXPECT_EQ(f.Eval("chargen.numHLAs"), "7");
  // Only while abilities are left to choose.
  f.screen.m_nChosenHLACount = 0;
  f.screen.m_nHLACount = 0;
  f.screen.OnHLAButtonClick(1, 1);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 0);
  // Removing what is not chosen changes nothing.
  f.screen.OnHLAButtonClick(2, -1);
  EXPECT_EQ(f.screen.m_nHLACount, 0);
}

TEST(ChargenHLA, IndicesOutsideTheListDoNothing) {
  HLAChargen f;
  f.screen.m_nHLACount = 3;
  f.screen.OnHighLevelAbilitiesButtonClick();
  // With four rows, 5 is the first index past the end. 256 becomes 0 if cut to a byte, and
  // INT32_MIN overflows if 1 is subtracted before the range check.
  for (int32_t index : {0, -1, 5, 99, 256, INT32_MIN, INT32_MAX}) {
    f.screen.OnHLAButtonClick(index, 1);
    f.screen.OnHLAButtonClick(index, -1);
  }
  EXPECT_EQ(f.screen.m_nChosenHLACount, 0);
  EXPECT_EQ(f.screen.m_nHLACount, 3);
  // A menu list longer than the table names no row either.
  f.Lua("chargen.HLAs[5] = { count = 1 }");
  f.screen.OnHLAButtonClick(5, 1);
  f.Lua("chargen.HLAs[0] = { count = 1 }");
  f.screen.OnHLAButtonClick(0, 1);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 0);
}

TEST(ChargenHLA, TakingBackAPrerequisiteTakesBackWhatNeedsIt) {
  HLAChargen f;
  f.screen.m_nHLACount = 3;
  f.screen.OnHighLevelAbilitiesButtonClick();
  f.screen.OnHLAButtonClick(1, 1);
  EXPECT_EQ(f.Field(2, "canAdd"), "true");
  f.screen.OnHLAButtonClick(2, 1);
  EXPECT_EQ(f.screen.m_nHLACount, 1);
  // Removing SPHA01 leaves SPHA02 without its prerequisite, so both choices go and the count rises
  // from 1 to 3.
  f.screen.OnHLAButtonClick(1, -1);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 0);
  EXPECT_EQ(f.screen.m_nHLACount, 3);
  EXPECT_EQ(f.Field(2, "count"), "0");
}

TEST(ChargenHLA, ChosenAbilitiesAreGrantedWithTheirMarkersAndTheTableGoes) {
  HLAChargen f;
  f.screen.m_nHLACount = 3;
  f.screen.OnHighLevelAbilitiesButtonClick();
  f.screen.OnHLAButtonClick(1, 1);  // GA_
  f.screen.OnHLAButtonClick(2, 1);  // AP_
  f.screen.OnHLAButtonClick(3, 1);  // another prefix
  // GA_ adds the spell to the known innates and AP_ casts it on the creature, each leaving a
  // marker; the XX_ row leaves none. The choices and the table are then dropped.
  f.screen.ApplyChosenHLAs(f.C());
  EXPECT_FALSE(f.screen.m_pHLATable);
  EXPECT_EQ(f.screen.m_nChosenHLACount, 0);
  EXPECT_GE(CGameSprite::SpellListIndexOf(CResRef("SPHA01"), f.C().m_knownSpellsInnate), 0);
  // The size is asserted because the next line reads the first element.
  ASSERT_EQ(f.C().m_spellsCastOnSelf.size(), 1u);
  EXPECT_EQ(f.C().m_spellsCastOnSelf[0], CResRef("SPHA02"));
  EXPECT_EQ(CScreenCreateChar::CountHLAMarkers(f.C(), CResRef("SPHA01")), 1);
  EXPECT_EQ(CScreenCreateChar::CountHLAMarkers(f.C(), CResRef("SPHA02")), 1);
  EXPECT_EQ(CScreenCreateChar::CountHLAMarkers(f.C(), CResRef("SPHA03")), 0);
  // The next build counts what is held now.
  f.screen.BuildHLATable(f.C());
  // The choices were cleared, so this 1 comes from the marker alone, and it already reaches the
  // one taking SPHA02 allows.
  EXPECT_EQ(f.Field(2, "count"), "1");
  EXPECT_EQ(f.Field(2, "canAdd"), "false");
}

// Each blocking value is put back to zero before the next is set, so every refusal has a single
// cause.
TEST(ChargenHLA, TheButtonOpensOnlyWithNoSlotsNoPointsAndSomethingToAdd) {
  HLAChargen f;
  EXPECT_TRUE(f.screen.IsHighLevelAbilitiesButtonClickable());
  f.screen.m_nProficiencySlots = 1;
  EXPECT_FALSE(f.screen.IsHighLevelAbilitiesButtonClickable());
  f.screen.m_nProficiencySlots = 0;
  f.screen.m_nThiefSkillPoints = 1;
  EXPECT_FALSE(f.screen.IsHighLevelAbilitiesButtonClickable());
  f.screen.m_nThiefSkillPoints = 0;
  f.screen.m_bNoHLAAvailable = 1;
  EXPECT_FALSE(f.screen.IsHighLevelAbilitiesButtonClickable());
}

}  // namespace
}  // namespace vortan::testing
