// Fuzzes the world screen's hot keys: key buffers of any codes and lengths, any interaction mode, modifier state and key map into the key-down and key-up slots; the keyboard scroll stays a direction 0..8 and the zoom within 0.5..1.4.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceFormats.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/ScreenWorld.h"
#include "../FuzzWorld.h"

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

// Key codes the handlers know, so that short inputs reach them.
const int32_t kKeys[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_TAB, SDLK_UP, SDLK_DOWN,
                         SDLK_LEFT, SDLK_RIGHT, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_6, SDLK_KP_7,
                         SDLK_KP_8, SDLK_KP_9, SDLK_1, SDLK_5, SDLK_9, SDLK_F1, SDLK_F12, 'a', 'z', '-', '='};
const int32_t kModes[] = {CMerGame::kModeNormal, CMerGame::kModePickParty, CMerGame::kModeDialog,
                          CMerGame::kModeWatchedDialog, CMerGame::kModeDeathPanel, CMerGame::kModeCutscene,
                          CMerGame::kModeCutscene2};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  CGameArea* area = w.game->m_gameAreas[0];
  CMeridian* view = vortan::AreaMeridian(area);
  if (view == nullptr || view->m_bDrawReady == 0) __builtin_trap();
  area->m_nKeyboardScroll = 0;
  view->SetZoom(1.0f);
  w.game->m_keyBindings = CKeyBindingTable{};
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  for (int step = 0; step < 32 && p < end; ++step) {
    const uint8_t op = Take<uint8_t>(p, end);
    w.game->m_nInteractionMode = kModes[(op >> 2) % std::size(kModes)];
    w.game->m_bCutsceneBreakable = (op >> 5) & 1;
    w.world.m_bCtrlDown = (op >> 6) & 1;
    w.world.m_bShiftDown = (op >> 7) & 1;
    if ((op & 3) == 3) {
      // A binding: any id (the map counts only 1..500), a known or any key.
      const int16_t id = Take<int16_t>(p, end);
      const uint8_t k = Take<uint8_t>(p, end);
      const int32_t key = k < 200 ? kKeys[k % std::size(kKeys)] : Take<int32_t>(p, end);
      w.game->SetKeyBinding(key, id);
      continue;
    }
    const int32_t count = Take<int8_t>(p, end);  // negative and past the buffer too
    for (int32_t i = 0; i < kScreenKeymapSize; ++i) w.world.m_pressedKeys[i] = 0;
    for (int32_t i = 0; i < std::clamp(count, 0, int32_t(kScreenKeymapSize)) && p < end; ++i) {
      const uint8_t k = Take<uint8_t>(p, end);
      w.world.m_pressedKeys[i] = k < 200 ? kKeys[k % std::size(kKeys)] : Take<int32_t>(p, end);
    }
    if ((op & 1) == 0)
      w.world.OnKeyDown(count);
    else
      w.world.OnKeyUp(count);
    const int32_t d = area->m_nKeyboardScroll;
    if (d < 0 || d > 8) {
      std::fprintf(stderr, "scroll %d after op %d\n", d, op);
      __builtin_trap();
    }
    const float z = view->m_fZoom;
    if (!(z >= 0.5f - 1e-4f && z <= 1.4f + 1e-4f)) {
      std::fprintf(stderr, "zoom %f after op %d mode %d\n", double(z), op, w.game->m_nInteractionMode);
      __builtin_trap();
    }
  }
  w.world.m_bPaused = false;
  return 0;
}
