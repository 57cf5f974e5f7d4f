// Starting equipment: the items the campaign's table lists for a class or kit, placed in their slots or the backpack.
#include <cstring>

#include "framework/resources/CResource.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesCharacter_local.h"
#include "rules/tables/RulesCreatureSeam.h"

namespace {

// The creature slot of each table row (-1: straight to the backpack).
constexpr int32_t kRowSlots[20] = {1, 9, 6, -1, 7, 8, 4, 3, 0, 5, 2, 11, 12, 13, 15, 16, 17, -1, -1, 35};

constexpr uint32_t kCommonColumn = 53;

// Ties a class and one kit bit to a column of the equipment table. GetClassKitColumn compares the
// whole kit word with bit, so a word with two bits set matches no entry.
struct KitColumn {
  uint8_t cls;
  uint32_t bit;
  uint32_t column;
};

constexpr KitColumn kKitColumns[] = {
    {1, 0x40, 21},        {1, 0x80, 22},        {1, 0x100, 23},       {1, 0x200, 24},       {1, 0x400, 25},
    {1, 0x800, 26},       {1, 0x1000, 27},      {1, 0x2000, 28},      {1, 0x80000000, 52},  {2, 0x1, 29},
    {2, 0x2, 30},         {2, 0x4, 31},         {2, 0x40000000, 51},  {3, 0x1000000, 47},   {3, 0x2000000, 48},
    {3, 0x4000000, 49},   {4, 0x40000, 38},     {4, 0x80000, 39},     {4, 0x100000, 40},    {5, 0x200000, 41},
    {5, 0x400000, 42},    {5, 0x800000, 43},    {6, 0x8, 32},         {6, 0x10, 33},        {6, 0x20, 34},
    {11, 0x8000000, 44},  {11, 0x10000000, 45}, {11, 0x20000000, 46}, {12, 0x8000, 35},     {12, 0x10000, 36},
    {12, 0x20000, 37},
};

uint32_t BaseColumn(uint8_t cls) {
  // Indexed by class id; classes 1 and 19 share column 3, and an id from 22 up falls back to
  // column 0.
  static constexpr uint8_t kColumns[22] = {0, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 9, 10, 15, 16, 17, 18, 19, 20, 3, 50, 59};
  return cls < 22 ? kColumns[cls] : 0;
}

}  // namespace

uint32_t CGameRules::GetClassKitColumn(uint8_t cls, uint32_t kit) const {
  // With the kNoKitWord bit and further bits set, the rest is a row number in KitList; otherwise
  // the word is looked up in kKitColumns.
  if ((kit & vortan::rules::kNoKitWord) && (kit & ~vortan::rules::kNoKitWord) != 0) {
    const C2DATable& kits = Table(RuleTable::KitList);
    int32_t row = vortan::rules::Row(kit & ~vortan::rules::kNoKitWord);
    // The row's class in column 7 must match before its equipment column is used, else the class
    // gets its base column.
    if (vortan::rules::IntAt(kits, 7, row) == int32_t(cls)) return uint32_t(vortan::rules::IntAt(kits, 5, row));
    return BaseColumn(cls);
  }
  for (const KitColumn& k : kKitColumns)
    if (k.cls == cls && k.bit == kit) return k.column;
  return BaseColumn(cls);
}

void CGameRules::GiveStartingEquipment(CGameSprite& creature, bool commonColumn) const {
  uint8_t first = 0, second = 0;
  vortan::rules::IdentityOf(creature).GetClassPair(first, second);
  int32_t column = int32_t(commonColumn ? kCommonColumn : GetClassKitColumn(first, vortan::rules::KitWordOf(creature)));
  // A creature outside the party has no position the game could check its
  // slots for, so everything it gets goes to its backpack.
  int32_t position = m_pGame ? vortan::GetGameRuleServices().CharacterSlot(m_pGame, vortan::GetCreatureRuleReader().Id(creature)) : -1;
  vortan::CharacterRuleServices& services = vortan::GetCharacterRuleServices();
  const C2DATable& t = Table(RuleTable::StWeap25);
  for (int32_t row = 0; row < t.m_nSizeY; ++row) {
    const CString& cell = t.GetAt(CPoint(column, row));
    // A cell equal to the table's default lists no item.
    if (cell == t.m_default) continue;
    const char* text = cell.GetString();
    const char* comma = std::strchr(text, ',');
    CString name = comma ? CString(text).Left(int(comma - text)) : cell;
    // A cell may read NAME or NAME,COUNT: a name followed by ",3" gives three, while no comma, or
    // nothing after it, gives one.
    int32_t count = comma && comma[1] ? vortan::RuleInt(CString(comma + 1)) : 1;
    CResRef ref(name);
    // A name without an item resource is passed over, and the remaining rows still count.
    if (!dimmFindResource(ref, CItemInstance::kResourceType, false)) continue;
    auto item = std::make_unique<CItemInstance>(ref, uint16_t(count), 0, 0, 0, 0);
    item->SetFlags(item->GetFlags() | CItemInstance::kIdentified);
    int32_t slot = row < 20 ? kRowSlots[row] : -1;
    // The order matters: the slot must be empty and allowed before PlaceInSlot is given the item.
    // Any failure, a row without a slot or a creature without a position leads on to the backpack.
    if (slot >= 0 && position >= 0 && services.IsSlotEmpty(creature, slot) &&
        services.MayPlaceInSlot(m_pGame, position, *item, slot) &&
        services.PlaceInSlot(m_pGame, position, creature, item, slot)) {
      if (slot == vortan::kSelectedWeaponSlot) {
        services.SelectWeapon(creature, slot, 0);
        // The weapon is already in place and selected here, so the list is built for it; its first
        // button becomes quick weapon 0.
        std::vector<vortan::CreatureButton> buttons = services.BuildButtonList(creature, slot);
        if (!buttons.empty()) services.SetQuickWeapon(creature, 0, buttons.front());
      }
      continue;
    }
    // PlaceInSlot is handed the pointer itself and may have emptied it even when it fails, hence
    // the check before the move.
    if (item) services.AddToInventory(creature, std::move(item));
  }
}
