// Object queries: range walks, N-th nearest and farthest, containers, doors, regions and entrances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "area/AreaTestSupport.h"
#include "game/MerGame.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Random.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

constexpr uint8_t kOther = CAreaObject::kTypeAnimation;
const uint8_t* const kTable = CGameArea::kDefaultTerrainTable;
const CScriptObjectSpec kAny;

std::vector<int32_t> Ids(const CObjectIdList& list) {
  std::vector<int32_t> ids;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) ids.push_back(list.GetNext(p));
  return ids;
}

TEST(AreaQueries, LayerZeroRangeWalkStopsAtTheFirstObjectBeyondTheRange) {
  AreaBuilder b(1024, 1024);
  auto* near = b.Stub(kOther, 100, 100);
  auto* far = b.Stub(kOther, 100, 400);
  auto* late = b.Stub(kOther, 100, 500);
  b.area->SortObjectsByY();
  late->m_pos = {110, 110};  // in range now, but listed after the far one
  // Plain area objects answer these walks only with the include flag.
  CObjectIdList out(10);
  b.area->GetObjectsInRangeAll({100, 100}, kAny, 50, kTable, out, 0, 1);
  EXPECT_EQ(Ids(out), (std::vector<int32_t>{near->m_id}));
  // Layer 1 is not sorted: far objects are skipped, not a stop.
  auto* g1 = b.Stub(kOther, 100, 400, 1);
  auto* g2 = b.Stub(kOther, 105, 105, 1);
  auto* corpse = b.Creature(100, 100, 1, 0x800);
  b.area->SortObjectsByY();
  CObjectIdList ground(10);
  b.area->GetObjectsInRange({100, 100}, kAny, 50, kTable, ground, 0, 0, 1);
  EXPECT_EQ(Ids(ground), (std::vector<int32_t>{g2->m_id}));
  CObjectIdList withDead(10);
  b.area->GetObjectsInRange({100, 100}, kAny, 50, kTable, withDead, 0, 1, 1);
  EXPECT_EQ(Ids(withDead), (std::vector<int32_t>{g2->m_id, corpse->m_id}));
  (void)far;
  (void)g1;
}

TEST(AreaQueries, NthNearestResultsAndTieOrders) {
  AreaBuilder b(1024, 1024);
  // Equal isometric distance above and below the searcher.
  auto* up = b.Creature(100, 70);
  auto* searcher = b.Creature(100, 100);
  auto* down = b.Creature(100, 130);
  b.area->SortObjectsByY();
  auto nth = [&](uint8_t n, const CScriptObjectSpec& pattern = kAny) {
    return b.area->GetNthNearestObject(searcher->m_id, pattern, 200, kTable, 0, 0, 0, n, 0);
  };
  EXPECT_EQ(nth(0), up->m_id);  // met first (one step back before one forward) keeps the lower index
  EXPECT_EQ(nth(1), down->m_id);
  EXPECT_EQ(nth(2), 0);  // too few matches: 0, which no object carries
  CScriptObjectSpec none;
  none.m_EnemyAlly = 99;
  EXPECT_EQ(nth(0, none), -1);
  // The point variant keeps the one met later.
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 100, none, 200, kTable, 0, 0, 0), -1);
  CObjectIdList all(10);
  b.area->GetAllMatchingObjects(kAny, all, 0);
  // The three creatures; layer 1's overlay renderer is a plain area object,
  // which the pattern for anyone leaves out.
  EXPECT_EQ(all.GetCount(), 3);
  // The searcher itself is not counted; the variant meets it at distance 0.
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 101, kAny, 200, kTable, 0, 0, 1), down->m_id);
  // Farthest first.
  EXPECT_EQ(b.area->GetNthFarthestObject(searcher->m_id, kAny, 200, kTable, 0, 0, 0, 0, 0), up->m_id);
  // Asleep, hidden and dead are skipped when asked.
  up->SetState(0x01);
  EXPECT_EQ(b.area->GetNthNearestObject(searcher->m_id, kAny, 200, kTable, 0, 0, 1, 0, 0), down->m_id);
  up->SetState(0x10);
  EXPECT_EQ(b.area->GetNthNearestObject(searcher->m_id, kAny, 200, kTable, 0, 0, 0, 0, 0), down->m_id);
  EXPECT_EQ(b.area->GetNthNearestObject(searcher->m_id, kAny, 200, kTable, 0, 1, 0, 0, 0), up->m_id);
  up->SetState(0x800);
  EXPECT_EQ(b.area->GetNthNearestObject(searcher->m_id, kAny, 200, kTable, 0, 0, 0, 0, 1), down->m_id);
  CObjectIdList living(10);
  b.area->GetAllMatchingObjects(kAny, living, 0);
  EXPECT_EQ(living.GetCount(), 2);
  EXPECT_EQ(b.area->GetNthNearestObject(-1, kAny, 200, kTable, 0, 0, 0, 0, 0), -1);
}

TEST(AreaQueries, OutwardWalkAndPolygons) {
  AreaBuilder b(1024, 1024);
  auto* far = b.Stub(kOther, 100, 10);
  auto* up = b.Stub(kOther, 100, 80);
  auto* searcher = b.Stub(kOther, 100, 100);
  auto* down = b.Stub(kOther, 130, 120);
  auto* creature = b.Creature(140, 130);
  b.area->SortObjectsByY();
  CObjectIdList out(10);
  b.area->GetObjectsInRangeFromList(searcher->GetDrawListPos(), searcher->m_pos, kAny, 60, kTable, out, 0, 1);
  // One step back, then one forward; the far one ends its direction.
  EXPECT_EQ(Ids(out), (std::vector<int32_t>{up->m_id, down->m_id, creature->m_id}));
  // Polygons take only the kinds whose type byte shares a bit with 0x31.
  const CPoint square[4] = {{90, 70}, {150, 70}, {150, 140}, {90, 140}};
  CObjectIdList inside(10);
  b.area->GetObjectsInPolygonAll(CRect(90, 70, 150, 140), square, 4, inside);
  EXPECT_EQ(Ids(inside), (std::vector<int32_t>{up->m_id, searcher->m_id, down->m_id, creature->m_id}));
  auto* door = b.Stub(CAreaObject::kTypeOverlayRenderer, 120, 100);  // 0x40: no shared bit
  b.area->SortObjectsByY();
  CObjectIdList again(10);
  b.area->GetObjectsInPolygonAll(CRect(90, 70, 150, 140), square, 4, again);
  EXPECT_EQ(again.GetCount(), 4);
  (void)far;
  (void)door;
}

TEST(AreaQueries, PointVariantTieGoesToTheLaterObject) {
  AreaBuilder b(1024, 1024);
  auto* up = b.Creature(100, 70);
  auto* down = b.Creature(100, 130);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 100, kAny, 200, kTable, 0, 0, 0), down->m_id);
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 100, kAny, 200, kTable, 0, 0, 1), up->m_id);
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 100, kAny, 10, kTable, 0, 0, 0), -1);
}

TEST(AreaQueries, ContainerAtPointAndTheFallbackOfOneArea) {
  CMerGame game;  // a container is hit while the group has a leader
  game.m_selectionGroup.m_members.AddTail(reinterpret_cast<void*>(intptr_t(1)));
  for (int32_t dx : {149, 151}) {
    AreaBuilder b(1024, 480, "AR6300");
    const int32_t id = b.Container(300 + dx, 200)->m_id;
    b.area->SortObjectsByY();
    EXPECT_EQ(b.area->GetContainerAt({300 + dx + 5, 200}), id);  // its own box
    EXPECT_EQ(b.area->GetContainerAt({300, 200}), dx == 149 ? id : -1) << dx;
  }
  AreaBuilder other(1024, 480);
  other.Container(449, 200);
  other.area->SortObjectsByY();
  EXPECT_EQ(other.area->GetContainerAt({300, 200}), -1);
  // A container still queued is found too, and by its script name.
  auto* queued = other.Container(600, 300);
  queued->m_scriptName = "Chest  of Stones";
  EXPECT_EQ(other.area->GetContainerAt({600, 300}), queued->m_id);
  other.area->SortObjectsByY();
  EXPECT_EQ(other.area->FindContainerByName("chestofstones"), queued);
  EXPECT_EQ(other.area->FindContainerByName("chest"), nullptr);
}

TEST(AreaQueries, DoorsAndTravelRegions) {
  AreaBuilder b(1024, 480);
  auto* searcher = b.Creature(100, 100);
  auto* open = b.Place(std::make_unique<CGameDoor>(), 150, 100, 0);
  auto* locked = b.Place(std::make_unique<CGameDoor>(), 120, 100, 0);
  locked->m_doorFlags = 0x4;
  auto region = std::make_unique<CGameTrigger>();
  region->m_triggerType = CGameTrigger::kTravel;
  region->m_destArea = "AR0200";
  auto* travel = b.Place(std::move(region), 300, 100, 1);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 100, kTable, 0x4, 0, 0), open->m_id);
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 100, kTable, 0, 0, 0), locked->m_id);
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 10, kTable, 0x4, 1, 0), -1);
  EXPECT_EQ(b.area->GetNearestTravelRegion(searcher->m_id, 250, kTable, 0, 0), travel->m_id);
  EXPECT_EQ(b.area->GetNearestTravelRegion(searcher->m_id, 150, kTable, 0, 0), -1);
  travel->m_triggerFlags = CGameTrigger::kFlagPartyOnly;  // and the searcher is no party member
  EXPECT_EQ(b.area->GetNearestTravelRegion(searcher->m_id, 250, kTable, 0, 0), -1);
  travel->m_triggerFlags = 0;
  EXPECT_EQ(b.area->GetNearestRegionToArea(searcher->m_id, "ar0200", 250), travel->m_id);
  EXPECT_EQ(b.area->GetNearestRegionToArea(searcher->m_id, "AR0300", 250), -1);
}

// Doors, containers and regions carry the plain area object's identity:
// patterns for creatures (anyone, EA 0) pass them over, the area object
// pattern (EA 127) finds them.
TEST(AreaQueries, DoorsContainersAndRegionsAreAreaObjects) {
  AreaBuilder b(1024, 480);
  auto* searcher = b.Creature(100, 100);
  auto* door = b.Place(std::make_unique<CGameDoor>(), 110, 100, 0);
  auto* chest = b.Container(120, 100, 0);
  auto* region = b.Place(std::make_unique<CGameTrigger>(), 130, 100, 0);
  auto* creature = b.Creature(200, 100);
  creature->m_liveTypeAI = CScriptObjectSpec(0, 1, 0, 0, 0, 0, 0, -1);  // a humanoid of EA 0
  b.area->SortObjectsByY();
  const CScriptObjectSpec areaObjects(127, 0, 0, 0, 0, 0, 0, -1);
  const CScriptObjectSpec eaZero(0, 1, 0, 0, 0, 0, 0, -1);
  for (CAreaObject* o : std::initializer_list<CAreaObject*>{door, chest, region}) {
    const CScriptObjectSpec& identity = o->GetObjectSpec();
    SCOPED_TRACE(int(o->GetObjectType()));
    EXPECT_TRUE(identity.IsSameIdentityBytes(CScriptObjectSpec::AREA_OBJECT));
    EXPECT_TRUE(identity.Match(areaObjects, 0, 0, 0));
    EXPECT_FALSE(identity.Match(kAny, 0, 0, 0));
    EXPECT_FALSE(identity.Match(eaZero, 0, 0, 0));
  }
  EXPECT_TRUE(creature->GetObjectSpec().Match(eaZero, 0, 0, 0));
  EXPECT_FALSE(creature->GetObjectSpec().Match(areaObjects, 0, 0, 0));
  auto nth = [&](const CScriptObjectSpec& pattern, uint8_t n) {
    return b.area->GetNthNearestObject(searcher->m_id, pattern, 200, kTable, 0, 0, 0, n, 0);
  };
  EXPECT_EQ(nth(kAny, 0), creature->m_id);
  EXPECT_EQ(nth(eaZero, 0), creature->m_id);
  EXPECT_EQ(nth(areaObjects, 0), door->m_id);
  EXPECT_EQ(nth(areaObjects, 2), region->m_id);
}

TEST(AreaQueries, DoorQueryKeepsTheHundredTwentyEightNearest) {
  AreaBuilder b(4096, 480);
  auto* searcher = b.Creature(10, 100);
  std::vector<int32_t> byDistance;
  for (int i = 130; i >= 1; --i)  // farthest placed first
    byDistance.insert(byDistance.begin(), b.Place(std::make_unique<CGameDoor>(), 10 + 20 * i, 100, 0)->m_id);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 100, kTable, 0, 0, 0), byDistance[0]);
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 100, kTable, 0, 127, 0), byDistance[127]);
  // Past the kept 128: the nearest within the range, or none.
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 100, kTable, 0, 128, 0), byDistance[0]);
  EXPECT_EQ(b.area->GetNthNearestDoor(searcher->m_id, 10, kTable, 0, 128, 0), -1);
}

// An area file with entrance records at the given place.
std::vector<uint8_t> AreaFile(const std::vector<std::string>& names, uint32_t offset = 0x11C) {
  std::vector<uint8_t> f(offset + names.size() * 104, 0);
  std::memcpy(f.data(), "AREAV1.0", 8);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  put32(0x68, offset);
  put32(0x6C, uint32_t(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    uint8_t* r = f.data() + offset + i * 104;
    std::memcpy(r, names[i].data(), std::min<size_t>(32, names[i].size()));
    r[32] = uint8_t(10 + i);
    r[34] = uint8_t(20 + i);
    r[36] = uint8_t(i + 1);
  }
  return f;
}

TEST(AreaQueries, EntrancesMatchOverThirtyTwoCharacters) {
  const std::string longName(32, 'E');
  const auto file = AreaFile({"North", longName});
  CPoint p;
  uint16_t facing = 0;
  ASSERT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), file.size(), (longName + "TAIL").c_str(), p, facing), 1);
  EXPECT_EQ(p, (CPoint{11, 21}));
  EXPECT_EQ(facing, 2);
  EXPECT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), file.size(), "north", p, facing), 1);
  EXPECT_EQ(p, (CPoint{10, 20}));
  EXPECT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), file.size(), "South", p, facing), 0);
  // Truncated anywhere: a record cut short is not found, nothing read past the end.
  for (size_t len = 0; len < file.size(); ++len) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(len));
    EXPECT_EQ(CGameArea::GetEntrancePointFromFile(cut.data(), cut.size(), longName.c_str(), p, facing), 0) << len;
  }
  // Counts and offsets past the end.
  auto bad = file;
  bad[0x6C] = 0xFF, bad[0x6F] = 0xFF;
  EXPECT_EQ(CGameArea::GetEntrancePointFromFile(bad.data(), bad.size(), "North", p, facing), 0);
  bad = file;
  bad[0x6B] = 0xFF;
  EXPECT_EQ(CGameArea::GetEntrancePointFromFile(bad.data(), bad.size(), "North", p, facing), 0);

  // The loaded area's own list.
  AreaBuilder b;
  auto* rec = new uint8_t[104]();
  std::memcpy(rec, longName.data(), 32);
  rec[32] = 7;
  rec[34] = 9;
  rec[36] = 3;
  b.area->m_entrances.AddTail(rec);
  EXPECT_EQ(b.area->GetEntrancePoint((longName + "X").c_str(), p, facing), 1);
  EXPECT_EQ(p, (CPoint{7, 9}));
  EXPECT_EQ(b.area->GetEntrancePoint("E", p, facing), 0);
}

TEST(AreaQueries, SmallHelpers) {
  EXPECT_EQ(CGameArea::MaxAxisDistance({0, 0}, {3, -7}), 7);
  EXPECT_EQ(CGameArea::MaxAxisDistance({-2147483647, 0}, {2147483647, 0}), 4294967294LL);
  CGameArea area;
  area.SetFlagBit7(5);
  EXPECT_EQ(area.m_nAreaFlagWord, 0x80);
  area.m_nAreaFlagWord |= 1;
  area.SetFlagBit7(0);
  EXPECT_EQ(area.m_nAreaFlagWord, 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AreaQueries, AbsentProtectedAndStatHiddenCreaturesAreLeftOut) {
  AreaBuilder b(1024, 1024);
  auto* up = b.Creature(100, 70);
  auto* searcher = b.Creature(100, 100);
  auto* down = b.Creature(100, 130);
  searcher->m_liveTypeAI.m_EnemyAlly = 255;
  b.area->SortObjectsByY();
  auto nearest = [&](uint8_t includeHidden = 0) {
    return b.area->GetNthNearestObject(searcher->m_id, kAny, 200, kTable, 0, includeHidden, 0, 0, 0);
  };
  up->present = false;
  EXPECT_EQ(nearest(), down->m_id);
  CObjectIdList inRange(10);
  b.area->GetObjectsInRangeAll({100, 100}, kAny, 200, kTable, inRange, 0, 0);
  EXPECT_EQ(Ids(inRange), (std::vector<int32_t>{searcher->m_id, down->m_id}));
  const CPoint square[4] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
  CObjectIdList inPolygon(10);
  b.area->GetObjectsInPolygonAll(CRect(0, 0, 300, 300), square, 4, inPolygon);
  EXPECT_EQ(inPolygon.GetCount(), 2);
  CObjectIdList matching(10);
  b.area->GetAllMatchingObjects(kAny, matching, 0);
  EXPECT_EQ(matching.GetCount(), 2);  // two creatures, not the overlay renderer
  up->present = true;
  // Protection against the searcher's kind: only the searcher's own
  // specifier is the key.
  up->protectedFromEA = 255;
  EXPECT_EQ(nearest(), down->m_id);
  EXPECT_EQ(nearest(1), down->m_id);  // not a hiding: include-hidden does not help
  up->protectedFromEA = 2;
  EXPECT_EQ(nearest(), up->m_id);
  // The statistic protection hides like invisibility.
  up->statProtection = true;
  EXPECT_EQ(nearest(), down->m_id);
  EXPECT_EQ(nearest(1), up->m_id);
  EXPECT_EQ(b.area->GetNthNearestObjectVariant(100, 100, kAny, 200, kTable, 0, 0, 0), searcher->m_id);
}

TEST(AreaQueries, CreatureAimingAtAPoint) {
  AreaBuilder b(2048, 2048);
  auto* searcher = b.Creature(500, 500);
  auto* nearAim = b.Creature(500, 530);
  auto* farAim = b.Creature(500, 800);
  auto* other = b.Creature(500, 510);
  b.area->SortObjectsByY();
  const CPoint target{900, 900};
  farAim->aims[0] = target;
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(searcher->m_id, 900, 900, -1), farAim->m_id);  // unlimited
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(searcher->m_id, 900, 900, 300), -1);  // 400 away (isometric)
  nearAim->aims[1] = target;  // the second target point counts as well
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(searcher->m_id, 900, 900, -1), nearAim->m_id);
  nearAim->present = false;
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(searcher->m_id, 900, 900, -1), farAim->m_id);
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(searcher->m_id, 1, 1, -1), -1);
  (void)other;
  EXPECT_EQ(b.area->FindCreatureAimingAtPoint(-1, 900, 900, -1), -1);
}

TEST(AreaQueries, RandomCreatureReactionPicksByTheDrawnIndex) {
  AreaBuilder b(1024, 1024);
  std::vector<StubCreature*> creatures;
  for (int i = 0; i < 5; ++i) creatures.push_back(b.Creature(100, 100 + 50 * i));
  auto* stub = b.Stub(kOther, 100, 999);  // the last of layer 0: not a creature
  b.area->SortObjectsByY();
  for (uint32_t seed : {1u, 7u, 12345u}) {
    vortan::SeedRand15(seed);
    const int64_t index = (int64_t(vortan::Rand15()) * 6) >> 15;
    vortan::SeedRand15(seed);
    b.area->TriggerRandomCreatureReaction();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(creatures[size_t(i)]->reactions, i == index ? 1 : 0) << seed;
    for (auto* c : creatures) c->reactions = 0;
  }
  (void)stub;
  CGameArea empty;
  empty.TriggerRandomCreatureReaction();  // nothing to pick
}

// A visual effect with a projectile number.
class StubVisual : public StubObject, public IAreaProjectile {
 public:
  StubVisual(uint8_t type, int32_t number) : StubObject(type), m_number(number) {}
  int32_t GetProjectileNumber() const override { return m_number; }
  int32_t m_number;
};

TEST(AreaOperations, ClearAirRemovesListedProjectileKindsOnly) {
  AreaBuilder b;
  auto* listed = b.Place(std::make_unique<StubVisual>(IAreaProjectile::kTypeProjectile, 17), 10, 10, 0);
  auto* burst = b.Place(std::make_unique<StubVisual>(IAreaProjectile::kTypeAreaBurst, 3), 10, 20, 1);
  auto* unlisted = b.Place(std::make_unique<StubVisual>(CAreaObject::kTypeVisualEffect, 4), 10, 30, 0);
  auto* wrongKind = b.Place(std::make_unique<StubVisual>(kOther, 17), 10, 40, 0);
  b.area->SortObjectsByY();
  C2DATable table;
  // The numbers may stand as a column name, a row name or a cell.
  table.LoadText("2DA V1.0\n*\n   17\n3  x\n");
  b.area->ClearAir(table);
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0), (std::vector<int32_t>{unlisted->m_id, wrongKind->m_id}));
  EXPECT_EQ(b.Layer(1), (std::vector<int32_t>{b.area->m_overlayIds[0]}));
  EXPECT_EQ(listed->m_pArea, nullptr);
  EXPECT_EQ(burst->m_pArea, nullptr);
  // A named table that does not exist lists nothing; without rules the
  // default table is not there either.
  b.area->ClearAir(CResRef("NOSUCH"));
  b.area->ClearAir(CResRef(""));
  b.area->SortObjectsByY();
  EXPECT_EQ(b.Layer(0).size(), 2u);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AreaFixtures, GeneratedAreaFileEntrances) {
  const Bytes file = GeneratedFixture("area-files", "entries.are");
  ASSERT_FALSE(file.empty());
  CPoint p;
  uint16_t facing = 0;
  struct Row {
    std::string name;
    CPoint point;
    uint16_t facing;
  };
  const std::string longName = std::string(31, 'E') + "LONGT";
  const Row rows[] = {{"ENTRY", {10, 20}, 3}, {longName.substr(0, 32) + "OTHER", {300, 400}, 7},
                      {"exitnorth", {1023, 65535}, 15}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), file.size(), r.name.c_str(), p, facing), 1);
    EXPECT_EQ(p, r.point);
    EXPECT_EQ(facing, r.facing);
  }
  EXPECT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), file.size(), longName.substr(0, 31).c_str(), p, facing),
            0);
  for (size_t len = 0; len < file.size(); ++len)
    EXPECT_EQ(CGameArea::GetEntrancePointFromFile(file.data(), len, "ExitNorth", p, facing), 0) << len;
}

TEST(AreaFixtures, SearchMapBitmapsOfFourAndEightBitsGiveTheSameCells) {
  RegisterResource("SEARCH4", 1, GeneratedFixture("area-files", "search4.bmp"));
  RegisterResource("SEARCH8", 1, GeneratedFixture("area-files", "search8.bmp"));
  for (const char* name : {"SEARCH4", "SEARCH8"}) {
    SCOPED_TRACE(name);
    AreaBuilder b;
    CVidBitmap bmp{CResRef(name)};
    ASSERT_TRUE(b.LoadSearchMap(bmp));
    ASSERT_EQ(b.area->m_searchMap.m_nWidth, 7);
    ASSERT_EQ(b.area->m_searchMap.m_nHeight, 5);
    EXPECT_EQ(b.area->m_nAreaWidth, 7 * 16);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(b.area->m_searchMap.GetTerrainValue({x, y}), (x + 2 * y) % 16) << x << "," << y;
    // Cell (0, 0) holds terrain 0, impassable in the default table: a walk
    // from it is blocked, one between passable cells of row 2 is not.
    EXPECT_EQ(b.area->CheckLineOfSight({8, 6}, {40, 6}, kTable, 0, 0), 0);
    EXPECT_EQ(b.area->CheckLineOfSight({24, 30}, {56, 30}, kTable, 0, 0), 1);
  }
}

}  // namespace
}  // namespace vortan::testing
