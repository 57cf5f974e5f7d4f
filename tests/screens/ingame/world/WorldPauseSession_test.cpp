// The pause packets over a real session: a client (a second session of the test's, joined over ENet on loopback) asks the host's world screen to pause, and the host's state comes back to it.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/LoopbackSessions.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

std::vector<uint8_t> Payload(const std::vector<uint8_t>& p) {
  return p.size() >= 3 ? std::vector<uint8_t>(p.begin() + 3, p.end()) : std::vector<uint8_t>();
}

TEST(WorldPauseOverSession, AClientsRequestPausesTheHostAndTheHostsStateComesBack) {
  WorldFixture f;
  SetClock(nullptr);  // the transport keeps real time
  CMultiplayerSession host, client;
  GameServices s;
  s.session = &host;
  s.handler = &f.handler;
  s.world = &f.world;
  s.queue = &f.queue;
  s.game = f.game.get();
  SetGameServicesForTest(&s);
  ASSERT_TRUE(JoinOverLoopback(host, client));
  f.world.InstallPauseReceivers(f.handler);
  const int32_t clientSlot = host.FindPlayerByName("Client");
  const int32_t clientId = host.GetPlayerId(clientSlot);
  auto deliver = [&](const std::vector<uint8_t>& payload) {
    ASSERT_TRUE(client.SendMessage("Host", 0, 'Q', 'R', payload.data(), uint32_t(payload.size())));
    const std::vector<std::vector<uint8_t>> got = ReceivedFrom(host, client, "Client", 300);
    ASSERT_EQ(got.size(), 1u);
    f.queue.DispatchPacket(std::span<const uint8_t>(got[0]), clientSlot);
  };

  // A request of the wrong size changes nothing.
  deliver({1, 1, 0});
  EXPECT_FALSE(f.world.m_bPaused);
  EXPECT_TRUE(ReceivedFrom(client, host, "Host", 100).empty());

  // Without the pausing permission, in a dialog or under the dialog lock
  // the host's pause stays as it is.
  f.game->m_sessionSettings.SetPermission(clientSlot, 4, false, false);
  deliver({1, 1});
  EXPECT_FALSE(f.world.m_bPaused);
  f.game->m_sessionSettings.SetPermission(clientSlot, 4, true, false);
  f.game->m_nInteractionMode = CMerGame::kModeDialog;
  deliver({1, 1});
  EXPECT_FALSE(f.world.m_bPaused);
  f.game->m_nInteractionMode = -1;
  f.game->m_bDialogLockHeld = 1;
  deliver({1, 1});
  EXPECT_FALSE(f.world.m_bPaused);
  f.game->m_bDialogLockHeld = 0;
  EXPECT_TRUE(ReceivedFrom(client, host, "Host", 100).empty());

  deliver({1, 1});
  EXPECT_TRUE(f.world.m_bPaused);
  EXPECT_TRUE(f.world.m_bPausedMarker);
  // The line names the client that asked.
  EXPECT_NE(f.world.m_coloredLines.back().name.find("Client"), std::string::npos);
  const std::vector<std::vector<uint8_t>> state = ReceivedFrom(client, host, "Host", 300);
  ASSERT_EQ(state.size(), 1u);
  ASSERT_GE(state[0].size(), 3u);
  EXPECT_EQ(state[0][1], 'Q');
  EXPECT_EQ(state[0][2], 'A');
  EXPECT_EQ(Payload(state[0]), (std::vector<uint8_t>{0, 1, uint8_t(clientId), uint8_t(clientId >> 8),
                                                      uint8_t(clientId >> 16), uint8_t(clientId >> 24), 1, 1, 0}));
  // Paused and held, the host refuses even a resume.
  f.world.m_bHardPaused = 1;
  deliver({1, 0});
  EXPECT_TRUE(f.world.m_bPaused);
  f.world.m_bHardPaused = 0;
  // A request for the state the host is in already sends nothing.
  deliver({1, 1});
  EXPECT_TRUE(f.world.m_bPaused);
  EXPECT_TRUE(ReceivedFrom(client, host, "Host", 100).empty());

  client.Close();
  host.Close();
  f.handler.SetReceiver('Q', 'A', {});
  f.handler.SetReceiver('Q', 'R', {});
}

}  // namespace
}  // namespace vortan::testing
