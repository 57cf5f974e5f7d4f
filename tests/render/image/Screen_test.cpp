// Drawing on a real window: cells with their palettes, shadow and effects, mosaics, texture pages, PNG over MOS, composed sprites, screenshots.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>

#include "ScreenSupport.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/PngResource.h"
#include "framework/core/Paths.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "render/draw/Video.h"
#include "render/image/CImageResRef.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidMosaic.h"
#include "render/image/CVidTile.h"
#include "render/draw/Shapes.h"
#include "render/image/PixelBlocks.h"
#include "render/image/VideoHelpers.h"
#include "support/TestAppHost.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

// Draws fixture images through the real drawing back end, reads the screen back as pixels and
// compares them with colours worked out from the same index formulas that the fixtures follow.
// Most tests register a fixture under a resource name, point an image object at it, render it with
// kAll as the clip and call Read once for several checks. CellScreen shares a prepared cell among
// the cell and cursor tests, while ScreenshotTest points the documents folder at a temporary one
// and compares the saved file with a dump of the display. Registration has to come before the draw
// that looks the name up.
const CRect kAll(0, 0, ScreenTest::kW, ScreenTest::kH);

// The cells' palette entry i on the screen.
uint32_t CellColor(uint32_t i) { return Rgb(255 - i, (13 * i) % 256, (7 * i) % 256); }
// Palette index at pixel (x, y) of the 10 x 10 test frame. Column 0 holds the transparent index
// and column 1 the shadow index; the other columns stay within 2 to 51. For example (4, 2) gives 2
// + 24 = 26, and (7, 4) gives 2 + 47 = 49.
uint8_t SpotIndex(int x, int y) { return uint8_t(x == 0 ? 0 : x == 1 ? 1 : 2 + (x + 10 * y) % 50); }

// Draws an opaque white rectangle, so that blending shows.
void White(const CRect& r) {
  // Both states stay off afterwards, so whatever is drawn next has to set the ones it needs.
  DrawDisable(kDrawTexture2D);
  DrawDisable(kDrawBlend);
  DrawSetColor(0xFFFFFFFF);
  DrawBegin(kDrawTriangles);
  // Two triangles that share the diagonal from the top left to the bottom right corner.
  for (CPoint p : {CPoint(r.left, r.top), CPoint(r.right, r.top), CPoint(r.right, r.bottom), CPoint(r.left, r.top),
                   CPoint(r.right, r.bottom), CPoint(r.left, r.bottom)})
    DrawVertex(p.x, p.y);
  DrawEnd();
}

// Compares the three low bytes one by one and ignores the top byte; a difference equal to the
// tolerance still passes.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

class CellScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be tested here before
    // any resource is touched.
    if (IsSkipped()) return;
    RegisterFixture("CELLS", 1000, "cells.bam");
    cell.SetResRef(CResRef("CELLS"));
    // Sequence 3 shows the 10 x 10 frame with its centre at (5, 5), on which the coordinates of
    // all tests of this fixture rest.
    cell.SequenceSet(3);
  }
  CVidCell cell;
};

TEST_F(CellScreen, FrameLandsAtPointMinusCentreWithItsColours) {
  // The point (100, 100) less the centre (5, 5) puts the corner at (95, 95), so the frame covers
  // 95 to 104 both ways.
  ASSERT_TRUE(cell.RenderFrame(100, 100, kAll, 0, -1));
  auto s = Read();
  // Starts at column 2, because columns 0 and 1 hold the transparent and shadow entries, which do
  // not show their palette colours.
  for (int y = 0; y < 10; ++y)
    for (int x = 2; x < 10; ++x) ASSERT_EQ(At(s, 95 + x, 95 + y), CellColor(SpotIndex(x, y))) << x << "," << y;
  EXPECT_EQ(At(s, 95, 95), Rgb(0, 0, 0)) << "the run index is transparent";
  // This and the next two checks look one pixel beyond the left, right and bottom edges.
  EXPECT_EQ(At(s, 94, 100), Rgb(0, 0, 0));
  EXPECT_EQ(At(s, 105, 100), Rgb(0, 0, 0));
  EXPECT_EQ(At(s, 100, 105), Rgb(0, 0, 0));
}

// From a name to the screen: the cell names a file in the installation's
// override folder; the first draw makes it resident through the resource
// manager, converts its palette, decodes the frame and draws it.
TEST_F(ScreenTest, CellByNameFromTheInstallationReachesTheScreen) {
  TempDir dir;
  ScopedEnv docs("XDG_DOCUMENTS_DIR", dir.str());
  // The working directory belongs to the whole process, so it is kept here and put back at the
  // end.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::create_directories(dir.path() / "install" / "override");
  // The file is "Walker.BAM" but the cell asks for "WALKER", so the lookup also has to get past
  // the difference in case.
  ASSERT_TRUE(WriteFile(dir / "install/override/Walker.BAM", ImageFixture("cells.bam")));
  std::filesystem::current_path(dir.path() / "install");
  // Comes after the change of directory, so that paths found under the previous one are not used
  // again.
  vortan::ClearPathCache();
  vortan::InMemoryResourceServices services;
  vortan::SetResourceServices(&services);
  // Shuts down whatever an earlier test left, so that the manager starts afresh on this
  // installation.
  dimmShutdownResources();
  ASSERT_TRUE(dimmInitialize());

  CVidCell walker(CResRef("WALKER"));
  ASSERT_NE(walker.GetResource(), nullptr) << "found by name, made resident on demand";
  walker.SequenceSet(3);
  ASSERT_TRUE(walker.RenderFrame(100, 100, kAll, 0, -1));
  auto s = Read();
  // Index 26, which is Rgb(229, 82, 182).
  EXPECT_EQ(At(s, 95 + 4, 95 + 2), CellColor(SpotIndex(4, 2)));
  EXPECT_EQ(At(s, 95, 95), Rgb(0, 0, 0));

  dimmShutdownResources();
  // The services object is a local of this test, so the global pointer to it has to be cleared
  // before the test returns.
  vortan::SetResourceServices(nullptr);
  std::filesystem::current_path(old);
}

TEST_F(CellScreen, ShadowEntryAndTransparencyOverWhite) {
  White(CRect(0, 0, 320, 240));
  // The three draws stand 50 pixels apart, with left edges at 95, 145 and 195; their shadow
  // columns are therefore 96, 146 and 196.
  ASSERT_TRUE(cell.RenderFrame(100, 100, kAll, 0, -1));          // shadow entry drawn as its colour
  ASSERT_TRUE(cell.RenderFrame(150, 100, kAll, 0x4, -1));        // half alpha
  cell.m_bShadow = 0;
  ASSERT_TRUE(cell.RenderFrame(200, 100, kAll, 0, -1));          // not drawn
  auto s = Read();
  EXPECT_EQ(At(s, 95, 97), Rgb(255, 255, 255)) << "run index shows the background";
  // The shadow does not take its palette formula, which would give (254, 13, 7), but comes out
  // almost black.
  EXPECT_EQ(At(s, 96, 97), Rgb(1, 1, 1));
  // Near black at half alpha over white: (1 * 127 + 255 * 128) / 255 is about 128.
  EXPECT_TRUE(Near(At(s, 146, 97), Rgb(128, 128, 128), 3)) << std::hex << At(s, 146, 97);
  EXPECT_EQ(At(s, 196, 97), Rgb(255, 255, 255));
  // The column beside the shadow is still drawn, so turning the shadow off drops that entry alone.
  EXPECT_EQ(At(s, 197, 97), CellColor(SpotIndex(2, 2)));
}

TEST_F(CellScreen, WallPolygonsHalveTheAlphaBehindThem) {
  White(CRect(0, 0, 320, 240));
  // The frame spans x 95 to 104 and the wall begins at 100, so columns 0 to 4 stay solid and 5 to
  // 9 fade.
  const CPoint wall[4] = {{100, 90}, {120, 90}, {120, 120}, {100, 120}};  // covers the frame's right half
  const CPoint* walls[1] = {wall};
  const int32_t counts[1] = {4};
  ASSERT_TRUE(cell.RenderFrame(100, 100, kAll, 0, -1, walls, counts, 1));
  auto s = Read();
  const uint32_t solid = CellColor(SpotIndex(3, 4));
  EXPECT_EQ(At(s, 95 + 3, 95 + 4), solid);
  const uint32_t seeThrough = At(s, 95 + 7, 95 + 4), want = CellColor(SpotIndex(7, 4));
  for (int sh = 0; sh < 24; sh += 8) {
    const int c = int((want >> sh) & 0xFF), got = int((seeThrough >> sh) & 0xFF);
    // The colour at alpha 127 over white. For index 49 the blue channel is 87, which gives (87 *
    // 127 + 255 * 128) / 255 = 171.
    EXPECT_NEAR(got, (c * 127 + 255 * 128) / 255, 3) << "channel " << sh;
  }
}

TEST_F(CellScreen, SoftwareCursorWithItsCount) {
  RegisterFixture("NUMBER", 1000, "number.bam");
  CVideo video;
  DrawSoftwareCursor(video, &cell, 7, 200, 200, kAll);
  auto s = Read();
  EXPECT_EQ(At(s, 195 + 3, 195 + 4), CellColor(SpotIndex(3, 4)));
  // Digit 7 (index 17, through the white tint) 2 pixels in from the right
  // and above the bottom of the 32 x 32 digit area.
  const uint32_t c = CellColor(17);
  // Tinting by white multiplies by 255 and shifts by 8, which is not quite neutral: (238, 221,
  // 119) becomes (237, 220, 118).
  const uint32_t digit = Rgb(((c >> 16) & 0xFF) * 255 >> 8, ((c >> 8) & 0xFF) * 255 >> 8, (c & 0xFF) * 255 >> 8);
  // The digit fills columns 26 to 29 and rows 24 to 29 of the area. These two checks take opposite
  // corners, the next two a pixel just outside.
  EXPECT_EQ(At(s, 195 + 26, 195 + 24), digit);
  EXPECT_EQ(At(s, 195 + 29, 195 + 29), digit);
  EXPECT_EQ(At(s, 195 + 30, 195 + 29), Rgb(0, 0, 0));
  EXPECT_EQ(At(s, 195 + 25, 195 + 24), Rgb(0, 0, 0));
}

// The frame's cursor step: a system cursor when it can show the cell,
// otherwise the game's own drawing at the mouse position (here the origin).
TEST_F(CellScreen, FrameEndShowsTheSystemCursorOrDrawsTheCell) {
  CVideo video;
  video.m_pCursorCell = &cell;
  video.m_nCursorShown = 1;
  video.FinishFrame(true);  // the 10 x 10 frame fits a system cursor
  ASSERT_NE(video.m_image.cursor, nullptr);
  vortan::drawapi::BeginFrame();
  EXPECT_EQ(At(Read(), 2, 2), Rgb(0, 0, 0)) << "nothing drawn by the game";

  // Forbidding the system cursor forces the other path for the very same cell.
  video.m_image.systemCursorAllowed = false;
  vortan::drawapi::BeginFrame();
  // Cleared by hand so that the cursor step does its work again on the same video object.
  video.m_bCursorDone = false;
  video.UpdateCursor();
  // With the mouse at the origin the frame would span -5 to 5; only its lower right quarter
  // remains, so screen pixel (x, y) shows frame pixel (x + 5, y + 5).
  EXPECT_EQ(video.m_rCursor, CRect(0, 0, 5, 5));  // cut to the screen
  auto s = Read();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(At(s, x, y), CellColor(SpotIndex(x + 5, y + 5))) << x << "," << y;
}

// The game's own cursor follows the application's mouse position and hands
// the rectangle it drew to the active screen; on a touch screen the plain
// arrow ("CURSORS") is not drawn at all.
TEST_F(CellScreen, SoftwareCursorAtTheApplicationsMousePosition) {
  TestAppHost app;
  app.mouseX = 50;
  app.mouseY = 60;
  CVideo video;
  video.m_pCursorCell = &cell;
  video.m_nCursorShown = 1;
  video.m_image.systemCursorAllowed = false;
  vortan::drawapi::BeginFrame();
  video.UpdateCursor();
  // The mouse at (50, 60) less the centre (5, 5) gives the corner; pixel (47, 58) below is then
  // frame pixel (2, 3).
  EXPECT_EQ(video.m_rCursor, CRect(45, 55, 55, 65));
  EXPECT_EQ(At(Read(), 47, 58), CellColor(SpotIndex(2, 3)));
  EXPECT_EQ(app.cursorUpdates, 1);
  EXPECT_EQ(app.lastCursor, CRect(45, 55, 55, 65));

  app.touchUI = true;
  // The same picture under the arrow's name, so that the name and the touch flag alone make the
  // difference.
  RegisterFixture("CURSORS", 1000, "cells.bam");
  CVidCell arrow;
  arrow.SetResRef(CResRef("CURSORS"));
  arrow.SequenceSet(3);
  video.m_pCursorCell = &arrow;
  video.m_bCursorDone = false;
  video.UpdateCursor();
  // The count is still the 1 from the first draw.
  EXPECT_EQ(app.cursorUpdates, 1) << "the touch screen's arrow is not drawn";
}

TEST_F(CellScreen, ColourRangesFromTheGradientRecolourTheirEntries) {
  RegisterFixture("MPALETTE", 1, "mpalette.bmp");
  CVidBitmap gradient(CResRef("MPALETTE"));
  CVidPalette palette(1);
  palette.SetRange(0, 2, gradient);
  cell.SetPalette(palette);
  ASSERT_TRUE(cell.RenderFrame(100, 100, kAll, 0, -1));
  auto s = Read();
  for (int y = 0; y < 10; ++y)
    for (int x = 2; x < 10; ++x) {
      const int i = SpotIndex(x, y);
      // Range 0 recolours the twelve entries 4 to 15. Entry 10, for instance, becomes Rgb(194, 30,
      // 60).
      uint32_t want = i >= 4 && i < 16 ? Rgb(200 - (i - 4), 30, 10 * (i - 4)) : Rgb(0, 0, 0);  // others: black
      ASSERT_EQ(At(s, 95 + x, 95 + y), want) << "index " << i;
    }
}

TEST_F(CellScreen, PulsingEffectFollowsTheTick) {
  // A fixed phase makes the pulse repeatable, as it would otherwise start at a random point.
  cell.m_palette.m_randomPhase = 1000;
  cell.SetGlobalEffect(0, 0x000000, 10);  // multiply towards black, period 20
  TestAppHost app;
  // Sets the tick, starts a new frame and draws the cell, then returns frame pixel (4, 4).
  auto frameAt = [&](uint32_t tick) {
    app.frameCounter = tick;
    vortan::drawapi::BeginFrame();
    cell.RenderFrame(100, 100, kAll, 0, -1);
    return At(Read(), 99, 99);
  };
  // Ticks 0 and 20 lie one whole period apart and must match, while tick 5 is a quarter of the way
  // through and must differ.
  const uint32_t a = frameAt(0), b = frameAt(5), c = frameAt(20);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
}

TEST_F(ScreenTest, MosaicOfFourTilesShowsNoSeams) {
  RegisterFixture("MOS2X2", 1004, "mos2x2.mos");
  CVidMosaic mos;
  mos.SetResRef(CResRef("MOS2X2"));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(mos.GetSize(w, h));
  EXPECT_EQ(w, 128);
  ASSERT_TRUE(mos.Render(10, 20, kAll, 0));
  auto s = Read();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // The index runs on smoothly across the tile borders at 64: in row 0, x = 63 gives 73 and x
      // = 64 gives 74. A misplaced tile or a blended edge would break the sequence.
      uint32_t i = uint32_t((x + 2 * y) % 200 + 10);
      ASSERT_EQ(At(s, 10 + x, 20 + y), Rgb((3 * i) % 256, 255 - i, i)) << x << "," << y;
    }
  // The first column to the right of the mosaic, 10 + 128.
  EXPECT_EQ(At(s, 138, 20), Rgb(0, 0, 0));
  EXPECT_TRUE(mos.Render(0, 0, CRect(), 0));  // an all-zero clip draws nothing
}

TEST_F(ScreenTest, TexturePageWithDxtBlocksDraws) {
  // The mosaic holds no pixels of its own and takes them from this page, so both must be
  // registered before the draw.
  RegisterFixture("MOS0007", 1028, "mos0007.pvrz");
  RegisterFixture("DXT", 1004, "dxt.mos");
  CVidMosaic mos;
  mos.SetResRef(CResRef("DXT"));
  ASSERT_TRUE(mos.Render(200, 20, kAll, 0));
  auto s = Read();
  const uint32_t quads[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255)};
  // Each 4 x 4 quarter is one compressed block. Pixel (5, 2) picks quads[1], green, and (2, 5)
  // picks quads[2], blue.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(s, 200 + x, 20 + y), quads[(y / 4) * 2 + x / 4]) << x << "," << y;
}

TEST_F(ScreenTest, Version2CellDrawsItsBlocksTinted) {
  RegisterFixture("MOS0007", 1028, "mos0007.pvrz");
  RegisterFixture("CELLV2", 1000, "cellv2.bam");
  CVidCell cell(CResRef("CELLV2"));
  ASSERT_TRUE(cell.IsVersion2());
  ASSERT_TRUE(cell.RenderFrame(50, 60, kAll, 0, -1));
  // The tint keeps red in its low byte, whereas the screen values carry red in bits 16 to 23.
  cell.m_tintColor = 0x0000FF;  // red only
  ASSERT_TRUE(cell.RenderFrame(100, 60, kAll, 0, -1));
  auto s = Read();
  const uint32_t quads[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255)};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t q = quads[(y / 4) * 2 + x / 4];
      // The centre is (2, 3), so the point (50, 60) puts the corner at (48, 57).
      ASSERT_EQ(At(s, 48 + x, 57 + y), q) << x << "," << y;
      // Only red survives the tint: the white quarter turns red, and the green and blue ones turn
      // black.
      ASSERT_EQ(At(s, 98 + x, 57 + y), q & 0xFFFF0000u) << "tinted " << x << "," << y;
    }
  EXPECT_EQ(At(s, 47, 57), Rgb(0, 0, 0));
}

TEST_F(ScreenTest, PngOfTheSameNameWinsOverTheMosaic) {
  SetPngBlueFirst(true);  // the upload order of this back end
  RegisterFixture("PNGWIN", 1004, "pngwin.mos");
  RegisterFixture("PNGWIN", 1035, "pngwin.png");
  CImageResRef picture;
  ASSERT_TRUE(picture.Load(CResRef("PNGWIN")));
  EXPECT_EQ(picture.m_type, 1035u);
  ASSERT_TRUE(picture.Render(50, 150, kAll, 0));
  auto s = Read();
  // Red and blue differ in this colour, so swapped channels would be noticed.
  EXPECT_EQ(At(s, 51, 151), Rgb(10, 200, 30));
  CImageResRef none;
  EXPECT_FALSE(none.Load(CResRef("NOPE")));
  EXPECT_EQ(none.m_type, 0u);
}

TEST_F(ScreenTest, ComposedSpritePutsTheWeaponOverTheBodyAndMirrors) {
  RegisterFixture("BODY", 1000, "body.bam");
  RegisterFixture("WEAPON", 1000, "weapon.bam");
  CVideo video;
  CVidCell body(CResRef("BODY")), weapon(CResRef("WEAPON"));
  for (uint32_t mirror : {0u, 0x10u}) {
    // Each pass composes a new surface. The body must go in before the weapon, since the later
    // cell covers the earlier one.
    ASSERT_TRUE(BeginSurface(video, CRect(0, 0, 64, 64), 0x8000000));
    ASSERT_TRUE(BltCell(video, body, 32, 50, 0x1, 0));
    ASSERT_TRUE(BltCell(video, weapon, 32, 50, 0x1, 0));
    // Surface point (32, 50) lands on the given screen point. The two passes use different x
    // positions, so one Read can check both.
    ASSERT_TRUE(BltToSurface(video, CRect(0, 0, 64, 64), mirror ? 80 : 160, 200, 32, 50, kAll, mirror));
  }
  auto s = Read();
  // Unmirrored: the surface's corner at (128, 150); body (22..41, 25..54), weapon (36..39, 30..39).
  EXPECT_EQ(At(s, 128 + 25, 150 + 35), CellColor(2));
  // The body has colour 2 at column 25 but colour 3 at column 34, which makes a mirrored result
  // distinguishable.
  EXPECT_EQ(At(s, 128 + 34, 150 + 35), CellColor(3));
  EXPECT_EQ(At(s, 128 + 37, 150 + 35), CellColor(4)) << "the weapon is over the body";
  // Row 45 lies below the weapon's last row, 39, so the body shows again.
  EXPECT_EQ(At(s, 128 + 37, 150 + 45), CellColor(3));
  EXPECT_EQ(At(s, 128 + 10, 150 + 35), Rgb(0, 0, 0));
  // Mirrored: the corner at 80 - (64 - 32) = 48 and column c lands on 48 + 63 - c.
  EXPECT_EQ(At(s, 48 + 63 - 25, 150 + 35), CellColor(2));
  // Column 34 lands on 77 and column 25 on 86, so the two body colours have changed sides.
  EXPECT_EQ(At(s, 48 + 63 - 34, 150 + 35), CellColor(3));
  EXPECT_EQ(At(s, 48 + 63 - 37, 150 + 35), CellColor(4));
  EXPECT_EQ(At(s, 48 + 63 - 10, 150 + 35), Rgb(0, 0, 0));

  // Alpha is a transparency: 255 leaves the surface as it was.
  ASSERT_TRUE(BeginSurface(video, CRect(0, 0, 64, 64), 0x8000000));
  ASSERT_TRUE(BltCell(video, body, 32, 50, 0x3, 255));
  ASSERT_TRUE(BltToSurface(video, CRect(0, 0, 64, 64), 160, 200, 32, 50, kAll, 0));
  EXPECT_EQ(At(Read(), 128 + 25, 150 + 35), Rgb(0, 0, 0));
}

TEST_F(ScreenTest, PaletteTileThroughItsPaletteAndPageTilesRefused) {
  // The cast yields null if the registered resource is of another class, which the checks below
  // catch.
  auto* set = dynamic_cast<CTisResource*>(RegisterFixture("TILES", 1003, "tiles.tis"));
  auto* pages = dynamic_cast<CTisResource*>(RegisterFixture("PAGES", 1003, "pages.tis"));
  ASSERT_NE(set, nullptr);
  ASSERT_NE(pages, nullptr);
  ASSERT_TRUE(set->GetData());
  vortan::TilePageRef entry{set, 0, nullptr}, page{pages, 0, nullptr};
  CVidTile tile;
  tile.SetTile(&page);
  // A tile that refers to a texture page is refused; only the one with its own palette renders
  // here.
  EXPECT_FALSE(tile.Render(-1, 0, 255));
  tile.SetTile(&entry);
  ASSERT_TRUE(tile.Render(-1, 0x8000000, 255));  // into a streaming block, left bound
  // The quad below samples the texture that Render left bound, so nothing may bind another one in
  // between.
  DrawSetColor(0xFFFFFFFF);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawTexturedQuad(CRect(20, 30, 84, 94), CRect(0, 0, 64, 64));
  DrawDisable(kDrawBlend);
  auto s = Read();
  // k counts the tile's pixels row by row, 64 to a row. k = 300 is column 44 of row 4 with entry
  // 300 % 256 = 44, hence Rgb(211, 22, 44); 4095 is the last pixel.
  for (int k : {1, 2, 77, 200, 255, 300, 4095}) {
    const uint32_t i = uint32_t(k % 256);
    EXPECT_EQ(At(s, 20 + k % 64, 30 + k / 64), Rgb(255 - i, i / 2, i)) << k;
  }
  EXPECT_EQ(At(s, 20, 30), Rgb(0, 0, 0)) << "the pure green entry 0 is transparent";
}

TEST_F(ScreenTest, BitmapsBecomeTexturesAt8And24Bits) {
  TempDir pictures;
  RunFixtureGen({"pictures", pictures.str()});
  RegisterResource("BMP8", 1, ReadFile(pictures / "bmp8.bmp").value_or(Bytes{}));
  RegisterResource("BMP24", 1, ReadFile(pictures / "bmp24.bmp").value_or(Bytes{}));
  RegisterResource("BMP4", 1, ReadFile(pictures / "bmp4.bmp").value_or(Bytes{}));
  CVidBitmap b8(CResRef("BMP8")), b24(CResRef("BMP24"), 24), b4(CResRef("BMP4"), 4);
  ASSERT_TRUE(b8.Render(10, 10, kAll, 0));
  ASSERT_TRUE(b24.Render(30, 10, kAll, 0));
  ASSERT_TRUE(b4.Render(50, 10, kAll, 0));
  ASSERT_TRUE(b24.RenderInRect(CRect(70, 10, 80, 16), kAll, 0));  // twice the size
  // The target lies wholly outside this clip, and the call reports that by returning false.
  EXPECT_FALSE(b24.RenderInRect(CRect(70, 10, 80, 16), CRect(0, 0, 5, 5), 0));
  auto s = Read();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Pixel (4, 2) has index 10, so the palette pictures show Rgb(245, 50, 30) there and the
      // 24-bit one Rgb(200, 120, 160).
      const uint32_t i = uint32_t(x + 3 * y) % 16;
      const uint32_t indexed = Rgb(255 - i, i * 5 % 256, i * 3 % 256), direct = Rgb(200, y * 60 % 256, x * 40 % 256);
      EXPECT_EQ(At(s, 10 + x, 10 + y), indexed) << x << "," << y;
      EXPECT_EQ(At(s, 50 + x, 10 + y), indexed) << "4 bits " << x << "," << y;
      EXPECT_EQ(At(s, 30 + x, 10 + y), direct) << x << "," << y;
    }
  EXPECT_EQ(b8.m_nBitCount, 8u);
  EXPECT_NE(b8.GetResource()->m_texture, 0);  // kept by the resource
  EXPECT_EQ(At(s, 35, 10), Rgb(0, 0, 0));
  // The last pixel of the enlarged picture stems from source pixel (4, 2). The wide tolerance
  // allows for filtering with its neighbours.
  EXPECT_TRUE(Near(At(s, 79, 15), Rgb(200, 120, 160), 40)) << std::hex << At(s, 79, 15);
}

// Gives each test a video object on the suite's window and a documents folder of its own, so that
// screenshot numbers start from a known state.
class ScreenshotTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(docs.path());
    // The environment variable is already set at this point, because docsEnv is constructed with
    // the fixture, before SetUp.
    dimmSetRoots();
    ReloadImageOptions();
    video.m_pWindow = window_;
    video.m_nWidth = kW;
    video.m_nHeight = kH;
    video.m_image.screenshotCounter = 0;
  }
  void TearDown() override {
    // The window is only borrowed, so the pointer is cleared before video is destroyed.
    video.m_pWindow = nullptr;  // the suite's window
    // Options outlive the test, so PNG output is put back for the tests that follow.
    SetOptionString("Program Options", "BMP Screensaves", "0");
    ScreenTest::TearDown();
  }
  TempDir docs;
  // Must stay below docs, because members are initialised in order of declaration and this one
  // reads docs.
  ScopedEnv docsEnv{"XDG_DOCUMENTS_DIR", docs.str()};
  CVideo video;
};

TEST_F(ScreenshotTest, FileEqualsWhatReachedTheScreenAndTakesTheNextNumber) {
  const std::string folder = dimmResolvePath("home:/ScrnShot/");
  std::filesystem::create_directories(folder);
  // Occupies the names 000 to 004. One byte is enough, since the existence of the file is what
  // counts, and the next free number is 005.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteFile(folder + "00" + std::to_string(i) + ".png", Bytes{1}));
  RegisterFixture("MOS2X2", 1004, "mos2x2.mos");
  CVidMosaic mos;
  mos.SetResRef(CResRef("MOS2X2"));
  ASSERT_TRUE(mos.Render(30, 40, kAll, 0));
  White(CRect(200, 10, 230, 40));  // an all-white part is a real frame too
  // Asked for as the script call does, taken as the frame ends, before the swap.
  video.m_image.screenshotPending = 1;
  video.FinishFrame(false);
  const std::string path = folder + "005.png";
  ASSERT_TRUE(std::filesystem::exists(path));
  // The request is used up, so one request yields one picture.
  EXPECT_EQ(video.m_image.screenshotPending, 0u);

  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  std::vector<uint32_t> dump;
  // The dump may lag behind the swap, so it is read again for up to about a second. Pixel (35, 45)
  // is the mosaic's pixel (5, 5), Rgb(75, 230, 25), and stops being black once the frame has
  // arrived.
  for (int attempt = 0; attempt < 50; ++attempt) {
    SDL_Delay(20);
    dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
    if (!dump.empty() && dump[size_t(45) * kW + 35] != Rgb(0, 0, 0)) break;
  }
  ASSERT_EQ(dump.size(), size_t(kW) * kH);
  int differ = 0;
  for (int i = 0; i < kW * kH; ++i) {
    const stbi_uc* p = png + 4 * i;
    EXPECT_EQ(p[3], 255);
    // Adds 1 for each differing pixel, so a mismatch is reported as one total and not once per
    // pixel.
    differ += dump[size_t(i)] != Rgb(p[0], p[1], p[2]);
  }
  stbi_image_free(png);
  EXPECT_EQ(differ, 0);

  // Bitmap mode numbers its own files: the ".png" ones do not count.
  SetOptionString("Program Options", "BMP Screensaves", "1");
  // The search for a free number starts over from 0 for the other file type.
  video.m_image.screenshotCounter = 0;
  EXPECT_EQ(SaveScreenshot(video), folder + "000.bmp");
  // A wholly white frame is a frame like any other.
  vortan::drawapi::BeginFrame();
  White(kAll);
  const std::string white = SaveScreenshot(video);
  // The previous call took 000, so this one moves on by one.
  ASSERT_EQ(white, folder + "001.bmp");
  int bw = 0, bh = 0;
  stbi_uc* bmp = stbi_load(white.c_str(), &bw, &bh, &n, 3);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bw, kW);
  // The header says image size 0 and 2^24 colours used.
  const std::optional<Bytes> file = ReadFile(white);
  ASSERT_TRUE(file.has_value());
  // The two headers of a bitmap file take 14 + 40 bytes, so the fields read at 34 and 46 lie
  // inside.
  ASSERT_GE(file->size(), 54u);
  // Puts a little-endian value together byte by byte, whatever the byte order of the machine.
  auto u32 = [&](size_t at) {
    return uint32_t((*file)[at]) | uint32_t((*file)[at + 1]) << 8 | uint32_t((*file)[at + 2]) << 16 |
           uint32_t((*file)[at + 3]) << 24;
  };
  EXPECT_EQ(u32(34), 0u);
  EXPECT_EQ(u32(46), 16777216u);
  int notWhite = 0;
  // Three bytes per pixel, as the file was loaded with three channels.
  for (int i = 0; i < bw * bh * 3; ++i) notWhite += bmp[i] != 255;
  stbi_image_free(bmp);
  EXPECT_EQ(notWhite, 0);
}

}  // namespace
