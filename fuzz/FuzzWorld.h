// One game with one laid-out visible area for the world screen's fuzzers: a tile layout of one ground overlay (no tile set, no window), the world screen and the plain action bar.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/resources/ResourceFormats.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/ScreenWorld.h"

namespace vortan::fuzzworld {

constexpr int32_t kTilesW = 24, kTilesH = 18;

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A tile layout of one ground overlay (no tile set behind it: nothing is
// drawn, the geometry is what counts) and empty other overlays.
inline std::vector<uint8_t> Layout() {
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

inline World& TheWorld() {
  static World* w = new World;
  return *w;
}

}  // namespace vortan::fuzzworld
