// The lobby's tunnels: reliable ICE streams over libnice and their signalling IQs.
#include "net/lobby/LobbyTunnels.h"

#include <nice/agent.h>
#include <strophe.h>

#include <cstring>
#include <deque>
#include <vector>

#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyNames.h"

using namespace vortan::lobby;

// One tunnel: a reliable libnice agent with one stream of one component.
// Received bytes wait in `m_in` until the framing reads them.
class CLobbyTunnels::Tunnel : public ITunnel {
 public:
  // Only stores its arguments; the agent is made in Start, which can fail. The owner is held by
  // reference and must outlive the tunnel.
  Tunnel(CLobbyTunnels& owner, uint32_t stream, std::string jid, uint32_t sid, bool controlling)
      : m_nStream(stream), m_owner(owner), m_sJid(std::move(jid)), m_nSid(sid), m_bControlling(controlling) {}
  // Also releases the agent of a tunnel whose Start failed halfway.
  ~Tunnel() override { Close(); }

  // Prepares the agent and begins gathering; true means only that gathering began. The rest
  // follows in callbacks: OnGathered sends our description, SetRemote supplies the other side's,
  // and OnState reports the tunnel open.
  bool Start() {
    const LobbySettings& s = m_owner.m_settings;
    // The agent is tied to the owner's private context, so its timers and sockets are served when
    // CLobbyTunnels::Iterate runs that context.
    m_pAgent = nice_agent_new_reliable(m_owner.m_pContext, NICE_COMPATIBILITY_RFC5245);
    if (m_pAgent == nullptr) return false;
    g_object_set(m_pAgent, "controlling-mode", m_bControlling ? TRUE : FALSE, "upnp", FALSE, "ice-tcp", FALSE,
                 "force-relay", s.forceRelay ? TRUE : FALSE, nullptr);
    // A STUN server on this machine's loopback can tell no outside address;
    // asking it only delays gathering until the binding times out.
    const std::string& h = s.serverHost;
    if (!(h.rfind("127.", 0) == 0 || h == "::1" || h == "localhost"))
      g_object_set(m_pAgent, "stun-server", h.c_str(), "stun-server-port", guint(kRelayPort), nullptr);
    // Adding a local address confines gathering to it; with none added libnice looks up the
    // machine's addresses itself.
    if (!s.tunnelAddress.empty()) {
      NiceAddress a;
      nice_address_init(&a);
      if (nice_address_set_from_string(&a, s.tunnelAddress.c_str())) nice_agent_add_local_address(m_pAgent, &a);
    }
    // The stream has a single component, which is the 1 in every later call. libnice numbers
    // streams from 1, so 0 means failure.
    m_nNiceStream = nice_agent_add_stream(m_pAgent, 1);
    if (m_nNiceStream == 0) return false;
    // The relay account's name may hold an '@'; TURN takes it as it stands.
    nice_agent_set_relay_info(m_pAgent, m_nNiceStream, 1, s.serverHost.c_str(), kRelayPort, s.relayUser.c_str(),
                              s.relayPassword.c_str(), NICE_RELAY_TYPE_TURN_UDP);
    // A second call adds a relay beside the first, so TURN over TCP is available as well as over
    // UDP.
    nice_agent_set_relay_info(m_pAgent, m_nNiceStream, 1, s.serverHost.c_str(), kRelayPort, s.relayUser.c_str(),
                              s.relayPassword.c_str(), NICE_RELAY_TYPE_TURN_TCP);
    // The handlers and the receive callback are attached before gathering starts. Missing the
    // gathering-done signal would mean that no offer or answer is ever sent.
    g_signal_connect(m_pAgent, "candidate-gathering-done", G_CALLBACK(&Tunnel::OnGathered), this);
    g_signal_connect(m_pAgent, "component-state-changed", G_CALLBACK(&Tunnel::OnState), this);
    g_signal_connect(m_pAgent, "reliable-transport-writable", G_CALLBACK(&Tunnel::OnWritable), this);
    nice_agent_attach_recv(m_pAgent, m_nNiceStream, 1, m_owner.m_pContext, &Tunnel::OnReceive, this);
    return nice_agent_gather_candidates(m_pAgent, m_nNiceStream) != FALSE;
  }

  // Copes with both orders of arrival. An answer finds gathering done, since our offer goes out
  // only then; an offer can arrive while the new tunnel is still gathering and then waits in
  // m_sRemote for OnGathered.
  void SetRemote(const std::string& sdp) {
    if (m_pAgent == nullptr) return;
    if (m_bGathered) {
      nice_agent_parse_remote_sdp(m_pAgent, sdp.c_str());
    } else {
      m_sRemote = sdp;  // applied once our own candidates are there
    }
  }

  StreamResult Read(uint8_t* buffer, size_t size, size_t& read) override {
    // Gives what is there, up to size: with 10 bytes waiting and 8 asked for, 8 are copied and 2
    // stay for the next call.
    read = std::min(size, m_in.size());
    std::copy_n(m_in.begin(), read, buffer);
    m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(read));
    // Bytes received before the close are still handed out; the end is reported only once the
    // buffer is empty.
    if (read > 0) return kStreamSuccess;
    return m_bClosed ? kStreamEnd : kStreamBlock;
  }
  StreamResult Write(const uint8_t* bytes, size_t size, size_t& written) override {
    written = 0;
    if (m_bClosed || m_pAgent == nullptr) return kStreamError;
    if (size == 0) return kStreamSuccess;
    // At most 1 MiB is offered at a time, which also keeps the length within guint. The agent may
    // take less than it is offered.
    const gint n = nice_agent_send(m_pAgent, m_nNiceStream, 1, guint(std::min<size_t>(size, 1 << 20)),
                                   reinterpret_cast<const gchar*>(bytes));
    // A negative answer, as when the transport has no room, counts as blocked with nothing
    // written, so the caller keeps the bytes for a later write event. A failed connection is
    // reported by OnState instead.
    if (n < 0) return kStreamBlock;
    written = size_t(n);
    // A partial write reports a block, and written tells the caller where the unsent rest begins.
    return written < size ? kStreamBlock : kStreamSuccess;
  }
  bool IsOpen() const override { return m_bOpen; }
  void Close() override {
    // Set first and never cleared: from here on writes fail and reads end once the buffer is
    // drained. A second Close, such as the destructor's after an explicit one, finds no agent and
    // does nothing more.
    m_bClosed = true;
    if (m_pAgent != nullptr) {
      // The callbacks hold a raw pointer to this tunnel, so signals and the receive function are
      // detached before the agent is let go; otherwise a late event could reach a destroyed
      // object.
      g_signal_handlers_disconnect_by_data(m_pAgent, this);
      nice_agent_attach_recv(m_pAgent, m_nNiceStream, 1, m_owner.m_pContext, nullptr, nullptr);
      nice_agent_remove_stream(m_pAgent, m_nNiceStream);
      g_object_unref(m_pAgent);
      m_pAgent = nullptr;
    }
  }

  uint32_t m_nStream;

 private:
  // Sends the whole local description in one signal once all candidates are known, so candidates
  // never travel singly. The controlling side makes the offer, the accepting side the answer.
  static void OnGathered(NiceAgent*, guint, gpointer self) {
    auto* t = static_cast<Tunnel*>(self);
    t->m_bGathered = true;
    gchar* sdp = nice_agent_generate_local_sdp(t->m_pAgent);
    t->m_owner.SendSignal(t->m_sJid, t->m_nSid, t->m_bControlling ? "offer" : "answer", sdp ? sdp : "");
    g_free(sdp);
    // A description that came in during gathering is applied now and cleared.
    if (!t->m_sRemote.empty()) {
      nice_agent_parse_remote_sdp(t->m_pAgent, t->m_sRemote.c_str());
      t->m_sRemote.clear();
    }
  }
  static void OnState(NiceAgent*, guint, guint, guint state, gpointer self) {
    auto* t = static_cast<Tunnel*>(self);
    t->m_owner.m_client.LogLine("Tunnel " + std::to_string(t->m_nStream) + " state " + std::to_string(state));
    // The component can become READY more than once, but m_bOpen lets the open event out a single
    // time. Read and write are posted along with it, so transfer can start without waiting for
    // another event.
    if (state == NICE_COMPONENT_STATE_READY && !t->m_bOpen) {
      t->m_bOpen = true;
      t->m_owner.m_client.PostStreamEvent(t->m_nStream, kEventOpen | kEventRead | kEventWrite, 0);
    } else if (state == NICE_COMPONENT_STATE_FAILED) {
      // Only the event is posted; the agent is still emitting its signal here, so the tunnel is
      // not torn down inside the callback.
      t->m_owner.m_client.PostStreamEvent(t->m_nStream, kEventClose, 0);
    }
  }
  static void OnWritable(NiceAgent*, guint, guint, gpointer self) {
    auto* t = static_cast<Tunnel*>(self);
    t->m_owner.m_client.LogLine("Tunnel " + std::to_string(t->m_nStream) + " writable");
    t->m_owner.m_client.PostStreamEvent(t->m_nStream, kEventWrite, 0);
  }
  static void OnReceive(NiceAgent*, guint, guint, guint len, gchar* buf, gpointer self) {
    auto* t = static_cast<Tunnel*>(self);
    // The buffer belongs to libnice and is valid during this callback only, so the bytes are
    // copied before the read event is posted.
    t->m_in.insert(t->m_in.end(), reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf) + len);
    t->m_owner.m_client.PostStreamEvent(t->m_nStream, kEventRead, 0);
  }

  CLobbyTunnels& m_owner;
  std::string m_sJid;
  uint32_t m_nSid;
  bool m_bControlling;
  NiceAgent* m_pAgent = nullptr;
  guint m_nNiceStream = 0;
  bool m_bGathered = false, m_bOpen = false, m_bClosed = false;
  // The other side's description while our gathering runs; empty when none waits.
  std::string m_sRemote;
  std::deque<uint8_t> m_in;
};

// A context of its own rather than GLib's default one, so tunnel events run only where this class
// iterates it.
CLobbyTunnels::CLobbyTunnels(CLobbyClient& client) : m_client(client) { m_pContext = g_main_context_new(); }

CLobbyTunnels::~CLobbyTunnels() {
  // The client's stream map owns the tunnels and is emptied first.
  if (m_pContext) {
    // Lets sources left by the closed agents run out before the context is released.
    while (g_main_context_iteration(m_pContext, FALSE)) {
    }
    g_main_context_unref(m_pContext);
  }
}

void CLobbyTunnels::Configure(const LobbySettings& settings) { m_settings = settings; }

void CLobbyTunnels::Iterate() {
  // At most 64 rounds per call, so steady traffic cannot hold the lobby thread here; it stops
  // earlier when nothing is ready.
  for (int i = 0; i < 64 && g_main_context_iteration(m_pContext, FALSE); ++i) {
  }
}

// Shared by both directions: CreateTunnel makes the controlling side, OnSignal the accepting one.
// The client gets ownership, and the returned pointer is good only while its stream map keeps the
// tunnel.
CLobbyTunnels::Tunnel* CLobbyTunnels::Make(const std::string& jid, bool controlling, uint32_t sid) {
  // The number is used up even when Start fails, so it never names a second tunnel.
  const uint32_t stream = m_nNextStream++;
  auto tunnel = std::make_unique<Tunnel>(*this, stream, jid, sid, controlling);
  Tunnel* raw = tunnel.get();
  // On failure the unique_ptr destroys the tunnel, and neither map has been touched yet.
  if (!raw->Start()) return nullptr;
  m_sessions[{jid, sid}] = stream;
  m_tunnels[stream] = raw;
  // The callback removes both entries of the stream, so no raw pointer to a destroyed tunnel stays
  // in m_tunnels. The sessions are searched by value, because on the accepting side the sid is the
  // peer's number and can differ from the stream's.
  m_client.AttachStream(stream, std::move(tunnel), jid, [this, stream] {
    m_tunnels.erase(stream);
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
      if (it->second == stream) {
        m_sessions.erase(it);
        break;
      }
  });
  return raw;
}

void CLobbyTunnels::CreateTunnel(const std::string& jid) {
  // The session number is our stream's, unique for this client.
  Make(jid, true, m_nNextStream);
}

// Builds an IQ of type set with one tunnel element, the description being its text. Adding a child
// takes a reference of its own, hence the release after each add; the finished IQ is left to the
// client's Send.
void CLobbyTunnels::SendSignal(const std::string& to, uint32_t sid, const char* action, const std::string& sdp) {
  xmpp_ctx_t* ctx = m_client.Context();
  if (ctx == nullptr) return;
  const std::string id = m_client.NextId();
  xmpp_stanza_t* iq = xmpp_iq_new(ctx, "set", id.c_str());
  xmpp_stanza_set_to(iq, to.c_str());
  xmpp_stanza_t* t = xmpp_stanza_new(ctx);
  xmpp_stanza_set_name(t, "tunnel");
  xmpp_stanza_set_ns(t, kTunnelNs);
  xmpp_stanza_set_attribute(t, "sid", std::to_string(sid).c_str());
  xmpp_stanza_set_attribute(t, "action", action);
  xmpp_stanza_t* text = xmpp_stanza_new(ctx);
  xmpp_stanza_set_text(text, sdp.c_str());
  xmpp_stanza_add_child(t, text);
  xmpp_stanza_release(text);
  xmpp_stanza_add_child(iq, t);
  xmpp_stanza_release(t);
  m_client.Send(iq);
}

void CLobbyTunnels::OnSignal(xmpp_stanza_t* stanza) {
  xmpp_stanza_t* t = xmpp_stanza_get_child_by_ns(stanza, kTunnelNs);
  const char* from = xmpp_stanza_get_from(stanza);
  const char* id = xmpp_stanza_get_id(stanza);
  xmpp_ctx_t* ctx = m_client.Context();
  // Without a sender there is nobody to answer, and without a context no stanza can be built.
  if (from == nullptr || ctx == nullptr) return;
  const char* type = xmpp_stanza_get_type(stanza);
  if (t == nullptr) {
    // Not ours: every request needs an answer; this one is an error.
    if (type && std::strcmp(type, "result") != 0 && std::strcmp(type, "error") != 0) {
      xmpp_stanza_t* reply = xmpp_iq_new(ctx, "error", id ? id : "");
      xmpp_stanza_set_to(reply, from);
      m_client.Send(reply);
    }
    return;
  }
  const char* sidText = xmpp_stanza_get_attribute(t, "sid");
  const char* action = xmpp_stanza_get_attribute(t, "action");
  // libstrophe allocates this text, so it is copied and then freed with the context's own
  // function.
  char* sdpText = xmpp_stanza_get_text(t);
  const std::string sdp = sdpText ? sdpText : "";
  if (sdpText) xmpp_free(ctx, sdpText);
  char* end = nullptr;
  const unsigned long sid = sidText ? std::strtoul(sidText, &end, 10) : 0;
  // The sid must be a whole decimal number from 1 to 4294967295: "12" passes, while "12a" stops at
  // the letter and "0" or an empty text gives 0, and all three are refused.
  const bool valid = action != nullptr && sidText != nullptr && end != nullptr && *end == '\0' && sid > 0 &&
                     sid <= 0xFFFFFFFFul;
  bool accepted = false;
  if (valid && std::strcmp(action, "offer") == 0) {
    // Only an occupant of the room this machine hosts may open a tunnel.
    std::string real;
    // An offer repeating a sender and sid already in use is refused too, so it cannot replace the
    // running session's entry.
    if (m_client.IsHosting() && m_client.IsOccupant(from, real) && m_sessions.count({from, uint32_t(sid)}) == 0) {
      // When the tunnel cannot start, accepted stays false and the sender gets an error.
      if (Tunnel* tunnel = Make(from, false, uint32_t(sid))) {
        tunnel->SetRemote(sdp);
        m_client.OnTunnelAccepted(from);
        accepted = true;
      }
    } else {
      m_client.CountRefusedTunnel();
      m_client.LogLine(std::string("Tunnel refused: ") + from);
    }
  } else if (valid && std::strcmp(action, "answer") == 0) {
    // An answer counts only from the JID the offer went to and with the same sid; otherwise it
    // gets an error and changes nothing.
    auto it = m_sessions.find({from, uint32_t(sid)});
    if (it != m_sessions.end() && m_tunnels.count(it->second)) {
      m_tunnels[it->second]->SetRemote(sdp);
      accepted = true;
    }
  }
  // This only acknowledges the signal under its own id. Our description for an accepted offer
  // follows in a separate IQ when gathering is done.
  xmpp_stanza_t* reply = xmpp_iq_new(ctx, accepted ? "result" : "error", id ? id : "");
  xmpp_stanza_set_to(reply, from);
  m_client.Send(reply);
}
