// The lobby back end: its operations, the event queue, the service step and the game list's refresh.
#include "net/lobby/LobbyBackend.h"

#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "net/lobby/LobbyNames.h"
#include "net/lobby/LobbySessions.h"
#include "net/transport/SessionList.h"

using namespace vortan::lobby;

// Turns the transport's session operations into requests to the chat client and feeds the answers
// back as transport events. Host, Join and Refresh hand work to m_client; the lobby thread answers
// through messages, peer queues and QueueEvent. Service is the pump: it frees peers already
// reported as gone, drains messages, moves received packets into the event queue and hands out one
// event. m_owned holds the peers, and the stream and JID maps point at them until OnPeerGone
// detaches them.
CLobbyBackend::CLobbyBackend() : CLobbyBackend(ReadLobbySettings()) {}

CLobbyBackend::CLobbyBackend(const LobbySettings& settings) : m_client(*this, settings) {
  // Called in the body, when the members are built, because the lobby thread it starts calls back
  // into this object.
  m_client.XmppLogin();
  // A refresh tick of 0 would mean "never": a clock that starts at 0 still
  // refreshes.
  const uint64_t now = vortan::ClockMilliseconds();
  m_nNextRefresh = now > 0 ? now : 1;
}

CLobbyBackend::~CLobbyBackend() {
  // Joins the lobby thread before the maps are emptied, so nothing there can still look up a peer.
  Close();
  std::lock_guard<std::mutex> lock(m_peerLock);
  m_streamPeers.clear();
  m_jidPeers.clear();
  m_owned.clear();
}

void CLobbyBackend::SetGameType(const char* text) { m_sGameType = LowerGameType(text ? text : ""); }

void CLobbyBackend::Host(int32_t session, const char* text) {
  // An index other than -1 stops Refresh from asking for lists.
  m_nSessionIndex = session;
  m_sNickname = text ? text : "";
  std::string name, password, description;
  if (!vortan::sessions::GetString(session, "name", name) ||
      !vortan::sessions::GetString(session, "password", password) ||
      !vortan::sessions::GetString(session, "description", description))
    return;
  m_client.CreateRoom(name, description, m_sGameType, password, m_sNickname);
}

void CLobbyBackend::Join(int32_t session, const char* text) {
  (void)text;
  m_sNickname = MakeNickname();
  if (m_bJoining.load()) return;
  std::string jid, password;
  if (!vortan::sessions::GetString(session, "jid", jid) || !vortan::sessions::GetString(session, "password", password))
    return;
  // Set only after both strings were read, so a session that lacks one leaves flag and index
  // untouched and Join can be called again.
  m_bJoining = 1;
  m_nSessionIndex = session;
  m_client.EnterRoom(jid, m_sNickname, password);
}

void CLobbyBackend::RejoinWithNewNickname() {
  // Each conflict adds one digit: after "Ann" comes "Ann1", then "Ann11".
  m_sNickname += "1";
  std::string jid, password;
  if (!vortan::sessions::GetString(m_nSessionIndex, "jid", jid) ||
      !vortan::sessions::GetString(m_nSessionIndex, "password", password))
    return;
  m_client.EnterRoom(jid, m_sNickname, password);
}

void CLobbyBackend::RequestSessionInfo(int32_t session) {
  std::string jid;
  if (!vortan::sessions::GetString(session, "jid", jid)) return;
  m_client.RequestRoomInfo(jid);
}

void CLobbyBackend::SetOpen(bool open) {
  if (!m_client.HasRoom()) return;
  m_client.SetRoomOpen(open);
}

void CLobbyBackend::Close() {
  m_client.Shutdown();
  // Cleared after the thread has ended, since OnMucJoined could otherwise set it again.
  m_bInRoom = 0;
}

void CLobbyBackend::QueueEvent(CTransportEvent event) {
  std::lock_guard<std::mutex> lock(m_eventLock);
  m_events.push_back(std::move(event));
}

void CLobbyBackend::QueueRefusal(uint16_t type) {
  // Low byte first: type 7 becomes the bytes 7, 0.
  const uint8_t bytes[2] = {uint8_t(type), uint8_t(type >> 8)};
  CTransportEvent event;
  event.m_nKind = CTransportEvent::kReceive;
  event.m_nChannel = 1;
  event.m_pPacket = std::make_unique<CTransportPacket>(bytes, sizeof bytes, 0);
  QueueEvent(std::move(event));
}

CLobbyPeer* CLobbyBackend::OnTunnelOpened(uint32_t stream, const std::string& jid, IStreamEventPoster* poster) {
  auto peer = std::make_unique<CLobbyPeer>(stream, poster, jid);
  CLobbyPeer* raw = peer.get();
  {
    std::lock_guard<std::mutex> lock(m_peerLock);
    m_owned[raw] = std::move(peer);
    m_streamPeers[stream] = raw;
    // A second tunnel of the same JID takes over this entry; the older peer stays reachable by its
    // stream.
    m_jidPeers[jid] = raw;
  }
  CTransportEvent event;
  event.m_nKind = CTransportEvent::kConnect;
  event.m_pPeer = raw;
  QueueEvent(std::move(event));
  return raw;
}

void CLobbyBackend::WithPeerOfStream(uint32_t stream, const std::function<void(CLobbyPeer*)>& use) {
  std::lock_guard<std::mutex> lock(m_peerLock);
  auto it = m_streamPeers.find(stream);
  // The mutex is not recursive, so `use` must not call a method that locks it, such as PeerOfJid.
  use(it == m_streamPeers.end() ? nullptr : it->second);
}

CLobbyPeer* CLobbyBackend::PeerOfJid(const std::string& jid) {
  std::lock_guard<std::mutex> lock(m_peerLock);
  auto it = m_jidPeers.find(jid);
  return it == m_jidPeers.end() ? nullptr : it->second;
}

uint32_t CLobbyBackend::StreamOfJid(const std::string& jid) {
  std::lock_guard<std::mutex> lock(m_peerLock);
  auto it = m_jidPeers.find(jid);
  return it == m_jidPeers.end() ? 0 : it->second->Stream();
}

CLobbyPeer* CLobbyBackend::PeerOfStream(uint32_t stream) {
  std::lock_guard<std::mutex> lock(m_peerLock);
  auto it = m_streamPeers.find(stream);
  return it == m_streamPeers.end() ? nullptr : it->second;
}

size_t CLobbyBackend::PeerCount() {
  std::lock_guard<std::mutex> lock(m_peerLock);
  return m_streamPeers.size();
}

void CLobbyBackend::OnPeerGone(CLobbyPeer* peer) {
  uint32_t stream = 0;
  {
    // Detached here, so the lobby thread finds it no more; it is freed
    // once the transport has had its disconnect event.
    std::lock_guard<std::mutex> lock(m_peerLock);
    // A lost peer can be reported by its presence and by its stream; the second report ends here,
    // so the transport gets one disconnect event.
    if (m_owned.count(peer) == 0 || m_gone.count(peer) != 0) return;
    for (auto it = m_streamPeers.begin(); it != m_streamPeers.end(); ++it)
      if (it->second == peer) {
        stream = it->first;
        m_streamPeers.erase(it);
        break;
      }
    // Searched by pointer, not by JID: the entry may already belong to a newer peer, which must
    // stay.
    for (auto it = m_jidPeers.begin(); it != m_jidPeers.end(); ++it)
      if (it->second == peer) {
        m_jidPeers.erase(it);
        break;
      }
    m_gone.insert(peer);
  }
  peer->ForgetStream();
  CTransportEvent event;
  event.m_nKind = CTransportEvent::kDisconnect;
  event.m_pPeer = peer;
  QueueEvent(std::move(event));
  // The tunnel belongs to the lobby thread, so the close is posted there. If that thread closed
  // the stream first, the task finds no stream and does nothing.
  if (stream != 0) m_client.PostStreamEvent(stream, kEventClose, 0);
}

void CLobbyBackend::AddListedRoom(const std::string& jid, const std::string& name) {
  const int32_t n = ListRoom(jid, name, RoomVersion(SplitJid(jid).node), vortan::ClockMilliseconds());
  if (n > 0) RequestSessionInfo(n);
}

void CLobbyBackend::UpdatePlayerCount(int32_t count, const std::string& jid) { UpdatePlayers(jid, count); }

void CLobbyBackend::FreeDeliveredPeers() {
  // A peer whose disconnect event went out at an earlier Service has been
  // handled by the transport since.
  std::lock_guard<std::mutex> lock(m_peerLock);
  for (CLobbyPeer* p : m_delivered) {
    // The pointer has to leave this set too: a later peer could get the same address, and
    // OnPeerGone would ignore it.
    m_gone.erase(p);
    m_owned.erase(p);
  }
  m_delivered.clear();
}

bool CLobbyBackend::Service(CTransportEvent& event) {
  FreeDeliveredPeers();
  // Comes before the peers are collected, so a peer detached by a message has no packets queued
  // behind its disconnect event.
  m_client.ProcessMessages();
  std::vector<CLobbyPeer*> peers;
  {
    std::lock_guard<std::mutex> lock(m_peerLock);
    // Copied so that packets are moved without the lock. The pointers stay valid, as
    // FreeDeliveredPeers runs on this same thread.
    for (auto& [stream, peer] : m_streamPeers) peers.push_back(peer);
  }
  for (CLobbyPeer* peer : peers) {
    while (auto packet = peer->TakeReceived1()) {
      CTransportEvent e;
      e.m_nKind = CTransportEvent::kReceive;
      e.m_pPeer = peer;
      e.m_nChannel = 1;
      e.m_pPacket = std::move(packet);
      QueueEvent(std::move(e));
    }
    while (peer->PeekSize() > 0) {
      CTransportEvent e;
      e.m_nKind = CTransportEvent::kReceive;
      e.m_pPeer = peer;
      e.m_nChannel = 0;
      e.m_pPacket = peer->TakeReceived0();
      QueueEvent(std::move(e));
    }
  }
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(m_eventLock);
    if (!m_events.empty()) {
      event = std::move(m_events.front());
      m_events.pop_front();
      if (event.m_nKind == CTransportEvent::kDisconnect && event.m_pPeer != nullptr)
        m_delivered.insert(static_cast<CLobbyPeer*>(event.m_pPeer));
    }
    // Tells whether more events wait, not whether this call returned one: three queued events give
    // true, true, false.
    more = !m_events.empty();
  }
  Refresh();
  return more;
}

void CLobbyBackend::Refresh() {
  const uint64_t now = vortan::ClockMilliseconds();
  if (m_nNextRefresh == 0 || now <= m_nNextRefresh || m_nSessionIndex != -1 || m_sGameType.empty()) return;
  m_client.RequestRoomList(m_sGameType);
  m_nNextRefresh = now + 5000;
  // At 20000 ms the next request is due after 25000 and the cutoff is 5000; during the clock's
  // first 15 seconds nothing is cleared.
  const int64_t cutoff = int64_t(now) - 15000;
  if (cutoff > 0) ClearSessionsBefore(cutoff);
}
