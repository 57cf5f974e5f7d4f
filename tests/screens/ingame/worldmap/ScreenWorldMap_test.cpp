// The world map screen over the generated travel map: rectangles, hit test, scrolling, dragging, the marker, the tint, route times, the travel choice and the arrival.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "actions/travel/TravelFixture.h"
#include "framework/core/Random.h"
#include "game/WorldMap.h"
#include "framework/core/ProcessContext.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Resource type numbers under which the generated .bam and .mos files are registered; a name
// registered under a different type would not be found as the picture the screen asks for.
constexpr int32_t kBam = 1000, kMos = 1004;
// Indices of the areas in the generated map, in the order the map file lists them. The same number
// indexes GetArea, m_aAreaIconRects and m_aAreaHitRects, so the order has to follow the fixture.
enum { kFrom, kTo, kTr0300, kTr0400, kTr0500, kTr0600, kTr0700, kTr0800 };
// Link indices of the generated map (area order, each area's groups N, W, S, E).
enum { kFromN, kFromW, kFromS, kFromE, kToW, kToE5, kToE7 };

// Taking the array by reference keeps sizeof at 8, the whole field. Zeroing first means a shorter
// name leaves no tail of the old one; a name of exactly eight characters fills the field without a
// terminator, and a longer one does not fit.
void SetName(uint8_t (&field)[8], const char* name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, std::strlen(name));
}

// The travel map read into a game with two loaded areas (FROM shown, TO),
// the world map screen in the links, and the party standing at FROM.
struct MapWorld : TravelWorld {
  // The resources are registered before the map is read by name, and the links are set before any
  // test opens the screen. With the screen as the host's active engine, a test sees that the map
  // was left when host.active changes.
  MapWorld() {
    RegisterResource("TRAVEL", CWorldMapData::kResourceType, GeneratedFixture("travelmap", "TRAVEL.wmp"));
    for (const char* name : {"WMICONS", "WMDAG"})
      RegisterResource(name, kBam, GeneratedFixture("travelmap", std::string(name) + ".bam"));
    for (const char* name : {"WMBIG", "WMSMALL", "WMWIDE"})
      RegisterResource(name, kMos, GeneratedFixture("travelmap", std::string(name) + ".mos"));
    game.m_worldMap.Read(CResRef("TRAVEL"));
    game.m_worldMapArea = CResRef("FROM");
    // -1 means the party stands in an area; any other value is the index of the link it is halfway
    // along.
    game.m_nWorldMapLink = -1;
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = &game;
    links.map = &areaMap;
    SetScreenBaseLinks(links);
    host.active = &screen;
  }
  // The links are global and outlive this fixture, so its own two pointers are taken out again.
  // Working on a copy of the current links keeps the other entries, such as the world screen, as
  // they were.
  ~MapWorld() {
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = nullptr;
    links.map = nullptr;
    SetScreenBaseLinks(links);
  }
  // Returns the game's own record, so a test that writes flags or names through it changes the map
  // the screen works on.
  CWorldMapArea& Area(int i) { return *game.m_worldMap.GetArea(0, uint32_t(i)); }
  CWorldMapLink& Link(int i) { return *game.m_worldMap.GetLink(0, uint32_t(i)); }
  // By default the map opens for travel (mode 1) with the choice allowed; mode 0 only views. Tests
  // also call this on a map already open, so that the screen starts afresh from fields they have
  // just changed in the game.
  void Open(int32_t mode = 1, int32_t direction = 8, int32_t allowed = 1) {
    screen.StartWorldMap(mode, direction, allowed);
  }
  StubCreature* Member(int32_t x, int32_t y) { return Make(x, y, true, true); }

  CScreenWorldMap screen;
  CVortanEngine areaMap;
  SwitchingHost host;
};

TEST(ScreenWorldMap, IconAndHitRectanglesAndTheLabellessArea) {
  MapWorld w;
  w.Open();
  ASSERT_EQ(w.screen.m_aAreaIconRects.size(), 8u);
  // Every icon frame is 40 x 20 about (20, 10) at the area's position.
  EXPECT_EQ(w.screen.m_aAreaIconRects[kFrom], CRect(180, 190, 220, 210));
  // Without a label font the label is 0 wide and high: one pixel more on
  // each side, two below.
  EXPECT_EQ(w.screen.m_aAreaHitRects[kFrom], CRect(179, 190, 221, 212));
  // No name strref: no label, the icon alone is hit.
  EXPECT_EQ(w.screen.m_aAreaHitRects[kTr0400], w.screen.m_aAreaIconRects[kTr0400]);
  EXPECT_TRUE(w.screen.AreaLabel(kTr0400).empty());
  EXPECT_NE(w.screen.AreaLabel(kTo).find(": 8"), std::string::npos) << w.screen.AreaLabel(kTo);
  // Stopping the map empties the hit rectangles, which other tests use as the sign that the map is
  // closed.
  w.screen.StopWorldMap(1);
  EXPECT_TRUE(w.screen.m_aAreaHitRects.empty());
}

TEST(ScreenWorldMap, OverlappingAreasGoToTheLastVisibleReachableOneElseTheFirst) {
  MapWorld w;
  w.Open();
  w.screen.m_ptScroll = CPoint(0, 0);
  // Three areas under (205, 200): FROM first, TR0500 and TR0700 later.
  w.screen.m_aAreaHitRects[kTr0500] = CRect(200, 195, 240, 215);
  w.screen.m_aAreaHitRects[kTr0700] = CRect(200, 195, 240, 215);
  struct Case {
    // Whole flag words: 1 is visible, 4 is reachable, and only 5 has both. A later area takes the
    // hit from an earlier one only with both bits, which is why 4 alone loses to the area below
    // it.
    uint32_t tr0500, tr0700;
    int32_t expected;
  } cases[] = {
      {5, 1, kTr0500},  // TR0700 only visible: TR0500 stays
      {5, 5, kTr0700},  // both reachable: the last
      {1, 1, kFrom},    // neither: the first
      {4, 5, kTr0700},  // TR0500 reachable but hidden
  };
  for (const Case& c : cases) {
    w.Area(kTr0500).m_flags = c.tr0500;
    w.Area(kTr0700).m_flags = c.tr0700;
    EXPECT_EQ(w.screen.HitTest(CPoint(205, 200)), c.expected) << c.tr0500 << " " << c.tr0700;
  }
  EXPECT_EQ(w.screen.HitTest(CPoint(5, 5)), -1);
  // The scroll moves the point onto the map.
  w.screen.m_ptScroll = CPoint(100, 100);
  // (500, 100) plus the scroll of (100, 100) is (600, 200), the position of TO.
  EXPECT_EQ(w.screen.HitTest(CPoint(500, 100)), kTo);
}

TEST(ScreenWorldMap, CentringAndScrollLimitsForSmallWideAndLargePictures) {
  struct Case {
    const char* mosaic;
    const char* area;
    CPoint expected;
  } cases[] = {
      {"WMSMALL", "FROM", {-180, -82}},  // smaller both ways: centred, negative
      {"WMWIDE", "FROM", {0, -82}},      // only lower: to the marker, limited
      {"WMWIDE", "TO", {100, -82}},
      {"WMBIG", "FROM", {0, 0}},
      {"WMBIG", "TR0600", {400, 0}},
  };
  // The mosaic name is written into the map record itself, so each row gets a fresh world. FROM
  // stands at x 200, too near the left edge to be centred on the larger pictures, so its scroll
  // stops at 0.
  for (const Case& c : cases) {
    MapWorld w;
    SetName(w.game.m_worldMap.GetMap(0)->m_mosaic, c.mosaic);
    w.game.m_worldMapArea = CResRef(c.area);
    w.Open();
    EXPECT_EQ(w.screen.m_ptScroll, c.expected) << c.mosaic << " " << c.area;
  }
  MapWorld w;
  w.Open();
  w.screen.SetScrollPosition(5000, -50);
  // On a picture larger than the view the scroll stays between 0 and picture size less view size,
  // so 5000 comes back as 600 and -50 as 0.
  EXPECT_EQ(w.screen.m_ptScroll, CPoint(600, 0));
  SetName(w.game.m_worldMap.GetMap(0)->m_mosaic, "WMSMALL");
  w.Open();
  w.screen.SetScrollPosition(5000, -500);
  // On a picture smaller than the view the range lies below zero: from picture size less view size
  // up to 0. Here the lower end is -164, and the centred position of -82 in the table above is
  // halfway along it.
  EXPECT_EQ(w.screen.m_ptScroll, CPoint(0, -164));
}

TEST(ScreenWorldMap, ADragStartsPastFivePixelsAcrossOrFourDown) {
  MapWorld w;
  w.Open(0);
  struct Case {
    CPoint to;
    CPoint scroll;
  } cases[] = {
      {{105, 104}, {300, 300}}, {{95, 96}, {300, 300}}, {{106, 100}, {294, 300}},
      {{100, 105}, {300, 295}}, {{94, 100}, {306, 300}},
  };
  for (const Case& c : cases) {
    // The scroll is put back for each row, since the row before may have dragged it away.
    w.screen.SetScrollPosition(300, 300);
    w.screen.OnMapMouseDown(100, 100);
    // The picture follows the pointer, so the scroll moves the opposite way: from (100, 100) to
    // (106, 100) is 6 across, and 300 - 6 = 294. The point (105, 104) is exactly 5 across and 4
    // down, past neither limit, and nothing moves.
    w.screen.OnMapMouseMove(c.to.x, c.to.y, true);
    EXPECT_EQ(w.screen.m_ptScroll, c.scroll) << c.to.x << "," << c.to.y;
    // A move with the button up ends the drag, so the next press has to pass the threshold again.
    w.screen.OnMapMouseMove(c.to.x, c.to.y, false);
    EXPECT_EQ(w.screen.m_bDragging, 0);
  }
  // Once dragging, a move back inside the threshold still scrolls.
  w.screen.SetScrollPosition(300, 300);
  w.screen.OnMapMouseDown(100, 100);
  w.screen.OnMapMouseMove(120, 100, true);
  // The first move scrolls to 300 - 20 = 280. This one is only 2 away from the press, under the
  // threshold, yet it gives 300 - 2 = 298 because the drag is already running.
  w.screen.OnMapMouseMove(102, 100, true);
  EXPECT_EQ(w.screen.m_ptScroll, CPoint(298, 300));
}

TEST(ScreenWorldMap, TheMarkerStandsAtTheAreaHalfwayOnALinkOrAtTheOrigin) {
  MapWorld w;
  w.Open();
  EXPECT_EQ(w.screen.GetMarkerPosition(), CPoint(200, 200));
  // FROM is at (200, 200) and TO at (600, 200), so halfway along the link between them is (400,
  // 200).
  w.game.m_nWorldMapLink = kFromE;
  w.Open();
  EXPECT_EQ(w.screen.GetMarkerPosition(), CPoint(400, 200));
  w.game.m_nWorldMapLink = kToW;  // the way back: the same midpoint
  w.Open();
  EXPECT_EQ(w.screen.GetMarkerPosition(), CPoint(400, 200));
  w.game.m_nWorldMapLink = -1;
  w.game.m_worldMapArea = CResRef("NOWHERE");
  w.Open();
  EXPECT_EQ(w.screen.GetMarkerPosition(), CPoint(0, 0));
  // When the map does not list the current area, an area named AR2626 takes the marker if there is
  // one. The game's area is still NOWHERE here, and the marker goes to the renamed TO instead of
  // the origin.
  SetName(w.Area(kTo).m_name, "AR2626");
  w.Open();
  EXPECT_EQ(w.screen.GetMarkerPosition(), CPoint(600, 200));
}

TEST(ScreenWorldMap, IconTintGradientTowardGoldOrWhite) {
  MapWorld w;
  w.Open();
  // A mark in entry 0, to show that building the gradient leaves that entry alone.
  w.screen.m_aIconPalette[0] = 77;
  w.screen.SetIconTint(0x143264, true);  // r 100, g 50, b 20
  const uint8_t* p = w.screen.m_aIconPalette;
  // Steps (130, 130, 50) * 100 / 256 = (50, 50, 19).
  EXPECT_EQ(p[0], 77);
  // Four bytes an entry, in the order blue, green, red, alpha. At entry 150 the steps add up to
  // red 100 + 50 = 150, green 50 + 50 = 100 and blue 20 + 19 = 39, while entry 1 below still has
  // the plain red of 100.
  EXPECT_EQ(p[150 * 4 + 2], 150);
  EXPECT_EQ(p[150 * 4 + 1], 100);
  EXPECT_EQ(p[150 * 4 + 0], 39);
  EXPECT_EQ(p[255 * 4 + 3], 255);
  EXPECT_EQ(p[1 * 4 + 2], 100);
  EXPECT_EQ(w.screen.m_nIconTint, 0x143264u);
  // Only the colour is compared with the stored tint, so a change of the gold flag alone rebuilds
  // nothing. Toward white, red would have become 100 + 155 * 100 / 256 = 160.
  w.screen.SetIconTint(0x143264, false);  // the same colour: nothing rebuilt
  EXPECT_EQ(p[150 * 4 + 2], 150);
  // From black each channel has 255 to go, and 255 * 100 / 256 is cut down to 99.
  w.screen.SetIconTint(0x000000, false);  // toward white: steps 99 each
  EXPECT_EQ(p[150 * 4 + 2], 99);
  EXPECT_EQ(p[150 * 4 + 0], 99);
}

TEST(ScreenWorldMap, HoverFramesCycleAfterTheFirstFourOrStayNormal) {
  MapWorld w;
  // The argument is the number of frames. With four or fewer there is no extra frame to cycle
  // through, and 0xFFFF tells the caller to keep the normal one; with six, the extra frames are 4
  // and 5, and either may come up.
  EXPECT_EQ(w.screen.HoverFrame(4), 0xFFFF);
  EXPECT_EQ(w.screen.HoverFrame(1), 0xFFFF);
  const uint16_t f = w.screen.HoverFrame(6);
  EXPECT_TRUE(f == 4 || f == 5) << f;
}

TEST(ScreenWorldMap, SelectionNeedsTravelModeAndAVisibleReachableArea) {
  MapWorld w;
  w.Open();
  // With no scroll, the points clicked below are map positions; (600, 200) is where TO stands.
  w.screen.m_ptScroll = CPoint(0, 0);
  w.screen.OnMapMouseDown(600, 200);
  EXPECT_EQ(w.screen.m_nSelectedArea, kTo);
  EXPECT_EQ(w.screen.m_bSelectionValid, 1);
  EXPECT_EQ(w.screen.m_bSelectedHasRoute, 1);
  // A click that cannot select also drops the earlier choice, so TO does not stay selected.
  w.screen.OnMapMouseDown(700, 600);  // visible, not reachable
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  w.screen.OnMapMouseDown(5, 5);
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  w.screen.m_bTravelRequested = 1;  // a client's request waits
  w.screen.OnMapMouseDown(600, 200);
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  w.Open(0);  // viewing
  w.screen.OnMapMouseDown(600, 200);
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  // A map without areas draws nothing.
  w.game.m_worldMap.Clear();
  EXPECT_FALSE(w.screen.DrawWorldMap(CRect(0, 0, 100, 100)));
}

TEST(ScreenWorldMap, LeavingTheEdgeRevealsTheAreasBeyondIt) {
  MapWorld w;
  w.game.m_worldMapArea = CResRef("TO");
  // The direction divided by 4 gives the link group in the order N, W, S, E: 12 is the fourth
  // group and 4, below, the second. Opening for travel reveals where that group leads, adding
  // visible (1) and reachable (4) to the 2 that TR0800 already had.
  w.Open(1, 12);  // east: the fourth group, ->TR0600 and ->TR0800
  EXPECT_EQ(w.Area(kTr0800).m_flags, 2u | 1u | 4u);
  // A second world, because the first one's area flags are already changed.
  MapWorld v;
  v.game.m_worldMapArea = CResRef("TO");
  v.Open(1, 4);  // the second group (west edge's neighbour): ->FROM
  EXPECT_EQ(v.Area(kTr0800).m_flags, 2u);
}

TEST(ScreenWorldMap, TravelTimesFromAnAreaAndFromHalfwayOnALink) {
  MapWorld w;
  w.Open();
  // Times add up along the route: FROM to TO is 36000 and TO to TR0600 a further 18000, 54000
  // together. Halfway on the link, half of its 36000 is left either way, so TR0600 is 18000 +
  // 18000 away. An area without a route gives -1.
  struct Case {
    int32_t link;
    int32_t area;
    int32_t ticks;
  } cases[] = {
      {-1, kFrom, 0},           {-1, kTo, 36000},    {-1, kTr0600, 54000},
      {-1, kTr0700, -1},        {-1, kTr0800, -1},   {kFromE, kTo, 18000},
      {kFromE, kFrom, 18000},   {kFromE, kTr0600, 36000}, {kFromE, kTr0300, 36000},
  };
  for (const Case& c : cases) {
    w.game.m_nWorldMapLink = c.link;
    w.Open();
    EXPECT_EQ(w.screen.GetTravelTime(c.area), c.ticks) << c.link << " " << c.area;
  }
}

// The first seed whose first roll of 0..100 is (or is not) 100.
uint32_t SeedRolling(bool hundred) {
  // The search leaves the generator seeded and one roll further on, so a caller must seed again
  // with the result, right before the roll it wants to control. Only one of the 101 possible
  // values is 100.
  for (uint32_t seed = 1;; ++seed) {
    SeedRand15(seed);
    if ((Rand15() % 101 == 100) == hundred) return seed;
  }
}

TEST(ScreenWorldMap, EncounterChancesOnTheWay) {
  struct Case {
    const char* what;
    const char* from;
    int32_t to;
    uint32_t seed;
    const char* arrival;
    int32_t link;
  } cases[] = {
      {"chance 0", "FROM", kTo, SeedRolling(false), "TO", -1},
      {"chance 100, roll 100", "FROM", kTr0300, SeedRolling(true), "TR0300", -1},
      {"chance 100, roll below", "FROM", kTr0300, SeedRolling(false), "ENC", kFromS},
      {"no encounter areas", "FROM", kTr0500, SeedRolling(false), "TR0500", -1},
      {"encounter areas loaded", "TO", kTr0600, SeedRolling(false), "TR0600", -1},
  };
  for (const Case& c : cases) {
    MapWorld w;
    w.Member(100, 100);
    w.game.m_worldMapArea = CResRef(c.from);
    w.Open();
    // Seeded after the map is opened, so that the first roll after this is the one made on the
    // way.
    SeedRand15(c.seed);
    LogCapture quiet;
    w.screen.TravelToArea(c.to);
    // Compared by its beginning only, because ENC stands for whichever encounter area was picked.
    // The check reads the game's place on the map rather than the member's area, as just FROM and
    // TO are loaded.
    EXPECT_EQ(std::string(w.game.m_worldMapArea.ToString().GetString()).substr(0, std::strlen(c.arrival)), c.arrival)
        << c.what;
    // An encounter leaves the party halfway on the link it was travelling; a normal arrival takes
    // it off the links.
    EXPECT_EQ(w.game.m_nWorldMapLink, c.link) << c.what;
    // A chance of 100 or less is never spent.
    EXPECT_EQ(w.Link(kFromS).m_encounterChance, 100u) << c.what;
  }
  // The generator is shared by the whole program, so it is left in a known state and not at a seed
  // picked for a certain roll.
  SeedRand15(1);
}

TEST(ScreenWorldMap, AChanceAbove100IsCertainAndSpendsAHundred) {
  MapWorld w;
  w.Member(100, 100);
  LogCapture quiet;
  // One world serves both rounds, so the spent chance carries over: 250 becomes 150, which is
  // still above 100 and therefore certain again, and then 50.
  for (uint32_t left : {150u, 50u}) {
    // The encounter before left the party at ENC1 on a link, so it is put back at FROM for the
    // second round.
    w.game.m_worldMapArea = CResRef("FROM");
    w.game.m_nWorldMapLink = -1;
    w.Open();
    w.screen.TravelToArea(kTr0400);
    EXPECT_EQ(w.game.m_worldMapArea, "ENC1");
    EXPECT_EQ(w.game.m_nWorldMapLink, kFromN);
    EXPECT_EQ(w.Link(kFromN).m_encounterChance, left);
  }
}

TEST(ScreenWorldMap, TravelToTheAreaThePartyStandsInOnlyCloses) {
  MapWorld w;
  w.Member(100, 100);
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  w.Open();
  w.screen.TravelToArea(kFrom);
  // The world screen is active again, so the map closed, but as no journey took place the clock
  // stands still.
  EXPECT_EQ(w.host.active, GetScreenBaseLinks().world);
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before);
  EXPECT_EQ(w.game.m_worldMapArea, "FROM");
}

TEST(ScreenWorldMap, TravelIsRefusedOutsideTravelSelection) {
  struct Case {
    const char* what;
    int32_t mode, allowed, area;
    uint8_t requested;
  } cases[] = {
      {"viewing", 0, 1, kTo, 0}, {"not allowed", 1, 0, kTo, 0}, {"requested", 1, 1, kTo, 1},
      {"not reachable", 1, 1, kTr0700, 0}, {"hidden", 1, 1, kTr0800, 0}, {"no area", 1, 1, 99, 0},
  };
  for (const Case& c : cases) {
    MapWorld w;
    w.Member(100, 100);
    w.Open(c.mode, 8, c.allowed);
    w.screen.m_bTravelRequested = c.requested;
    w.screen.TravelToArea(c.area);
    EXPECT_EQ(w.game.m_worldMapArea, "FROM") << c.what;
    // A refused travel also leaves the map open, so the player can still choose something else.
    EXPECT_EQ(w.host.active, &w.screen) << c.what;
  }
}

// The flags are tried in a fixed order and the first that is set decides: 1 wins over 8, so 1 | 8
// faces 0, and 4 wins over 2, so 4 | 2 faces 8. With none of the four known flags set, as for 0
// and 16, the result is 10.
TEST(ScreenWorldMap, ArrivalDirectionFromTheLinksEdgeFlags) {
  MapWorld w;
  struct Case {
    uint32_t edges;
    int32_t facing;
  } cases[] = {{1, 0}, {4, 8}, {8, 12}, {2, 4}, {1 | 8, 0}, {4 | 2, 8}, {0, 10}, {16, 10}};
  for (const Case& c : cases) EXPECT_EQ(CScreenWorldMap::ArrivalDirection(c.edges), c.facing) << c.edges;
}

TEST(ScreenWorldMap, ThePartyArrivesInFormationAtTheEntranceAndTimePasses) {
  MapWorld w;
  StubCreature* a = w.Member(100, 100);
  StubCreature* b = w.Member(140, 100);
  StubCreature* c = w.Member(180, 100);
  // A follower that left the registry is passed over; the arrival finishes.
  w.game.m_followingCreatures.AddTail(reinterpret_cast<void*>(intptr_t(987654)));
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  SeedRand15(7);
  w.Open();
  w.screen.TravelToArea(kTo);
  for (StubCreature* m : {a, b, c}) {
    EXPECT_EQ(m->m_pArea, w.to.area.get());
    // A search cell is 16 by 12 pixels, so the positions are compared in cells around (25, 25).
    // The margin of 6 leaves room for the formation, whose members must not share a cell.
    EXPECT_LE(std::abs(m->m_pos.x / 16 - 25), 6);
    EXPECT_LE(std::abs(m->m_pos.y / 12 - 25), 6);
  }
  EXPECT_NE(Cell(a->m_pos), Cell(b->m_pos));
  EXPECT_NE(Cell(b->m_pos), Cell(c->m_pos));
  // The clock moves on by the route's time, the same 36000 ticks that GetTravelTime gives for TO.
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before + 36000);
  EXPECT_EQ(w.game.m_worldMapArea, "TO");
  EXPECT_EQ(w.game.m_nWorldMapLink, -1);
  EXPECT_EQ(w.host.active, GetScreenBaseLinks().world);
  // The list holds an id cast to a pointer and owns nothing, so it is simply emptied before the
  // game goes.
  w.game.m_followingCreatures.RemoveAll();
}

TEST(ScreenWorldMap, AnEncounterIsEnteredInTheMiddleFacingSouth) {
  MapWorld w;
  StubCreature* a = w.Member(100, 100);
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  // The last argument is the journey's length in ticks, 0 here, which is why the clock is expected
  // to stay. The margins below, 32 by 24 pixels around (1200, 1200), are two search cells each
  // way.
  w.screen.ExecuteTravel("TO", "", -1, 1, 0);
  EXPECT_EQ(a->m_pArea, w.to.area.get());
  EXPECT_LE(std::abs(a->m_pos.x - 1200), 32);
  EXPECT_LE(std::abs(a->m_pos.y - 1200), 24);
  EXPECT_EQ(a->m_nDirection, 8);
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before);
}

TEST(ScreenWorldMap, TheOverrideReplacesTheDestinationAndIsUsedUp) {
  MapWorld w;
  StubCreature* a = w.Member(100, 100);
  w.game.m_worldMapDiversionArea = CResRef("TO");
  w.game.m_worldMapDiversionEntry = "GATE";
  EXPECT_TRUE(CScreenWorldMap::IsTravelOverride(w.game, ""));
  // The comparison ignores case: "to" matches the stored TO.
  EXPECT_TRUE(CScreenWorldMap::IsTravelOverride(w.game, "to"));
  EXPECT_FALSE(CScreenWorldMap::IsTravelOverride(w.game, "FROM"));
  const uint32_t before = w.game.m_worldTimer.m_gameTime;
  LogCapture quiet;
  // ENC1 is asked for, but the stored area and entrance replace it, and the 36000 ticks of the
  // original journey are not added to the clock.
  w.screen.ExecuteTravel("ENC1", "", 10, 0, 36000);
  EXPECT_EQ(a->m_pArea, w.to.area.get());
  EXPECT_LE(std::abs(a->m_pos.x / 16 - 25), 3);
  EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before);
  // The journey clears the stored area, so it diverts one travel and not the next.
  EXPECT_FALSE(CScreenWorldMap::IsTravelOverride(w.game, ""));
  EXPECT_FALSE(CScreenWorldMap::IsTravelOverride(w.game, "TO"));
}

TEST(ScreenWorldMap, LeavingGoesToTheAreaMapFromViewingAndToTheWorldFromTravel) {
  struct Case {
    const char* what;
    int32_t mode, allowed, key;
    bool leaves, toWorld;
  } cases[] = {
      {"viewing, Escape", 0, 0, 27, true, false},
      {"travel, Return", 1, 1, 13, true, true},
      {"travel not allowed: stays", 1, 0, 27, false, false},
  };
  for (const Case& c : cases) {
    MapWorld w;
    w.Open(c.mode, 8, c.allowed);
    // The screen reads its keys from this buffer; the argument of OnKeyDown is how many of them
    // are filled.
    w.screen.GetPressedKeyBuffer()[0] = c.key;
    w.screen.OnKeyDown(1);
    CVortanEngine* expected = !c.leaves ? static_cast<CVortanEngine*>(&w.screen)
                              : c.toWorld ? static_cast<CVortanEngine*>(GetScreenBaseLinks().world)
                                          : &w.areaMap;
    EXPECT_EQ(w.host.active, expected) << c.what;
    EXPECT_EQ(w.screen.m_aAreaHitRects.empty(), c.leaves) << c.what;
  }
  // Keypad 5 centres the marker again after a drag.
  MapWorld w;
  w.game.m_worldMapArea = CResRef("TR0600");
  w.Open(0);
  w.screen.SetScrollPosition(0, 0);
  w.screen.GetPressedKeyBuffer()[0] = 0x4000005D;
  w.screen.OnKeyDown(1);
  // The same scroll that opening the map at TR0600 gives in the centring table.
  EXPECT_EQ(w.screen.m_ptScroll, CPoint(400, 0));
}

TEST(ScreenWorldMap, AClientAsksTheHostAndWaitsOnTheMap) {
  MapWorld w;
  StubCreature* a = w.Member(100, 100);
  w.services.SetRole(2);
  w.services.Install();
  SeedRand15(3);
  w.Open();
  w.screen.TravelToArea(kTo);
  EXPECT_EQ(w.screen.m_bTravelRequested, 1);
  // Nothing moves on the client's side yet; the party leaves only when the host carries the travel
  // out.
  EXPECT_EQ(a->m_pArea, w.from.area.get());
  EXPECT_EQ(w.host.active, &w.screen);
  // The request pending, nothing more is chosen.
  w.screen.m_ptScroll = CPoint(0, 0);
  w.screen.OnMapMouseDown(600, 200);
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  w.services.SetRole(0);
}

TEST(ScreenWorldMap, AnAreaThatCannotBeLoadedLeavesThePartyAndInASessionTheSession) {
  for (int role : {0, 1}) {
    MapWorld w;
    StubCreature* a = w.Member(100, 100);
    w.services.SetRole(role);
    w.services.Install();
    const uint32_t before = w.game.m_worldTimer.m_gameTime;
    LogCapture quiet;
    // The area has to load before anything else changes, so on failure the members keep their
    // places and the clock its time. The session check tells something only for role 1, as there
    // is no session to leave with role 0.
    w.screen.ExecuteTravel("ENC1", "", -1, 1, 36000);
    EXPECT_EQ(a->m_pArea, w.from.area.get()) << role;
    EXPECT_EQ(w.game.m_worldTimer.m_gameTime, before) << role;
    EXPECT_EQ(w.services.session.m_bSessionActive, 0) << role;
    w.services.SetRole(0);
  }
}

TEST(ScreenWorldMap, InEngineModeTwoAClickOnAReachableAreaTravelsAtOnce) {
  MapWorld w;
  StubCreature* a = w.Member(100, 100);
  SetEngineMode(2);
  w.Open();
  w.screen.m_ptScroll = CPoint(0, 0);
  w.screen.OnMapMouseDown(600, 200);
  // The engine mode is global, so it goes back before the checks. In mode 2 the click alone did
  // the travelling, with no call to TravelToArea from here.
  SetEngineMode(0);
  EXPECT_EQ(a->m_pArea, w.to.area.get());
  EXPECT_EQ(w.game.m_worldMapArea, "TO");
}

TEST(ScreenWorldMap, ActivationPushesTheMenuAndDeactivationClearsTheChoice) {
  MapWorld w;
  RecordingMenus menus;
  SetMenuEngine(&menus);
  w.Open();
  w.screen.OnActivate();
  EXPECT_EQ(menus.stack, std::vector<std::string>{"WORLD_MAP"});
  // Set by hand, so that the -1 below can only come from the deactivation.
  w.screen.m_nSelectedArea = kTo;
  w.screen.OnDeactivate();
  EXPECT_TRUE(menus.stack.empty());
  EXPECT_EQ(w.screen.m_nSelectedArea, -1);
  EXPECT_EQ(w.screen.GetScreenMode(), -1);
  EXPECT_EQ(w.game.m_nInteractionMode, 4);
  // The menu recorder is a local and goes before the world does, so the global pointer to it is
  // cleared first.
  SetMenuEngine(nullptr);
}

}  // namespace
}  // namespace vortan::testing
