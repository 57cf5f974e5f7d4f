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

namespace {

constexpr int32_t kTilesW = 24, kTilesH = 18;

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A tile layout of one ground overlay (no tile set behind it: nothing is
// drawn, the geometry is what counts) and empty other overlays.
std::vector<uint8_t> Layout() {
  const uint32_t table = 0x20, secondary = table + 5 * 24;
  std::vector<uint8_t> b(secondary + 20, 0);
  std::memcpy(b.data(), "WED V1.3", 8);
  Put32(b, 0x08, 5);
  Put32(b, 0x10, table);
  Put32(b, 0x14, secondary);
  Put16(b, table, kTilesW);
  Put16(b, table + 2, kTilesH);
  Put16(b, table + 0x0C, kTilesW * kTilesH);
  Put32(b, table + 0x10, uint32_t(b.size()));
  for (int32_t i = 0; i < kTilesW * kTilesH; ++i) {
    const size_t p = b.size();
    b.resize(p + 10);
    Put16(b, p, uint32_t(i));
    Put16(b, p + 2, 1);
    Put16(b, p + 4, 0xFFFF);
  }
  Put32(b, table + 0x14, uint32_t(b.size()));
  for (int32_t i = 0; i < kTilesW * kTilesH; ++i) {
    const size_t p = b.size();
    b.resize(p + 2);
    Put16(b, p, uint32_t(i));
  }
  for (uint32_t at : {0x0Cu, 0x10u, 0x04u}) Put32(b, secondary + at, uint32_t(b.size()));
  return b;
}

struct World {
  World() {
    // Frames are drawn into the draw recorder and dropped (no window).
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    vortan::InstallAreaViewports();
    static std::vector<uint8_t> bytes = Layout();
    CResource* r = dimmFindResource(CResRef("FUZZAREA"), 1001, true);
    if (r != nullptr) dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
    game = std::make_unique<CMerGame>();
    game->m_bGameLoaded = 1;
    vortan::GameServices s;
    s.world = &world;
    s.game = game.get();
    vortan::SetGameServicesForTest(&s);
    auto* area = new CGameArea(0);
    area->m_resRef = CResRef("FUZZAREA");
    area->SetTileSet(CResRef("FUZZAREA"), 0x101, 0, 1);
    area->m_bAreaLoaded = 1;
    game->m_gameAreas[0] = area;
    game->SetVisibleAreaIndex(0);
    game->m_buttonArray = std::make_unique<CMerButtonArray>();
  }
  vortan::DrawRecordingBackend dev;
  CScreenWorld world;
  std::unique_ptr<CMerGame> game;
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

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
