// Posting, routing, running and receiving game messages.
#include "net/messages/NetMessageQueue.h"

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "area/objects/AreaObject.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/MessageFactory.h"

namespace {

// The registered object the ID names, or null when it is gone.
CAreaObject* FindTarget(int32_t id) {
  CAreaObject* object = nullptr;
  if (id == -1 || CObjectRegistry::Lookup(id, object) != CObjectRegistry::kFound) return nullptr;
  return object;
}

// The player a received packet came from: the slot's player, or this
// machine's own for its loopback queue and outside a session (no slot
// names a player then).
int32_t SenderPlayerId(const vortan::GameServices& s, int32_t senderSlot) {
  if (senderSlot < 0 || s.session == nullptr) return vortan::LocalPlayerId(s);
  return s.session->GetPlayerId(senderSlot);
}

}  // namespace

void CNetMessageQueue::LogMessageTime(bool sent, const uint8_t* packet, size_t size, int32_t player) const {
  if (m_bLogMessageTimes == 0 || packet == nullptr || size < CNetMessage::kHeaderSize) return;
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ packet[i]) * 16777619u;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  const unsigned subtype = packet[CNetMessage::kSubtypeOffset];
  if (sent)
    vortan::LogInfo("Message sent C/%u #%08x at %lld", subtype, hash, static_cast<long long>(now));
  else
    vortan::LogInfo("Message received C/%u #%08x from player %d at %lld", subtype, hash, int(player),
                    static_cast<long long>(now));
}

// The whole packet a game message travels as: the header, then its payload.
static void LogSent(const CNetMessageQueue& q, const CNetMessage& m, const std::vector<uint8_t>& payload) {
  if (q.m_bLogMessageTimes == 0) return;
  std::vector<uint8_t> packet = {CNetMessage::kMarker, m.GetKind(), m.GetSubtype()};
  packet.insert(packet.end(), payload.begin(), payload.end());
  q.LogMessageTime(true, packet.data(), packet.size(), 0);
}

bool CNetMessageQueue::IsAcceptedFrom(const CNetMessage& message, int32_t senderSlot) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return true;
  const int32_t category = message.GetCategory();
  if (category != MSG_DELIVER_TO_OWNER && category != MSG_DELIVER_OWNER_BROADCAST &&
      category != MSG_DELIVER_OWNER_BROADCAST_REMOTE)
    return true;
  const CAreaObject* target = FindTarget(message.m_targetId);
  if (category == MSG_DELIVER_TO_OWNER) {
    if (target == nullptr) return false;
    if (target->IsControlledHere()) return true;
    return vortan::SessionHost(s) && s.session->FindPlayerSlot(target->m_remotePlayerId, false) < 0;
  }
  if (target == nullptr) return true;
  const int32_t sender = SenderPlayerId(s, senderSlot);
  return sender == target->m_remotePlayerId || sender == s.session->GetHostPlayerId();
}

int32_t CNetMessageQueue::Add(std::unique_ptr<CNetMessage> message, int32_t localOnly) {
  if (message == nullptr) return 0;
  ++m_nAdded;
  switch (message->GetCategory()) {
    case MSG_DELIVER_TO_OWNER:
      if (localOnly == 0) return RouteToOwner(std::move(message));
      Append(std::move(message));
      return 1;
    case MSG_DELIVER_OWNER_BROADCAST:
      if (localOnly == 0) return RouteByOwner(std::move(message), true, false);
      Append(std::move(message));
      return 1;
    case MSG_DELIVER_OWNER_BROADCAST_REMOTE:
      if (localOnly == 0) return RouteByOwner(std::move(message), false, false);
      return 1;  // deleted
    case MSG_DELIVER_BROADCAST:
      if (localOnly == 0) return RouteByOwner(std::move(message), true, true);
      Append(std::move(message));
      return 1;
    case MSG_DELIVER_BROADCAST_REMOTE:
      if (localOnly == 0) return RouteByOwner(std::move(message), false, true);
      return 1;  // deleted
    case MSG_DELIVER_LOCAL:
      Append(std::move(message));
      return 1;
    default:
      // A class not yet given its place in the subtype table answers no
      // category of its own: it stays on this machine, as a local one.
      Append(std::move(message));
      return 1;
  }
}

int32_t CNetMessageQueue::RouteToOwner(std::unique_ptr<CNetMessage> message) {
  const CAreaObject* target = FindTarget(message->m_targetId);
  if (target == nullptr) return -1;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s) || target->IsControlledHere()) {
    Append(std::move(message));
    return 0;
  }
  std::vector<uint8_t> payload;
  message->Marshal(payload);
  if (payload.empty()) return 0;
  int32_t player = target->m_remotePlayerId;
  int32_t slot = s.session->FindPlayerSlot(player, false);
  if (slot < 0) {
    // The controller left. Objects that belong to a loaded area rather than
    // to a player have nobody to take them over; the others are the host's.
    if (s.game != nullptr && s.game->IsAreaOfPlayerLoaded(uint32_t(player))) return -1;
    player = s.session->GetHostPlayerId();
    slot = s.session->FindPlayerSlot(player, false);
    if (slot < 0) return -1;
  }
  const bool sent = s.session->SendMessage(s.session->GetPlayerName(slot), CMultiplayerSession::kSendReliable,
                                           message->GetKind(), message->GetSubtype(), payload.data(),
                                           uint32_t(payload.size()));
  if (sent) LogSent(*this, *message, payload);
  // A send to this machine's own player fails: the host took over the
  // object, so the message runs here.
  if (!sent && player == vortan::LocalPlayerId(s)) Append(std::move(message));
  return 0;
}

int32_t CNetMessageQueue::RouteByOwner(std::unique_ptr<CNetMessage> message, bool run, bool forced) {
  const CAreaObject* target = FindTarget(message->m_targetId);
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool send = vortan::SessionActive(s) &&
                    (forced || (target != nullptr && target->IsControlledHere() && target->m_bBroadcastHold == 0));
  if (send) {
    std::vector<uint8_t> payload;
    message->Marshal(payload);
    if (!payload.empty() &&
        s.session->SendMessage(std::string(), CMultiplayerSession::kSendToAll | CMultiplayerSession::kSendReliable,
                               message->GetKind(), message->GetSubtype(), payload.data(), uint32_t(payload.size())))
      LogSent(*this, *message, payload);
  }
  if (run) Append(std::move(message));
  return 0;
}

void CNetMessageQueue::RunQueued() {
  // A run may queue further messages: they run in this same pass.
  while (!m_queued.empty()) {
    std::unique_ptr<CNetMessage> message = std::move(m_queued.front());
    m_queued.pop_front();
    message->Run();
  }
}

void CNetMessageQueue::DispatchIncoming() {
  RunQueued();
  std::vector<uint8_t> packet;
  int32_t sender = -1;
  for (int guard = 0; guard < kMaxPacketsPerDispatch; ++guard) {
    const vortan::GameServices s = vortan::CurrentGameServices();
    // A receiver may close the session: the loop ends after that packet.
    if (!vortan::SessionActive(s) || !s.session->HasMessage()) break;
    if (!s.session->ReceiveMessage(packet, sender)) break;
    DispatchPacket(packet, sender);
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (s.handler == nullptr) return;
  if (s.session != nullptr && s.session->m_bSessionActive && s.session->m_bHosting) {
    s.handler->ProcessDepartedPlayers();
    s.handler->SendObjectMapChanges();
  }
  if (s.handler->m_bDialogLockPending && s.handler->m_bDialogLockAnswered && --s.handler->m_nDialogLockCountdown < 0) {
    s.handler->ReleaseDialogLock();
  }
  s.handler->LogPassedSyncPoints();
}

void CNetMessageQueue::DispatchPacket(std::span<const uint8_t> packet, int32_t senderSlot) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Whatever arrives from a player is a sign of life: the application's
  // silence time-outs read these times.
  if (s.handler != nullptr && senderSlot >= 0 && senderSlot < CNetMessageHandler::kSlots)
    s.handler->m_lastHeard[senderSlot] = vortan::ClockMilliseconds();
  if (!packet.empty() && packet[CNetMessage::kMarkerOffset] != CNetMessage::kMarker) {
    // A chat line: it has no header and is shown even before this
    // machine's player is loaded.
    if (s.handler != nullptr) s.handler->OnChatMessage(senderSlot, packet.data(), packet.size());
    return;
  }
  if (packet.size() < CNetMessage::kHeaderSize) {
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "dispatch: a packet of %u bytes has no header, dropped",
                 unsigned(packet.size()));
    return;
  }
  const uint8_t kind = packet[CNetMessage::kKindOffset], subtype = packet[CNetMessage::kSubtypeOffset];
  if (kind == 'C') {
    m_receivedGameBytes[subtype] += packet.size();
    if (m_bLogMessageTimes != 0 && s.session != nullptr)
      LogMessageTime(false, packet.data(), packet.size(), SenderPlayerId(s, senderSlot));
  }
  if (s.handler != nullptr && s.session != nullptr &&
      s.game != nullptr && !s.game->m_sessionSettings.IsPlayerLoaded(s.session->m_nLocalPlayerId)) {
    // Until the host lists this machine's player as loaded only the
    // settings, the version check and the character data get through.
    const bool early = (kind == 'M' && subtype == 'S') || (kind == 'V' && subtype == 's') ||
                       (kind == 'P' && subtype == 'd');
    if (!early) return;
  }
  const CNetMessageHandler::Receiver* own = s.handler != nullptr ? s.handler->FindReceiver(kind, subtype) : nullptr;
  if (kind == 'C' && own != nullptr) {
    (*own)(senderSlot, packet.data(), packet.size());
  } else if (kind == 'C') {
    DispatchGameMessage(packet, senderSlot);
  } else if (s.handler != nullptr) {
    s.handler->Dispatch(senderSlot, packet.data(), packet.size());
  }
}

void CNetMessageQueue::DispatchGameMessage(std::span<const uint8_t> packet, int32_t senderSlot) {
  const uint8_t subtype = packet[CNetMessage::kSubtypeOffset];
  if (!vortan::IsReceivedGameMessageSubtype(subtype)) return;
  std::unique_ptr<CNetMessage> message = vortan::CreateGameMessage(subtype);
  if (message == nullptr) {
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "dispatch: game message subtype %u has no class here, dropped",
                 unsigned(subtype));
    return;
  }
  if (!message->Unmarshal(packet)) return;
  if (!IsAcceptedFrom(*message, senderSlot)) {
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION,
                 "dispatch: game message subtype %u from slot %d may not change object %d here, dropped",
                 unsigned(subtype), int(senderSlot), int(message->m_targetId));
    return;
  }
  // Applied here only, never passed on.
  const int32_t previous = s_runningSender;
  s_runningSender = SenderPlayerId(vortan::CurrentGameServices(), senderSlot);
  message->Run();
  s_runningSender = previous;
}

bool IsFilteredMessageSubtype(const void* packet, int32_t size) {
  if (packet == nullptr || size < int32_t(CNetMessage::kHeaderSize)) return false;
  const auto* b = static_cast<const uint8_t*>(packet);
  if (b[CNetMessage::kMarkerOffset] != CNetMessage::kMarker || b[CNetMessage::kKindOffset] != 'C') return false;
  switch (b[CNetMessage::kSubtypeOffset]) {
    case 0: case 1: case 5: case 8: case 12: case 18: case 27: case 28:
    case 39: case 40: case 44: case 45: case 52: case 57: case 58:
      return true;
    default:
      return false;
  }
}
