// Tests of the creature snapshot and path messages: the owner's delta mask, generator bytes both ways, bounded readers and the runs on another machine's copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include "animation/CreatureAnimation.h"
#include "area/AreaTestSupport.h"
#include "area/PathSearch.h"
#include "area/navigation/PathSearch.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/messages/MessageFactory.h"
#include "net/session/MultiplayerSession.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

using U = CNetMessageSpriteUpdate;
const char* const kCommand = "sprite-snapshot-messages";

Bytes Gen(const std::string& name) { return Payload(name, kCommand); }
int32_t Step(int32_t x, int32_t y) { return (319 - y) * 320 + x; }

// One area "AR0100" with the creature of the generator's target pair
// standing at (200, 102), cell (12, 8), alive; a creature of the same pair
// can be made outside any area instead.
class SpriteSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area.area->m_nSlot = 0;
    game.m_gameAreas[0] = area.area.get();
    game.SetVisibleAreaIndex(0);
    creature = area.Creature(200, 102);
    Pair(creature);
    creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
    creature->m_nSequence = 7;
  }
  void TearDown() override {
    SetGameServicesForTest(nullptr);
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
  }
  void Pair(CGameSprite* c) {
    c->m_remotePlayerId = int32_t(kTargetOwner);
    c->m_remoteObjectId = kTargetRemote;
    game.m_remoteObjectMap.Insert(kTargetOwner, kTargetRemote, c->m_id);
  }
  // A session in which this machine is player 1 (not the creature's owner).
  void JoinAs(int32_t local) {
    session.m_bSessionActive = 1;
    session.m_nLocalPlayerId = local;
    services.session = &session;
    services.game = &game;
    SetGameServicesForTest(&services);
  }
  // The generator's standing creature: every group a value of its own.
  static void MakeStanding(CGameSprite& c) {
    c.m_pos = CPoint(200, 102);
    c.m_nSequence = 7;
    c.m_nDirection = 3;
    c.m_derivedStats.m_nState = 0x40000;
    c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 25);
    const int32_t stats[6] = {30, 5, -1, 2, 0, 1};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(c.m_derivedStats.SetStat(i + 1, stats[i])) << i + 1;
    c.m_stateOverlays.clear();
    c.AddStateOverlay(4);
    c.AddStateOverlay(17);
    c.m_liveTypeAI.m_EnemyAlly = 2;
    c.m_liveTypeAI.m_General = 4;
    c.m_liveSpec.m_EnemyAlly = 128;
    c.m_liveSpec.m_General = 1;
    c.m_snapshotValues.identityStatus = 9;
    c.m_snapshotValues.statusByte = 6;
    c.m_snapshotValues.statusValue = 0x01020304;
    for (auto [id, v] : {std::pair{150, 1}, {75, 0}, {63, 2}, {169, 0}, {58, 0}, {60, 12}, {175, 7}})
      ASSERT_TRUE(c.m_derivedStats.SetStat(id, v)) << id;
    c.m_bActive = 1;
    std::memset(c.m_derivedStats.m_stateFlags, 0, sizeof c.m_derivedStats.m_stateFlags);
    c.m_derivedStats.m_stateFlags[0] = 0x80;
    c.m_derivedStats.m_stateFlags[7] = 0x01000000;
  }
  StubCreature* Loose() {
    loose = std::make_unique<StubCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, loose.get());
    loose->m_id = id;
    game.m_remoteObjectMap.Remove(creature->m_id);
    Pair(loose.get());
    return loose.get();
  }
  // A received snapshot of the creature with these groups.
  std::unique_ptr<U> Received(uint16_t mask, const std::function<void(U&)>& fill) {
    auto m = std::make_unique<U>();
    m->m_targetId = m->m_callerId = creature->m_id;
    m->m_nMask = mask;
    m->m_nHitPoints = 10;
    std::strcpy(m->m_areaName, "AR0100");
    if (fill) fill(*m);
    return m;
  }

  CMerGame game;
  AreaBuilder area{1600, 1200, "AR0100"};
  StubCreature* creature = nullptr;
  std::unique_ptr<StubCreature> loose;
  CMultiplayerSession session;
  GameServices services;
};

// The generator's layouts: the accepted ones read their groups, the others
// (counts negative or past the end, a short group, a longer payload, a
// long area name) are refused; so is every cut of a full snapshot.
TEST_F(SpriteSnapshotTest, TheReadersTakeExactlyTheLayoutsTheMaskAndCountsCallFor) {
  const struct {
    const char* name;
    uint8_t subtype;
    bool taken;
  } cases[] = {
      {"snapshot_0400", 57, true},          {"snapshot_0402", 57, true},       {"snapshot_ffff", 57, true},
      {"snapshot_walk", 57, true},          {"snapshot_path_negative", 57, false},
      {"snapshot_path_past", 57, false},    {"snapshot_overlays_past", 57, false},
      {"snapshot_short", 57, false},        {"snapshot_longer", 57, false}, {"path", 49, true},
      {"path_empty", 49, true},             {"path_past", 49, false},      {"path_longname", 49, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, Gen(c.name))), c.taken) << c.name;
  }
  U walk;
  ASSERT_TRUE(walk.Unmarshal(Packet(57, Gen("snapshot_walk"))));
  EXPECT_EQ(walk.m_targetId, creature->m_id);
  EXPECT_EQ(walk.m_nMask, 0x0703);
  EXPECT_EQ(walk.m_path, (std::vector<int32_t>{Step(13, 8), Step(14, 8), Step(15, 8)}));
  EXPECT_EQ(walk.m_nPathPosition, 1);
  EXPECT_EQ(CPoint(walk.m_nDestinationX, walk.m_nDestinationY), CPoint(248, 102));
  EXPECT_EQ(walk.m_nMoveScale, 9);
  EXPECT_EQ(CPoint(walk.m_nX, walk.m_nY), CPoint(200, 102));
  EXPECT_EQ(walk.m_nSequence, 10);
  EXPECT_EQ(walk.m_nFacing, 3);
  EXPECT_STREQ(walk.m_areaName, "AR0100");
  EXPECT_EQ(walk.m_nTailValue, 12);
  EXPECT_EQ(walk.m_nTailByte, 7);

  const Bytes full = Packet(57, Gen("snapshot_ffff"));
  for (size_t n = 3; n < full.size(); ++n) EXPECT_FALSE(U().Unmarshal(std::span(full.data(), n))) << n;
  // An unknown creature fails the message.
  Bytes stranger = full;
  stranger[3] = 9;
  EXPECT_FALSE(U().Unmarshal(stranger));

  // The path message writes back what it read.
  CNetMessageSpritePath path;
  ASSERT_TRUE(path.Unmarshal(Packet(49, Gen("path"))));
  EXPECT_EQ(path.m_cells, (std::vector<int32_t>{Step(13, 8), Step(14, 8)}));
  EXPECT_EQ(path.m_currentCell, Step(12, 8));
  EXPECT_EQ(path.m_goal, CPoint(232, 102));
  EXPECT_EQ(Hex(Marshalled(path), 200), Hex(Gen("path"), 200));

  // The path position is the next step's index: at most the path's length,
  // in both readers.
  const int32_t two[] = {Step(13, 8), Step(14, 8)};
  for (uint16_t position : {2, 3, 0xFF01}) {
    const Bytes bytes = Packet(49, Marshalled(CNetMessageSpritePath(creature->m_id, Step(12, 8), two, 2, position,
                                                                    CPoint(232, 102))));
    EXPECT_EQ(CNetMessageSpritePath().Unmarshal(bytes), position == 2) << position;
  }
  Bytes walking = Packet(57, Gen("snapshot_walk"));
  const int32_t last = Step(15, 8);
  const auto at = std::search(walking.begin(), walking.end(), reinterpret_cast<const uint8_t*>(&last),
                              reinterpret_cast<const uint8_t*>(&last) + 4);
  ASSERT_NE(at, walking.end());
  const size_t field = size_t(at - walking.begin()) + 4;
  for (uint16_t position : {3, 4, 0xFF01}) {
    walking[field] = uint8_t(position);
    walking[field + 1] = uint8_t(position >> 8);
    EXPECT_EQ(U().Unmarshal(walking), position == 3) << position;
  }
}

// The owner's snapshot of the generator's creature: everything when the
// flag asks (and the flag is cleared), then nothing while nothing changes,
// the area alone, and the area with the position.
TEST_F(SpriteSnapshotTest, TheOwnersSnapshotsAreByteExactForTheirMasks) {
  StubCreature* c = Loose();
  MakeStanding(*c);
  c->m_snapshotSent.sendEverything = true;
  EXPECT_EQ(Hex(Marshalled(U(c->m_id)), 200), Hex(Gen("snapshot_ffff"), 200));
  EXPECT_FALSE(c->m_snapshotSent.sendEverything);
  EXPECT_TRUE(Marshalled(U(c->m_id)).empty());  // nothing changed, same area: not sent
  c->m_snapshotSent.area = CResRef("AR0999");
  EXPECT_EQ(Hex(Marshalled(U(c->m_id)), 200), Hex(Gen("snapshot_0400"), 200));
  c->m_snapshotSent.area = CResRef("AR0999");
  c->m_snapshotSent.x = 0;
  EXPECT_EQ(Hex(Marshalled(U(c->m_id)), 200), Hex(Gen("snapshot_0402"), 200));
  EXPECT_TRUE(Marshalled(U(c->m_id)).empty());
  // A creature that is gone sends nothing.
  EXPECT_TRUE(Marshalled(U(0x7F000001)).empty());
}

// Each group changed alone after a full snapshot, and the two rules that
// pull in the motion groups (sequence 10 and statistic 75).
TEST_F(SpriteSnapshotTest, TheMaskHoldsTheGroupsThatDifferFromTheLastSentCopy) {
  StubCreature* c = Loose();
  const struct {
    const char* what;
    std::function<void(CGameSprite&)> change;
    uint16_t mask;
  } cases[] = {
      {"nothing", [](CGameSprite&) {}, 0},
      {"area only", [](CGameSprite& s) { s.m_snapshotSent.area = CResRef("AR0999"); }, 0x0400},
      {"destination", [](CGameSprite& s) { s.m_ptDestination = CPoint(300, 300); }, 0x0703},
      {"position", [](CGameSprite& s) { s.m_pos.x += 1; }, 0x0402},
      {"sequence", [](CGameSprite& s) { s.m_nSequence = 6; }, 0x0500},
      {"sequence 10", [](CGameSprite& s) { s.m_nSequence = 10; }, 0x0703},
      {"facing", [](CGameSprite& s) { s.m_nDirection = 9; }, 0x0600},
      {"state", [](CGameSprite& s) { s.m_derivedStats.m_nState ^= 1; }, 0x0404},
      {"hit points", [](CGameSprite& s) { s.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 3); }, 0x0408},
      {"statistic 1", [](CGameSprite& s) { s.m_derivedStats.SetStat(1, 31); }, 0x0408},
      {"statistic 6", [](CGameSprite& s) { s.m_derivedStats.SetStat(6, 4); }, 0x0410},
      {"overlay", [](CGameSprite& s) { s.AddStateOverlay(20); }, 0x0420},
      {"identity status", [](CGameSprite& s) { s.m_snapshotValues.identityStatus = 1; }, 0x0440},
      {"live General", [](CGameSprite& s) { s.m_liveSpec.m_General = 7; }, 0x0440},
      {"status value", [](CGameSprite& s) { s.m_snapshotValues.statusValue = 5; }, 0x0480},
      {"statistic 63", [](CGameSprite& s) { s.m_derivedStats.SetStat(63, 9); }, 0x0480},
      {"statistic 75", [](CGameSprite& s) { s.m_derivedStats.SetStat(75, 1); }, 0x0783},
      {"active", [](CGameSprite& s) { s.m_bActive = 0; }, 0x0480},
      {"flag set", [](CGameSprite& s) { s.m_derivedStats.m_stateFlags[3] = 2; }, 0x0C00},
  };
  for (const auto& k : cases) {
    MakeStanding(*c);
    c->m_snapshotSent.sendEverything = true;
    ASSERT_FALSE(Marshalled(U(c->m_id)).empty());
    k.change(*c);
    U now(c->m_id);
    EXPECT_EQ(U::ChooseMask(now, *c), k.mask) << k.what;
  }
  // Walking, a new position alone is not news: the path tells it.
  MakeStanding(*c);
  c->m_nSequence = 10;
  c->m_snapshotSent.sendEverything = true;
  ASSERT_FALSE(Marshalled(U(c->m_id)).empty());
  c->m_pos.x += 20;
  c->m_nDirection = 5;
  EXPECT_TRUE(Marshalled(U(c->m_id)).empty());
  // The flag asks for everything once.
  c->m_snapshotSent.sendEverything = true;
  U full(c->m_id);
  EXPECT_EQ(U::ChooseMask(full, *c), 0xFFFF);
  EXPECT_FALSE(c->m_snapshotSent.sendEverything);
}

// A standing copy one cell off stays where it is; two cells off, or on a
// full refresh, it jumps; a dead one is not moved. Nothing runs on the
// owner's machine or outside a session.
TEST_F(SpriteSnapshotTest, AStandingCopyJumpsOnlyWhenTwoCellsOffOrOnAFullRefresh) {
  const struct {
    int32_t x;
    uint16_t mask;
    int16_t hitPoints;
    bool jumps;
  } cases[] = {
      {216, 0x040A, 10, false}, {232, 0x040A, 10, true}, {216, 0xFFFF, 10, true}, {232, 0x040A, 0, false},
  };
  auto run = [&](int32_t x, uint16_t mask, int16_t hp) {
    Received(mask, [&](U& m) {
      m.m_nX = x;
      m.m_nY = 102;
      m.m_nSequence = 7;
      m.m_nHitPoints = hp;
      m.m_nDestinationX = m.m_nDestinationY = -1;
    })->Run();
  };
  run(232, 0x0402, 10);  // outside a session
  EXPECT_EQ(creature->m_pos, CPoint(200, 102));
  JoinAs(int32_t(kTargetOwner));
  run(232, 0x0402, 10);  // the owner's own creature
  EXPECT_EQ(creature->m_pos, CPoint(200, 102));
  JoinAs(1);
  for (const auto& k : cases) {
    creature->JumpToPoint(CPoint(200, 102), 0, 0, 0, 1);
    run(k.x, k.mask, k.hitPoints);
    EXPECT_EQ(creature->m_pos == CPoint(200, 102), !k.jumps) << k.x << " " << k.mask << " " << k.hitPoints;
    EXPECT_EQ(creature->m_baseStats.U16(CCreatureFileHeader::kHitPoints), uint16_t(k.hitPoints));
  }
}

// A walking copy takes the owner's path when the two path ends are two
// cells apart; within one cell it keeps walking its own.
TEST_F(SpriteSnapshotTest, AWalkingCopyTakesThePathOnlyWhenTheEndsAreTwoCellsApart) {
  JoinAs(1);
  auto walkTo = [&](int32_t endX) {
    auto* cells = new int32_t[2]{Step(13, 8), Step(endX, 8)};
    creature->SetPath(cells, 2);
    creature->m_nSequence = 10;
  };
  auto snapshotTo = [&](int32_t endX) {
    Received(0x0703, [&](U& m) {
      m.m_path = {Step(13, 8), Step(14, 8), Step(endX, 8)};
      m.m_nPathPosition = 1;
      m.m_nX = 200, m.m_nY = 102;
      m.m_nSequence = 10;
      m.m_nDestinationX = endX * 16, m.m_nDestinationY = 102;
    })->Run();
  };
  walkTo(15);
  snapshotTo(16);
  EXPECT_EQ(creature->m_nPathLength, 2);  // ends one cell apart
  snapshotTo(17);
  ASSERT_EQ(creature->m_nPathLength, 3);
  EXPECT_EQ(creature->m_pPath[2], Step(17, 8));
  EXPECT_EQ(creature->m_nSequence, 10);
}

// "NO_AREA" takes the copy out of its area (it survives) and, with nobody
// of the party left on the area shown, the view goes to the leader's.
TEST_F(SpriteSnapshotTest, NoAreaRemovesTheCopyAndTheViewFollowsTheLeader) {
  CGameArea second(0);
  second.m_resRef = "AR0200";
  second.SetAreaSize(800, 600);
  second.m_bAreaLoaded = 1;
  second.m_nSlot = 1;
  game.m_gameAreas[1] = &second;
  StubCreature leader;
  int32_t leaderId = -1;
  CObjectRegistry::Add(leaderId, &leader);
  leader.m_id = leaderId;
  leader.AddToArea(&second, {100, 100}, 0, 0);
  ASSERT_TRUE(game.AddCharacterToParty(leader.m_id, -1));
  area.area->m_nPartyPresence = 0;
  JoinAs(1);
  Received(0x0400, [](U& m) { std::strcpy(m.m_areaName, "NO_AREA"); })->Run();
  EXPECT_EQ(creature->m_pArea, nullptr);
  EXPECT_EQ(ResolveCreature(creature->m_id), creature);
  EXPECT_EQ(game.m_nVisibleArea, 1);
  EXPECT_EQ(game.m_bAreaTransfer, 0);
  bool overflow = false;
  game.RemoveFromParty(leader.m_id, overflow, 0);
  leader.RemoveFromArea();
  CObjectRegistry::Remove(leaderId);
  game.m_gameAreas[1] = nullptr;
}

// The status group stores the status values and statistic 58 stops the
// copy; the identity and overlays follow; the tail lands in 60 and 175.
TEST_F(SpriteSnapshotTest, StatusIdentityOverlaysAndTailReachTheCopy) {
  JoinAs(1);
  U m;
  ASSERT_TRUE(m.Unmarshal(Packet(57, Gen("snapshot_ffff"))));
  m.Run();
  EXPECT_EQ(creature->m_snapshotValues.statusValue, 0x01020304u);
  EXPECT_EQ(creature->m_snapshotValues.statusByte, 6);
  EXPECT_EQ(creature->m_derivedStats.GetStat(63), 2);
  EXPECT_EQ(creature->m_snapshotValues.mayMove, 1);
  EXPECT_EQ(creature->m_liveTypeAI.m_EnemyAlly, 2);
  EXPECT_EQ(creature->m_liveTypeAI.m_General, 4);
  EXPECT_EQ(creature->m_liveSpec.m_EnemyAlly, 128);
  EXPECT_EQ(creature->m_snapshotValues.identityStatus, 9);
  ASSERT_EQ(creature->m_stateOverlays.size(), 2u);
  EXPECT_EQ(creature->m_stateOverlays[1].m_id, 17);
  EXPECT_EQ(creature->m_derivedStats.GetStat(60), 12);
  EXPECT_EQ(creature->m_derivedStats.GetStat(175), 7);
  EXPECT_EQ(creature->m_derivedStats.m_stateFlags[0], 0x80u);
  EXPECT_EQ(creature->m_derivedStats.GetStat(5), 0);
  EXPECT_EQ(creature->m_derivedStats.GetStat(4), 2);
  Received(0x0080, [](U& m) { m.m_status[9] = 1; })->Run();  // statistic 58
  EXPECT_EQ(creature->m_snapshotValues.mayMove, 0);
  Received(0x0080, [](U& m) { m.m_status[10] = 1; })->Run();
  EXPECT_EQ(creature->m_snapshotValues.mayMove, 1);
  // Another creature's timed state holds it still.
  game.m_nFreezeCountdown = 5;
  game.m_nFreezeOwnerId = creature->m_id + 1;
  creature->m_snapshotValues.mayMove = 0;
  Received(0x0080, [](U& m) { m.m_status[10] = 1; })->Run();
  EXPECT_EQ(creature->m_snapshotValues.mayMove, 0);
  game.m_nFreezeCountdown = 0;
}

// The path message: outside a session only a creature standing in the
// start cell takes it; in a session one elsewhere jumps there first; a
// walking copy whose path ends within one cell keeps its own.
TEST_F(SpriteSnapshotTest, APathMessageIsTakenFromTheStartCell) {
  const int32_t cells[] = {Step(13, 8), Step(14, 8)};
  CNetMessageSpritePath(creature->m_id, Step(12, 8), cells, 2, 1, CPoint(232, 102)).Run();
  EXPECT_EQ(creature->m_nPathLength, 2);
  creature->ClearPath();
  CNetMessageSpritePath(creature->m_id, Step(20, 8), cells, 2, 1, CPoint(232, 102)).Run();
  EXPECT_EQ(creature->m_nPathLength, 0);
  JoinAs(1);
  CNetMessageSpritePath(creature->m_id, Step(20, 8), cells, 2, 1, CPoint(232, 102)).Run();
  EXPECT_EQ(creature->CurrentCell(), CPoint(20, 8));
  EXPECT_EQ(creature->m_nPathLength, 2);
  creature->m_nSequence = 10;
  const int32_t near[] = {Step(13, 8), Step(15, 8)};
  CNetMessageSpritePath(creature->m_id, Step(20, 8), near, 2, 1, CPoint(240, 102)).Run();
  EXPECT_EQ(creature->m_pPath[1], Step(14, 8));  // ends one cell apart: unchanged
  const int32_t far[] = {Step(13, 8), Step(16, 8)};
  CNetMessageSpritePath(creature->m_id, Step(20, 8), far, 2, 1, CPoint(256, 102)).Run();
  EXPECT_EQ(creature->m_pPath[1], Step(16, 8));  // two cells apart: taken
  // Another area's path is not this creature's.
  CNetMessageSpritePath other(creature->m_id, Step(20, 8), cells, 2, 1, CPoint(232, 102));
  std::strcpy(other.m_areaName, "AR0200");
  creature->ClearPath();
  other.Run();
  EXPECT_EQ(creature->m_nPathLength, 0);
  // A start cell outside every area's 16-bit positions (left of the grid,
  // or below 0x7FFF) is refused: no jump, no path.
  const CPoint before = creature->CurrentCell();
  for (int32_t start : {-1, -320 * 3000}) {
    CNetMessageSpritePath(creature->m_id, start, cells, 2, 1, CPoint(232, 102)).Run();
    EXPECT_EQ(creature->CurrentCell(), before) << start;
    EXPECT_EQ(creature->m_nPathLength, 0) << start;
  }
}

// A walk request to a point asks the creature's path to it; one carrying a
// search request hands that request over.
TEST_F(SpriteSnapshotTest, AWalkRequestStartsTheCreaturesSearch) {
  std::unique_ptr<CNetMessage> m = CreateGameMessage(51);
  ASSERT_TRUE(m->Unmarshal(Packet(51, Gen("pathrequest_point"))));
  m->Run();
  ASSERT_NE(creature->m_pSearchRequest, nullptr);
  creature->CancelPathSearch();
  CNetMessageSpritePathRequest search;
  ASSERT_TRUE(search.Unmarshal(Packet(51, Gen("pathrequest_search"))));
  ASSERT_NE(search.m_pRequest, nullptr);
  EXPECT_EQ(search.m_pRequest->m_pSearchMap, &area.area->m_searchMap);
  const CSearchRequest* handed = search.m_pRequest.get();
  search.Run();
  EXPECT_EQ(creature->m_pSearchRequest, handed);
  creature->CancelPathSearch();
  PathSearchPump();
}

class WalkingAnimation : public CCreatureAnimation {
 public:
  WalkingAnimation() { m_moveScale = m_currentMoveScale = 6; }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

// The owner's creature walks ten cells; each tick its snapshot (when it
// sends one) reaches the copy another machine holds, which walks on its
// own between snapshots. Both machines live in this process: the session's
// local player is the owner's while the owner ticks and the other's while
// the copy does, and the copy's area carries its own name here.
TEST_F(SpriteSnapshotTest, ACopyFollowsAWalkingCreatureWithinOneCell) {
  CGameArea there(0);
  there.m_resRef = "AR0200";
  there.SetAreaSize(1600, 1200);
  for (int32_t cy = 0; cy < there.m_searchMap.m_nHeight; ++cy)
    for (int32_t cx = 0; cx < there.m_searchMap.m_nWidth; ++cx) there.m_searchMap.SetTerrainValue(cx, cy, 1);
  there.m_bAreaLoaded = 1;
  there.m_nSlot = 1;
  game.m_gameAreas[1] = &there;
  StubCreature copy;
  int32_t copyId = -1;
  CObjectRegistry::Add(copyId, &copy);
  copy.m_id = copyId;
  copy.m_pAnimation = new WalkingAnimation;
  copy.AddToArea(&there, {200, 102}, 0, 0);
  copy.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
  // The owner is player 1; its creature is the copy's original.
  creature->m_pAnimation = new WalkingAnimation;
  creature->m_remotePlayerId = 1;
  creature->m_remoteObjectId = creature->m_id;
  copy.m_remotePlayerId = 1;
  copy.m_remoteObjectId = creature->m_id;
  game.m_remoteObjectMap.Remove(creature->m_id);
  game.m_remoteObjectMap.Insert(1, creature->m_id, copyId);
  JoinAs(1);
  creature->m_snapshotSent.sendEverything = true;
  auto* cells = new int32_t[10];
  for (int i = 0; i < 10; ++i) cells[i] = Step(13 + i, 8);
  creature->m_ptDestination = CPoint(22 * 16 + 8, 8 * 12 + 6);
  creature->SetPath(cells, 10);
  creature->SetSequence(10);

  size_t bytes = 0, snapshots = 0;
  int ticks = 0;
  for (; ticks < 400 && (creature->m_pPath != nullptr || copy.m_pPath != nullptr); ++ticks) {
    session.m_nLocalPlayerId = 1;
    creature->TurnStep();
    creature->WalkAlongPath();
    Bytes payload = Marshalled(U(creature->m_id));
    session.m_nLocalPlayerId = 2;
    if (!payload.empty()) {
      bytes += payload.size() + 3;
      ++snapshots;
      const char from[] = "AR0100";
      auto at = std::search(payload.begin(), payload.end(), from, from + 6);
      ASSERT_NE(at, payload.end());
      at[5] = '2', at[4] = '0', at[3] = '2';  // "AR0200"
      U received;
      ASSERT_TRUE(received.Unmarshal(Packet(57, payload)));
      received.Run();
    }
    copy.TurnStep();
    copy.WalkAlongPath();
    PathSearchPump();
    const CPoint a = creature->CurrentCell(), b = copy.CurrentCell();
    EXPECT_LE(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), 1) << "tick " << ticks;
  }
  EXPECT_EQ(creature->CurrentCell(), CPoint(22, 8));
  EXPECT_EQ(copy.CurrentCell(), CPoint(22, 8));
  EXPECT_GE(snapshots, 2u);  // the start, and the stop
  // One tick is a 30th of a second: what one walking creature costs.
  std::printf("walk: %zu snapshots, %zu bytes in %d ticks: %.1f bytes per second\n", snapshots, bytes, ticks,
              double(bytes) * 30.0 / double(ticks));
  copy.RemoveFromArea();
  CObjectRegistry::Remove(copyId);
  game.m_gameAreas[1] = nullptr;
}

// The step vector of real distances, and hostile ones that 32 bits would
// overflow.
TEST(SpriteSnapshotStep, TheStepVectorIsWorkedIn64Bits) {
  EXPECT_EQ(U::StepToward({0, 0}, {100, 0}, 4), CPoint(4096, 0));
  EXPECT_EQ(U::StepToward({0, 0}, {100, 0}, 9), CPoint(102400 / 11, 0));
  EXPECT_EQ(U::StepToward({0, 0}, {0, 90}, 4), CPoint(0, 4096));
  EXPECT_EQ(U::StepToward({5, 5}, {5, 5}, 4), CPoint(0, 0));
  const CPoint far = U::StepToward({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 8);
  EXPECT_GT(far.x, 0);
  EXPECT_GT(far.y, 0);
  const CPoint fast = U::StepToward({0, 0}, {INT_MAX, 0}, 200);
  EXPECT_GT(fast.x, 0);
}

}  // namespace
}  // namespace vortan::testing
