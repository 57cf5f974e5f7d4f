// The world screen's pause: the toggle's rules, the 'Q' packets and the host's repetition.
#include <gtest/gtest.h>

#include "net/PausePackets.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

TEST(PausePackets, RoundTripAndExactSizes) {
  PauseStatePacket s{1, 1, 0x12345678u, 1, 0, 1};
  const std::vector<uint8_t> bytes = BuildPauseState(s);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 1, 0x78, 0x56, 0x34, 0x12, 1, 0, 1}));
  PauseStatePacket back;
  ASSERT_TRUE(ParsePauseState(bytes, back));
  EXPECT_EQ(back.requester, 0x12345678u);
  EXPECT_EQ(back.lock, 1);
  PauseRequestPacket r{1, 0};
  EXPECT_EQ(BuildPauseRequest(r), (std::vector<uint8_t>{1, 0}));
  for (size_t size : {0u, 1u, 8u, 10u}) {
    std::vector<uint8_t> b(size, 1);
    PauseStatePacket out{};
    EXPECT_FALSE(ParsePauseState(b, out)) << size;
    EXPECT_EQ(out.paused, 0) << size;
  }
  for (size_t size : {0u, 1u, 3u, 9u}) {
    std::vector<uint8_t> b(size, 1);
    PauseRequestPacket out{};
    EXPECT_FALSE(ParsePauseRequest(b, out)) << size;
  }
}

// One toggle per row: role (0 single, 1 host, 2 client), the state before,
// the arguments, the panels, the milliseconds since the last dialog end and
// the last pause (-1: none), the lock and the hold; then the answer, the
// state after, the text shown (null: none) and the packet sent (0: none).
struct PauseCase {
  const char* what;
  int role;
  bool paused;
  uint8_t byUser, broadcast;
  bool dialog, death;
  int64_t sinceDialog, sincePause;
  bool locked, held, permitted;
  int32_t answer;
  bool pausedAfter;
  const char* shown;
  char packet;
};

const PauseCase kPauseCases[] = {
    {"single pauses", 0, false, 1, 1, false, false, -1, -1, false, false, true, 1, true, "Paused", 0},
    {"single resumes", 0, true, 1, 1, false, false, -1, -1, false, false, true, 1, false, "Unpaused", 0},
    {"dialog keeps the pause", 0, true, 1, 1, true, false, -1, -1, false, false, true, 1, true, "Unpaused", 0},
    {"death panel keeps it", 0, true, 1, 1, false, true, -1, -1, false, false, true, 1, true, "Unpaused", 0},
    {"single ignores the times", 0, false, 1, 1, false, false, 10, -1, false, false, true, 1, true, "Paused", 0},
    {"host 999 ms after a dialog", 1, false, 1, 1, false, false, 999, -1, false, false, true, 1, false, "Too soon", 0},
    {"host 1000 ms after a dialog", 1, false, 1, 1, false, false, 1000, -1, false, false, true, 1, true, "Paused", 'A'},
    {"host not by user", 1, false, 0, 1, false, false, 999, -1, false, false, true, 1, true, "Paused", 'A'},
    {"host 1499 ms after a pause", 1, true, 1, 1, false, false, -1, 1499, false, false, true, 1, true, "Too soon", 0},
    {"host 1500 ms after a pause", 1, true, 1, 1, false, false, -1, 1500, false, false, true, 1, false, "Unpaused", 'A'},
    {"host 1499 ms, dialog open", 1, true, 1, 1, true, false, -1, 1499, false, false, true, 1, true, "Unpaused", 'A'},
    {"host 1499 ms, death panel", 1, true, 1, 1, false, true, -1, 1499, false, false, true, 1, true, "Unpaused", 'A'},
    {"host held", 1, true, 0, 1, false, false, -1, -1, false, true, true, 0, true, nullptr, 0},
    {"host without broadcast", 1, false, 0, 0, false, false, -1, -1, false, false, true, 1, true, "Paused", 0},
    {"host ignores a lock", 1, true, 0, 1, false, false, -1, -1, true, false, true, 1, false, "Unpaused", 'A'},
    {"client locked", 2, true, 1, 1, false, false, -1, -1, true, false, true, 0, true, "Not allowed", 0},
    {"client asks the host", 2, false, 1, 1, false, false, -1, -1, false, false, true, 1, false, nullptr, 'R'},
    {"client not permitted", 2, false, 1, 1, false, false, -1, -1, false, false, false, 0, false, "Not allowed", 0},
    {"client adopts", 2, false, 1, 0, false, false, -1, -1, false, false, true, 1, true, "Paused", 0},
};

TEST(WorldPause, TheToggleTable) {
  for (const PauseCase& c : kPauseCases) {
    SCOPED_TRACE(c.what);
    WorldFixture f;
    f.SetRole(c.role);
    CScreenWorld& w = f.world;
    w.m_bPaused = c.paused;
    w.m_bDialogOpen = c.dialog;
    w.m_bDeathPanelOpen = c.death;
    if (c.sinceDialog >= 0) w.m_nLastDialogEndTime = uint32_t(f.clock.now - uint64_t(c.sinceDialog));
    if (c.sincePause >= 0) w.m_nLastPauseTime = uint32_t(f.clock.now - uint64_t(c.sincePause));
    w.m_bPauseLocked = c.locked;
    w.m_bHardPaused = c.held;
    f.game->m_permissions.m_granted[4] = c.permitted;
    EXPECT_EQ(w.TogglePauseGame(c.byUser, c.broadcast, 0, 1, 0), c.answer);
    EXPECT_EQ(w.m_bPaused, c.pausedAfter);
    EXPECT_EQ(f.LastText(), c.shown ? c.shown : "");
    if (c.packet == 0) {
      EXPECT_TRUE(f.handler.m_pausePackets.empty());
    } else {
      ASSERT_EQ(f.handler.m_pausePackets.size(), 1u);
      EXPECT_EQ(f.handler.m_pausePackets[0].first, c.packet);
    }
    // The world timer and the game's paused mark follow the state.
    if (c.pausedAfter != c.paused) {
      EXPECT_EQ(f.game->m_worldTimer.m_active != 0, !c.pausedAfter);
      EXPECT_EQ(f.game->m_bDrawingPaused != 0, c.pausedAfter);
      EXPECT_EQ(w.m_bPausedMarker, c.pausedAfter && c.byUser != 0);
    }
  }
}

TEST(WorldPause, PacketsCarryTheStateAndTheRequester) {
  WorldFixture f;
  f.SetRole(2);
  f.world.TogglePauseGame(1, 1, 0, 1, 0);
  ASSERT_EQ(f.handler.m_pausePackets.size(), 1u);
  EXPECT_EQ(f.handler.m_pausePackets[0].second, (std::vector<uint8_t>{1, 1}));  // by user, pause

  WorldFixture h;
  h.SetRole(1);
  h.world.m_nHostLock = 0;
  EXPECT_EQ(h.world.TogglePauseGame(1, 1, 0, 1, 1), 1);
  ASSERT_EQ(h.handler.m_pausePackets.size(), 1u);
  // Held 0, paused, the host's own ID, by user, shown, locked.
  EXPECT_EQ(h.handler.m_pausePackets[0].second, (std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(h.world.m_coloredLines.back().name, "Hostia");
  // A requester above 255 names its own player.
  EXPECT_EQ(h.world.TogglePauseGame(0, 1, 300, 1, 0), 1);
  EXPECT_EQ(h.world.m_coloredLines.back().name, "Zed");
  EXPECT_EQ(h.handler.m_pausePackets[1].second[2], 300 & 0xFF);
  EXPECT_EQ(h.handler.m_pausePackets[1].second[3], 300 >> 8);
  // Outside a session no name is shown; the line is red.
  WorldFixture s;
  s.world.TogglePauseGame(1, 1, 300, 1, 0);
  EXPECT_EQ(s.world.m_coloredLines.back().name, "");
  EXPECT_EQ(s.world.m_coloredLines.back().nameColor, 0x0000FFu);
  EXPECT_EQ(s.world.m_coloredLines.back().textColor, 0x0000FFu);
}

TEST(WorldPause, RefusalsWithoutText) {
  WorldFixture f;
  f.world.m_bPickPartyOpen = 1;
  EXPECT_EQ(f.world.TogglePauseGame(1, 1, 0, 1, 0), 0);
  f.world.m_bPickPartyOpen = 0;
  f.world.m_bGameStarting = 1;
  EXPECT_EQ(f.world.TogglePauseGame(1, 1, 0, 1, 0), 0);
  EXPECT_FALSE(f.world.m_bPaused);
  EXPECT_TRUE(f.world.m_coloredLines.empty());
  // A host's remote hold refuses a broadcast pause with the message.
  f.world.m_bGameStarting = 0;
  f.game->m_bRemoteHold = 1;
  EXPECT_EQ(f.world.TogglePauseGame(1, 1, 0, 1, 0), 0);
  EXPECT_EQ(f.LastText(), "Not allowed");
  EXPECT_EQ(f.world.TogglePauseGame(1, 0, 0, 0, 0), 1);
  EXPECT_TRUE(f.world.m_bPaused);
}

TEST(WorldPause, ClientAdoptsOnlyTheHostsState) {
  WorldFixture f;
  f.SetRole(2);
  CScreenWorld& w = f.world;
  auto state = [](uint8_t paused, uint8_t show, uint8_t lock) {
    return BuildPauseState(PauseStatePacket{0, paused, 1, 1, show, lock});
  };
  std::vector<uint8_t> p = state(1, 1, 1);
  EXPECT_FALSE(w.OnPauseStatePacket(300, p.data(), p.size()));  // not the host
  EXPECT_FALSE(w.m_bPaused);
  std::vector<uint8_t> shortOne(p.begin(), p.end() - 1);
  EXPECT_FALSE(w.OnPauseStatePacket(1, shortOne.data(), shortOne.size()));
  EXPECT_TRUE(w.OnPauseStatePacket(1, p.data(), p.size()));
  EXPECT_TRUE(w.m_bPaused);
  EXPECT_EQ(w.m_bPauseLocked, 1);
  EXPECT_EQ(f.LastText(), "Paused");
  EXPECT_EQ(w.m_coloredLines.back().name, "Hostia");
  // A locked pause cannot be ended here.
  EXPECT_EQ(w.TogglePauseGame(1, 1, 0, 1, 0), 0);
  EXPECT_EQ(f.LastText(), "Not allowed");
  // The repetition: an agreeing client does nothing, a differing one follows.
  const uint32_t toggles = w.m_nPauseToggles;
  const size_t lines = w.m_coloredLines.size();
  p = state(1, 0, 0);
  EXPECT_TRUE(w.OnPauseStatePacket(1, p.data(), p.size()));
  EXPECT_EQ(w.m_nPauseToggles, toggles);
  p = state(0, 0, 0);
  EXPECT_TRUE(w.OnPauseStatePacket(1, p.data(), p.size()));
  EXPECT_FALSE(w.m_bPaused);
  EXPECT_EQ(w.m_nPauseToggles, toggles + 1);
  EXPECT_EQ(w.m_coloredLines.size(), lines);  // no text without the show flag
  // On the host the state packet is not adopted.
  f.SetRole(1);
  p = state(1, 1, 0);
  EXPECT_FALSE(w.OnPauseStatePacket(1, p.data(), p.size()));
}

TEST(WorldPause, HostHonoursRequestsOnlyFromItsPlayers) {
  WorldFixture f;
  f.SetRole(1);
  CScreenWorld& w = f.world;
  std::vector<uint8_t> r = BuildPauseRequest(PauseRequestPacket{1, 1});
  EXPECT_FALSE(w.OnPauseRequestPacket(77, r.data(), r.size()));
  EXPECT_FALSE(w.m_bPaused);
  std::vector<uint8_t> longOne = {1, 1, 0};
  EXPECT_FALSE(w.OnPauseRequestPacket(300, longOne.data(), longOne.size()));
  // Zed may pause once the host grants it the pausing permission.
  const int32_t zed = f.session.FindPlayerSlot(300, false);
  f.game->m_sessionSettings.SetPermission(zed, 4, false, false);
  EXPECT_FALSE(w.OnPauseRequestPacket(300, r.data(), r.size()));
  EXPECT_FALSE(w.m_bPaused);
  f.game->m_sessionSettings.SetPermission(zed, 4, true, false);
  EXPECT_TRUE(w.OnPauseRequestPacket(300, r.data(), r.size()));
  EXPECT_TRUE(w.m_bPaused);
  EXPECT_EQ(w.m_coloredLines.back().name, "Zed");
  ASSERT_EQ(f.handler.m_pausePackets.size(), 1u);
  EXPECT_EQ(f.handler.m_pausePackets[0].first, 'A');
  // A wish the state already meets changes nothing.
  EXPECT_TRUE(w.OnPauseRequestPacket(300, r.data(), r.size()));
  EXPECT_TRUE(w.m_bPaused);
  EXPECT_EQ(f.handler.m_pausePackets.size(), 1u);
  f.SetRole(2);
  EXPECT_FALSE(w.OnPauseRequestPacket(1, r.data(), r.size()));
}

TEST(WorldPause, TheHostRepeatsItsStateAt90ThenEvery450) {
  WorldFixture f;
  f.SetRole(1);
  f.game->m_bGameLoaded = 0;  // the repetition runs before the game's steps
  auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) f.world.UpdateWorld(1);
    return f.handler.m_pausePackets.size();
  };
  EXPECT_EQ(ticks(89), 0u);
  EXPECT_EQ(ticks(1), 1u);
  EXPECT_EQ(f.handler.m_pausePackets[0].second[7], 0);  // not shown
  EXPECT_EQ(ticks(449), 1u);
  EXPECT_EQ(ticks(1), 2u);
  // A client counts but never repeats.
  WorldFixture c;
  c.SetRole(2);
  c.game->m_bGameLoaded = 0;
  for (int i = 0; i < 100; ++i) c.world.UpdateWorld(1);
  EXPECT_TRUE(c.handler.m_pausePackets.empty());
}

TEST(WorldPause, TheSavesHeldPause) {
  WorldFixture f;
  f.SetRole(1);
  f.game->m_sessionSettings.SetListenToJoin(true, 0);
  f.world.StartSave(true);
  EXPECT_EQ(f.world.m_bHardPaused, 1);
  EXPECT_TRUE(f.world.m_bPaused);
  EXPECT_FALSE(f.game->m_sessionSettings.GetListenToJoin());
  EXPECT_EQ(f.queue.m_nAdded, 1);
  // Held: a toggle is refused on the host.
  EXPECT_EQ(f.world.TogglePauseGame(1, 1, 0, 1, 0), 0);
  EXPECT_TRUE(f.world.ResumeAfterTextScreen());
  EXPECT_EQ(f.world.m_bHardPaused, 0);
  EXPECT_FALSE(f.world.m_bPaused);
  EXPECT_TRUE(f.game->m_sessionSettings.GetListenToJoin());
  // A game paused before the save stays paused after it.
  f.world.TogglePauseGame(0, 0, 0, 0, 0);
  f.world.StartSave(false);
  EXPECT_FALSE(f.world.ResumeAfterTextScreen());
  EXPECT_TRUE(f.world.m_bPaused);
}

}  // namespace
}  // namespace vortan::testing
