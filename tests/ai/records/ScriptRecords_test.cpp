// The script records without the world: matching with its groups, sides and names, and the class queries through the creature lookup.
#include <gtest/gtest.h>

#include <map>

#include "ai/ScriptObjectSpec.h"

namespace vortan::testing {
namespace {

// Compares pairs of script identities and patterns, then asks one identity for its classes with
// and without creatures behind its ID. The matching tests need no creature: they build specs from
// bare bytes and read the answers. The class test puts a fake lookup in place partway through, so
// the same constant identity answers first from its class byte and then from the marks and levels
// stored in the fake. The fake puts the earlier lookup back when it goes out of scope, so later
// tests do not see it.
CScriptObjectSpec Ea(uint8_t ea) { return CScriptObjectSpec(ea, 0, 0, 0, 0, 0, 0, -1); }

TEST(ScriptMatch, EdgeCases) {
  // The identity keeps the name as one upper-case word while the pattern has mixed case and a
  // space, so a match needs both differences ignored. The second pattern is a copy of the first
  // with another name, so only the name can explain its refusal.
  CScriptObjectSpec named = Ea(0);
  named.m_name = "BIGBAD";
  CScriptObjectSpec bigBad = CScriptObjectSpec::ANYONE;
  bigBad.m_name = "Big Bad";
  CScriptObjectSpec other = bigBad;
  other.m_name = "Big Good";
  // These two helpers fill a single byte and leave the rest 0, so a row's answer depends on that
  // byte alone. For alignments a zero half of the pattern is open: 0x30 takes 0x31 and 0x33 but
  // not 0x21, and 2 takes 0x12 and 0x32 but not 0x13.
  auto cls = [](uint8_t c) { return CScriptObjectSpec(0, 0, 0, c, 0, 0, 0, -1); };
  auto align = [](uint8_t a) { return CScriptObjectSpec(0, 0, 0, 0, 0, 0, a, -1); };
  CScriptObjectSpec areaPattern(127, 0, 0, 0, 0, 0, 0, -1);
  // The three flags go to Match in this order. The first lets the area object match ANYONE, the
  // second makes it fail even its own EA 127, and the third changes the groups 253 belongs to:
  // with it 30 matches and 198 does not, without it the reverse.
  struct Case {
    const char* what;
    CScriptObjectSpec identity, pattern;
    int f1, f2, f3;
    bool match;
  } cases[] = {
      {"5 ~ 30", Ea(5), Ea(30), 0, 0, 0, true},
      {"5 ~ 31", Ea(5), Ea(31), 0, 0, 0, false},
      {"5 ~ 198", Ea(5), Ea(198), 0, 0, 0, true},
      {"5 ~ 199", Ea(5), Ea(199), 0, 0, 0, true},
      {"5 ~ 200", Ea(5), Ea(200), 0, 0, 0, false},
      {"199 ~ 200", Ea(199), Ea(200), 0, 0, 0, false},
      {"200 ~ 200", Ea(200), Ea(200), 0, 0, 0, true},
      {"255 ~ 200", Ea(255), Ea(200), 0, 0, 0, true},
      {"128 ~ 198", Ea(128), Ea(198), 0, 0, 0, false},
      {"128 ~ 31", Ea(128), Ea(31), 0, 0, 0, true},
      {"128 ~ 199", Ea(128), Ea(199), 0, 0, 0, true},
      {"128 ~ 126", Ea(128), Ea(126), 0, 0, 0, true},
      {"253 flag ~ 30", Ea(253), Ea(30), 0, 0, 1, true},
      {"253 flag ~ 199", Ea(253), Ea(199), 0, 0, 1, true},
      {"253 flag ~ 2", Ea(253), Ea(2), 0, 0, 1, true},
      {"253 flag ~ 198", Ea(253), Ea(198), 0, 0, 1, false},
      {"253 ~ 198", Ea(253), Ea(198), 0, 0, 0, true},
      {"253 ~ 200", Ea(253), Ea(200), 0, 0, 0, true},
      {"253 ~ 31", Ea(253), Ea(31), 0, 0, 0, true},
      {"253 ~ 30", Ea(253), Ea(30), 0, 0, 0, false},
      {"monk ~ 203", cls(20), cls(203), 0, 0, 0, true},
      {"fighter-druid ~ 203", cls(16), cls(203), 0, 0, 0, true},
      {"cleric-ranger ~ 203", cls(18), cls(203), 0, 0, 0, false},
      {"sorcerer ~ mage", cls(19), cls(1), 0, 0, 0, true},
      {"0x31 ~ 0x30", align(0x31), align(0x30), 0, 0, 0, true},
      {"0x33 ~ 0x30", align(0x33), align(0x30), 0, 0, 0, true},
      {"0x21 ~ 0x30", align(0x21), align(0x30), 0, 0, 0, false},
      {"0x12 ~ 2", align(0x12), align(2), 0, 0, 0, true},
      {"0x32 ~ 2", align(0x32), align(2), 0, 0, 0, true},
      {"0x13 ~ 2", align(0x13), align(2), 0, 0, 0, false},
      {"BIGBAD ~ Big Bad", named, bigBad, 0, 0, 0, true},
      {"BIGBAD ~ Big Good", named, other, 0, 0, 0, false},
      {"NOONE ~ NOONE", CScriptObjectSpec::NOONE, CScriptObjectSpec::NOONE, 0, 0, 0, true},
      {"NOONE ~ ANYONE", CScriptObjectSpec::NOONE, CScriptObjectSpec::ANYONE, 0, 0, 0, false},
      {"area ~ ANYONE", CScriptObjectSpec::AREA_OBJECT, CScriptObjectSpec::ANYONE, 0, 0, 0, false},
      {"area ~ ANYONE, included", CScriptObjectSpec::AREA_OBJECT, CScriptObjectSpec::ANYONE, 1, 0, 0, true},
      {"area ~ EA 127", CScriptObjectSpec::AREA_OBJECT, areaPattern, 0, 0, 0, true},
      {"area ~ EA 127, excluded", CScriptObjectSpec::AREA_OBJECT, areaPattern, 0, 1, 0, false},
  };
  // EXPECT lets the remaining rows run after a failure, and the label tells which pair went wrong.
  for (const Case& c : cases) EXPECT_EQ(c.identity.Match(c.pattern, c.f1, c.f2, c.f3), c.match) << c.what;
}

TEST(ScriptMatch, SidesEnemiesAndNames) {
  CScriptObjectSpec e;
  // Both 2 and 128 have 200 as their enemy, and 255 has 30. The same output record is filled three
  // times, so the answer must overwrite the side left by the previous round.
  for (auto [ea, enemy] : {std::pair{2, 200}, {128, 200}, {255, 30}}) {
    Ea(uint8_t(ea)).GetEnemySpec(e);
    EXPECT_EQ(e.m_EnemyAlly, enemy) << ea;
    EXPECT_EQ(e.m_Instance, -1);
  }
  EXPECT_TRUE(Ea(5).IsOppositeSide(Ea(200)));
  EXPECT_TRUE(Ea(5).IsSameSide(Ea(30)));
  // A neutral value such as 128 is on no side, so it is not even on the same side as itself.
  EXPECT_FALSE(Ea(128).IsSameSide(Ea(128)));
  EXPECT_STREQ(NormalizeScriptName("Big bad Wolf"), "BIGBADWOLF");
}

// A lookup that knows creatures by ID: their former-class marks and their
// levels by base class.
class FakeCreatures : public IdentityCreatureLookup {
 public:
  // The setter hands back the lookup it replaces, which is kept for the destructor. Instances must
  // therefore end in the reverse order of their creation.
  FakeCreatures() : before_(SetIdentityCreatureLookup(this)) {}
  ~FakeCreatures() override { SetIdentityCreatureLookup(before_); }
  // An unknown ID answers false and leaves the output untouched, so a caller may read the marks
  // only after true.
  bool FormerClassMarks(int32_t id, uint32_t& marks) const override {
    auto it = marks_.find(id);
    if (it == marks_.end()) return false;
    marks = it->second;
    return true;
  }
  // A known creature without an entry for the base class has level 0 and still answers true. The
  // level depends on the base class alone, so all known creatures share one table.
  bool ClassLevel(int32_t id, uint8_t, uint8_t base, int32_t& level) const override {
    if (!marks_.count(id)) return false;
    auto it = levels_.find(base);
    level = it == levels_.end() ? 0 : it->second;
    return true;
  }
  // This map also decides which creatures exist, since both queries fail for an ID that has no
  // entry here.
  std::map<int32_t, uint32_t> marks_;
  std::map<uint8_t, int32_t> levels_;

 private:
  const IdentityCreatureLookup* before_;
};

// Without a world every identity answers from its class byte; with one,
// the creature behind the ID decides a dual class and which of its classes
// still counts.
TEST(ScriptRecordsClass, AnswersFromTheClassByteUntilACreatureStandsBehindTheId) {
  const CScriptObjectSpec fighterMage(2, 1, 1, 7, 0, 1, 0, 40);
  uint8_t first = 0, second = 0;
  // With no creature to ask, a combined class is not split: both outputs receive the class byte 7.
  fighterMage.GetClassPair(first, second);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 7);
  EXPECT_TRUE(fighterMage.IsClass(1) && fighterMage.IsClass(2) && !fighterMage.IsClass(3));

  FakeCreatures world;
  fighterMage.GetClassPair(first, second);
  EXPECT_EQ(first, 7) << "no creature has ID 40 yet";
  world.marks_[40] = 0x8;  // a former fighter
  fighterMage.GetClassPair(first, second);
  // The former class comes first in the pair: mark 0x8 gives 1 then 2, and mark 0x10 below gives 2
  // then 1.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  world.levels_ = {{1, 8}, {2, 8}};  // mage level equal to the fighter's: the fighter does not count yet
  EXPECT_TRUE(fighterMage.IsClass(1));
  EXPECT_FALSE(fighterMage.IsClass(2));
  // Equality is not enough for class 2 to count: it was refused at 8 against 8, and raising class
  // 1 to 9 admits it.
  world.levels_[1] = 9;
  EXPECT_TRUE(fighterMage.IsClass(2));
  EXPECT_FALSE(fighterMage.IsClass(3));
  world.marks_[40] = 0x10;  // a former mage
  fighterMage.GetClassPair(first, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  // Marks of another combination, or an identity without an ID, change nothing.
  world.marks_[40] = 0x20;
  fighterMage.GetClassPair(first, second);
  EXPECT_EQ(first, 7);
  CScriptObjectSpec unbound = fighterMage;
  unbound.m_Instance = -1;
  // The lookup is made to know ID -1 on purpose, so the answer 7 must come from the identity
  // treating -1 as no ID and not from a failed lookup.
  world.marks_[-1] = 0x8;
  unbound.GetClassPair(first, second);
  EXPECT_EQ(first, 7);
}

}  // namespace
}  // namespace vortan::testing
