// The tile layers in a real window: a grid of flat tiles at three view positions, read back and on the X server's screen, and an overlay showing through a flagged ground tile.
#include <gtest/gtest.h>

#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportScreen.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/Video.h"
#include "render/image/ScreenSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

class TilesOnScreen : public ViewportScreen {
 protected:
  CMeridian& Load(const WedBuilder& b, const std::vector<std::pair<const char*, Bytes>>& tis) {
    for (auto& [name, bytes] : tis) {
      keep.push_back(bytes);
      RegisterResource(name, 1003, keep.back());
    }
    keep.push_back(b.Build());
    auto* wed = dynamic_cast<CWedResource*>(RegisterResource("SCREENW", 1001, keep.back()));
    EXPECT_TRUE(Open(wed));
    return *m;
  }
  // The grid's colour at a world pixel; black off the area.
  static uint32_t Expected(int32_t wx, int32_t wy) {
    if (wx < 0 || wy < 0 || wx >= 12 * 64 || wy >= 8 * 64) return Rgb(0, 0, 0);
    return 0xFF000000u | FlatColour(wy / 64 * 12 + wx / 64);
  }
  int CountWrong(const std::vector<uint32_t>& s, CPoint view, std::string* first) {
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (s[size_t(y) * kW + size_t(x)] != Expected(view.x + x, view.y + y)) {
          if (wrong++ == 0 && first)
            *first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(s[size_t(y) * kW + x]) +
                     " wanted " + std::to_string(Expected(view.x + x, view.y + y));
        }
    return wrong;
  }

};

TEST_F(TilesOnScreen, FrameEqualsTheTileGridAtEachViewPosition) {
  // The generator's grid (its own WED and TIS writer) ...
  keep.push_back(GeneratedFixture("areatiles", "GRID.tis"));
  RegisterResource("GRID", 1003, keep.back());
  keep.push_back(GeneratedFixture("areatiles", "grid.wed"));
  auto* wed = dynamic_cast<CWedResource*>(RegisterResource("GRIDW", 1001, keep.back()));
  ASSERT_TRUE(Open(wed));
  CMeridian& v = *m;
  for (CPoint view : {CPoint(0, 0), CPoint(-10, 0), CPoint(100, 37)}) {
    vortan::drawapi::BeginFrame();
    v.SetViewPosition(view.x, view.y, true);
    ASSERT_EQ(v.m_viewPosition, view);
    ASSERT_EQ(v.Render(&video), 1);
    std::string first;
    EXPECT_EQ(CountWrong(Read(), view, &first), 0) << view.x << "," << view.y << " first " << first;
  }
  // What the X server shows of the last position.
  vortan::drawapi::BeginFrame();
  v.Render(&video);
  vortan::drawapi::SwapBuffers();
  std::vector<uint32_t> dump;
  std::string first;
  int wrong = -1;
  for (int attempt = 0; attempt < 50 && wrong != 0; ++attempt) {
    SDL_Delay(20);
    dump = ReadDump(PrivateDisplay::Get().DumpPath(), 0, 0, kW, kH);
    if (dump.size() == size_t(kW) * kH) wrong = CountWrong(dump, CPoint(100, 37), &first);
  }
  EXPECT_EQ(wrong, 0) << "on the X server, first " << first;
}

TEST_F(TilesOnScreen, AFlaggedGroundTileShowsItsOverlay) {
  WedBuilder b = WedBuilder::Grid(2, 1, "SGROUND");
  b.overlays[0].entries[0].flags = 0x02;
  b.overlays[0].entries[0].alternate = 2;  // the mask tile: all transparent
  b.overlays[1] = {1, 1, "SWATER", 0, {WedBuilder::Entry{}}, {0}};
  CMeridian& v = Load(b, {{"SGROUND", FlatTis({0xC08040, 0x40C080, ~0u})}, {"SWATER", FlatTis({0x2040F0})}});
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(v.Render(&video), 1);
  auto s = Read();
  EXPECT_EQ(At(s, 10, 10), Rgb(0x20, 0x40, 0xF0)) << "the water shows through";
  EXPECT_EQ(At(s, 63, 63), Rgb(0x20, 0x40, 0xF0));
  EXPECT_EQ(At(s, 64 + 10, 10), Rgb(0x40, 0xC0, 0x80)) << "the plain tile is itself";
  EXPECT_EQ(At(s, 10, 70), Rgb(0, 0, 0)) << "below the area";
}

}  // namespace
}  // namespace vortan::testing
