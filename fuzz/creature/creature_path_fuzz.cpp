// Fuzzes installing a path from arbitrary cell numbers (as a peer's path message carries them), then 100 walking ticks: the footprint must stay counted once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {
class FuzzAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Input: move scale, personal space, a terrain byte (a wall every n-th
  // cell), then the path's cells as little-endian 32-bit numbers. Each run
  // has its own area and a fresh registry.
  CObjectRegistry::ResetStatics();
  CGameArea area(0);
  area.m_resRef = "FUZZAREA";
  area.SetAreaSize(24 * 16, 20 * 12);
  area.m_bAreaLoaded = 1;
  CAreaSearchMap& map = area.m_searchMap;
  for (int32_t y = 0; y < map.m_nHeight; ++y)
    for (int32_t x = 0; x < map.m_nWidth; ++x)
      map.SetTerrainValue(x, y, data[2] > 1 && (y * map.m_nWidth + x) % data[2] == 0 ? 0 : 1);

  auto* c = new CGameSprite();
  auto* anim = new FuzzAnimation();
  anim->m_moveScale = anim->m_currentMoveScale = data[0];
  anim->m_personalSpace = uint8_t(data[1] % 8);
  c->m_pAnimation = anim;
  c->m_bVisible = 1;
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  c->m_id = id;
  c->AddToArea(&area, {100, 100}, 0, 0);

  const size_t n = std::min<size_t>((size - 3) / 4, 2000);
  int32_t* cells = n > 0 ? new int32_t[n] : nullptr;
  for (size_t i = 0; i < n; ++i) std::memcpy(&cells[i], data + 3 + 4 * i, 4);
  c->SetPath(cells, int16_t(n));
  for (int tick = 0; tick < 100; ++tick) {
    c->TurnStep();
    c->WalkAlongPath();
    PathSearchPump();  // a blocked walk searches again
    if (c->m_pos.x < 0 || c->m_pos.y < 0 || !map.Contains(c->CurrentCell().x, c->CurrentCell().y)) break;
  }
  c->RemoveFromArea();  // deletes it
  PathSearchPump();      // frees a request the creature abandoned
  // Everything the walk marked went with it.
  for (int32_t y = 0; y < map.m_nHeight; ++y)
    for (int32_t x = 0; x < map.m_nWidth; ++x)
      if (map.GetOccupancy({x, y}) != 0) std::abort();
  return 0;
}
