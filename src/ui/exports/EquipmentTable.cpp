// The equipment table: the paper doll's slots with their items, empty images and tooltips, and the inventory screen's view of each.
#include "ui/exports/EquipmentTable.h"

#include <lua.hpp>

#include <string>

#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "rules/records/CItemInstance.h"
#include "screens/InventorySlots.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Writes the paper doll's slots into Lua, driven by the kRuns table. ExportEquipmentTable walks
// the runs, turns a slot number into a key and an equipment index or ground position, and stores
// the item, icon and tooltip there. While the inventory screen is active, InventoryFields adds the
// screen's view of the slot, and SelectedAbility works out which of its ability buttons is marked.
// The ground run is skipped unless that screen has a selected member and a pile.
enum class Kind { kWeapon, kQuickItem, kOther, kGround };

// A run of slot numbers sharing a key stem, an equipment slot range, a
// background image and an empty tooltip.
struct SlotRun {
  // Both ends are included. These are the menus' slot numbers, not indexes into the creature's
  // equipment.
  int32_t first, last;
  const char* key;  // a stem numbered from 0 when the run has more than one slot
  int32_t equipment;  // the first run slot's equipment slot; -1 for the ground
  const char* background;
  uint32_t emptyTooltip;
  Kind kind;
};

// Slot 2, for example, lies one past the start of the first run, so its key is "weapon1" and its
// equipment slot 35 + 1 = 36. A run of one slot uses its key without a number.
constexpr SlotRun kRuns[] = {
    {1, 4, "weapon", 35, "STONWEAP", 0xF0047B, Kind::kWeapon},
    {5, 7, "personal", 15, "", 0xF0047A, Kind::kQuickItem},
    {11, 11, "armor", 1, "STONARM", 0xF00338, Kind::kOther},
    {12, 12, "gauntlets", 5, "STONGLET", 0xF003ED, Kind::kOther},
    {13, 13, "helmet", 6, "STONHELM", 0xF003FA, Kind::kOther},
    {14, 14, "amulet", 0, "STONAMUL", 0xF00333, Kind::kOther},
    {15, 17, "quiver", 11, "STONQUIV", 0xF0047C, Kind::kOther},
    {21, 21, "belt", 2, "STONBELT", 0xF00345, Kind::kOther},
    {22, 22, "ringleft", 7, "STONRING", 0xF00445, Kind::kOther},
    {23, 23, "ringright", 8, "STONRING", 0xF00495, Kind::kOther},
    {24, 24, "cloak", 4, "STONCLOK", 0xF00391, Kind::kOther},
    {25, 25, "boots", 3, "STONBOOT", 0xF0035C, Kind::kOther},
    {26, 26, "shield", 9, "STONSHIL", 0xF004A4, Kind::kOther},
    {30, 45, "group", 18, "", 0xF003F5, Kind::kOther},
    {68, 75, "ground", -1, "", 0xF003F4, Kind::kGround},
};

void SetNumber(lua_State* L, const char* field, lua_Number v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, field);
}
void SetText(lua_State* L, const char* field, const std::string& v) {
  lua_pushlstring(L, v.data(), v.size());
  lua_setfield(L, -2, field);
}

// The 0-based position of the slot's selected ability among its buttons.
int32_t SelectedAbility(CGameSprite& member, const SlotRun& run, int32_t slot, CItemInstance* item,
                        const std::vector<CButtonData>& buttons) {
  // Position within the run: slot 6 of the "personal" run reads m_quickItems[1].
  const int32_t index = slot - run.first;
  int32_t selected = 0;
  if (run.kind == Kind::kWeapon) {
    CButtonData button;
    member.GetQuickWeaponButton(index, button);
    // Read as a signed 16-bit value, so 0xFFFF becomes -1 and matches no button.
    selected = int16_t(button.m_index);
  } else if (run.kind == Kind::kQuickItem) {
    selected = int16_t(member.m_quickItems[index].m_index);
  }
  // A launcher's buttons are its ammunition stacks: the stack in the
  // selected weapon slot is the chosen one.
  const uint8_t* first = item != nullptr ? item->GetAbility(0) : nullptr;
  if ((run.kind == Kind::kWeapon || run.kind == Kind::kQuickItem) && first != nullptr && AbilityType(first) == 4) {
    // Discards the stored index. If no stack lies in the selected weapon slot, -1 remains and no
    // button is marked.
    selected = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (int16_t(buttons[i].m_slot) == member.m_selectedWeapon) selected = int32_t(i);
  }
  return selected;
}

// Expects the slot's entry on top of the stack. "abilities" is written for all kinds of slot and
// stays an empty table unless a weapon or quick item slot has buttons to show.
void InventoryFields(lua_State* L, IInventorySlots& screen, const SlotRun& run, int32_t slot) {
  SetNumber(L, "abilityMode", screen.GetSlotAbilityMode(slot));
  SetNumber(L, "useMode", run.kind == Kind::kGround ? -1 : screen.GetSlotUseMode(slot));
  SetNumber(L, "valid", screen.IsSlotValid(slot));
  SetNumber(L, "highlight", screen.GetSlotHighlight(slot));
  lua_newtable(L);
  // The buttons describe the screen's selected member, while the entry's item comes from the
  // creature being exported.
  CGameSprite* member = screen.GetSelectedMember();
  if (member != nullptr && (run.kind == Kind::kWeapon || run.kind == Kind::kQuickItem)) {
    std::unique_ptr<std::vector<CButtonData>> buttons = screen.GetSlotAbilities(slot);
    if (buttons) {
      CItemInstance* item = SlotItem(*member, run.equipment + (slot - run.first));
      const int32_t selected = SelectedAbility(*member, run, slot, item, *buttons);
      // At most three buttons are exported. i counts from 0 to match selected, and the Lua array
      // starts at 1.
      for (int32_t i = 0; i < 3 && i < int32_t(buttons->size()); ++i) {
        const CButtonData& b = (*buttons)[size_t(i)];
        lua_newtable(L);
        SetText(L, "icon", b.m_icon.ToString().GetString());
        SetText(L, "text", Label(uint32_t(b.m_name)));
        SetNumber(L, "itemNum", int16_t(b.m_slot));
        SetNumber(L, "selected", i == selected ? 1 : 0);
        lua_rawseti(L, -2, i + 1);
      }
    }
  }
  lua_setfield(L, -2, "abilities");
}

}  // namespace

void ExportEquipmentTable(lua_State* L, CGameSprite& creature) {
  const bool inventory = GetAppHost().ActiveScreenKind() == ScreenKind::Inventory;
  IInventorySlots& screen = InventorySlots();
  // The ground slots need all three conditions; otherwise the ground run is left out and its keys
  // do not exist.
  const bool ground = inventory && screen.GetSelectedMember() != nullptr && screen.HasGroundPile();
  lua_newtable(L);
  // The copy is consumed by the store, which leaves the new table on top for the loop to fill. At
  // that moment the character entry is at -3.
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "equipment");
  for (const SlotRun& run : kRuns) {
    if (run.kind == Kind::kGround && !ground) continue;
    for (int32_t slot = run.first; slot <= run.last; ++slot) {
      const std::string key = run.first == run.last ? run.key : Fmt("%s%d", run.key, slot - run.first);
      const std::string background = run.background;
      // A page holds eight ground items: on page 2, slot 70 shows item 2 * 8 + 70 - 68 = 18. Other
      // slots go through the run's equipment index.
      CItemInstance* item = run.kind == Kind::kGround
                                ? screen.GetGroundItem(screen.GetCurrentGroundPage() * 8 + slot - 68)
                                : SlotItem(creature, run.equipment + (slot - run.first));
      std::string icon;
      uint32_t tooltip = run.emptyTooltip;
      if (item != nullptr) {
        CResRef r;
        item->GetIcon(r);
        icon = r.ToString().GetString();
      }
      // The icon decides, not the item's presence: an item whose icon name is empty gets the
      // background and the empty tooltip. A ground slot keeps its empty icon.
      if (!icon.empty())
        tooltip = item->GetName();
      else if (run.kind != Kind::kGround)
        icon = background;

      lua_newtable(L);
      if (item != nullptr) {
        // Must leave one value on the stack, as the else branch does, because the store below
        // takes it as "item".
        item->PushLuaTable(L, false);
      } else {
        lua_newtable(L);
        SetText(L, "icon", icon);
      }
      lua_setfield(L, -2, "item");
      SetText(L, "slotName", key);
      SetText(L, "tooltip", Label(tooltip));
      SetNumber(L, "id", slot);
      // Compared as text, so an empty slot counts as empty even in runs whose background is "",
      // such as "personal".
      SetNumber(L, "empty", icon == background ? 1 : 0);
      if (inventory) InventoryFields(L, screen, run, slot);
      lua_setfield(L, -2, key.c_str());
    }
  }
  lua_pop(L, 1);
}

}  // namespace vortan
