// The host's shared world events through the handler's receiver table: world time, weather, text screens, rest and the party's reform, and forged announcements.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/weather/AreaWeather.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "game/WorldEventScreens.h"
#include "ai/ViewActions.h"
#include "support/Fixtures.h"
#include "support/PostedMessageQueue.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Packet(char type, char subtype, Bytes payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A session of Hal (the host, slot 0), Ana (slot 1, with the rest
// permission) and Bo (slot 2) seen from Hal or from Ana, with one party
// member standing outdoors. The last one made holds the game services.
struct Events {
  explicit Events(bool host) {
    base.session.AddPlayer(1, "Hal", true, 1);
    base.session.AddPlayer(2, "Ana", false, 1);
    base.session.AddPlayer(3, "Bo", false, 1);
    base.session.m_nHostPlayerId = 1;
    base.session.m_nLocalPlayerId = host ? 1 : 2;
    base.SetRole(host ? 1 : 2);
    GameServices s = CurrentGameServices();
    s.game = &game;
    SetGameServicesForTest(&s);
    SetRestScreens(&rest);
    SetWorldEventScreens(&screens);
    game.m_pPartyMessageQueue = &queue;
    b.area->m_pGame = &game;
    b.area->m_areaFlags = 0x05;  // outdoors, with weather
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_options.m_nEffectTextLevel = 0;
    StubCreature* c = b.Creature(100, 100);
    c->m_derivedStats.m_nMaxHitPoints = 20;
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    for (uint16_t attribute = 0x238; attribute <= 0x23E; ++attribute)
      c->m_baseStats.SetU8(attribute, attribute == 0x239 ? 0 : 10);
    EXPECT_TRUE(game.AddCharacterToParty(c->m_id, -1));
    GrantRest(1, true);
    // The member's own announcement is not what the tests look at.
    for (int32_t slot = 0; slot < 3; ++slot) base.session.Queue(slot).m_outgoing.clear();
  }
  ~Events() {
    game.m_gameAreas[0] = nullptr;
    SetWorldEventScreens(nullptr);
    SetRestScreens(nullptr);
  }
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  bool Arrive(int32_t slot, const Bytes& p) { return base.handler.Dispatch(slot, p.data(), p.size()); }
  std::vector<std::string> Outgoing(int32_t slot) {
    std::vector<std::string> out;
    for (const CPlayerPacket& p : base.session.Queue(slot).m_outgoing)
      if (p.m_bytes.size() >= 3) out.emplace_back(p.m_bytes.begin() + 1, p.m_bytes.end());
    return out;
  }
  void GrantRest(int32_t slot, bool value) { game.m_sessionSettings.SetPermission(slot, 6, value, false); }
  uint32_t& Time() { return game.m_worldTimer.m_gameTime; }

  TestServices base;
  CMerGame game;
  AreaBuilder b{2000, 2000};
  IRestScreens rest;
  IWorldEventScreens screens;
  CPostedMessageQueue queue;
};

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A client keeps its own clock within 5 ticks of the host's routine time
// and takes the host's otherwise; a jump always sets it and records how far.
TEST(WorldEvents, ClientClockFollowsTheHostOutsideTheToleranceAndOnEveryJump) {
  const struct {
    uint32_t local, host;
    uint8_t jump;
    uint32_t time, recordedJump;
  } cases[] = {
      {997, 1000, 0, 997, 77},   {995, 1000, 0, 995, 77},   {994, 1000, 0, 1000, 77},
      {1005, 1000, 0, 1005, 77}, {1006, 1000, 0, 1000, 77}, {1000, 1000, 1, 1000, 0},
      {1000, 1300, 1, 1300, 300},
  };
  for (const auto& c : cases) {
    Events e(false);
    e.Time() = c.local;
    e.base.world.m_nPendingTimeJump = 77;
    EXPECT_TRUE(e.Arrive(0, Packet('T', 't', Cat(U32(c.host), {c.jump}))));
    EXPECT_EQ(e.Time(), c.time) << c.local << " " << c.host;
    EXPECT_EQ(e.base.world.m_nPendingTimeJump, c.recordedJump) << c.local << " " << c.host;
  }
}

// The host's routine time goes out every 450 ticks; a client asks only for
// advances past a minute, and the host's advance tells everybody.
TEST(WorldEvents, TimeAdvancesAreAskedOfTheHostAndAnnouncedAsJumps) {
  {
    Events client(false);
    client.game.m_worldTimer.AdvanceTime(900);
    EXPECT_TRUE(client.Outgoing(0).empty());
    client.game.m_worldTimer.AdvanceTime(901);
    EXPECT_EQ(client.Outgoing(0), std::vector<std::string>{Str(Cat({'T', 'c'}, U32(901)))});
    EXPECT_EQ(client.Time(), 0u);
  }
  Events host(true);
  host.Time() = 450;
  host.game.m_worldTimer.SendRoutineSync();
  host.Time() = 451;
  host.game.m_worldTimer.SendRoutineSync();
  EXPECT_EQ(host.Outgoing(1), std::vector<std::string>{Str(Cat(Cat({'T', 't'}, U32(450)), {0}))});
  host.base.session.Queue(1).m_outgoing.clear();
  host.base.session.Queue(2).m_outgoing.clear();
  EXPECT_TRUE(host.Arrive(1, Packet('T', 'c', U32(1000))));
  EXPECT_EQ(host.Time(), 1451u);
  const std::string jump = Str(Cat(Cat({'T', 't'}, U32(1451)), {1}));
  EXPECT_EQ(host.Outgoing(1), std::vector<std::string>{jump});
  EXPECT_EQ(host.Outgoing(2), std::vector<std::string>{jump});
  // A request of a minute or less, a cut one, and one from the host's own
  // slot move nothing.
  EXPECT_FALSE(host.Arrive(1, Packet('T', 'c', U32(900))));
  EXPECT_FALSE(host.Arrive(1, Packet('T', 'c', {1, 2, 3})));
  EXPECT_FALSE(host.Arrive(0, Packet('T', 'c', U32(5000))));
  EXPECT_EQ(host.Time(), 1451u);
}

// Announcements count only from the host's slot: the same packet from
// another client's slot changes nothing here, and one of the wrong size
// neither.
TEST(WorldEvents, AnnouncementsAreTakenOnlyFromTheHostsSlot) {
  const struct {
    const char* name;
    Bytes packet;
    std::function<bool(Events&)> applied;
  } cases[] = {
      {"time", Packet('T', 't', Cat(U32(5000), {0})), [](Events& e) { return e.Time() == 5000; }},
      {"weather", Packet('W', 'w', {0x0D, 0}),
       [](Events& e) { return e.base.world.m_weather.GetPackedState() == 0x0D; }},
      {"text screen", Packet('t', 'a', {0}),
       [](Events& e) { return !e.base.handler.m_sent.empty() && e.base.handler.m_sent.back() == "sync S 1"; }},
      {"text screen done", Packet('t', 'c'),
       [](Events& e) { return e.screens.log == std::vector<std::string>{"text done"}; }},
      {"rest", Packet('r', 'A', {0xFF, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}),
       [](Events& e) { return e.rest.movies.size() == 1; }},
      {"reform party", Packet('q', 's', {1}),
       [](Events& e) { return e.screens.log == std::vector<std::string>{"pick party"}; }},
  };
  for (const auto& c : cases) {
    Events forged(false);
    EXPECT_FALSE(forged.Arrive(2, c.packet)) << c.name;
    EXPECT_FALSE(c.applied(forged)) << c.name;
    Bytes longer = c.packet;
    longer.push_back(0);
    EXPECT_FALSE(forged.Arrive(0, longer)) << c.name;
    EXPECT_FALSE(c.applied(forged)) << c.name;
    // On the host, nobody announces to it.
    Events host(true);
    EXPECT_FALSE(host.Arrive(0, c.packet)) << c.name;
    Events real(false);
    EXPECT_TRUE(real.Arrive(0, c.packet)) << c.name;
    EXPECT_TRUE(c.applied(real)) << c.name;
  }
}

TEST(WorldEvents, TextScreenNamesMustFitThePacketAndEightCharacters) {
  const struct {
    Bytes payload;
    bool taken;
  } cases[] = {
      {{8, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, true},
      {{9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, false},
      {{4, 'A', 'B', 'C'}, false},
      {{2, 'A', 'B', 'C'}, false},
      {{2, 'A', 0}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    Events e(false);
    EXPECT_EQ(e.Arrive(0, Packet('t', 'a', c.payload)), c.taken) << c.payload.size();
  }
}

// The host carries a permitted request out when the world screen is free
// and no dialog runs, else keeps it pending; without permission 6 it is
// ignored.
TEST(WorldEvents, ReformRequestsNeedPermissionSixAndWaitWhileTheWorldIsBusy) {
  const struct {
    bool permitted, busy;
    int32_t mode;
    uint8_t dialogByte;
    bool taken;
    std::vector<std::string> log;
  } cases[] = {
      {false, false, 0, 0, false, {}},
      {true, false, 0, 0, true, {"reform"}},
      {true, true, 0, 0, true, {"pending reform"}},
      {true, false, CMerGame::kModeDialog, 0, true, {"pending reform"}},
      {true, false, CMerGame::kModeWatchedDialog, 0, true, {"pending reform"}},
      {true, false, 0, 1, true, {"pending reform"}},
  };
  for (const auto& c : cases) {
    Events host(true);
    host.GrantRest(1, c.permitted);
    host.screens.busy = c.busy;
    host.game.m_nInteractionMode = c.mode;
    host.game.m_sessionSettings.m_bDialogActive = c.dialogByte;
    EXPECT_EQ(host.Arrive(1, Packet('q', 'r')), c.taken);
    EXPECT_EQ(host.screens.log, c.log) << c.permitted << c.busy << c.mode << int(c.dialogByte);
  }
  {
    Events host(true);
    EXPECT_FALSE(host.Arrive(0, Packet('q', 'r')));  // the host's own slot
    EXPECT_TRUE(host.screens.log.empty());
    // The announcement and the request on the wire.
    EXPECT_FALSE(host.base.handler.RequestReformParty());
    EXPECT_TRUE(host.base.handler.SendReformParty());
    EXPECT_EQ(host.Outgoing(2), std::vector<std::string>{std::string("qs\x01")});
  }
  Events client(false);
  EXPECT_TRUE(client.base.handler.RequestReformParty());
  EXPECT_FALSE(client.base.handler.SendReformParty());
  EXPECT_EQ(client.Outgoing(0), std::vector<std::string>{"qr"});
}

// A client's text screen waits while a dialog runs or the world is busy.
TEST(WorldEvents, TextScreenRequestsWaitDuringADialogOrABusyWorld) {
  Events host(true);
  view::InstallPresentationReceivers(host.base.handler);
  const Bytes request = Packet('t', 'r', {2, 'A', 'B'});
  host.game.m_nInteractionMode = CMerGame::kModeDialog;
  EXPECT_TRUE(host.Arrive(1, request));
  host.game.m_nInteractionMode = 0;
  host.screens.busy = true;
  EXPECT_TRUE(host.Arrive(1, request));
  EXPECT_EQ(host.screens.log, (std::vector<std::string>{"pending text AB", "pending text AB"}));
  host.screens.busy = false;
  EXPECT_TRUE(host.Arrive(1, request));
  EXPECT_EQ(host.screens.log.size(), 2u);  // shown at once
  view::UninstallPresentationReceivers(host.base.handler);
}

// A rest request runs the host's own rest checks with the asker's rest
// permission; during a dialog it waits as pending instead of being lost.
TEST(WorldEvents, RestRequestsAreCheckedWithTheAskersPermissionAndWaitDuringADialog) {
  const Bytes request = Packet('r', 'R', {1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
  {
    Events host(true);
    host.GrantRest(1, false);
    EXPECT_FALSE(host.Arrive(1, request));
    EXPECT_TRUE(host.Outgoing(1).empty());
    EXPECT_EQ(host.rest.pendingRests, 0u);
  }
  {
    Events host(true);
    host.game.m_nInteractionMode = CMerGame::kModeDialog;
    EXPECT_TRUE(host.Arrive(1, request));
    EXPECT_EQ(host.rest.pendingRests, 1u);
    EXPECT_TRUE(host.Outgoing(1).empty());
  }
  {
    Events host(true);
    host.game.m_sessionSettings.m_bDialogActive = 1;
    EXPECT_TRUE(host.Arrive(1, request));
    EXPECT_EQ(host.rest.pendingRests, 1u);
    // Waiting is no way round the permission.
    host.GrantRest(1, false);
    EXPECT_FALSE(host.Arrive(1, request));
    EXPECT_EQ(host.rest.pendingRests, 1u);
  }
  {
    // The host's own rest during a dialog waits as well.
    Events host(true);
    host.game.m_sessionSettings.m_bDialogActive = 1;
    EXPECT_TRUE(host.game.RestParty(0xFF, 1, false, true, 0));
    EXPECT_EQ(host.rest.pendingRests, 1u);
  }
  {
    Events host(true);
    host.screens.busy = true;
    EXPECT_TRUE(host.Arrive(1, request));
    EXPECT_EQ(host.rest.pendingRests, 1u);
  }
  Events host(true);
  EXPECT_FALSE(host.Arrive(1, Packet('r', 'R', {1, 0, 0, 0, 0, 1, 0, 0, 0})));
  EXPECT_FALSE(host.Arrive(0, request));
  EXPECT_TRUE(host.Arrive(1, request));
  // The rest, then the clock's jump it made.
  ASSERT_EQ(host.Outgoing(2).size(), 2u);
  EXPECT_EQ(host.Outgoing(2)[0].substr(0, 2), "rA");
  EXPECT_EQ(host.Outgoing(2)[0].size(), 13u);
  EXPECT_EQ(host.Outgoing(2)[1], Str(Cat(Cat({'T', 't'}, U32(host.Time())), {1})));
}

// The generator's packets (its own layouts) are taken by the receivers:
// announcements on a client from the host's slot, requests on the host.
TEST(WorldEvents, TheGeneratorsPacketsAreTakenByTheirReceivers) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"world-event-packets", dir.str()}), 0);
  const char* announced[] = {"T_t", "W_w", "t_a", "t_c", "r_A", "q_s"};
  const char* requested[] = {"T_c", "t_r", "r_R", "q_r"};
  for (const char* name : announced) {
    Events client(false);
    const auto bytes = ReadFile(dir.path() / name);
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_TRUE(client.Arrive(0, Bytes(bytes->begin(), bytes->end()))) << name;
  }
  for (const char* name : requested) {
    Events host(true);
    view::InstallPresentationReceivers(host.base.handler);
    const auto bytes = ReadFile(dir.path() / name);
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_TRUE(host.Arrive(1, Bytes(bytes->begin(), bytes->end()))) << name;
    view::UninstallPresentationReceivers(host.base.handler);
  }
}

}  // namespace
}  // namespace vortan::testing
