// Area transitions and party travel on the host: the records, the placement, the waits, the grants and saved locations.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/TransitionRecords.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// A session whose players sync only when told, on a clock the test moves.
class ScriptedWaits : public ISessionWaits {
 public:
  bool AllPlayersSynced() override { return synced; }
  void DropSilentPlayers() override {
    ++drops;
    synced = true;
  }
  uint64_t Now() override { return clock += 500; }
  bool synced = true;
  int drops = 0;
  uint64_t clock = 0;
};

class Traveller : public StubCreature {
 public:
  uint16_t MoveToArea(const CString& area, const CPoint& point, int32_t, int16_t delay, int32_t queueFlag,
                      const CPoint&) override {
    moves.push_back(std::string(area.GetString()) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(queueFlag, 0);
    return kStatusDone;
  }
  int16_t TravelToArea(const CString& area, int32_t x, int32_t y, int32_t facing, const CString&,
                       int32_t flag) override {
    moves.push_back("travel " + std::string(area.GetString()) + " " + std::to_string(x) + "," + std::to_string(y));
    travelFacing = facing;
    travelFlag = flag;
    if (onTravel) onTravel();
    return travelStatus;
  }
  std::vector<std::string> moves;
  std::function<void()> onTravel;
  int32_t travelFacing = -1, travelFlag = -1;
  int16_t travelStatus = -1;
};

struct Session {
  Session() {
    services.SetRole(1);
    SetSessionWaits(&waits);
    from.area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;  // never written
    to.area->m_header[CGameArea::kHeaderAreaFlags] = 0x01;
    game.m_gameAreas[0] = from.area.get();
    game.m_gameAreas[1] = to.area.get();
    game.SetVisibleAreaIndex(0);
    game.m_pPartyMessageQueue = &queue;
  }
  ~Session() {
    SetSessionWaits(nullptr);
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    // Both areas go while the registry still names their regions: the first
    // builder to go resets it.
    from.area.reset();
    to.area.reset();
  }
  Traveller* Member(int32_t x, int32_t y, int32_t owner = 0) {
    Traveller* t = from.Place(std::make_unique<Traveller>(), x, y, 0);
    t->m_remotePlayerId = owner;
    t->m_remoteObjectId = t->m_id;
    game.m_remoteObjectMap.Insert(uint32_t(owner), t->m_id, t->m_id);
    EXPECT_TRUE(game.AddCharacterToParty(t->m_id, -1));
    return t;
  }
  void Entrance(const char* name, int32_t x, int32_t y, uint16_t facing) {
    auto* rec = new uint8_t[104]();
    std::memcpy(rec, name, std::strlen(name));
    rec[32] = uint8_t(x), rec[33] = uint8_t(x >> 8), rec[34] = uint8_t(y), rec[35] = uint8_t(y >> 8);
    rec[36] = uint8_t(facing);
    to.area->m_entrances.AddTail(rec);
  }
  TestServices services;
  CMerGame game;
  AreaBuilder from{1600, 1200, "FROM"};
  AreaBuilder to{1600, 1200, "TO"};
  ScriptedWaits waits;
  CNetMessageQueue queue;
};

TEST(TransitionRecords, BuildAndParseAgreeAndEveryCutIsRefused) {
  CTransitionRecord r{7, 0x12345, 100, 50, 9, "NORTH", "AR0100"};
  const std::vector<uint8_t> b = BuildTransitionRecord(r);
  ASSERT_EQ(b.size(), 19u + 5 + 1 + 6);
  std::optional<CTransitionRecord> back = ParseTransitionRecord(b);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->remoteId, 0x12345u);
  EXPECT_EQ(back->facing, 9);
  EXPECT_EQ(back->entrance, "NORTH");
  EXPECT_EQ(back->area, "AR0100");
  for (size_t n = 0; n < b.size(); ++n)
    EXPECT_FALSE(ParseTransitionRecord(std::span(b.data(), n)).has_value()) << n;
  std::vector<uint8_t> longer = b;
  longer.push_back(0);
  EXPECT_FALSE(ParseTransitionRecord(longer).has_value());
  std::vector<uint8_t> zero = b;
  zero[20] = 0;  // a zero byte inside the entrance name
  EXPECT_FALSE(ParseTransitionRecord(zero).has_value());

  CTravelRecord t{1, 2, 3, 4, "AR0200"};
  const std::vector<uint8_t> tb = BuildTravelRecord(t);
  ASSERT_EQ(tb.size(), 17u + 6);
  EXPECT_EQ(ParseTravelRecord(tb)->regionRemoteId, 4u);
  for (size_t n = 0; n < tb.size(); ++n) EXPECT_FALSE(ParseTravelRecord(std::span(tb.data(), n)).has_value()) << n;
}

TEST(Transitions, OutsideASessionNothingHappens) {
  Session s;
  s.services.SetRole(0);
  Traveller* t = s.Member(40, 40);
  s.game.TransitionToArea(t->m_id, 100, 50, 3, CString("TO"), CString(""));
  s.game.TravelPartyToArea(t->m_id, -1, CString("TO"));
  EXPECT_EQ(t->m_pArea, s.from.area.get());
  EXPECT_TRUE(s.waits.sent.empty());
  EXPECT_TRUE(s.from.area->m_pViewScreens->m_weatherChanges.empty());  // not even the weather
}

TEST(Transitions, TheHostMovesItsCreatureToTheEntryCellAndReleasesTheClients) {
  Session s;
  Traveller* t = s.Member(40, 40);
  s.game.TransitionToArea(t->m_id, 100, 50, 3, CString("TO"), CString(""));
  EXPECT_EQ(t->m_pArea, s.to.area.get());
  EXPECT_EQ(t->m_pos, CPoint(104, 54));  // cell (6, 4)
  EXPECT_EQ(t->m_nDirection, 3);
  EXPECT_EQ(s.waits.sent, (std::vector<std::string>{"XA", "C4"}));
  EXPECT_EQ(s.from.area->m_bSavedOnDeparture, 0);  // flag 0x01: never written
  EXPECT_TRUE(s.game.m_sessionSettings.GetListenToJoin());  // joining reopened
  // The weather left the visible area and came back; the completed progress
  // went to the others.
  EXPECT_EQ(s.from.area->m_pViewScreens->m_weatherChanges, (std::vector<bool>{true, false}));
  const std::vector<std::string>& sent = s.services.handler.m_sent;
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("progress 6000000 255")), 1) << sent.size();
  // A load that fails still releases the clients and brings the weather back.
  s.waits.sent.clear();
  s.game.TransitionToArea(t->m_id, 100, 50, 3, CString("NOWHERE"), CString(""));
  EXPECT_EQ(s.waits.sent, (std::vector<std::string>{"XA", "C4"}));
  EXPECT_EQ(t->m_pArea, s.to.area.get());
  EXPECT_EQ(s.from.area->m_pViewScreens->m_weatherChanges, (std::vector<bool>{true, false, true, false}));
}

TEST(Transitions, ASilentClientIsDroppedAtTheTimeOut) {
  Session s;
  s.services.handler.m_nClientTimeout = 40;
  s.waits.synced = false;
  Traveller* t = s.Member(40, 40);
  s.game.TransitionToArea(t->m_id, 100, 50, 3, CString("TO"), CString(""));
  EXPECT_EQ(s.waits.drops, 1);
  ASSERT_FALSE(s.waits.countdowns.empty());
  // The countdown starts at the whole time-out, counts down to 0 and is
  // hidden at the end.
  ASSERT_GE(s.waits.countdowns.size(), 3u);
  EXPECT_EQ(s.waits.countdowns[0], 40);
  EXPECT_EQ(s.waits.countdowns[1], 39);
  EXPECT_EQ(s.waits.countdowns.back(), 0);
  EXPECT_EQ(s.waits.countdownsHidden, 1);
  EXPECT_EQ(s.waits.sent.back(), "C4");
  // The record goes out once complete and again with each change of the number.
  const std::vector<std::string>& sent = s.services.handler.m_sent;
  EXPECT_EQ(size_t(std::count(sent.begin(), sent.end(), std::string("progress 6000000 255"))),
            s.waits.countdowns.size());
}

TEST(Transitions, AForgedRequestForAnotherPlayersCreatureGetsNothing) {
  Session s;
  Traveller* t = s.Member(40, 40, 2);
  CTransitionRecord r{2, uint32_t(t->m_id), 100, 50, 0, "", "TO"};
  const std::vector<uint8_t> b = BuildTransitionRecord(r);
  EXPECT_EQ(s.game.OnTransitionRequest(3, b.data(), b.size()), 0);  // player 3 asks for player 2's
  EXPECT_TRUE(s.waits.sent.empty());
  EXPECT_EQ(s.game.OnTransitionRequest(2, b.data(), b.size()), 3);  // granted, but "TO" is loaded
  r.owner = 3;  // a record that claims the sender's ownership of an unmapped creature
  const std::vector<uint8_t> forged = BuildTransitionRecord(r);
  EXPECT_EQ(s.game.OnTransitionRequest(3, forged.data(), forged.size()), 0);
}

TEST(PartyTravel, ThePartyArrivesInFormationAndOnlyALeaderTheSenderOwnsIsGranted) {
  Session s;
  s.Entrance("GATE", 400, 300, 0);
  Traveller* a = s.Member(40, 40);
  Traveller* b = s.Member(80, 40, 2);  // the requester's, moved by its own machine
  Traveller* c = s.Member(120, 40);
  auto* region = new CGameTrigger();
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  region->m_bounds = CRect(0, 0, 10, 10);
  s.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  CTravelRecord rec{2, uint32_t(b->m_id), 0, uint32_t(region->m_id), "TO"};
  s.game.m_remoteObjectMap.Insert(0, region->m_id, region->m_id);
  const std::vector<uint8_t> p = BuildTravelRecord(rec);
  EXPECT_EQ(s.game.OnPartyTravelRequest(3, true, p.data(), p.size()), 0);  // not the leader's owner
  EXPECT_EQ(s.game.OnPartyTravelRequest(2, false, p.data(), p.size()), 0);  // no travel permission
  EXPECT_TRUE(s.waits.sent.empty());
  EXPECT_EQ(s.game.OnPartyTravelRequest(2, true, p.data(), p.size()), 1);
  EXPECT_EQ(s.waits.sent, (std::vector<std::string>{"xA", "C4"}));
  for (Traveller* t : {a, c}) {
    EXPECT_EQ(t->m_pArea, s.to.area.get());
    // Around the entrance cell (25, 25), facing the entrance's way.
    EXPECT_LE(std::abs(t->m_pos.x / 16 - 25), 3);
    EXPECT_LE(std::abs(t->m_pos.y / 12 - 25), 3);
    EXPECT_EQ(t->m_nDirection, 0);
  }
  EXPECT_NE(a->m_pos, c->m_pos);
  EXPECT_EQ(b->m_pArea, s.from.area.get());
  // The weather stopped for the way and started again; the host's progress
  // record completed at its own target, and the countdown was hidden.
  EXPECT_EQ(s.from.area->m_pViewScreens->m_weatherChanges, (std::vector<bool>{true, false}));
  const std::vector<std::string>& sent = s.services.handler.m_sent;
  EXPECT_GE(std::count(sent.begin(), sent.end(), std::string("progress 11000000 255")), 1) << sent.size();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("progress 6000000 255")), 0);
  EXPECT_EQ(s.waits.countdownsHidden, 1);
}

TEST(PartyTravel, TheHostSavesUnderTheAutoSaveTitleBeforeThePartyLeaves) {
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
  ComputeRoots("App");
  ASSERT_EQ(RunFixtureGen({"tlk", dir / "dialog.tlk", "--generated", "10", "--entry", "1::Auto-Save", "--entry",
                           "1::Auto-Save-X"}),
            0);
  CTalkTable talk;
  ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir / "dialog.tlk").c_str()));
  SetApplicationTalkTable(&talk);
  {
    Session s;
    s.game.m_rules.Table(RuleTable::SAVENAME).LoadText("2DA V1.0\n-1\n NAME FIRST COUNT\n0 10 0 1\n1 10 0 1\n2 10 0 1\n3 11 3 1\n");
    s.Entrance("GATE", 400, 300, 0);
    Traveller* a = s.Member(40, 40);
    auto* region = new CGameTrigger();
    region->m_destArea = "TO";
    region->m_destEntrance = "GATE";
    s.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
    s.game.TravelPartyToArea(a->m_id, region->m_id, CString("TO"));
    EXPECT_EQ(a->m_pArea, s.to.area.get());
    const std::filesystem::path saves = dir.path() / "docs" / "App" / "mpsave";
    EXPECT_TRUE(std::filesystem::exists(saves / "Auto-Save" / "VORTAN.gam"));
    // With the expansion's tables the title comes from the expansion's row.
    s.game.m_bExpansionTables = 1;
    s.game.TravelPartyToArea(a->m_id, region->m_id, CString("FROM"));
    EXPECT_TRUE(std::filesystem::exists(saves / "Auto-Save-X" / "VORTAN.gam"));
    s.game.m_bExpansionTables = 0;
  }
  SetApplicationTalkTable(nullptr);
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

TEST(PartyTravel, AStaleSlotIsPassedOverAndLaggersGoAtTheTenSecondMark) {
  Session s;
  s.services.handler.m_nClientTimeout = 40;
  s.Entrance("GATE", 400, 300, 4);
  Traveller* a = s.Member(40, 40);
  Traveller* lag = s.Member(80, 40, 2);
  s.Member(100, 40);
  Traveller* c = s.Member(120, 40);
  s.game.m_characterSlots[2] = 0x7FFF0001;  // no longer resolves
  s.game.m_sessionSettings.SetCharacterSlotOwner(1, 2);
  auto* region = new CGameTrigger();
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  s.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  s.waits.synced = false;
  s.game.TravelPartyToArea(a->m_id, region->m_id, CString("TO"));
  EXPECT_EQ(a->m_pArea, s.to.area.get());
  EXPECT_EQ(c->m_pArea, s.to.area.get());  // after the stale slot
  EXPECT_EQ(lag->m_pArea, s.from.area.get());
  EXPECT_EQ(s.waits.removed, std::vector<int32_t>{2});
  EXPECT_EQ(s.waits.drops, 1);
}

TEST(PartyTravel, TheHostsOwnStragglersAreSentOnInTheCountdownAndEveryStragglerAtTheEnd) {
  Session s;
  s.services.handler.m_nClientTimeout = 40;
  s.Entrance("GATE", 404, 305, 4);  // cell (25, 25)
  Traveller* leader = s.Member(40, 40);
  // In a slot of the host's, but another machine moves it: the host does not
  // place it, so it lags behind.
  Traveller* held = s.Member(80, 40);
  held->m_remotePlayerId = 2;
  Traveller* theirs = s.Member(120, 40, 2);  // a slot of player 2's
  s.game.m_sessionSettings.SetCharacterSlotOwner(2, 2);
  Traveller* dead = s.Member(160, 40);
  dead->m_remotePlayerId = 2;
  dead->SetState(0x800);
  auto* region = new CGameTrigger();
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  s.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  s.waits.synced = false;
  std::vector<std::string> sentWhenHeldTravelled, sentWhenTheirsTravelled;
  held->onTravel = [&] {
    if (sentWhenHeldTravelled.empty()) sentWhenHeldTravelled = s.waits.sent;
    s.waits.synced = true;  // the others have signalled meanwhile
  };
  theirs->onTravel = [&] { sentWhenTheirsTravelled = s.waits.sent; };
  s.game.TravelPartyToArea(leader->m_id, region->m_id, CString("TO"));
  EXPECT_EQ(leader->m_pArea, s.to.area.get());
  EXPECT_TRUE(leader->moves.empty());  // arrived: not forced
  // The host's straggler goes during the countdown, before the release and
  // long before the time-out.
  ASSERT_FALSE(held->moves.empty());
  EXPECT_EQ(held->moves.front(), "travel TO 400,300");
  EXPECT_EQ(sentWhenHeldTravelled, std::vector<std::string>{"xA"});
  EXPECT_EQ(s.waits.drops, 0);
  EXPECT_EQ(held->m_bTravelForced, 1);
  EXPECT_EQ(held->m_curAction.m_id, 110);
  EXPECT_EQ(held->travelFacing, 0);
  EXPECT_EQ(held->travelFlag, 1);
  EXPECT_EQ(held->m_ptDestination, CPoint(-1, -1));
  // Player 2's is forced only once the wait is over.
  EXPECT_EQ(theirs->moves, std::vector<std::string>{"travel TO 400,300"});
  EXPECT_EQ(sentWhenTheirsTravelled, (std::vector<std::string>{"xA", "C4"}));
  EXPECT_EQ(s.game.m_sessionSettings.GetCharacterSlotOwner(2), 0);  // the host took the slot over
  EXPECT_TRUE(dead->moves.empty());
  EXPECT_EQ(s.game.GetVisibleArea(), s.from.area.get());  // members still stand there
}

TEST(PartyTravel, AForcedStragglerTakesTheViewWhenNoMemberIsLeftOnTheVisibleArea) {
  Session s;
  s.from.area->m_nSlot = 0;
  s.to.area->m_nSlot = 1;
  s.Entrance("GATE", 404, 305, 4);
  Traveller* leader = s.Member(40, 40);
  Traveller* held = s.Member(80, 40);
  held->m_remotePlayerId = 2;  // another machine moves it: it lags behind
  auto* region = new CGameTrigger();
  region->m_destArea = "TO";
  region->m_destEntrance = "GATE";
  s.from.Place(std::unique_ptr<CGameTrigger>(region), 5, 5, 1);
  held->onTravel = [&] {
    // The travel took it away: nobody of the party is left on the area shown.
    held->RemoveFromArea();
    held->AddToArea(s.to.area.get(), CPoint(400, 300), 0, 0);
    s.from.area->m_nPartyPresence = 0;
  };
  s.game.TravelPartyToArea(leader->m_id, region->m_id, CString("TO"));
  ASSERT_FALSE(held->moves.empty());
  EXPECT_EQ(s.game.GetVisibleArea(), s.to.area.get());
}

TEST(SavedLocations, TheActorTravelsFirstAndAFourthMemberTakesTheFirstRecord) {
  Session s;
  s.services.SetRole(0);
  Traveller* m[4];
  for (int i = 0; i < 4; ++i) m[i] = s.Member(40 + 40 * i, 40);
  EXPECT_EQ(s.game.MoveToSavedLocations(m[0]), -2);  // empty list
  const char* areas[] = {"AR1", "AR2", "AR3"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new SavedLocation;
    std::memcpy(r->area, areas[i], 3);
    r->x = uint16_t(10 * (i + 1));
    r->y = uint16_t(20 * (i + 1));
    s.game.m_savedLocations1.AddTail(r);
  }
  m[1]->travelStatus = 0;
  EXPECT_EQ(s.game.MoveToSavedLocations(m[1]), 0);  // still travelling: the list stays
  EXPECT_EQ(s.game.m_savedLocations1.GetCount(), 3);
  m[1]->travelStatus = -1;
  EXPECT_EQ(s.game.MoveToSavedLocations(m[1]), -1);
  EXPECT_EQ(m[1]->moves.back(), "travel AR2 20,40");
  EXPECT_EQ(m[0]->moves, std::vector<std::string>{"AR1 10,20"});
  EXPECT_EQ(m[2]->moves, std::vector<std::string>{"AR3 30,60"});
  EXPECT_EQ(m[3]->moves, std::vector<std::string>{"AR1 10,20"});
  EXPECT_TRUE(s.game.m_savedLocations1.IsEmpty());
}

}  // namespace
}  // namespace vortan::testing
