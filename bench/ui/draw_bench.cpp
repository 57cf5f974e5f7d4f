// Drawing a stack of 300 filled items with the menu pass against the draw interface's fills of the same rectangles.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <SDL.h>

#include <string>

#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Shapes.h"
#include "ui/MenuDraw.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace {

// Times a full menu draw of three stacked menus with 100 filled labels each against direct fills
// of the same rectangles. Both benchmarks share one scene, built on first use, whose recording
// backend stands in for a drawing device. Each iteration resets the recording first, so that
// recorded work does not grow from one pass to the next.
constexpr int kMenus = 3, kPerMenu = 100;

void QuietLog(void*, int, SDL_LogPriority, const char*) {}

struct Scene {
  lua_State* L = nullptr;
  vortan::DrawRecordingBackend dev;
  Scene() {
    SDL_LogSetOutputFunction(QuietLog, nullptr);
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    L = luaL_newstate();
    luaL_openlibs(L);
    vortan::ui::SetMenuLua(L);
    // The labels name this colour in their fill; it matches the 0xFF0000FF that the baseline
    // passes directly.
    luaL_dostring(L, "fontcolors = { red = 'ff0000ff' }");
    std::string text;
    for (int m = 0; m < kMenus; ++m) {
      text += "menu { name 'M" + std::to_string(m) + "'\n";
      for (int i = 0; i < kPerMenu; ++i) {
        // Item 99 lands at 693, 495. The baseline repeats this formula, so a change here must be
        // made there too.
        text += "  label { area " + std::to_string(i * 7 % 900) + " " + std::to_string(i * 5 % 700) +
                " 40 20 fill 'red' }\n";
      }
      text += "}\n";
    }
    vortan::ui::LoadMenuText(L, text.data(), text.size());
    for (int m = 0; m < kMenus; ++m) vortan::ui::PushMenuByName(("M" + std::to_string(m)).c_str());
    vortan::ui::SetTooltipDelayOption(15);
    vortan::ui::SetWorldScreenActiveQuery([] { return false; });
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_DrawMenus300Items(benchmark::State& state) {
  // Called ahead of the loop so that building the scene is not timed.
  TheScene();
  for (auto _ : state) {
    vortan::TheDrawRecorder().ResetRecording();
    vortan::ui::DrawMenus();
  }
  state.SetItemsProcessed(state.iterations() * kMenus * kPerMenu);
}
BENCHMARK(BM_DrawMenus300Items);

void BM_FillSameRectangles(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    vortan::TheDrawRecorder().ResetRecording();
    for (int m = 0; m < kMenus; ++m) {
      for (int i = 0; i < kPerMenu; ++i) {
        const int x = i * 7 % 900, y = i * 5 % 700;
        // The clip is the rectangle itself, so it cuts nothing off.
        vortan::ui::FillRectClipped(x, y, 40, 20, 0xFF0000FFu, CRect(x, y, x + 40, y + 20));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kMenus * kPerMenu);
}
BENCHMARK(BM_FillSameRectangles);

}  // namespace

