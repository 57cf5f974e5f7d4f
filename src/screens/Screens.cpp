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



