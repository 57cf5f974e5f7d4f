// The menu pass on the Direct3D-9-shaped back end against OpenGL: the same fills and dim on the pixels.
#include <gtest/gtest.h>

#ifdef VORTAN_D3D9_LAYER

#include <lua.hpp>
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/ProcessContext.h"
#include "render/d3d9/D3D9Testing.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "support/BackendWindows.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "ui/MenuDraw.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan::testing {
namespace {

// Draws one menu scene through the Direct3D 9 back end, then through OpenGL, and compares the
// pixels read back from each. The fixture starts the windows and sets the menu globals, and the
// single test swaps back ends between its two calls of Scene.
constexpr int kW = 320, kH = 240;

uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

class MenuD3D9Test : public ::testing::Test, protected BackendWindows {
 protected:
  MenuD3D9Test() : BackendWindows(kW, kH) {}
  void SetUp() override {
    // A fatal assertion in a helper returns from that helper only; this wrapper makes SetUp stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(StartBackends());
    ui::ClearMenus();
    ui::SetWorldScreenActiveQuery([] { return false; });
    ui::SetTooltipDelayOption(15);
  }
  void TearDown() override {
    ui::ClearMenus();
    ui::SetWorldScreenActiveQuery(nullptr);
    ui::SetTooltipDelayOption(-1);
    StopBackends();
    ResetProcessContext();
  }
  std::vector<uint32_t> Scene() {
    TheDrawRecorder().BeginFrame();
    ui::DrawMenus();
    return ReadScreen();
  }

};

TEST_F(MenuD3D9Test, FilledPanelOverOneDimMatchesOpenGL) {
  ASSERT_EQ(luaL_dostring(LuaState(), "fontcolors = { grey = 'ffc0c0c0', teal = 'ff808000' }"), 0);
  const std::string text =
      "menu { name 'BELOW' label { area 0 0 320 240 fill 'grey' } }\n"
      "menu { name 'PANEL' modal align center center size 100 60 label { area 0 0 100 60 fill 'teal' } }\n";
  ASSERT_TRUE(ui::LoadMenuText(LuaState(), text.data(), text.size()));
  ASSERT_TRUE(ui::PushMenuByName("BELOW"));
  ASSERT_TRUE(ui::PushMenuByName("PANEL"));
  ASSERT_TRUE(OpenD3D9());
  const std::vector<uint32_t> d3d = Scene();
  // The recorder outlives the back end, so it is detached before the back end is released.
  TheDrawRecorder().SetBackend(nullptr);
  backend.reset();
  ASSERT_TRUE(OpenGL());
  const std::vector<uint32_t> ogl = Scene();
  // The panel at (110, 90) is exact on both; the dimmed grey within 1.
  for (const auto* px : {&d3d, &ogl}) {
    // The panel spans 110 to 210 by 90 to 150, so these two points lie just inside opposite
    // corners.
    EXPECT_EQ(At(*px, 111, 91), 0x808000u);
    EXPECT_EQ(At(*px, 208, 148), 0x808000u);
  }
  for (int x : {5, 109, 211, 315}) {
    for (int shift : {0, 8, 16}) {
      const int a = int(At(d3d, x, 50) >> shift & 0xFF), b = int(At(ogl, x, 50) >> shift & 0xFF);
      EXPECT_NEAR(a, b, 1) << x;
      // Comparing the two back ends alone would pass if both left out the dim. Grey 192 under a
      // black dim of alpha 176 gives 192 x 79 / 255 = 59.5, so 59 and 60 are both accepted.
      EXPECT_NEAR(a, 59, 1) << x;
    }
  }
}

}  // namespace
}  // namespace vortan::testing

#endif
