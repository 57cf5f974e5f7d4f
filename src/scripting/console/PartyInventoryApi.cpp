// The Meridian_ functions of the party portraits, the character record, character creation's import list, the inventory's slots and the loot descriptions.
#include "scripting/console/PartyInventoryApi.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/Log.h"
#include "game/CharacterTableSeam.h"
#include "game/GameMenuInputHost.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "scripting/ApiArgs.h"
#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"

namespace vortan::console {

namespace {

using api::Int;

// These accessors answer null while the application object does not exist, and the pointer they
// read may be null itself, so the functions below test the result before using it.
CVortanEngine* Active() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pActiveEngine : nullptr; }
CScreenWorld* World() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorld : nullptr; }
CScreenInventory* Inventory() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pInventory : nullptr; }
CScreenCharacter* RecordScreen() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pCharacter : nullptr; }
CScreenCreateChar* CreateChar() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pCreateChar : nullptr; }
CScreenStore* Store() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pStore : nullptr; }

// The portrait functions do nothing while the menus drag something.
bool Dragging() { return ui::InputState().drag.handler != nullptr; }

// The shown party member of the active screen (not the creature being
// built: the portraits and the inventory show party members only).
CGameSprite* ShownMember() {
  // The slot comes from whichever screen is active at the moment of the call, so the answer can
  // change after a click or a screen switch. Null when no screen is active.
  CVortanEngine* active = Active();
  return active != nullptr ? PartyMemberAt(active->GetSelectedPartySlot()) : nullptr;
}

// id = the creature's object ID, then its characters entry is rebuilt.
void ExportShown(lua_State* L, CGameSprite& creature) {
  // lua_setglobal pops the number again, so the stack is balanced for callers that return no
  // values.
  lua_pushnumber(L, lua_Number(creature.m_id));
  lua_setglobal(L, "id");
  CharacterTableExport().ExportCharacterTable(creature.m_id);
}

// The menus' refresh after a portrait click; its error is dropped.
void RunUpdateAttrTable(lua_State* L) {
  // An array, not a pointer, so that sizeof counts the text: 18 bytes with the terminator, 17
  // passed to the loader.
  static const char kCode[] = "updateAttrTable()";
  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, kCode, sizeof kCode - 1, "=portrait", "t") == LUA_OK)
    CallProtected(L, 0, 0, nullptr, true);
  // Drops the error message that a failed load or call may leave on the stack.
  lua_settop(L, top);
}

// ---- party portraits and the character record ----

int GetNumCharacters(lua_State* L) {
  const CMerGame* game = GetGame();
  api::PushInt(L, game != nullptr ? game->m_nPartySize : 0);
  return 1;
}

// The name of the shown party member, replaced by the store's own name while the store screen is
// active with a store open. Without either the script gets an empty string.
int GetSelectedCharacterName(lua_State* L) {
  CString name;
  if (CGameSprite* member = ShownMember()) name = member->GetNameText();
  CScreenStore* store = Store();
  if (store != nullptr && Active() == store && store->m_pStore != nullptr)
    name = GetStrrefText(uint32_t(store->GetStoreName()));
  // lua_pushstring turns a null pointer into nil; the fallback keeps the result a string.
  lua_pushstring(L, name.GetString() != nullptr ? name.GetString() : "");
  return 1;
}

int IsPlayerMoving(lua_State* L) {
  const CGameSprite* member = ShownMember();
  // A destination with a negative coordinate counts as standing still: (-1, -1) answers false,
  // while (0, 0) is a real point and answers true.
  api::PushBoolean(L, member != nullptr && member->m_ptDestination.x >= 0 && member->m_ptDestination.y >= 0);
  return 1;
}

int OnPortraitLClick(lua_State* L) {
  const int32_t n = Int(L, 1);
  CVortanEngine* active = Active();
  // The slot is tested as the full 32-bit number, before the cast to int16_t below could turn a
  // large value into a valid slot.
  if (Dragging() || active == nullptr || PartyMemberAt(n) == nullptr) return 0;
  active->OnPortraitLClick(int16_t(n));
  // Looked up after the click, because the click may have changed the active screen's selected
  // slot; the table export must describe the member shown now.
  if (CGameSprite* member = ShownMember()) {
    ExportShown(L, *member);
    RunUpdateAttrTable(L);
  }
  return 0;
}

// What a right click does depends on the active screen: the world screen opens the inventory on
// that member, the store ignores the click, and other screens return to the world screen with the
// member selected and centred.
int OnPortraitRClick(lua_State* L) {
  const int32_t n = Int(L, 1);
  CVortanEngine* active = Active();
  CScreenWorld* world = World();
  if (Dragging() || active == nullptr || world == nullptr || PartyMemberAt(n) == nullptr) return 0;
  if (active == world) {
    CScreenInventory* inventory = Inventory();
    if (inventory == nullptr) return 0;
    // The inventory is given its member before the switch, and its refresh and notice follow once
    // the switch has been made.
    inventory->OnPortraitLClick(int16_t(n));
    world->SwitchToEngine(inventory);
    inventory->UpdateCharacter();
    inventory->ShowOpenNotice();
    return 0;
  }
  if (active == Store()) return 0;
  // The world screen first takes over the slot selected on the screen being left; only then is the
  // clicked member selected, so the click has the last word.
  world->OnPortraitLClick(active->GetSelectedPartySlot());
  if (CMerGame* game = GetGame()) {
    game->SelectPortrait(uint16_t(n));
    game->CenterOnCharacter(uint16_t(n));
  }
  // No null test is needed here: World() answered non-null above, which it does only when the
  // application object exists.
  g_pVortanKestra->SelectEngine(world);
  return 0;
}

// On the world screen a double click only centres the view on the member. On other screens it acts
// as a single click, which reads the same argument again from the unchanged stack.
int OnPortraitDblClick(lua_State* L) {
  const int32_t n = Int(L, 1);
  if (Dragging() || PartyMemberAt(n) == nullptr) return 0;
  // The null test matters: with no active screen and no world screen the two would compare equal.
  if (Active() != nullptr && Active() == World()) {
    if (CMerGame* game = GetGame()) game->CenterOnCharacter(uint16_t(n));
    return 0;
  }
  return OnPortraitLClick(L);
}

int UpdateLuaStats(lua_State* L) {
  // Exports the tables without running updateAttrTable(), unlike a portrait click.
  if (CGameSprite* creature = ShownCreature(false)) ExportShown(L, *creature);
  return 0;
}

// An empty slot or a missing record screen gives the script no value (nil) rather than 0. Lua
// treats 0 as true, so a script has to compare the number.
int CanLevelUp(lua_State* L) {
  const int32_t n = Int(L, 1);
  CScreenCharacter* record = RecordScreen();
  if (PartyMemberAt(n) == nullptr || record == nullptr) return 0;
  api::PushOneOrZero(L, record->CanLevelUp(n));
  return 1;
}

// Takes no slot: it acts on whatever the record screen has selected. ActivateRecord below selects
// the member first.
int LevelUp(lua_State*) {
  if (CScreenCharacter* record = RecordScreen()) record->OnLevelUpButtonClick();
  return 0;
}

int ActivateRecord(lua_State* L) {
  const int32_t n = Int(L, 1);
  CScreenCharacter* record = RecordScreen();
  if (PartyMemberAt(n) == nullptr || record == nullptr) return 0;
  g_pVortanKestra->SelectEngine(record);
  // The slot has to be set before the button click, which is passed no member of its own.
  record->SetSelectedPartySlot(int16_t(n));
  record->OnLevelUpButtonClick();
  return 0;
}

int OnCharacterItemSelect(lua_State* L) {
  if (CScreenCharacter* record = RecordScreen()) record->SelectExportCharacter(Int(L, 1));
  return 0;
}

int UpdateCharacterRecordExportPanel(lua_State*) {
  CScreenCharacter* record = RecordScreen();
  // Passes -1 where OnCharacterItemSelect passes the script's index, and does nothing when the
  // record screen's slot holds no party member.
  if (record != nullptr && PartyMemberAt(record->GetSelectedPartySlot()) != nullptr) record->SelectExportCharacter(-1);
  return 0;
}

int OnScriptItemSelect(lua_State* L) {
  if (CScreenCharacter* record = RecordScreen()) record->OnScriptItemSelect(Int(L, 1));
  return 0;
}

int OnSoundItemSelect(lua_State* L) {
  if (CScreenCharacter* record = RecordScreen()) record->OnSoundItemSelect(Int(L, 1));
  return 0;
}

int OnCharacterImportItemSelect(lua_State* L) {
  if (CScreenCreateChar* create = CreateChar()) create->OnCharacterImportItemSelect(Int(L, 1));
  return 0;
}

// ---- the inventory ----

// The drag icon, count and usages of the held item.
void ShowHeldItem(ui::UiDrag& drag, CItemInstance& held) {
  CResRef icon;
  held.GetIcon(icon);
  const CString name = icon.ToString();
  // strncpy adds no terminator after a full 8-character name, so the array is cleared first and
  // whatever follows the copied name is zero.
  std::memset(drag.icon, 0, sizeof drag.icon);
  std::strncpy(drag.icon, name.GetString() != nullptr ? name.GetString() : "", 8);
  const uint16_t stack = held.GetMaxStackable();
  // A stackable item shows its count, an identified item with charges shows its usages, never
  // both. A stack of 12 gives count 12 and usages 0; an identified single item with 7 charges left
  // gives count 0 and usages 7; unidentified, it gives 0 and 0.
  drag.count = stack > 1 ? held.GetUsageCount(0) : 0;
  const bool identified = (held.GetFlags() & CItemInstance::kIdentified) != 0;
  drag.usages = identified && stack <= 1 && held.GetAbilityMaxCharges(0) != 0 ? held.GetUsageCount(0) : 0;
}

int ActivateInventory(lua_State*) {
  if (CScreenInventory* inventory = Inventory()) {
    inventory->ClearSelection();
    inventory->UpdateCharacter();
  }
  return 0;
}

// The method is a template argument, so each instance is a plain function that fits lua_CFunction
// and can stand in kFunctions. Argument 1 is passed on without a range check.
template <void (CScreenInventory::*kOperation)(int32_t)>
int SlotOperation(lua_State* L) {
  if (CScreenInventory* inventory = Inventory()) (inventory->*kOperation)(Int(L, 1));
  return 0;
}

// The counterpart for methods that answer a number; without an inventory screen the script gets 0.
template <int32_t (CScreenInventory::*kQuery)(int32_t)>
int SlotQuery(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  api::PushInt(L, inventory != nullptr ? (inventory->*kQuery)(Int(L, 1)) : 0);
  return 1;
}

int GetUseButtonText(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  const char* text = inventory != nullptr ? inventory->GetUseButtonText(Int(L, 1), Int(L, 2)) : "";
  lua_pushstring(L, text != nullptr ? text : "");
  return 1;
}

int OnUseButtonClick(lua_State* L) {
  if (CScreenInventory* inventory = Inventory()) inventory->OnUseButtonClick(Int(L, 1), Int(L, 2));
  return 0;
}

int SelectItemAbility(lua_State* L) {
  if (CScreenInventory* inventory = Inventory()) inventory->SelectItemAbility(Int(L, 1), Int(L, 2), Int(L, 3));
  return 0;
}

int GetCurrentGroundPage(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  api::PushInt(L, inventory != nullptr ? inventory->GetCurrentGroundPage() : 0);
  return 1;
}

int GetMaxGroundPage(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  api::PushInt(L, inventory != nullptr ? inventory->GetMaxGroundPage() : 0);
  return 1;
}

// Answers 0 when the swap is refused, 1 when it leaves an item on the cursor, which then becomes
// the menus' drag, and 2 when the cursor ends up empty.
int SwapSlot(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  if (inventory == nullptr || !inventory->SwapSlot(Int(L, 1), 1, 0xFFFF, 0)) {
    api::PushInt(L, 0);
    return 1;
  }
  CItemInstance* held = InventoryCursor().GetCursorItem();
  if (held == nullptr) {
    api::PushInt(L, 2);
    return 1;
  }
  ui::UiDrag& drag = ui::InputState().drag;
  // ShowHeldItem sets only icon, count and usages; the reset keeps the other fields of an earlier
  // drag from surviving.
  drag = ui::UiDrag{};
  ShowHeldItem(drag, *held);
  api::PushInt(L, 1);
  return 1;
}

// Answers 2 when the swap succeeds and 0 when it is refused with an item still on the cursor. An
// empty slot, a missing inventory screen, or a refusal with an empty cursor gives no value.
int SwapWithPortrait(lua_State* L) {
  const int32_t n = Int(L, 1);
  CScreenInventory* inventory = Inventory();
  if (inventory == nullptr || PartyMemberAt(n) == nullptr) return 0;
  if (inventory->SwapWithPortrait(n, 1)) {
    api::PushInt(L, 2);
    return 1;
  }
  CItemInstance* held = InventoryCursor().GetCursorItem();
  if (held == nullptr) return 0;
  ui::InputState().drag.count = held->GetUsageCount(0);
  api::PushInt(L, 0);
  return 1;
}

int SwapWithAppearance(lua_State* L) {
  CScreenInventory* inventory = Inventory();
  // Slot 0 from GetSlotForItem ends the call with 0 and leaves the drag as it was.
  if (inventory == nullptr || inventory->GetSlotForItem() == 0) {
    api::PushInt(L, 0);
    return 1;
  }
  // The drag is cleared before the swap, without waiting for its result.
  ui::InputState().drag = ui::UiDrag{};
  api::PushInt(L, inventory->SwapWithAppearance());
  return 1;
}

int SplitItemStack(lua_State* L) {
  const int32_t slot = Int(L, 1), count = Int(L, 2);
  // A count of 0 or less starts no drag; the slot is handed on unchecked.
  if (count >= 1) ui::BeginInventorySlotDrag(slot, count);
  return 0;
}

int OpenInventoryContainer(lua_State* L) {
  CScreenWorld* world = World();
  CGameSprite* member = ShownMember();
  if (world == nullptr || member == nullptr) return 0;
  // The shown member's object ID fills both of the first two arguments; the script's argument 1
  // names the store resource.
  world->StartStore(member->m_id, member->m_id, CResRef(api::StringOrEmpty(L, 1).data()), 1, 0, 0);
  return 0;
}

// ---- the loot descriptions ----

CGameContainer* ContainerById(int32_t id) { return dynamic_cast<CGameContainer*>(ResolveObject(id)); }

// loot[list][index].item.description = the item's two description texts.
// A missing table on the way is logged and nothing is written.
void StoreDescription(lua_State* L, const char* list, int32_t index, CItemInstance& item) {
  CString built;
  item.BuildDescription(built);
  const CString general = GetStrrefText(item.GetDescription());
  // The general text comes first, then a blank line, then the built text. A null string counts as
  // empty, so without a general text the result starts with the two line breaks.
  const std::string text = std::string(general.GetString() != nullptr ? general.GetString() : "") + "\n\n" +
                           (built.GetString() != nullptr ? built.GetString() : "");
  const int top = lua_gettop(L);
  lua_getglobal(L, "loot");
  // Each step down the path indexes a value only after it has proved to be a table, since indexing
  // a nil would raise a Lua error. Once found turns false, the later steps are skipped.
  bool found = lua_istable(L, -1);
  if (found) {
    lua_getfield(L, -1, list);
    found = lua_istable(L, -1);
  }
  if (found) {
    // The index is used as the key unchanged, so entry 0 is read at key 0, not shifted to Lua's
    // usual start of 1.
    lua_rawgeti(L, -1, index);
    found = lua_istable(L, -1);
  }
  if (found) {
    lua_getfield(L, -1, "item");
    found = lua_istable(L, -1);
  }
  if (found) {
    lua_pushlstring(L, text.data(), text.size());
    lua_setfield(L, -2, "description");
  } else {
    LogError("LUA ERROR: loot.%s[%d].item is not a table; its description is not written", list, int(index));
  }
  // The walk leaves up to four tables on the stack, fewer when it stopped early; restoring the top
  // removes them in either case.
  lua_settop(L, top);
}

int GetContainerItemDescription(lua_State* L) {
  const int32_t index = Int(L, 1);
  const CMerGame* game = GetGame();
  CGameContainer* container = game != nullptr ? ContainerById(game->m_nOpenContainer) : nullptr;
  // The range test comes before the cast: 65536 would otherwise become index 0 and describe the
  // wrong item.
  CItemInstance* item = container != nullptr && index >= 0 && index <= 0x7FFF ? container->GetItem(int16_t(index)) : nullptr;
  if (item != nullptr) StoreDescription(L, "containerItems", index, *item);
  return 0;
}

int GetGroundItemDescription(lua_State* L) {
  // The row in loot.groundItems and the item's index in its container are separate arguments, and
  // the container's ID is the third. The row is not checked here; one without a table ends in
  // StoreDescription's log line.
  const int32_t entry = Int(L, 1), index = Int(L, 2);
  CGameContainer* container = ContainerById(Int(L, 3));
  CItemInstance* item = container != nullptr && index >= 0 && index <= 0x7FFF ? container->GetItem(int16_t(index)) : nullptr;
  if (item != nullptr) StoreDescription(L, "groundItems", entry, *item);
  return 0;
}

// Only the creature's 39 inventory slots are read.
int GetGroupItemDescription(lua_State* L) {
  const int32_t slot = Int(L, 1);
  // This test guards the direct indexing of m_equipment below.
  if (slot < 0 || slot >= CGameSprite::kSlotCount) return 0;
  const CMerGame* game = GetGame();
  // The items belong to the creature recorded as the container's user, which need not be the shown
  // member. A failed lookup writes nothing.
  CGameSprite* opener = nullptr;
  if (game == nullptr || CObjectRegistry::Lookup(game->m_nContainerUser, opener) != CObjectRegistry::kFound ||
      opener == nullptr)
    return 0;
  // An empty slot holds a null pointer and is passed over.
  if (CItemInstance* item = opener->m_equipment[slot].get()) StoreDescription(L, "groupItems", slot, *item);
  return 0;
}

struct Entry {
  const char* name;
  lua_CFunction function;
};

// Maps each global Lua name to its function. A new function needs a row here to be reachable from
// scripts.
const Entry kFunctions[] = {
    {"Meridian_GetNumCharacters", GetNumCharacters},
    {"Meridian_GetSelectedCharacterName", GetSelectedCharacterName},
    {"Meridian_IsPlayerMoving", IsPlayerMoving},
    {"Meridian_OnPortraitLClick", OnPortraitLClick},
    {"Meridian_OnPortraitRClick", OnPortraitRClick},
    {"Meridian_OnPortraitDblClick", OnPortraitDblClick},
    {"Meridian_UpdateLuaStats", UpdateLuaStats},
    {"Meridian_CanLevelUp", CanLevelUp},
    {"Meridian_LevelUp", LevelUp},
    {"Meridian_ActivateRecord", ActivateRecord},
    {"Meridian_OnCharacterItemSelect", OnCharacterItemSelect},
    {"Meridian_UpdateCharacterRecordExportPanel", UpdateCharacterRecordExportPanel},
    {"Meridian_OnScriptItemSelect", OnScriptItemSelect},
    {"Meridian_OnSoundItemSelect", OnSoundItemSelect},
    {"Meridian_OnCharacterImportItemSelect", OnCharacterImportItemSelect},
    {"Meridian_ActivateInventory", ActivateInventory},
    {"Meridian_CheckItemIdentify", SlotOperation<&CScreenInventory::CheckItemIdentify>},
    {"Meridian_GetUseButtonText", GetUseButtonText},
    {"Meridian_OnUseButtonClick", OnUseButtonClick},
    {"Meridian_GetSpellIdentifyEnabled", SlotQuery<&CScreenInventory::GetSpellIdentifyEnabled>},
    {"Meridian_GetScrollIdentifyEnabled", SlotQuery<&CScreenInventory::GetScrollIdentifyEnabled>},
    {"Meridian_OnSpellIdentify", SlotOperation<&CScreenInventory::OnSpellIdentify>},
    {"Meridian_OnScrollIdentify", SlotOperation<&CScreenInventory::OnScrollIdentify>},
    {"Meridian_SelectItemAbility", SelectItemAbility},
    {"Meridian_OnGroundPage", SlotOperation<&CScreenInventory::OnGroundPage>},
    {"Meridian_GetCurrentGroundPage", GetCurrentGroundPage},
    {"Meridian_GetMaxGroundPage", GetMaxGroundPage},
    {"Meridian_SwapSlot", SwapSlot},
    {"Meridian_SwapWithPortrait", SwapWithPortrait},
    {"Meridian_SwapWithAppearance", SwapWithAppearance},
    {"Meridian_SplitItemStack", SplitItemStack},
    {"Meridian_OpenInventoryContainer", OpenInventoryContainer},
    {"Meridian_GetContainerItemDescription", GetContainerItemDescription},
    {"Meridian_GetGroundItemDescription", GetGroundItemDescription},
    {"Meridian_GetGroupItemDescription", GetGroupItemDescription},
};

}  // namespace

// Sets a Lua global for each table row, replacing any global that already has the name. The state
// must not be null, and scripts can call these functions only after this has run.
void RegisterPartyInventoryApi(lua_State* L) {
  for (const Entry& e : kFunctions) lua_register(L, e.name, e.function);
}

}  // namespace vortan::console
