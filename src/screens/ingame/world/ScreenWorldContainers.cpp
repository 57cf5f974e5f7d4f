// The world screen's container panel and quick-loot ground items: opening and closing, the two grids, taking and giving items, gold and the loot table.
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/inventory/ScreenInventory.h"
#include "ui/MenuEngine.h"
#include "ui/exports/LootTable.h"

namespace {

// Moves items between an open container or ground pile and the backpack of a party member. Button
// handlers turn a grid position into a place or slot, and TakeFromContainer, PutIntoBackpack and
// ReturnToContainer do the moving. An item in transit is a raw pointer passed by reference: the
// game's swap calls null it when they take it over, so a pointer that is still set means the item
// needs a place. The scroll rows held in the screen decide what a button means, and
// UpdateContainerTables copies both sides into the Lua `loot` table.
constexpr int32_t kFirstPack = 18, kLastPack = 33;
// Sixteen slots in pairs make eight rows; with two shown, the last useful top row is 8 - 2 = 6.
constexpr int32_t kTopGroupRowMax = 6;  // 16 slots, two rows of two shown
constexpr uint16_t kAppend = 32767;
constexpr uint16_t kWhole = 65535;
constexpr int32_t kModeDialog = 0x502;
constexpr uint32_t kStrBackpackFull = 0xF0003B;
constexpr int32_t kFullEvent = 40;

bool IsGold(CItemInstance& item) { return item.GetResRef() == CResRef("MISC07"); }

void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

// Carries an empty item with the append place.
void PostContainerUpdate(int32_t container) {
  Post(std::make_unique<CNetMessageContainerSetItem>(container, CResRef(), nullptr, 0,
                                                     CNetMessageContainerSetItem::kAppend, 1));
}

// The party position (portrait order) of a member; -1 for others.
int16_t PartyIndexOf(const CMerGame& game, int32_t id) {
  for (int16_t i = 0; i < game.m_nPartySize && i < CMerGame::kPartySlots; ++i)
    if (game.m_portraitOrder[i] == id) return i;
  return -1;
}

// The container type's CONTAINR cell (0 open sound, 1 icon, 2 close
// sound); "" for "*" and for a type the table lacks.
std::string ContainerCell(CMerGame& game, int32_t container, int32_t column) {
  const uint16_t type = game.GetContainerType(container);
  // 0xFFFF stands for no type and must not be used as a table row.
  if (type == 0xFFFF) return {};
  const C2DATable& table = game.m_rules.Table(RuleTable::CONTAINR);
  std::string cell = table.GetAt(CPoint(column, type)).GetString();
  if (cell == "*" || cell == std::string(table.m_default.GetString())) return {};
  return cell;
}

// Outside a session everyone is controlled here. In one, a click must not move the items of a
// character another machine controls.
bool OwnedHere(CGameSprite& c) {
  return !vortan::SessionActive(vortan::CurrentGameServices()) || c.IsControlledHere();
}

}  // namespace

// ---- opening and closing ----

void CScreenWorld::StartContainer() {
  // The base class is told first, even when the panel is then not opened because another screen is
  // active or a dialog is running.
  WorldScreenSeam::StartContainer();
  Record("StartContainer");
  CMerGame* game = vortan::GetGame();
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (game == nullptr || (host != nullptr && host->ActiveEngine() != this) ||
      game->m_nInteractionMode == kModeDialog)
    return;
  // Both grids start at the top, so a scroll position from the last container cannot point past
  // the end of this one.
  m_nContainerTopRow = 0;
  m_nGroupTopRow = 0;
  const std::string sound = ContainerCell(*game, game->m_nOpenContainer, 0);
  if (!sound.empty()) vortan::GetAppHost().PlayInterfaceSound(sound.c_str());
  const std::string icon = ContainerCell(*game, game->m_nOpenContainer, 1);
  // Without a living reference to the user there is no backpack to show, so the action bar stays
  // and the open flag is not raised.
  if (vortan::ResolveCreature(game->m_nContainerUser) == nullptr) return;
  PopMenuByName("WORLD_ACTIONBAR");
  PushMenuByName("WORLD_CONTAINER");
  SetLootField("containerIcon", icon);
  m_bContainerOpen = 1;
}

// May be called with nothing open: each part tests its own state. The menus are swapped back when
// this screen is the active one, but the open flag falls either way.
void CScreenWorld::StopContainer() {
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_nOpenContainer != -1) {
    const std::string sound = ContainerCell(*game, game->m_nOpenContainer, 2);
    if (!sound.empty()) vortan::GetAppHost().PlayInterfaceSound(sound.c_str());
    // The ids are cleared after the closing sound has been looked up, since that lookup needs the
    // container.
    game->m_nOpenContainer = game->m_nContainerUser = -1;
  }
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (m_bContainerOpen != 0 && (host == nullptr || host->ActiveEngine() == this)) {
    PopMenuByName("WORLD_CONTAINER");
    PushMenuByName("WORLD_ACTIONBAR");
  }
  m_bContainerOpen = 0;
}

// ---- the grids ----

int32_t CScreenWorld::ContainerRows() const {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  // Rounds up to whole rows of three: 7 items give (7 + 2) / 3 = 3 rows, and an empty container
  // gives 0.
  return (int32_t(game->GetContainerItemCount(game->m_nOpenContainer)) + 2) / 3;
}

bool CScreenWorld::ContainerScrollEnabled(int32_t delta) {
  Record("ContainerScrollEnabled", delta);
  const CMerGame* game = vortan::GetGame();
  if (m_bContainerOpen == 0 || game == nullptr || game->m_nOpenContainer == -1) return false;
  // Added in 64 bits so that a large delta from a script cannot overflow and pass the range test.
  // The top row may go as far as the last row that holds an item, so 7 items allow top rows 0 to
  // 2.
  const int64_t row = int64_t(m_nContainerTopRow) + delta;
  return row >= 0 && row < ContainerRows();
}

void CScreenWorld::OnContainerScroll(int32_t delta) {
  Record("OnContainerScroll", delta);
  if (ContainerScrollEnabled(delta)) m_nContainerTopRow += delta;
}

bool CScreenWorld::GroupScrollEnabled(int32_t delta) {
  Record("GroupScrollEnabled", delta);
  const int64_t row = int64_t(m_nGroupTopRow) + delta;
  return m_bContainerOpen != 0 && row >= 0 && row <= kTopGroupRowMax;
}

void CScreenWorld::OnGroupScroll(int32_t delta) {
  Record("OnGroupScroll", delta);
  if (GroupScrollEnabled(delta)) m_nGroupTopRow += delta;
}

// ---- moving items ----

void CScreenWorld::PlayContainerItemSound(CItemInstance* item) {
  // The inventory screen owns the item sounds: a taken item's take sound.
  Record("PlayItemSound", item != nullptr ? item->GetResRef() : CResRef());
  CScreenInventory::PlayItemSound(nullptr, item);
}

// On kPlaced `item` is null and belongs to the game. On any other result it is still the caller's,
// who has to find it a place. kFull means no slot would do; kRefused covers a creature outside the
// party and a swap the game turned down.
CScreenWorld::BackpackResult CScreenWorld::PutIntoBackpack(CMerGame& game, CGameSprite& c, CItemInstance*& item) {
  const int16_t index = PartyIndexOf(game, c.m_id);
  if (index < 0) return BackpackResult::kRefused;
  // The first stack that takes the whole count, else the first empty slot;
  // the walk ends at the first empty slot.
  int32_t slot = kFirstPack;
  bool stack = false;
  for (; slot <= kLastPack; ++slot) {
    CItemInstance* there = c.m_equipment[slot].get();
    if (there == nullptr) break;
    const int32_t max = there->GetMaxStackable();
    // Two items stack when they are of the same kind, the joint count fits and both are identified
    // or both are not. With a maximum of 20, a stack of 15 takes 5 more but not 6, because a stack
    // is never topped up in part.
    if (there->GetResRef() == item->GetResRef() && max > 1 &&
        int32_t(there->GetUsageCount(0)) + item->GetUsageCount(0) <= max &&
        (there->GetFlags() & CItemInstance::kIdentified) == (item->GetFlags() & CItemInstance::kIdentified)) {
      stack = true;
      break;
    }
  }
  if (slot > kLastPack) return BackpackResult::kFull;
  const int32_t row = (slot - kFirstPack) / 2;
  // Scrolls the backpack grid when the chosen slot lies outside the four shown. Slot 29 is
  // position 11, in row 5, so from top row 0 the grid jumps to 5. Slot 33 is in row 7 and is held
  // to top row 6, which shows the last four.
  if (slot - kFirstPack < m_nGroupTopRow * 2 || slot - kFirstPack > m_nGroupTopRow * 2 + 3)
    m_nGroupTopRow = std::min(row, kTopGroupRowMax);
  uint32_t strref = 0;
  // A stacked item passes its own count; one going into an empty slot passes kWhole.
  const uint32_t done = game.SwapInventorySlotItem(index, item, int16_t(slot), strref, stack ? item->GetUsageCount(0) : kWhole,
                                                   0, 0, 0);
  // A swap that reports success but hands something back has not placed the whole item, so it
  // counts as refused.
  if (done == 0 || item != nullptr) return BackpackResult::kRefused;
  return BackpackResult::kPlaced;
}

// Tries one place after another until the item is taken: its old place, the container's end, then
// a ground pile at the creature. Each step tests `item` because a successful swap has nulled it.
// On return the caller holds nothing.
void CScreenWorld::ReturnToContainer(CMerGame& game, int32_t container, uint16_t place, CGameSprite& c,
                                     CItemInstance*& item) {
  uint32_t word = 0;
  if (item != nullptr) game.SwapContainerItem(container, place, item, word, kWhole, 0);
  if (item != nullptr) game.SwapContainerItem(container, kAppend, item, word, kWhole, 0);
  if (item != nullptr) {
    const int32_t pile = game.FindOrCreateGroundPile(c.m_id);
    if (pile != -1) game.SwapContainerItem(pile, kAppend, item, word, kWhole, 0);
  }
  if (item != nullptr) {
    // Nowhere to go: the game keeps it to the frame's end rather than lose
    // it silently.
    vortan::LogError("world: item %s found no place; handed to the game", item->GetResRef().ToString().GetString());
    game.AddDeferredItem(item);
    item = nullptr;
  }
}

// True means the item has left the container for good. On false it was either not taken at all or
// has gone through ReturnToContainer, so the caller has nothing to clean up.
bool CScreenWorld::TakeFromContainer(CMerGame& game, int32_t container, uint16_t place, CGameSprite& c,
                                     bool ground) {
  CItemInstance* item = nullptr;
  uint32_t word = 0;
  if (game.SwapContainerItem(container, place, item, word, kWhole, 0) == 0 || item == nullptr) return false;
  if (ground) {
    // Picking something off the ground ends invisibility and the modal state. Taking from an
    // opened container skips this.
    c.RemoveInvisibility();
    c.SetModalState(0, true);
  }
  // Played while `item` still points at the item; PutIntoBackpack leaves it null on success.
  PlayContainerItemSound(item);
  // Gold never enters the backpack. Its count goes to the party's purse and the emptied-out item
  // is handed to the game, so a full pack does not stop it.
  if (IsGold(*item)) {
    if (ground) PlayContainerItemSound(item);
    game.AddPartyGold(item->GetUsageCount(0));
    game.AddDeferredItem(item);
    if (ground) game.CompactContainer(container);
    return true;
  }
  const BackpackResult r = PutIntoBackpack(game, c, item);
  if (r == BackpackResult::kPlaced) return true;
  // The spoken line and the red text are for ground pickups. A full pack at an opened container
  // just puts the item back.
  if (r == BackpackResult::kFull && ground) {
    c.PlaySoundSetEvent(kFullEvent, true, false);
    DisplayTextColored(CString(), ::GetStrrefText(kStrBackpackFull), kRed, kRed);
  }
  ReturnToContainer(game, container, place, c, item);
  return false;
}

// Buttons 0 to 5 are the container's two rows of three and take an item out; 10 to 13 are the
// backpack's two rows of two and put one in. Other numbers do nothing.
void CScreenWorld::OnContainerButtonClick(int32_t button) {
  Record("OnContainerButtonClick", button);
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->m_nContainerUser) : nullptr;
  if (c == nullptr || !OwnedHere(*c)) return;
  const int32_t container = game->m_nOpenContainer;
  if (button >= 0 && button <= 5) {
    // With top row 2, button 4 is place 2 * 3 + 4 = 10. Places from kAppend up are refused,
    // because that value asks the swap to append instead of naming a place.
    const int64_t place = int64_t(m_nContainerTopRow) * 3 + button;
    if (place < 0 || place >= kAppend) return;
    if (TakeFromContainer(*game, container, uint16_t(place), *c, false)) PostContainerUpdate(container);
    return;
  }
  if (button < 10 || button > 13) return;
  const int16_t index = PartyIndexOf(*game, c->m_id);
  // With top row 6, button 13 is slot 18 + 12 + 3 = 33, the last of the pack.
  const int32_t slot = kFirstPack + m_nGroupTopRow * 2 + (button - 10);
  if (index < 0 || slot < kFirstPack || slot > kLastPack) return;
  CItemInstance* item = nullptr;
  uint32_t strref = 0;
  if (game->SwapInventorySlotItem(index, item, int16_t(slot), strref, kWhole, 0, 0, 0) == 0 || item == nullptr) return;
  // The first free place of the container, brought into view.
  auto* box = dynamic_cast<CGameContainer*>(vortan::ResolveObject(container));
  // Stops at the first gap, or at the item count when there is none, which is one past the last
  // item.
  int32_t place = 0;
  if (box != nullptr) {
    const int32_t count = box->GetItemCount();
    while (place < count && box->GetItem(int16_t(place)) != nullptr) ++place;
  }
  // The container shows six places from its top row. Place 7 seen from top row 0 is out of view,
  // so the top row becomes 7 / 3 = 2, which shows places 6 to 11.
  if (place < m_nContainerTopRow * 3 || place > m_nContainerTopRow * 3 + 5) m_nContainerTopRow = place / 3;
  CItemInstance* moved = item;
  uint32_t word = 0;
  if (game->SwapContainerItem(container, uint16_t(place), item, word, kWhole, 0) == 0 || item != nullptr)
    game->SwapContainerItem(container, kAppend, item, word, kWhole, 0);
  // If the container took the item neither at the free place nor at its end, it goes back to the
  // slot it came from. ReturnToContainer is the last resort when even that slot refuses it.
  if (item != nullptr) game->SwapInventorySlotItem(index, item, int16_t(slot), strref, kWhole, 0, 0, 0);
  if (item != nullptr) ReturnToContainer(*game, container, kAppend, *c, item);
  PlayContainerItemSound(moved);
}

// Gives the items to the first selected creature, who must be in the party. Nothing moves when the
// container no longer exists.
void CScreenWorld::TakeAllFromContainer() {
  Record("TakeAllFromContainer");
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  CGameSprite* c = vortan::ResolveCreature(game->m_selectionGroup.GetFirstId());
  if (c == nullptr || PartyIndexOf(*game, c->m_id) < 0) return;
  const int32_t container = game->m_nOpenContainer;
  if (vortan::ResolveObject(container) == nullptr) return;
  for (uint16_t place = 0; place < game->GetContainerItemCount(container); ++place) {
    auto* box = dynamic_cast<CGameContainer*>(vortan::ResolveObject(container));
    if (box == nullptr || box->GetItem(int16_t(place)) == nullptr) break;
    // The first item that cannot be taken ends the run. TakeFromContainer has dealt with that item
    // by then, and what was moved before it stays in the pack.
    if (!TakeFromContainer(*game, container, place, *c, false)) break;
  }
  // One update is posted for the whole run, not one per item.
  PostContainerUpdate(container);
}

// ---- the loot table ----

void CScreenWorld::SetLootField(const char* field, const std::string& value) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "loot");
  if (lua_istable(L, -1)) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, -2, field);
  }
  lua_pop(L, 1);
}

void CScreenWorld::UpdateContainerTables() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "loot");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  CMerGame* game = vortan::GetGame();
  // With the panel closed the container counts as missing, and so does the creature. Both lists
  // are then written empty, which clears what an earlier call left in them.
  auto* box = game != nullptr && m_bContainerOpen != 0
                  ? dynamic_cast<CGameContainer*>(vortan::ResolveObject(game->m_nOpenContainer))
                  : nullptr;
  CGameSprite* c = box != nullptr ? vortan::ResolveCreature(game->m_nContainerUser) : nullptr;
  lua_newtable(L);
  if (box != nullptr) {
    const int32_t count = box->GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
      lua_newtable(L);
      if (CItemInstance* item = box->GetItem(int16_t(i))) {
        item->PushLuaTable(L, false);
        lua_setfield(L, -2, "item");
      }
      // Entries are numbered from 0, matching the places the button handlers compute, so Lua's
      // ipairs and `#` do not cover the first one. An empty place still gets a table, just without
      // an `item` field.
      lua_rawseti(L, -2, i);
    }
  }
  lua_setfield(L, -2, "containerItems");
  lua_newtable(L);
  if (c != nullptr) {
    for (int32_t s = kFirstPack; s <= kLastPack; ++s) {
      lua_newtable(L);
      if (CItemInstance* item = c->m_equipment[s].get()) {
        item->PushLuaTable(L, false);
        lua_setfield(L, -2, "item");
      }
      // Numbered from 0 as well: slot 18 becomes entry 0 and slot 33 entry 15.
      lua_rawseti(L, -2, s - kFirstPack);
    }
  }
  lua_setfield(L, -2, "groupItems");
  lua_pop(L, 1);
}

// ---- ground items ----

void CScreenWorld::StartGroundItems() {
  Record("StartGroundItems");
  PushMenuByName("WORLD_QUICKLOOT");
}

void CScreenWorld::StopGroundItems() {
  Record("StopGroundItems");
  PopMenuByName("WORLD_QUICKLOOT");
}

bool CScreenWorld::GroundScrollEnabled(int32_t delta) {
  Record("GroundScrollEnabled", delta);
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->m_selectionGroup.GetFirstId()) : nullptr;
  if (c == nullptr) return false;
  const int64_t row = int64_t(c->m_nQuickLootPage) + delta;
  // A page holds ten entries and must have at least one to be reached: 23 entries allow pages 0 to
  // 2, since 30 is not below 23. An empty list allows none, not even page 0.
  return row >= 0 && row * 10 < int64_t(c->m_quickLoot.size());
}

void CScreenWorld::OnGroundScroll(int32_t delta) {
  Record("OnGroundScroll", delta);
  if (!GroundScrollEnabled(delta)) return;
  // GetGame needs no null test here, because GroundScrollEnabled has just answered true and does
  // so only with a game and a selected creature. The page belongs to the creature, so each one
  // keeps its own.
  if (CGameSprite* c = vortan::ResolveCreature(vortan::GetGame()->m_selectionGroup.GetFirstId()))
    c->m_nQuickLootPage += delta;
}

int32_t CScreenWorld::GetTopGroundItem() {
  Record("GetTopGroundItem");
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->m_selectionGroup.GetFirstId()) : nullptr;
  return c != nullptr ? c->m_nQuickLootPage * 10 : 0;
}

// Here `index` is a place within the given container, not a position on the quick-loot page. The
// container comes from the caller, so it is checked to be one before anything is taken.
void CScreenWorld::OnGroundButtonClick(int32_t index, int32_t container, const char* itemName) {
  Record("OnGroundButtonClick", index, container, itemName != nullptr ? itemName : "");
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->m_selectionGroup.GetFirstId()) : nullptr;
  if (c == nullptr || PartyIndexOf(*game, c->m_id) < 0 || index < 0 || index >= kAppend) return;
  if (dynamic_cast<CGameContainer*>(vortan::ResolveObject(container)) == nullptr) return;
  if (!TakeFromContainer(*game, container, uint16_t(index), *c, true)) return;
  PostContainerUpdate(container);
  // The queue is worked off before the loot table is exported, so the table is built after
  // whatever those messages change.
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->DispatchIncoming();
  if (CGameSprite* again = vortan::ResolveCreature(c->m_id)) vortan::ExportLootTable(*again);
}
