// How a join over ENet on loopback ends: taken when both copies carry the program's identifier, refused when they differ, and failed (not connecting for ever) when the address does not resolve or nothing listens there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "net/session/ApplicationId.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "support/CoreLuaState.h"
#include "support/FreeUdpPort.h"

namespace vortan::testing {
namespace {

struct Outcome {
  bool connected = false;
  int32_t error = 0;
  long ms = 0;
};

// Polls the client's join to `address` as the connection screen does, once
// a frame, until it stops answering "still connecting" or `limitMs` pass.
Outcome Connect(CMultiplayerSession& client, CMultiplayerSession* host, const std::string& address, long limitMs) {
  client.EnumerateProviders();
  EXPECT_TRUE(client.SelectProvider(0));
  client.m_sLocalPlayerName = "Client";
  const int32_t entry = 1 + sessions::Length();
  sessions::NewEntry(entry);
  sessions::SetString(entry, "name", address);
  sessions::SetString(entry, "password", "");
  client.SelectSession(entry, "");
  EXPECT_TRUE(client.Join(false));
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  out.error = CMultiplayerSession::kConnectPending;
  while (out.error == CMultiplayerSession::kConnectPending && out.ms < limitMs) {
    out.connected = client.ConnectSession(out.error);
    if (out.connected) break;
    if (host != nullptr) host->Update();
    client.Update();
    usleep(3000);
    out.ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
  return out;
}

std::string Host(CMultiplayerSession& host, const uint8_t* id) {
  host.EnumerateProviders();
  EXPECT_TRUE(host.SelectProvider(0));
  if (id != nullptr) host.SetApplicationId(id);
  const uint16_t port = FreeLoopbackUdpPort();
  host.m_nHostPort = port;
  host.m_sSessionName = "Game";
  host.m_bNameKnown = 1;
  host.m_sLocalPlayerName = "Host";
  EXPECT_TRUE(host.Join(true));
  EXPECT_TRUE(host.HostSession());
  host.m_bCreatePlayerWanted = 1;
  int32_t result = 0;
  EXPECT_TRUE(host.CreateLocalPlayer(result));
  return "127.0.0.1:" + std::to_string(port);
}

TEST(SessionJoinOutcomes, TheHostTakesOnlyCopiesWithItsIdentifier) {
  ScopedCoreLuaState lua;
  std::array<uint8_t, 16> other = kApplicationId;
  other[7] ^= 0x10;
  const struct {
    const char* what;
    const uint8_t* client;
    bool connected;
  } cases[] = {
      {"same identifier", kApplicationId.data(), true},
      {"another identifier", other.data(), false},
      {"none set", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMultiplayerSession host, client;
    const std::string address = Host(host, kApplicationId.data());
    if (c.client != nullptr) client.SetApplicationId(c.client);
    const Outcome out = Connect(client, &host, address, 3000);
    EXPECT_EQ(out.connected, c.connected) << "error " << out.error;
    if (!c.connected) {
      EXPECT_EQ(out.error, CMultiplayerSession::kConnectFailed);
    }
    EXPECT_EQ(host.Transport().Records().size(), c.connected ? 2u : 1u);
    client.Close();
    host.Close();
  }
}

// A name that does not resolve fails at the next poll; a port nobody
// listens on fails once the connect time-out has passed (5 to 10 s), not
// never.
TEST(SessionJoinOutcomes, AnAddressThatCannotBeReachedEndsTheJoinWithAFailure) {
  ScopedCoreLuaState lua;
  {
    CMultiplayerSession client;
    const Outcome out = Connect(client, nullptr, "nosuch.invalid:4000", 2000);
    EXPECT_FALSE(out.connected);
    EXPECT_EQ(out.error, CMultiplayerSession::kConnectFailed);
    EXPECT_LT(out.ms, 1000);
    EXPECT_EQ(client.m_bSessionActive, 0);
  }
  {
    CMultiplayerSession client;
    const Outcome out = Connect(client, nullptr, "127.0.0.1:" + std::to_string(FreeLoopbackUdpPort()), 20000);
    EXPECT_FALSE(out.connected);
    EXPECT_EQ(out.error, CMultiplayerSession::kConnectFailed);
    EXPECT_GE(out.ms, 4500);
    EXPECT_LT(out.ms, 15000);
  }
}

}  // namespace
}  // namespace vortan::testing
