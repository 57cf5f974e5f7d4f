// The tile layers on the Direct3D-9-shaped back end against OpenGL: the same grid, pixel for pixel.
#include <gtest/gtest.h>

#ifdef VORTAN_D3D9_LAYER

#include <SDL.h>

#include <memory>
#include <vector>

#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "framework/app/Kestra.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceFormats.h"
#include "render/d3d9/D3D9Testing.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"
#include "support/BackendWindows.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Draws a 12 by 8 grid of flat-coloured tiles through the Direct3D 9 back end, then through
// OpenGL, and compares the two read-backs. Scene makes a new viewport and tile cache for each
// draw, so no cached tile carries over from one back end to the next. The OpenGL picture is also
// checked against colours worked out from the tile arithmetic, so two pictures that are wrong in
// the same way still fail.
constexpr int kW = 320, kH = 240;

class TilesD3D9 : public ::testing::Test, protected BackendWindows {
 protected:
  TilesD3D9() : BackendWindows(kW, kH) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartBackends());
    dimmResetResourceTable();
    SetFallbackScreenColors(ScreenColors());
  }
  void TearDown() override {
    StopBackends();
    dimmResetResourceTable();
    ResetProcessContext();
  }
  // The grid at a view position, drawn by a fresh viewport and cache.
  std::vector<uint32_t> Scene(CWedResource* wed) {
    CTileCache cache;
    cache.Init();
    std::vector<uint32_t> out(size_t(kW) * kH);
    {
      // The viewport holds a pointer to the cache, so the inner block ends its life before
      // cache.Destroy runs.
      CMeridian m;
      m.SetTileCache(&cache);
      m.LoadTileSet(wed, 0, CMeridian::kDay);
      m.InitViewport(CRect(0, 0, kW, kH));
      m.SetViewPosition(100, 37, true);
      TheDrawRecorder().BeginFrame();
      CVideo video;
      m.Render(&video);
      out = ReadScreen();
    }
    cache.Destroy();
    return out;
  }

  std::vector<Bytes> keep;
};

TEST_F(TilesD3D9, BothBackEndsShowTheSameGrid) {
  std::vector<uint32_t> colours;
  for (int32_t i = 0; i < 96; ++i) colours.push_back(FlatColour(i));
  keep.push_back(FlatTis(colours));
  RegisterResource("DGRID", 1003, keep.back());
  keep.push_back(WedBuilder::Grid(12, 8, "DGRID").Build());
  auto* wed = dynamic_cast<CWedResource*>(RegisterResource("DGRIDW", 1001, keep.back()));
  ASSERT_NE(wed, nullptr);
  ASSERT_TRUE(OpenD3D9());
  const std::vector<uint32_t> d3d = Scene(wed);
  // Detached before the reset, so the recorder is not left pointing at a destroyed back end while
  // OpenGL opens.
  TheDrawRecorder().SetBackend(nullptr);
  backend.reset();
  ASSERT_TRUE(OpenGL());
  const std::vector<uint32_t> ogl = Scene(wed);
  int differ = 0, wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + size_t(x);
      differ += (d3d[i] & 0xFFFFFF) != (ogl[i] & 0xFFFFFF);
      // World pixel to tile number: screen (0, 0) is world (100, 37), row 0 and column 1, tile 1;
      // screen (319, 239) is world (419, 276), row 4 and column 6, tile 4 * 12 + 6 = 54.
      const int32_t t = (37 + y) / 64 * 12 + (100 + x) / 64;
      const uint32_t want = FlatColour(t);
      const uint32_t got = ogl[i] & 0xFFFFFF;
      // The read-back is BGRA in memory: red in the low byte.
      const uint32_t rgb = (got & 0xFF) << 16 | (got & 0xFF00) | (got >> 16 & 0xFF);
      wrong += rgb != want;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vortan::testing

#endif
