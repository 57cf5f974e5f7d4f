// Stand-in bodies of the in-game and front-end screens' services.
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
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

void CGameCursor::SetCursor(int32_t kind, bool forced, int32_t frame) {
  m_nKind = kind;
  m_bForced = forced;
  m_nFrame = frame;
  ++m_nSetCount;
}

void CBlankEngine::OnStartup() {}

void CBlankEngine::OnActivate() {
  // Until the menus start the interface song, the first screen does.
  vortan::GetAppHost().CheckInterfaceSong();
  if (CVortanEngine* start = vortan::GetScreenBaseLinks().start) SwitchToEngine(start);
}

void CScreenStart::OnActivate() { PushMenuByName("START"); }

void CScreenStart::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("START");
}

void CScreenWorld::DisplayText(const CString& speaker, const CString& text, int32_t, int32_t) {
  std::string line = speaker.IsEmpty() ? std::string(text.GetString())
                                       : std::string(speaker.GetString()) + ": " + text.GetString();
  vortan::LogInfo("%s", line.c_str());
  m_messages.push_back(std::move(line));
}

void CScreenWorld::DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor,
                                      uint32_t textColor) {
  DisplayText(name, text);
  m_coloredLines.push_back({name.GetString(), text.GetString(), nameColor, textColor});
}

void CScreenWorld::AppendMessageBoxText(const CString& line) {
  vortan::LogInfo("%s", line.GetString());
  m_messages.emplace_back(line.GetString());
}

void CScreenWorld::ClearChat() { m_chat.clear(); }

void CScreenWorld::OnHelpButtonClick() { PopMenuByName("HELP"); }

void CScreenWorld::TogglePauseGame(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {
  m_bPaused = !m_bPaused;
  ++m_nPauseToggles;
}

void CScreenWorld::StartSave(bool listenToJoin) {
  m_nSavedListenToJoin = listenToJoin ? 1 : 0;
  m_bSavedPaused = m_bPaused ? 1 : 0;
  m_bHardPaused = 1;
}

bool CScreenWorld::ResumeAfterTextScreen() {
  m_bHardPaused = 0;
  if (m_bSavedPaused == 0 && m_bPaused) TogglePauseGame(0, 1, 0, 1, 0);
  return m_nSavedListenToJoin != 0;
}

void CScreenWorld::HideInterface() { vortan::WorldGuiHiddenFlag() = true; }
void CScreenWorld::UnhideInterface() { vortan::WorldGuiHiddenFlag() = false; }

// The banter values of the rule tables are stored back here by the world
// screen proper; without it there is nothing to store.
void CScreenWorld::OnActivate() {}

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

void CScreenMultiPlayer::Logout() { vortan::LogInfo("multiplayer lobby: logout (no session)"); }

void CScreenMultiPlayer::ClearChatEdit() {}

void CScreenMultiPlayer::PostSessionNotices(int32_t kind) { m_nLastNoticeKind = kind; }

void CScreenConnection::ShowNetworkErrorPopup(int32_t kind) {
  if (kind < 1 || kind > 4) return;
  vortan::LogWarn("network error %d (no connection screen to show it)", kind);
  m_nPendingError = kind;
}
