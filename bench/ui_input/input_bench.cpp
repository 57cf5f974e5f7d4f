// 10,000 motion events through a stack of 20 menus against the bare rectangle tests of the same items.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <SDL.h>

#include <string>
#include <vector>

#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace {

// Times 10,000 mouse motions sent through the stacked menus, then the same points tested directly
// against those items' rectangles. Each benchmark builds its own Stack before its timed loop,
// which loads generated menu text into a new Lua state and pushes the menus. Both loops take their
// points from PointOf, so their items per second can be compared.
constexpr int kMenus = 20, kItemsPerMenu = 10, kEvents = 10000;

void QuietLog(void*, int, SDL_LogPriority, const char*) {}

class BenchHost : public vortan::ui::IMenuInputHost {
 public:
  bool IsTouchUI() override { return false; }
  CPoint WindowToVirtual(int32_t x, int32_t y) override { return CPoint(x, y); }
};

struct Stack {
  lua_State* L = nullptr;
  BenchHost host;
  Stack() {
    SDL_LogSetOutputFunction(QuietLog, nullptr);
    L = luaL_newstate();
    luaL_openlibs(L);
    vortan::ui::SetMenuLua(L);
    vortan::ui::SetMenuInputHost(&host);
    std::string text;
    for (int m = 0; m < kMenus; ++m) {
      text += "menu { name 'M" + std::to_string(m) + "'\n";
      for (int i = 0; i < kItemsPerMenu; ++i) {
        // The factors scatter the 60 x 30 buttons and the moduli keep them inside the 1024 x 768
        // screen. Menu 2, item 3 lands at (74 + 213) % 900 = 287, (106 + 87) % 700 = 193.
        text += "  button { area " + std::to_string((m * 37 + i * 71) % 900) + " " +
                std::to_string((m * 53 + i * 29) % 700) + " 60 30 action 'x = 1' }\n";
      }
      text += "}\n";
    }
    vortan::ui::LoadMenuText(L, text.data(), text.size());
    for (int m = 0; m < kMenus; ++m) vortan::ui::PushMenuByName(("M" + std::to_string(m)).c_str());
  }
  // The menus go while the Lua state is still open, and both registered pointers are unset before
  // the state and the host they name disappear.
  ~Stack() {
    vortan::ui::ClearMenus();
    vortan::ui::SetMenuInputHost(nullptr);
    vortan::ui::SetMenuLua(nullptr);
    lua_close(L);
  }
};

// Points depend on the index alone, so every iteration repeats them: i = 11 gives (1067 % 1024,
// 671) = (43, 671).
CPoint PointOf(int i) { return CPoint((i * 97) % 1024, (i * 61) % 768); }

void MotionThroughStack(benchmark::State& state) {
  Stack stack;
  const CRect screen(0, 0, 1024, 768);
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      const CPoint p = PointOf(i);
      e.motion.x = p.x;
      e.motion.y = p.y;
      benchmark::DoNotOptimize(vortan::ui::DispatchMouseToMenus(e, screen));
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(MotionThroughStack)->Unit(benchmark::kMillisecond);

// The baseline: each event tests the same items' rectangles, nothing else.
void BareRectangleTests(benchmark::State& state) {
  Stack stack;
  std::vector<vortan::ui::UiItem*> items;
  for (int m = vortan::ui::MenuStackTopIndex(); m >= 0; --m) {
    for (vortan::ui::UiItem* it = vortan::ui::MenuStackAt(m)->firstItem; it; it = it->next) items.push_back(it);
  }
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kEvents; ++i) {
      const CPoint p = PointOf(i);
      for (const vortan::ui::UiItem* it : items) {
        // Right and bottom edges lie outside the item.
        hits += p.x >= it->x && p.x < it->x + it->width && p.y >= it->y && p.y < it->y + it->height;
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BareRectangleTests)->Unit(benchmark::kMillisecond);

}  // namespace
