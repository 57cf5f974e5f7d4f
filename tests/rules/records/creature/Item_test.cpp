// Items with the creature's effect side: header fields and the usability list, empty values, cut-short and wild files, and stamped ability effects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CreatureRecordsFixture.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

// Generates item files from short JSON specs, opens them through CItemInstance and compares what
// its accessors answer with numbers known from the spec. A resource is attached before the item
// that reads it is constructed. The first test covers a whole file, the next two feed missing,
// shortened and misdirected ones through the shared ExpectEmpty helper, and the last follows an
// effect from the file to the caster's changes. Effects come back as raw pointers that the caller
// owns, hence the unique_ptr around them.
class Item : public RecordsTest {};

// The last constructor argument is the flag word. With 0 the item is unidentified and answers the
// general texts 101 and 201; setting bit 1 on the same object switches both to 102 and 202, so the
// choice is made at each call and not at load.
TEST_F(Item, HeaderFieldsReadTheirOffsets) {
  AttachItem("SW1H01", kFullItem);
  CItemInstance item(CResRef("SW1H01"), 1, 1, 1, 0, 0);
  EXPECT_TRUE(item.IsValid());
  EXPECT_EQ(item.GetName(), 101u);  // not identified
  EXPECT_EQ(item.GetDescription(), 201u);
  item.SetFlags(1);
  EXPECT_EQ(item.GetName(), 102u);
  EXPECT_EQ(item.GetDescription(), 202u);
  // Without an identified description an identified item shows the general one.
  AttachItem("NODESC", R"({"desc": 201, "ident_desc": 4294967295})");
  // 4294967295 is 0xFFFFFFFF, the value for "no text". The item starts with flag 1, so only the
  // missing identified text can send it back to 201.
  CItemInstance plain(CResRef("NODESC"), 1, 1, 1, 0, 1);
  EXPECT_EQ(plain.GetDescription(), 201u);
  EXPECT_EQ(item.GetItemFlags(), 3u);
  EXPECT_EQ(item.GetItemType(), 20);
  EXPECT_EQ(item.GetUsability(), 287454020u);
  // The two letters form one 16-bit number with the first in the high byte: 83 * 256 + 83 = 21331.
  EXPECT_EQ(item.GetAnimationCode(), 'S' * 256 + 'S');
  const uint8_t mins[] = {item.GetMinLevel(),   item.GetMinStrength(), item.GetMinStrengthBonus(),
                          item.GetMinIntelligence(), item.GetMinDexterity(), item.GetMinWisdom(),
                          item.GetMinConstitution(), item.GetMinCharisma()};
  // Eight different values in a row, 4 to 11, so two accessors that read each other's byte cannot
  // both pass.
  EXPECT_EQ(Bytes(mins, mins + 8), (Bytes{4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(item.GetKitUsability(), 0x01020408u);
  EXPECT_EQ(item.GetProficiencyType(), 12);
  EXPECT_EQ(item.GetPrice(), 900u);
  EXPECT_EQ(item.GetLoreToIdentify(), 50);
  EXPECT_EQ(item.GetWeight(), 4u);
  CResRef name;
  item.GetIcon(name);
  EXPECT_TRUE(name == "ISW1H01");
  item.GetGroundIcon(name);
  EXPECT_TRUE(name == "GSW1H01");
  item.GetReplacementItem(name);
  EXPECT_TRUE(name == "RING02");
  // The count includes the type 0 ability, while GetAbility answers null for it. A loop up to the
  // count must therefore still check each pointer.
  EXPECT_EQ(item.GetAbilityCount(), 2);
  EXPECT_NE(item.GetAbility(0), nullptr);
  EXPECT_EQ(item.GetAbility(1), nullptr);  // type 0: no ability
  EXPECT_EQ(item.GetAbility(2), nullptr);
  EXPECT_EQ(item.GetAbilityMaxCharges(0), 5);
  EXPECT_EQ(item.GetAbilityMaxCharges(1), 0);
  ItemWeaponInfo info;
  item.FillWeaponInfo(info);
  EXPECT_EQ(info.itemType, 20);
  EXPECT_EQ(info.itemFlags, 3u);
  EXPECT_EQ(info.enchantment, 2u);
  // Only the opcode-319 equipping effects make the usability list.
  ASSERT_EQ(item.GetUsabilityEffects().GetCount(), 1);
  // The special value 77 tells which effect was listed, which the count of 1 alone would not.
  EXPECT_EQ(static_cast<CActiveEffect*>(item.GetUsabilityEffects().GetHead())->m_special, 77u);
  // The equipping effects end at their count: an ability's opcode 319 after
  // them is not one.
  AttachItem("ONE319", R"({"equip_effects": [{"opcode": 319}], "abilities": [{"type": 1, "effects": [{"opcode": 319}]}]})");
  CItemInstance one(CResRef("ONE319"), 1, 1, 1, 0, 0);
  // Reading on past the equipping count would pick up the ability's effect too and give 2.
  EXPECT_EQ(one.GetUsabilityEffects().GetCount(), 1);
}

// The empty values of every accessor, for an empty name, a name without a
// resource and a file cut short, which behaves as a missing resource.
void ExpectEmpty(CItemInstance& item, const char* what, bool identified = true) {
  // The helper runs many times from several loops; the trace adds the case at hand to each failure
  // message.
  SCOPED_TRACE(what);
  EXPECT_FALSE(item.IsValid());
  EXPECT_EQ(item.GetName(), 0u);
  // An empty description is 0xFFFFFFFF, while an empty name is 0; the two must not be swapped.
  EXPECT_EQ(item.GetDescription(), 0xFFFFFFFFu);
  // OR-ing the values lets one comparison cover them all, since a single set bit in one of them
  // makes the result non-zero. A failure does not tell which accessor was wrong.
  EXPECT_EQ(item.GetItemFlags() | item.GetItemType() | item.GetUsability() | item.GetAnimationCode() |
                item.GetKitUsability() | item.GetPrice() | item.GetMaxStackable() | item.GetLoreToIdentify() |
                item.GetWeight() | item.GetProficiencyType(),
            0u);
  EXPECT_EQ(item.GetMinLevel() | item.GetMinStrength() | item.GetMinStrengthBonus() | item.GetMinIntelligence() |
                item.GetMinDexterity() | item.GetMinWisdom() | item.GetMinConstitution() | item.GetMinCharisma(),
            0);
  // The name is filled first, so a getter that returned without writing would leave "X" behind and
  // fail the check.
  CResRef name("X");
  item.GetIcon(name);
  EXPECT_FALSE(name.IsValid());
  name = "X";
  item.GetReplacementItem(name);
  EXPECT_FALSE(name.IsValid());
  // The ground icon is the exception among the names: without a file it falls back to a fixed
  // picture instead of an empty name.
  item.GetGroundIcon(name);
  EXPECT_TRUE(name == "GSACK01");
  EXPECT_EQ(item.GetAbilityCount(), 0);
  EXPECT_EQ(item.GetAbility(0), nullptr);
  EXPECT_EQ(item.GetAbilityMaxCharges(0), 0);
  EXPECT_EQ(item.GetUsageCount(0), 0);
  // FillWeaponInfo must leave the caller's structure alone when there is no item, so the 7 has to
  // survive.
  ItemWeaponInfo info{7, 7, 7, 7};
  item.FillWeaponInfo(info);
  EXPECT_EQ(info.itemType, 7);  // untouched
  EXPECT_EQ(item.CreateAbilityEffect(0, 0, nullptr), nullptr);
  EXPECT_EQ(item.GetUsabilityEffects().GetCount(), 0);
  // Only the item with an empty name is expected to carry the identified bit, which is why the
  // parameter defaults to true and the other callers pass false.
  EXPECT_EQ((item.GetFlags() & CItemInstance::kIdentified) != 0, identified);
}

TEST_F(Item, EmptyNameMissingResourceAndCutShortFile) {
  ItemFileRecord record;
  // The record has a usage count but no name. GetUsageCount answers 0 for it, yet GetFileRecord
  // must give the 4 back, so that loading and saving such a slot loses nothing.
  record.usage[0] = 4;
  CItemInstance empty(record);
  ExpectEmpty(empty, "empty name");
  ItemFileRecord back;
  empty.GetFileRecord(back);
  EXPECT_EQ(back.usage[0], 4);

  // Without its resource an item answers empty values but keeps what its
  // holder saves: name, counts, wear and flags (no identified bit added).
  CItemInstance missing(CResRef("NOSUCH"), 1, 1, 1, 0, 0);
  ExpectEmpty(missing, "missing", false);
  // Two names are kept apart: GetResRef is empty without a resource, while GetItemName still holds
  // the name asked for.
  EXPECT_FALSE(missing.GetResRef().IsValid());
  EXPECT_FALSE(missing.HasResource());
  EXPECT_TRUE(missing.GetItemName() == "NOSUCH");

  Bytes full = GenerateRecord("itm", kFullItem);
  // The cuts range from an empty file to one lacking just its last byte; even that one counts as
  // missing as a whole.
  for (size_t n : {size_t(0), size_t(8), size_t(0x71), size_t(0x72 + 56), full.size() - 1}) {
    AttachBytes("CUT", 1005, Bytes(full.begin(), full.begin() + long(n)));
    CItemInstance cut(CResRef("CUT"), 1, 1, 1, 0, 0);
    // The temporary string lives until the call returns, so the pointer from c_str stays valid for
    // the trace.
    ExpectEmpty(cut, ("cut at " + std::to_string(n)).c_str(), false);
  }
}

// Runs through each length from 0 to the full size. The last round, n equal to the size, is the
// whole file and the only one that may yield an effect.
TEST_F(Item, EveryTruncationAndWildOffsetIsSafe) {
  Bytes full = GenerateRecord("itm", kFullItem);
  for (size_t n = 0; n <= full.size(); ++n) {
    AttachBytes("CUT", 1005, Bytes(full.begin(), full.begin() + long(n)));
    CItemInstance item(CResRef("CUT"), 1, 1, 1, 0, 0);
    CString text;
    // The text is not compared; the call only has to get through whatever the cut left.
    item.BuildDescription(text);
    std::unique_ptr<CActiveEffect> e(item.CreateAbilityEffect(0, 1, nullptr));
    EXPECT_EQ(e != nullptr, n == full.size()) << n;
  }
  // Tables that point anywhere, or counts that reach past the end.
  for (const char* spec : {R"({"ability_offset": 4294967200, "abilities": [{"type": 1}]})",
                           R"({"effect_offset": 4294967295, "equip_effects": [{"opcode": 319}]})",
                           R"({"effect_offset": 200, "abilities": [{"type": 1, "effects": [{}]}]})"}) {
    // Offsets near the top of the range test the bounds arithmetic: 4294967295 + 1 wraps to 0 in
    // 32 bits, so a check that adds in 32 bits would accept it. One bad table makes the whole item
    // answer as empty.
    AttachItem("WILD", spec);
    CItemInstance item(CResRef("WILD"), 1, 1, 1, 0, 0);
    ExpectEmpty(item, spec, false);
  }
}

TEST_F(Item, AbilityEffectsAreStampedAndSpecialistsSaveWorse) {
  AttachItem("SW1H01", kFullItem);
  CItemInstance item(CResRef("SW1H01"), 1, 1, 1, 0, 0);
  // Without a caster the effect still receives its item's name, school and level; the saving throw
  // bonus of 1 seen here is the starting point for the caster cases below.
  std::unique_ptr<CActiveEffect> e(item.CreateAbilityEffect(0, 0, nullptr));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_opcode, 12u);
  EXPECT_EQ(e->m_school, 3u);
  EXPECT_EQ(e->m_secondaryType, 4u);
  EXPECT_EQ(e->m_sourceType, 2u);
  EXPECT_TRUE(e->m_sourceRes == "SW1H01");
  EXPECT_EQ(e->m_sourceFlags, 1024u);
  EXPECT_EQ(e->m_casterLevel, 10u);
  EXPECT_EQ(e->m_savingThrowBonus, 1);
  EXPECT_EQ(e->m_sourceId, -1);
  // Ability 0 has two effects, so 2 is the first index past the end and -1 lies below the start;
  // both give null.
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(item.CreateAbilityEffect(0, 2, nullptr)), nullptr);
  EXPECT_EQ(std::unique_ptr<CActiveEffect>(item.CreateAbilityEffect(0, -1, nullptr)), nullptr);
  // Ability 1 has type 0: its effect is built but not stamped.
  std::unique_ptr<CActiveEffect> plain(item.CreateAbilityEffect(1, 0, nullptr));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_opcode, 14u);
  EXPECT_EQ(plain->m_sourceType, 0u);

  CGameSprite specialist, other, door;
  specialist.m_kit = 0x01000000;  // school 3
  other.m_kit = 0x00800000;       // school 2
  door.m_kit = 0x01000000;
  // The door has the specialist's kit but another object type, which shows that the kit alone does
  // not earn the change.
  vortan::GetItemCreatureServices().Fields(door).objectType = 0x11;
  const struct {
    CGameSprite* caster;
    int32_t bonus;
  } cases[] = {{&specialist, -1}, {&other, 1}, {&door, 1}};
  for (const auto& c : cases) {
    std::unique_ptr<CActiveEffect> s(item.CreateAbilityEffect(0, 0, c.caster));
    // The effect's school is 3. The specialist of that school gets 1 - 2 = -1, while the other two
    // keep the file's 1.
    EXPECT_EQ(s->m_savingThrowBonus, c.bonus);
  }
  // Object types are held by the services and not in the sprites, so each sprite's entry is
  // dropped before the sprite goes out of scope.
  for (CGameSprite* c : {&specialist, &other, &door}) vortan::GetItemCreatureServices().Forget(*c);
}

}  // namespace
