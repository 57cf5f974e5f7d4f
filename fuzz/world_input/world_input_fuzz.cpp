// Fuzzes the world screen's input: SDL and gesture events of any field values (extreme factors and points) into the event slot and the mouse slots, then a drawn frame; the zoom stays within its limits and the view inside the area.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceFormats.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/ScreenWorld.h"
#include "../FuzzWorld.h"
#include "ui/MenuEvents.h"

namespace {

using vortan::fuzzworld::TheWorld;
using vortan::fuzzworld::World;

template <class T>
T Take(const uint8_t*& p, const uint8_t* end) {
  T v{};
  const size_t n = std::min<size_t>(sizeof v, size_t(end - p));
  std::memcpy(&v, p, n);
  p += n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  CGameArea* area = w.game->m_gameAreas[0];
  CMeridian* view = vortan::AreaMeridian(area);
  if (view == nullptr || view->m_bDrawReady == 0) __builtin_trap();
  // Each input starts from the same screen and view.
  w.world.SetSavedPan(0, 0);
  w.world.m_bMiddleButtonDown = w.world.m_bMiddleButtonDragged = 0;
  area->m_dragRect = CRect(-1, -1, -1, -1);
  area->m_pressPoint = CPoint(-1, -1);
  area->m_nScrollDirection = area->m_nKeyboardScroll = 0;
  view->SetZoom(1.0f);
  view->SetViewPosition(0, 0, false);
  static const uint32_t kTypes[] = {vortan::ui::kEventPinch, vortan::ui::kEventTap, vortan::ui::kEventPan,
                                    vortan::ui::kEventPanInertia, SDL_MOUSEMOTION, SDL_WINDOWEVENT, 0x2001, 0x107};
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  for (int step = 0; step < 32 && p < end; ++step) {
    const uint8_t op = Take<uint8_t>(p, end);
    const int32_t x = Take<int32_t>(p, end), y = Take<int32_t>(p, end);
    if (op < 128) {
      SDL_Event e{};
      std::memcpy(&e, p, std::min<size_t>(sizeof e, size_t(end - p)));
      p += std::min<size_t>(sizeof e, size_t(end - p));
      e.type = kTypes[op % std::size(kTypes)];
      w.world.SendEventToMenus(e, false);
    } else {
      switch (op % 10) {
        case 0: w.world.OnMouseMove(x, y); break;
        case 1: w.world.OnLeftButtonDown(x, y); break;
        case 2: w.world.OnLeftButtonUp(x, y); break;
        case 3: w.world.OnMiddleButtonDown(x, y); break;
        case 4: w.world.OnMiddleButtonUp(x, y); break;
        case 5: w.world.OnRightButtonDown(x, y); break;
        case 6: w.world.OnRightButtonUp(x, y); break;
        case 7: w.world.OnMouseWheel(x & 1, 1, 1, 0); break;
        case 8: w.world.OnLeftButtonDoubleClick(x, y); break;
        default:
          w.world.Draw();
          vortan::drawapi::SwapBuffers();
          w.dev.Clear();
          break;
      }
    }
    const float z = view->m_fZoom;
    if (!(z >= CMeridian::MinZoom() - 1e-4f && z <= CMeridian::MaxZoom() + 1e-4f)) __builtin_trap();
    // The view is inside the area once a frame has moved it (a zoom step
    // keeps the centre first and is held to the area by the frame); a view
    // wider than the area stands centred on it.
    if (op < 128 || op % 10 != 9) continue;
    int32_t vx = 0, vy = 0;
    view->GetViewPosition(vx, vy);
    const CRect& r = view->m_viewportRect;
    const int32_t roomX = vortan::fuzzworld::kTilesW * 64 - (r.right - r.left),
                  roomY = vortan::fuzzworld::kTilesH * 64 - (r.bottom - r.top);
    // "Show Black Space" (on by default) allows half a view of margin.
    const int32_t mx = (r.right - r.left) / 2, my = (r.bottom - r.top) / 2;
    if (vx < std::min(0, roomX >> 1) - mx || vx > std::max(0, roomX) + mx) __builtin_trap();
    if (vy < std::min(0, roomY >> 1) - my || vy > std::max(0, roomY) + my) __builtin_trap();
  }
  return 0;
}
