// Transitions and party travel, the delayed party move, the party lists and world-map travel between machines of a session, with forged packets that change nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/Clock.h"
#include "game/PartyMove.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "game/TravelScreensSeam.h"
#include "game/WorldScreenSeam.h"
#include "net/messages/PacketWorld.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

Bytes Packet(char type, char subtype, const Bytes& payload = {}) {
  Bytes b{0xFF, uint8_t(type), uint8_t(subtype)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Waits that only record: the transitions never block here.
struct RecordingWaits : ISessionWaits {};

// The packet world with a world screen, recording waits and stand-in
// screens of its own, all put back at the end.
struct TravelWorld : PacketWorld {
  explicit TravelWorld(bool host) : PacketWorld(host) {
    services.world = &screen;
    SetGameServicesForTest(&services);
    SetSessionWaits(&waits);
    SetTravelScreens(&screens);
  }
  ~TravelWorld() {
    SetTravelScreens(nullptr);
    SetSessionWaits(nullptr);
    TakeSessionTravelEvents();
  }
  // A creature on the loaded area under the pair (owner, its own ID).
  CGameSprite* Creature(int32_t owner) {
    CGameSprite* c = world.Make(100, 100);
    c->m_remotePlayerId = owner;
    c->m_remoteObjectId = c->m_id;
    game.m_remoteObjectMap.Insert(uint32_t(owner), c->m_id, c->m_id);
    ClearOut();  // its own announcement
    return c;
  }
  Bytes TransitionRecord(const CGameSprite& c, const char* area, uint32_t owner) {
    return BuildTransitionRecord({owner, uint32_t(c.m_remoteObjectId), 320, 240, 2, "", area});
  }
  // Packets that went to a slot, as "type subtype" texts.
  std::vector<std::string> Kinds(int32_t slot) {
    std::vector<std::string> out;
    for (const Bytes& b : Out(slot)) out.push_back(std::string{char(b[1]), char(b[2])});
    return out;
  }
  CScreenWorld screen;
  RecordingWaits waits;
  ITravelScreens screens;
};

// The host's own request: paused beats everything, a dialog or the lock
// refuses, a loaded area answers 3 without a transition, else it runs.
TEST(AreaTransition, TheHostsOwnRequestAnswersByItsTable) {
  TravelWorld w(true);
  CGameSprite* c = w.Creature(1);
  struct Case {
    const char* what;
    bool paused;
    int32_t mode;
    uint8_t lock;
    const char* area;
    uint8_t answer;
  } cases[] = {
      {"paused during a dialog", true, CMerGame::kModeDialog, 0, "AR0200", 4},
      {"watched dialog", false, CMerGame::kModeWatchedDialog, 0, "AR0200", 0},
      {"dialog", false, CMerGame::kModeDialog, 0, "AR0200", 0},
      {"lock held", false, -1, 1, "AR0200", 0},
      {"loaded area", false, -1, 0, "AR0100", 3},
      {"runs", false, -1, 0, "AR0200", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w.waits.sent.clear();
    w.screen.m_bPaused = k.paused;
    w.game.m_nInteractionMode = k.mode;
    w.game.m_bDialogLockHeld = k.lock;
    w.handler.m_bAreaTransitionPending = 1;
    EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 320, 240, 2, k.area, ""), k.answer);
    // Only answer 1 announces; only answer 3 leaves the pending flag.
    EXPECT_EQ(!w.waits.sent.empty() && w.waits.sent.front() == "XA", k.answer == 1);
    EXPECT_EQ(w.handler.m_bAreaTransitionPending, k.answer == 3 ? 1 : 0);
  }
  w.screen.m_bPaused = false;
  w.game.m_nInteractionMode = -1;
  w.game.m_bDialogLockHeld = 0;
}

// A client asks once, however often it polls; the answer is kept until the
// next call collects it, whether it was dispatched or still waits queued.
TEST(AreaTransition, AClientAsksOnceAndCollectsTheStoredAnswer) {
  TravelWorld w(false);
  CGameSprite* c = w.Creature(2);
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 320, 240, 2, "AR0200", "PIC"), 2);
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 1, 1, 0, "OTHER", ""), 2);
  ASSERT_EQ(w.Out(0).size(), 1u);
  const Bytes sent = w.Out(0)[0];
  EXPECT_EQ(Bytes(sent.begin() + 3, sent.end()),
            BuildTransitionRecord({2, uint32_t(c->m_id), 320, 240, 2, "PIC", "AR0200"}));
  // The answer arrives while nobody polls: kept.
  EXPECT_TRUE(w.Receive(0, Packet('X', 'r', {1})));
  EXPECT_EQ(w.handler.m_bAreaTransitionAnswered, 1);
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 320, 240, 2, "AR0200", ""), 1);
  EXPECT_EQ(w.handler.m_bAreaTransitionPending, 0);
  EXPECT_EQ(w.handler.m_bAreaTransitionAnswered, 0);
  // A new request sends again; its answer still in the session's queue is
  // taken from there.
  w.ClearOut();
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 320, 240, 2, "AR0200", ""), 2);
  EXPECT_EQ(w.Out(0).size(), 1u);
  CPlayerPacket answer;
  answer.m_nSender = 1;
  answer.m_nReceiver = 2;
  answer.m_bytes = Packet('X', 'r', {4});
  w.session.Queue(0).m_received.push_back(answer);
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 320, 240, 2, "AR0200", ""), 4);
  EXPECT_EQ(w.handler.m_bAreaTransitionPending, 0);
  // An unknown creature or a name the record cannot carry asks nothing.
  w.ClearOut();
  EXPECT_EQ(w.handler.RequestAreaTransition(-1, 0, 0, 0, "AR0200", ""), 0);
  EXPECT_EQ(w.handler.RequestAreaTransition(c->m_id, 0, 0, 0, "AREANAME9", ""), 0);
  EXPECT_TRUE(w.NothingSent());
}

// The host's decision on a client's request, answered to that client.
TEST(AreaTransition, TheHostAnswersAClientsRequestAndRunsOnlyAGrant) {
  TravelWorld w(true);
  CGameSprite* bos = w.Creature(2);
  struct Case {
    const char* what;
    bool paused;
    int32_t mode;
    uint8_t servicing;
    const char* area;
    uint8_t answer;
  } cases[] = {
      {"paused during a dialog", true, CMerGame::kModeDialog, 0, "AR0200", 4},
      {"dialog", false, CMerGame::kModeDialog, 0, "AR0200", 0},
      {"dialog while servicing", false, CMerGame::kModeDialog, 1, "AR0200", 3},
      {"loaded", false, -1, 0, "AR0100", 3},
      {"granted", false, -1, 0, "AR0200", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w.ClearOut();
    w.waits.sent.clear();
    w.screen.m_bPaused = k.paused;
    w.game.m_nInteractionMode = k.mode;
    w.handler.m_bServicingRequests = k.servicing;
    EXPECT_TRUE(w.Receive(1, Packet('X', 'R', w.TransitionRecord(*bos, k.area, 2))));
    EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('X', 'r', {k.answer})}));
    EXPECT_EQ(!w.waits.sent.empty() && w.waits.sent.front() == "XA", k.answer == 1);
  }
  w.screen.m_bPaused = false;
  w.game.m_nInteractionMode = -1;
  w.handler.m_bServicingRequests = 0;
  // Cy asks for Bo's creature, or claims it in the record: refused.
  w.ClearOut();
  w.waits.sent.clear();
  EXPECT_TRUE(w.Receive(2, Packet('X', 'R', w.TransitionRecord(*bos, "AR0200", 2))));
  EXPECT_TRUE(w.Receive(2, Packet('X', 'R', w.TransitionRecord(*bos, "AR0200", 3))));
  EXPECT_EQ(w.Out(2), (std::vector<Bytes>(2, Packet('X', 'r', {0}))));
  EXPECT_TRUE(w.waits.sent.empty());
}

// Announcements and answers come from the host's slot only; requests go
// to the host only; cut records are refused.
TEST(AreaTransition, ForgedAndMisdirectedPacketsChangeNothing) {
  TravelWorld client(false);
  CGameSprite* c = client.Creature(2);
  const Bytes record = client.TransitionRecord(*c, "AR0200", 2);
  Bytes travel = BuildTravelRecord({2, uint32_t(c->m_id), 2, uint32_t(c->m_id), "AR0200"});
  for (const Bytes& p : {Packet('X', 'A', record), Packet('x', 'A', travel), Packet('X', 'r', {1}),
                         Packet('x', 'r', {1}), Packet('X', 'R', record), Packet('x', 'R', travel)}) {
    SCOPED_TRACE((std::string{char(p[1]), char(p[2])}));
    EXPECT_FALSE(client.Receive(2, p));  // Cy is no host
  }
  EXPECT_EQ(client.handler.m_bAreaTransitionAnswered, 0);
  EXPECT_EQ(client.handler.m_bPartyTravelAnswered, 0);
  Bytes cut(record.begin(), record.end() - 1);
  EXPECT_FALSE(client.Receive(0, Packet('X', 'A', cut)));
  EXPECT_FALSE(client.Receive(0, Packet('X', 'r', {1, 0})));
  EXPECT_TRUE(client.waits.sent.empty());
  EXPECT_TRUE(client.NothingSent());
}

TEST(PartyTravel, APlayerWithoutTravelPermissionIsRefusedAndNothingMoves) {
  TravelWorld w(true);
  CGameSprite* bos = w.Creature(2);
  CAreaObject* region = ResolveObject(w.Plain(0, 77));
  const Bytes rec = BuildTravelRecord({2, uint32_t(bos->m_id), 0, 77, "AR0200"});
  w.game.m_sessionSettings.SetPermission(-1, 1, false);
  w.ClearOut();  // the settings' own broadcast
  EXPECT_TRUE(w.Receive(1, Packet('x', 'R', rec)));
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('x', 'r', {0})}));
  EXPECT_TRUE(w.waits.sent.empty());
  // With the permission the travel runs and announces itself.
  w.game.m_sessionSettings.SetPermission(-1, 1, true);
  w.ClearOut();
  EXPECT_TRUE(w.Receive(1, Packet('x', 'R', rec)));
  EXPECT_EQ(w.Out(1).front(), Packet('x', 'r', {1}));
  ASSERT_FALSE(w.waits.sent.empty());
  EXPECT_EQ(w.waits.sent.front(), "xA");
  (void)region;
}

TEST(PartyMove, AClientSendsOneRequestAndTheHostArmsTheSecondOfTwo) {
  {
    TravelWorld client(false);
    EXPECT_TRUE(client.handler.RequestPartyMove(123, 45, 8, "AR0200", "PIC"));
    Bytes want{123, 0, 0, 0, 45, 0, 0, 0, 8, 0, 3, 'P', 'I', 'C', 6, 'A', 'R', '0', '2', '0', '0'};
    EXPECT_EQ(client.Out(0), (std::vector<Bytes>{Packet('X', 'P', want)}));
    EXPECT_EQ(client.screen.m_pendingPartyMove.armed, 0);
    // A client's world screen never arms from a packet.
    EXPECT_FALSE(client.Receive(0, Packet('X', 'P', want)));
  }
  TravelWorld host(true);
  const uint64_t before = ClockMilliseconds();
  EXPECT_TRUE(host.handler.RequestPartyMove(1, 2, 3, "AR0200", ""));
  EXPECT_TRUE(host.NothingSent());
  Bytes second{10, 0, 0, 0, 20, 0, 0, 0, 4, 0, 0, 6, 'A', 'R', '0', '3', '0', '0'};
  EXPECT_TRUE(host.Receive(1, Packet('X', 'P', second)));
  const WorldScreenSeam::PendingPartyMove& m = host.screen.m_pendingPartyMove;
  EXPECT_EQ(m.armed, 1);
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 20);
  EXPECT_EQ(m.facing, 4);
  EXPECT_EQ(m.area, "AR0300");
  EXPECT_GE(m.due, int64_t(before + CNetMessageHandler::kPartyMoveDelayMs));
  EXPECT_LE(m.due, int64_t(ClockMilliseconds() + CNetMessageHandler::kPartyMoveDelayMs));
  // An area name past eight characters, or a record cut short: refused.
  second[11] = 9;
  EXPECT_FALSE(host.Receive(1, Packet('X', 'P', second)));
  EXPECT_EQ(host.screen.m_pendingPartyMove.area, "AR0300");
  // Not before its time; then once, disarmed.
  EXPECT_FALSE(RunDuePartyMove(host.screen, host.game, uint64_t(m.due) - 1));
  EXPECT_TRUE(RunDuePartyMove(host.screen, host.game, uint64_t(m.due)));
  EXPECT_EQ(host.screen.m_pendingPartyMove.armed, 0);
  EXPECT_EQ(host.screen.m_pendingPartyMove.due, -1);
  EXPECT_FALSE(RunDuePartyMove(host.screen, host.game, UINT64_MAX));
}

// Six portrait pairs, the pool count and its pairs.
Bytes Lists(const std::vector<std::pair<uint32_t, uint32_t>>& portraits,
            const std::vector<std::pair<uint32_t, uint32_t>>& pool) {
  Bytes b;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  for (size_t i = 0; i < 6; ++i) {
    put(i < portraits.size() ? portraits[i].first : 0);
    put(i < portraits.size() ? portraits[i].second : 0xFFFFFFFFu);
  }
  b.push_back(uint8_t(pool.size()));
  for (const auto& [owner, remote] : pool) put(owner), put(remote);
  return b;
}

TEST(PartyLists, TheHostSendsSettingsThenItsListsWithEmptyPortraitsAndAnEmptyPool) {
  TravelWorld w(true);
  CGameSprite* a = w.Creature(1);
  ASSERT_TRUE(w.game.AddCharacterToParty(a->m_id, -1));
  EXPECT_TRUE(w.handler.SubmitPartyLists());
  const std::vector<std::string> kinds = w.Kinds(1);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], "MS");
  EXPECT_EQ(kinds[1], "pA");
  const Bytes want = Packet('p', 'A', Lists({{1, uint32_t(a->m_id)}}, {}));
  EXPECT_EQ(w.Out(1)[1], want);
  EXPECT_EQ(want.size(), 3u + 49);
  // The end of pick-party mode carries its keep-paused byte.
  w.ClearOut();
  EXPECT_TRUE(w.handler.SendPickPartyEnded(1));
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('p', 'P', {1})}));
}

TEST(PartyLists, AClientAppliesOnlyTheHostsWholeListsAndSubmitsItsOwnToTheHost) {
  TravelWorld w(false);
  CGameSprite* a = w.Creature(1);
  CGameSprite* pooled = w.Creature(1);
  w.screens.pickParty = true;
  // Cy's lists, a pool count past the payload and a padded packet: refused.
  const Bytes lists = Lists({{1, uint32_t(a->m_id)}, {9, 9}}, {{1, uint32_t(pooled->m_id)}});
  EXPECT_FALSE(w.Receive(2, Packet('p', 'A', lists)));
  Bytes overCount = lists;
  overCount[48] = 2;
  EXPECT_FALSE(w.Receive(0, Packet('p', 'A', overCount)));
  Bytes padded = lists;
  padded.push_back(0);
  EXPECT_FALSE(w.Receive(0, Packet('p', 'A', padded)));
  EXPECT_EQ(w.game.GetCharacterSlot(a->m_id), -1);
  // The host's: the unknown pair (9, 9) is no one, the pool is rebuilt.
  EXPECT_TRUE(w.Receive(0, Packet('p', 'A', lists)));
  EXPECT_NE(w.game.GetCharacterSlot(a->m_id), -1);
  EXPECT_EQ(w.game.m_overflowCharacters.GetSize(), 1);
  EXPECT_EQ(w.screens.pickPartyCount, 1);
  EXPECT_EQ(w.screens.pickPartySelection, -1);
  // A request is the host's to take; the client submits to the host.
  EXPECT_FALSE(w.Receive(0, Packet('p', 'R', lists)));
  EXPECT_TRUE(w.handler.SubmitPartyLists());
  ASSERT_EQ(w.Kinds(0), (std::vector<std::string>{"pR"}));
}

TEST(PartyLists, PickPartyEndsOnTheClientAndOnlyFlagZeroRestartsTime) {
  for (const uint8_t keep : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(keep));
    TravelWorld w(false);
    w.screens.pickParty = true;
    w.screen.m_bPaused = true;
    w.game.m_worldTimer.StopTime();
    EXPECT_FALSE(w.Receive(2, Packet('p', 'P', {keep})));  // not the host
    EXPECT_TRUE(w.screens.pickParty);
    EXPECT_TRUE(w.Receive(0, Packet('p', 'P', {keep})));
    EXPECT_FALSE(w.screens.pickParty);
    EXPECT_EQ(w.game.m_worldTimer.m_active != 0, keep == 0);
    EXPECT_EQ(w.screen.m_bPaused, keep != 0);
    w.screen.m_bPaused = false;
  }
}

Bytes Executed(const std::string& area, uint32_t location, const std::string& entry, uint16_t index, uint8_t flag,
               uint32_t parameter) {
  Bytes b{uint8_t(area.size())};
  b.insert(b.end(), area.begin(), area.end());
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(location >> (8 * i)));
  b.push_back(uint8_t(entry.size()));
  b.insert(b.end(), entry.begin(), entry.end());
  b.push_back(uint8_t(index));
  b.push_back(uint8_t(index >> 8));
  b.push_back(flag);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(parameter >> (8 * i)));
  return b;
}

TEST(MapTravel, TheHostKeepsARequestWhileBusyOrInADialogAndOpensItOtherwise) {
  struct Case {
    const char* what;
    bool busy;
    int32_t mode;
    uint8_t lock;
    bool pending;
  } cases[] = {
      {"busy", true, -1, 0, true},
      {"dialog", false, CMerGame::kModeDialog, 0, true},
      {"lock held", false, -1, 1, true},
      {"free", false, -1, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TravelWorld w(true);
    w.screens.busy = k.busy;
    w.game.m_nInteractionMode = k.mode;
    w.game.m_bDialogLockHeld = k.lock;
    EXPECT_TRUE(w.Receive(1, Packet('m', 'r', {7, 0, 0, 0})));
    EXPECT_EQ(w.screens.pendingMapTravel.armed, k.pending ? 1 : 0);
    EXPECT_EQ(w.screens.mapActive, !k.pending);
    if (k.pending) {
      EXPECT_EQ(w.screens.pendingMapTravel.playerId, 2u);
      EXPECT_EQ(w.screens.pendingMapTravel.value, 7u);
      EXPECT_TRUE(w.NothingSent());
    } else {
      EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('m', 's', {1, 2, 0, 0, 0, 7, 0, 0, 0})}));
      EXPECT_EQ(w.handler.m_nMapTravelChooser, 2u);
    }
  }
}

TEST(MapTravel, TheClientOpensAndClosesItsMapOnlyOnTheHostsWord) {
  TravelWorld w(false);
  const Bytes close = Packet('m', 's', {0, 0, 0, 0, 0, 0, 0, 0, 0});
  // No map open: a close does nothing.
  EXPECT_TRUE(w.Receive(0, close));
  EXPECT_TRUE(w.screens.calls.empty());
  const Bytes open = Packet('m', 's', {1, 2, 0, 0, 0, 5, 0, 0, 0});
  EXPECT_FALSE(w.Receive(2, open));  // Cy is no host
  EXPECT_FALSE(w.screens.mapActive);
  EXPECT_TRUE(w.Receive(0, open));
  EXPECT_TRUE(w.screens.mapActive);
  EXPECT_EQ(w.screens.mapChooser, 2u);
  EXPECT_EQ(w.screens.mapValue, 5u);
  // Already travelling: no restart.
  w.screens.calls.clear();
  EXPECT_TRUE(w.Receive(0, open));
  EXPECT_TRUE(w.screens.calls.empty());
  // The close stops it; this machine chose, so the map's stop asks the host.
  EXPECT_TRUE(w.Receive(0, close));
  EXPECT_FALSE(w.screens.mapActive);
  EXPECT_EQ(w.Kinds(0), (std::vector<std::string>{"mc"}));
  // 'm' 'Q' and the requests are the host's to take.
  EXPECT_FALSE(w.Receive(0, Packet('m', 'Q', Executed("AR0200", 3, "", 1, 0, 0))));
  EXPECT_FALSE(w.Receive(0, Packet('m', 'r', {1, 0, 0, 0})));
  EXPECT_FALSE(w.Receive(0, Packet('m', 'c')));
}

TEST(MapTravel, AnExecutedTravelMovesTheMapAndAFlaggedOneCarries0xFFFF) {
  TravelWorld host(true);
  ASSERT_TRUE(host.handler.SendMapTravelExecuted("AR0200", 9, "NORTH", 4, 1, 77));
  const Bytes want = Packet('m', 'a', Executed("AR0200", 9, "NORTH", 0xFFFF, 1, 77));
  EXPECT_EQ(host.Out(1), (std::vector<Bytes>{want}));
  EXPECT_EQ(want.size(), 3u + 13 + 6 + 5);
  EXPECT_FALSE(host.handler.SendMapTravelExecuted("AREANAME9", 9, "", 4, 0, 0));

  TravelWorld client(false);
  client.screens.mapActive = true;
  EXPECT_FALSE(client.Receive(2, want));  // Cy is no host
  EXPECT_TRUE(client.screens.mapActive);
  Bytes longName = Packet('m', 'a', Executed("AREANAME9", 9, "", 0, 0, 0));
  EXPECT_FALSE(client.Receive(0, longName));
  EXPECT_TRUE(client.Receive(0, Packet('m', 'a', Executed("AREANAM8", 9, "", 0, 0, 0))));
  client.screens.mapActive = true;
  client.screens.calls.clear();
  EXPECT_TRUE(client.Receive(0, want));
  EXPECT_EQ(client.game.m_worldMapArea, CResRef("AR0200"));
  EXPECT_EQ(client.game.m_nWorldMapLink, 9);
  EXPECT_FALSE(client.screens.mapActive);
  const std::vector<std::string>& calls = client.screens.calls;
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "execute travel AR0200 NORTH 65535 1 77");
  EXPECT_EQ(calls.back(), "text " + std::to_string(0xF004C5) + " channel 5");
}

// Only the chooser the host's last open named may cancel or choose.
TEST(MapTravel, TheHostTakesCancelAndChoiceOnlyFromTheChooser) {
  TravelWorld w(true);
  w.screens.StartMapTravel(2, 5);
  ASSERT_TRUE(w.screens.mapActive);
  w.ClearOut();
  EXPECT_FALSE(w.Receive(2, Packet('m', 'c')));  // Cy did not start it
  EXPECT_FALSE(w.Receive(2, Packet('m', 'Q', Executed("AR0200", 3, "", 1, 0, 0))));
  EXPECT_TRUE(w.screens.mapActive);
  EXPECT_TRUE(w.NothingSent());
  EXPECT_TRUE(w.Receive(1, Packet('m', 'c')));
  EXPECT_FALSE(w.screens.mapActive);
  EXPECT_EQ(w.Out(1), (std::vector<Bytes>{Packet('m', 's', {0, 0, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(w.handler.m_nMapTravelChooser, 0u);
  // Once closed, the chooser's late cancel is refused as well.
  EXPECT_FALSE(w.Receive(1, Packet('m', 'c')));
}

// The senders write what the generator writes from the packet tables.
TEST(TravelPackets, TheSendersWriteTheGeneratorsPackets) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"travel-packets", dir.str()}), 0);
  auto file = [&](const char* name) {
    std::ifstream in(dir.str() + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  {
    TravelWorld client(false);
    ASSERT_TRUE(client.handler.RequestPartyMove(123, 45, 8, "AR0200", ""));
    EXPECT_EQ(client.Out(0), (std::vector<Bytes>{file("travel_X_P")}));
  }
  TravelWorld host(true);
  ASSERT_TRUE(host.handler.SendMapTravelExecuted("AR0200", 9, "NORTH", 4, 1, 77));
  ASSERT_TRUE(host.handler.SendMapTravel(1, 2, 5));
  ASSERT_TRUE(host.handler.SendPartyLists());
  const std::vector<Bytes> out = host.Out(1);
  ASSERT_EQ(out.size(), 4u);  // the executed travel, the open, the settings and the lists
  EXPECT_EQ(out[0], file("travel_m_a"));
  EXPECT_EQ(out[1], file("travel_m_s"));
  // An empty party: six empty portraits and no pool, as the request's.
  Bytes lists = file("travel_p_R");
  ASSERT_EQ(lists.size(), 3u + 49);
  lists[2] = 'A';
  EXPECT_EQ(out[3], lists);
}

}  // namespace
}  // namespace vortan::testing
