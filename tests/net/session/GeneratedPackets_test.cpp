// The generator's control, game-header and chat packets played into a session over a scripted back end: the bytes
// written apart from the engine's code join, name, relay, refuse and remove players as their scripts mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "support/CoreLuaState.h"
#include "support/FakeTransport.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

class ScriptApp : public TestAppHost {
 public:
  void OnSessionNotice(std::string& a, std::string& b, std::string& c) override {
    a = "opened", b = "second", c = "has left the game";
  }
  void OnPlayerJoined(int32_t id, const std::string& name) override { joined.push_back(std::to_string(id) + name); }
  void OnPlayerLeft(int32_t id, const std::string& name) override { left.push_back(std::to_string(id) + name); }
  std::vector<std::string> joined, left;
};

struct Played {
  std::vector<std::string> received;  // "<sender name>:<bytes as hex>"
  bool active = false;
  int32_t localId = 0, players = 0, connectError = 0;
};

// A back end whose events live with the test: the session frees its back
// end when it closes (the host gone, a refusal), in the middle of a script.
class ScriptBackend : public CTransportBackend {
 public:
  explicit ScriptBackend(std::deque<CTransportEvent>& queue) : m_events(queue) {}
  void Join(int32_t, const char*) override {}
  bool IsConnected() const override { return true; }
  void Host(int32_t, const char*) override {}
  bool Service(CTransportEvent& event) override {
    if (m_events.empty()) return false;
    event = std::move(m_events.front());
    m_events.pop_front();
    return true;
  }
  void Close() override {}
  void SetOpen(bool) override {}

 private:
  std::deque<CTransportEvent>& m_events;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Plays one event script ([u8 role] then [u8 kind][u8 peer][u8 channel]
// [u16 size][bytes] records; peer 0 the back end itself) the way a program
// would: a client polls its connection and makes its player once accepted.
Played Play(const std::vector<uint8_t>& script, ScriptApp& /*the installed host that takes the session's calls*/) {
  Played out;
  FakePeer peers[3];
  std::deque<CTransportEvent> events;
  CMultiplayerSession session;
  session.Transport().SetBackend(std::make_unique<ScriptBackend>(events), DPWrapper::kDirect);
  sessions::NewEntry(1);
  sessions::SetString(1, "name", "127.0.0.1");
  sessions::SetString(1, "password", "");
  const bool host = !script.empty() && script[0] == 1;
  session.m_sLocalPlayerName = "Local";
  if (host) {
    session.m_sSessionName = "Game";
    session.m_bNameKnown = 1;
    EXPECT_TRUE(session.Join(true));
    EXPECT_TRUE(session.HostSession());
    // The host's own player is 1, as a hosting program's is.
    session.m_bCreatePlayerWanted = 1;
    int32_t result = 0;
    EXPECT_TRUE(session.CreateLocalPlayer(result));
  } else {
    session.SelectSession(1, "");
    EXPECT_TRUE(session.Join(false));
  }
  bool made = false;
  size_t pos = 1;
  while (script.size() - pos >= 5) {
    const uint8_t kind = script[pos], peer = script[pos + 1], channel = script[pos + 2];
    const size_t length = size_t(script[pos + 3]) | size_t(script[pos + 4]) << 8;
    pos += 5;
    EXPECT_LE(length, script.size() - pos);
    EXPECT_LE(peer, 3);
    CTransportEvent e;
    e.m_nKind = kind;
    e.m_pPeer = peer == 0 ? nullptr : &peers[peer - 1];
    e.m_nChannel = channel;
    if (kind == CTransportEvent::kReceive)
      e.m_pPacket = std::make_unique<CTransportPacket>(script.data() + pos, length, CTransportPacket::kReliable);
    events.push_back(std::move(e));
    pos += length;
    if (!host && !made) {
      if (session.ConnectSession(out.connectError)) {
        session.m_bCreatePlayerWanted = 1;
        int32_t result = 0;
        made = session.CreateLocalPlayer(result);
      } else if (out.connectError != CMultiplayerSession::kConnectPending) {
        // Refused: the program gives up, as its connection screen does.
        session.Close();
        break;
      }
    }
    session.Update();
    std::vector<uint8_t> packet;
    int32_t slot = 0;
    while (session.HasMessage() && session.ReceiveMessage(packet, slot))
      out.received.push_back((slot < 0 ? std::string("notice") : session.GetPlayerName(slot)) + ":" + Hex(packet));
    if (!host && made && out.localId == 0) out.localId = session.m_nLocalPlayerId;
  }
  EXPECT_TRUE(pos == script.size() || out.connectError != 0) << "a record runs past the script's end";
  out.active = session.m_bSessionActive != 0;
  out.players = session.m_nPlayerCount;
  session.Close();
  return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedPackets, TheGeneratorsEventScriptsJoinRelayRefuseAndRemovePlayers) {
  ScopedCoreLuaState lua;
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"transport-seeds", dir.str()}), 0);
  {
    SCOPED_TRACE("host_join");
    ScriptApp app;
    const Played p = Play(ReadFile(dir.str() + "/host_join"), app);
    // Ana is named by its create packet; its game packet to the host
    // arrives in its slot, the one to the unknown player 3 nowhere; its
    // type 10 for its own ID takes it out with one notice.
    EXPECT_EQ(app.joined, (std::vector<std::string>{"1Local", "2Ana"}));
    EXPECT_EQ(app.left, (std::vector<std::string>{"2Ana"}));
    ASSERT_EQ(p.received.size(), 2u);
    EXPECT_EQ(p.received[0], "Ana:ff436a");
    EXPECT_EQ(p.received[1].rfind("notice:03416e61", 0), 0u) << p.received[1];
    EXPECT_TRUE(p.active);
    EXPECT_EQ(p.players, 1);
  }
  {
    SCOPED_TRACE("host_forged");
    ScriptApp app;
    const Played p = Play(ReadFile(dir.str() + "/host_forged"), app);
    // A packet claiming player 5 from the link of player 2 is dropped.
    EXPECT_TRUE(p.received.empty());
    EXPECT_EQ(app.joined, (std::vector<std::string>{"1Local"}));
  }
  {
    SCOPED_TRACE("client_join");
    ScriptApp app;
    const Played p = Play(ReadFile(dir.str() + "/client_join"), app);
    // Accepted as player 2 by the host's list, the host's game packet is
    // read, a refusal from another link and the back end's late one change
    // nothing, and the host's type 10 for itself ends the session.
    EXPECT_EQ(p.localId, 2);
    ASSERT_EQ(p.received.size(), 1u);
    EXPECT_EQ(p.received[0], "Host:ff4d5300000000");
    EXPECT_NE(std::find(app.joined.begin(), app.joined.end(), "2Local"), app.joined.end());
    EXPECT_EQ(app.joined.back(), "1Host");
    EXPECT_FALSE(p.active);
    EXPECT_EQ(app.sessionLeavings, 1);
  }
  {
    SCOPED_TRACE("client_refused");
    ScriptApp app;
    const Played p = Play(ReadFile(dir.str() + "/client_refused"), app);
    EXPECT_EQ(p.localId, 0);
    EXPECT_EQ(p.connectError, CMultiplayerSession::kConnectFailed);
    EXPECT_FALSE(p.active);
    EXPECT_TRUE(app.joined.empty());
  }
}

}  // namespace
}  // namespace vortan::testing
