// The world map: byte-exact round trips of a two-map file, damaged files, routes, reveal rules, encounter chances and AddArea.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/ByteReader.h"
#include "game/GameTestSupport.h"
#include "game/WorldMap.h"
#include "support/ResourceFixtures.h"

using namespace vortan::testing;

namespace {

Bytes WorldFile() { return GeneratedFixture("worldmap", "WORLD.wmp"); }

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Areas of map 0 by name, as the generator lays them out.
enum { A1, A2, A3, A4, A5, A6, A7 };

}  // namespace

TEST(WorldMap, TwoMapsRoundTripByteForByteThroughTheResource) {
  const Bytes file = WorldFile();
  RegisterResource("WORLD", CWorldMapData::kResourceType, file);
  CWorldMapData map;
  map.Read(CResRef("WORLD"));
  ASSERT_EQ(map.GetMapCount(), 2u);
  EXPECT_EQ(map.GetAreaCount(0), 7u);
  EXPECT_EQ(map.GetAreaCount(1), 2u);
  EXPECT_EQ(map.GetLinkCount(0), 11u);
  EXPECT_EQ(map.GetLinkCount(1), 2u);
  EXPECT_EQ(CResRef(map.GetArea(1, 1)->m_name), "BR0200");
  EXPECT_EQ(map.GetLink(1, 0)->m_travelTime, 3u);
  EXPECT_EQ(map.GetAreaPosition(*map.GetArea(0, A2)), CPoint(100, 10));
  EXPECT_EQ(map.GetMap(0)->m_flags, 3u);
  EXPECT_EQ(map.BuildImage(), file);

  // A change survives a write into the resource and a read back; the rest
  // stays as it was.
  map.SetAreaVisited(0, CResRef("AR0600"));
  map.Write();
  CWorldMapData again;
  again.Read(CResRef("WORLD"));
  ASSERT_EQ(again.GetMapCount(), 2u);
  EXPECT_EQ(again.GetArea(0, A6)->m_flags, 2u | 1u | 4u | 8u);
  Bytes expected = file;
  Put32(expected, 16 + 2 * 184 + 240 * A6 + 48, 15);
  EXPECT_EQ(again.BuildImage(), expected);
}

TEST(WorldMap, DamagedImagesLeaveTheMapEmptyAndAWrongSignatureIsOnlyLogged) {
  const Bytes file = WorldFile();
  // Every shorter image loses some array: nothing is taken from it.
  LogCapture quiet;
  for (size_t n = 0; n < file.size(); ++n) {
    CWorldMapData map;
    EXPECT_FALSE(map.ReadImage(std::span<const uint8_t>(file.data(), n))) << n;
    EXPECT_EQ(map.GetMapCount(), 0u) << n;
  }
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool reads;
  };
  const Case cases[] = {
      {"map count past the end", 8, 3, false},
      {"map count overflowing", 8, 0xFFFFFFFF, false},
      {"map offset past the end", 12, uint32_t(file.size()), false},
      {"area count of map 1 past the end", 16 + 184 + 32, 100, false},
      {"area offset wrapping", 16 + 36, 0xFFFFFFF0, false},
      {"link count overflowing", 16 + 44, 0x7FFFFFFF, false},
      {"link offset of map 1 past the end", 16 + 184 + 40, uint32_t(file.size() - 100), false},
      {"signature", 0, 0x50414D58, true},
      {"version", 4, 0x302E3256, true},
  };
  for (const Case& c : cases) {
    Bytes b = file;
    Put32(b, c.at, c.value);
    LogCapture log;
    CWorldMapData map;
    EXPECT_EQ(map.ReadImage(b), c.reads) << c.what;
    EXPECT_EQ(map.GetMapCount(), c.reads ? 2u : 0u) << c.what;
    EXPECT_FALSE(log.lines.empty()) << c.what;
  }
  CWorldMapData missing;
  missing.Read(CResRef("NOWMAP"));
  EXPECT_EQ(missing.GetMapCount(), 0u);
}

TEST(WorldMap, QueriesByNameAndLinkOrder) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(WorldFile()));
  uint32_t i = 99;
  EXPECT_TRUE(map.FindArea(0, CResRef("AR0500X"), i));
  EXPECT_EQ(i, uint32_t(A5));
  EXPECT_FALSE(map.FindArea(0, CResRef("AR9999"), i));
  EXPECT_EQ(map.FindAreaIndex(0, "ar0300"), A3);
  EXPECT_EQ(map.FindAreaIndex(0, "AR0500X"), -1);  // second names are not asked here
  // Area 0's file groups are north 0, east 1..3, south 4: the list is north,
  // south, west, east.
  EXPECT_EQ(map.GetAreaLinks(0, A1), (std::vector<uint32_t>{0, 4, 1, 2, 3}));
  EXPECT_EQ(map.FindAreaOfLink(0, 4), A1);
  EXPECT_EQ(map.FindAreaOfLink(0, 5), A2);
  EXPECT_EQ(map.FindAreaOfLink(0, 99), -1);
  EXPECT_EQ(map.FindLinkTo(0, A1, A3), 4);
  EXPECT_EQ(map.FindLinkTo(0, A1, A4), -1);

  // A link group running past the link array is left out, and a link whose
  // target is no area is never followed.
  map.GetArea(0, A4)->m_linkCount[CWorldMapArea::kWest] = 50;
  EXPECT_TRUE(map.GetAreaLinks(0, A4).empty());
  map.GetLink(0, 0)->m_target = 1000;
  map.RevealLinkedAreas(0, 0, 1);
  EXPECT_EQ(map.FindLinkTo(0, A1, A2), -1);
  EXPECT_FALSE(map.FindPath(0, A1, A2).has_value());
}

TEST(WorldMap, FindPath) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(WorldFile()));
  EXPECT_EQ(map.FindPath(0, A1, A1), std::vector<uint32_t>{});
  // Two routes of two days: area 3 is opened after area 2 (south after
  // north), so the route runs through it.
  EXPECT_EQ(map.FindPath(0, A1, A4), (std::vector<uint32_t>{4, 8}));
  EXPECT_EQ(map.FindPath(0, A4, A1), (std::vector<uint32_t>{10, 7}));
  EXPECT_FALSE(map.FindPath(0, A1, A5).has_value());  // visible, not visitable
  EXPECT_FALSE(map.FindPath(0, A1, A6).has_value());  // hidden
  EXPECT_EQ(map.FindPath(1, 0, 1), std::vector<uint32_t>{0});
  // A shorter route wins over the tie rule.
  map.GetLink(0, 4)->m_travelTime = 5;
  EXPECT_EQ(map.FindPath(0, A1, A4), (std::vector<uint32_t>{0, 5}));
}

// Ties between routes: the area opened last wins among equal times, and an
// area whose time fell keeps the place of its first opening.
TEST(WorldMap, FindPathTiesFollowTheOrderOfOpening) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(GeneratedFixture("worldmap", "ROUTES.wmp")));
  ASSERT_EQ(map.GetAreaCount(0), 10u);
  // Area 1 falls from 4 to 3 through area 2 and ties with area 3, opened
  // after it: the route runs through area 3 (links 2 and 5).
  EXPECT_EQ(map.FindPath(0, 0, 4), (std::vector<uint32_t>{2, 5}));
  // Areas 8, 6, 7 opened in that order: 7 wins (links 8 and 10).
  EXPECT_EQ(map.FindPath(0, 5, 9), (std::vector<uint32_t>{8, 10}));
  // A detour that only equals area 1's own time changes nothing: 0, 3, 4.
  map.GetLink(0, 4)->m_travelTime = 3;
  EXPECT_EQ(map.FindPath(0, 0, 4), (std::vector<uint32_t>{2, 5}));
  // A cheaper detour wins outright: 0, 2, 1, 4.
  map.GetLink(0, 4)->m_travelTime = 1;
  EXPECT_EQ(map.FindPath(0, 0, 4), (std::vector<uint32_t>{1, 4, 3}));
  EXPECT_FALSE(map.FindPath(0, 4, 0).has_value());
}

TEST(WorldMap, RevealAndVisitFlags) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(WorldFile()));
  map.GetArea(0, A2)->m_flags = 0xC;
  map.SetAreaRevealed(0, CResRef("AR0200"), false);
  EXPECT_EQ(map.GetArea(0, A2)->m_flags, 0xCu);
  map.SetAreaRevealed(0, CResRef("AR0200"), true);
  EXPECT_EQ(map.GetArea(0, A2)->m_flags, 0xFu);
  map.GetArea(0, A2)->m_flags = 0;
  map.SetAreaRevealed(0, CResRef("AR0500X"), true);  // by its second name
  EXPECT_EQ(map.GetArea(0, A5)->m_flags, 3u);

  // East of area 0: AR0500 (now revealable), AR0600 (revealable), AR0700
  // (revealable but visited, so left alone).
  map.GetArea(0, A5)->m_flags = 2;
  map.RevealAreasEast(0, CResRef("AR0100"));
  EXPECT_EQ(map.GetArea(0, A5)->m_flags, 7u);
  EXPECT_EQ(map.GetArea(0, A6)->m_flags, 7u);
  EXPECT_EQ(map.GetArea(0, A7)->m_flags, 10u);
  map.RevealAreasNorth(0, CResRef("AR0100"));  // AR0200 has no bit 1
  EXPECT_EQ(map.GetArea(0, A2)->m_flags, 0u);
}

TEST(WorldMap, EncounterChanceOnlyOnLinksWithAnEncounterArea) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(WorldFile()));
  map.SetEncounterChance("ar0100", "AR0200", 55);
  EXPECT_EQ(map.GetLink(0, 0)->m_encounterChance, 55u);
  map.SetEncounterChance("AR0100", "AR0300", 40);  // no encounter area on that link
  EXPECT_EQ(map.GetLink(0, 4)->m_encounterChance, 0u);
  map.SetEncounterChance("AR0100", "NOSUCH", 70);
  EXPECT_EQ(map.GetLink(0, 0)->m_encounterChance, 55u);
}

TEST(WorldMap, AddAreaMergesLinksAndSkipsBadDirections) {
  CWorldMapData map;
  ASSERT_TRUE(map.ReadImage(WorldFile()));
  const Bytes before = map.BuildImage();

  CWorldMapArea taken;
  taken.m_x = 100;
  taken.m_y = 100;
  map.AddArea(0, taken, nullptr, nullptr, 0);
  EXPECT_EQ(map.BuildImage(), before);

  // Map 1: BR0100 (N 0), BR0200 (S 1). The new area has one north link to
  // BR0100; BR0100 gets an east link to it, and a record with direction '7'
  // is skipped.
  CWorldMapArea added;
  std::memcpy(added.m_name, "BR0300", 6);
  added.m_x = 50;
  added.m_y = 60;
  added.m_flags = 5;
  added.m_linkCount[CWorldMapArea::kNorth] = 1;
  CWorldMapLink own;
  own.m_target = 0;
  own.m_travelTime = 2;
  CWorldMapLink incoming[2];
  incoming[0].m_target = 0;
  incoming[0].m_travelTime = 4;
  incoming[0].m_encounters[4][0] = '1';
  incoming[1].m_target = 1;
  incoming[1].m_encounters[4][0] = '7';
  const uint32_t linkOffset = map.GetMap(1)->m_nLinkOffset;
  LogCapture log;
  map.AddArea(1, added, &own, incoming, 2);
  EXPECT_FALSE(log.lines.empty());
  ASSERT_EQ(map.GetAreaCount(1), 3u);
  ASSERT_EQ(map.GetLinkCount(1), 4u);
  EXPECT_EQ(map.GetMap(1)->m_nLinkOffset, linkOffset + 240);
  const CWorldMapArea& b1 = *map.GetArea(1, 0);
  EXPECT_EQ(b1.m_linkCount[CWorldMapArea::kEast], 1u);
  const uint32_t east = b1.m_linkFirst[CWorldMapArea::kEast];
  EXPECT_EQ(map.GetLink(1, east)->m_target, 2u);
  EXPECT_EQ(map.GetLink(1, east)->m_encounters[4][0], 0);
  EXPECT_EQ(map.GetArea(1, 2)->m_linkFirst[CWorldMapArea::kNorth], 3u);
  EXPECT_EQ(map.GetLink(1, 3)->m_travelTime, 2u);
  EXPECT_EQ(map.FindPath(1, 0, 2), std::vector<uint32_t>{east});
  EXPECT_EQ(map.FindPath(1, 2, 1), (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(map.FindLinkTo(1, 1, 0), 2);  // BR0200's south group moved up by one

  // The grown map still writes an image that reads back the same.
  CWorldMapData again;
  const std::vector<uint8_t> image = map.BuildImage();
  ASSERT_TRUE(again.ReadImage(image));
  EXPECT_EQ(again.BuildImage(), image);
}
