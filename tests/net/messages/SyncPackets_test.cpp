// Sync points: the ring, the waits and their expected players, the progress records and the script's sync step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionPlayers.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Ana (player 1, the host, slot 0), Bo (2, slot 1) and Cy (3, slot 2), seen
// from Ana or from Bo.
struct SyncWorld {
  CMultiplayerSession session;
  CNetMessageHandler handler;
  CPlayerProgressTable progress;
  GameServices services;
  explicit SyncWorld(bool host = true) {
    JoinTestPlayers(session, host);
    services.session = &session;
    services.handler = &handler;
    services.progress = &progress;
    SetGameServicesForTest(&services);
  }
  ~SyncWorld() { SetGameServicesForTest(nullptr); }
  SyncWorld(const SyncWorld&) = delete;
  SyncWorld& operator=(const SyncWorld&) = delete;
  void Arrive(int32_t slot, Bytes bytes) {
    CPlayerPacket p;
    p.m_nSender = session.GetPlayerId(slot);
    p.m_nReceiver = session.m_nLocalPlayerId;
    p.m_bytes = std::move(bytes);
    session.Queue(slot).m_received.push_back(std::move(p));
  }
  // A received packet through the handler's letter table.
  bool Receive(int32_t slot, Bytes bytes) { return handler.Dispatch(slot, bytes.data(), bytes.size()); }
  bool Signal(int32_t slot, char kind, char step) { return Receive(slot, {0xFF, 'S', 'S', uint8_t(kind), uint8_t(step)}); }
  std::vector<Bytes> Out(int32_t slot) {
    std::vector<Bytes> out;
    for (const auto& p : session.Queue(slot).m_outgoing) out.push_back(p.m_bytes);
    return out;
  }
  std::string Ring() const {
    std::string s;
    for (const auto& e : handler.SyncSignals()) s += std::to_string(e.slot) + char(e.kind) + char(e.step) + ' ';
    return s;
  }
};

TEST(SyncPoints, TheHostWaitsForEveryClientAndClearsOnlyThatPair) {
  SyncWorld w;
  w.Signal(1, 'S', '1');
  w.Signal(1, 'S', '3');
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 0);  // slot 2 is missing
  w.Signal(2, 'S', '4');
  w.Signal(2, 'S', '3');
  w.Signal(2, 'S', '3');  // twice: both go with the clear
  EXPECT_EQ(w.Ring(), "1S1 1S3 2S4 2S3 2S3 ");
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 1);
  EXPECT_EQ(w.Ring(), "1S1 2S4 ");  // the others keep their order
  EXPECT_EQ(w.handler.m_nSyncRead, 0);
  EXPECT_EQ(w.handler.m_nSyncWrite, 2);
}

// A client waits for the host's signal alone; the host's own kind-'S' entry
// never completes a host wait.
TEST(SyncPoints, ExpectedPlayersDependOnTheKind) {
  SyncWorld client(false);
  client.Signal(2, 'C', '4');
  EXPECT_EQ(client.handler.WaitForPlayersSync('C', '4'), 0);
  client.Signal(0, 'C', '3');
  EXPECT_EQ(client.handler.WaitForPlayersSync('C', '4'), 0);
  client.Signal(0, 'C', '4');
  EXPECT_EQ(client.handler.WaitForPlayersSync('C', '4'), 1);
  EXPECT_EQ(client.Ring(), "0C3 ");

  SyncWorld host;
  host.Signal(0, 'S', '3');
  host.Signal(1, 'S', '3');
  EXPECT_EQ(host.handler.WaitForPlayersSync('S', '3'), 0);
  host.session.RemovePlayer(3, true);  // a player who leaves stops counting
  EXPECT_EQ(host.handler.WaitForPlayersSync('S', '3'), 1);
}

TEST(SyncPoints, TwentyFourSignalsReadAsEmptyAndTheNextOverwritesTheFirst) {
  SyncWorld w;
  for (int i = 0; i < 24; ++i) w.handler.RecordSyncSignal(1, 'S', uint8_t('a' + i));
  EXPECT_EQ(w.Ring(), "");
  w.handler.RecordSyncSignal(2, 'S', '3');
  EXPECT_EQ(w.Ring(), "2S3 ");
  EXPECT_EQ(w.handler.m_syncRing[0].slot, 2);
  EXPECT_EQ(w.handler.m_syncRing[1].step, 'b');
}

// A signal still in the missing player's queue is taken by the poll itself.
TEST(SyncPoints, APollTakesTheMissingPlayersQueuedSignal) {
  SyncWorld w;
  w.Signal(1, 'S', '3');
  w.Arrive(2, {0xFF, 'S', 'S', 'S', '3'});
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 0);
  EXPECT_TRUE(w.session.Queue(2).m_received.empty());
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 1);
}

TEST(SyncPoints, WaitsOutsideASessionOrWithoutAHostEndAtOnce) {
  CNetMessageHandler alone;
  EXPECT_EQ(alone.WaitForPlayersSync('S', '3'), 255);
  EXPECT_EQ(alone.CheckPlayersReplied('S', '3'), 255);
  EXPECT_FALSE(alone.WaitForPlayersSyncBlocking('C', 'B'));
  SyncWorld w;
  w.session.RemovePlayer(1, true);  // the host's slot is gone
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 255);
  EXPECT_FALSE(w.handler.WaitForPlayersSyncBlocking('S', '3'));
}

TEST(SyncPoints, TheBlockingWaitEndsOnTheQueuedSignalOrWithTheSession) {
  SyncWorld w(false);
  w.Arrive(0, {0xFF, 'S', 'S', 'C', 'B'});
  EXPECT_TRUE(w.handler.WaitForPlayersSyncBlocking('C', 'B'));
  EXPECT_EQ(w.Ring(), "");
  // No signal: each pass keeps the music going; the session ends under it.
  int ticks = 0;
  w.handler.m_waitTick = [&] {
    if (++ticks == 3) w.session.m_bSessionActive = 0;
  };
  EXPECT_FALSE(w.handler.WaitForPlayersSyncBlocking('C', 'B'));
  EXPECT_EQ(ticks, 3);
}

// With the digest option, every completed wait (polled or blocking) is
// logged once, with the state as the next dispatch pass ends it; waits that
// go on, and completed ones without the option, log nothing.
TEST(SyncPoints, CompletedWaitsLogTheStateDigestAfterTheNextDispatch) {
  SyncWorld w;
  LogCapture log;
  std::string state = "before";
  w.handler.m_stateDigest = [&] { return state; };
  w.Signal(1, 'S', '3');
  w.Signal(2, 'S', '3');
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 1);
  w.handler.LogPassedSyncPoints();
  EXPECT_FALSE(log.Has("Sync point"));  // the option is off

  w.handler.m_bLogSyncDigests = 1;
  w.Signal(1, 'S', '3');
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 0);
  w.handler.LogPassedSyncPoints();
  EXPECT_FALSE(log.Has("Sync point"));  // still waiting for slot 2
  w.Signal(2, 'S', '3');
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 1);
  state = "after the moves ran";
  w.handler.LogPassedSyncPoints();
  EXPECT_TRUE(log.HasLineWith({"Sync point S 3 passed at ", ": after the moves ran"}));
  w.handler.LogPassedSyncPoints();
  EXPECT_EQ(log.Count("Sync point"), 1);

  SyncWorld client(false);
  client.handler.m_bLogSyncDigests = 1;
  client.handler.m_stateDigest = [] { return std::string("client"); };
  client.Arrive(0, {0xFF, 'S', 'S', 'C', '4'});
  EXPECT_TRUE(client.handler.WaitForPlayersSyncBlocking('C', '4'));
  client.handler.LogPassedSyncPoints();
  EXPECT_TRUE(log.HasLineWith({"Sync point C 4 passed at ", ": client"}));
}

TEST(SyncPoints, CheckPlayersRepliedDropsTheFirstSilentClient) {
  SyncWorld w;
  w.Signal(1, 'S', '3');
  EXPECT_EQ(w.handler.CheckPlayersReplied('S', '3'), 1);
  EXPECT_LT(w.session.FindPlayerByName("Cy"), 0);
  EXPECT_GE(w.session.FindPlayerByName("Bo"), 0);
  EXPECT_EQ(w.handler.WaitForPlayersSync('S', '3'), 1);
}

// Kind 'S' goes to the host, any other kind and the request to everybody.
TEST(SyncPoints, SignalsAndRequestsGoWhereTheirKindSays) {
  SyncWorld client(false);
  EXPECT_TRUE(client.handler.SendSyncSignal('S', '3'));
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{{0xFF, 'S', 'S', 'S', '3'}}));
  EXPECT_FALSE(client.handler.SendSyncRequest('1'));  // host only
  {
    SyncWorld host;
    EXPECT_TRUE(host.handler.SendSyncSignal('C', '4'));
    EXPECT_TRUE(host.handler.SendSaveRequest('1'));
    const std::vector<Bytes> both{{0xFF, 'S', 'S', 'C', '4'}, {0xFF, 'S', 'R', '1'}};
    EXPECT_EQ(host.Out(1), both);
    EXPECT_EQ(host.Out(2), both);
  }
  CNetMessageHandler alone;
  EXPECT_FALSE(alone.SendSyncSignal('S', '1'));
}

// Only the host may ask the clients to signal a step; a forged request
// from another client is not answered.
TEST(SyncPoints, ARequestIsAnsweredOnlyFromTheHost) {
  SyncWorld w(false);
  int credits = 0;
  w.handler.m_requestEndCredits = [&] { ++credits; };
  EXPECT_TRUE(w.Receive(2, {0xFF, 'S', 'R', '6'}));
  EXPECT_TRUE(w.Out(0).empty());
  EXPECT_EQ(credits, 0);
  EXPECT_TRUE(w.Receive(0, {0xFF, 'S', 'R', '6'}));
  EXPECT_EQ(w.Out(0), (std::vector<Bytes>{{0xFF, 'S', 'S', 'S', '6'}}));
  EXPECT_EQ(credits, 1);
  EXPECT_FALSE(w.Receive(0, {0xFF, 'S', 'S', 'C'}));  // a cut signal is not kept
}

Bytes Record(uint32_t done, uint32_t total, uint8_t shown, uint32_t strref, uint8_t waiting, uint32_t seconds) {
  Bytes b{0xFF, 'B', 'S'};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  u32(done);
  u32(total);
  b.push_back(shown);
  u32(strref);
  b.push_back(waiting);
  u32(seconds);
  return b;
}

TEST(SyncPoints, ProgressRecordsFillTheSlotAndOnlyTheHostsSetTheCountdown) {
  SyncWorld w(false);
  w.progress.m_e = 0;
  w.progress.m_f = 7;
  EXPECT_TRUE(w.Receive(2, Record(10, 20, 1, 0xF001F5, 1, 150)));
  EXPECT_EQ(w.progress.m_players[2].a, 10);
  EXPECT_EQ(w.progress.m_players[2].b, 20);
  EXPECT_EQ(w.progress.m_players[2].c, 1);
  EXPECT_EQ(w.progress.m_players[2].d, 0xF001F5);
  EXPECT_EQ(w.progress.m_e, 0);  // a client's countdown is not this machine's
  EXPECT_EQ(w.progress.m_f, 7);
  EXPECT_TRUE(w.Receive(0, Record(1, 2, 0, 0, 1, 199)));
  EXPECT_EQ(w.progress.m_e, 1);
  EXPECT_EQ(w.progress.m_f, 199);
  EXPECT_EQ(w.progress.m_players[0].a, 1);
  Bytes cut = Record(1, 2, 0, 0, 1, 5);
  cut.pop_back();
  EXPECT_FALSE(w.Receive(0, cut));
  EXPECT_EQ(w.progress.m_f, 199);
}

TEST(SyncPoints, TheProgressRecordTravelsToEverybody) {
  SyncWorld w;
  CPlayerProgressTable mine;
  mine.m_a = 300;
  mine.m_b = 900;
  mine.m_c = 1;
  mine.m_d = 0x1234;
  mine.m_e = 1;
  mine.m_f = 200;
  w.handler.SendProgress(mine);
  EXPECT_EQ(w.Out(1), std::vector<Bytes>{Record(300, 900, 1, 0x1234, 1, 200)});
  EXPECT_EQ(w.Out(2), w.Out(1));
}

// A client's 's' 'R': the host asks everybody for ('S', '5') and, once all
// replied, tells the asking client alone.
TEST(SyncPoints, TheScriptsSyncStepRunsOnTheHostForTheAskingClient) {
  SyncWorld w;
  EXPECT_TRUE(w.Receive(2, {0xFF, 's', 'R'}));
  EXPECT_EQ(w.handler.m_nSyncAskingSlot, 2);
  EXPECT_EQ(w.handler.m_bSyncRunning, 1);
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{{0xFF, 'S', 'R', '5'}}));
  w.Signal(1, 'S', '5');
  w.handler.PollMultiplayerSync();
  EXPECT_EQ(w.handler.m_bSyncAllReplied, 0);
  w.Signal(2, 'S', '5');
  w.handler.PollMultiplayerSync();
  EXPECT_EQ(w.handler.m_bSyncAllReplied, 1);
  EXPECT_EQ(w.handler.m_bSyncRunning, 0);
  EXPECT_EQ(w.handler.m_nSyncAskingSlot, 0xFF);
  EXPECT_EQ(w.Out(2).back(), (Bytes{0xFF, 's', 'P'}));
  for (const Bytes& b : w.Out(1)) EXPECT_NE(b, (Bytes{0xFF, 's', 'P'}));  // the asker alone

  SyncWorld client(false);
  EXPECT_FALSE(client.Receive(0, {0xFF, 's', 'R'}));  // the host's role only
  EXPECT_FALSE(client.Receive(2, {0xFF, 's', 'P'}));  // forged by another client
  EXPECT_EQ(client.handler.m_bSyncConfirmed, 0);
  EXPECT_TRUE(client.Receive(0, {0xFF, 's', 'P'}));
  EXPECT_EQ(client.handler.m_bSyncConfirmed, 1);
}

// The generator's packets, written apart from the engine, read as meant
// and the engine's own sends match them byte for byte.
TEST(SyncPoints, TheGeneratorsPacketsMatchTheEngines) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"sync-packets", dir.str()}), 0);
  auto file = [&](const char* name) { return ReadFile(dir.path() / name).value_or(Bytes{}); };
  SyncWorld host;
  EXPECT_TRUE(host.Receive(1, file("S_S_S3")));
  EXPECT_EQ(host.Ring(), "1S3 ");
  EXPECT_TRUE(host.Receive(2, file("s_R")));
  EXPECT_EQ(host.handler.m_nSyncAskingSlot, 2);
  host.session.Queue(1).m_outgoing.clear();
  host.handler.SendSyncSignal('C', '4');
  host.handler.SendSyncRequest('1');
  host.handler.SendProgress(300, 900, 1, 0xF001F5, 1, 187);
  EXPECT_EQ(host.Out(1), (std::vector<Bytes>{file("S_S_C4"), file("S_R_1"), file("B_S")}));

  SyncWorld client(false);
  EXPECT_TRUE(client.Receive(0, file("S_S_C4")));
  EXPECT_EQ(client.Ring(), "0C4 ");
  EXPECT_TRUE(client.Receive(0, file("B_S")));
  EXPECT_EQ(client.progress.m_players[0].a, 300);
  EXPECT_EQ(client.progress.m_players[0].d, 0xF001F5);
  EXPECT_EQ(client.progress.m_f, 187);
  EXPECT_TRUE(client.Receive(0, file("S_R_1")));
  EXPECT_EQ(client.Out(0), (std::vector<Bytes>{{0xFF, 'S', 'S', 'S', '1'}}));
  EXPECT_TRUE(client.Receive(0, file("s_P")));
  EXPECT_EQ(client.handler.m_bSyncConfirmed, 1);
}

}  // namespace
}  // namespace vortan::testing
