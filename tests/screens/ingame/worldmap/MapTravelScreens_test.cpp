// World-map travel in a session on the real screens: the host's 'm' packets open, close and carry out travel on the world map screen, only the named player chooses, and the arrival's signals, waits and takeover of stragglers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/TransitionRecords.h"
#include "game/WorldMap.h"
#include "net/MapTravelRecord.h"
#include "net/messages/SessionPlayers.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/worldmap/MapTravelScreens.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Packet(char type, char subtype, const Bytes& payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
Bytes Open(uint8_t state, uint8_t chooser, uint8_t value) { return Packet('m', 's', {state, chooser, 0, 0, 0, value, 0, 0, 0}); }
Bytes Executed(const std::string& area, const std::string& entry, uint16_t direction, uint8_t flag, uint32_t ticks) {
  Bytes out;
  EXPECT_TRUE(BuildMapTravelRecord({area, entry, 0xFFFFFFFFu, ticks, direction, flag}, out));
  return out;
}

// Players sync once the clock the test moves reaches `syncAt`.
class ScriptedWaits : public ISessionWaits {
 public:
  bool AllPlayersSynced() override { return clock >= syncAt; }
  void DropSilentPlayers() override { ++drops; }
  uint64_t Now() override { return clock += 500; }
  uint64_t syncAt = 0, clock = 0;
  int drops = 0;
};

// A party member that records the area-move it is sent on.
class Traveller : public StubCreature {
 public:
  int16_t TravelToArea(const CString& area, int32_t x, int32_t y, int32_t, const CString&, int32_t) override {
    moves.push_back("travel " + std::string(area.GetString()) + " " + std::to_string(x) + "," + std::to_string(y));
    if (onTravel) onTravel();
    return kStatusDone;
  }
  std::vector<std::string> moves;
  std::function<void()> onTravel;
};

// Ana (1, host), Bo (2) and Cy (3) of a session, seen from Ana or Bo; the
// party on FROM, TO loaded with its entrance "GATE" at (400, 300); the
// world and world map screens behind the travel packets.
struct SessionMap {
  explicit SessionMap(bool host) {
    JoinTestPlayers(services.session, host);
    SetSessionWaits(&waits);
    for (AreaBuilder* b : {&from, &to}) {
      b->area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;  // never written
      b->area->m_pGame = &game;
    }
    to.area->m_nSlot = 1;
    game.m_gameAreas[0] = from.area.get();
    game.m_gameAreas[1] = to.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
    auto* rec = new uint8_t[104]();
    std::memcpy(rec, "GATE", 4);
    rec[32] = uint8_t(400), rec[33] = uint8_t(400 >> 8), rec[34] = uint8_t(300), rec[35] = uint8_t(300 >> 8), rec[36] = 4;
    to.area->m_entrances.AddTail(rec);
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = &game;
    SetScreenBaseLinks(links);
    screens.Bind(&services.world, &map);
    SetTravelScreens(&screens);
    switcher.active = &services.world;
  }
  ~SessionMap() {
    SetTravelScreens(nullptr);
    SetSessionWaits(nullptr);
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = nullptr;
    SetScreenBaseLinks(links);
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    from.area.reset();
    to.area.reset();
  }
  Traveller* Member(int32_t owner) {
    Traveller* t = from.Place(std::make_unique<Traveller>(), 40 + 40 * int32_t(members++), 40, 0);
    t->m_remotePlayerId = owner;
    t->m_remoteObjectId = t->m_id;
    game.m_remoteObjectMap.Insert(uint32_t(owner), t->m_id, t->m_id);
    EXPECT_TRUE(game.AddCharacterToParty(t->m_id, -1));
    return t;
  }
  bool Receive(int32_t slot, const Bytes& p) { return services.handler.Dispatch(slot, p.data(), p.size()); }
  // The travel packets ('m') that went to a slot, as "type subtype" texts.
  std::vector<std::string> Kinds(int32_t slot) {
    std::vector<std::string> out;
    for (const auto& p : services.session.Queue(slot).m_outgoing)
      if (p.m_bytes[1] == 'm') out.push_back({char(p.m_bytes[1]), char(p.m_bytes[2])});
    return out;
  }
  void ClearOut() {
    for (int32_t s = 0; s < 6; ++s) services.session.Queue(s).m_outgoing.clear();
  }
  bool MapOpen() const { return switcher.active == &map && map.m_nMode == 1; }

  TestServices services;
  CMerGame game;
  AreaBuilder from{1600, 1200, "FROM"};
  AreaBuilder to{1600, 1200, "TO"};
  ScriptedWaits waits;
  CScreenWorldMap map;
  CMapTravelScreens screens;
  SwitchingHost switcher;
  size_t members = 0;
};

// The generated travel map (FROM, TO, ...) as the game's world map, so that
// the opened map has rectangles to click.
void GiveMap(SessionMap& w) {
  RegisterResource("TRAVEL", CWorldMapData::kResourceType, GeneratedFixture("travelmap", "TRAVEL.wmp"));
  w.game.m_worldMap.Read(CResRef("TRAVEL"));
  ASSERT_GE(w.game.m_worldMap.GetAreaCount(0), 2u);
  w.game.m_worldMapArea = CResRef("FROM");
  w.game.m_nWorldMapLink = -1;
}

TEST(MapTravelScreens, TheHostsWordOpensTheClientsMapAndOnlyTheNamedPlayerChooses) {
  struct Case {
    const char* what;
    uint8_t chooser;
    bool mine;
  } cases[] = {{"Bo chooses here", 2, true}, {"Cy chooses elsewhere", 3, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SessionMap w(false);
    w.Member(2);
    EXPECT_FALSE(w.Receive(2, Open(1, k.chooser, 4)));  // Cy is no host
    EXPECT_FALSE(w.MapOpen());
    EXPECT_TRUE(w.Receive(0, Open(1, k.chooser, 4)));
    EXPECT_TRUE(w.MapOpen());
    EXPECT_TRUE(w.screens.IsWorldMapActive());
    EXPECT_EQ(w.screens.WorldMapMode(), 1);
    EXPECT_EQ(w.screens.MapChooser(), k.chooser);
    EXPECT_EQ(w.map.m_nTravelDirection, 4);
    EXPECT_EQ(w.map.m_bTravelAllowed, k.mine ? 1 : 0);
    w.ClearOut();
    // The host closes it: the map stops, the world screen comes back, and
    // only the chooser's stop tells the host.
    EXPECT_TRUE(w.Receive(0, Open(0, 0, 0)));
    EXPECT_TRUE(w.map.m_aAreaHitRects.empty());
    EXPECT_EQ(w.services.screens.calls.back(), "select world");
    EXPECT_EQ(w.Kinds(0), k.mine ? std::vector<std::string>{"mc"} : std::vector<std::string>{});
  }
}

TEST(MapTravelScreens, AWatchersClickSelectsNothingAndTheChoosersSelects) {
  for (uint8_t chooser : {2, 3}) {
    SessionMap w(false);
    GiveMap(w);
    w.Member(2);
    ASSERT_TRUE(w.Receive(0, Open(1, chooser, 8)));
    ASSERT_GE(w.map.m_aAreaHitRects.size(), 2u);
    // The icons are 0 by 0 without a picture; a click on the area's point.
    w.map.m_aAreaHitRects[1] = CRect(0, 0, 50, 50);
    w.map.m_ptScroll = CPoint(0, 0);
    w.map.OnMapMouseDown(10, 10);
    EXPECT_EQ(w.map.m_nSelectedArea, chooser == 2 ? 1 : -1) << int(chooser);
    // The watcher's travel asks nobody; the chooser's asks the host.
    w.ClearOut();
    w.map.TravelToArea(1);
    EXPECT_EQ(w.map.m_bTravelRequested, chooser == 2 ? 1 : 0) << int(chooser);
    EXPECT_EQ(w.Kinds(0), chooser == 2 ? std::vector<std::string>{"mQ"} : std::vector<std::string>{}) << int(chooser);
  }
}

TEST(MapTravelScreens, TheHostKeepsABusyRequestOnTheWorldScreenAndOpensAFreeOne) {
  SessionMap w(true);
  w.services.world.m_bHardPaused = 1;
  EXPECT_TRUE(w.Receive(1, Packet('m', 'r', {7, 0, 0, 0})));
  EXPECT_EQ(w.services.world.m_bPendingMapTravel, 1);
  EXPECT_EQ(w.services.world.m_nPendingMapTravelValue, 2u);
  EXPECT_EQ(w.services.world.m_nPendingMapTravelEntry, 7);
  EXPECT_FALSE(w.MapOpen());
  EXPECT_TRUE(w.Kinds(1).empty());
  w.services.world.m_bHardPaused = 0;
  EXPECT_TRUE(w.Receive(1, Packet('m', 'r', {7, 0, 0, 0})));
  EXPECT_TRUE(w.MapOpen());
  EXPECT_EQ(w.map.m_nMode, 1);
  EXPECT_EQ(w.map.m_nTravelDirection, 7);
  EXPECT_EQ(w.map.m_bTravelAllowed, 0);  // Bo chooses, not the host
  EXPECT_EQ(w.screens.MapChooser(), 2u);
  EXPECT_EQ(w.Kinds(1), std::vector<std::string>{"ms"});
  // Bo's cancel closes it for everybody.
  w.ClearOut();
  EXPECT_TRUE(w.Receive(1, Packet('m', 'c')));
  EXPECT_TRUE(w.map.m_aAreaHitRects.empty());
  EXPECT_EQ(w.Kinds(1), std::vector<std::string>{"ms"});
  EXPECT_EQ(w.services.screens.calls.back(), "select world");
}

TEST(MapTravelScreens, AnExecutedTravelMovesTheClientsOwnMembersAndSignalsItsArrival) {
  SessionMap w(false);
  Traveller* mine = w.Member(2);
  Traveller* hosts = w.Member(1);
  ASSERT_TRUE(w.Receive(0, Open(1, 2, 8)));
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  w.ClearOut();
  EXPECT_TRUE(w.Receive(0, Packet('m', 'a', Executed("TO", "GATE", 4, 0, 36000))));
  EXPECT_EQ(mine->m_pArea, w.to.area.get());
  EXPECT_EQ(hosts->m_pArea, w.from.area.get());  // its own machine moves it
  // The host's member never came: past the time-out the client signals anyway.
  EXPECT_EQ(w.waits.sent, std::vector<std::string>{"S3"});
  EXPECT_GE(w.waits.clock, 200000u);
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before);  // the host's clock runs the game's
  EXPECT_EQ(w.game.m_worldMapArea, CResRef("TO"));
  EXPECT_TRUE(w.map.m_aAreaHitRects.empty());
  EXPECT_EQ(w.services.screens.calls.back(), "select world");
  EXPECT_EQ(w.game.m_bInBlockingWait, 0);
}

TEST(MapTravelScreens, TheChoosersTravelRunsOnTheHostWhichTellsEveryClientOnce) {
  SessionMap w(true);
  Traveller* a = w.Member(1);
  Traveller* b = w.Member(1);
  ASSERT_TRUE(w.Receive(1, Packet('m', 'r', {8, 0, 0, 0})));
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  w.ClearOut();
  LogCapture quiet;  // the automatic save has no folder here
  EXPECT_TRUE(w.Receive(1, Packet('m', 'Q', Executed("TO", "GATE", 4, 0, 36000))));
  EXPECT_EQ(a->m_pArea, w.to.area.get());
  EXPECT_EQ(b->m_pArea, w.to.area.get());
  EXPECT_EQ(w.Kinds(1), std::vector<std::string>{"ma"});
  EXPECT_EQ(w.waits.sent, std::vector<std::string>{"C4"});
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before + 36000);
  EXPECT_TRUE(w.map.m_aAreaHitRects.empty());
}

// The host's party lists rebuild the open pick-party panel's list, and its
// end closes the panel; only flag 0 lets the time run again.
TEST(MapTravelScreens, TheHostsPartyPacketsReachTheWorldScreensPickPartyPanel) {
  for (uint8_t keepPaused : {0, 1}) {
    SessionMap w(false);
    w.Member(2);
    w.services.world.m_bPickPartyOpen = 1;
    w.services.world.m_bPickPartyListBuilt = 1;
    w.services.world.m_nPickPartyRemoveId = 5;
    Bytes lists;
    for (int i = 0; i < CMerGame::kPartySlots; ++i) lists.insert(lists.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    lists.push_back(0);
    EXPECT_TRUE(w.Receive(0, Packet('p', 'A', lists)));
    EXPECT_EQ(w.services.world.m_nPickPartyRemoveId, -1);  // rebuilt, the choice cleared
    EXPECT_EQ(w.services.world.m_bPickPartyListBuilt, 1);
    w.game.m_worldTimer.StopTime();
    EXPECT_TRUE(w.Receive(0, Packet('p', 'P', {keepPaused})));
    EXPECT_EQ(w.services.world.m_bPickPartyOpen, 0);
    EXPECT_EQ(w.game.m_worldTimer.m_active != 0, keepPaused == 0) << int(keepPaused);
  }
}

TEST(MapTravelArrival, TheHostHoldsTheSessionTakesOverItsStragglersAndDropsLaggersAtTenSeconds) {
  SessionMap w(true);
  w.services.handler.m_nClientTimeout = 15;
  w.waits.syncAt = 5500;  // the first poll after the countdown showed 10
  w.game.m_sessionSettings.SetListenToJoin(true, 0);
  Traveller* leader = w.Member(1);
  // In a slot of the host's player, but another machine moves it.
  Traveller* held = w.Member(2);
  // In a slot of Bo's, whose machine never moves it.
  Traveller* theirs = w.Member(2);
  w.game.m_sessionSettings.SetCharacterSlotOwner(0, 1);
  w.game.m_sessionSettings.SetCharacterSlotOwner(1, 1);
  w.game.m_sessionSettings.SetCharacterSlotOwner(2, 2);
  bool openWhileHeld = true;
  bool heldTravelled = false;
  std::vector<std::string> sentWhenHeldTravelled, sentWhenTheirsTravelled;
  held->onTravel = [&] {
    if (heldTravelled) return;
    heldTravelled = true;
    sentWhenHeldTravelled = w.waits.sent;
    openWhileHeld = w.game.m_sessionSettings.GetListenToJoin();
  };
  theirs->onTravel = [&] { sentWhenTheirsTravelled = w.waits.sent; };
  w.map.ExecuteTravel("TO", "GATE", 4, 0, 0);
  EXPECT_EQ(leader->m_pArea, w.to.area.get());
  EXPECT_TRUE(leader->moves.empty());
  // The host's own straggler goes during the wait, to the arrival point.
  ASSERT_FALSE(held->moves.empty());
  EXPECT_EQ(held->moves.front(), "travel TO 400,300");
  EXPECT_TRUE(sentWhenHeldTravelled.empty()) << ::testing::PrintToString(sentWhenHeldTravelled);
  EXPECT_FALSE(openWhileHeld);
  // At 10 seconds left Bo, whose character still stands on FROM, is dropped.
  EXPECT_EQ(w.waits.removed, std::vector<int32_t>{2});
  EXPECT_EQ(w.waits.drops, 0);
  EXPECT_EQ(w.waits.countdowns.front(), 15);
  EXPECT_NE(std::find(w.waits.countdowns.begin(), w.waits.countdowns.end(), 10), w.waits.countdowns.end());
  // Bo's is taken over only after the release.
  EXPECT_EQ(theirs->moves, std::vector<std::string>{"travel TO 400,300"});
  EXPECT_EQ(sentWhenTheirsTravelled, std::vector<std::string>{"C4"});
  EXPECT_EQ(w.game.m_sessionSettings.GetCharacterSlotOwner(2), 1);
  EXPECT_TRUE(w.game.m_sessionSettings.GetListenToJoin());
  EXPECT_EQ(w.game.m_bInBlockingWait, 0);
}

TEST(MapTravelArrival, ASilentClientIsDroppedOnceTheTimeOutRunsOut) {
  SessionMap w(true);
  w.services.handler.m_nClientTimeout = 3;
  w.waits.syncAt = 5000;
  w.Member(1);
  w.map.ExecuteTravel("TO", "GATE", 4, 0, 0);
  // 3 seconds of waiting, then one check per poll until the signal came.
  EXPECT_GE(w.waits.drops, 1);
  EXPECT_EQ(w.waits.countdowns.back(), 0);
  EXPECT_TRUE(w.waits.removed.empty());  // nobody lags: nothing to drop at ten
  EXPECT_EQ(w.waits.sent, std::vector<std::string>{"C4"});
}

}  // namespace
}  // namespace vortan::testing
