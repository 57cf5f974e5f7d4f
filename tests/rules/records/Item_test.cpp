// Items: saved records, empty values, cut-short files, counts, expiry, identification, header fields and ability effects.
#include <gtest/gtest.h>

#include <memory>

#include "RecordsFixture.h"
#include "effects/CActiveEffect.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

class Item : public RecordsTest {};

// Every header field at a value of its own, two abilities, effects.
const char* kFullItem = R"({"name": 101, "ident_name": 102, "replacement": "RING02", "flags": 3, "type": 20,
  "usability": 287454020, "anim": "SS", "min_level": 4, "min_str": 5, "min_str_bonus": 6, "min_int": 7,
  "min_dex": 8, "min_wis": 9, "min_con": 10, "min_cha": 11, "kit": [1, 2, 4, 8], "proficiency": 12,
  "price": 900, "max_stack": 1, "icon": "ISW1H01", "lore": 50, "ground_icon": "GSW1H01", "weight": 4,
  "desc": 201, "ident_desc": 202, "desc_picture": "DSW1H01", "enchantment": 2,
  "equip_effects": [{"opcode": 319, "power": 1, "special": 77, "timing": 2}, {"opcode": 1, "timing": 2}],
  "abilities": [{"type": 1, "school": 3, "secondary": 4, "max_charges": 5, "flags": 1024,
                 "effects": [{"opcode": 12, "save_bonus": 1}, {"opcode": 13}]},
                {"type": 0, "max_charges": 9, "effects": [{"opcode": 14}]}]})";

TEST_F(Item, RecordRoundTripsThroughTheItem) {
  AttachItem("SW1H01", kFullItem);
  const uint8_t bytes[20] = {'S', 'W', '1', 'H', '0', '1', 0, 0, 0x2C, 0x01, 3, 0, 4, 0, 5, 0, 0x10, 0, 0, 0x80};
  ItemFileRecord in;
  ASSERT_TRUE(in.Read(bytes, sizeof bytes));
  EXPECT_FALSE(in.Read(bytes, sizeof bytes - 1));
  CItemInstance item(in);
  ItemFileRecord out;
  item.GetFileRecord(out);
  uint8_t written[20];
  out.Write(written);
  EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));  // lore 50: bit 0 stays clear
  CItemInstance copy(item);
  copy.GetFileRecord(out);
  out.Write(written);
  EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));
}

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
  CItemInstance plain(CResRef("NODESC"), 1, 1, 1, 0, 1);
  EXPECT_EQ(plain.GetDescription(), 201u);
  EXPECT_EQ(item.GetItemFlags(), 3u);
  EXPECT_EQ(item.GetItemType(), 20);
  EXPECT_EQ(item.GetUsability(), 287454020u);
  EXPECT_EQ(item.GetAnimationCode(), 'S' * 256 + 'S');
  const uint8_t mins[] = {item.GetMinLevel(),   item.GetMinStrength(), item.GetMinStrengthBonus(),
                          item.GetMinIntelligence(), item.GetMinDexterity(), item.GetMinWisdom(),
                          item.GetMinConstitution(), item.GetMinCharisma()};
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
  EXPECT_EQ(static_cast<CActiveEffect*>(item.GetUsabilityEffects().GetHead())->m_special, 77u);
  // The equipping effects end at their count: an ability's opcode 319 after
  // them is not one.
  AttachItem("ONE319", R"({"equip_effects": [{"opcode": 319}], "abilities": [{"type": 1, "effects": [{"opcode": 319}]}]})");
  CItemInstance one(CResRef("ONE319"), 1, 1, 1, 0, 0);
  EXPECT_EQ(one.GetUsabilityEffects().GetCount(), 1);
}

// The empty values of every accessor, for an empty name, a name without a
// resource and a file cut short, which behaves as a missing resource.
void ExpectEmpty(CItemInstance& item, const char* what, bool identified = true) {
  SCOPED_TRACE(what);
  EXPECT_FALSE(item.IsValid());
  EXPECT_EQ(item.GetName(), 0u);
  EXPECT_EQ(item.GetDescription(), 0xFFFFFFFFu);
  EXPECT_EQ(item.GetItemFlags() | item.GetItemType() | item.GetUsability() | item.GetAnimationCode() |
                item.GetKitUsability() | item.GetPrice() | item.GetMaxStackable() | item.GetLoreToIdentify() |
                item.GetWeight() | item.GetProficiencyType(),
            0u);
  EXPECT_EQ(item.GetMinLevel() | item.GetMinStrength() | item.GetMinStrengthBonus() | item.GetMinIntelligence() |
                item.GetMinDexterity() | item.GetMinWisdom() | item.GetMinConstitution() | item.GetMinCharisma(),
            0);
  CResRef name("X");
  item.GetIcon(name);
  EXPECT_FALSE(name.IsValid());
  name = "X";
  item.GetReplacementItem(name);
  EXPECT_FALSE(name.IsValid());
  item.GetGroundIcon(name);
  EXPECT_TRUE(name == "GSACK01");
  EXPECT_EQ(item.GetAbilityCount(), 0);
  EXPECT_EQ(item.GetAbility(0), nullptr);
  EXPECT_EQ(item.GetAbilityMaxCharges(0), 0);
  EXPECT_EQ(item.GetUsageCount(0), 0);
  ItemWeaponInfo info{7, 7, 7, 7};
  item.FillWeaponInfo(info);
  EXPECT_EQ(info.itemType, 7);  // untouched
  EXPECT_EQ(item.CreateAbilityEffect(0, 0, nullptr), nullptr);
  EXPECT_EQ(item.GetUsabilityEffects().GetCount(), 0);
  EXPECT_EQ((item.GetFlags() & CItemInstance::kIdentified) != 0, identified);
}

TEST_F(Item, EmptyNameMissingResourceAndCutShortFile) {
  ItemFileRecord record;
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
  EXPECT_FALSE(missing.GetResRef().IsValid());
  EXPECT_FALSE(missing.HasResource());
  EXPECT_TRUE(missing.GetItemName() == "NOSUCH");

  Bytes full = GenerateRecord("itm", kFullItem);
  for (size_t n : {size_t(0), size_t(8), size_t(0x71), size_t(0x72 + 56), full.size() - 1}) {
    AttachBytes("CUT", 1005, Bytes(full.begin(), full.begin() + long(n)));
    CItemInstance cut(CResRef("CUT"), 1, 1, 1, 0, 0);
    ExpectEmpty(cut, ("cut at " + std::to_string(n)).c_str(), false);
  }
}

TEST_F(Item, MissingResourceKeepsItsSavedRecord) {
  const uint8_t bytes[20] = {'G', 'O', 'N', 'E', 'I', 'T', 'E', 'M', 0x2C, 0x01, 0, 0, 4, 0, 5, 0, 0x10, 0, 0, 0x80};
  ItemFileRecord in;
  ASSERT_TRUE(in.Read(bytes, sizeof bytes));
  CItemInstance item(in);
  CItemInstance copy(item);
  for (CItemInstance* i : {&item, &copy}) {
    ItemFileRecord out;
    i->GetFileRecord(out);
    uint8_t written[20];
    out.Write(written);
    EXPECT_EQ(Bytes(written, written + 20), Bytes(bytes, bytes + 20));  // counts 0 and bit 0 clear stay
  }
  // Setting the same name again looks for the resource once more.
  AttachItem("GONEITEM", R"({"name": 5, "lore": 0})");
  EXPECT_FALSE(item.IsValid());
  item.SetResRef(CResRef("GONEITEM"));
  EXPECT_TRUE(item.IsValid());
  EXPECT_TRUE(item.GetResRef() == "GONEITEM");
  // Another name without a resource replaces the name and drops the binding.
  item.SetResRef(CResRef("NOSUCH"));
  EXPECT_FALSE(item.IsValid());
  EXPECT_TRUE(item.GetItemName() == "NOSUCH");
  item.SetResRef(CResRef());
  EXPECT_FALSE(item.GetItemName().IsValid());
}

TEST_F(Item, EveryTruncationAndWildOffsetIsSafe) {
  Bytes full = GenerateRecord("itm", kFullItem);
  for (size_t n = 0; n <= full.size(); ++n) {
    AttachBytes("CUT", 1005, Bytes(full.begin(), full.begin() + long(n)));
    CItemInstance item(CResRef("CUT"), 1, 1, 1, 0, 0);
    CString text;
    item.BuildDescription(text);
    std::unique_ptr<CActiveEffect> e(item.CreateAbilityEffect(0, 1, nullptr));
    EXPECT_EQ(e != nullptr, n == full.size()) << n;
  }
  // Tables that point anywhere, or counts that reach past the end.
  for (const char* spec : {R"({"ability_offset": 4294967200, "abilities": [{"type": 1}]})",
                           R"({"effect_offset": 4294967295, "equip_effects": [{"opcode": 319}]})",
                           R"({"effect_offset": 200, "abilities": [{"type": 1, "effects": [{}]}]})"}) {
    AttachItem("WILD", spec);
    CItemInstance item(CResRef("WILD"), 1, 1, 1, 0, 0);
    ExpectEmpty(item, spec, false);
  }
}

TEST_F(Item, StackableCountsAndWeight) {
  AttachItem("ARROW", R"({"max_stack": 20, "weight": 3, "lore": 0})");
  CItemInstance arrows(CResRef("ARROW"), 0, 0, 0, 0, 0);
  ItemFileRecord r;
  arrows.GetFileRecord(r);
  EXPECT_EQ((std::vector<int>{r.usage[0], r.usage[1], r.usage[2]}), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(arrows.GetUsageCount(0), 1);
  EXPECT_EQ(arrows.GetUsageCount(1), 0);
  EXPECT_EQ(arrows.GetWeight(), 3u);
  arrows.SetUsageCount(0, 12);
  EXPECT_EQ(arrows.GetWeight(), 36u);
  arrows.SetUsageCount(0, -5);
  EXPECT_EQ(arrows.GetUsageCount(0), 0);
  EXPECT_EQ(arrows.GetWeight(), 3u);  // never less than one piece
  CItemInstance copy(arrows);
  EXPECT_EQ(copy.GetUsageCount(0), 0);  // the copy does not raise counts
  // Only an item whose maximum stack is above 1 is a stack: it weighs by
  // its count, its counts are raised to 1, and without abilities its first
  // count is its pieces.
  for (int maxStack : {2, 1, 0}) {
    SCOPED_TRACE(maxStack);
    const bool stackable = maxStack > 1;
    AttachItem("STACK", R"({"weight": 3, "max_stack": )" + std::to_string(maxStack) + "}");
    CItemInstance stack(CResRef("STACK"), 5, 1, 1, 0, 0);
    EXPECT_EQ(stack.GetWeight(), stackable ? 15u : 3u);
    EXPECT_EQ(stack.GetUsageCount(0), stackable ? 5 : 0);
    stack.SetUsageCount(0, 7);
    stack.GetFileRecord(r);
    EXPECT_EQ(r.usage[0], stackable ? 7 : 5);
    CItemInstance none(CResRef("STACK"), 0, 0, 0, 0, 0);
    none.GetFileRecord(r);
    EXPECT_EQ(r.usage[0], stackable ? 1 : 0);
  }

  AttachItem("WAND", R"({"abilities": [{"type": 3, "max_charges": 10}]})");
  CItemInstance wand(CResRef("WAND"), 6, 2, 3, 0, 0);
  wand.SetUsageCount(1, 7);  // one ability: index 1 is outside
  EXPECT_EQ(wand.GetUsageCount(1), 0);
  wand.GetFileRecord(r);
  EXPECT_EQ(r.usage[1], 2);
  wand.SetUsageCount(0, 4);
  EXPECT_EQ(wand.GetUsageCount(0), 4);
  EXPECT_EQ(wand.GetUsageCount(3), 0);
}

TEST_F(Item, IdentificationFollowsLore) {
  AttachItem("PLAIN", R"({"lore": 0})");
  AttachItem("MAGIC", R"({"lore": 50})");
  EXPECT_EQ(CItemInstance(CResRef("PLAIN"), 1, 1, 1, 0, 0).GetFlags(), 1u);
  EXPECT_EQ(CItemInstance(CResRef("MAGIC"), 1, 1, 1, 0, 0x40).GetFlags(), 0x40u);
  EXPECT_EQ(CItemInstance(CResRef("MAGIC"), 1, 1, 1, 0, 0x41).GetFlags(), 0x41u);
  EXPECT_EQ(CItemInstance().GetFlags(), 0u);  // the empty item is not made identified
}

TEST_F(Item, ExpiryMarksFromWearWords) {
  AttachItem("FOOD", "{}");
  clock_.time = 45000;  // hour 10
  const struct {
    uint16_t wear, mark;
  } cases[] = {{3, 10 + 72 + 255}, {300, 300}, {0, 0}, {255, 10 + 24 * 255 + 255}, {256, 256}, {1, 10 + 24 + 255}};
  for (const auto& c : cases) {
    CItemInstance item(CResRef("FOOD"), 1, 1, 1, c.wear, 0);
    EXPECT_EQ(item.GetWear(), c.mark) << c.wear;
    item.SetExpiry(c.wear);
    EXPECT_EQ(item.GetWear(), c.mark) << c.wear;
  }
  clock_.time = 4500u * 60000u;  // the mark is kept to 16 bits
  CItemInstance late(CResRef("FOOD"), 1, 1, 1, 1, 0);
  EXPECT_EQ(late.GetWear(), uint16_t(60000 + 24 + 255));
}

TEST_F(Item, AbilityEffectsAreStampedAndSpecialistsSaveWorse) {
  AttachItem("SW1H01", kFullItem);
  CItemInstance item(CResRef("SW1H01"), 1, 1, 1, 0, 0);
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
  vortan::GetItemCreatureServices().Fields(door).objectType = 0x11;
  const struct {
    CGameSprite* caster;
    int32_t bonus;
  } cases[] = {{&specialist, -1}, {&other, 1}, {&door, 1}};
  for (const auto& c : cases) {
    std::unique_ptr<CActiveEffect> s(item.CreateAbilityEffect(0, 0, c.caster));
    EXPECT_EQ(s->m_savingThrowBonus, c.bonus);
  }
  for (CGameSprite* c : {&specialist, &other, &door}) vortan::GetItemCreatureServices().Forget(*c);
}

}  // namespace
