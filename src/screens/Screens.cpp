// Stand-in bodies of the in-game and front-end screens' services.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "game/CharacterTableSeam.h"
#include "game/MerGame.h"
#include "screens/BlankEngine.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/WorldGuiSeam.h"
#include "ui/exports/ItemComparison.h"


void CBlankEngine::OnStartup() {
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->Load();
}

void CBlankEngine::OnActivate() {
  if (CVortanEngine* start = vortan::GetScreenBaseLinks().start) SwitchToEngine(start);
}

int32_t CScreenInventory::GetInventorySlotOfDollSlot(int32_t dollSlot) {
  switch (dollSlot) {
    case 1: return 35;
    case 2: return 36;
    case 3: return 37;
    case 4: return 38;
    case 5: return 15;
    case 6: return 16;
    case 7: return 17;
    case 11: return 1;
    case 12: return 5;
    case 13: return 6;
    case 14: return 0;
    case 15: return 11;
    case 16: return 12;
    case 17: return 13;
    case 21: return 2;
    case 22: return 7;
    case 23: return 8;
    case 24: return 4;
    case 25: return 3;
    case 26: return 9;
    default: break;
  }
  if (dollSlot >= 30 && dollSlot <= 45) return dollSlot - 12;
  return -1;
}

const char* CScreenInventory::GetDollSlotName(int32_t dollSlot) {
  static const char* const kWeapons[] = {"weapon0", "weapon1", "weapon2", "weapon3"};
  static const char* const kPersonal[] = {"personal0", "personal1", "personal2"};
  static const char* const kQuivers[] = {"quiver0", "quiver1", "quiver2"};
  static const char* const kGroup[] = {"group0", "group1", "group2",  "group3",  "group4",  "group5",
                                       "group6", "group7", "group8",  "group9",  "group10", "group11",
                                       "group12", "group13", "group14", "group15"};
  static const char* const kGround[] = {"ground0", "ground1", "ground2", "ground3",
                                        "ground4", "ground5", "ground6", "ground7"};
  if (dollSlot >= 1 && dollSlot <= 4) return kWeapons[dollSlot - 1];
  if (dollSlot >= 5 && dollSlot <= 7) return kPersonal[dollSlot - 5];
  if (dollSlot >= 15 && dollSlot <= 17) return kQuivers[dollSlot - 15];
  if (dollSlot >= 30 && dollSlot <= 45) return kGroup[dollSlot - 30];
  if (dollSlot >= 68 && dollSlot <= 75) return kGround[dollSlot - 68];
  switch (dollSlot) {
    case 11: return "armor";
    case 12: return "gauntlets";
    case 13: return "helmet";
    case 14: return "amulet";
    case 21: return "belt";
    case 22: return "ringleft";
    case 23: return "ringright";
    case 24: return "cloak";
    case 25: return "boots";
    case 26: return "shield";
    default: return "";
  }
}

void CScreenMultiPlayer::Logout() {
  Record("Logout");
  vortan::LogInfo("multiplayer lobby: logout (no session)");
}

void CScreenMultiPlayer::ClearChatEdit() {}

void CScreenMultiPlayer::PostSessionNotices(int32_t kind) { m_nLastNoticeKind = kind; }

void CScreenConnection::ShowNetworkErrorPopup(int32_t kind) {
  if (kind < 1 || kind > 4) return;
  vortan::LogWarn("network error %d (no connection screen to show it)", kind);
  m_nPendingError = kind;
}

// ---- the panels' stand-in behaviour ----

bool CScreenCharacter::IsInGame() {
  Record("IsInGame");
  return !IsMenuOnStack("IMPORTPARTY") && !IsMenuOnStack("CHARGEN") && !IsMenuOnStack("MULTIPLAYER");
}

bool CScreenConnection::IsValidAddress(const char* address) {
  Record("IsValidAddress", address);
  if (address == nullptr) return false;
  int part[4] = {};
  int used = 0;
  // %n counts what the four numbers took: the whole text must be them.
  if (std::sscanf(address, "%d.%d.%d.%d%n", &part[0], &part[1], &part[2], &part[3], &used) != 4) return false;
  if (size_t(used) != std::strlen(address)) return false;
  for (int p : part)
    if (p < 0 || p > 255) return false;
  return true;
}

int32_t CScreenStore::GetRoomCost() {
  Record("GetRoomCost");
  if (m_pStore == nullptr || m_nRoomType < 1 || m_nRoomType > 4) return 0;
  return m_pStore->roomPrices[m_nRoomType - 1];
}

bool CScreenStore::IsRoomTypeClickable(int32_t type) {
  Record("IsRoomTypeClickable", type);
  if (m_pStore == nullptr || type < 1 || type > 4) return false;
  return (m_pStore->roomFlags & (1u << (type - 1))) != 0;
}

const char* CScreenStore::RoomText(int32_t type) {
  static const char* const kRooms[] = {"Peasant room", "Merchant room", "Noble room", "Royal suite"};
  return type >= 1 && type <= 4 ? kRooms[type - 1] : nullptr;
}

void CScreenStore::UpdateRentRoomPanel() {
  Record("UpdateRentRoomPanel");
  // Only the four room types have a text; any other type leaves it.
  if (const char* text = RoomText(m_nRoomType)) m_roomText = text;
}

namespace {

// The panel a store button opens: -1 with no store open or for a button
// outside the four.
int32_t PanelOfButton(const CScreenStore& store, int32_t button) {
  if (store.m_pStore == nullptr || button < 0 || button > 3) return -1;
  return store.m_panelButtons[button];
}

}  // namespace

int32_t CScreenStore::GetPanelButtonPanelId(int32_t button) {
  Record("GetPanelButtonPanelId", button);
  return PanelOfButton(*this, button);
}

uint16_t CScreenStore::GetPanelButtonSequence(int32_t button) {
  Record("GetPanelButtonSequence", button);
  switch (PanelOfButton(*this, button)) {
    case 4: return 1;
    case 5: return 3;
    case 7: return 6;
    case 8: return 5;
    case 9: return 4;
    default: return 0;  // 2 too
  }
}

int32_t CScreenStore::GetPanelButtonEnabled(int32_t button) {
  Record("GetPanelButtonEnabled", button);
  return PanelOfButton(*this, button) != -1 ? 1 : 0;
}

int32_t CScreenStore::GetPanelButtonToolTip(int32_t button) {
  Record("GetPanelButtonToolTip", button);
  switch (PanelOfButton(*this, button)) {
    case 2: return 0xF00360;
    case 4: return 0xF00401;
    case 5: return 0xF004AD;
    case 7: return 0xF00497;
    case 8: return 0xF003C4;
    case 9: return 0xF003BC;
    default: return -1;
  }
}

const char* CScreenStore::GetMenuName(int32_t panel) {
  switch (panel) {
    case 2: return "STORE_BUYSELL";
    case 4: return "STORE_IDENTIFY";
    case 5: return "STORE_HEALING";
    case 7: return "STORE_ROOMS";
    case 8: return "STORE_DRINKS";
    case 9: return "STORE_DONATE";
    default: return nullptr;
  }
}

int32_t CScreenStore::GetPanelButtonId(int32_t panel) {
  Record("GetPanelButtonId", panel);
  if (m_pStore == nullptr) return -1;
  for (int32_t b = 0; b < 4; ++b)
    if (m_panelButtons[b] == panel) return b;
  return -1;
}


void CScreenInventory::UpdateCharacter() {
  Record("UpdateCharacter");
  CMerGame* game = vortan::GetGame();
  const int32_t id = game != nullptr ? game->GetCharacterSlotId(GetSelectedPartySlot()) : -1;
  if (id != -1) vortan::CharacterTableExport().ExportCharacterTable(id);
}

namespace {

CGameSprite* MemberAtSlot(int32_t portrait) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && portrait >= 0 ? game->GetPartyCreature(portrait) : nullptr;
}

}  // namespace

bool CScreenInventory::SwapSlot(int32_t slot, int32_t value1, int32_t count, int32_t value2) {
  Record("SwapSlot", slot, value1, count, value2);
  CGameSprite* member = MemberAtSlot(GetSelectedPartySlot());
  if (member == nullptr || slot < 0 || slot >= CGameSprite::kSlotCount || slot == CGameSprite::kSlotFist) return false;
  vortan::IInventoryCursor& cursor = vortan::InventoryCursor();
  std::unique_ptr<CItemInstance>& in = member->m_equipment[slot];
  if (in == nullptr && cursor.GetCursorItem() == nullptr) return false;
  std::unique_ptr<CItemInstance> held(cursor.GetCursorItem() != nullptr ? new CItemInstance(*cursor.GetCursorItem())
                                                                         : nullptr);
  cursor.SetCursorItem(std::move(in));
  in = std::move(held);
  member->SyncItemFields();
  for (PortraitTint& tint : m_portraitTints) tint.shown = false;
  TintPortraitsForHeldItem();
  UpdateCharacter();
  return true;
}

void CScreenInventory::TintPortraitsForHeldItem() {
  CItemInstance* held = vortan::InventoryCursor().GetCursorItem();
  if (held == nullptr || (held->GetFlags() & CItemInstance::kIdentified) == 0) return;
  const uint16_t type = held->GetItemType();
  // Gold, containers and the like are never compared.
  if (type == 8 || type == 33 || type == 34 || type == 36 || type == 37) return;
  const int32_t slot = GetSlotForItem(held);
  if (slot < 0 || (slot == 15 && held->GetAbilityCount() < 1)) return;
  bool usable[kPortraits] = {};
  float gain[kPortraits] = {};
  float best = 0;
  for (int32_t p = 0; p < kPortraits; ++p) {
    CGameSprite* member = MemberAtSlot(p);
    if (member == nullptr) continue;
    usable[p] = vortan::ExportItemComparison(*member, gain[p], slot);
    if (usable[p] && gain[p] > best) best = gain[p];
  }
  for (int32_t p = 0; p < kPortraits; ++p) {
    if (MemberAtSlot(p) == nullptr) continue;
    if (!usable[p])
      m_portraitTints[p] = {0xAA000000u, true};
    else if (best > 0 && gain[p] == best)
      m_portraitTints[p] = {0x5500FFFFu, true};
  }
}

bool CScreenInventory::SwapWithPortrait(int32_t portrait, int32_t value1) {
  Record("SwapWithPortrait", portrait, value1);
  CGameSprite* member = MemberAtSlot(portrait);
  vortan::IInventoryCursor& cursor = vortan::InventoryCursor();
  if (member == nullptr || cursor.GetCursorItem() == nullptr) return false;
  for (int32_t s = 18; s <= 33; ++s)
    if (member->m_equipment[s] == nullptr) {
      member->m_equipment[s] = std::make_unique<CItemInstance>(*cursor.GetCursorItem());
      cursor.SetCursorItem(nullptr);
      member->SyncItemFields();
      return true;
    }
  return false;
}

int32_t CScreenInventory::GetSlotForItem(CItemInstance* item) {
  Record("GetSlotForItem", item != nullptr ? item->GetItemName() : CResRef());
  const int32_t slot = item != nullptr ? item->GetDefaultSlot() : -1;
  return slot >= 0 && slot < CGameSprite::kSlotCount ? slot : -1;
}

bool CScreenInventory::IsSpriteOrderable(CVortanEngine& screen) {
  if (auto* calls = dynamic_cast<vortan::StandInCalls*>(&screen)) calls->Record("IsSpriteOrderable");
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->GetCharacterSlotId(screen.GetSelectedPartySlot()) != -1;
}
