// Three sessions in one process over ENet on loopback: they meet, hold equal player lists, and a client that vanishes leaves one notice behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "support/CoreLuaState.h"
#include "support/LoopbackSessions.h"

namespace vortan::testing {
namespace {

// Builds one string per occupied slot, the id followed by the name, so id 2 with "Ana" gives
// "2Ana". Slots with an empty name are skipped, and sorting makes two sessions compare equal even
// when their slots are in a different order.
std::vector<std::string> Names(const CMultiplayerSession& s) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i)
    if (!s.GetPlayerName(i).empty()) names.push_back(std::to_string(s.GetPlayerId(i)) + s.GetPlayerName(i));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SessionOverENet, ThreeSessionsMeetExchangePacketsAndSeeALeaverGo) {
  ScopedCoreLuaState lua;
  CMultiplayerSession host, ana, bo;
  CMultiplayerSession* all[] = {&host, &ana, &bo};
  for (CMultiplayerSession* s : all) {
    s->EnumerateProviders();
    ASSERT_TRUE(s->SelectProvider(0));
  }
  const uint16_t port = FreeLoopbackUdpPort();
  host.m_nHostPort = port;
  host.m_sSessionName = "Game";
  host.m_bNameKnown = 1;
  host.m_sLocalPlayerName = "Host";
  ASSERT_TRUE(host.Join(true));
  ASSERT_TRUE(host.HostSession());
  host.m_bCreatePlayerWanted = 1;
  int32_t result = 0;
  ASSERT_TRUE(host.CreateLocalPlayer(result));
  // The clients' entry: the host's address (they share the one Lua list).
  const int32_t entry = 40;
  sessions::NewEntry(entry);
  sessions::SetString(entry, "name", "127.0.0.1:" + std::to_string(port));
  sessions::SetString(entry, "password", "");
  // All three sessions live on this one thread, so a session moves forward only when its Update is
  // called here; a join can't finish unless the host is driven along with the client.
  auto frame = [&] {
    for (CMultiplayerSession* s : all) s->Update();
    usleep(3000);
  };
  // The clients join one after the other, Ana first, because the list expected below ties id 2 to
  // Ana and id 3 to Bo.
  for (CMultiplayerSession* c : {&ana, &bo}) {
    c->m_sLocalPlayerName = c == &ana ? "Ana" : "Bo";
    c->SelectSession(entry, "");
    ASSERT_TRUE(c->Join(false));
    int32_t error = 0;
    bool connected = false;
    // ConnectSession is polled, not blocking: up to 600 rounds with a 3 ms sleep each, so at least
    // 1.8 s before giving up.
    for (int i = 0; i < 600 && !connected; ++i) {
      connected = c->ConnectSession(error);
      frame();
    }
    ASSERT_TRUE(connected) << c->m_sLocalPlayerName << " error " << error;
    c->m_bCreatePlayerWanted = 1;
    ASSERT_TRUE(c->CreateLocalPlayer(result));
  }
  const std::vector<std::string> expected = {"1Host", "2Ana", "3Bo"};
  // Stops as soon as all three lists match; after a time-out the separate checks below show which
  // session differs.
  for (int i = 0; i < 600 && (Names(host) != expected || Names(ana) != expected || Names(bo) != expected); ++i) frame();
  EXPECT_EQ(Names(host), expected);
  EXPECT_EQ(Names(ana), expected);
  EXPECT_EQ(Names(bo), expected);

  // Ana to Bo through the host's relay, the host to everybody.
  const uint8_t payload[] = {1, 2};
  ASSERT_TRUE(ana.SendMessage("Bo", 0, 'j', 'A', payload, 2));
  ASSERT_TRUE(host.SendMessage("", CMultiplayerSession::kSendToAll, 'T', 't', nullptr, 0));
  std::vector<uint8_t> packet;
  // Looks for the packet before running a frame, so one that has already arrived is found at once.
  // The match is left in the shared `packet`.
  auto wait = [&](CMultiplayerSession& s, const char* from, uint8_t kind, uint8_t subtype) {
    for (int i = 0; i < 600; ++i) {
      if (s.ReceiveMessageFrom(from, kind, subtype, packet)) return true;
      frame();
    }
    return false;
  };
  ASSERT_TRUE(wait(bo, "Ana", 'j', 'A'));
  // The payload follows a three-byte head: 0xFF, the kind and the subtype.
  EXPECT_EQ(packet, (std::vector<uint8_t>{0xFF, 'j', 'A', 1, 2}));
  EXPECT_TRUE(wait(ana, "Host", 'T', 't'));
  EXPECT_TRUE(wait(bo, "Host", 'T', 't'));

  // Bo vanishes without a word: the others drop its slot, one notice each.
  bo.Transport().SetBackend(nullptr, DPWrapper::kNoBackend);
  const std::vector<std::string> left = {"1Host", "2Ana"};
  // Only the two remaining sessions are driven from here on.
  for (int i = 0; i < 600 && (Names(host) != left || Names(ana) != left); ++i) {
    host.Update();
    ana.Update();
    usleep(3000);
  }
  EXPECT_EQ(Names(host), left);
  EXPECT_EQ(Names(ana), left);
  // Empties the whole queue instead of stopping at the first match, so a repeated notice would
  // raise the count to 2. A notice has slot -1 and first byte 2; the 'B' after it picks out Bo's.
  for (CMultiplayerSession* s : {&host, &ana}) {
    int notices = 0;
    int32_t slot = 0;
    while (s->HasMessage() && s->ReceiveMessage(packet, slot)) notices += slot == -1 && packet[0] == 2 && packet[1] == 'B';
    EXPECT_EQ(notices, 1);
  }
  bo.m_bSessionActive = 0;
  ana.Close();
  host.Close();
}

}  // namespace
}  // namespace vortan::testing
