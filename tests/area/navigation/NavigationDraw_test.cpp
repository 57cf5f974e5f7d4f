// The search map's debug overlays and the vision map's fog tiles on a recording back end; the forced vision refresh.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area/AreaMaps.h"
#include "area/AreaTestSupport.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "game/MerGame.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Video.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Draws the navigation overlays and fog tiles into a recording back end and checks the vertices
// that come out, then checks two side effects of changing the maps. The fixture attaches its back
// end to the global draw recorder and makes g_modifiers the source of the modifier keys; TearDown
// undoes both. A test sets options and keys, calls a draw method and reads the result through
// Vertices or Fills. Recordings pile up within a test, so one that draws several times calls
// ResetRecording in between. The last two tests use no recorder: they watch the creatures' vision
// refresh flags and the viewport's redraw count.
uint32_t g_modifiers = 0;
uint32_t TestModifiers() { return g_modifiers; }

// A colour word (red in the low byte) of a recorded vertex.
uint32_t Colour(const DrawVertexRecord& v) {
  // The word reads as alpha, blue, green, red from the top byte down, so 0xFF030103 is alpha 255,
  // blue 3, green 1, red 3.
  return uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.a) << 24;
}

class NavigationDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetProcessContext();
    LuaStartup();
  }
  static void TearDownTestSuite() { ResetProcessContext(); }
  // The back end has to be in place before Init, and the keys start released so that no test
  // inherits Shift or Ctrl from the one before.
  void SetUp() override {
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    TheDrawRecorder().SetBackend(&dev);
    ASSERT_TRUE(TheDrawRecorder().Init(nullptr));
    SetModifierStateSource(TestModifiers);
    g_modifiers = 0;
  }
  // The recorder outlives the fixture while dev is a member of it, so the pointer must be
  // withdrawn here or it would dangle.
  void TearDown() override {
    SetModifierStateSource(nullptr);
    TheDrawRecorder().SetBackend(nullptr);
  }
  // The recorded vertices in order.
  static std::vector<DrawVertexRecord> Vertices() {
    std::vector<DrawVertexRecord> out;
    const DrawRecorder& r = TheDrawRecorder();
    for (int32_t b = 0; b < r.BatchCount(); ++b)
      for (int32_t i = 0; i < r.Batch(b).count; ++i) out.push_back(r.VertexAt(r.Batch(b).first + i));
    return out;
  }
  // The colour of every drawn rectangle (six vertices each).
  static std::vector<uint32_t> Fills() {
    std::vector<uint32_t> out;
    const auto v = Vertices();
    // Only the first vertex of each six is read, which suits rectangles of one colour; an
    // incomplete group at the end is skipped.
    for (size_t i = 0; i + 5 < v.size(); i += 6) out.push_back(Colour(v[i]));
    return out;
  }
  DrawRecordingBackend dev;
};

TEST_F(NavigationDraw, TerrainOverlayNeedsTheOptionAndShift) {
  RegisterResource("NAVSR4", 1, GeneratedFixture("nav-maps", "sr4.bmp"));
  CAreaSearchMap m;
  ASSERT_TRUE(m.Load(nullptr, CResRef("NAVSR4")));  // 9 x 3, pixel (x + 3y) % 16
  const CRect viewport(0, 0, 1024, 768);
  SetOptionString("Game Options", "Render Search Map", "1");
  m.Render(viewport, {0, 0});
  EXPECT_TRUE(Vertices().empty());  // no Shift
  g_modifiers = KMOD_LSHIFT;
  SetOptionString("Game Options", "Render Search Map", "0");
  m.Render(viewport, {0, 0});
  EXPECT_TRUE(Vertices().empty());  // option off
  SetOptionString("Game Options", "Render Search Map", "1");
  m.Render(viewport, {0, 0});
  // Palette entry i is red 255 - 16i, blue 16i: never black.
  const auto fills = Fills();
  ASSERT_EQ(fills.size(), 27u);
  for (int32_t i = 0; i < 27; ++i) {
    // Cells are expected row by row. Cell 10 is x 1, y 1, so p is 1 + 3 = 4 and the colour is
    // 0xA04000BF: blue 64, red 191.
    const uint32_t p = uint32_t(((i % 9) + 3 * (i / 9)) % 16);
    EXPECT_EQ(fills[size_t(i)], 0xA0000000u | (255 - 16 * p) | (16 * p) << 16) << i;
  }
  // The cell rectangle moves with the view and the viewport's origin and
  // is clipped to the viewport: cell (1, 1) at (16 - 10 + 100, 12 - 4 + 50).
  TheDrawRecorder().ResetRecording();
  m.Render(CRect(100, 50, 120, 70), {10, 4});
  const auto v = Vertices();
  ASSERT_FALSE(v.empty());
  // Unclipped, cell (0, 0) would start at (90, 46) and cell (1, 1) would end at (122, 70), so the
  // left, top and right edges show the clipping, while the bottom falls exactly on the viewport's
  // edge.
  int32_t minX = 10000, minY = 10000, maxX = -1, maxY = -1;
  for (const auto& p : v) {
    minX = std::min<int32_t>(minX, p.x), minY = std::min<int32_t>(minY, p.y);
    maxX = std::max<int32_t>(maxX, p.x), maxY = std::max<int32_t>(maxY, p.y);
  }
  EXPECT_EQ(minX, 100);
  EXPECT_EQ(minY, 50);
  EXPECT_EQ(maxX, 120);
  EXPECT_EQ(maxY, 70);
}

TEST_F(NavigationDraw, TerrainHuggingIsTheGameOptionAtLoad) {
  RegisterResource("NAVSR8", 1, GeneratedFixture("nav-maps", "sr8.bmp"));
  uint8_t table[16];
  std::memset(table, 5, sizeof table);
  uint16_t terrain = 0;
  // The option is set before Load and each pass uses a new map, because Load is where the flag
  // takes its value.
  for (const char* on : {"1", "0"}) {
    SetOptionString("Game Options", "Terrain Hugging", on);
    CAreaSearchMap m;
    ASSERT_TRUE(m.Load(nullptr, CResRef("NAVSR8")));
    EXPECT_EQ(m.m_bTerrainHugging, on[0] == '1');
    EXPECT_EQ(m.GetFootprintCost({1, 1}, table, 1, terrain, true), on[0] == '1' ? 22 : 5);  // pixel 0x37
  }
}

TEST_F(NavigationDraw, OccupancyOverlayColoursEachConditionInTurn) {
  CAreaSearchMap m;
  m.Init(4, 1);
  const CPoint wall{0, 0}, move{3, 0};
  // With both flags false only the wall mark is set; the next call sets only the movement mark.
  // Each of the four cells thus holds a single condition.
  m.SetCellMarks(&wall, 1, false, false);
  m.SetCellMarks(&move, 1, true, false);
  m.AddOccupant({1, 0}, 1, false);
  m.AddOccupant({1, 0}, 1, false);  // two solid
  m.AddOccupant({2, 0}, 1, true);   // one yielding
  SetOptionString("Game Options", "Render Dynamic Search Map", "1");
  g_modifiers = KMOD_LSHIFT;
  m.RenderDynamic(CRect(0, 0, 1024, 768), {0, 0});
  EXPECT_TRUE(Vertices().empty());  // Ctrl is the key
  g_modifiers = KMOD_RCTRL;
  m.RenderDynamic(CRect(0, 0, 1024, 768), {0, 0});
  // In cell order: green for the wall, blue with green 127 for two solid occupants, yellow for one
  // yielding occupant, yellow again for the movement mark. The green parts match 255 divided by
  // the count: 255 / 2 = 127 and 255 / 1 = 255.
  const std::vector<uint32_t> want = {0xAA00FF00u, 0xAAFF0000u | (127u << 8), 0xAA0000FFu | (255u << 8),
                                      0xAA00FFFFu};
  EXPECT_EQ(Fills(), want);
}

TEST_F(NavigationDraw, FogTilesFanOrPairByTheirCornerBits) {
  const uint32_t fog = 0xFF030103, clear = 0x00030103;
  struct Case {
    uint8_t nibble;
    size_t vertices;
    uint32_t centre;  // the first vertex of a fan
  } const cases[] = {{0x0, 0, 0}, {0x1, 12, clear}, {0x7, 12, fog}, {0x3, 6, 0}, {0xF, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.nibble));
    TheDrawRecorder().ResetRecording();
    CAreaVisionMap::DrawFogTile(CRect(0, 0, 32, 32), fog, clear, c.nibble);
    const auto v = Vertices();
    ASSERT_EQ(v.size(), c.vertices);
    if (c.vertices == 12) {
      EXPECT_EQ(Colour(v[0]), c.centre);
      EXPECT_EQ(v[0].x, 16);
      EXPECT_EQ(v[0].y, 16);
    }
    // Corner bit 0 is the top-left corner.
    for (const auto& p : v) {
      if (p.x == 0 && p.y == 0) {
        EXPECT_EQ(Colour(p), c.nibble & 1 ? fog : clear);
      }
    }
  }
  // A quarter neither seen nor explored is drawn once, unexplored (opaque);
  // one seen-but-not-explored differently is drawn unseen first.
  TheDrawRecorder().ResetRecording();
  // The low nibble holds the unexplored corners and the high nibble the unseen ones. In 0xF1 all
  // four corners are unseen but only the top-left one is unexplored, so that quarter gets two
  // layers.
  const uint8_t quad[4] = {0xFF, 0x00, 0x00, 0xF1};
  CAreaVisionMap::DrawFogQuad(0, 0, quad, 64, 64, true);
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 6u + 6u + 12u);
  EXPECT_EQ(v[0].a, 0xFF);   // quarter 0: four corners, unexplored
  EXPECT_EQ(v[6].a, 0x80);   // quarter 3, unseen nibble F: a pair from its top-left
  EXPECT_EQ(v[6].x, 32);
  EXPECT_EQ(v[6].y, 32);
  EXPECT_EQ(v[12].a, 0x00);  // then its unexplored corner: a fan, clear centre
  EXPECT_EQ(v[12].x, 48);
  TheDrawRecorder().ResetRecording();
  CAreaVisionMap::DrawFogQuad(0, 0, quad, 64, 64, false);
  // With the last argument false the half-transparent unseen layer goes away: quarter 0 keeps its
  // 6 vertices and quarter 3 only its 12-vertex fan.
  EXPECT_EQ(Vertices().size(), 6u + 12u);
}

TEST(SearchMapMarks, OpeningWallsForcesThePartysVisionRefresh) {
  CObjectRegistry::ResetStatics();
  CMerGame game;
  CGameSprite* members[2];
  for (int i = 0; i < 2; ++i) {
    members[i] = new StubCreature;
    int32_t id = -1;
    // Add hands out the id, which goes into both the creature and the portrait order, since the
    // party is listed by id and not by pointer.
    CObjectRegistry::Add(id, members[i]);
    members[i]->m_id = id;
    game.m_portraitOrder[i] = id;
  }
  game.m_nPartySize = 2;
  CAreaSearchMap m;
  m.Init(4, 4);
  const CPoint cell{1, 1};
  struct Case {
    // The first flag alone decides: clearing movement marks never forces a refresh here, even with
    // the second flag set. No mark is ever set on this map, so the refresh does not depend on a
    // wall having been there.
    bool movementOnly, both, forced;
  } const cases[] = {{true, false, false}, {true, true, false}, {false, true, true}, {false, false, true}};
  for (const Case& c : cases) {
    for (CGameSprite* s : members) s->m_bForceVisionRefresh = 0;
    m.ClearCellMarks(&cell, 1, c.movementOnly, c.both);
    for (CGameSprite* s : members) EXPECT_EQ(s->m_bForceVisionRefresh, c.forced ? 1 : 0);
  }
}
}  // namespace
}  // namespace vortan::testing

#include "audio/SoundMixer.h"

namespace vortan::testing {
namespace {
TEST(VisionMapArea, ARevealOnTheShownAreaBeforeTheListenerIsPlacedRedrawsTheView) {
  CMerGame game;
  AreaBuilder b;
  CGameArea& a = *b.area;
  game.m_gameAreas[0] = &a;
  game.SetVisibleAreaIndex(0);
  CSoundMixer mixer;
  a.m_pSongMixer = &mixer;
  a.m_visionMap.Load(&a);
  uint8_t sight[16];
  std::memset(sight, 1, sizeof sight);
  struct Case {
    CPoint listener;
    bool shown;
    uint32_t redraws;
  } const cases[] = {{{-1, -1}, true, 1}, {{100, 100}, true, 0}, {{-1, -1}, false, 0}};
  for (const Case& c : cases) {
    mixer.SetListenerPosition(c.listener.x, c.listener.y, 0);
    // The visible index stays 0 throughout; emptying the slot is what makes the area count as not
    // shown.
    game.m_gameAreas[0] = c.shown ? &a : nullptr;
    a.m_ownViewport.m_nRedraws = 0;
    a.m_visionMap.RevealFrom({100, 100}, 1, sight, 3);
    EXPECT_EQ(a.m_ownViewport.m_nRedraws, c.redraws);
  }
  EXPECT_TRUE(a.m_visionMap.IsCellVisible(a.m_visionMap.GetCellIndex({100, 100})));
  // The area belongs to the builder, which is destroyed before the game, so the slot must not keep
  // pointing at it.
  game.m_gameAreas[0] = nullptr;
}
}  // namespace
}  // namespace vortan::testing
