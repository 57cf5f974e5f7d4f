// Spells: the header fields and abilities that the rules read of a spell record.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordSamples.h"
#include "RecordsFixture.h"
#include "rules/records/CSpellRef.h"

namespace {

using namespace vortan::testing;

class Spell : public RecordsTest {};

TEST_F(Spell, HeaderFields) {
  AttachSpell("SPWI101", kSpell);
  CSpellRef spell(CResRef("SPWI101"));
  EXPECT_EQ(spell.GetAbility(0), nullptr);  // not resident yet: GetAbility does not demand
  ASSERT_TRUE(spell.IsValid());
  EXPECT_NE(spell.GetAbility(1), nullptr);
  EXPECT_EQ(spell.GetAbility(2), nullptr);
  EXPECT_EQ(spell.GetAbilityCount(), 2);
  EXPECT_EQ(spell.GetName(), 301u);
  EXPECT_EQ(spell.GetDescription(), 302u);
  EXPECT_EQ(spell.GetFlags(), 16384u);
  EXPECT_EQ(spell.GetSpellType(), 1);
  EXPECT_EQ(spell.GetExclusionFlags(), 64u);
  EXPECT_EQ(spell.GetCastingAnimation(), 5);
  EXPECT_EQ(spell.GetSchool(), 3);
  EXPECT_EQ(spell.GetLevel(), 3);  // low 16 bits only
  EXPECT_EQ(spell.GetCastingEffectCount(), 1);
  CResRef sound;
  spell.GetCompletionSound(sound);
  EXPECT_TRUE(sound == "CAST01");
  uint8_t icon[8];
  ASSERT_TRUE(spell.GetIcon(icon));
  EXPECT_EQ(std::memcmp(icon, "SPWI101B", 8), 0);
}

}  // namespace
