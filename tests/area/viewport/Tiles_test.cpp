// Tile layers on the recording back end: residency in the shared cache, a full cache, tile swaps, rain and night variants, hidden overlays, dark squares, checked WED reads and wall occlusion.
#include <gtest/gtest.h>

#include "area/AreaMaps.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/resources/ResourceFormats.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/ImageEnv.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Runs the viewport against a recording back end and judges it by its counters, resident rectangle
// and cache slots, not by pixels. A typical test registers tile sets with Tis and a layout with
// Wed, hands the layout to Load, calls Render and then reads the numbers. The viewport and its
// tile sets draw on one cache owned by the fixture, so slot counts show references taken and given
// back. Later tests cover what is drawn over or around the tiles: walls, travel arrows, draw flags
// and the effect surface.
std::vector<uint32_t> Flat(int32_t n) {
  std::vector<uint32_t> c;
  for (int32_t i = 0; i < n; ++i) c.push_back(FlatColour(i));
  return c;
}

class ViewportTiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetProcessContext();
    LuaStartup();
  }
  static void TearDownTestSuite() { ResetProcessContext(); }
  void SetUp() override {
    dimmResetResourceTable();
    SetFallbackScreenColors(ScreenColors());
    TheDrawRecorder().SetBackend(&dev);
    ASSERT_TRUE(TheDrawRecorder().Init(nullptr));
    ASSERT_TRUE(cache.Init());
    CMeridian::SetScreenSize(1024, 768, 768);
    SetOptionString("Graphics", "Show Black Space", "1");
  }
  // The order matters: the viewport points at the cache and goes first, and the cache is emptied
  // while the back end is still attached. Detaching dev last keeps the recorder from pointing at a
  // dead fixture member.
  void TearDown() override {
    m.reset();
    cache.Destroy();
    TheDrawRecorder().SetBackend(nullptr);
    dimmResetResourceTable();
  }
  // A layout names its tile sets only as text, so the matching Tis calls have to come before Load.
  CWedResource* Wed(const char* name, const WedBuilder& b) {
    keep.push_back(b.Build());
    return dynamic_cast<CWedResource*>(RegisterResource(name, 1001, keep.back()));
  }
  void Tis(const char* name, const std::vector<uint32_t>& colours) {
    keep.push_back(FlatTis(colours));
    RegisterResource(name, 1003, keep.back());
  }
  // Each call destroys the viewport of the call before, so a reference from an earlier Load must
  // not be used after the next one. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  CMeridian& Load(CWedResource* wed, const CRect& rect, uint16_t flags = 0) {
    m = std::make_unique<CMeridian>();
    m->SetTileCache(&cache);
    EXPECT_EQ(m->LoadTileSet(wed, flags, CMeridian::kDay), 1);
    EXPECT_EQ(m->InitViewport(rect), 1);
    return *m;
  }
  CTileSet& Set(int i) { return *m->m_tileSets[i]; }

  DrawRecordingBackend dev;
  CTileCache cache;
  CVideo video;
  std::vector<Bytes> keep;
  std::unique_ptr<CMeridian> m;
};

TEST_F(ViewportTiles, VisibleTilesHoldCacheSlotsIncrementally) {
  Tis("GRID", Flat(96));
  CMeridian& v = Load(Wed("GRIDW", WedBuilder::Grid(12, 8, "GRID")), CRect(0, 0, 320, 240));
  ASSERT_EQ(v.Render(&video), 1);
  // x = 0: offset 64, across (320 - 64) / 64 + 2 = 6 columns; rows (240 - 64) / 64 + 2 + 1 = 5.
  EXPECT_EQ(v.m_residentTiles, CRect(0, 0, 5, 4));
  // Residency reaches past the screen: 6 columns by 5 rows hold slots, but only the 6 by 4 tiles
  // that touch the clip are built.
  EXPECT_EQ(cache.UsedSlots(), 30);
  // Columns 0..5 touch the clip (x = 320 lies on its inclusive edge), rows 0..3.
  EXPECT_EQ(Set(0).m_nUploads, 24u) << "the tiles on the screen were built";
  Set(0).m_nUploads = 0;
  ASSERT_EQ(v.Render(&video), 1);
  EXPECT_EQ(Set(0).m_nUploads, 0u) << "an unchanged frame uploads nothing";
  v.SetViewPosition(64, 0, true);
  v.Render(&video);
  EXPECT_EQ(v.m_residentTiles, CRect(1, 0, 6, 4));
  EXPECT_EQ(cache.UsedSlots(), 30);
  // Column 6 now starts at x = 6 * 64 - 64 = 320, on the inclusive edge, and its four visible rows
  // are built; columns 1 to 5 keep their textures.
  EXPECT_EQ(Set(0).m_nUploads, 4u) << "only the new column";
  // -10 shows column 0 from x = 10; column -1 is not drawn.
  v.SetViewPosition(-10, 0, true);
  v.Render(&video);
  EXPECT_EQ(v.m_nFirstColumn, -1);
  EXPECT_EQ(v.m_residentTiles.left, 0);
  // A swap moves one reference and keeps the tint.
  Set(0).m_entries[3].tint = 0x123456;
  // Read before the swap, because tile 3's slot is -1 afterwards and would be no index. Tile 90 is
  // row 7, column 6, below the resident rows, so only the swap can give it a slot.
  const int32_t before = cache.m_entries[size_t(Set(0).m_entries[3].slot)].refs;
  v.SwapTile(3, 90);
  EXPECT_NE(Set(0).m_entries[90].slot, -1);
  EXPECT_EQ(Set(0).m_entries[90].tint, 0x123456u);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(Set(0).m_entries[3].slot, -1);
  v.SwapTile(500, 91);  // an invalid old tile changes nothing
  EXPECT_EQ(Set(0).m_entries[91].slot, -1);
  v.InvalidateTileCache();
  EXPECT_EQ(v.m_residentTiles, CRect(-1, -1, -1, -1));
  EXPECT_EQ(cache.UsedSlots(), 1) << "the swapped-in tile keeps its own reference";
  EXPECT_EQ(v.UnloadTileSet(), 1);
  EXPECT_EQ(v.Render(&video), 0) << "nothing to draw once unloaded";
}

TEST_F(ViewportTiles, AFullCacheDrawsTheRestUncached) {
  Tis("BIG", Flat(240));
  // Column 16 starts at x = 1024, on the inclusive edge, and counts as visible; the grid ends
  // after 12 rows. The first 128 tiles fill the cache and the other 76 are drawn without a slot,
  // so none is missing from the picture.
  CMeridian& v = Load(Wed("BIGW", WedBuilder::Grid(20, 12, "BIG")), CRect(0, 0, 1024, 768));
  v.Render(&video);
  // 17 columns by 12 rows of the area on screen: 204 distinct tiles.
  EXPECT_EQ(cache.UsedSlots(), 128);
  EXPECT_EQ(Set(0).m_nUploads, 128u);
  EXPECT_EQ(Set(0).m_nUncachedDraws, 204u - 128u);
  EXPECT_EQ(v.m_nTilesDrawn, 204);
}

TEST_F(ViewportTiles, TexturePageTilesTakeSlotsButMakeNoTextures) {
  keep.push_back(GeneratedFixture("areatiles", "pages.tis"));
  RegisterResource("PAGES", 1003, keep.back());
  CMeridian& v = Load(Wed("PAGESW", WedBuilder::Grid(3, 1, "PAGES")), CRect(0, 0, 320, 240));
  // Checked first, since a set with palette tiles would have to make textures and the zero below
  // would mean something else.
  ASSERT_FALSE(Set(0).HasPaletteTiles());
  v.Render(&video);
  EXPECT_EQ(cache.UsedSlots(), 3) << "every resident tile holds a slot";
  EXPECT_EQ(cache.m_nTexturesMade, 0u) << "the pages are their textures";
  v.UnloadTileSet();
  EXPECT_EQ(cache.UsedSlots(), 0);
}

TEST_F(ViewportTiles, TheGameOwnsTheSharedCache) {
  EXPECT_EQ(&GameTileCache(), &StandaloneTileCache()) << "no game: the standalone cache";
  {
    // The block bounds the game's life: its own cache answers while it exists, and the standalone
    // one again once it is destroyed.
    CMerGame game;
    CTileCache& own = GameTileCache();
    EXPECT_NE(&own, &StandaloneTileCache());
    EXPECT_EQ(own.Capacity(), CTileCache::kDefaultCapacity);
    EXPECT_EQ(&GameTileCache(), &own) << "made once";
    EXPECT_EQ(game.m_pTileCache.get(), static_cast<IGameTileCache*>(&own));
  }
  EXPECT_EQ(&GameTileCache(), &StandaloneTileCache());
}

TEST_F(ViewportTiles, OverlaysRainAndHiddenOverlays) {
  Tis("GROUND", Flat(4));
  Tis("WATER", {0x0000FF, 0x0000EE});
  Tis("WATERR", {0x00FFFF, 0x00EEEE});
  Tis("LAVA", {0xFF0000});
  WedBuilder b = WedBuilder::Grid(2, 2, "GROUND");
  // Bit n of a cell's flags lets overlay n show through: 0x02 is 1 << 1, the water, and 0x04 is 1
  // << 2, the lava.
  b.overlays[0].entries[1].flags = 0x02;  // water shows through cell 1
  b.overlays[0].entries[1].alternate = 0;
  b.overlays[0].entries[2].flags = 0x04;  // lava through cell 2, but the lava overlay is hidden
  b.overlays[1] = {1, 1, "WATER", 0, {WedBuilder::Entry{0, 2, 0xFFFF, 0, 0, 0}}, {0, 1}};
  b.overlays[2] = {1, 1, "LAVA", 1, {WedBuilder::Entry{}}, {0}};
  CMeridian& v = Load(Wed("RAINW", b), CRect(0, 0, 320, 240), CMeridian::kFlagWeather);
  // Nothing in the layout mentions WATERR; the rain set is found by adding R to the overlay's tile
  // set name.
  ASSERT_NE(Set(1).m_pRain, nullptr);
  EXPECT_EQ(Set(1).m_entries[0].rain->ref.tileSet, Set(1).m_pRain);
  v.Render(&video);
  EXPECT_EQ(Set(1).m_nUploads, 1u);
  EXPECT_EQ(Set(2).m_nUploads + Set(2).m_nUncachedDraws, 0u) << "movement bit 0: never drawn";
  EXPECT_EQ(v.m_nTilesDrawn, 5) << "four ground tiles and the water once";
  v.Render(&video);
  EXPECT_EQ(Set(1).m_nUploads, 1u);
  // Rain on: the overlay textures are built once more, from the rain set.
  v.m_nRainLevel = 1;
  v.Render(&video);
  EXPECT_EQ(Set(1).m_nUploads, 2u);
  v.Render(&video);
  EXPECT_EQ(Set(1).m_nUploads, 2u);
  v.m_nRainLevel = 2;  // a change of strength keeps the marks
  v.Render(&video);
  EXPECT_EQ(Set(1).m_nUploads, 2u);
  // Animated water: game time 2 takes frame (2 >> 1) % 2 = 1.
  v.m_nGameTime = 2;
  v.Render(&video);
  // Frame 1 is the second rain tile, which no earlier frame needed, hence one more upload.
  EXPECT_EQ(Set(1).m_nUploads, 3u);
}

TEST_F(ViewportTiles, OverlayWithoutRainSetDrawsItsOwnTiles) {
  Tis("GROUND", Flat(4));
  Tis("POOL", {0x0000FF});
  WedBuilder b = WedBuilder::Grid(2, 2, "GROUND");
  b.overlays[1] = {1, 1, "POOL", 0, {WedBuilder::Entry{}}, {0}};
  Load(Wed("POOLW", b), CRect(0, 0, 320, 240), CMeridian::kFlagWeather);
  // No POOLR is registered, so with weather on the rain pointer falls back to the primary set and
  // is not null.
  EXPECT_EQ(Set(1).m_pRain, Set(1).m_pPrimary);
}

TEST_F(ViewportTiles, NoGraphicCellsAndIndicesOutsideTheLayout) {
  Tis("GROUND", Flat(4));
  WedBuilder b = WedBuilder::Grid(2, 2, "GROUND");
  b.overlays[0].entries[0].flags = 0x01;  // no graphic: a dark square
  b.overlays[0].entries[1].flags = 0x01 | 0x02;  // no graphic, overlay bits: nothing of the ground
  b.overlays[0].entries[2].first = 4000;  // a lookup index past the data
  b.overlays[0].entries[3].frames = 0;  // counts as one frame
  b.overlays[0].entries[3].speed = 0;
  b.overlays[0].lookup[3] = 77;  // a tile the set does not have
  CMeridian& v = Load(Wed("HOLEW", b), CRect(0, 0, 320, 240));
  // Cell 3 counts as one frame, so even this time picks frame 0; its lookup entry then gives tile
  // 77, outside the four in the set. Taking the count of 0 literally would divide by zero.
  v.m_nGameTime = 12345;
  ASSERT_EQ(v.Render(&video), 1);
  // Only cell 0 gives a dark square. Cells 2 and 3, with their bad indices, are skipped without
  // one.
  EXPECT_EQ(v.m_nDarkSquares, 1);
  EXPECT_EQ(v.m_nTilesDrawn, 0);
  // Cells 0 and 1 still look up valid tiles, but the no-graphic flag keeps them from taking slots.
  EXPECT_EQ(cache.UsedSlots(), 0);
}

TEST_F(ViewportTiles, NightSwapsTheLayoutByName) {
  Tis("DAYT", Flat(4));
  Tis("NIGHTT", Flat(4));
  CWedResource* day = Wed("TOWN", WedBuilder::Grid(2, 2, "DAYT"));
  CWedResource* night = Wed("TOWNN", WedBuilder::Grid(2, 2, "NIGHTT"));
  CMeridian& v = Load(day, CRect(0, 0, 320, 240), CMeridian::kFlagDayNight | CMeridian::kFlagNightTiles);
  CGameArea area(0);
  v.m_pArea = &area;
  v.Render(&video);
  v.SwitchToNightLighting();
  v.Render(&video);
  EXPECT_EQ(v.m_pWed, night);
  EXPECT_EQ(area.m_pTileLayout, night) << "the area's layout follows through SetWed";
  EXPECT_EQ(v.m_nShownLighting, CMeridian::kNight);
  EXPECT_EQ(v.m_lastTint, 0xFFFFFFu) << "the night tiles are dark already";
  // Four and not eight: the day tiles gave their slots back when the layout changed.
  EXPECT_EQ(cache.UsedSlots(), 4);
  v.SwitchToDayLighting();
  v.Render(&video);
  EXPECT_EQ(v.m_pWed, day);
  EXPECT_EQ(cache.UsedSlots(), 4);
}

TEST_F(ViewportTiles, ALayoutCutAtEveryLengthDrawsWithoutFault) {
  Tis("GROUND", Flat(4));
  WedBuilder b = WedBuilder::Grid(3, 2, "GROUND");
  // Three frames give the overlay a run of lookup entries, so some cuts fall inside an animation
  // as well as inside tile maps and wall data.
  b.overlays[1] = {1, 1, "GROUND", 0, {WedBuilder::Entry{0, 3, 0xFFFF, 0, 1, 0}}, {0, 1, 2}};
  b.overlays[0].entries[1].flags = 0x02;
  b.walls.push_back({0, {{10, 10}, {100, 10}, {100, 100}, {10, 100}}});
  const Bytes full = b.Build();
  // Runs from an empty resource up to and including the whole layout.
  for (size_t n = 0; n <= full.size(); ++n) {
    // Cleared on each pass so that CUTW names this pass's bytes and not the previous cut.
    dimmResetResourceTable();
    Tis("GROUND", Flat(4));
    Bytes cut(full.begin(), full.begin() + ptrdiff_t(n));
    auto* wed = dynamic_cast<CWedResource*>(RegisterResource("CUTW", 1001, cut));
    ASSERT_NE(wed, nullptr);
    m = std::make_unique<CMeridian>();
    m->SetTileCache(&cache);
    // Load is not used here because it expects success; a short layout may be refused, and is then
    // simply not drawn.
    if (m->LoadTileSet(wed, CMeridian::kFlagWeather, CMeridian::kDay) == 1 && m->InitViewport(CRect(0, 0, 320, 240))) {
      m->Render(&video);
      m->RenderWallOcclusion(50, 50, 0, CPoint(0, 0), CRect(0, 0, 200, 200), false, 0);
      m->RenderEdgeFade();
    }
    m.reset();
    // Holds for refused layouts too: a reference leaked at any length would show up here, with
    // that length in the message.
    EXPECT_EQ(cache.UsedSlots(), 0) << n;
  }
}

TEST_F(ViewportTiles, WallsCutWhatStandsBehindThem) {
  Tis("GROUND", Flat(4));
  WedBuilder b = WedBuilder::Grid(10, 8, "GROUND");
  b.walls.push_back({0, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}});  // 0: a plain wall
  b.walls.push_back({0x01, {{300, 300}, {400, 300}, {400, 350}, {300, 350}}});  // 1: horizontal shade wall
  b.walls.push_back({0x01, {{500, 300}, {500, 400}, {560, 400}}});  // 2: vertical first edge
  // It overlaps the block of the first case, whose expected list is 0 alone, so door polygons are
  // passed over.
  b.walls.push_back({0x02, {{100, 100}, {200, 100}, {200, 200}}});  // 3: a door polygon
  b.walls.push_back({0, {{100, 100}, {120, 100}}});  // 4: too few vertices
  b.walls.push_back({0x01, {{600, 100}, {640, 140}, {600, 140}}});  // 5: sloped shade wall
  CMeridian& v = Load(Wed("WALLW", b), CRect(0, 0, 640, 480));
  // The list cut holds the indices of the walls that must cut the block. A shade wall (flag 0x01)
  // cuts only when the point lies above its first edge. For wall 5 that edge runs from (600, 100)
  // to (640, 140): at x = 610 it is at y = 110, so y = 90 is above and cuts, while at x = 605 it
  // is at y = 105 and y = 135 is below. A vertical edge has no single height at an x, so wall 2
  // never cuts.
  struct Case {
    const char* name;
    CPoint p;
    CRect rect;
    uint32_t flags;
    std::vector<int32_t> cut;
  } cases[] = {
      {"a block behind a wall is cut", {150, 150}, {120, 120, 180, 180}, 0, {0}},
      {"far from every wall", {50, 450}, {40, 420, 60, 460}, 0, {}},
      {"above a horizontal shade wall", {350, 290}, {320, 280, 380, 320}, 0, {1}},
      {"below it", {350, 310}, {320, 280, 380, 320}, 0, {}},
      {"0x400 turns shade walls off", {350, 290}, {320, 280, 380, 320}, 0x400, {}},
      {"0x400 keeps plain walls", {150, 150}, {120, 120, 180, 180}, 0x400, {0}},
      {"a vertical first edge never cuts", {520, 350}, {500, 300, 560, 400}, 0, {}},
      {"in front of a sloped wall", {610, 90}, {590, 80, 640, 150}, 0, {5}},
      {"below it", {605, 135}, {600, 125, 615, 145}, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(v.RenderWallOcclusion(c.p.x, c.p.y, 0, CPoint(0, 0), c.rect, false, c.flags), c.cut) << c.name;
  v.m_nFadeLevel = 0;
  // The same call as the first case, which cut wall 0; at fade level 0 the list comes back empty.
  EXPECT_TRUE(v.RenderWallOcclusion(150, 150, 0, CPoint(0, 0), CRect(120, 120, 180, 180), false, 0).empty());
}

TEST_F(ViewportTiles, TravelArrowsAtTheMiddleOfEachBorderRun) {
  Tis("GROUND", Flat(4));
  CMeridian& v = Load(Wed("EDGEW", WedBuilder::Grid(4, 3, "GROUND")), CRect(0, 0, 1024, 768));
  v.Render(&video);
  CAreaSearchMap map;
  map.Init(16, 16);  // 256 x 192 pixels of 16 x 12 cells
  for (int32_t cx : {2, 3, 4}) map.SetTerrainValue(cx, 0, 14);  // a top run, cells 2..4
  // Cell (15, 15) ends this run and is also a bottom run of its own, so it counts towards two
  // arrows. The right run spans y = 14 * 12 = 168 to 192 with its middle at 180; the bottom one
  // spans x = 240 to 256 with its middle at 248.
  for (int32_t cy : {14, 15}) map.SetTerrainValue(15, cy, 14);  // a right run still open at the end
  map.SetTerrainValue(0, 5, 14);                                 // a left run of one cell
  map.SetTerrainValue(7, 15, 13);                                // not a travel cell
  const std::vector<CPoint> drawn = v.RenderEdgeMarkers(map);
  // Top, bottom (the corner cell is on both borders), left, right.
  EXPECT_EQ(drawn, (std::vector<CPoint>{{(32 + 80) / 2, 0},
                                        {(240 + 256) / 2, 192 - 40},
                                        {20, (60 + 72) / 2},
                                        {256 - 40, (168 + 192) / 2}}));
  // Off the view nothing is drawn.
  v.SetViewportRect(CRect(0, 0, 64, 64));
  v.SetViewPosition(100, 100, true);
  v.Render(&video);
  // The view now covers world 100 to 164 on both axes, and none of the four arrow points, such as
  // (248, 152) or (20, 66), lies inside it.
  EXPECT_TRUE(v.RenderEdgeMarkers(map).empty());
}

TEST_F(ViewportTiles, GreyscaleAndSepiaRequestsMarkTheDrawFlags) {
  // Has to run before the game below is constructed; without one the flags come back unchanged.
  EXPECT_EQ(CMeridian::DrawModeFlags(0x10), 0x10u) << "no game: no mode";
  CMerGame game;
  // Grey adds 0x80000 unless 0x800 is set, and sepia adds 0x2000000 unless 0x1000 is set. Grey
  // wins when both are asked for, but if 0x800 rules it out sepia is tried next: 0x800 becomes
  // 0x2000800.
  struct Case {
    bool grey, sepia;
    uint32_t flags, expect;
  } cases[] = {
      {false, false, 0, 0},
      {true, false, 0, 0x80000},
      {true, false, 0x800, 0x800},
      {false, true, 0, 0x2000000},
      {false, true, 0x1000, 0x1000},
      {true, true, 0, 0x80000},
      {true, true, 0x800, 0x800 | 0x2000000},
  };
  for (const Case& c : cases) {
    game.m_bGreyscaleRequest = c.grey;
    game.m_bSepiaRequest = c.sepia;
    EXPECT_EQ(CMeridian::DrawModeFlags(c.flags), c.expect) << c.grey << c.sepia << " " << c.flags;
  }
}

TEST_F(ViewportTiles, EffectSurfaceStepsKeepTheCellsTint) {
  Tis("GROUND", Flat(4));
  CMeridian& v = Load(Wed("FXW", WedBuilder::Grid(2, 2, "GROUND")), CRect(0, 0, 320, 240));
  CVidCell cell(CResRef("NOSUCH"));
  cell.m_tintColor = 0x102030;
  // Render has to come first; until then the call reports failure with 0.
  EXPECT_EQ(v.RenderToFxSurface(cell, 0, 0, 0, 0), 0) << "no target yet";
  v.Render(&video);
  CMerGame game;
  game.m_bGreyscaleRequest = 1;
  v.RenderToFxSurface(cell, 10, 10, 0, 0);
  EXPECT_EQ(cell.m_tintColor, 0x102030u) << "put back after the draw";
  EXPECT_EQ(v.BltFxSurface(0, nullptr, CPoint(0, 0)), 0);
  // Being faded out counts as success, so these calls return 1 and a caller can tell it from the 0
  // of a missing target.
  v.m_nFadeLevel = 0;
  EXPECT_EQ(v.RenderToFxSurface(cell, 0, 0, 0, 0), 1) << "faded out: nothing drawn, success";
  EXPECT_EQ(v.BltCellPrepared(cell, 0, 0, 0, 0), 1);
  EXPECT_EQ(v.BltFrameToViewport(CRect(0, 0, 8, 8), 0, 0, 0, 0, 0), 1);
}

TEST_F(ViewportTiles, TheGeneratorsLayoutsDrawAndCut) {
  auto reg = [&](const char* name, int32_t type, const char* file) {
    keep.push_back(GeneratedFixture("areatiles", file));
    return RegisterResource(name, type, keep.back());
  };
  reg("GROUND", 1003, "GROUND.tis");
  reg("POOL", 1003, "POOL.tis");
  reg("POOLR", 1003, "POOLR.tis");
  auto* pool = dynamic_cast<CWedResource*>(reg("POOLW", 1001, "pool.wed"));
  ASSERT_NE(pool, nullptr);
  CMeridian& v = Load(pool, CRect(0, 0, 320, 240), CMeridian::kFlagWeather);
  EXPECT_EQ(v.m_nAreaWidth, 128);
  ASSERT_NE(Set(1).m_pRain, nullptr);
  EXPECT_NE(Set(1).m_pRain, Set(1).m_pPrimary);
  v.Render(&video);
  EXPECT_EQ(v.m_nTilesDrawn, 5);
  auto* walls = dynamic_cast<CWedResource*>(reg("WALLSW", 1001, "walls.wed"));
  ASSERT_NE(walls, nullptr);
  ASSERT_NE(walls->GetData(), nullptr);
  ASSERT_EQ(walls->GetDoorCount(), 1u);
  EXPECT_NE(walls->GetDoor(0), nullptr);
  CMeridian& w = Load(walls, CRect(0, 0, 640, 480));
  EXPECT_EQ(w.RenderWallOcclusion(150, 150, 0, CPoint(0, 0), CRect(120, 120, 180, 180), false, 0),
            std::vector<int32_t>{0});
  EXPECT_EQ(w.RenderWallOcclusion(350, 290, 0, CPoint(0, 0), CRect(320, 280, 380, 320), false, 0),
            std::vector<int32_t>{1});
  // The demo's tile set and layout share the name VNDEMO, so only the type numbers 1003 and 1001
  // tell them apart.
  reg("VNDEMO", 1003, "demo/VNDEMO.TIS");
  reg("VNPOND", 1003, "demo/VNPOND.TIS");
  auto* demo = dynamic_cast<CWedResource*>(reg("VNDEMO", 1001, "demo/VNDEMO.WED"));
  ASSERT_NE(demo, nullptr);
  CMeridian& d = Load(demo, CRect(0, 0, 1024, 768));
  EXPECT_EQ(d.m_nAreaWidth, 24 * 64);
  EXPECT_EQ(d.m_nAreaHeight, 16 * 64);
  d.Render(&video);
  // Columns 0 to 16 and rows 0 to 12 touch the 1024 x 768 clip, whose edges are inclusive; this
  // area has 16 rows, so row 12 exists at y = 768. That makes 221 ground tiles, and 225 with the
  // pond.
  EXPECT_EQ(d.m_nTilesDrawn, 17 * 13 + 4) << "the ground on screen and the pond under four tiles";
}

}  // namespace
}  // namespace vortan::testing
