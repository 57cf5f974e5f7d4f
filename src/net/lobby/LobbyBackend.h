// The lobby back end of the transport: games found and joined through a chat service, their bytes through tunnels.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyPeer.h"
#include "net/lobby/LobbySettings.h"
#include "net/transport/Transport.h"

// The transport's second back end. The game thread calls the operations
// below; the XMPP and tunnel side runs on the lobby thread of its
// `CLobbyClient`, which hands results back as messages (drained by
// Service), through the peers' queues, and as events appended to the event
// queue. The event queue and the two peer maps are each guarded by a lock;
// no lock is held while another is taken. The back end owns its peers and
// frees a gone one at the Service after the disconnect event that told the
// transport.
class CLobbyBackend : public CTransportBackend {
 public:
  explicit CLobbyBackend(const vortan::lobby::LobbySettings& settings);
  // The settings of the options.
  CLobbyBackend();
  ~CLobbyBackend() override;
  CLobbyBackend(const CLobbyBackend&) = delete;
  CLobbyBackend& operator=(const CLobbyBackend&) = delete;

  void Join(int32_t session, const char* text) override;
  bool IsConnected() const override { return m_bInRoom.load() != 0; }
  void Host(int32_t session, const char* text) override;
  bool Service(CTransportEvent& event) override;
  void Close() override;
  void RequestSessionInfo(int32_t session) override;
  void SetOpen(bool open) override;
  void SetGameType(const char* text) override;
  bool IsReady() const override { return m_bReady.load() != 0; }

  // Game thread: the handlers of the game-side messages.
  void AddListedRoom(const std::string& jid, const std::string& name);
  void UpdatePlayerCount(int32_t count, const std::string& jid);
  void OnPeerGone(CLobbyPeer* peer);
  // Lua is read here, on the game thread only.
  void RejoinWithNewNickname();

  // Lobby thread: a tunnel's stream opened; makes its peer and queues the
  // connect event.
  CLobbyPeer* OnTunnelOpened(uint32_t stream, const std::string& jid, vortan::lobby::IStreamEventPoster* poster);
  // Lobby thread: runs `use` with the stream's peer (null when none) under
  // the map lock, so that the peer cannot be detached meanwhile.
  void WithPeerOfStream(uint32_t stream, const std::function<void(CLobbyPeer*)>& use);
  CLobbyPeer* PeerOfJid(const std::string& jid);
  // The stream of the peer of that JID (0 when none) and the peer of a
  // stream (null when none or gone).
  uint32_t StreamOfJid(const std::string& jid);
  CLobbyPeer* PeerOfStream(uint32_t stream);
  // Any thread: appends an event.
  void QueueEvent(CTransportEvent event);
  // A refusal of the room as a peerless control packet of that type.
  void QueueRefusal(uint16_t type);

  CLobbyClient& Client() { return m_client; }
  const std::string& Nickname() const { return m_sNickname; }
  const std::string& GameType() const { return m_sGameType; }
  int32_t SessionIndex() const { return m_nSessionIndex; }
  uint64_t NextRefresh() const { return m_nNextRefresh; }
  size_t PeerCount();

  std::atomic<uint8_t> m_bInRoom{0}, m_bJoining{0}, m_bReady{0};

 private:
  void Refresh();
  void FreeDeliveredPeers();

  CLobbyClient m_client;
  std::mutex m_peerLock;
  std::map<uint32_t, CLobbyPeer*> m_streamPeers;
  std::map<std::string, CLobbyPeer*> m_jidPeers;
  std::map<CLobbyPeer*, std::unique_ptr<CLobbyPeer>> m_owned;  // touched by the game thread only
  std::set<CLobbyPeer*> m_gone, m_delivered;
  int32_t m_nSessionIndex = -1;
  std::string m_sNickname;
  std::string m_sGameType;
  std::mutex m_eventLock;
  std::deque<CTransportEvent> m_events;
  uint64_t m_nNextRefresh = 0;
};
