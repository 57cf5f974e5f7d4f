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


