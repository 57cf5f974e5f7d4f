// Travel between areas: a creature's own travel, moves into loaded, unloaded and delayed areas, travel regions, the travel actions and the host's answers over a session link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TravelFixture.h"
#include "framework/resources/CResource.h"
#include "game/TransitionRecords.h"
#include "game/TransitionsSession.h"
#include "game/TravelScreensSeam.h"
#include "net/messages/SessionPlayers.h"
#include "support/CoreLuaState.h"
#include "support/LoopbackSessions.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

TEST(TravelToArea, JumpsInItsOwnAreaRefusesOthersAndPlacesAGameHeldOneOnAFreeCell) {
  TravelWorld w;
  StubCreature* held = w.Make(100, 100, true);
  StubCreature* plain = w.Make(200, 100);
  EXPECT_EQ(held->TravelToArea(CString(), 10, 10, 0, CString(), 0), -2);
  // In its own area: a jump, whatever kind of creature it is.
  EXPECT_EQ(plain->TravelToArea("FROM", 500, 300, 0, CString(), 0), -1);
  EXPECT_EQ(Cell(plain->m_pos), CPoint(31, 25));
  // Another area: only a game-held creature travels.
  EXPECT_EQ(plain->TravelToArea("TO", 400, 300, 0, CString(), 0), -2);
  EXPECT_EQ(plain->m_pArea, w.from.area.get());

  w.to.area->m_searchMap.SetTerrainValue(25, 25, 0);  // the wished cell is a wall
  EXPECT_EQ(held->TravelToArea("to", 400, 300, 6, "LOADPIC", 0), -1);
  EXPECT_EQ(held->m_pArea, w.to.area.get());
  EXPECT_NE(Cell(held->m_pos), CPoint(25, 25));
  EXPECT_LE(std::abs(Cell(held->m_pos).x - 25) + std::abs(Cell(held->m_pos).y - 25), 3);
  EXPECT_EQ(held->m_pos.x % 16, 8);
  EXPECT_EQ(held->m_pos.y % 12, 6);
  EXPECT_EQ(held->m_nDirection, 6);
  EXPECT_EQ(held->m_bStopOnRemove, 1);
  EXPECT_EQ(w.game.m_bCreaturesInTransit, 0);
  EXPECT_EQ(w.game.m_nLoadingPicture, 6);
  EXPECT_EQ(w.game.m_loadingPictureName, CResRef("LOADPIC"));
  // Without a name, one of the six at random.
  EXPECT_EQ(held->TravelToArea("FROM", 100, 100, 0, CString(), 0), -1);
  EXPECT_LT(w.game.m_nLoadingPicture, 6);
}

TEST(MoveToArea, APlainCreatureWaitsOutOfEveryAreaUntilItsAreaLoadsThenTakesTheNearestFreeCellAndItsVariable) {
  RegisterLoadableArea();
  TravelWorld w;
  StubCreature* c = w.Make(100, 100);
  std::memcpy(c->m_scriptName, "mover", 5);
  const int32_t id = c->m_id;
  EXPECT_EQ(c->MoveToArea("ar0100", {320, 240}, 3, 0, 0, c->m_pos), kDone);
  EXPECT_EQ(c->m_pArea, nullptr);
  ASSERT_EQ(w.game.m_pendingMoves[0].GetCount(), 1);
  const auto* m = static_cast<const CPendingMove*>(w.game.m_pendingMoves[0].GetHead());
  EXPECT_EQ(m->m_targetArea, CResRef("AR0100"));
  EXPECT_EQ(m->m_secondPoint, CPoint(100, 100));
  // Nothing to do for a creature in no area without the queue flag.
  EXPECT_EQ(c->MoveToArea("AR0100", {320, 240}, 3, 0, 0, c->m_pos), kFailed);
  EXPECT_EQ(c->MoveToArea(CString(), {320, 240}, 3, 0, 1, c->m_pos), kFailed);

  CGameArea* loaded = w.game.LoadArea("AR0100", 0, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w.game.m_pendingMoves[0].GetCount(), 0);
  ASSERT_EQ(c->m_pArea, loaded);
  EXPECT_EQ(c->m_nDirection, 3);
  EXPECT_LE(std::abs(Cell(c->m_pos).x - 20) + std::abs(Cell(c->m_pos).y - 20), 4);
  const CGameVariable* v = loaded->m_scriptNames.FindVariable("mover");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_intValue, id);
  EXPECT_EQ(c->m_ptRememberedDestination, c->m_pos);
}

TEST(MoveToArea, AGameHeldCreatureGoesByMessageAndEntersOnItsRun) {
  TravelWorld w;
  StubCreature* c = w.Make(100, 100, true);
  EXPECT_EQ(c->MoveToArea("to", {600, 360}, 0, 0, 0, c->m_pos), kDone);
  EXPECT_EQ(c->m_pArea, w.from.area.get());
  EXPECT_EQ(w.queue.Count('C', 72), 1);
  w.queue.Flush();
  EXPECT_EQ(c->m_pArea, w.to.area.get());
  EXPECT_EQ(c->m_pos, CPoint(600, 360));  // entered exactly where asked
  EXPECT_EQ(w.game.m_bCreaturesInTransit, 0);
  // An area that is not loaded: it keeps the name and the point.
  c->EnterLoadedArea("FAR", {30, 40});
  EXPECT_EQ(c->m_pArea, nullptr);
  EXPECT_EQ(c->m_currentArea, CResRef("FAR"));
  EXPECT_EQ(c->m_pos, CPoint(30, 40));
}

TEST(MoveToArea, ADelayOf30IsPlacedOn30thUpdateOrWaitsForItsArea) {
  TravelWorld w;
  StubCreature* c = w.Make(100, 100);
  StubCreature* d = w.Make(140, 100);
  EXPECT_EQ(c->MoveToArea("TO", {200, 200}, 2, 30, 0, c->m_pos), kDone);
  EXPECT_EQ(d->MoveToArea("NOTYET", {200, 200}, 2, 30, 0, d->m_pos), kDone);
  EXPECT_EQ(c->m_pArea, nullptr);
  EXPECT_EQ(w.game.m_pendingMoves[1].GetCount(), 2);
  for (int i = 0; i < 29; ++i) ProcessDelayedMoves(w.game);
  EXPECT_EQ(c->m_pArea, nullptr);
  ProcessDelayedMoves(w.game);
  EXPECT_EQ(c->m_pArea, w.to.area.get());
  EXPECT_EQ(Cell(c->m_pos), CPoint(12, 16));
  EXPECT_EQ(d->m_pArea, nullptr);  // its area is not loaded: it waits for it
  EXPECT_EQ(w.game.m_pendingMoves[1].GetCount(), 0);
  EXPECT_EQ(w.game.m_pendingMoves[0].GetCount(), 1);
  // A move into a loaded area without a delay is at once.
  EXPECT_EQ(c->MoveToArea("FROM", {300, 300}, 0, 0, 0, c->m_pos), kDone);
  EXPECT_EQ(c->m_pArea, w.from.area.get());
}

TEST(TravelRegions, TheDelayedUseWaitsAsLongAsTheWalkAndAMissingEntranceFails) {
  TravelWorld w;
  CGameTrigger* region = w.Region(200, 240, 0);
  StubCreature* c = w.Make(200 + 10 * 16, 240);
  c->m_pAnimation = new TestAnimation(5);
  EXPECT_EQ(c->UseTravelRegionDelayed("TO"), kDone);
  ASSERT_EQ(w.game.m_pendingMoves[1].GetCount(), 1);
  const auto* m = static_cast<const CPendingMove*>(w.game.m_pendingMoves[1].GetHead());
  EXPECT_EQ(m->m_countdown, 32);
  EXPECT_EQ(m->m_targetPoint, CPoint(400, 300));
  EXPECT_EQ(m->m_facing, 4);
  EXPECT_EQ(c->m_nCachedTravelRegion, region->m_id);

  StubCreature* e = w.Make(220, 240);
  CGameTrigger* broken = w.Region(600, 240, 0, "TO", "NOWHERE");
  EXPECT_EQ(e->UseTravelRegion(broken, 0), kFailed);
  EXPECT_EQ(e->m_pArea, w.from.area.get());
  EXPECT_EQ(e->UseTravelRegionDelayed("ELSEWHERE"), kFailed);
  // Standing inside the region: through it at once.
  EXPECT_EQ(e->MoveToAreaExit(CResRef("TO")), kDone);
  EXPECT_EQ(e->m_pArea, w.to.area.get());
}

TEST(TravelActions, Action350TravelsToTheEntriesCellShiftedByTheSlotsFormationPlace) {
  TravelWorld w;
  // The generator's Entries: row VNTRVB, column FROMA holds "1300.1840".
  const Bytes entries = GeneratedFixture("travel-world", "override/Entries.2da");
  w.game.m_rules.Table(RuleTable::Entries).LoadText(std::string(entries.begin(), entries.end()));
  w.to.area->m_resRef = CResRef("VNTRVB");
  StubCreature* members[3];
  for (int i = 0; i < 3; ++i) members[i] = w.Make(100 + 40 * i, 100, true, true);
  CScriptAction a(350, CScriptObjectSpec::ANYONE, 4, 0, 0);
  a.m_string1 = "VNTRVB";
  a.m_string2 = "FromA";
  EXPECT_EQ(w.Run(*members[2], a), kDone);
  const int16_t angle = int16_t(((4 + 8) * 360 / 16) % 360);
  const auto offsets = w.game.m_selectionGroup.ComputeFormationPoints(int16_t(w.game.m_nCurrentFormation), angle, true);
  const CPoint want(1300 + offsets[2].x / 1000 * 16, 1840 + offsets[2].y / 1000 * 12);
  ASSERT_NE(want, CPoint(1300, 1840));
  EXPECT_EQ(members[2]->m_pArea, w.to.area.get());
  EXPECT_EQ(Cell(members[2]->m_pos), Cell(want));
}

TEST(TravelActions, Action350KeepsAFarEntriesCellAndAnyFacingInsideTheArea) {
  TravelWorld w;
  w.game.m_rules.Table(RuleTable::Entries).LoadText("2DA V1.0\n0\n NORTH\nTO 77777784.-500\n");
  StubCreature* c = w.Make(100, 100, true, true);
  CScriptAction a(350, CScriptObjectSpec::ANYONE, -1857225298, 0, 0);
  a.m_string1 = "TO";
  a.m_string2 = "NORTH";
  EXPECT_EQ(w.Run(*c, a), kDone);
  ASSERT_EQ(c->m_pArea, w.to.area.get());
  const CAreaSearchMap& map = w.to.area->m_searchMap;
  EXPECT_TRUE(map.Contains(Cell(c->m_pos).x, Cell(c->m_pos).y)) << c->m_pos.x << "," << c->m_pos.y;
}

TEST(TravelActions, Action91WantsThePartyGatheredAndOpensTheWorldMap) {
  TravelWorld w;
  LogCapture log;
  StubCreature* c = w.Make(300, 300, true, true);
  StubCreature* far = w.Make(600, 300, true, true);  // 300 pixels off
  CScriptAction a(91, CScriptObjectSpec::ANYONE, 7, 0, 0);
  a.m_point = CPoint(300, 300);
  far->m_bSelected = 1;
  EXPECT_EQ(w.Run(*c, a), kFailed);
  EXPECT_FALSE(log.Has("0xF003EC"));
  far->m_bSelected = 0;
  EXPECT_EQ(w.Run(*c, a), kFailed);
  EXPECT_TRUE(log.Has("0xF003EC"));
  EXPECT_TRUE(w.services.screens.calls.empty());
  // Exactly 256 pixels counts as gathered; y counts 4/3.
  far->m_pos = CPoint(300, 300 + 192);
  EXPECT_EQ(w.Run(*c, a), kDone);
  far->m_pos = CPoint(300, 300 + 193);
  EXPECT_EQ(w.Run(*c, a), kFailed);
  w.services.screens.calls.clear();
  far->m_pos = CPoint(400, 300);
  EXPECT_EQ(w.Run(*c, a), kDone);
  ASSERT_EQ(w.services.screens.calls.size(), 1u);
  EXPECT_EQ(w.services.screens.calls[0], "world map 1 7 1");
  // Too far from the exit: nothing happens at all.
  a.m_point = CPoint(1000, 1000);
  EXPECT_EQ(w.Run(*c, a), kDone);
  EXPECT_EQ(w.services.screens.calls.size(), 1u);
}

// In a session the map opens for every player: the host tells them, with
// its own player choosing; a client asks the host and opens nothing itself.
TEST(TravelActions, Action91InASessionOpensTheMapForEveryPlayerFromTheHost) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "client");
    TravelWorld w;
    JoinTestPlayers(w.services.session, host);
    w.game.m_permissions.m_granted[1] = 1;
    ITravelScreens screens;
    SetTravelScreens(&screens);
    StubCreature* c = w.Make(300, 300, true, true);
    c->m_remotePlayerId = host ? 1 : 2;
    CScriptAction a(91, CScriptObjectSpec::ANYONE, -3, 0, 0);
    a.m_point = CPoint(300, 300);
    EXPECT_EQ(w.Run(*c, a), kDone);
    EXPECT_TRUE(w.services.screens.calls.empty());  // never opened apart from the others
    std::vector<std::vector<uint8_t>> travel;
    for (const auto& p : w.services.session.Queue(host ? 1 : 0).m_outgoing)
      if (p.m_bytes.size() > 1 && p.m_bytes[1] == 'm') travel.push_back(p.m_bytes);
    const std::vector<uint8_t> want = host ? std::vector<uint8_t>{0xFF, 'm', 's', 1, 1, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}
                                           : std::vector<uint8_t>{0xFF, 'm', 'r', 0xFD, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(travel, std::vector<std::vector<uint8_t>>{want});
    EXPECT_EQ(screens.mapActive, host);
    EXPECT_EQ(screens.mapChooser, host ? 1u : 0u);
    SetTravelScreens(nullptr);
  }
}

TEST(TravelActions, Action93MovesTheRegionsMembersOrWithFlag4TheWholePartyInFormation) {
  TravelWorld w;
  CGameTrigger* region = w.Region(300, 300, 0);
  StubCreature* a = w.Make(300, 300, true, true);
  StubCreature* b = w.Make(330, 300, true, true);
  a->m_nTravelRegion = region->m_id;
  CScriptAction act(93, CScriptObjectSpec::ANYONE, region->m_id, 0, 0);
  EXPECT_EQ(w.Run(*a, act), kDone);
  EXPECT_EQ(a->m_pArea, w.to.area.get());
  EXPECT_EQ(b->m_pArea, w.from.area.get());
  EXPECT_EQ(a->m_nTravelRegion, -1);
  EXPECT_EQ(a->m_nDirection, 4);

  // Flag 0x04: everyone, gathered, onto free cells about the entrance.
  StubCreature* c = w.Make(310, 310, true, true);
  CGameTrigger* whole = w.Region(320, 300, 0x04);
  a->RemoveFromArea();
  a->AddToArea(w.from.area.get(), {320, 320}, 0, 0);
  act.m_number1 = whole->m_id;
  EXPECT_EQ(w.Run(*a, act), kDone);
  for (StubCreature* m : {a, b, c}) {
    EXPECT_EQ(m->m_pArea, w.to.area.get());
    EXPECT_LE(std::abs(Cell(m->m_pos).x - 25) + std::abs(Cell(m->m_pos).y - 25), 8);
  }
  EXPECT_NE(Cell(a->m_pos), Cell(b->m_pos));
  EXPECT_NE(Cell(b->m_pos), Cell(c->m_pos));
  EXPECT_EQ(w.game.GetVisibleArea(), w.to.area.get());
  // A region that is flagged off, or gone, fails.
  whole->m_triggerFlags |= 0x100;
  EXPECT_EQ(w.Run(*a, act), kFailed);
}

TEST(TravelActions, Action93KeepsMembersOnTheSideOfTheWallTheFirstOneStandsOn) {
  TravelWorld w;
  // A wall down column 27 of TO: the entrance stands west of it.
  for (int32_t cy = 0; cy < w.to.area->m_searchMap.m_nHeight; ++cy) w.to.area->m_searchMap.SetTerrainValue(27, cy, 0);
  while (!w.to.area->m_entrances.IsEmpty()) delete[] static_cast<uint8_t*>(w.to.area->m_entrances.RemoveHead());
  w.to.area->m_entrances.AddTail(Entrance("GATE", 26 * 16 + 8, 25 * 12 + 6, 12));
  CGameTrigger* region = w.Region(300, 300, 0x04);
  std::vector<StubCreature*> party;
  for (int i = 0; i < 3; ++i) party.push_back(w.Make(290 + 10 * i, 300, true, true));
  CScriptAction act(93, CScriptObjectSpec::ANYONE, region->m_id, 0, 0);
  EXPECT_EQ(w.Run(*party[0], act), kDone);
  for (StubCreature* m : party) {
    EXPECT_EQ(m->m_pArea, w.to.area.get());
    EXPECT_LT(Cell(m->m_pos).x, 27) << m->m_id;
  }
}

// The refusals of the party's travel (93 through a region that needs the
// whole party, and 91): in a session without the travel permission the
// gather and permission texts end it with nobody moved; a member whose
// player is in a dialog, or a store screen open on any member, fails it.
TEST(TravelActions, RefusalsShowTheirTextAndMoveNobody) {
  struct Case {
    const char* name;
    int16_t action;
    bool session, permitted, dialog, ownStore, otherStore;
    uint16_t status;
    std::vector<const char*> texts;
  };
  const Case cases[] = {
      {"no permission 93", 93, true, false, false, false, false, kDone, {"0xF003EC", "0xF00335"}},
      {"no permission 91", 91, true, false, false, false, false, kDone, {"0xF003EC", "0xF00335"}},
      {"player in a dialog 93", 93, true, true, true, false, false, kFailed, {"0xF0002C"}},
      {"player in a dialog 91", 91, true, true, true, false, false, kFailed, {"0xF0002C"}},
      {"own store 93", 93, false, true, false, true, false, kFailed, {"0xF0002D"}},
      {"other's store 93", 93, false, true, false, false, true, kFailed, {"0xF0002D"}},
      {"other's store 91", 91, false, true, false, false, true, kFailed, {"0xF0002D"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TravelWorld w;
    if (k.session) {
      w.services.SetRole(1);
      w.services.session.m_nLocalPlayerId = 1;
    }
    w.game.m_permissions.m_granted[1] = k.permitted;
    CGameTrigger* region = w.Region(300, 300, 0x04);
    StubCreature* a = w.Make(300, 300, true, true);
    StubCreature* b = w.Make(320, 300, true, true);
    for (StubCreature* m : {a, b}) m->m_remotePlayerId = 1;
    a->m_bStoreScreenOpen = k.ownStore ? 1 : 0;
    b->m_bStoreScreenOpen = k.otherStore ? 1 : 0;
    if (k.dialog) w.game.m_nInteractionMode = CMerGame::kModeDialog;
    CScriptAction act(k.action, CScriptObjectSpec::ANYONE, k.action == 93 ? region->m_id : 7, 0, 0);
    act.m_point = CPoint(300, 300);
    LogCapture log;
    EXPECT_EQ(w.Run(*a, act), k.status);
    for (const char* text : k.texts) EXPECT_TRUE(log.Has(text)) << text;
    for (StubCreature* m : {a, b}) EXPECT_EQ(m->m_pArea, w.from.area.get());
    EXPECT_TRUE(w.services.screens.calls.empty());  // no world map either
    w.game.m_nInteractionMode = -1;
  }
}

TEST(TravelActions, Action225MovesThroughTheDispatcher) {
  TravelWorld w;
  StubCreature* c = w.Make(100, 100);
  CScriptAction a(225, CScriptObjectSpec::ANYONE, 5, 0, 0);
  a.m_string1 = "TO";
  a.m_point = CPoint(800, 600);
  EXPECT_EQ(w.Run(*c, a), kDone);
  EXPECT_EQ(c->m_pArea, w.to.area.get());
  EXPECT_EQ(c->m_nDirection, 5);
}

// The test's own session is the host, joined over ENet on loopback; this
// machine's session (the services') is the client.
struct HostLink {
  explicit HostLink(CMultiplayerSession& mine) : client(mine) {
    EXPECT_TRUE(JoinOverLoopback(host, client));
    SetSessionWaits(&waits);
  }
  ~HostLink() {
    SetSessionWaits(nullptr);
    host.Close();
    client.Close();
  }
  void Answer(char kind, uint8_t answer) {
    const uint8_t b = answer;
    ASSERT_TRUE(host.SendMessage("Client", 0, uint8_t(kind), uint8_t('r'), &b, 1));
    host.Update();
    host.Update();
  }
  // The kinds and subtypes of what this machine sent, but the object
  // announcements of the creatures the test made.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const std::vector<uint8_t>& p : ReceivedFrom(host, client, "Client", 150))
      if (p.size() >= 3 && !(p[1] == 'O' && p[2] == 'A')) out.push_back(std::string{char(p[1]), char(p[2])});
    return out;
  }
  // The frame's receive step, run until what the host sent has arrived.
  void Dispatch(CMerGame& game, std::vector<std::string>& answers) {
    const size_t before = answers.size();
    for (int i = 0; i < 100 && answers.size() == before; ++i) {
      client.Update();
      DispatchSessionPackets(game, client, answers);
      usleep(3000);
    }
  }
  ScopedCoreLuaState lua;
  CMultiplayerSession host;
  CMultiplayerSession& client;
  CTransportSessionWaits waits;
};

TEST(TravelOverSession, AClientAsksOnceWaitsOnTwoAndOnOneUntilTheAreaIsLoaded) {
  TravelWorld w;
  w.services.SetRole(2);
  w.services.session.m_nLocalPlayerId = 2;
  HostLink host(w.services.session);
  StubCreature* c = w.Make(100, 100, true, true);
  c->m_remotePlayerId = 2;
  c->m_remoteObjectId = 9;
  std::vector<std::string> answers;
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_EQ(host.Sent(), std::vector<std::string>{"XR"});  // asked once
  host.Answer('X', 2);
  host.Dispatch(w.game, answers);
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_EQ(c->m_bHostRequestPending, 0);
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);  // asks again
  EXPECT_EQ(host.Sent(), std::vector<std::string>{"XR"});
  host.Answer('X', 1);
  host.Dispatch(w.game, answers);
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_EQ(c->m_bHostRequestPending, 1);
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  // The host's transition brings the area here.
  AreaBuilder arrived(640, 480, "AR0100");
  arrived.area->m_nSlot = 2;
  w.game.m_gameAreas[2] = arrived.area.get();
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), -1);
  EXPECT_EQ(c->m_bHostRequestPending, 0);
  w.game.m_gameAreas[2] = nullptr;
  // The host refuses: the travel fails.
  EXPECT_EQ(c->TravelToArea("AR0200", 320, 240, 0, CString(), 0), 0);
  host.Answer('X', 0);
  host.Dispatch(w.game, answers);
  EXPECT_EQ(c->TravelToArea("AR0200", 320, 240, 0, CString(), 0), -2);
}

TEST(TravelOverSession, TheHostGrantsItsOwnCreatureByTheSessionRules) {
  RegisterLoadableArea();
  TravelWorld w;
  w.services.SetRole(1);
  w.services.session.m_nLocalPlayerId = 1;
  StubCreature* c = w.Make(100, 100, true, true);
  c->m_remotePlayerId = 1;
  w.services.world.m_bPaused = true;
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);  // 4: paused
  w.services.world.m_bPaused = false;
  w.game.m_nInteractionMode = 0x182;
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), -2);  // 0: refused
  w.game.m_nInteractionMode = -1;
  // 3: a wait runs, so the creature travels here on its own.
  w.game.m_bInBlockingWait = 1;
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), -1);
  w.game.m_bInBlockingWait = 0;
  ASSERT_NE(c->m_pArea, nullptr);
  EXPECT_EQ(c->m_pArea->m_resRef, CResRef("AR0100"));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// Answer 3: the host has no transition to run for this machine, so the
// client goes on with the travel itself: it stops waiting and loads the
// area on its own, asking the host for the file (the test's host does not
// answer, so the load fails and is logged).
TEST(TravelOverSession, AClientAnsweredThreeStopsWaitingAndLoadsTheAreaItself) {
  RegisterLoadableArea();
  TravelWorld w;
  w.services.SetRole(2);
  w.services.session.m_nLocalPlayerId = 2;
  HostLink host(w.services.session);
  StubCreature* c = w.Make(100, 100, true, true);
  c->m_remotePlayerId = 2;
  c->m_remoteObjectId = 9;
  std::vector<std::string> answers;
  EXPECT_EQ(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_EQ(host.Sent(), std::vector<std::string>{"XR"});
  host.Answer('X', 3);
  host.Dispatch(w.game, answers);
  LogCapture log;
  EXPECT_NE(c->TravelToArea("AR0100", 320, 240, 0, CString(), 0), 0);
  EXPECT_TRUE(log.Has("Travel: AR0100 could not be entered"));
  EXPECT_EQ(c->m_bHostRequestPending, 0);
  EXPECT_EQ(w.services.handler.m_bAreaTransitionPending, 0);
  // No second transition request: only the area file's request of the load.
  EXPECT_EQ(host.Sent(), std::vector<std::string>{"RD"});
}

// The script's synchronisation point on both ends of a session: the first
// run signals (and ends), later runs wait until the answer has come.
TEST(SynchronizePlayers, TheHostSignalsEveryoneAndAClientAsksTheHostThenBothWaitForTheAnswer) {
  struct Case {
    int role;
    const char* sent;
    uint8_t CNetMessageHandler::*answer;
  } cases[] = {{1, "sync request 5", &CNetMessageHandler::m_bSyncAllReplied},
               {2, "sync ask", &CNetMessageHandler::m_bSyncConfirmed}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.role);
    TravelWorld w;
    w.services.SetRole(k.role);
    StubCreature* c = w.Make(100, 100);
    CScriptAction a;
    a.m_id = 183;
    EXPECT_EQ(w.Run(*c, a), kFailed);
    CNetMessageHandler& h = w.services.handler;
    ASSERT_FALSE(h.m_sent.empty());
    EXPECT_EQ(h.m_sent.back(), k.sent);
    const size_t sent = h.m_sent.size();
    EXPECT_EQ(w.Run(*c, a), 0);
    EXPECT_EQ(w.Run(*c, a), 0);
    EXPECT_EQ(h.m_sent.size(), sent);  // asked once
    h.*k.answer = 1;
    EXPECT_EQ(w.Run(*c, a), kDone);
    EXPECT_EQ(h.m_bSyncRequested | h.m_bSyncConfirmed | h.m_bSyncRunning | h.m_bSyncAllReplied, 0);
  }
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// Two party members leave an area that may be written: the first writes
// its file into the save's working folder, the second does not write it
// again, and the saved time stays the first one's.
TEST(TravelToArea, TheAreaLeftIsWrittenOncePerStay) {
  TravelWorld w;
  w.from.area->m_resRef = "SAVEONCE";
  w.from.area->m_header[CGameArea::kHeaderAreaFlags] = 0;
  StubCreature* first = w.Make(100, 100, true);
  StubCreature* second = w.Make(200, 100, true);
  w.game.m_worldTimer.m_gameTime = 100;
  EXPECT_EQ(first->TravelToArea("TO", 400, 300, 0, CString(), 0), -1);
  EXPECT_EQ(w.from.area->m_bSavedOnDeparture, 1);
  EXPECT_EQ(w.from.area->m_nDepartureSaveTime, 100u);
  CResource* file = dimmFindResource(CResRef("SAVEONCE"), 1010, false);
  ASSERT_NE(file, nullptr);
  const uint8_t* written = file->m_data;
  ASSERT_NE(written, nullptr);
  w.game.m_worldTimer.m_gameTime = 500;
  EXPECT_EQ(second->TravelToArea("TO", 400, 300, 0, CString(), 0), -1);
  EXPECT_EQ(w.from.area->m_nDepartureSaveTime, 100u);
  EXPECT_EQ(file->m_data, written);
  // The area that never writes its file (header flag 0x01) is not marked.
  EXPECT_EQ(first->TravelToArea("SAVEONCE", 100, 100, 0, CString(), 0), -1);
  EXPECT_EQ(w.to.area->m_bSavedOnDeparture, 0);
  dimmUnloadResource(file);
}

}  // namespace
}  // namespace vortan::testing
