// Fuzzes the transport's packet reader and the session above it: a script of connect, disconnect and receive events from a few links, played on a host or a client.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <lua.hpp>

#include "framework/core/ProcessContext.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace {

// Plays the input as a script of link events against one session, pumping the session after each
// event so that it meets the state its predecessors left. The peers are stubs that total what is
// sent and never yield a packet; traffic reaches the session through the queue behind Service and
// leaves through ReceiveMessage. Bit 0 of the first byte makes the session a host or a client.
class Peer : public CTransportPeer {
 public:
  void Send(std::unique_ptr<CTransportPacket> packet, uint8_t) override { sent += packet->Size(); }
  CTransportPacket* Receive() override { return nullptr; }
  size_t PeekSize() const override { return 0; }
  void Disconnect() override {}
  void GetName(char* buffer, size_t size) const override {
    if (size != 0) buffer[0] = 0;
  }
  size_t sent = 0;
};

// The events live with the fuzzer, not in the back end: the session may
// replace or free its back end while it joins or closes.
class Backend : public CTransportBackend {
 public:
  explicit Backend(std::deque<CTransportEvent>& queue) : events(queue) {}
  void Join(int32_t, const char*) override {}
  bool IsConnected() const override { return true; }
  void Host(int32_t, const char*) override {}
  bool Service(CTransportEvent& event) override {
    if (events.empty()) return false;
    event = std::move(events.front());
    events.pop_front();
    return true;
  }
  void Close() override {}
  void SetOpen(bool) override {}
  std::deque<CTransportEvent>& events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Made for the first input and handed over with its closer; later inputs reuse it while it stays
  // set.
  if (vortan::LuaState() == nullptr) {
    lua_State* L = luaL_newstate();
    vortan::SetLuaState(L, lua_close);
  }
  // Peers and queue are declared before the session, so they are destroyed after it: event
  // pointers and the back end's queue reference stay valid through its teardown.
  Peer peers[3];
  std::deque<CTransportEvent> events;
  CMultiplayerSession session;
  session.Transport().SetBackend(std::make_unique<Backend>(events), DPWrapper::kDirect);
  vortan::sessions::NewEntry(1);
  vortan::sessions::SetString(1, "name", "127.0.0.1");
  vortan::sessions::SetString(1, "password", "");
  const bool host = (data[0] & 1) != 0;
  session.m_sLocalPlayerName = "Local";
  if (host) {
    session.m_sSessionName = "Game";
    session.m_bNameKnown = 1;
    session.Join(true);
    session.HostSession();
  } else {
    session.SelectSession(1, "");
    session.Join(false);
  }
  size_t pos = 1;
  // Each event has a five-byte header: kind, peer, channel and a length, low byte first. Fewer
  // than five bytes left end the script.
  while (size - pos >= 5) {
    const uint8_t kind = data[pos], peer = data[pos + 1] % 4, channel = data[pos + 2];
    const size_t length = size_t(data[pos + 3]) | size_t(data[pos + 4]) << 8;
    pos += 5;
    // A length of 300 with 40 bytes left takes 40, so pos never passes size and the subtraction
    // above cannot wrap.
    const size_t take = length < size - pos ? length : size - pos;
    CTransportEvent e;
    e.m_nKind = int32_t(kind % 4);
    e.m_pPeer = peer == 0 ? nullptr : &peers[peer - 1];
    e.m_nChannel = channel % 3;
    if (e.m_nKind == CTransportEvent::kReceive) {
      e.m_pPacket = std::make_unique<CTransportPacket>(data + pos, take, CTransportPacket::kReliable);
    }
    // The payload is skipped for the other kinds too, which keeps one layout for every event.
    pos += take;
    events.push_back(std::move(e));
    if (!host) {
      int32_t error = 0;
      if (session.ConnectSession(error)) {
        session.m_bCreatePlayerWanted = 1;
        int32_t result = 0;
        session.CreateLocalPlayer(result);
      }
    }
    session.Update();
    std::vector<uint8_t> packet;
    int32_t slot = 0;
    while (session.HasMessage() && session.ReceiveMessage(packet, slot)) {
    }
  }
  session.Close();
  return 0;
}
