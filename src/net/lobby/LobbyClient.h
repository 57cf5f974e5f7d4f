// The XMPP side of the lobby back end, on a lobby thread of its own: login, rooms, listings, tunnels.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "net/lobby/LobbySettings.h"
#include "net/lobby/LobbyPeer.h"
#include "net/lobby/LobbyStream.h"

class CLobbyBackend;
class CLobbyPeer;
struct _xmpp_ctx_t;
struct _xmpp_conn_t;
struct _xmpp_stanza_t;
struct _xmpp_log_t;
class CLobbyTunnels;

namespace vortan::lobby {

// A message from the lobby thread to the game thread (ids as the back end
// handles them: 0 listed room, 1 room information, 2 peer gone (the number
// is its stream), 3 member count).
struct LobbyMessage {
  int32_t id = 0;
  std::string jid, text;
  int32_t number = 0;
  bool flag = false;
};

// A room occupant's presence as the room reports it.
struct MemberStatus {
  std::string jid;      // full occupant JID
  std::string realJid;  // the occupant's own JID, when the room tells it
  bool available = false;
  int32_t affiliation = 0;  // 0 none, 1 owner, 2 admin, 3 member
  std::string role;
};

// A room entered as a client.
struct MucRecord {
  int32_t state = 0;  // 0 joining, 1 joined
  std::string roomJid, ownJid;
  std::map<std::string, MemberStatus> members;
};

// A tunnel stream as the client keeps it; the tunnel module makes them.
class ITunnel : public ILobbyStream {
 public:
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
};

}  // namespace vortan::lobby

// Runs the XMPP library and the tunnels' main context on one lobby thread;
// each library is used from that thread only. Game-thread operations hand
// their work over as tasks; the thread's handlers answer with messages to
// the game-side queue. The MUC map is guarded by its lock.
class CLobbyClient : public vortan::lobby::IStreamEventPoster {
 public:
  CLobbyClient(CLobbyBackend& owner, const vortan::lobby::LobbySettings& settings);
  ~CLobbyClient() override;
  CLobbyClient(const CLobbyClient&) = delete;
  CLobbyClient& operator=(const CLobbyClient&) = delete;

  // Checks the login account and starts the lobby thread, which logs in.
  void XmppLogin();
  // Game thread: drains the game thread's own queue ("Orphaned message: %d"
  // for one without a handler) and the game-side queue.
  void ProcessMessages();
  // Game thread: a disconnect, then waits (at most 5 s) for state 4 and
  // stops the thread.
  void Shutdown();
  int32_t EngineState() const { return m_nEngineState.load(); }

  // Game thread: requests handed to the lobby thread.
  void CreateRoom(const std::string& name, const std::string& description, const std::string& gameType,
                  const std::string& password, const std::string& nickname);
  void ConfigureRoom();
  void SetRoomOpen(bool open);
  bool HasRoom() const;
  void EnterRoom(const std::string& roomJid, const std::string& nickname, const std::string& password);
  void RequestRoomList(const std::string& gameType);
  void RequestRoomInfo(const std::string& roomJid);
  int32_t RoomListRequests() const { return m_nRoomListRequests.load(); }
  // Game thread: a tunnel to that JID (a joining client opens one to its
  // room's owner by itself).
  void RequestTunnel(const std::string& jid);
  // Memberships the service confirmed.
  int32_t MembersGranted() const { return m_nGranted.load(); }
  // Configuration answers the service accepted.
  int32_t RoomsConfigured() const { return m_nConfigured.load(); }

  // Any thread.
  void PostToGame(vortan::lobby::LobbyMessage message);
  // A message for the game thread's own queue; one without a handler is an
  // orphan.
  void PostToGameThread(int32_t id, std::function<void()> handler);
  void PostTask(std::function<void()> task);
  void PostStreamEvent(uint32_t stream, int32_t events, int32_t error) override;

  // Lobby thread: a stream joins the client (the tunnel module's and the
  // tests' way in) and its events.
  // `forget` runs when the stream closes.
  void AttachStream(uint32_t stream, std::unique_ptr<vortan::lobby::ITunnel> tunnel, const std::string& jid,
                    std::function<void()> forget = nullptr);
  // A line of the lobby's own log.
  void LogLine(const std::string& line) { Log("%s", line.c_str()); }
  // Tunnels refused for a sender that was no occupant.
  int32_t RefusedTunnels() const { return m_nRefusedTunnels.load(); }
  void CountRefusedTunnel() { ++m_nRefusedTunnels; }
  void OnStreamEvent(uint32_t stream, int32_t events, int32_t error);

  // Lobby thread: stanza handling, also fed XML text by the fuzz target.
  void HandleStanza(_xmpp_stanza_t* stanza);
  void OnRoomItem(const std::string& jid, const std::string& name);
  // Answers of a room list and of a room's information query.
  void OnRoomItems(_xmpp_stanza_t* stanza);
  void OnRoomInfo(const std::string& roomJid, _xmpp_stanza_t* stanza);
  void OnMucJoined(const std::string& roomJid);
  void OnMucLeft(const std::string& roomJid, int32_t code);
  void OnMucStatusUpdate(const std::string& roomJid, const vortan::lobby::MemberStatus& status);
  void OnStatusUpdate(const vortan::lobby::MemberStatus& status);

  std::string RoomJid() const;
  std::string OwnJid() const;
  bool IsIpv6() const { return m_bIpv6; }
  bool IsHosting() const;
  // Lobby thread: whether an occupant of the hosted room has that occupant
  // JID, with its real JID.
  bool IsOccupant(const std::string& jid, std::string& realJid) const;
  // Lobby thread: the host accepted a tunnel from an occupant; it is made a
  // member, so that closing the room keeps it admitted.
  void OnTunnelAccepted(const std::string& jid);
  // Lobby thread: sends a stanza (released here).
  void Send(_xmpp_stanza_t* stanza);
  _xmpp_ctx_t* Context() const { return m_pCtx; }
  std::string NextId();
  const vortan::lobby::LobbySettings& Settings() const { return m_settings; }
  // The occupants of the hosted room with their real JIDs (lobby thread).
  std::map<std::string, std::string> m_occupants;

 private:
  struct GameThreadMessage {
    int32_t id;
    std::function<void()> handler;
  };
  void Run();
  void RunTasks();
  void Connect();
  void OnConnected();
  void OnSignOn();
  void SendPresence(const std::string& to, const std::string& password);
  void SendRoomConfiguration();
  void SendRoomListQuery();
  void HandlePresence(_xmpp_stanza_t* stanza);
  void HandleIq(_xmpp_stanza_t* stanza);
  void GrantMembership(const std::string& realJid);
  void ReportGone(const std::string& jid);
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static int StanzaHandler(_xmpp_conn_t* conn, _xmpp_stanza_t* stanza, void* self);
  static void ConnHandler(_xmpp_conn_t* conn, int event, int error, void* stream_error, void* self);
  static int SockOpt(_xmpp_conn_t* conn, void* sock);

  CLobbyBackend& m_owner;
  vortan::lobby::LobbySettings m_settings;
  std::atomic<int32_t> m_nEngineState{0};
  _xmpp_ctx_t* m_pCtx = nullptr;
  _xmpp_conn_t* m_pConn = nullptr;
  int m_nSocket = -1;
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
  std::mutex m_taskLock;
  std::deque<std::function<void()>> m_tasks;
  std::mutex m_gameLock;
  std::deque<vortan::lobby::LobbyMessage> m_gameQueue;
  std::deque<GameThreadMessage> m_gameThreadQueue;
  std::string m_sOwnJid;
  mutable std::mutex m_mucLock;
  std::map<std::string, vortan::lobby::MucRecord> m_muc;
  std::string m_sRoomJid;
  std::string m_sRoomName, m_sRoomDescription, m_sRoomPassword;
  bool m_bOpen = false, m_bHosting = false;
  bool m_bIpv6 = false;
  std::atomic<int32_t> m_nRoomListRequests{0};
  std::atomic<int32_t> m_nConfigured{0};
  std::atomic<int32_t> m_nGranted{0};
  std::atomic<int32_t> m_nRefusedTunnels{0};
  std::string m_sListType;
  bool m_bListWanted = false;
  std::map<uint32_t, std::unique_ptr<vortan::lobby::ITunnel>> m_streams;
  std::map<uint32_t, std::string> m_streamJids;
  std::map<uint32_t, std::function<void()>> m_streamForget;
  vortan::lobby::CPendingWrites m_pending;
  FILE* m_pLog = nullptr;
  std::unique_ptr<_xmpp_log_t> m_pLogHandler;
  std::unique_ptr<CLobbyTunnels> m_pTunnels;
  struct PendingIq {
    enum Kind { kItems, kInfo, kConfig, kAdmin } kind;
    std::string jid;
  };
  std::map<std::string, PendingIq> m_pendingIq;
  static thread_local int t_lastSocket;
  int m_nNextId = 1;
};
