// The dialog lock: the host's grants and refusals, a client's polled request, the release, the countdown and the watchdog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionPlayers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/QuietWorldScreen.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Ana (player 1, host, slot 0), Bo (2, slot 1), Cy (3, slot 2), seen from
// Ana or from Bo.
struct LockWorld {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
  GameServices services;
  explicit LockWorld(bool host = true) {
    JoinTestPlayers(session, host);
    services.session = &session;
    services.handler = &handler;
    services.queue = &queue;
    services.game = &game;
    SetGameServicesForTest(&services);
    game.m_sessionSettings.Reset();
  }
  ~LockWorld() { SetGameServicesForTest(nullptr); }
  LockWorld(const LockWorld&) = delete;
  LockWorld& operator=(const LockWorld&) = delete;
  bool Receive(int32_t slot, Bytes b) { return handler.Dispatch(slot, b.data(), b.size()); }
  void Arrive(int32_t slot, Bytes bytes) {
    CPlayerPacket p;
    p.m_nSender = session.GetPlayerId(slot);
    p.m_nReceiver = session.m_nLocalPlayerId;
    p.m_bytes = std::move(bytes);
    session.Queue(slot).m_received.push_back(std::move(p));
  }
  std::vector<Bytes> Out(int32_t slot) {
    std::vector<Bytes> out;
    for (const auto& p : session.Queue(slot).m_outgoing) out.push_back(p.m_bytes);
    return out;
  }
  void ClearOut() {
    for (int32_t s = 0; s < 3; ++s) session.Queue(s).m_outgoing.clear();
  }
};

TEST(DialogLock, TheHostsReceiverGrantsRefusesAndChecksThePermission) {
  const struct {
    const char* name;
    uint8_t kind;
    bool dialogPermission;
    uint32_t heldBy;  // 0: free
    uint8_t answer;
  } cases[] = {
      {"kind 1 without permission 2", 1, false, 0, 3},
      {"kind 0 without permission 2", 0, false, 0, 1},
      {"kind 1 with permission 2", 1, true, 0, 1},
      {"held by another", 0, true, 3, 0},
      {"held, no permission", 1, false, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockWorld w;
    w.game.m_sessionSettings.m_slotPermissions[1].Set(2, c.dialogPermission);
    if (c.heldBy != 0) {
      w.game.m_bDialogLockHeld = 1;
      w.game.m_nDialogLockOwner = c.heldBy;
    }
    EXPECT_TRUE(w.Receive(1, {0xFF, 'D', 'R', c.kind}));
    EXPECT_EQ(w.Out(1), (std::vector<Bytes>{{0xFF, 'D', 'r', c.answer}}));
    EXPECT_EQ(w.game.m_bDialogLockHeld, c.answer == 1 || c.heldBy != 0);
    EXPECT_EQ(w.game.m_nDialogLockOwner, c.answer == 1 ? 2u : c.heldBy);
  }
  // Busy in a blocking wait, paused, or talking itself: refused.
  LockWorld w;
  QuietWorldScreen world;
  w.services.world = &world;
  SetGameServicesForTest(&w.services);  // the services are taken as a copy
  w.handler.m_bServicingRequests = 1;
  w.Receive(1, {0xFF, 'D', 'R', 0});
  w.handler.m_bServicingRequests = 0;
  world.m_bPaused = true;
  w.Receive(2, {0xFF, 'D', 'R', 0});
  EXPECT_EQ(w.handler.RequestDialogLock(0), 0);
  world.m_bPaused = false;
  w.game.m_nInteractionMode = CMerGame::kModeDialog;
  w.Receive(2, {0xFF, 'D', 'R', 0});
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{{0xFF, 'D', 'r', 0}}));
  EXPECT_EQ(w.Out(2), (std::vector<Bytes>{{0xFF, 'D', 'r', 0}, {0xFF, 'D', 'r', 0}}));
  EXPECT_EQ(w.game.m_bDialogLockHeld, 0);
}

TEST(DialogLock, TheHostAsksForItselfAtOnce) {
  LockWorld w;
  EXPECT_EQ(w.handler.RequestDialogLock(1), 1);
  EXPECT_EQ(w.game.m_nDialogLockOwner, 1u);
  EXPECT_EQ(w.handler.m_nDialogLockCountdown, 5);
  EXPECT_EQ(w.handler.RequestDialogLock(1), 3);  // now held
  EXPECT_EQ(w.handler.m_bDialogLockPending, 0);
  // Another player's lock is 3 to the host, 0 from the host's receiver.
  w.game.m_nDialogLockOwner = 3;
  EXPECT_EQ(w.handler.RequestDialogLock(0), 3);
  w.game.m_bDialogLockHeld = 0;
  w.game.m_nInteractionMode = CMerGame::kModeWatchedDialog;
  EXPECT_EQ(w.handler.RequestDialogLock(0), 0);
  CNetMessageHandler alone;
  alone.m_bDialogLockPending = 1;
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(alone.RequestDialogLock(0), 0);
  EXPECT_EQ(alone.m_bDialogLockPending, 0);
  SetGameServicesForTest(&w.services);
}

// A client asks once, answers 2 while it waits, and takes the host's answer
// whether the dispatch stored it or it still waits in the host's queue.
TEST(DialogLock, AClientPollsUntilTheHostAnswers) {
  for (const bool dispatched : {true, false}) {
    SCOPED_TRACE(dispatched ? "dispatched" : "queued");
    LockWorld w(false);
    EXPECT_EQ(w.handler.RequestDialogLock(1), 2);
    EXPECT_EQ(w.Out(0), (std::vector<Bytes>{{0xFF, 'D', 'R', 1}}));
    EXPECT_EQ(w.handler.RequestDialogLock(1), 2);
    EXPECT_EQ(w.Out(0).size(), 1u);  // asked once
    if (dispatched) {
      EXPECT_TRUE(w.Receive(0, {0xFF, 'D', 'r', 3}));
      EXPECT_EQ(w.handler.m_nDialogLockCountdown, 5);
    } else {
      w.Arrive(0, {0xFF, 'D', 'r', 3});
    }
    EXPECT_EQ(w.handler.RequestDialogLock(1), 3);
    EXPECT_EQ(w.handler.m_bDialogLockPending, 0);
    EXPECT_EQ(w.handler.m_bDialogLockAnswered, 0);
  }
}

// Only the host answers, checks and (on the host) takes back the lock.
TEST(DialogLock, ForgedAnswersChecksAndReleasesAreIgnored) {
  LockWorld client(false);
  client.handler.RequestDialogLock(0);
  EXPECT_FALSE(client.Receive(2, {0xFF, 'D', 'r', 1}));
  EXPECT_EQ(client.handler.m_bDialogLockAnswered, 0);
  EXPECT_EQ(client.handler.RequestDialogLock(0), 2);
  client.ClearOut();
  EXPECT_FALSE(client.Receive(2, {0xFF, 'D', 'K'}));
  EXPECT_TRUE(client.Out(0).empty());  // nothing given back

  LockWorld host;
  host.game.m_bDialogLockHeld = 1;
  host.game.m_nDialogLockOwner = 2;
  EXPECT_TRUE(host.Receive(2, {0xFF, 'D', 'C', 1}));  // Cy does not own it
  EXPECT_EQ(host.game.m_bDialogLockHeld, 1);
  EXPECT_TRUE(host.Receive(1, {0xFF, 'D', 'C', 1}));
  EXPECT_EQ(host.game.m_bDialogLockHeld, 0);
  EXPECT_EQ(host.game.m_nDialogLockOwner, 0u);
}

// A grant nobody collects goes back after the sixth dispatch pass.
TEST(DialogLock, AnUncollectedGrantIsGivenBackAfterSixPasses) {
  LockWorld w(false);
  w.handler.RequestDialogLock(0);
  w.Receive(0, {0xFF, 'D', 'r', 1});
  w.ClearOut();
  for (int pass = 1; pass <= 5; ++pass) w.queue.DispatchIncoming();
  EXPECT_TRUE(w.Out(0).empty());
  EXPECT_EQ(w.handler.m_bDialogLockPending, 1);
  w.queue.DispatchIncoming();
  EXPECT_EQ(w.Out(0), (std::vector<Bytes>{{0xFF, 'D', 'C', 1}}));
  EXPECT_EQ(w.handler.m_bDialogLockPending, 0);
  EXPECT_EQ(w.handler.m_bDialogLockAnswered, 0);
}

TEST(DialogLock, TheWatchdogAsksTheOwnerEveryThirtyFramesAndClearsAVanishedOne) {
  LockWorld w;
  w.game.m_bDialogLockHeld = 1;
  w.game.m_nDialogLockOwner = 2;
  for (int frame = 1; frame < 30; ++frame) w.handler.StepDialogLockWatchdog();
  EXPECT_TRUE(w.Out(1).empty());
  w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{{0xFF, 'D', 'K'}}));
  EXPECT_EQ(w.game.m_nDialogLockCounter, 0u);
  // While the host talks itself the counter stays at 0.
  w.game.m_nInteractionMode = CMerGame::kModeDialog;
  for (int frame = 0; frame < 40; ++frame) w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.Out(1).size(), 1u);
  w.game.m_nInteractionMode = CMerGame::kModeNormal;
  w.session.RemovePlayer(2, true);
  for (int frame = 0; frame < 30; ++frame) w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.game.m_bDialogLockHeld, 0);
}

// The host is an owner too: its own lock outlives its dialog until the
// watchdog's thirtieth frame out of a dialog gives it back; while it talks
// the lock stays.
TEST(DialogLock, TheWatchdogGivesTheHostsOwnLockBackOutOfADialog) {
  LockWorld w;
  ASSERT_EQ(w.handler.RequestDialogLock(0), 1);
  w.handler.ClearDialogLockRequest();  // collected: the dialog started
  w.game.m_nInteractionMode = CMerGame::kModeDialog;
  for (int frame = 0; frame < 40; ++frame) w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.game.m_bDialogLockHeld, 1);
  w.game.m_nInteractionMode = CMerGame::kModeNormal;
  for (int frame = 1; frame < 30; ++frame) w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.game.m_bDialogLockHeld, 1);
  EXPECT_EQ(w.handler.RequestDialogLock(0), 3);
  w.handler.StepDialogLockWatchdog();
  EXPECT_EQ(w.game.m_bDialogLockHeld, 0);
  EXPECT_EQ(w.game.m_nDialogLockOwner, 0u);
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(w.Out(slot).empty()) << "nobody else is asked";
  EXPECT_EQ(w.handler.RequestDialogLock(0), 1);
}

// The owner keeps its lock while it talks and gives it back otherwise.
TEST(DialogLock, TheOwnerAnswersTheHostsCheckByItsMode) {
  LockWorld w(false);
  w.game.m_nInteractionMode = CMerGame::kModeDialog;
  EXPECT_TRUE(w.Receive(0, {0xFF, 'D', 'K'}));
  EXPECT_TRUE(w.Out(0).empty());
  w.game.m_nInteractionMode = CMerGame::kModeNormal;
  EXPECT_TRUE(w.Receive(0, {0xFF, 'D', 'K'}));
  EXPECT_EQ(w.Out(0), (std::vector<Bytes>{{0xFF, 'D', 'C', 1}}));
}

// The generator's 'D' packets are the engine's.
TEST(DialogLock, TheGeneratorsPacketsMatchTheEngines) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"sync-packets", dir.str()}), 0);
  auto file = [&](const char* name) { return ReadFile(dir.path() / name).value_or(Bytes{}); };
  LockWorld client(false);
  client.handler.RequestDialogLock(1);
  client.handler.m_nDialogLockCountdown = 0;
  EXPECT_TRUE(client.Receive(0, file("D_r_1")));
  EXPECT_EQ(client.handler.RequestDialogLock(1), 1);
  client.handler.ReleaseDialogLock();
  EXPECT_TRUE(client.Receive(0, file("D_K")));
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{file("D_R_1"), file("D_C"), file("D_C")}));
  LockWorld host;
  host.game.m_sessionSettings.m_slotPermissions[1].Set(2, true);
  EXPECT_TRUE(host.Receive(1, file("D_R_1")));
  EXPECT_EQ(host.Out(1), std::vector<Bytes>{file("D_r_1")});
  EXPECT_TRUE(host.Receive(1, file("D_C")));
  EXPECT_EQ(host.game.m_bDialogLockHeld, 0);
}

}  // namespace
}  // namespace vortan::testing
