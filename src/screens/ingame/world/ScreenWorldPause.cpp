// The world screen's pause: the toggle with its session rules, the 'Q' packets' receivers and the held pause of a save.
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "framework/core/Clock.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PausePackets.h"
#include "screens/ScreenWorld.h"

namespace {

constexpr int32_t kPausePermission = 4;
constexpr uint32_t kTooSoonAfterDialogMs = 1000;
constexpr uint32_t kTooSoonAfterPauseMs = 1500;

// The clock is cut to 32 bits and wraps. Within subtracts unsigned, so a span across the wrap
// still comes out right: from 0xFFFFFF00 to 0x100 is 0x200, or 512 ms.
uint32_t NowMs() { return uint32_t(vortan::ClockMilliseconds()); }

// Less than `ms` since `then` (-1: never).
bool Within(uint32_t then, uint32_t ms) { return then != CScreenWorld::kNone && NowMs() - then < ms; }

bool GameInProgress(const CMerGame* game) { return game != nullptr && game->m_bGameLoaded != 0; }

// The name a pause line carries: in a session the host's own name for its
// own toggle, else the requesting player's; none outside a session.
CString PauseName(const vortan::GameServices& s, int32_t requester) {
  if (!vortan::SessionActive(s)) return CString();
  const int32_t id = vortan::SessionHost(s) && requester == 0 ? vortan::LocalPlayerId(s) : requester;
  const int32_t slot = s.session->FindPlayerSlot(id, false);
  // A requester without a slot gets an empty name, and DisplayTextColored then shows the line
  // without the "name: " in front.
  if (slot < 0) return CString();
  return CString(s.session->GetPlayerName(slot).c_str());
}

// The held pause of a save is the host's to announce; a client that saves
// holds its own game without asking the host first.
uint8_t HeldPauseBroadcast(const vortan::GameServices& s) { return vortan::SessionClient(s) ? 0 : 1; }

}  // namespace

// A scroll hold on the visible area blocks only pausing; a paused game can still be resumed during
// one. A starting game blocks both. This is separate from m_bPauseLocked, the lock a client
// receives from the host.
bool CScreenWorld::IsPauseLocked() const {
  if (m_bGameStarting != 0) return true;
  if (m_bPaused) return false;
  const CMerGame* game = vortan::GetGame();
  const CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  return area != nullptr && area->m_nScrollHold > 0;
}

void CScreenWorld::ShowPauseLine(uint32_t strref, uint32_t nameColour, uint32_t textColour, const CString& name) {
  DisplayTextColored(name, GetStrrefText(strref), nameColour, textColour, -1);
}

// `paused` is the state about to be reached, as TogglePauseGame sends before it flips m_bPaused.
// The hard pause is read from the member at this moment, so a caller must set it before toggling.
void CScreenWorld::SendPauseState(bool paused, uint32_t requester, uint8_t byUser, uint8_t show, uint8_t lock) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.handler == nullptr) return;
  vortan::PauseStatePacket p;
  p.hardPaused = m_bHardPaused;
  p.paused = paused ? 1 : 0;
  p.requester = requester;
  p.byUser = byUser;
  p.show = show;
  p.lock = lock;
  s.handler->SendPausePacket(vortan::kPauseStateSubtype, vortan::BuildPauseState(p));
}

// With `broadcast` 1 a client only asks the host, and a host announces the change before making
// it; with 0 the change stays on this machine. The result is 0 for a refusal. A 1 does not prove
// that the state changed: a client that has only asked and a user who toggled too soon get it as
// well.
int32_t CScreenWorld::TogglePauseGame(uint8_t byUser, uint8_t broadcast, int32_t requester, uint8_t showText,
                                      uint8_t lock) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMerGame* game = vortan::GetGame();
  const bool session = vortan::SessionActive(s);
  const bool host = vortan::SessionHost(s);
  const bool client = vortan::SessionClient(s);

  if (m_bPickPartyOpen != 0) return 0;
  if (m_bPaused && m_bPauseLocked != 0 && !host) {
    ShowPauseLine(kStrPauseNotAllowed, kRed, kRed, CString());
    return 0;
  }
  if (game != nullptr && game->m_bRemoteHold != 0 && broadcast == 1) {
    ShowPauseLine(kStrPauseNotAllowed, kRed, kRed, CString());
    return 0;
  }
  if (IsPauseLocked()) return 0;
  // The host's answer comes back through OnPauseStatePacket, which toggles with `broadcast` 0 and
  // so passes this branch by. With 1 the client would ask again instead of applying the answer.
  if (client && broadcast == 1) {
    if (game != nullptr && !game->m_permissions.m_granted[kPausePermission]) {
      ShowPauseLine(kStrPauseNotAllowed, kRed, kRed, CString());
      return 0;
    }
    if (s.handler != nullptr) {
      vortan::PauseRequestPacket p;
      p.byUser = byUser;
      p.paused = m_bPaused ? 0 : 1;
      s.handler->SendPausePacket(vortan::kPauseRequestSubtype, vortan::BuildPauseRequest(p));
      // This machine's clock goes on until the host's answer arrives.
      vortan::LogInfo("Pause: the host is asked to %s", p.paused != 0 ? "pause" : "resume");
    }
    return 1;
  }
  if (host) {
    const int32_t mode = game != nullptr ? game->m_nInteractionMode : -1;
    if (mode == 0x182 || mode == 0x502 || mode == 0x802) return 0;
    if (m_bDialogWait != 0) return 0;
    // A held world can't be resumed by a toggle. ResumeAfterTextScreen therefore clears
    // m_bHardPaused before it toggles, while HoldWorld may set it first because the game is still
    // running then.
    if (m_bPaused && m_bHardPaused != 0) return 0;
    if (byUser == 1 && m_nDialogEndCountdown > 0) return 0;
    if (byUser == 1) {
      const bool panels = m_bDeathPanelOpen != 0 || m_bDialogOpen != 0;
      // After a pause at 10000 ms, a user's resume at 11200 is turned down with a line, and one at
      // 11500 passes. An open dialog or death panel lifts this wait. Pausing is instead measured
      // from the end of the last dialog. Toggles with `byUser` 0 skip both waits.
      const bool tooSoon = m_bPaused ? !panels && Within(m_nLastPauseTime, kTooSoonAfterPauseMs)
                                     : Within(m_nLastDialogEndTime, kTooSoonAfterDialogMs);
      if (tooSoon) {
        ShowPauseLine(kStrPauseTooSoon, kWhite, kRed, CString());
        return 1;
      }
    }
    if (broadcast == 1) {
      m_nHostLock = lock;
      SendPauseState(!m_bPaused, uint32_t(requester == 0 ? vortan::LocalPlayerId(s) : requester), byUser, 1, lock);
    }
  }

  uint32_t text = 0;
  if (!m_bPaused) {
    if (game != nullptr) game->m_worldTimer.StopTime();
    m_bPaused = true;
    if (byUser != 0) m_bPausedMarker = true;
    if (game != nullptr) game->m_bDrawingPaused = 1;
    text = kStrPaused;
    if (session) m_nLastPauseTime = NowMs();
  } else {
    // The dialog and the death panel keep the game paused.
    if (m_bDeathPanelOpen == 0 && m_bDialogOpen == 0) {
      if (game != nullptr) game->m_worldTimer.StartTime();
      m_bPaused = false;
      if (game != nullptr) game->m_bDrawingPaused = 0;
      m_bPausedMarker = false;
    }
    text = kStrUnpaused;
  }
  ++m_nPauseToggles;

  if (showText != 0) {
    CString line = GetStrrefText(text);
    // The loaded-game test also guards the pointer, since the date is read from the game's world
    // timer.
    if (GetOptionInt("Game Options", "Show Date On Pause", 0) != 0 && GameInProgress(game)) {
      CString date;
      CTimerWorld::FormatDateTime(game->m_worldTimer.m_gameTime, kStrPauseDate, date);
      line = CString((std::string(line.GetString()) + ": " + date.GetString()).c_str());
    }
    DisplayTextColored(PauseName(s, requester), line, kRed, kRed, -1);
  }
  return 1;
}

bool CScreenWorld::OnPauseStatePacket(int32_t senderPlayerId, const uint8_t* payload, size_t size) {
  vortan::PauseStatePacket p;
  if (!vortan::ParsePauseState(std::span<const uint8_t>(payload, payload != nullptr ? size : 0), p)) return false;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionClient(s) || senderPlayerId != s.session->GetHostPlayerId()) {
    vortan::LogWarn("pause state from player %d, who is not the host; dropped", senderPlayerId);
    return false;
  }
  if (p.show != 0)
    vortan::LogInfo("Pause: the host's state %s, asked by player %u", p.paused != 0 ? "paused" : "running", p.requester);
  m_bHardPaused = p.hardPaused;
  m_bPauseLocked = p.lock;
  const bool wanted = p.paused != 0;
  if (p.show != 0) {
    // The toggle below lands on the host's state and shows its line.
    m_bPaused = !wanted;
    // The requester's id is passed on so that the line names the player who asked, not the host
    // who sent the packet.
    TogglePauseGame(p.byUser, 0, int32_t(p.requester), 1, p.lock);
  } else if (m_bPaused != wanted) {
    // A packet that shows no line toggles only on a difference, so repeating the same state has no
    // effect.
    TogglePauseGame(p.byUser, 0, int32_t(p.requester), 0, p.lock);
  }
  return true;
}

// The receivers keep a plain pointer to this screen, so it must live as long as the handler can
// call them. Each skips the packet's first three bytes and turns the slot into a player id, or 0
// without a session.
void CScreenWorld::InstallPauseReceivers(CNetMessageHandler& handler) {
  auto receiver = [this](bool request) {
    return [this, request](int32_t slot, const uint8_t* packet, size_t size) {
      // A shorter packet must stop here, as size - 3 is unsigned and would wrap to a huge length.
      // Exactly three bytes give an empty payload, which is left to the parser.
      if (packet == nullptr || size < 3) return false;
      const vortan::GameServices s = vortan::CurrentGameServices();
      const int32_t sender = s.session != nullptr ? s.session->GetPlayerId(slot) : 0;
      return request ? OnPauseRequestPacket(sender, packet + 3, size - 3)
                     : OnPauseStatePacket(sender, packet + 3, size - 3);
    };
  };
  handler.SetReceiver('Q', 'A', receiver(false));
  handler.SetReceiver('Q', 'R', receiver(true));
}

bool CScreenWorld::OnPauseRequestPacket(int32_t senderPlayerId, const uint8_t* payload, size_t size) {
  vortan::PauseRequestPacket p;
  if (!vortan::ParsePauseRequest(std::span<const uint8_t>(payload, payload != nullptr ? size : 0), p)) return false;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || senderPlayerId == 0 || s.session->FindPlayerSlot(senderPlayerId, false) < 0) {
    vortan::LogWarn("pause request from player %d, who is not in the session; dropped", senderPlayerId);
    return false;
  }
  // A dialog, the dialog lock, a held world or a player without the
  // pausing permission leaves the pause as it is.
  const CMerGame* game = vortan::GetGame();
  const int32_t slot = s.session->FindPlayerSlot(senderPlayerId, false);
  const char* refusal = nullptr;
  if (game == nullptr) refusal = "without a game";
  else if (game->m_nInteractionMode == CMerGame::kModeWatchedDialog || game->m_nInteractionMode == CMerGame::kModeDialog)
    refusal = "in a dialog";
  else if (game->m_bDialogLockHeld != 0) refusal = "under the dialog lock";
  else if (!game->m_sessionSettings.GetPermission(slot, 4)) refusal = "without the pausing permission";
  else if (m_bPaused && m_bHardPaused != 0) refusal = "while the world is held";
  if (refusal != nullptr) {
    vortan::LogInfo("pause request from player %d %s: refused", senderPlayerId, refusal);
    return false;
  }
  // The request names the wanted state, not a flip. If two players ask for a pause at nearly the
  // same time, the second finds the game paused and does not resume it. That still counts as
  // handled and returns true.
  if ((p.paused != 0) != m_bPaused) {
    vortan::LogInfo("pause request from player %d to %s: taken", senderPlayerId, p.paused != 0 ? "pause" : "resume");
    TogglePauseGame(p.byUser, 1, senderPlayerId, 1, 0);
  }
  return true;
}

void CScreenWorld::StartSave(bool listenToJoin) { HoldWorld(listenToJoin, kStrSavePaused); }

void CScreenWorld::HoldForTextScreen(uint32_t notice) {
  const CMerGame* game = vortan::GetGame();
  HoldWorld(game != nullptr && game->m_sessionSettings.GetListenToJoin(), notice);
}

// Closes joining and stops the world until ResumeAfterTextScreen. Holds don't nest: a second one
// before the resume would save a paused world, and the resume would then leave it paused.
void CScreenWorld::HoldWorld(bool listenToJoin, uint32_t notice) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  m_nSavedListenToJoin = listenToJoin ? 1 : 0;
  if (CMerGame* game = vortan::GetGame()) game->m_sessionSettings.SetListenToJoin(false, false);
  m_bSavedPaused = m_bPaused ? 1 : 0;
  m_bHardPaused = 1;
  // A game that was already paused gets the hard pause but no notice and no toggle, so no pause
  // packet goes out from here.
  if (m_bPaused) return;
  if (CMerGame* game = vortan::GetGame()) {
    CNetMessageQueue* q = game->m_pPartyMessageQueue != nullptr ? game->m_pPartyMessageQueue : s.queue;
    if (q != nullptr) q->Add(std::make_unique<CNetMessageDisplayTextRef>(kNone, notice, 0xFF, 0xFF, -1, -1));
  }
  TogglePauseGame(0, HeldPauseBroadcast(s), vortan::LocalPlayerId(s), 1, 0);
}

// The hard pause is cleared first, or a host's toggle would refuse. Only a world that ran before
// the hold is started again: saved 0 toggles, saved 1 stays paused. The result tells whether
// joining was open before.
bool CScreenWorld::ResumeAfterTextScreen() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  m_bHardPaused = 0;
  if (m_bSavedPaused == 0 && m_bPaused) TogglePauseGame(0, HeldPauseBroadcast(s), vortan::LocalPlayerId(s), 1, 0);
  if (CMerGame* game = vortan::GetGame()) game->m_sessionSettings.SetListenToJoin(m_nSavedListenToJoin != 0, false);
  return m_nSavedListenToJoin != 0;
}
