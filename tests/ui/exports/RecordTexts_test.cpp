// The record page's texts: golden texts of armed characters, compared line by line, and the rules of each line as a table of cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ui/exports/RecordTexts.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

std::string Str(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

// Computes all four texts afresh from the creature's present state, so a test may change a stat,
// effect or item and call this again to see the difference.
RecordTextsOf Build(CGameSprite& c) {
  RecordTextsOf t;
  BuildRecordInformationText(c, t.ac, t.hp, t.toHit, t.damage);
  return t;
}

// The four texts as one document: a "[name]" line heading each.
std::string Document(const RecordTextsOf& t) {
  // The closing newline makes Lines() yield one empty last entry, which a golden file written from
  // this string has as well.
  return "[AC]\n" + Str(t.ac) + "\n[HP]\n" + Str(t.hp) + "\n[THAC0]\n" + Str(t.toHit) + "\n[damage]\n" + Str(t.damage) +
         "\n";
}

// Compares a text with its stored file line by line. With VORTAN_WRITE_GOLDEN set, the file is
// first overwritten with the actual text, so the comparison then passes by construction and the
// new file has to be read by a person. ASSERT_TRUE leaves this helper and not the test that called
// it.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(VORTAN_TEST_SOURCE_DIR) + "/tests/ui/exports/golden/" + name + ".txt";
  if (std::getenv("VORTAN_WRITE_GOLDEN")) std::ofstream(path) << actual;
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream expected;
  expected << in.rdbuf();
  const auto want = Lines(expected.str()), got = Lines(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>")
        << name << " line " << i + 1;
}

// A level-3 fighter, strength 17, dexterity and constitution 16, rank 2 in
// the long sword and rank 1 in the selected fighting styles.
SheetCreature* Fighter(SheetWorld& w, const char* main, const char* off) {
  SheetCreature* c = w.MakeSheet(2);
  // The keys are the ids of the proficiency table: 89 long sword, 90 dagger, 104 bow, 111 to 114
  // the fighting styles. Rank 2 with the sword picks the weapon table's row of to-hit 1 and damage
  // 2.
  c->levels = {{89, 2}, {90, 1}, {104, 2}, {111, 1}, {112, 1}, {113, 1}, {114, 1}};
  // Slot 35 is the main hand here and slot 9 the off hand. Both are filled before Rebuild, so the
  // rebuilt creature already holds its weapons.
  SheetWorld::Hold(*c, 35, main);
  if (off) SheetWorld::Hold(*c, 9, off);
  c->m_selectedWeapon = 35;
  StateWorld::Rebuild(*c);
  return c;
}

TEST(RecordTexts, GoldenOneHandedSword) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  ExpectGolden("sword", Document(Build(*c)));
}

TEST(RecordTexts, GoldenSwordAndShield) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", "U7SHLD");
  ExpectGolden("sword_shield", Document(Build(*c)));
}

TEST(RecordTexts, GoldenSwordAndDagger) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", "U7DAGGR");
  const RecordTextsOf t = Build(*c);
  ExpectGolden("sword_dagger", Document(t));
  // Two to-hit blocks, each starting with the same base line.
  const std::string toHit = Str(t.toHit);
  // An empty line parts the two hands' blocks. The first block is read from index 1 to pass the
  // line break that opens the text, the second from two characters after the split, so that both
  // start at their base line.
  const size_t split = toHit.find("\n\n");
  ASSERT_NE(split, std::string::npos);
  EXPECT_EQ(Lines(toHit.substr(1, split))[0], Lines(toHit.substr(split + 2))[0]);
}

// The selected slot is the ammunition's, 11, while the launcher stays in slot 35. The proficiency,
// 104, belongs to the bow's record; the arrow's names none.
TEST(RecordTexts, GoldenBowWithArrows) {
  SheetWorld w;
  SheetCreature* c = w.MakeSheet(2);
  c->levels = {{104, 2}};
  SheetWorld::Hold(*c, 35, "U7BOW");
  SheetWorld::Hold(*c, 11, "U7ARROW");
  c->m_selectedWeapon = 11;
  StateWorld::Rebuild(*c);
  ExpectGolden("bow", Document(Build(*c)));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// What the parameters mean depends on the opcode. In these tests opcode 54 sets the base to-hit to
// p1 when p2 is 1 and scales it by p1 percent when p2 is 2, opcode 0 with p2 16 gives a base
// armour class, and opcode 135 reads the resource name.
CActiveEffect* Effect(uint16_t opcode, int32_t p1, uint32_t p2, uint32_t power = 0, const char* resource = "") {
  CActiveEffect* e = NewEffect(opcode);
  e->m_param1 = uint32_t(p1);
  e->m_param2 = p2;
  e->m_power = power;
  e->m_resource = CResRef(resource);
  return e;
}

// The two lower lines come from the rule tables: a level-3 fighter's row has one roll of 10 sides
// and modifier 0, hence +10, and constitution 16 gives a warrior +2. Flags and engine mode change
// what stands above them: nothing, the bonus, both hit point numbers, or question marks.
TEST(RecordTextLines, HitPointsByFlagsAndEngineMode) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 25);
  c->m_derivedStats.SetStat(1, 30);
  struct Case {
    uint32_t flags;
    int32_t mode;
    int32_t bonusHp;
    const char* text;
  } cases[] = {
      {0, 0, 0, "\n#F0038C #F003FC: +10\n#F0035B #F003FC: +2"},
      {0, 2, 0, "#F004E3: 25\n#F004E7: 30\n#F0038C #F003FC: +10\n#F0035B #F003FC: +2"},
      {0, 1, 4, "\n#F003FC: 4\n#F0038C #F003FC: +10\n#F0035B #F003FC: +2"},
      {0x1000, 2, 4, "#F004E3: ?\n#F004E7: ?\n#F0038C #F003FC: +10\n#F0035B #F003FC: +2"},
      {0x1000, 0, 0, "#F004E3: ?\n#F004E7: ?\n#F0038C #F003FC: +10\n#F0035B #F003FC: +2"},
  };
  // Flag 0x1000 hides the numbers in both modes tried with it, and the bonus of 4 set beside it in
  // mode 2 is not shown.
  for (const Case& k : cases) {
    c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, k.flags);
    c->m_bonusStats.SetStat(1, k.bonusHp);
    SetEngineMode(k.mode);
    EXPECT_EQ(Str(Build(*c).hp), k.text) << k.flags << " " << k.mode;
  }
  // The mode is set without naming a creature, so it would outlast this test; it goes back to 0
  // whatever the last case used.
  SetEngineMode(0);
  // Flag 35 of the first record hides the numbers too; level 10 reads the
  // table's modifier only, and constitution 15 gives 1.
  c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0);
  c->m_bonusStats.SetStat(1, 0);
  // The base flags are 0 again, so the question marks can come from this flag alone.
  c->m_derivedStats.SetFlag256(35, true);
  c->m_derivedStats.SetStat(34, 10);
  c->m_derivedStats.SetStat(41, 15);
  EXPECT_EQ(Str(Build(*c).hp), "#F004E3: ?\n#F004E7: ?\n#F0038C #F003FC: +3\n#F0035B #F003FC: +1");
  // A level the table lacks and a constitution without a bonus: nothing.
  c->m_derivedStats.SetFlag256(35, false);
  // The fighter's table has rows 1, 2, 3 and 10. Level 7 does not borrow a neighbouring row, and
  // the whole text becomes empty, without even the leading line break.
  c->m_derivedStats.SetStat(34, 7);
  c->m_derivedStats.SetStat(41, 10);
  EXPECT_EQ(Str(Build(*c).hp), "");
}

// Setting and scaling effects compete by power. A scale applies when its power exceeds that of the
// value set, and it works on the creature's own 19, not on the value it displaces.
TEST(RecordTextLines, BaseToHitFromEffectsByPower) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  auto firstLine = [&] { return Lines(Str(Build(*c).toHit))[0]; };
  EXPECT_EQ(firstLine(), "#F00344: 19");
  c->TimedEffectList().AddTail(Effect(54, 150, 2, 1));
  EXPECT_EQ(firstLine(), "#F00344: 28");  // 1.5 x 19 = 28.5, truncated
  c->TimedEffectList().AddTail(Effect(54, 12, 1, 1));
  EXPECT_EQ(firstLine(), "#F00344: 12");  // the set comes first; the scale needs more power
  c->TimedEffectList().DeleteAll();
  c->TimedEffectList().AddTail(Effect(54, 12, 1, 2));
  c->TimedEffectList().AddTail(Effect(54, 50, 2, 3));
  // 50 percent of 19 is 9.5, cut to 9; half of the set value 12 would have been 6.
  EXPECT_EQ(firstLine(), "#F00344: 9");
  // A ring that sets the base to-hit while worn (power 3) outranks an
  // effect of power 3 but not of power 4.
  c->TimedEffectList().DeleteAll();
  SheetWorld::Hold(*c, 7, "U7RING");
  auto firstTwo = [&] {
    auto l = Lines(Str(Build(*c).toHit));
    return l[0] + "|" + l[1];
  };
  // A value that comes from an item takes two lines, the item's name and then the number under
  // another label.
  EXPECT_EQ(firstTwo(), "s408|#F004FC: 12");
  c->TimedEffectList().AddTail(Effect(54, 11, 1, 3));
  EXPECT_EQ(firstTwo(), "s408|#F004FC: 12");
  c->TimedEffectList().AddTail(Effect(54, 150, 2, 4));
  // The ring's 12 is passed over as the scale's starting point: 1.5 x 19 gives 28 again, where 1.5
  // x 12 would give 18.
  EXPECT_EQ(firstLine(), "#F00344: 28");
  // A percentage whose product leaves the 32-bit range is held at its end.
  c->TimedEffectList().DeleteAll();
  // Power 5 beats the ring, which is still worn. 127 x 2000000000 / 100 is 2540000000, above the
  // largest 32-bit value, so the text shows that limit.
  c->TimedEffectList().AddTail(Effect(54, 2000000000, 2, 5));
  c->m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, 127);
  EXPECT_EQ(firstLine(), "#F00344: 2147483647");
  // The byte is read back as signed: -128 x 2000000000 / 100 is -2560000000, which stops at the
  // lower limit.
  c->m_baseStats.SetU8(CCreatureFileHeader::kTHAC0, uint8_t(-128));
  EXPECT_EQ(firstLine(), "#F00344: -2147483648");
}

TEST(RecordTextLines, BaseArmourClassKeepsTheLowestAndAShapeReplacesIt) {
  SheetWorld w;
  AttachBytes("U7SHAPE", 1009, GenerateRecord("cre", R"({"ac": 7, "ac_natural": 7})"));
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  auto firstLines = [&] {
    auto l = Lines(Str(Build(*c).ac));
    return l[0] + "|" + (l.size() > 1 ? l[1] : "");
  };
  SheetWorld::Hold(*c, 0, "U7CHAIN");  // base 5
  SheetWorld::Hold(*c, 1, "U7PLATE");  // base 1
  EXPECT_EQ(firstLines(), "s406|#F004E2: 1");
  // The same two items in swapped slots give the same answer, so the lowest base wins whatever the
  // slot order.
  SheetWorld::Hold(*c, 0, "U7PLATE");
  SheetWorld::Hold(*c, 1, "U7CHAIN");
  EXPECT_EQ(firstLines(), "s406|#F004E2: 1");
  // An effect's base armour class counts only when lower.
  c->TimedEffectList().AddTail(Effect(0, 3, 16));
  c->TimedEffectList().AddTail(Effect(0, 1, 16));  // equal: the item's line stays
  EXPECT_EQ(firstLines(), "s406|#F004E2: 1");
  // 0 is below the plate's 1, so the effect takes over and the item's name line goes with it.
  c->TimedEffectList().AddTail(Effect(0, 0, 16));
  EXPECT_EQ(Lines(Str(Build(*c).ac))[0], "#F004E2: 0");
  // A shape's armour class replaces whatever was chosen; a missing
  // creature resource changes nothing.
  c->TimedEffectList().AddTail(Effect(135, 0, 0, 0, "U7NONE"));
  EXPECT_EQ(Lines(Str(Build(*c).ac))[0], "#F004E2: 0");
  // 7 is worse than the 0 chosen so far and still wins: a shape is not part of the search for the
  // lowest.
  c->TimedEffectList().AddTail(Effect(135, 0, 0, 0, "U7SHAPE"));
  EXPECT_EQ(Lines(Str(Build(*c).ac))[0], "#F004E2: 7");
  // The plate's armour bonus shows under its name and is taken out of the
  // effects' line; its damage effect is not worn-only and shows nowhere.
  const std::string ac = Str(Build(*c).ac);
  // The item's -2 and the effects' +2 cancel, so moving the bonus under the plate's name leaves
  // the sum of the lines as it was.
  EXPECT_NE(ac.find("\ns406: -2"), std::string::npos) << ac;
  EXPECT_NE(ac.find("\n#F0035B: +2"), std::string::npos) << ac;
  EXPECT_EQ(Str(Build(*c).damage).find("s406"), std::string::npos);
}

TEST(RecordTextLines, DamageLinesOfDiceEffectsAndItems) {
  SheetWorld w;
  // No dice and no damage effect: the name and text(0xF000E7).
  SheetCreature* c = Fighter(w, "U7WAND", nullptr);
  EXPECT_EQ(Lines(Str(Build(*c).damage))[0], "s409: #F000E7");
  // A worn ring's damage bonus shows under its name and leaves the
  // effects' line.
  SheetWorld::Hold(*c, 7, "U7RING");
  // Stat 50 holds the total damage bonus. The ring accounts for 2 of it, so a total of 2 leaves no
  // effects' line and a total of 5 leaves +3.
  c->m_bonusStats.SetStat(50, 2);
  const std::string damage = Str(Build(*c).damage);
  EXPECT_NE(damage.find("s408: +2\n"), std::string::npos) << damage;
  EXPECT_EQ(damage.find("#F0035B"), std::string::npos) << damage;
  c->m_bonusStats.SetStat(50, 5);
  EXPECT_NE(Str(Build(*c).damage).find("#F0035B: +3\n"), std::string::npos);
}

// The dagger in slot 9 would give a melee fighter a second block. With ammunition selected there
// is no empty line between blocks and no line with the off-hand label #F004BC.
TEST(RecordTextLines, ARangedWeaponKeepsOneBlockWithAnOffHandItem) {
  SheetWorld w;
  SheetCreature* c = w.MakeSheet(2);
  SheetWorld::Hold(*c, 35, "U7BOW");
  SheetWorld::Hold(*c, 11, "U7ARROW");
  SheetWorld::Hold(*c, 9, "U7DAGGR");
  c->m_selectedWeapon = 11;
  StateWorld::Rebuild(*c);
  const RecordTextsOf t = Build(*c);
  EXPECT_EQ(Str(t.toHit).find("\n\n"), std::string::npos);
  EXPECT_EQ(Str(t.damage).find("\n\n"), std::string::npos);
  EXPECT_EQ(Str(t.toHit).find("#F004BC"), std::string::npos);
}

TEST(RecordTextLines, TheStateBonusHeadsTheToHitTextAndReachesBothHands) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", "U7DAGGR");
  // The effect alone changes nothing; its amount shows once the state bit is set as well. The 2
  // then reads as -2 in the to-hit text, where lower is better, and as +2 for damage.
  c->TimedEffectList().AddTail(Effect(130, 2, 0));
  EXPECT_EQ(Str(Build(*c).toHit).find("#F00535"), std::string::npos);  // without the state bit
  c->m_derivedStats.m_nState |= 0x800000;
  const RecordTextsOf t = Build(*c);
  const std::string toHit = Str(t.toHit), damage = Str(t.damage);
  // The 27 characters cover the bonus line, the base line and the first two characters of the talk
  // table entry that follows.
  EXPECT_EQ(toHit.substr(0, 27), "\n#F00535: -2\n#F00344: 19\ns1");
  const size_t split = damage.find("\n\n");
  ASSERT_NE(split, std::string::npos);
  EXPECT_NE(damage.substr(0, split).find("\n#F00535: +2"), std::string::npos) << damage;
  EXPECT_NE(damage.substr(split).find("#F00535: +2\n"), std::string::npos) << damage;
}

TEST(RecordTextLines, RecordTHAC0OfTheSelectedWeapon) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  c->m_derivedStats.SetStat(7, 17);
  c->m_derivedStats.SetStat(84, 3);
  c->GetLiveStats().SetStat(151, 1);
  // The weapon bonus and stat 151 are both subtracted: 17 - 3 - 1 = 13. A weapon bonus of -2
  // raises the result instead, 17 + 2 - 1 = 18, and an empty hand reports 0.
  EXPECT_EQ(GetRecordTHAC0(*c), 13);
  c->m_derivedStats.SetStat(84, -2);
  EXPECT_EQ(GetRecordTHAC0(*c), 18);
  SheetWorld::Hold(*c, 35, nullptr);
  EXPECT_EQ(GetRecordTHAC0(*c), 0);
}

TEST(RecordTextLines, BackpackItemsAndTheShieldOfATwoHandedWeaponShowNothing) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", nullptr);
  const std::string plain = Str(Build(*c).ac);
  // Each slot is emptied again before the next is tried, so a difference points to one slot. Slot
  // 34, tried afterwards, does count.
  for (int slot : {15, 20, 33}) {
    SheetWorld::Hold(*c, slot, "U7SHLD");
    EXPECT_EQ(Str(Build(*c).ac), plain) << slot;
    SheetWorld::Hold(*c, slot, nullptr);
  }
  SheetWorld::Hold(*c, 34, "U7SHLD");
  EXPECT_NE(Str(Build(*c).ac).find("\ns403: -1"), std::string::npos);
  SheetWorld::Hold(*c, 34, nullptr);
  // A shield beside a two-handed weapon is not worn.
  SheetWorld::Hold(*c, 9, "U7SHLD");
  EXPECT_NE(Str(Build(*c).ac).find("\ns403: -1"), std::string::npos);
  SheetWorld::Hold(*c, 35, "U7TWOHD");
  const RecordTextsOf t = Build(*c);
  EXPECT_EQ(Str(t.ac).find("s403"), std::string::npos) << Str(t.ac);
  // The dice read as count, engine string 0xF00234, sides: "2", "#F00234" and "10" run together.
  EXPECT_NE(Str(t.damage).find("s411: 2#F0023410\n"), std::string::npos) << Str(t.damage);
}

TEST(RecordTextLines, AnAbilityWithoutDiceShowsItsDamageEffect) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7STAFF", nullptr);
  // The dice line opens with a line break, so it is entry 1 and entry 0 is empty. The staff's
  // ability has no dice of its own; 2, 6 and 3 come from its damage effect.
  EXPECT_EQ(Lines(Str(Build(*c).damage)).at(1), "s414: 2#F002346 + 3") << Str(Build(*c).damage);
  CString line = "kept";
  // On failure, with no item or with an ability that has no damage effect, the output string keeps
  // its content. On success it is replaced, not appended to.
  EXPECT_FALSE(FormatEffectDamageLine("x", "d", nullptr, 0, nullptr, line));
  CItemInstance wand(CResRef("U7WAND"), 0, 0, 0, 0, 0);
  EXPECT_FALSE(FormatEffectDamageLine("x", "d", &wand, 0, wand.GetAbility(0), line));
  EXPECT_STREQ(line.GetString(), "kept");
  CItemInstance staff(CResRef("U7STAFF"), 0, 0, 0, 0, 0);
  EXPECT_TRUE(FormatEffectDamageLine("x", "d", &staff, 0, staff.GetAbility(0), line));
  EXPECT_STREQ(line.GetString(), "\nx: 2d6 + 3");
}

TEST(RecordTextLines, EachHandsWeaponBonusBySign) {
  SheetWorld w;
  SheetCreature* c = Fighter(w, "U7SWORD", "U7DAGGR");
  const int32_t main = c->m_derivedStats.GetStat(84), off = c->m_derivedStats.GetStat(85);
  // The dash after each label selects the lines that name an item; a style's line has a colon
  // there and is left out.
  auto lines = [&] {
    std::string found;
    for (const std::string& l : Lines(Str(Build(*c).toHit)))
      if (l.rfind("#F004BD-", 0) == 0 || l.rfind("#F004BC-", 0) == 0) found += l + "|";
    return found;
  };
  EXPECT_EQ(lines(), "#F004BD-s401: -2|#F004BC-s402: -1|");
  // The lines show what remains of stats 84 and 85 after other shares, with the sign turned. Here
  // the remainders start at 2 and 1, shown as -2 and -1; lowering the stats by just that much
  // removes both lines, and lowering them further gives +1 and +3.
  c->m_derivedStats.SetStat(84, main - 2);
  c->m_derivedStats.SetStat(85, off - 1);
  EXPECT_EQ(lines(), "");
  c->m_derivedStats.SetStat(84, main - 3);
  c->m_derivedStats.SetStat(85, off - 4);
  EXPECT_EQ(lines(), "#F004BD-s401: +1|#F004BC-s402: +3|");
}

TEST(RecordTextLines, ADualClassedCreaturesHitDiceAreThoseOfItsNewClass) {
  SheetWorld w;
  SheetCreature* c = w.MakeSheet(18);
  c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, CGameSprite::kFormerRanger);
  c->m_dwFlags = CGameSprite::kFormerRanger;
  StateWorld::Rebuild(*c);
  // Set after Rebuild so that the text reads these values. Row 3 of the cleric's dice table gives
  // 4 and constitution 16 gives non-warriors 1; a ranger would show +10 and +2.
  c->m_derivedStats.SetStat(34, 3);
  c->m_derivedStats.SetStat(41, 16);
  // The cleric's table (4 a level) and the cleric's constitution column.
  EXPECT_EQ(Str(Build(*c).hp), "\n#F0038C #F003FC: +4\n#F0035B #F003FC: +1");
}

TEST(RecordTextLines, StyleBonusTextInItsOrder) {
  SheetWorld w;
  // Columns holding 0 are left out, and values keep the table's sign. Rank 0 has a row of zeros
  // and id 115 is no style in the table, so both give an empty text.
  EXPECT_STREQ(BuildWeaponStyleBonusText(111, 1).GetString(), "#F003A8: +1\n#F004D4: +1\n#F003A7: +1\n");
  EXPECT_STREQ(BuildWeaponStyleBonusText(112, 1).GetString(), "#F00336: -1\n#F00458: -2\n");
  EXPECT_STREQ(BuildWeaponStyleBonusText(114, 1).GetString(), "#F004BD: -2\n#F004BC: -6\n");
  EXPECT_STREQ(BuildWeaponStyleBonusText(113, 0).GetString(), "");
  EXPECT_STREQ(BuildWeaponStyleBonusText(115, 1).GetString(), "");
}

}  // namespace
}  // namespace vortan::testing
