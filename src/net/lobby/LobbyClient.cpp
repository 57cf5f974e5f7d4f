// The XMPP side of the lobby: the lobby thread, login, presence, rooms, listings and their answers.
#include "net/lobby/LobbyClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strophe.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "framework/core/Log.h"
#include "framework/resources/ResourceSources.h"
#include "net/lobby/LobbyBackend.h"
#include "net/lobby/LobbyNames.h"
#include "net/lobby/LobbySessions.h"
#include "net/lobby/LobbyTunnels.h"

using namespace vortan::lobby;

namespace {

// Runs the XMPP connection on a thread of its own, where libstrophe's context stays. Requests
// become tasks in m_tasks, which Run executes between passes of the network loop; answers return
// through two queues that ProcessMessages empties on the game thread. Login goes from XmppLogin
// through Connect and ConnHandler to OnSignOn, after which stanzas arrive in HandleStanza.
// m_nEngineState tracks this: 1 started, 2 connecting, 3 signed on, 4 ended. Room state shared by
// both threads is guarded by m_mucLock; streams and pending queries are worked on by the lobby
// thread.
constexpr const char* kMucNs = "http://jabber.org/protocol/muc";
constexpr const char* kMucUserNs = "http://jabber.org/protocol/muc#user";
constexpr const char* kMucOwnerNs = "http://jabber.org/protocol/muc#owner";
constexpr const char* kMucAdminNs = "http://jabber.org/protocol/muc#admin";
constexpr const char* kItemsNs = "http://jabber.org/protocol/disco#items";
constexpr const char* kInfoNs = "http://jabber.org/protocol/disco#info";
constexpr const char* kDataNs = "jabber:x:data";
constexpr const char* kStanzaErrorNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

// A null stanza or a missing attribute reads as an empty string, so callers compare without null
// checks.
std::string Attr(xmpp_stanza_t* s, const char* name) {
  const char* v = s ? xmpp_stanza_get_attribute(s, name) : nullptr;
  return v ? v : "";
}

std::string TextOf(xmpp_stanza_t* s) {
  if (s == nullptr) return "";
  char* t = xmpp_stanza_get_text(s);
  std::string out = t ? t : "";
  // xmpp_stanza_get_text returns a copy that the caller must free through the stanza's context.
  if (t) xmpp_free(xmpp_stanza_get_context(s), t);
  return out;
}

xmpp_stanza_t* Child(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const char* name, const char* ns = nullptr) {
  xmpp_stanza_t* c = xmpp_stanza_new(ctx);
  xmpp_stanza_set_name(c, name);
  if (ns) xmpp_stanza_set_ns(c, ns);
  xmpp_stanza_add_child(parent, c);
  // The parent took its own reference, so ours is dropped; the returned pointer is good only while
  // the parent lives.
  xmpp_stanza_release(c);
  return c;
}

void AddText(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const std::string& text) {
  xmpp_stanza_t* t = xmpp_stanza_new(ctx);
  xmpp_stanza_set_text(t, text.c_str());
  xmpp_stanza_add_child(parent, t);
  xmpp_stanza_release(t);
}

void AddField(xmpp_ctx_t* ctx, xmpp_stanza_t* form, const char* var, const char* type, const std::string& value) {
  xmpp_stanza_t* f = Child(ctx, form, "field");
  xmpp_stanza_set_attribute(f, "var", var);
  xmpp_stanza_set_attribute(f, "type", type);
  AddText(ctx, Child(ctx, f, "value"), value);
}

int32_t AffiliationNumber(const std::string& a) {
  if (a == "owner") return 1;
  if (a == "admin") return 2;
  if (a == "member") return 3;
  // Any other word, or a missing attribute, gives 0. OnMucStatusUpdate tests for 1 to find the
  // room's host.
  return 0;
}

// The legacy code of a stanza error's condition.
int32_t ErrorCode(xmpp_stanza_t* error) {
  if (error == nullptr) return 0;
  for (xmpp_stanza_t* c = xmpp_stanza_get_children(error); c; c = xmpp_stanza_get_next(c)) {
    const char* ns = xmpp_stanza_get_ns(c);
    const char* name = xmpp_stanza_get_name(c);
    // Children of another namespace, such as application details, are passed over. A condition not
    // listed below ends as 0, which OnMucLeft turns into refusal 9.
    if (ns == nullptr || name == nullptr || std::strcmp(ns, kStanzaErrorNs) != 0) continue;
    if (std::strcmp(name, "not-authorized") == 0) return 401;
    if (std::strcmp(name, "service-unavailable") == 0) return 503;
    if (std::strcmp(name, "conflict") == 0) return 409;
  }
  return 0;
}

// xmpp_initialize works for the whole process, so several clients share one call.
std::once_flag g_init;

}  // namespace

// Carries the socket from SockOpt to OnSignOn, which run on the same lobby thread; being per
// thread, it keeps two clients apart.
thread_local int CLobbyClient::t_lastSocket = -1;

CLobbyClient::CLobbyClient(CLobbyBackend& owner, const LobbySettings& settings)
    : m_owner(owner), m_settings(settings) {}

CLobbyClient::~CLobbyClient() {
  // The lobby thread writes to the log, so it is joined before the file is closed.
  Shutdown();
  if (m_pLog) std::fclose(m_pLog);
}

void CLobbyClient::Log(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // libstrophe's own messages come through here too, so the text passes RedactLogText with both
  // passwords before it is written.
  std::string text = RedactLogText(line, {m_settings.relayPassword, m_sRoomPassword});
  if (m_pLog) {
    // Each line carries its time of day, to the millisecond.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Milliseconds since midnight UTC: 3723004 prints as 01:02:03.004.
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000;
    std::fprintf(m_pLog, "%02lld:%02lld:%02lld.%03lld %s\n", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000,
                 text.c_str());
    std::fflush(m_pLog);
  }
}

void CLobbyClient::XmppLogin() {
  const JidParts login = SplitJid(m_settings.loginAccount);
  // With a malformed account no thread is started: posted tasks stay in the queue and Shutdown
  // returns at once.
  if (login.node.empty() || login.domain.empty() || m_settings.loginAccount.find('@') == std::string::npos) {
    std::printf("Invalid JID. JIDs should be in the form user@domain\n");
    std::fflush(stdout);
    return;
  }
  // The log holds what the chat service said; only its owner reads it.
  const std::string path = dimmResolvedPath(m_settings.logPath.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // The mode given to open counts only when the file is created; this also narrows a log that
    // was already there.
    fchmod(fd, 0600);
    m_pLog = fdopen(fd, "a");
    // On success the stream owns the descriptor; on failure it must be closed here.
    if (m_pLog == nullptr) ::close(fd);
  }
  m_nEngineState = 1;
  m_bStop = false;
  // Queued before the thread starts, so the connection is set up ahead of tasks that Host or Join
  // post later.
  PostTask([this] { Connect(); });
  m_thread = std::thread([this] { Run(); });
}

void CLobbyClient::PostTask(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(m_taskLock);
  m_tasks.push_back(std::move(task));
}

void CLobbyClient::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(m_taskLock);
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    // Run with the lock released, so a task can post further tasks; those still run in this same
    // pass.
    task();
  }
}

void CLobbyClient::Run() {
  m_pTunnels = std::make_unique<CLobbyTunnels>(*this);
  while (!m_bStop.load()) {
    RunTasks();
    // Waits up to 2 ms for network traffic, which keeps the delay of a posted task short.
    if (m_pCtx) xmpp_run_once(m_pCtx, 2);
    m_pTunnels->Iterate();
    // Before Connect has made a context there is no network wait, and without this sleep the loop
    // would spin.
    if (!m_pCtx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Tasks posted just before the stop still run, while tunnels and connection exist.
  RunTasks();
  // The order matters: streams are freed while the tunnel engine exists, the engine while the
  // connection does, and the connection before its context.
  m_streamForget.clear();
  m_streams.clear();
  m_pTunnels.reset();
  if (m_pConn) xmpp_conn_release(m_pConn);
  if (m_pCtx) xmpp_ctx_free(m_pCtx);
  m_pConn = nullptr;
  m_pCtx = nullptr;
}

void CLobbyClient::Connect() {
  std::call_once(g_init, [] { xmpp_initialize(); });
  // The context keeps a pointer to this handler, so it is a member and outlives the context that
  // Run frees.
  m_pLogHandler = std::make_unique<xmpp_log_t>();
  m_pLogHandler->handler = [](void* self, xmpp_log_level_t, const char* area, const char* msg) {
    static_cast<CLobbyClient*>(self)->Log("%s %s", area, msg);
  };
  m_pLogHandler->userdata = this;
  m_pCtx = xmpp_ctx_new(nullptr, m_pLogHandler.get());
  m_pConn = xmpp_conn_new(m_pCtx);
  long flags = 0;
  // With this flag libstrophe fails the login if the server offers no TLS; without it TLS is
  // optional.
  if (m_settings.requireTls) flags |= XMPP_CONN_FLAG_MANDATORY_TLS;
  xmpp_conn_set_flags(m_pConn, flags);
  if (!m_settings.caFile.empty()) xmpp_conn_set_cafile(m_pConn, m_settings.caFile.c_str());
  // A JID without a node logs in with SASL ANONYMOUS.
  xmpp_conn_set_jid(m_pConn, SplitJid(m_settings.loginAccount).domain.c_str());
  // Must be set before connecting, because the socket is made during the connect call.
  xmpp_conn_set_sockopt_callback(m_pConn, &CLobbyClient::SockOpt);
  // Set before the call, so that a state set by ConnHandler is not overwritten.
  m_nEngineState = 2;
  if (xmpp_connect_client(m_pConn, m_settings.serverHost.c_str(), kClientPort,
                          reinterpret_cast<xmpp_conn_handler>(&CLobbyClient::ConnHandler), this) != XMPP_EOK) {
    // A connect that fails at once brings no ConnHandler event, so the ended state is set by hand.
    m_nEngineState = 4;
    m_owner.m_bInRoom = 0;
  }
}

int CLobbyClient::SockOpt(xmpp_conn_t* conn, void* sock) {
  // The connection's socket: its local address tells the family of the
  // room names. The handler's user data is not given here.
  (void)conn;
  t_lastSocket = *static_cast<int*>(sock);
  return 0;
}

void CLobbyClient::ConnHandler(xmpp_conn_t* conn, int event, int error, void* streamError, void* self) {
  (void)conn;
  (void)error;
  (void)streamError;
  auto* c = static_cast<CLobbyClient*>(self);
  if (event == XMPP_CONN_CONNECT) {
    c->m_nEngineState = 3;
    c->OnSignOn();
  } else if (event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL) {
    // Shutdown waits for this state.
    c->m_nEngineState = 4;
    c->m_owner.m_bInRoom = 0;
  }
}

void CLobbyClient::OnSignOn() {
  const char* bound = xmpp_conn_get_bound_jid(m_pConn);
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    m_sOwnJid = bound ? bound : "";
  }
  m_nSocket = t_lastSocket;
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  // IPv4 is assumed when the socket is unknown or cannot be queried.
  int family = AF_INET;
  if (m_nSocket >= 0 && getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&local), &size) == 0)
    family = local.ss_family;
  // The family becomes part of the room's node: CreateRoom writes it there and OnRoomItem passes
  // on only rooms with the same one.
  m_bIpv6 = family == AF_INET6;
  Log("Family: %d", family);
  // The null namespace, name and type match every stanza.
  xmpp_handler_add(m_pConn, &CLobbyClient::StanzaHandler, nullptr, nullptr, nullptr, this);
  m_pTunnels->Configure(m_settings);
  // Without a recipient this is plain presence, which makes us available to the server.
  SendPresence("", "");
  if (m_bListWanted) SendRoomListQuery();
  // Raised last, when the stanza handler and the tunnels are set up.
  m_owner.m_bReady = 1;
}

int CLobbyClient::StanzaHandler(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* self) {
  (void)conn;
  static_cast<CLobbyClient*>(self)->HandleStanza(stanza);
  // Returning 1 keeps the handler installed; 0 would remove it after the first stanza.
  return 1;
}

// Takes over the caller's reference and releases it whether or not the stanza went out, so callers
// must not touch it afterwards. Outside state 3 the stanza is dropped.
void CLobbyClient::Send(xmpp_stanza_t* stanza) {
  if (m_pConn && m_nEngineState.load() == 3) xmpp_send(m_pConn, stanza);
  xmpp_stanza_release(stanza);
}

// HandleIq finds the query of an answer by this id, so no two queries of a client may share one.
// The counter has no lock of its own.
std::string CLobbyClient::NextId() { return "lobby" + std::to_string(m_nNextId++); }

void CLobbyClient::SendPresence(const std::string& to, const std::string& password) {
  if (!m_pCtx) return;
  xmpp_stanza_t* p = xmpp_presence_new(m_pCtx);
  if (!to.empty()) {
    xmpp_stanza_set_to(p, to.c_str());
    // The MUC element is what makes the presence a request to enter a room.
    xmpp_stanza_t* x = Child(m_pCtx, p, "x", kMucNs);
    if (!password.empty()) AddText(m_pCtx, Child(m_pCtx, x, "password"), password);
  }
  AddText(m_pCtx, Child(m_pCtx, p, "show"), "chat");
  Send(p);
}

void CLobbyClient::CreateRoom(const std::string& name, const std::string& description, const std::string& gameType,
                              const std::string& password, const std::string& nickname) {
  // Captured by value, since the caller's strings may be gone when the lobby thread runs the task.
  PostTask([=, this] {
    std::string roomJid;
    {
      std::lock_guard<std::mutex> lock(m_mucLock);
      m_sRoomName = name;
      m_sRoomPassword = password;
      m_sRoomDescription = description;
      m_bOpen = true;
      m_bHosting = true;
      // A full JID, ending in the nickname, unlike the bare one that OnMucJoined stores. Code that
      // addresses the room itself applies BareJid first.
      m_sRoomJid = RoomNode(FamilyWord(m_bIpv6), gameType, SplitJid(m_sOwnJid).node) + "@" +
                   m_settings.mucDomain + "/" + nickname;
      roomJid = m_sRoomJid;
    }
    // Entering a room that does not exist creates it, with the sender as owner, so the presence
    // must go out before the configuration. The password is left out here because the
    // configuration is what sets it.
    SendPresence(roomJid, "");
    SendRoomConfiguration();
  });
}

bool CLobbyClient::HasRoom() const {
  std::lock_guard<std::mutex> lock(m_mucLock);
  const JidParts p = SplitJid(m_sRoomJid);
  return !p.node.empty() && !p.domain.empty();
}

std::string CLobbyClient::RoomJid() const {
  std::lock_guard<std::mutex> lock(m_mucLock);
  return m_sRoomJid;
}

std::string CLobbyClient::OwnJid() const {
  std::lock_guard<std::mutex> lock(m_mucLock);
  return m_sOwnJid;
}

void CLobbyClient::SetRoomOpen(bool open) {
  PostTask([this, open] {
    {
      std::lock_guard<std::mutex> lock(m_mucLock);
      m_bOpen = open;
    }
    SendRoomConfiguration();
  });
}

void CLobbyClient::ConfigureRoom() {
  PostTask([this] { SendRoomConfiguration(); });
}

void CLobbyClient::SendRoomConfiguration() {
  if (!m_pCtx || !HasRoom()) return;
  std::string bare, name, description, password;
  bool open;
  {
    // Copied under the lock, so the form describes one consistent state even if another thread
    // reads or changes the room meanwhile.
    std::lock_guard<std::mutex> lock(m_mucLock);
    bare = BareJid(m_sRoomJid);
    name = m_sRoomName;
    description = m_sRoomDescription;
    password = m_sRoomPassword;
    open = m_bOpen;
  }
  const std::string id = NextId();
  xmpp_stanza_t* iq = xmpp_iq_new(m_pCtx, "set", id.c_str());
  xmpp_stanza_set_to(iq, bare.c_str());
  xmpp_stanza_t* form = Child(m_pCtx, Child(m_pCtx, iq, "query", kMucOwnerNs), "x", kDataNs);
  xmpp_stanza_set_type(form, "submit");
  // A standard server takes a form only with its type named; without it the
  // room would stay locked.
  AddField(m_pCtx, form, "FORM_TYPE", "hidden", "http://jabber.org/protocol/muc#roomconfig");
  AddField(m_pCtx, form, "muc#roomconfig_roomname", "text-single", name);
  AddField(m_pCtx, form, "muc#roomconfig_roomdesc", "text-single", description);
  // The limit counts occupants, so the host takes one of the six places.
  AddField(m_pCtx, form, "muc#roomconfig_maxusers", "text-single", "6");
  // An open room is listed and anyone may enter; a closed one is hidden and for members only. A
  // server removes those who are not members when a room changes to the latter, so
  // OnTunnelAccepted makes the host's guests members beforehand.
  AddField(m_pCtx, form, "muc#roomconfig_publicroom", "boolean", open ? "true" : "false");
  AddField(m_pCtx, form, "muc#roomconfig_membersonly", "boolean", open ? "false" : "true");
  AddField(m_pCtx, form, "muc#roomconfig_passwordprotectedroom", "boolean", password.empty() ? "0" : "1");
  if (!password.empty()) AddField(m_pCtx, form, "muc#roomconfig_roomsecret", "text-private", password);
  // The answer is matched by its id alone, so the kind of query and its subject are kept here
  // until HandleIq takes them out.
  m_pendingIq[id] = {PendingIq::kConfig, bare};
  Send(iq);
}

void CLobbyClient::EnterRoom(const std::string& roomJid, const std::string& nickname, const std::string& password) {
  // The record is there before the presence goes out (the map has its own
  // lock), so that the answer always finds it.
  const std::string bare = BareJid(roomJid);
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    m_bHosting = false;
    MucRecord& r = m_muc[bare];
    // Overwrites an older record, so entering the same room again starts at state 0, not yet
    // joined, with no members.
    r = MucRecord{};
    r.roomJid = bare;
    r.ownJid = bare + "/" + nickname;
  }
  PostTask([=, this] { SendPresence(bare + "/" + nickname, password); });
}

void CLobbyClient::RequestRoomList(const std::string& gameType) {
  ++m_nRoomListRequests;
  PostTask([=, this] {
    // Kept because the query itself names no game type; OnRoomItem filters by it when the answer
    // arrives.
    m_sListType = gameType;
    SendRoomListQuery();
  });
}

void CLobbyClient::SendRoomListQuery() {
  {
    // Asked before sign-on: sent once signed on.
    if (!m_pCtx || m_nEngineState.load() != 3) {
      // A flag, not a count: several requests before sign-on lead to one query.
      m_bListWanted = true;
      return;
    }
    m_bListWanted = false;
    const std::string id = NextId();
    xmpp_stanza_t* iq = xmpp_iq_new(m_pCtx, "get", id.c_str());
    xmpp_stanza_set_to(iq, m_settings.mucDomain.c_str());
    Child(m_pCtx, iq, "query", kItemsNs);
    m_pendingIq[id] = {PendingIq::kItems, m_settings.mucDomain};
    Send(iq);
  }
}

void CLobbyClient::RequestRoomInfo(const std::string& roomJid) {
  PostTask([=, this] {
    if (!m_pCtx) return;
    const std::string id = NextId();
    xmpp_stanza_t* iq = xmpp_iq_new(m_pCtx, "get", id.c_str());
    xmpp_stanza_set_to(iq, roomJid.c_str());
    Child(m_pCtx, iq, "query", kInfoNs);
    // The JID is kept so that OnRoomInfo reports under the name asked for, the one the session was
    // listed with.
    m_pendingIq[id] = {PendingIq::kInfo, roomJid};
    Send(iq);
  });
}

void CLobbyClient::GrantMembership(const std::string& realJid) {
  // The real JID is empty when the room did not reveal it; there is then nobody to grant
  // membership to.
  if (!m_pCtx || realJid.empty()) return;
  const std::string id = NextId();
  xmpp_stanza_t* iq = xmpp_iq_new(m_pCtx, "set", id.c_str());
  xmpp_stanza_set_to(iq, BareJid(RoomJid()).c_str());
  xmpp_stanza_t* item = Child(m_pCtx, Child(m_pCtx, iq, "query", kMucAdminNs), "item");
  xmpp_stanza_set_attribute(item, "affiliation", "member");
  // Membership belongs to the account, so the resource is cut off.
  xmpp_stanza_set_attribute(item, "jid", BareJid(realJid).c_str());
  m_pendingIq[id] = {PendingIq::kAdmin, realJid};
  Send(iq);
}

void CLobbyClient::HandleStanza(xmpp_stanza_t* stanza) {
  const char* name = xmpp_stanza_get_name(stanza);
  if (name == nullptr) return;
  if (std::strcmp(name, "presence") == 0) HandlePresence(stanza);
  else if (std::strcmp(name, "iq") == 0) HandleIq(stanza);
}

void CLobbyClient::HandlePresence(xmpp_stanza_t* stanza) {
  const std::string from = Attr(stanza, "from");
  const std::string type = Attr(stanza, "type");
  const std::string bare = BareJid(from);
  MemberStatus status;
  status.jid = from;
  // Presence without a type means available; "unavailable" and "error" do not.
  status.available = type.empty();
  xmpp_stanza_t* x = xmpp_stanza_get_child_by_ns(stanza, kMucUserNs);
  bool self = false;
  if (x) {
    if (xmpp_stanza_t* item = xmpp_stanza_get_child_by_name(x, "item")) {
      status.affiliation = AffiliationNumber(Attr(item, "affiliation"));
      status.role = Attr(item, "role");
      status.realJid = Attr(item, "jid");
    }
    // Status code 110 marks a presence as our own.
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(x); c; c = xmpp_stanza_get_next(c))
      if (xmpp_stanza_get_name(c) && std::strcmp(xmpp_stanza_get_name(c), "status") == 0 && Attr(c, "code") == "110")
        self = true;
  }
  bool inMap = false, joining = false;
  std::string own;
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    auto it = m_muc.find(bare);
    if (it != m_muc.end()) {
      inMap = true;
      joining = it->second.state == 0;
      own = it->second.ownJid;
    }
  }
  // Records are added by EnterRoom, not by CreateRoom, so the occupants of a room we host take
  // this path.
  if (!inMap) {
    if (type == "error") return;
    OnStatusUpdate(status);
    return;
  }
  if (type == "error") {
    OnMucLeft(bare, ErrorCode(xmpp_stanza_get_child_by_name(stanza, "error")));
    return;
  }
  // Our own presence is known by the code or by the JID we entered with. Once joined, a further
  // one changes nothing unless it says we left.
  if (self || from == own) {
    if (!status.available) OnMucLeft(bare, 0);
    else if (joining) OnMucJoined(bare);
    return;
  }
  OnMucStatusUpdate(bare, status);
}

void CLobbyClient::HandleIq(xmpp_stanza_t* stanza) {
  const std::string type = Attr(stanza, "type");
  const std::string id = Attr(stanza, "id");
  // Requests from others have no entry among our pending queries; they are offered to the tunnels
  // as signalling.
  if (type == "get" || type == "set") {
    if (m_pTunnels) m_pTunnels->OnSignal(stanza);
    return;
  }
  auto it = m_pendingIq.find(id);
  if (it == m_pendingIq.end()) return;
  // Copied first, because the erase destroys the entry.
  const PendingIq pending = it->second;
  m_pendingIq.erase(it);
  // A refused query is dropped with its record; it is not sent again from here.
  if (type != "result") {
    if (pending.kind == PendingIq::kConfig) Log("Muc config refused");
    return;
  }
  switch (pending.kind) {
    case PendingIq::kItems: OnRoomItems(stanza); break;
    case PendingIq::kInfo: OnRoomInfo(pending.jid, stanza); break;
    case PendingIq::kConfig:
      Log("Muc config");
      ++m_nConfigured;
      break;
    case PendingIq::kAdmin:
      ++m_nGranted;
      break;
  }
}

void CLobbyClient::OnRoomItems(xmpp_stanza_t* stanza) {
  xmpp_stanza_t* query = xmpp_stanza_get_child_by_ns(stanza, kItemsNs);
  if (query == nullptr) return;
  for (xmpp_stanza_t* c = xmpp_stanza_get_children(query); c; c = xmpp_stanza_get_next(c)) {
    const char* n = xmpp_stanza_get_name(c);
    if (n == nullptr || std::strcmp(n, "item") != 0) continue;
    OnRoomItem(Attr(c, "jid"), ItemRoomName(Attr(c, "name")));
  }
}

void CLobbyClient::OnRoomItem(const std::string& jid, const std::string& name) {
  // The service names rooms of other games and address families too; they are left out here.
  if (!RoomNodeMatches(SplitJid(jid).node, FamilyWord(m_bIpv6), m_sListType)) return;
  LobbyMessage m;
  // The ids are those ProcessMessages switches on: 0 a listed room, 1 its details, 2 a stream that
  // is gone, 3 a player count.
  m.id = 0;
  m.jid = BareJid(jid);
  m.text = name;
  PostToGame(std::move(m));
}

void CLobbyClient::OnRoomInfo(const std::string& roomJid, xmpp_stanza_t* stanza) {
  LobbyMessage m;
  m.id = 1;
  m.jid = roomJid;
  xmpp_stanza_t* query = xmpp_stanza_get_child_by_ns(stanza, kInfoNs);
  for (xmpp_stanza_t* c = query ? xmpp_stanza_get_children(query) : nullptr; c; c = xmpp_stanza_get_next(c)) {
    const char* n = xmpp_stanza_get_name(c);
    if (n == nullptr) continue;
    if (std::strcmp(n, "feature") == 0 && Attr(c, "var") == "muc_passwordprotected") m.flag = true;
    if (std::strcmp(n, "x") != 0) continue;
    for (xmpp_stanza_t* f = xmpp_stanza_get_children(c); f; f = xmpp_stanza_get_next(f)) {
      const std::string var = Attr(f, "var");
      const std::string value = TextOf(xmpp_stanza_get_child_by_name(f, "value"));
      if (var == "muc#roominfo_occupants") {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        // Takes a whole number from 0 to 999999: "12" gives 12, while an empty value, "12a", "-1"
        // and "1000000" give 0.
        m.number = (end && *end == '\0' && !value.empty() && v >= 0 && v < 1000000) ? int32_t(v) : 0;
      } else if (var == "muc#roominfo_description") {
        m.text = value;
      }
    }
  }
  PostToGame(std::move(m));
}

void CLobbyClient::OnMucJoined(const std::string& roomJid) {
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    auto it = m_muc.find(roomJid);
    // From state 1 on, HandlePresence no longer treats our own presence as a join.
    if (it != m_muc.end()) it->second.state = 1;
    m_sRoomJid = roomJid;
  }
  m_owner.m_bInRoom = 1;
}

void CLobbyClient::OnMucLeft(const std::string& roomJid, int32_t code) {
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    m_muc.erase(roomJid);
  }
  if (code == 409) {
    // The nickname is taken. The retry reads the session's strings, which belong to the game
    // thread, so it is posted there and no refusal is queued.
    PostToGameThread(409, [this] { m_owner.RejoinWithNewNickname(); });
    return;
  }
  // 401 becomes type 7, 503 type 8 and the rest type 9, including code 0 from a plain leave.
  m_owner.QueueRefusal(code == 401 ? 7 : code == 503 ? 8 : 9);
}

void CLobbyClient::ReportGone(const std::string& jid) {
  const uint32_t stream = m_owner.StreamOfJid(jid);
  // No tunnel was opened for that occupant, or its peer is already detached.
  if (stream == 0) return;
  LobbyMessage m;
  m.id = 2;
  m.number = int32_t(stream);
  PostToGame(std::move(m));
}

void CLobbyClient::OnMucStatusUpdate(const std::string& roomJid, const MemberStatus& status) {
  int32_t count = 0;
  bool created = false;
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    auto it = m_muc.find(roomJid);
    if (it == m_muc.end()) return;
    auto& members = it->second.members;
    auto m = members.find(status.jid);
    if (m != members.end()) {
      if (status.available) m->second = status;
      else members.erase(m);
    } else if (status.available) {
      members[status.jid] = status;
      // Set at the first sight of a member only, so repeated presence, such as a changed role,
      // opens no second tunnel.
      created = true;
    }
    // HandlePresence keeps our own presence away from here, so this counts the others: with the
    // host and one more guest present it is 2.
    count = int32_t(members.size());
  }
  // Called after m_mucLock is released, because it takes the back end's peer lock.
  if (!status.available) ReportGone(status.jid);
  if (created) {
    // The owner is the host. A guest opens its tunnel there and none to its fellow guests.
    if (status.affiliation == 1) {
      Log("Creating tunnel: %s", status.jid.c_str());
      if (m_pTunnels) m_pTunnels->CreateTunnel(status.jid);
    } else {
      Log("Client connecting: %s", status.jid.c_str());
    }
  }
  LobbyMessage msg;
  msg.id = 3;
  msg.number = count;
  msg.jid = roomJid;
  PostToGame(std::move(msg));
}

void CLobbyClient::OnStatusUpdate(const MemberStatus& status) {
  // The host sees its own room's occupants here: it keeps who is present,
  // since only they may open a tunnel to it.
  bool ours = false;
  {
    std::lock_guard<std::mutex> lock(m_mucLock);
    // The last test compares full JIDs and so leaves out the host's own presence.
    ours = m_bHosting && BareJid(status.jid) == BareJid(m_sRoomJid) && status.jid != m_sRoomJid;
  }
  if (ours) {
    if (status.available) m_occupants[status.jid] = status.realJid;
    else m_occupants.erase(status.jid);
  }
  if (!status.available) ReportGone(status.jid);
}

// Writes realJid only when the occupant is found; it may still be empty, which GrantMembership
// ignores.
bool CLobbyClient::IsOccupant(const std::string& jid, std::string& realJid) const {
  auto it = m_occupants.find(jid);
  if (it == m_occupants.end()) return false;
  realJid = it->second;
  return true;
}

bool CLobbyClient::IsHosting() const {
  std::lock_guard<std::mutex> lock(m_mucLock);
  return m_bHosting;
}

void CLobbyClient::OnTunnelAccepted(const std::string& jid) {
  std::string real;
  // A guest stops at the first test, as only the host can grant membership.
  if (IsHosting() && IsOccupant(jid, real)) GrantMembership(real);
}

void CLobbyClient::PostToGame(LobbyMessage message) {
  std::lock_guard<std::mutex> lock(m_gameLock);
  m_gameQueue.push_back(std::move(message));
}

void CLobbyClient::PostToGameThread(int32_t id, std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(m_gameLock);
  m_gameThreadQueue.push_back({id, std::move(handler)});
}

void CLobbyClient::ProcessMessages() {
  // This queue is emptied before the other one, so the order in which entries were posted across
  // the two is not kept.
  for (;;) {
    GameThreadMessage m;
    {
      std::lock_guard<std::mutex> lock(m_gameLock);
      if (m_gameThreadQueue.empty()) break;
      m = std::move(m_gameThreadQueue.front());
      m_gameThreadQueue.pop_front();
    }
    // Runs without the lock, so the handler may post to either queue.
    if (m.handler) m.handler();
    else vortan::LogInfo("Orphaned message: %d", m.id);
  }
  for (;;) {
    LobbyMessage m;
    {
      std::lock_guard<std::mutex> lock(m_gameLock);
      if (m_gameQueue.empty()) break;
      m = std::move(m_gameQueue.front());
      m_gameQueue.pop_front();
    }
    switch (m.id) {
      case 0: m_owner.AddListedRoom(m.jid, m.text); break;
      case 1: UpdateRoomInfo(m.jid, m.text, m.number, m.flag); break;
      case 2:
        // The stream gives no peer if an earlier message or call has already detached it.
        if (CLobbyPeer* peer = m_owner.PeerOfStream(uint32_t(m.number))) m_owner.OnPeerGone(peer);
        break;
      case 3: m_owner.UpdatePlayerCount(m.number, m.jid); break;
      default: break;
    }
  }
}

void CLobbyClient::Shutdown() {
  // Covers a login that never started and repeated calls: Close and both destructors lead here.
  if (!m_thread.joinable()) return;
  if (m_nEngineState.load() != 4) {
    PostTask([this] {
      // A live connection is ended properly and ConnHandler then sets state 4; without one no
      // disconnect event would follow, so it is set directly.
      if (m_pConn && xmpp_conn_is_connected(m_pConn)) xmpp_disconnect(m_pConn);
      else m_nEngineState = 4;
    });
    // A server that does not answer holds up the exit for five seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_nEngineState.load() != 4 && std::chrono::steady_clock::now() < deadline) {
      // Messages are still handled during the wait, so the back end's handlers can run from inside
      // Close.
      ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  m_bStop = true;
  m_thread.join();
}

void CLobbyClient::PostStreamEvent(uint32_t stream, int32_t events, int32_t error) {
  // Handled later from RunTasks, not inside the caller. A tunnel can therefore report its own
  // close, although that ends with the tunnel being freed.
  PostTask([=, this] { OnStreamEvent(stream, events, error); });
}

void CLobbyClient::AttachStream(uint32_t stream, std::unique_ptr<ITunnel> tunnel, const std::string& jid,
                                std::function<void()> forget) {
  // Takes ownership of the tunnel. It must be attached before its first event is handled, as
  // OnStreamEvent ignores unknown streams.
  m_streams[stream] = std::move(tunnel);
  m_streamJids[stream] = jid;
  // Called once, when the stream closes through OnStreamEvent.
  if (forget) m_streamForget[stream] = std::move(forget);
}

void CLobbyClient::RequestTunnel(const std::string& jid) {
  PostTask([this, jid] {
    if (m_pTunnels) m_pTunnels->CreateTunnel(jid);
  });
}

void CLobbyClient::OnStreamEvent(uint32_t stream, int32_t events, int32_t error) {
  (void)error;
  auto it = m_streams.find(stream);
  if (it == m_streams.end()) return;
  ITunnel& s = *it->second;
  // Close comes first and ends the call: open, read or write bits that arrive with it are dropped.
  if (events & kEventClose) {
    // The game thread finds the peer by its stream again: by then it may
    // be gone already, and a stream number is never reused.
    LobbyMessage m;
    m.id = 2;
    m.number = int32_t(stream);
    PostToGame(std::move(m));
    s.Close();
    m_pending.Forget(stream);
    m_streamJids.erase(stream);
    if (auto f = m_streamForget.find(stream); f != m_streamForget.end()) {
      f->second();
      m_streamForget.erase(f);
    }
    // Done last, since it frees the tunnel that s refers to.
    m_streams.erase(it);
    return;
  }
  // Makes the peer before the other bits are looked at, so an event with both open and read finds
  // it.
  if (events & kEventOpen) m_owner.OnTunnelOpened(stream, m_streamJids[stream], this);
  bool close = false;
  if (events & kEventRead)
    m_owner.WithPeerOfStream(stream, [&](CLobbyPeer* peer) {
      // Any outcome but kDrained ends the stream.
      if (peer && peer->ReadFrames(s) != ReadOutcome::kDrained) close = true;
    });
  if (events & kEventWrite) m_owner.WithPeerOfStream(stream, [&](CLobbyPeer* peer) { m_pending.Write(stream, s, peer); });
  // Put off until here because closing frees the tunnel, which the write step still uses, and so
  // that it happens outside the peer lock.
  if (close) OnStreamEvent(stream, kEventClose, 0);
}
