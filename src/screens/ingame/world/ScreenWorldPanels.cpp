// The world screen's party panels and game events: pick party and reform, the portraits' swap, the death panel and the panels that hold world input.
#include <algorithm>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TransitionRecords.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuKeyboard.h"
#include "ui/WorldGuiSeam.h"

namespace {

constexpr int32_t kCursorKindPanel = 4;
constexpr uint16_t kLeavePartyAction = 21;
constexpr uint32_t kExportFlag = 0x800;  // the creature file's "may be exported"

// The message passes to the queue, which owns it from then on. Without a queue it is destroyed
// when this call returns, and the caller isn't told.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

bool OnClient() { return vortan::SessionClient(vortan::CurrentGameServices()); }

// An id that resolves to no creature gives an empty name instead of a failure, so the pick party
// list still gets an entry for it.
std::string PortraitOf(int32_t id) {
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return {};
  return c->m_baseStats.ResRef(CCreatureFileHeader::kPortraitSmall).GetString();
}

}  // namespace

// ---- pick party ----

void CScreenWorld::StartPickParty() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  SetCursorKind(kCursorKindPanel);
  // The clock is stopped only when the game was running. StopPickParty decides from
  // m_bSavedPauseForPanel, not from this branch, whether to start it again.
  if (!m_bPaused) {
    game->m_worldTimer.StopTime();
    m_bPaused = true;
  } else if (vortan::IsWorldGuiHidden()) {
    ++m_nHideInterfaceCountdown;
    UnhideInterface();
  }
  game->StartPickParty();
  // An unfinished list from an earlier opening is kept by this call, which then only clears the
  // selection. The count of characters to remove is read anew from the game each time.
  BuildPickPartyList();
  // The count the Done button waits on: the characters beyond the six.
  m_nPickPartyToRemove = int32_t(game->m_nOverflowCount);
  m_bPickPartyOpen = 1;
  PopMenuByName("WORLD_ACTIONBAR");
  PushMenuByName("WORLD_PICKPARTY");
}

// The pause state has to be saved before StartPickParty, which sets m_bPaused itself. Saved
// afterwards it would read 1 even for a running game, and StopPickParty would then leave the clock
// stopped.
void CScreenWorld::StartReformParty() {
  // The clients were told by the host's request step.
  m_bSavedPauseForPanel = m_bPaused ? 1 : 0;
  if (vortan::ScreenHost* host = vortan::GetScreenHost(); host != nullptr && host->ActiveEngine() != this)
    host->SelectEngine(this);
  StartPickParty();
}

// Lists who may be sent away: the party in portrait order without the leader, then the overflow
// characters. With portraits 10, 11, 12, leader 10 and overflow 20, the list is 11, 12, 20. The
// selection is cleared even when the list is already built. Without a game the built flag stays 0,
// so the next call tries again.
void CScreenWorld::BuildPickPartyList() {
  m_nPickPartyRemoveId = -1;
  if (m_bPickPartyListBuilt) return;
  CMerGame* game = vortan::GetGame();
  m_pickPartyCandidates.clear();
  if (game == nullptr) return;
  const int32_t leader = game->GetCharacterSlotId(0);
  for (int16_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const int32_t id = game->m_portraitOrder[i];
    if (id != -1 && id != leader) m_pickPartyCandidates.push_back({id, PortraitOf(id)});
  }
  for (int32_t i = 0; i < game->m_overflowCharacters.GetSize(); ++i) {
    // The array's pointer-sized entries carry the creature id itself as their value. They are not
    // addresses and must not be dereferenced.
    const int32_t id = int32_t(reinterpret_cast<intptr_t>(game->m_overflowCharacters.GetAt(i)));
    m_pickPartyCandidates.push_back({id, PortraitOf(id)});
  }
  m_bPickPartyListBuilt = 1;
}

// With two characters beyond the limit the count starts at 2, and Done opens after two removals.
// On a client it stays closed whatever the count is.
bool CScreenWorld::IsPickPartyDoneButtonClickable() {
  Record("IsPickPartyDoneButtonClickable");
  return !OnClient() && m_nPickPartyToRemove < 1;
}

bool CScreenWorld::IsPickPartyRemoveButtonClickable() {
  Record("IsPickPartyRemoveButtonClickable");
  return !OnClient() && m_nPickPartyRemoveId != -1;
}

// A second click on the selected portrait takes the selection back, and a click on another one
// moves it. An index that yields -1 leaves the selection alone.
void CScreenWorld::OnPickPartyPortraitButtonClick(int32_t index) {
  Record("OnPickPartyPortraitButtonClick", index);
  if (OnClient()) return;
  const int32_t id = GetPickPartyCharacterId(index);
  if (id == -1) return;
  m_nPickPartyRemoveId = m_nPickPartyRemoveId == id ? -1 : id;
}

// The count and the list change at once, without waiting for the posted action to run. The
// selection is cleared last because the message and the list removal both need its id. Further
// removals at a count of 0 keep it at 0.
void CScreenWorld::RemoveCharacterFromParty() {
  Record("RemoveCharacterFromParty");
  if (m_nPickPartyRemoveId == -1) return;
  Post(std::make_unique<CNetMessageAddAction>(m_nPickPartyRemoveId,
                                              CScriptAction(kLeavePartyAction, CPoint(-1, -1), 0, 0)));
  m_nPickPartyToRemove = std::max(0, m_nPickPartyToRemove - 1);
  RemovePickPartyMember(m_nPickPartyRemoveId);
  m_nPickPartyRemoveId = -1;
}

void CScreenWorld::RemovePickPartyMember(int32_t id) {
  m_pickPartyCandidates.erase(std::remove_if(m_pickPartyCandidates.begin(), m_pickPartyCandidates.end(),
                                             [id](const PickPartyCandidate& c) { return c.id == id; }),
                              m_pickPartyCandidates.end());
}

void CScreenWorld::OnPickPartyDoneButtonClick() {
  Record("OnPickPartyDoneButtonClick");
  StopPickParty();
}

// Only off a client and with the removals done is the list dropped, and the clock started if the
// game ran before the panel opened. Otherwise list and pause stay as they are, while the mode and
// menus still switch back. ClosePanels can bring control here with removals outstanding.
void CScreenWorld::StopPickParty() {
  CMerGame* game = vortan::GetGame();
  if (!OnClient() && m_nPickPartyToRemove < 1) {
    m_bPickPartyListBuilt = 0;
    m_pickPartyCandidates.clear();
    if (m_bSavedPauseForPanel == 0) {
      if (game != nullptr) game->m_worldTimer.StartTime();
      m_bPaused = false;
    }
  }
  SetCursorKind(kCursorKindPanel);
  if (game != nullptr) game->SetInteractionMode(CMerGame::kModeNormal);
  m_bPickPartyOpen = 0;
  PopMenuByName("WORLD_PICKPARTY");
  PushMenuByName("WORLD_ACTIONBAR");
}

void CScreenWorld::SwapPortraits(int32_t a, int32_t b) {
  Record("SwapPortraits", a, b);
  vortan::ScreenHost* host = vortan::GetScreenHost();
  CMerGame* game = vortan::GetGame();
  if (a == b || game == nullptr || !IsWorldInputAllowed() || (host != nullptr && host->ActiveEngine() != this)) return;
  game->SwapPortraits(a, b);
  // The group is sorted by party order, which the swap has just changed, so this has to follow it.
  game->m_selectionGroup.SortByPartyOrder();
}

bool CScreenWorld::IsWorldInputAllowed() const {
  return m_bContainerOpen == 0 && m_bDeathPanelOpen == 0 && m_bCheatConsoleOpen == 0 && m_bPickPartyOpen == 0 &&
         !vortan::ui::IsTextEditFocused();
}

// The death panel and a focused text field also block world input but are not touched here, so
// IsWorldInputAllowed may still be false afterwards.
void CScreenWorld::ClosePanels() {
  if (m_bContainerOpen != 0) StopContainer();
  if (m_bCheatConsoleOpen != 0) StopCheatConsole();
  if (m_bPickPartyOpen != 0) StopPickParty();
}

// ---- the death of the party ----

void CScreenWorld::StartDeathPanel() {
  CMerGame* game = vortan::GetGame();
  SetCursorKind(kCursorKindPanel);
  if (game != nullptr) {
    game->m_worldTimer.StopTime();
    game->SetInteractionMode(CMerGame::kModeDeathPanel);
  }
  m_bPaused = true;
  m_nHideInterfaceCountdown = 0;
  // Without a death text the Lua global is set to nil, so that the text of an earlier death is not
  // shown again. Either way it must be set before the log statement below reads it.
  if (m_nDeathStrref == -1)
    vortan::world::RunStatement("worldDeathStr = nil");
  else
    vortan::world::SetGlobalNumber("worldDeathStr", m_nDeathStrref);
  vortan::world::RunStatement("if Meridian_Log then Meridian_Log(worldDeathStr) end");
  m_bDeathPanelOpen = 1;
  PushMenuByName("WORLD_DEATH");
}

void CScreenWorld::LeaveDeathPanel() {
  CMerGame* game = vortan::GetGame();
  SetCursorKind(kCursorKindPanel);
  if (game != nullptr) {
    game->m_worldTimer.StartTime();
    game->SetInteractionMode(CMerGame::kModeNormal);
  }
  m_bPaused = false;
  m_bDeathPanelOpen = 0;
  PopMenuByName("WORLD_DEATH");
}

void CScreenWorld::OnDeathLoad() {
  Record("OnDeathLoad");
  LeaveDeathPanel();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  if (links.load != nullptr) {
    links.load->StartLoad(session ? 3 : 2);
    if (vortan::ScreenHost* host = vortan::GetScreenHost()) host->SelectEngine(links.load);
  }
  // The world goes last, since LeaveDeathPanel above still sets the game's clock and interaction
  // mode.
  if (CMerGame* game = vortan::GetGame()) game->DestroyGameWorld();
}

void CScreenWorld::OnDeathQuit() {
  Record("OnDeathQuit");
  LeaveDeathPanel();
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  vortan::ScreenHost* host = vortan::GetScreenHost();
  CMerGame* game = vortan::GetGame();
  // The link is held as a more general type. If it is null or another kind of screen, the cast
  // gives null and only the switch to the start screen is skipped; the session and the world are
  // still ended.
  if (auto* start = dynamic_cast<CScreenStart*>(links.start)) {
    start->m_nEngineState = game != nullptr && game->m_bTutorial != 0 ? 0 : 3;
    if (host != nullptr) host->SelectEngine(start);
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionActive(s)) {
    // The lobby is left and the connection screen tells why.
    if (links.multiPlayer != nullptr) {
      links.multiPlayer->Logout();
      links.multiPlayer->PostSessionNotices(0);
    }
    if (links.connection != nullptr) {
      // In a session this selection comes after that of the start screen, so the connection screen
      // is the last one chosen.
      if (host != nullptr) host->SelectEngine(links.connection);
      links.connection->ShowNetworkErrorPopup(1);
    }
    if (s.session != nullptr) s.session->Leave(false);
  }
  if (game != nullptr) game->DestroyGameWorld();
}

// ---- console services ----

void CScreenWorld::AddPartyGold(int32_t amount) {
  if (CMerGame* game = vortan::GetGame()) game->AddPartyGold(amount);
}

// ---- the end of the game ----

void CScreenWorld::ExportPartyCharacters(int32_t flag) {
  WorldScreenSeam::ExportPartyCharacters(flag);
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (vortan::SessionClient(s)) {
    // The host writes the characters and starts the end of the game for
    // every player.
    Record("RequestPartyExport");
    if (s.handler != nullptr) s.handler->RequestExportCharacters();
    return;
  }
  int32_t number = 0;
  for (int16_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const int32_t id = game->m_portraitOrder[i];
    CGameSprite* member = vortan::ResolveCreature(id);
    // Skipped members use up no number: if only the first and third of three carry the flag, they
    // become CHAR1 and CHAR2.
    if (member == nullptr || (member->m_baseStats.U32(CCreatureFileHeader::kFlags) & kExportFlag) == 0) continue;
    CString name;
    name.Format("CHAR%d", int(++number));
    game->ExportCharacter(id, name, false);
  }
  // The sync goes out after the loop has handed over the last character. A client has returned
  // above, so it never sets the end request here itself.
  if (vortan::SessionHost(s)) vortan::SessionWaits().SendSync('S', '6');
  m_bEndGameRequested = 1;
}
