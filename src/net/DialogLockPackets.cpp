// The session's dialog lock: a client's polled request, the host's grant, the release and the host's watchdog ('D').
#include <SDL.h>

#include <string>
#include <vector>

#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

// Counts calls of StepDialogLockWatchdog with the lock held and the host in no dialog: the 30th
// call in a row asks the owner.
constexpr uint32_t kWatchdogFrames = 30;
constexpr int32_t kGrantPasses = 5;
constexpr int32_t kDialogPermission = 2;

// kRefused, kGranted and kHeld also travel as the payload byte of the 'r' answer, so both machines
// must agree on the numbers. kAsked is only returned locally while a client waits, and 0xFF,
// outside this list, marks a dropped answer.
enum : uint8_t { kRefused = 0, kGranted = 1, kAsked = 2, kHeld = 3 };

bool InDialogMode(const CMerGame& g) {
  return g.m_nInteractionMode == CMerGame::kModeWatchedDialog || g.m_nInteractionMode == CMerGame::kModeDialog;
}

// A missing world counts as not paused, so it does not block a grant.
bool WorldPaused(const vortan::GameServices& s) { return s.world != nullptr && s.world->m_bPaused; }

// Overwrites any earlier owner, so callers that must respect a held lock test m_bDialogLockHeld
// first. The zeroed counter gives the new owner a full watchdog period.
void TakeLock(CMerGame& g, uint32_t owner) {
  g.m_nDialogLockCounter = 0;
  g.m_bDialogLockHeld = 1;
  g.m_nDialogLockOwner = owner;
}

// Owner 0 means nobody, which is why the receivers turn away player id 0 before comparing it with
// the owner.
void FreeLock(CMerGame& g) {
  g.m_nDialogLockCounter = 0;
  g.m_bDialogLockHeld = 0;
  g.m_nDialogLockOwner = 0;
}

}  // namespace

void CNetMessageHandler::InstallDialogLockReceivers() {
  SetReceiver('D', 'R', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDialogLockRequest(slot, p, n); });
  // Only a dropped packet (0xFF) counts as not handled; a refusal is the value 0 and still a valid
  // answer.
  SetReceiver('D', 'r', [this](int32_t slot, const uint8_t* p, size_t n) {
    return OnDialogLockAnswer(slot, p, n) != 0xFF;
  });
  SetReceiver('D', 'C', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDialogLockReleased(slot, p, n); });
  SetReceiver('D', 'K', [this](int32_t slot, const uint8_t* p, size_t n) { return OnDialogLockCheck(slot, p, n); });
}

// Meant to be called repeatedly. The host decides at once; a client sends one 'R', gets kAsked on
// each call until the answer is there, then gets that answer once. The call after that sends a new
// request.
uint8_t CNetMessageHandler::RequestDialogLock(uint8_t kind) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) {
    m_bDialogLockPending = 0;
    return kRefused;
  }
  if (session->m_bHosting) {
    CMerGame* g = s.game;
    if (g == nullptr || WorldPaused(s) || InDialogMode(*g)) return kRefused;
    // The owner is not compared: the host gets kHeld even when the lock is its own.
    if (g->m_bDialogLockHeld) {
      m_bDialogLockPending = 0;
      SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Dialog lock: this machine waits, player %u holds it",
                  unsigned(g->m_nDialogLockOwner));
      return kHeld;
    }
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Dialog lock: granted to player %d", int(session->m_nLocalPlayerId));
    TakeLock(*g, uint32_t(session->m_nLocalPlayerId));
    // The host's own grant is recorded in the same fields a client's answer fills.
    m_bDialogLockPending = m_bDialogLockAnswered = 1;
    m_nDialogLockAnswer = kGranted;
    m_nDialogLockCountdown = kGrantPasses;
    return kGranted;
  }
  const std::string host = session->GetHostPlayerName();
  if (host.empty()) return kRefused;
  // A client's run: the first call sends 'R' and returns 2, calls before the answer return 2
  // without sending again, and once a grant is stored the next call returns 1 and clears the
  // pending flag.
  if (!m_bDialogLockPending) {
    session->SendMessage(host, 0, 'D', 'R', &kind, 1);
    m_bDialogLockPending = 1;
    m_bDialogLockAnswered = 0;
    m_nDialogLockCountdown = 0;
    return kAsked;
  }
  if (m_bDialogLockAnswered) {
    const uint8_t answer = m_nDialogLockAnswer;
    m_bDialogLockAnswered = 0;
    m_nDialogLockCountdown = 0;
    m_bDialogLockPending = 0;
    return answer;
  }
  // The answer may wait in the host's queue while this frame has not
  // dispatched yet.
  std::vector<uint8_t> p;
  const int32_t hostSlot = session->FindPlayerByName(host);
  // Pulls the answer straight from the queue, but through the same checks as the installed
  // receiver. A dropped one (0xFF) leaves the request pending, so the client goes on waiting
  // instead of asking twice.
  if (session->HasMessageFrom(host, 'D', 'r') && session->ReceiveMessageFrom(host, 'D', 'r', p)) {
    const uint8_t answer = OnDialogLockAnswer(hostSlot, p.data(), p.size());
    if (answer != 0xFF) {
      m_bDialogLockAnswered = 0;
      m_bDialogLockPending = 0;
      return answer;
    }
  }
  return kAsked;
}

// Can be called without holding the lock: the host frees only a lock under its own id, and a
// client's 'C' is compared with the owner on the host. True means a session was there, not that a
// lock was freed.
bool CNetMessageHandler::ReleaseDialogLock() {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return false;
  if (session->m_bHosting) {
    CMerGame* g = vortan::CurrentGameServices().game;
    if (g != nullptr && g->m_nDialogLockOwner == uint32_t(session->m_nLocalPlayerId)) FreeLock(*g);
  } else {
    // OnDialogLockReleased never reads this value, but it requires exactly one byte after the
    // header.
    const uint8_t given = 1;
    const std::string host = session->GetHostPlayerName();
    if (!host.empty()) session->SendMessage(host, 0, 'D', 'C', &given, 1);
  }
  ClearDialogLockRequest();
  return true;
}

// Settles a lock that looks idle, on the host only: an owner no longer in the session loses it,
// the host's own is given back here, and a client owner is asked by 'K'. That client replies with
// 'C' if it is in no dialog and is silent otherwise, so its lock stays held until the reply is
// dispatched.
bool CNetMessageHandler::CheckDialogLock() {
  CMultiplayerSession* session = ActiveSession();
  CMerGame* g = vortan::CurrentGameServices().game;
  if (session == nullptr || !session->m_bHosting || g == nullptr) return false;
  const int32_t owner = int32_t(g->m_nDialogLockOwner);
  // Owner 0 is nobody, so it skips the lookup and takes the same path as an owner who left.
  const int32_t slot = owner == 0 ? -1 : session->FindPlayerSlot(owner, false);
  if (slot < 0) {
    // The owner left the session: nobody gives this lock back.
    FreeLock(*g);
    ClearDialogLockRequest();
    return true;
  }
  if (owner == session->m_nLocalPlayerId) {
    // The host answers its own check as an owner does: the watchdog asks
    // only while the host is in no dialog, so the lock is no longer used.
    // Left held, it would refuse every later dialog of the session.
    if (!InDialogMode(*g)) {
      SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Dialog lock: given back by player %d", int(owner));
      ReleaseDialogLock();
    }
    return true;
  }
  return session->SendMessage(session->GetPlayerName(slot), 0, 'D', 'K', nullptr, 0);
}

// Every machine drops its request state here, but only the host records the owner. It does so even
// over a lock held by another player, since the dialog has started.
void CNetMessageHandler::NoteDialogStart(int32_t ownerPlayer) {
  ClearDialogLockRequest();
  CMultiplayerSession* session = ActiveSession();
  CMerGame* g = vortan::CurrentGameServices().game;
  if (session == nullptr || !session->m_bHosting || g == nullptr || ownerPlayer == 0) return;
  TakeLock(*g, uint32_t(ownerPlayer));
}

// A client gives the lock back by packet, and the host compares the owner itself. With the lock
// held by player 5, a failed start for player 3 changes nothing but the host's request state.
void CNetMessageHandler::NoteDialogStartFailed(int32_t ownerPlayer) {
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr) return;
  if (!session->m_bHosting) {
    ReleaseDialogLock();
    return;
  }
  // Only the lock this start recorded goes back: a dialog running for
  // another player keeps its own.
  CMerGame* g = vortan::CurrentGameServices().game;
  if (g != nullptr && g->m_bDialogLockHeld && g->m_nDialogLockOwner == uint32_t(ownerPlayer)) FreeLock(*g);
  ClearDialogLockRequest();
}

void CNetMessageHandler::StepDialogLockWatchdog() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !session->m_bHosting || s.game == nullptr) return;
  CMerGame& g = *s.game;
  // The host's own dialog restarts the count, so the 30 steps must pass without a break.
  if (InDialogMode(g)) {
    g.m_nDialogLockCounter = 0;
    return;
  }
  if (!g.m_bDialogLockHeld) return;
  if (++g.m_nDialogLockCounter >= kWatchdogFrames) {
    CheckDialogLock();
    // The 'K' path leaves the counter alone; without this reset a silent owner would be asked
    // again on every step.
    g.m_nDialogLockCounter = 0;
  }
}

bool CNetMessageHandler::OnDialogLockRequest(int32_t slot, const uint8_t* packet, size_t size) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  CMultiplayerSession* session = ActiveSession();
  if (session == nullptr || !session->m_bHosting || s.game == nullptr || packet == nullptr || size != kHeader + 1 ||
      slot < 0 || slot >= kSlots)
    return false;
  const int32_t player = session->GetPlayerId(slot);
  // The host takes its lock directly in RequestDialogLock, never by packet.
  if (player == 0 || player == session->m_nLocalPlayerId) return false;
  CMerGame& g = *s.game;
  const uint8_t kind = packet[3];
  const bool allowed = !m_bServicingRequests && !WorldPaused(s) && !InDialogMode(g);
  // A held lock gives a client kRefused, whoever holds it, where the host's own request would
  // return kHeld.
  uint8_t answer = !g.m_bDialogLockHeld && allowed ? kGranted : kRefused;
  // Overrides even a grant, so it must stand before TakeLock. With the lock free, a kind 1 request
  // without the permission gets 3 and the lock stays free.
  if (kind == 1 && !g.m_sessionSettings.GetPermission(slot, kDialogPermission)) answer = kHeld;
  // Taken before the answer goes out, so a second request dispatched right after this one already
  // finds the lock held.
  if (answer == kGranted) TakeLock(g, uint32_t(player));
  SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Dialog lock: player %d asks (kind %u), answer %u", int(player),
              unsigned(kind), unsigned(answer));
  // Refusals are sent too: the client keeps polling until some answer arrives.
  session->SendMessage(session->GetPlayerName(slot), 0, 'D', 'r', &answer, 1);
  return true;
}

// Reached from the 'r' receiver and directly from RequestDialogLock. An answer with no request
// pending is stored as well, but the next request clears m_bDialogLockAnswered when it is sent.
uint8_t CNetMessageHandler::OnDialogLockAnswer(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* session = ActiveSession();
  // Only the host answers: a forged grant would start a second dialog.
  if (session == nullptr || session->m_bHosting || packet == nullptr || size != kHeader + 1 || !FromHost(slot)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "dialog lock answer from slot %d dropped", int(slot));
    return 0xFF;
  }
  m_nDialogLockAnswer = packet[3];
  m_bDialogLockAnswered = 1;
  m_nDialogLockCountdown = kGrantPasses;
  return packet[3];
}

// A release from a player who is not the owner is still a handled packet and returns true; it just
// frees nothing, so a late 'C' cannot take the lock from its next owner.
bool CNetMessageHandler::OnDialogLockReleased(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* session = ActiveSession();
  CMerGame* g = vortan::CurrentGameServices().game;
  if (session == nullptr || !session->m_bHosting || g == nullptr || packet == nullptr || size != kHeader + 1 ||
      slot < 0 || slot >= kSlots)
    return false;
  const int32_t player = session->GetPlayerId(slot);
  // Only the owner gives its lock back.
  if (player != 0 && g->m_bDialogLockHeld && g->m_nDialogLockOwner == uint32_t(player)) {
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "Dialog lock: given back by player %d", int(player));
    FreeLock(*g);
  }
  return true;
}

bool CNetMessageHandler::OnDialogLockCheck(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* session = ActiveSession();
  CMerGame* g = vortan::CurrentGameServices().game;
  if (session == nullptr || session->m_bHosting || packet == nullptr || size != kHeader || !FromHost(slot)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "dialog lock check from slot %d dropped", int(slot));
    return false;
  }
  // Without a game there is no dialog to keep the lock for, so it is given back as well.
  if (g == nullptr || !InDialogMode(*g)) ReleaseDialogLock();
  return true;
}
