// Spells with the creature's effect side: empty values of unknown, released and cut-short spells, and the effects built for casters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "CreatureRecordsFixture.h"
#include "rules/records/CSpellRef.h"

namespace {

using namespace vortan::testing;

// Checks what CSpellRef answers with and without usable data, and which fields it fills in the
// effects it builds. ExpectEmpty holds the empty values and serves the unknown, released and
// shortened spells alike. The effect test puts its own creature services in place, so the caster
// level is a known number, and then compares ability effects, which are stamped, with casting
// effects, which are not.
class Spell : public RecordsTest {};

void ExpectEmpty(CSpellRef& s, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_FALSE(s.IsValid());
  // An empty spell name is 0xFFFFFFFF, unlike an item's, which is 0.
  EXPECT_EQ(s.GetName(), 0xFFFFFFFFu);
  EXPECT_EQ(s.GetDescription(), 0xFFFFFFFFu);
  EXPECT_EQ(s.GetLevel() | s.GetAbilityCount() | s.GetCastingAnimation() | s.GetSpellType() |
                s.GetCastingEffectCount() | s.GetSchool(),
            0);
  EXPECT_EQ(s.GetFlags() | s.GetExclusionFlags(), 0u);
  EXPECT_EQ(s.GetAbility(0), nullptr);
  CResRef sound("X");
  s.GetCompletionSound(sound);
  EXPECT_FALSE(sound.IsValid());
  uint8_t icon[8];
  // Filling the buffer with a letter makes a getter that fails without writing visible: byte 0
  // would still be 'Q'.
  std::memset(icon, 'Q', sizeof icon);
  EXPECT_FALSE(s.GetIcon(icon));
  EXPECT_EQ(icon[0], 0);  // the empty name is written, never a stale one
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(s.CreateAbilityEffect(0, 0, nullptr)), nullptr);
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(s.CreateCastingEffect(0)), nullptr);
}

TEST_F(Spell, UnknownReleasedAndCutShortAnswerEmptyValues) {
  CSpellRef unknown(CResRef("NOSUCH"));
  // An unknown name is not kept, whereas a released spell below still answers its name although
  // its data is gone.
  EXPECT_FALSE(unknown.GetResRef().IsValid());
  ExpectEmpty(unknown, "unknown");

  AttachSpell("SPWI101", kSpell);
  CSpellRef released(CResRef("SPWI101"));
  ASSERT_TRUE(released.IsValid());
  released.Release();
  EXPECT_TRUE(released.GetResRef() == "SPWI101");
  ExpectEmpty(released, "released");

  Bytes full = GenerateRecord("spl", kSpell);
  // The loop stops before the full size, so each length tried is a true cut and must be empty.
  for (size_t n = 0; n < full.size(); ++n) {
    AttachBytes("CUT", 1006, Bytes(full.begin(), full.begin() + long(n)));
    CSpellRef cut(CResRef("CUT"));
    ExpectEmpty(cut, ("cut at " + std::to_string(n)).c_str());
  }
}

// Stands in for the creature side: it checks which spell and flag the effect builder passes on and
// answers a fixed level of 7.
class CasterLevels : public vortan::ItemCreatureServices {
 public:
  int16_t GetCasterLevel(CGameSprite&, const CResRef& spell, int32_t flag) override {
    EXPECT_TRUE(spell == "SPWI101");
    EXPECT_EQ(flag, 1);
    return 7;
  }
};

TEST_F(Spell, AbilityAndCastingEffects) {
  AttachSpell("SPWI101", kSpell);
  CSpellRef spell(CResRef("SPWI101"));
  CasterLevels levels;
  // Set before the door's fields are written, because those go through whichever services are
  // current.
  vortan::SetItemCreatureServices(&levels);
  CGameSprite mage, fighter, door;
  mage.m_kit = 0x01000000;  // specialist of school 3
  vortan::GetItemCreatureServices().Fields(door).objectType = 0x11;

  // Index 1 picks the second effect of ability 0. No caster is given, so nothing asks for a level
  // and it stays 0.
  std::unique_ptr<CActiveEffect> none(spell.CreateAbilityEffect(0, 1, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->m_opcode, 13u);
  EXPECT_EQ(none->m_school, 3u);
  EXPECT_EQ(none->m_secondaryType, 7u);
  EXPECT_EQ(none->m_sourceType, 1u);
  EXPECT_TRUE(none->m_sourceRes == "SPWI101");
  EXPECT_EQ(none->m_sourceFlags, 16384u);
  EXPECT_EQ(none->m_casterLevel, 0u);  // as the factory made it

  // The mage's kit matches school 3 and lowers the bonus from 0 to -2. Both creatures get level 7
  // from CasterLevels; the door gets 1, so its level does not come from there.
  const struct {
    CGameSprite* caster;
    int32_t bonus;
    uint32_t level;
  } cases[] = {{&mage, -2, 7}, {&fighter, 0, 7}, {&door, 0, 1}};
  for (const auto& c : cases) {
    std::unique_ptr<CActiveEffect> e(spell.CreateAbilityEffect(0, 0, c.caster));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_savingThrowBonus, c.bonus);
    EXPECT_EQ(e->m_casterLevel, c.level);
  }
  // Ability 1 exists but lists no effects, so index 0 is already out of range.
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(spell.CreateAbilityEffect(1, 0, nullptr)), nullptr);  // no records
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(spell.CreateAbilityEffect(2, 0, nullptr)), nullptr);
  std::unique_ptr<CActiveEffect> cast(spell.CreateCastingEffect(0));
  ASSERT_NE(cast, nullptr);
  EXPECT_EQ(cast->m_opcode, 200u);
  // An ability effect of this spell has source type 1; the 0 here shows that the casting effect is
  // left as built.
  EXPECT_EQ(cast->m_sourceType, 0u);  // not stamped
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(spell.CreateCastingEffect(1)), nullptr);  // k = count
  for (CGameSprite* c : {&mage, &fighter, &door}) vortan::GetItemCreatureServices().Forget(*c);
}

}  // namespace
