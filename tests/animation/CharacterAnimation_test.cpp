// The character kind: built-in names, sequences and directions, frames, the layer order, equipment and colours.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Character = CCreatureAnimationCharacter;
// EquipWeapon takes six words like these. A nonzero fourth word makes a launcher, as the bow test
// below shows, and six zeros leave the animation as it was, so a test that needs a weapon must
// pass at least one nonzero word.
constexpr std::array<uint16_t, 6> kMelee = {34, 33, 33, 0, 0, 0};
const uint8_t kColors[7] = {0, 1, 2, 3, 0, 1, 2};

// The static_cast checks nothing by itself, so the kind id is compared first; 0xFF stands for a
// null result, which makes the check fail without a dereference. The returned pointer owns the
// animation.
std::unique_ptr<Character> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, kColors, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(AnimationKind::Character));
  return std::unique_ptr<Character>(static_cast<Character*>(a));
}

// Returns a std::string, so the name stays valid after any temporary made along the call chain is
// gone.
std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }
std::string Str(const CString& s) { return s.GetString(); }

// The body and paper-doll prefixes and the height codes a row gives.
void ExpectNames(const Character& a, const char* body, const char* doll, const char* height, const char* shield) {
  EXPECT_EQ(Str(a.m_resRef), body);
  EXPECT_EQ(Str(a.m_resRefPaperDoll), doll);
  // One argument serves both the height and the helmet height, because the two agree in each row
  // tested here. The shield has its own code, empty in many rows.
  EXPECT_EQ(Str(a.m_heightCode), height);
  EXPECT_EQ(Str(a.m_heightCodeHelmet), height);
  EXPECT_EQ(Str(a.m_heightCodeShield), shield);
}

class CharacterAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    // A fixed seed makes the random choice of sound variants the same on each run.
    SeedRand15(7);
  }
};

// An id reads digit by digit: 0x6314 is family 0x300, female (0x10) and race 4. Its body CIFT and
// doll CGFT differ in the second letter, so the two prefixes must be kept apart.
TEST_F(CharacterAnimation, BuiltInRowsNameEveryLayer) {
  const struct {
    uint16_t id;
    const char *body, *doll, *height, *shieldHeight;
    int32_t freq;
    const char* death;
    char maxCode;
  } cases[] = {
      {0x6010, "CHFB", "CHFB", "WQN", "", 5, "FAL_02B", '4'},
      {0x6104, "CDMB", "CGMB", "WQS", "WQH", 4, "FAL_01B", '4'},
      {0x6013, "CIFB", "CIFB", "WQS", "", 4, "FAL_01B", '4'},
      {0x6003, "CIMB", "CIMB", "WQS", "WQH", 4, "FAL_01B", '4'},
      {0x6314, "CIFT", "CGFT", "WQS", "WQH", 4, "FAL_01B", '4'},
      {0x6500, "CHMM", "CHMM", "WQL", "", 5, "FAL_02B", '1'},
      // The fallback row: a halfling mage, a non-human monk, a race above 5.
      {0x6203, "CHMB", "CHMB", "WQL", "", 4, "FAL_01B", '4'},
      {0x6501, "CHMB", "CHMB", "WQL", "", 5, "FAL_02B", '4'},
      {0x5109, "CHMB", "CHMB", "WQL", "", 4, "FAL_01B", '4'},
  };
  for (const auto& c : cases) {
    auto a = Make(c.id);
    SCOPED_TRACE(::testing::Message() << std::hex << c.id);
    ExpectNames(*a, c.body, c.doll, c.height, c.shieldHeight);
    EXPECT_EQ(a->m_soundFreq, c.freq);
    EXPECT_STREQ(a->m_soundDeath, c.death);
    EXPECT_EQ(a->m_armorMaxCode, c.maxCode);
    EXPECT_EQ(a->m_splitBams, 1);
    EXPECT_EQ(a->m_sequenceGroup, 1);
    EXPECT_EQ(a->m_currentWeaponCell, nullptr);
  }
  auto a = Make(0x6010);
  // A cell name is the body prefix, the armour digit and a suffix: CHFB, 1 and G1 give CHFB1G1.
  // The array order is G1, CA, then the three attacks.
  const char* want[5] = {"CHFB1G1", "CHFB1CA", "CHFB1A1", "CHFB1A3", "CHFB1A5"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Name(a->m_bodyCells[i]), want[i]);
  // A mage of race 3 keeps the family's base letter; a thief keeps its helmet switch.
  auto mage = Make(0x6203);
  // This id takes its body CHMB from the fallback row, yet the armour letters are still those of
  // its family, so the base letter W differs from the B in the prefix.
  EXPECT_EQ(mage->m_armorBaseLetter, 'W');
  EXPECT_EQ(mage->m_armorSpecificLetter, 'F');
  EXPECT_EQ(Make(0x6306)->m_equipHelmet, 0);
}

// Race 4 borrows its bodies, male CDMB and female CIFB, while its doll letter is G. Race 5 uses
// the human body with doll letter O. In the mage family, female race 4 takes CDFW where family
// 0x000 takes CIFB, and race 3 gets the fallback CHMB even for a female id.
TEST_F(CharacterAnimation, EveryRaceAndGenderTakesItsLettersAndHeightCodes) {
  // Family 0x000 (letter B) over races 0..5, male (0x00) and female (0x10),
  // and the mage family's own exceptions for races 3 and 4.
  const struct {
    uint16_t id;
    const char *body, *doll, *height, *shieldHeight;
  } cases[] = {
      {0x6000, "CHMB", "CHMB", "WQL", ""},    {0x6010, "CHFB", "CHFB", "WQN", ""},
      {0x6001, "CEMB", "CEMB", "WQM", ""},    {0x6011, "CEFB", "CEFB", "WQM", ""},
      {0x6002, "CDMB", "CDMB", "WQS", ""},    {0x6012, "CDFB", "CDFB", "WQS", ""},
      {0x6003, "CIMB", "CIMB", "WQS", "WQH"}, {0x6013, "CIFB", "CIFB", "WQS", ""},
      {0x6004, "CDMB", "CGMB", "WQS", "WQH"}, {0x6014, "CIFB", "CGFB", "WQS", "WQH"},
      {0x6005, "CHMB", "COMB", "WQL", ""},    {0x6015, "CHFB", "COFB", "WQN", ""},
      {0x6214, "CDFW", "CGFW", "WQS", "WQH"}, {0x6213, "CHMB", "CHMB", "WQL", ""},
      {0x6006, "CHMB", "CHMB", "WQL", ""},
  };
  for (const auto& c : cases) {
    auto a = Make(c.id);
    SCOPED_TRACE(::testing::Message() << std::hex << c.id);
    ExpectNames(*a, c.body, c.doll, c.height, c.shieldHeight);
  }
}

TEST_F(CharacterAnimation, SequencesChooseCellsGroupsAndTheSplitDigit) {
  auto a = Make(0x6100, 2);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  // Sequence 12 is answered as 0, while 8 comes back as 8, so a caller must go by the returned
  // number and not by the one it asked for.
  EXPECT_EQ(a->SetSequence(12), 0);
  EXPECT_EQ(a->m_sequenceBodyCell, &a->m_bodyCells[Character::kAttack2]);
  // Weapon cells have no CA entry, so their indexes run one behind the body's: attack 2 is weapon
  // cell 2, after G1 and attack 1.
  EXPECT_EQ(a->m_currentWeaponCell, &a->m_weaponCells[2]);
  EXPECT_EQ(a->m_sequenceGroup, 0);
  // A cell holds nine sequences per group, one for each direction from 0 to 8. Group 0 and
  // direction 2 give 0 * 9 + 2 = 2.
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentSequence, 2);
  EXPECT_EQ(a->SetSequence(8), 8);
  EXPECT_EQ(a->m_sequenceBodyCell, &a->m_bodyCells[Character::kAttack1]);

  // Walking binds the split G1 file; ready binds the plain name again.
  EXPECT_EQ(a->SetSequence(10), 10);
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMB1G11");
  EXPECT_EQ(a->m_sequenceGroup, 0);
  EXPECT_EQ(a->SetSequence(7), 7);
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMB1G1");
  EXPECT_EQ(a->m_sequenceGroup, 1);
  EXPECT_EQ(a->SetSequence(4), 4);
  EXPECT_EQ(a->m_sequenceGroup, 4);
  // The split digit is not the group number: walking has digit 1 with group 0, while sequence 4
  // has digit 4 with group 4.
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMB1G14");

  // Cast hides weapon and shield; twitch hides the helmet too.
  a->SetSequence(2);
  EXPECT_EQ(a->m_drawWeaponShield, 0);
  // Only the oddness of the group is checked, so the test does not depend on which odd group is
  // chosen.
  EXPECT_EQ(a->m_sequenceGroup % 2, 1);
  EXPECT_EQ(a->m_sequenceBodyCell, &a->m_bodyCells[Character::kCA]);
  a->m_splitBams = 0;  // the fixture has no split files beyond the walking one
  // Sequence 4 left the G1 cell bound to CHMB1G14. Going through ready with splitting off binds
  // the plain name again before twitch and the frame steps below use that cell.
  a->SetSequence(7);
  a->SetSequence(9);
  EXPECT_EQ(a->m_drawHelmet, 0);
  EXPECT_EQ(a->m_sequenceGroup, 6);

  // Outside 0..16: cells and group stay, the layers return and frames restart.
  a->IncrementFrame();
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentFrame, 1);
  EXPECT_EQ(a->SetSequence(20), 20);
  EXPECT_EQ(a->m_sequenceGroup, 6);
  EXPECT_EQ(a->m_drawWeaponShield, 1);
  EXPECT_EQ(a->m_drawHelmet, 1);
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentFrame, 0);
  EXPECT_TRUE(a->IsFirstFrame());

  // Awake plays backwards: the frame starts one below 0.
  a->SetSequence(1);
  EXPECT_EQ(a->m_sequenceGroup, 9);
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentFrame, -1);
}

TEST_F(CharacterAnimation, DirectionsAbove8AreMirroredAndTheLayersFollowTheBody) {
  auto a = Make(0x6100, 12);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  a->EquipShield(CString("D1"), kColors);
  EXPECT_TRUE(a->IsMirrored());
  // Direction 12 is drawn as the mirror image of 16 - 12 = 4, and the starting group is 1, so the
  // sequence is 1 * 9 + 4 = 13. Direction 8 is the last one with a picture of its own and gives 9
  // + 8 = 17.
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentSequence, 9 + 4);
  EXPECT_EQ(a->m_currentWeaponCell->m_nCurrentSequence, 9 + 4);
  a->SetDirection(8);
  EXPECT_FALSE(a->IsMirrored());
  EXPECT_EQ(a->m_currentShieldCell->m_nCurrentSequence, 9 + 8);
  // One call must step all the layers. If the weapon or shield kept a frame of its own, it would
  // drift away from the body.
  a->IncrementFrame();
  EXPECT_EQ(a->m_currentWeaponCell->m_nCurrentFrame, 1);
  EXPECT_EQ(a->m_currentShieldCell->m_nCurrentFrame, 1);
  a->DecrementFrame();
  EXPECT_EQ(a->m_currentBodyCell->m_nCurrentFrame, 0);
  EXPECT_EQ(a->m_currentWeaponCell->m_nCurrentFrame, 0);
}

// Draws a fully equipped fighter at a direction and answers the layers in
// the order drawn (b body, h helmet, s shield, w weapon) and the flags.
std::string DrawOrder(Character& a, int16_t direction, uint32_t* flags = nullptr) {
  a.SetDirection(direction);
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  args.surfaceRect = CRect(0, 0, 64, 64);
  a.Render(v, 0, args);
  std::string order;
  for (const auto& c : v.calls) {
    // The recorder may log other operations too. Cells are told apart by address against the
    // current cell of each layer, so the letters follow the order of the draw calls.
    if (c.op != "cell") continue;
    if (c.cell == a.m_currentBodyCell) order += 'b';
    if (c.cell == a.m_currentHelmetCell) order += 'h';
    if (c.cell == a.m_currentShieldCell) order += 's';
    if (c.cell == a.m_currentWeaponCell) order += 'w';
    // Each cell overwrites the value, so the caller gets the flags of the last layer drawn.
    if (flags) *flags = c.flags;
  }
  return order;
}

TEST_F(CharacterAnimation, RenderDrawsTheLayersInTheOrderOfTheDirection) {
  auto a = Make(0x6100);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  a->EquipShield(CString("D1"), kColors);
  a->EquipHelmet(CString("H1"), kColors);
  uint32_t flags = 0;
  EXPECT_EQ(DrawOrder(*a, 0, &flags), "bhsw");
  EXPECT_EQ(flags & 0x10, 0u);
  EXPECT_EQ(flags & 0x84, 0x84u);
  EXPECT_EQ(DrawOrder(*a, 4), "wbhs");
  EXPECT_EQ(DrawOrder(*a, 8, &flags), "wbsh");
  EXPECT_EQ(flags & 0x10, 0u);
  // Direction 12 has the order of direction 4, whose mirror image it is, and differs from it in
  // flag 0x10. Direction 8 is not mirrored, so the flag is still clear there.
  EXPECT_EQ(DrawOrder(*a, 12, &flags), "wbhs");
  EXPECT_EQ(flags & 0x10, 0x10u);
  a->m_weaponInFront = 1;
  // With the switch on, direction 5 gets the same order as direction 0, with the weapon drawn
  // last.
  EXPECT_EQ(DrawOrder(*a, 5), "bhsw");
  // A weapon without a file is left out where the order asks for its resource.
  a->m_weaponInFront = 0;
  a->EquipWeapon(CString("Z9"), kColors, 0, kMelee);
  EXPECT_EQ(DrawOrder(*a, 0), "bhs");
  // The outline programs.
  a->m_outline = 1;
  // The order is ignored here; the draw is made for the program number it leaves in
  // m_lastDrawProgram.
  DrawOrder(*a, 0);
  EXPECT_EQ(a->m_lastDrawProgram, 5);
}

TEST_F(CharacterAnimation, FrameRectIsTheUnionOfTheDrawnLayers) {
  auto a = Make(0x6100);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  a->EquipShield(CString("D1"), kColors);
  a->EquipHelmet(CString("H1"), kColors);
  CRect r;
  CPoint ref;
  a->GetFrameRect(r, ref, 0);
  // Centres (10,28) body, (25,20) weapon, (2,18) shield, (5,32) helmet.
  EXPECT_EQ(ref.x, 25 + 1);
  EXPECT_EQ(ref.y, 32 + 1);
  // The body is 20 wide with its centre at 10, so it is shifted by 25 - 10 = 15 and ends at 35;
  // the border on both sides adds 2. Downwards, height 30 and shift 32 - 28 = 4 give 34 + 2.
  EXPECT_EQ(r.right, 20 + 15 + 2);
  EXPECT_EQ(r.bottom, 30 + 4 + 2);
  EXPECT_EQ(a->GetHeight(), 30);
  a->m_splitBams = 0;
  a->SetSequence(9);  // no layers drawn
  a->m_outline = 1;
  a->GetFrameRect(r, ref, 0);
  // With the other layers hidden, the body's centre 10 alone counts. The outline widens the border
  // from 1 to 4 on each side, hence 10 + 4 and 20 + 8.
  EXPECT_EQ(ref.x, 10 + 4);
  EXPECT_EQ(r.right, 20 + 8);
}

TEST_F(CharacterAnimation, ArmourLevelsChangeTheBodyLetterAndNames) {
  auto a = Make(0x6100);
  a->EquipArmor('4', kColors);
  EXPECT_EQ(Str(a->m_resRef), "CHMF");
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMF4G1");
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack3]), "CHMF4A5");
  CString doll;
  a->GetResRefString(doll, 0x00);
  EXPECT_EQ(Str(doll), "CHMF4");
  EXPECT_EQ(Str(a->GetBodyNameAtLevel('1')), "CHMF1");  // the plain body
  a->EquipArmor('2', kColors);
  // The letter changes in both directions: level 4 turned B into F, and level 2 brings B back.
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMB2G1");
  a->EquipArmor('5', kColors);
  // Level 5 is above this row's maximum of 4. The request is dropped and not lowered to 4, so code
  // and names stay at level 2.
  EXPECT_EQ(a->m_armorCode, '2');
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CHMB2G1");
  // A prefix too short for the letter stays as it is.
  a->m_resRef = CString("CH");
  a->m_resRefPaperDoll = CString("CH");
  a->EquipArmor('3', kColors);
  EXPECT_EQ(Str(a->m_resRef), "CH");
  // The armour letter is the fourth character, which CH lacks; the level digit is still appended,
  // giving CH, 3 and G1.
  EXPECT_EQ(Name(a->m_bodyCells[0]), "CH3G1");
  a->GetResRefString(doll, 0x00);
  EXPECT_EQ(Str(doll), "CH3");
}

TEST_F(CharacterAnimation, WeaponsChooseTheAttackStyle) {
  auto a = Make(0x6100);
  // Two-handed.
  a->EquipWeapon(CString("S2"), kColors, 0x2, kMelee);
  EXPECT_EQ(a->m_attackStyle, 5);
  // Weapon names are the height code, the weapon code and the suffix, with no armour digit.
  // Attacks 1 to 3 use A1, A3, A5 with one hand, A2, A4, A6 with two and A7, A8, A9 with a weapon
  // in each hand; body and weapon must share the suffix.
  const char* twoHanded[4] = {"WQLS2G1", "WQLS2A2", "WQLS2A4", "WQLS2A6"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Name(a->m_weaponCells[i]), twoHanded[i]);
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack2]), "CHMB1A4");
  a->SetSequence(7);
  EXPECT_EQ(a->m_sequenceGroup, 3);

  // Main hand, then off hand, then the off hand taken away.
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  EXPECT_EQ(a->m_attackStyle, 4);
  // Flag 0x400 sends the weapon to the shield cells, and the main weapon is renamed to the paired
  // attacks. An empty code with the same flag undoes both and brings back style 4, so the main
  // weapon need not be equipped again.
  a->EquipWeapon(CString("D1"), kColors, 0x400, kMelee);
  EXPECT_EQ(a->m_attackStyle, 0x13);
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack1]), "CHMB1A7");
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack3]), "CHMB1A9");
  EXPECT_EQ(Name(a->m_weaponCells[2]), "WQLS1A8");
  EXPECT_EQ(Name(a->m_shieldCells[0]), "WQLD1G1");
  a->EquipWeapon(CString(""), nullptr, 0x400, kMelee);
  EXPECT_EQ(a->m_attackStyle, 4);
  EXPECT_EQ(a->m_currentShieldCell, nullptr);
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack1]), "CHMB1A1");
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack2]), "CHMB1A3");
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack3]), "CHMB1A5");

  // A launcher: only attack 1 changes.
  const std::array<uint16_t, 6> bow = {0, 0, 0, 1, 0, 0};
  a->EquipWeapon(CString("B1"), kColors, 0, bow);
  EXPECT_EQ(a->m_attackStyle, 1);
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack1]), "CHMB1SA");
  EXPECT_EQ(Name(a->m_bodyCells[Character::kAttack2]), "CHMB1A3");
  EXPECT_EQ(Name(a->m_weaponCells[1]), "WQLB1SA");

  // Six zero words change nothing at all.
  const std::array<uint16_t, 6> none = {};
  CVidCell* before = a->m_currentWeaponCell;
  // With melee words, flag 0x2 would give style 5. Here neither the flag nor the code S3 is taken,
  // so the bow stays in place.
  a->EquipWeapon(CString("S3"), kColors, 0x2, none);
  EXPECT_EQ(a->m_attackStyle, 1);
  EXPECT_EQ(Str(a->m_weaponCode), "B1");
  EXPECT_EQ(a->m_currentWeaponCell, before);
}

TEST_F(CharacterAnimation, HiddenWeaponsAndHelmetSwitchClearLayers) {
  auto a = Make(0x6100);
  a->m_hideWeapons = 1;
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  a->EquipShield(CString("D1"), kColors);
  EXPECT_EQ(a->m_currentWeaponCell, nullptr);
  EXPECT_EQ(a->m_currentShieldCell, nullptr);
  // Layer codes are 0x00 body, 0x10 weapon, 0x20 shield and 0x30 helmet. A cleared layer has a
  // null palette, as does 0x40, which names no layer.
  EXPECT_EQ(a->GetPalette(0x10), nullptr);

  auto thief = Make(0x6300);
  thief->EquipHelmet(CString("H1"), kColors);
  EXPECT_EQ(thief->m_currentHelmetCell, nullptr);
  EXPECT_EQ(thief->GetPalette(0x30), nullptr);
  EXPECT_NE(thief->GetPalette(0x00), nullptr);
  EXPECT_EQ(thief->GetPalette(0x40), nullptr);
}

TEST_F(CharacterAnimation, PaperDollNamesByLayerCode) {
  // This id has different height codes for weapon and shield, so a mix-up would show. Doll names
  // put P where the height code has Q: WQS and S1 give WPSS1, WQH and D1 give WPHD1. The doll has
  // letter F already at level 1.
  auto a = Make(0x6104);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  a->EquipShield(CString("D1"), kColors);
  a->EquipHelmet(CString("H1"), kColors);
  CString s;
  const struct {
    int32_t code;
    const char* want;
  } cases[] = {{0x00, "CGMF1"}, {0x10, "WPSS1"}, {0x20, "WPHD1"}, {0x30, "WPSH1"}, {0x40, ""}};
  for (const auto& c : cases) {
    a->GetResRefString(s, c.code);
    EXPECT_EQ(Str(s), c.want) << c.code;
  }
}

TEST_F(CharacterAnimation, ColourRangeCodesReachOnlyTheirLayer) {
  auto a = Make(0x6100);
  a->EquipWeapon(CString("S1"), kColors, 0, kMelee);
  // The high digit of 0x12 picks the weapon layer and the low digit range 2, which is bit 1 << 2 =
  // 0x04 in the mask. It must be set in all weapon cells, since a change of sequence can make
  // another one current.
  a->SetColorEffect(1, 0x12, 0xFF0000, 100);
  for (const CVidCell& cell : a->m_weaponCells) EXPECT_EQ(cell.m_rangeMask & 0x04, 0x04);
  EXPECT_EQ(a->m_bodyCells[0].m_rangeMask & 0x04, 0);
  a->ResetRangeColor(0x42);  // no layer 0x40: nothing happens
  EXPECT_EQ(a->m_weaponCells[3].m_rangeMask & 0x04, 0x04);
  a->ResetRangeColor(0x12);
  EXPECT_EQ(a->m_weaponCells[3].m_rangeMask & 0x04, 0);
  // Without false colours the body takes a tint for kind 0.
  a->m_falseColor = 0;
  a->SetColorEffect(0, 0x00, 0x123456, 0);
  EXPECT_EQ(a->m_bodyCells[4].m_tintColor, 0x123456u);
  // The code has range digit 3 although the tint was set with 0; without false colours the body
  // layer alone decides, and the tint returns to white.
  a->ResetRangeColor(0x03);
  EXPECT_EQ(a->m_bodyCells[4].m_tintColor, 0xFFFFFFu);
}

TEST_F(CharacterAnimation, ArmourAndWalkingSounds) {
  auto a = Make(0x6100);
  // Level 1 armour makes no sound, and the mage below stays silent even at level 3, so both the
  // level and the family count.
  EXPECT_STREQ(a->GetArmorSound(0), "");
  a->EquipArmor('3', kColors);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(a->GetArmorSound(0));
  EXPECT_TRUE(seen.count("ARM_03"));
  EXPECT_TRUE(seen.count("ARM_03a"));
  EXPECT_FALSE(seen.count("ARM_03g"));
  auto mage = Make(0x6200);
  mage->EquipArmor('3', kColors);
  EXPECT_STREQ(mage->GetArmorSound(0), "");

  char buffer[9];
  // Terrain 8 gives a null pointer, while the walk sound "-" gives an empty string, so a caller
  // has to tell the two apart. The buffer needs nine bytes, eight for the name and one for the
  // closing zero.
  EXPECT_EQ(a->GetWalkingSound(buffer, 8), nullptr);
  std::set<std::string> walks;
  for (int i = 0; i < 200; ++i) walks.insert(a->GetWalkingSound(buffer, 2));
  EXPECT_EQ(walks, (std::set<std::string>{"WAL_MTa", "WAL_MTb", "WAL_MTc", "WAL_MT"}));
  a->m_walkSound = CString("-");
  EXPECT_STREQ(a->GetWalkingSound(buffer, 2), "");
}

TEST_F(CharacterAnimation, DescriptionSectionIsReadAndWrittenBack) {
  CIniFile file;
  file.LoadText(
      "[general]\nmove_scale=7\n[character]\nresref=CXYZ\nheight_code=WQA\nheight_code_helmet=WQB\n"
      "height_code_shield=WQC\narmor_max_code=3\nresref_armor_specific=Q\nhide_it=1\nsplit_bams=1\n"
      "false_color=0\nequip_helmet=0\n");
  // Built directly, so the section is laid over the built-in row of 0x6100. Only [character] is
  // passed on; move_scale in [general] plays no part.
  CCreatureAnimationCharacter a(0x6100, kColors, 0);
  a.ApplyCharacterSection(*file.FindSection(CString("character")));
  EXPECT_EQ(Str(a.m_resRef), "CXYZ");
  EXPECT_EQ(Str(a.m_heightCodeShield), "WQC");
  EXPECT_EQ(a.m_armorMaxCode, '3');
  EXPECT_EQ(a.m_armorSpecificLetter, 'Q');
  EXPECT_EQ(a.m_hideWeapons, 1);
  EXPECT_EQ(a.m_falseColor, 0);
  char* text = nullptr;
  int32_t length = 0;
  a.WriteIni(text, length);
  // WriteIni hands over an array that the caller must release with delete[], so the text is copied
  // first, by its length.
  std::string written(text, size_t(length));
  delete[] text;
  // Searching for neighbouring lines as one string also fixes the order of the keys; a new key
  // written between them would fail the test. can_lie_down was not in the input and comes from the
  // object's own value.
  EXPECT_NE(written.find("[character]\narmor_max_code=3\ncan_lie_down=1\n"), std::string::npos);
  EXPECT_NE(written.find("height_code_shield=WQC\nresref=CXYZ\n"), std::string::npos);
  EXPECT_NE(written.find("resref_armor_specific=Q\n"), std::string::npos);
}

}  // namespace
}  // namespace vortan::testing
