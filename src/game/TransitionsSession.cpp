// Transitions and party travel over the session: the waits, the moves and the travel packets' receivers.
#include "game/TransitionsSession.h"

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "game/SaveFolders.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectMapMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/messages/NetMessageQueue.h"
#include "net/ResourcePackets.h"
#include "framework/core/CTalkTable.h"
#include "net/session/MultiplayerSession.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr uint8_t kSpriteMoveSubtype = CNetMessageSpriteUpdate::kSubtype;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A resource name from a peer: up to eight letters, digits or underscores.
bool PlainResourceName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char ch : name)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  return true;
}

}  // namespace

namespace vortan {

namespace {

constexpr size_t kHeader = 3;  // 0xFF, type, subtype
constexpr size_t kMaxKeptEvents = 64;
std::vector<std::string> g_events;
CTransportSessionWaits g_waits;

void Keep(std::string event) {
  if (g_events.size() >= kMaxKeptEvents) g_events.erase(g_events.begin());
  g_events.push_back(std::move(event));
}

CMultiplayerSession* Session() {
  CMultiplayerSession* s = CurrentGameServices().session;
  return s != nullptr && s->m_bSessionActive ? s : nullptr;
}

bool Send(CMultiplayerSession& session, const std::string& to, char kind, char subtype,
          std::span<const uint8_t> payload) {
  const uint32_t flags = to.empty() ? CMultiplayerSession::kSendToAll : 0;
  return session.SendMessage(to, flags, uint8_t(kind), uint8_t(subtype), payload.data(), uint32_t(payload.size()));
}

// The session's queues take what arrived and hand out what waits to go,
// then the thread rests briefly: a wait must not spin on a core.
void Service(CMultiplayerSession& session, int pauseMs) {
  session.Update();
  if (pauseMs > 0) SDL_Delay(uint32_t(pauseMs));
}

// The oldest packet of that pair from the player's slot, payload only.
bool TakeFrom(CMultiplayerSession& session, int32_t slot, char kind, char subtype, std::vector<uint8_t>& payload) {
  const std::string name = session.GetPlayerName(slot);
  if (name.empty() || !session.ReceiveMessageFrom(name, uint8_t(kind), uint8_t(subtype), payload)) return false;
  payload.erase(payload.begin(), payload.begin() + long(std::min(payload.size(), kHeader)));
  return true;
}

}  // namespace

namespace {

// The host's current bytes of one of the changing files; false (no answer)
// for another type or a name the wire does not carry.
bool BuildResourceAnswerFor(uint32_t type, const std::string& name, std::vector<uint8_t>& answer) {
  if (!IsTransferredResourceType(type) || name.size() > kResourceNameMax || !PlainResourceName(name)) {
    LogWarn("Session: resource request for type %u \"%s\" refused", unsigned(type), name.c_str());
    return false;
  }
  const CResRef ref(name.c_str());
  std::vector<uint8_t> data;
  // The bytes as they are resident: the holder keeps them so while they
  // are copied, whether or not this machine's reader takes them.
  auto take = [&](auto& holder) {
    holder.SetResRef(ref);
    holder.GetData();
    const CResource* r = dimmFindResource(ref, int32_t(type), false);
    if (r != nullptr && r->m_data != nullptr) data.assign(r->m_data, r->m_data + r->m_size);
  };
  CMerGame* game = GetGame();
  switch (type) {
    case 1010: {
      CResourceHolder<1010> h;
      take(h);
      break;
    }
    case 1013: {
      // A save just written is a file of the save folder that no resource
      // source holds yet, and the game data's own "VORTAN" (the new game's
      // file) would be found before it: the current save's own file is the
      // game's whenever it is there.
      if (game != nullptr && ref == CResRef("VORTAN") && IsValidSaveName(game->m_saveName.GetString())) {
        const std::string file = dimmResolvedPath((game->GetCurrentSavePath() + "/VORTAN.gam").GetString());
        std::ifstream in(file, std::ios::binary);
        if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      if (data.empty()) {
        CResourceHolder<1013> h;
        take(h);
      }
      // The client gets the present time, not the time the file was written;
      // a file too short for the field is sent as it is.
      if (data.size() >= 0x78 && game != nullptr) {
        const uint32_t now = game->m_worldTimer.m_gameTime;
        for (int i = 0; i < 4; ++i) data[0x74 + size_t(i)] = uint8_t(now >> (8 * i));
      }
      break;
    }
    case 1014: {
      // Opened first, so that the store's present state is in its resource.
      if (game != nullptr) game->OpenStore(ref, 1);
      CResourceHolder<1014> h;
      take(h);
      if (game != nullptr) game->ReleaseStore(ref);
      break;
    }
    case 1015: {
      CResourceHolder<1015> h;
      take(h);
      break;
    }
    case 1011:
      if (CTalkTable* talk = ApplicationTalkTable()) data = talk->BuildOverrideTableBytes();
      break;
    default:
      return false;
  }
  answer = BuildResourceAnswer(name, type, data.data(), uint32_t(data.size()));
  return true;
}

}  // namespace

bool AnswerResourceRequest(CMultiplayerSession& session) {
  for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
    if (slot == session.FindPlayerSlot(session.m_nLocalPlayerId, false)) continue;
    std::vector<uint8_t> p;
    if (!TakeFrom(session, slot, 'R', 'D', p)) continue;
    if (p.size() < 4) return true;
    const uint32_t type = U32(p, 0);
    const std::string name(p.begin() + 4, p.end());
    std::vector<uint8_t> answer;
    if (!BuildResourceAnswerFor(type, name, answer)) return true;
    Send(session, session.GetPlayerName(slot), 'R', 'R', answer);
    return true;
  }
  return false;
}

bool RunTravelPacket(CMerGame& game, CMultiplayerSession& session, int32_t slot, std::span<const uint8_t> packet) {
  (void)game;
  if (packet.size() < kHeader || packet[0] != 0xFF) return false;
  const char kind = char(packet[1]), subtype = char(packet[2]);
  const int32_t peer = session.GetPlayerId(slot);
  if (peer == 0) return false;
  const GameServices s = CurrentGameServices();
  if (kind == 'R' && subtype == 'D' && SessionHost(s)) {
    // Put back and answered as the waits answer it.
    CPlayerPacket back;
    back.m_nSender = peer;
    back.m_nReceiver = session.m_nLocalPlayerId;
    back.m_bytes.assign(packet.begin(), packet.end());
    session.Queue(slot).m_received.push_front(std::move(back));
    AnswerResourceRequest(session);
  } else {
    return false;  // a pair this role does not take
  }
  return true;
}

namespace {
// The transition and travel pairs are the handler's own receivers; the
// sync signals and progress records its sync ring's.
const char kReceivedPairs[][2] = {{'R', 'D'}};
}  // namespace

void UninstallSessionTravel(CNetMessageHandler& handler) {
  for (const auto& pair : kReceivedPairs) handler.SetReceiver(uint8_t(pair[0]), uint8_t(pair[1]), {});
  // The handler's own transition and travel receivers go too: this machine
  // no longer takes part in them.
  for (const char* pair : {"XA", "XR", "Xr", "XP", "xA", "xR", "xr"})
    handler.SetReceiver(uint8_t(pair[0]), uint8_t(pair[1]), {});
  if (&SessionWaits() == &g_waits) SetSessionWaits(nullptr);
  g_waits.m_nArrivalHoldMs = 0;
  g_events.clear();
}

void InstallSessionTravel(CNetMessageHandler& handler) {
  for (const auto& pair : kReceivedPairs) {
    handler.SetReceiver(uint8_t(pair[0]), uint8_t(pair[1]), [](int32_t slot, const uint8_t* packet, size_t size) {
      CMultiplayerSession* session = Session();
      CMerGame* game = GetGame();
      return session != nullptr && game != nullptr && RunTravelPacket(*game, *session, slot, std::span(packet, size));
    });
  }
  handler.InstallTravelReceivers();
  SetSessionWaits(&g_waits);
}

void DispatchSessionPackets(CMerGame& game, CMultiplayerSession& session, std::vector<std::string>& answers) {
  static const char kPairs[][2] = {{'X', 'R'}, {'x', 'R'}, {'X', 'A'}, {'x', 'A'}, {'X', 'r'},
                                   {'x', 'r'}, {'C', char(kSpriteMoveSubtype)}, {'R', 'D'}};
  CNetMessageQueue* queue = CurrentGameServices().queue;
  if (session.m_bSessionActive) {
    session.Update();
    for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
      const std::string name = session.GetPlayerName(slot);
      if (name.empty() || slot == session.FindPlayerSlot(session.m_nLocalPlayerId, false)) continue;
      std::vector<uint8_t> p;
      for (const auto& pair : kPairs) {
        // 'R' 'D' is put back by its run when it cannot be answered: one per pass.
        for (int n = 0; n < 64 && session.ReceiveMessageFrom(name, uint8_t(pair[0]), uint8_t(pair[1]), p); ++n) {
          // Snapshots are game messages: the queue's dispatch checks their
          // sender and runs them.
          if (pair[0] == 'C') {
            if (queue != nullptr) queue->DispatchPacket(p, slot);
            continue;
          }
          if (pair[0] == 'X' || pair[0] == 'x') {
            if (CNetMessageHandler* handler = CurrentGameServices().handler) handler->Dispatch(slot, p.data(), p.size());
            continue;
          }
          RunTravelPacket(game, session, slot, p);
          if (pair[0] == 'R') break;
        }
      }
    }
  }
  std::vector<std::string> events = TakeSessionTravelEvents();
  answers.insert(answers.end(), events.begin(), events.end());
}

void KeepSessionTravelEvent(std::string event) { Keep(std::move(event)); }

std::vector<std::string> TakeSessionTravelEvents() {
  std::vector<std::string> out;
  out.swap(g_events);
  return out;
}

}  // namespace vortan

using vortan::Send;
using vortan::Service;
using vortan::Session;
using vortan::TakeFrom;

std::vector<int32_t> CTransportSessionWaits::Others() const {
  std::vector<int32_t> out;
  const CMultiplayerSession* session = Session();
  if (session == nullptr) return out;
  for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
    const int32_t id = session->GetPlayerId(slot);
    if (id != 0 && id != session->m_nLocalPlayerId && m_dropped.count(id) == 0) out.push_back(id);
  }
  return out;
}

bool CTransportSessionWaits::PeerPresent() const { return !Others().empty(); }

int32_t CTransportSessionWaits::CountPlayersInUse() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return ISessionWaits::CountPlayersInUse();
  return 1 + int32_t(Others().size());
}

void CTransportSessionWaits::RunMoves() {
  CMultiplayerSession* session = Session();
  CNetMessageQueue* queue = vortan::CurrentGameServices().queue;
  if (session == nullptr || queue == nullptr) return;
  for (int32_t id : Others()) {
    const int32_t slot = session->FindPlayerSlot(id, false);
    const std::string name = session->GetPlayerName(slot);
    std::vector<uint8_t> p;
    // The snapshots of the others' creatures run through the queue's own
    // dispatch, which takes a creature's state only from its owner or the
    // host.
    for (int n = 0; n < 64 && !name.empty() && session->ReceiveMessageFrom(name, 'C', kSpriteMoveSubtype, p); ++n)
      queue->DispatchPacket(p, slot);
  }
}

void CTransportSessionWaits::Drop(int32_t player, const char* why) {
  CMultiplayerSession* session = Session();
  if (session == nullptr || m_dropped.count(player) != 0) return;
  m_dropped.insert(player);
  vortan::LogInfo("Session: player %d dropped: %s", player, why);
  const std::string name = session->GetPlayerName(session->FindPlayerSlot(player, false));
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  if (session->m_bHosting) {
    // Out of the session: nothing more is heard from it or sent to it.
    if (handler != nullptr && !name.empty()) handler->DropPlayer(name);
  } else if (player == session->GetHostPlayerId()) {
    session->Leave(true);
  }
}

bool CTransportSessionWaits::AnswerOneResourceRequest() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return ISessionWaits::AnswerOneResourceRequest();
  Service(*session, 5);
  return vortan::AnswerResourceRequest(*session);
}

void CTransportSessionWaits::AnswerResourceRequests() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return;
  Service(*session, 0);
  for (int n = 0; n < 64 && vortan::AnswerResourceRequest(*session); ++n) {
  }
}

void CTransportSessionWaits::StoreProgress() {
  CMultiplayerSession* session = Session();
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  if (session == nullptr || handler == nullptr) return;
  int32_t slot = -1;
  std::vector<uint8_t> p;
  for (int n = 0; n < 64 && handler->ReceiveSpecific('B', 'S', slot, p); ++n) handler->OnProgress(slot, p.data(), p.size());
}

bool CTransportSessionWaits::PlayersSignalled(char kind, char step) {
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  if (Session() == nullptr || handler == nullptr) return ISessionWaits::PlayersSignalled(kind, step);
  RunMoves();
  // Any answer but 0 ends the wait: 255 is a session without a host.
  return handler->WaitForPlayersSync(uint8_t(kind), uint8_t(step)) != 0;
}

void CTransportSessionWaits::CheckPlayersReplied(char kind, char step) {
  ISessionWaits::CheckPlayersReplied(kind, step);
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler; handler != nullptr && Session() != nullptr)
    handler->CheckPlayersReplied(uint8_t(kind), uint8_t(step));
}

bool CTransportSessionWaits::HostSent(char kind, char subtype) {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return ISessionWaits::HostSent(kind, subtype);
  Service(*session, 0);
  const int32_t host = session->FindPlayerSlot(session->GetHostPlayerId(), false);
  std::vector<uint8_t> p;
  return host >= 0 && TakeFrom(*session, host, kind, subtype, p);
}

bool CTransportSessionWaits::AllPlayersSynced() { return PlayersSignalled('S', '3'); }

void CTransportSessionWaits::DropSilentPlayers() { CheckPlayersReplied('S', '3'); }

void CTransportSessionWaits::SendSync(char a, char b) {
  CMultiplayerSession* session = Session();
  if (a == 'S' && b == '3' && m_nArrivalHoldMs != 0 && session != nullptr && !session->m_bHosting) {
    // Held back as asked: the session is serviced and the host's progress
    // records are shown meanwhile.
    const uint64_t until = Now() + m_nArrivalHoldMs;
    while (SessionLasts() && Now() < until) {
      StoreProgress();
      Pump();
    }
  }
  ISessionWaits::SendSync(a, b);
  // A client signals its host; the host releases everybody.
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler; handler != nullptr && Session() != nullptr)
    handler->SendSyncSignal(uint8_t(a), uint8_t(b));
}

bool CTransportSessionWaits::HostReleased() { return PlayersSignalled('C', '4'); }

void CTransportSessionWaits::ServiceBlockingRequests() {
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler; handler != nullptr && Session() != nullptr)
    handler->ServiceBlockingRequests();
}

bool CTransportSessionWaits::SessionLasts() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return ISessionWaits::SessionLasts();
  // A host's session lasts without clients; a client's lasts with its host.
  if (session->m_bHosting) return true;
  const int32_t host = session->GetHostPlayerId();
  return host != 0 && session->FindPlayerSlot(host, false) >= 0 && m_dropped.count(host) == 0;
}

void CTransportSessionWaits::Pump() {
  CMultiplayerSession* session = Session();
  if (session == nullptr) return;
  Service(*session, 20);
  RunMoves();
  // The application's wait tick: the music, and the progress screen with
  // the countdown while the loop stands still.
  if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler; handler != nullptr && handler->m_waitTick)
    handler->m_waitTick();
}

uint64_t CTransportSessionWaits::Now() { return vortan::ClockMilliseconds(); }

// The countdown is the progress record's waiting flag and seconds left:
// the host's record carries it to every client, whose progress screens
// show the host's number.
void CTransportSessionWaits::ShowCountdown(int32_t seconds) {
  ISessionWaits::ShowCountdown(seconds);
  vortan::LogInfo("Session: countdown %d", seconds);
  if (CPlayerProgressTable* progress = vortan::CurrentGameServices().progress) {
    progress->m_e = 1;
    progress->m_f = seconds;
  }
}

void CTransportSessionWaits::HideCountdown() {
  ISessionWaits::HideCountdown();
  if (CPlayerProgressTable* progress = vortan::CurrentGameServices().progress) progress->m_e = 0;
}

void CTransportSessionWaits::RemovePlayer(int32_t player) {
  ISessionWaits::RemovePlayer(player);
  Drop(player, "its characters did not arrive");
}

void CTransportSessionWaits::Broadcast(char kind, char subtype, const std::vector<uint8_t>& payload) {
  ISessionWaits::Broadcast(kind, subtype, payload);
  if (CMultiplayerSession* session = Session(); session != nullptr && PeerPresent())
    Send(*session, session->m_bHosting ? std::string() : session->GetHostPlayerName(), kind, subtype, payload);
}

void CTransportSessionWaits::PostSpriteUpdate(int32_t creatureId) {
  ISessionWaits::PostSpriteUpdate(creatureId);
  // The queue sends a snapshot at once (the owner broadcasts it), which is
  // what a blocking wait needs.
  if (CGameSprite* c = vortan::ResolveCreature(creatureId); c != nullptr && Session() != nullptr && PeerPresent())
    c->PostMessage(std::make_unique<CNetMessageSpriteUpdate>(creatureId));
}
