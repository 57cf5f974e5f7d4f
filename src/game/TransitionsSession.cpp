// Transitions and party travel over a session transport: the waits, the moves and the frame's dispatch.
#include "game/TransitionsSession.h"

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectMapMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/NetTransport.h"

namespace {

constexpr uint8_t kSpriteMoveSubtype = 57;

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

bool RunSpriteMove(CMerGame& game, int32_t sender, std::span<const uint8_t> payload) {
  std::optional<CSpriteMoveRecord> r = ParseSpriteMoveRecord(payload);
  if (!r) return false;
  // A machine moves only the creatures its player owns.
  if (r->owner != uint32_t(sender)) {
    LogWarn("Session: player %d sent a move for player %u's creature; ignored", sender, r->owner);
    return false;
  }
  int32_t local = -1;
  if (!game.m_remoteObjectMap.Find(r->owner, int32_t(r->remoteId), local)) return false;
  CGameSprite* c = ResolveCreature(local);
  CGameArea* area = game.GetLoadedArea(CResRef(r->area.c_str()));
  if (c == nullptr || area == nullptr || c->IsControlledHere()) return false;
  if (c->m_pArea != nullptr) c->RemoveFromArea();
  c = ResolveCreature(local);
  if (c == nullptr) return false;
  const bool lies = !c->IsAlive() && c->m_pAnimation != nullptr;
  c->AddToArea(area, CPoint(int32_t(r->x), int32_t(r->y)), 0, lies ? 1 : 0);
  c->SetFacing(int16_t(r->facing));
  return true;
}

bool AnswerResourceRequest(INetTransport& transport) {
  std::optional<CNetPacket> p = transport.Take('R', 'D');
  if (!p) return false;
  if (p->payload.size() < 4) return true;
  const uint32_t type = U32(p->payload, 0);
  const std::string name(p->payload.begin() + 4, p->payload.end());
  bool found = false;
  if (type == kAreaResourceType && PlainResourceName(name)) {
    CResourceHolder<kAreaResourceType> holder;
    holder.SetResRef(CResRef(name.c_str()));
    found = holder.GetData() != nullptr;
  }
  std::vector<uint8_t> answer(p->payload.begin(), p->payload.begin() + 4);
  answer.push_back(found ? 1 : 0);
  answer.insert(answer.end(), name.begin(), name.end());
  transport.Send('R', 'R', answer);
  return true;
}

void DispatchSessionPackets(CMerGame& game, INetTransport& transport, std::vector<std::string>& answers) {
  const GameServices s = CurrentGameServices();
  transport.Poll(0);
  if (!transport.m_inbox.empty() && s.handler != nullptr && s.session != nullptr) {
    const int32_t slot = s.session->m_bHosting != 0 ? 1 : 0;
    s.handler->m_lastHeard[slot] = ClockMilliseconds();
  }
  const int32_t peer = transport.m_nPeerPlayerId;
  while (std::optional<CNetPacket> p = transport.TakeNext()) {
    const uint8_t* data = p->payload.data();
    const size_t size = p->payload.size();
    if (p->kind == 'X' && p->subtype == 'R' && SessionHost(s)) {
      const uint8_t a = game.OnTransitionRequest(uint32_t(peer), data, size);
      LogInfo("Session: transition request of player %d answered %u", peer, a);
      transport.Send('X', 'r', std::span(&a, 1));
      answers.push_back("granted X " + std::to_string(a));
    } else if (p->kind == 'x' && p->subtype == 'R' && SessionHost(s)) {
      // Permission 1 of the session's default set: per-player sets are the
      // multiplayer subsystem's.
      const bool mayTravel = game.m_sessionSettings.GetPermission(1, -1);
      const uint8_t a = game.OnPartyTravelRequest(uint32_t(peer), mayTravel, data, size);
      LogInfo("Session: party travel request of player %d answered %u", peer, a);
      transport.Send('x', 'r', std::span(&a, 1));
      answers.push_back("granted x " + std::to_string(a));
    } else if ((p->kind == 'X' || p->kind == 'x') && p->subtype == 'A' && SessionClient(s)) {
      const bool ran = p->kind == 'X' ? game.OnTransitionAnnounced(data, size) : game.OnPartyTravelAnnounced(data, size);
      LogInfo("Session: %s announced%s", p->kind == 'X' ? "transition" : "party travel", ran ? "" : ", not run");
    } else if ((p->kind == 'X' || p->kind == 'x') && p->subtype == 'r' && SessionClient(s) && size == 1) {
      LogInfo("Session: answer %c %u", p->kind, data[0]);
      // The creature's request takes the answer at its next run.
      game.m_nTransitionAnswer[p->kind == 'X' ? 0 : 1] = data[0];
      answers.push_back(std::string(1, p->kind) + " " + std::to_string(data[0]));
    } else if (p->kind == 'C' && p->subtype == kSpriteMoveSubtype) {
      RunSpriteMove(game, peer, p->payload);
    } else if (p->kind == 'R' && p->subtype == 'D' && SessionHost(s)) {
      transport.m_inbox.push_front(std::move(*p));
      AnswerResourceRequest(transport);
    }
  }
}

}  // namespace vortan

bool CTransportSessionWaits::PeerPresent() const { return m_transport.Connected() && !m_bPeerDropped; }

void CTransportSessionWaits::RunMoves() {
  CMerGame* game = vortan::GetGame();
  while (std::optional<CNetPacket> p = m_transport.Take('C', kSpriteMoveSubtype))
    if (game != nullptr) vortan::RunSpriteMove(*game, m_transport.m_nPeerPlayerId, p->payload);
}

void CTransportSessionWaits::Drop(const char* why) {
  if (m_bPeerDropped) return;
  m_bPeerDropped = true;
  vortan::LogInfo("Session: player %d dropped: %s", m_transport.m_nPeerPlayerId, why);
  // Out of the session: nothing more is heard from it or sent to it.
  m_transport.Close();
}

bool CTransportSessionWaits::AnswerOneResourceRequest() {
  m_transport.Poll(25);
  return vortan::AnswerResourceRequest(m_transport);
}

void CTransportSessionWaits::AnswerResourceRequests() {
  m_transport.Poll(0);
  while (vortan::AnswerResourceRequest(m_transport)) {
  }
}

void CTransportSessionWaits::StoreProgress() {
  while (m_transport.Take('B', 'S')) {
  }
}

bool CTransportSessionWaits::AllPlayersSynced() {
  m_transport.Poll(0);
  RunMoves();
  if (m_transport.TakeSync('S', '3')) m_bPeerSynced = true;
  return m_bPeerSynced || !PeerPresent();
}

void CTransportSessionWaits::DropSilentPlayers() {
  if (!m_bPeerSynced) Drop("no sync signal within the client time-out");
}

void CTransportSessionWaits::SendSync(char a, char b) {
  ISessionWaits::SendSync(a, b);
  const uint8_t bytes[2] = {uint8_t(a), uint8_t(b)};
  if (PeerPresent()) m_transport.Send('S', 'S', bytes);
  if (a == 'C') m_bPeerSynced = false;  // the next wait starts afresh
}

bool CTransportSessionWaits::HostReleased() {
  m_transport.Poll(0);
  RunMoves();
  return m_transport.TakeSync('C', '4');
}

void CTransportSessionWaits::Pump() {
  m_transport.Poll(20);
  RunMoves();
}

uint64_t CTransportSessionWaits::Now() { return vortan::ClockMilliseconds(); }

void CTransportSessionWaits::ShowCountdown(int32_t seconds) {
  ISessionWaits::ShowCountdown(seconds);
  vortan::LogInfo("Session: countdown %d", seconds);
}

void CTransportSessionWaits::RemovePlayer(int32_t player) {
  ISessionWaits::RemovePlayer(player);
  if (player == m_transport.m_nPeerPlayerId) Drop("its characters did not arrive");
}

void CTransportSessionWaits::Broadcast(char kind, char subtype, const std::vector<uint8_t>& payload) {
  ISessionWaits::Broadcast(kind, subtype, payload);
  if (PeerPresent()) m_transport.Send(kind, uint8_t(subtype), payload);
}

void CTransportSessionWaits::PostSpriteMove(const CSpriteMoveRecord& r) {
  if (PeerPresent()) m_transport.Send('C', kSpriteMoveSubtype, vortan::BuildSpriteMoveRecord(r));
}
