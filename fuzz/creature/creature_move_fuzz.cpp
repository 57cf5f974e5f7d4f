// Fuzzes trimming a path's end and the walk-to-point handler over many updates with arbitrary paths, points and numbers: trims stay inside the path and statuses inside the four codes.
#include "../FuzzReader.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

using vortan::fuzz::Reader;

bool KnownStatus(uint16_t s) { return s == 0 || s == 1 || s == 0xFFFF || s == 0xFFFE; }

// The trim keeps a length between 1 and the old one; a trim that did not
// extrapolate ends on the corner of the new last cell.
void FuzzTrim(Reader& in) {
  const uint16_t n = in.U16();
  const int16_t count = int16_t(1 + in.U8() % 64);
  std::vector<int32_t> cells(static_cast<size_t>(count));
  for (int32_t& c : cells) {
    const int32_t x = in.U8() % 64;
    c = PackCell(x, in.U8() % 64);
  }
  int16_t length = count;
  int32_t extrapolated = 0;
  const CPoint end = CGameSprite::TrimPathEnd(cells.data(), length, n, extrapolated);
  if (length < 1 || length > count) std::abort();
  if (!extrapolated) {
    const CPoint last = UnpackCell(cells[size_t(length) - 1]);
    if (end.x != last.x * 16 || end.y != last.y * 12) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Reader in{data, size};
  FuzzTrim(in);

  // An area with walls every n-th cell (impassable, or of terrain 14), one
  // walker; a fresh registry each run.
  CObjectRegistry::ResetStatics();
  CGameArea area(0);
  area.m_resRef = "FUZZAREA";
  const int32_t width = 16 * (8 + in.U8() % 40);
  area.SetAreaSize(width, 12 * (8 + in.U8() % 40));
  area.m_bAreaLoaded = 1;
  CAreaSearchMap& map = area.m_searchMap;
  const uint8_t walls = in.U8();
  for (int32_t y = 0; y < map.m_nHeight; ++y)
    for (int32_t x = 0; x < map.m_nWidth; ++x)
      map.SetTerrainValue(x, y, walls > 1 && (y * map.m_nWidth + x) % walls == 0 ? (walls & 1 ? 0 : 14) : 1);

  auto* c = new CGameSprite();
  auto* anim = new FuzzAnimation();
  anim->m_moveScale = anim->m_currentMoveScale = uint8_t(1 + in.U8() % 16);
  anim->m_personalSpace = uint8_t(in.U8() % 8);
  c->m_pAnimation = anim;
  c->m_bVisible = 1;
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  c->m_id = id;
  c->AddToArea(&area, {8 + 16 * 2, 6 + 12 * 2}, 0, 0);

  static const uint16_t kIds[] = {23, 90, 207, 239, 297};
  while (in.at + 8 <= size) {
    const uint16_t id = kIds[in.U8() % 5];
    const int16_t x = int16_t(in.U16());
    const int16_t y = int16_t(in.U16());
    const int8_t first = int8_t(in.U8());
    CScriptAction a(id, CPoint(x, y), first, in.U8() % 6);
    a.m_string1 = "LOCALSSPOT";
    c->m_curAction = a;
    c->m_nActionRunCount = 0;
    c->ResetMovementRequests(a);
    c->m_actionQueue.clear();
    for (int update = 0; update < 40; ++update) {
      const uint16_t status = c->MoveToPointAction();
      if (!KnownStatus(status)) std::abort();
      PathSearchPump();
      c->WalkAlongPath();
      if (status >= 0xFFFE) break;
      ++c->m_nActionRunCount;
    }
  }
  c->m_actionQueue.clear();
  c->CancelPathSearch();
  c->m_bDeleteOnRemove = 0;
  c->RemoveFromArea();
  CObjectRegistry::Remove(c->m_id);
  delete c;
  PathSearchPump();  // frees what the walker abandoned
  GetSearchQueues().Clear();
  return 0;
}
