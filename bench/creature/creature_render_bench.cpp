// Render of 200 creatures in view, against the same animation Render calls made alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animation/AnimationViewport.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureDrawWorld.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Places 200 creatures on an area and times their Render calls, with an animation that does almost
// nothing so that the creature's own work dominates. The baseline makes the animation calls
// directly on an identical world. Each benchmark builds its own world before timing and takes it
// down afterwards, and both count items per creature.
constexpr int kCreatures = 200;

// An animation whose drawing costs a store: what is measured is the
// creature's own work around it.
class FlatAnimation : public CCreatureAnimation {
 public:
  void GetFrameRect(CRect& r, CPoint& ref, int32_t) override {
    r = CRect(0, 0, 20, 40);
    ref = CPoint(10, 36);
  }
  // Moves the frame so that its reference point lands on p, with z added to y. For p = (40, 40),
  // ref = (10, 36), z = 0 and size 20 by 40, the result is (30, 4) to (50, 44).
  void GetPlacedRect(CRect& r, const CPoint& p, const CPoint& ref, int32_t z, int32_t w, int32_t h) override {
    r = CRect(p.x - ref.x, p.y - ref.y + z, p.x - ref.x + w, p.y - ref.y + z + h);
  }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs& a) override {
    // Depends on the arguments and is kept by DoNotOptimize, so the compiler cannot discard the
    // work of computing them.
    last = a.tint ^ a.flags;
    benchmark::DoNotOptimize(last);
  }
  uint32_t last = 0;
};

class NullViewport : public CRecordingAnimationViewport {
 public:
  void LockFxSurface(const CRect&, uint32_t, const CPoint&, const CPoint&) override {}
};

// Members are destroyed in reverse order, so the creatures go first, while the area and the game
// still exist.
struct DrawnWorld {
  DrawnWorld() {
    area.m_resRef = "BENCH";
    area.SetAreaSize(1600, 1200);
    area.m_bAreaLoaded = 1;
    const int32_t cells = area.m_visionMap.m_nWidth * area.m_visionMap.m_nHeight;
    for (int32_t i = 0; i < cells; ++i) area.m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    game.m_gameAreas[0] = &area;
    vortan::SetCreatureDrawWorld(&draw);
    for (int i = 0; i < kCreatures; ++i) {
      auto c = std::make_unique<CGameSprite>();
      c->m_pAnimation = new FlatAnimation();
      c->m_bVisible = 1;
      c->m_revealCountdown = 8;
      // The creatures vector owns each sprite, so removal from the area must not delete it as
      // well.
      c->m_bDeleteOnRemove = 0;
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      // Twenty to a row: i = 199 stands at (1408, 940), still inside the 1600 by 1200 area.
      c->AddToArea(&area, {40 + (i % 20) * 72, 40 + (i / 20) * 100}, 0, 0);
      creatures.push_back(std::move(c));
    }
  }
  ~DrawnWorld() {
    // The global pointer is cleared here because draw, which it points to, dies with this object.
    vortan::SetCreatureDrawWorld(nullptr);
    for (auto& c : creatures) {
      c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
    game.m_gameAreas[0] = nullptr;
  }
  CMerGame game;
  CGameArea area{0};
  CFixedCreatureDrawWorld draw;
  NullViewport viewport;
  std::vector<std::unique_ptr<CGameSprite>> creatures;
};

void BM_CreatureRender(benchmark::State& state) {
  DrawnWorld w;
  for (auto _ : state)
    for (auto& c : w.creatures) c->Render(&w.area, w.viewport);
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_CreatureRender);

// The baseline: each creature's animation asked for its frame and drawn,
// as Render ends up doing, with nothing around it.
void BM_AnimationRenderAlone(benchmark::State& state) {
  DrawnWorld w;
  for (auto _ : state)
    for (auto& c : w.creatures) {
      CAnimationRenderArgs args;
      c->m_pAnimation->GetFrameRect(args.surfaceRect, args.reference, 0);
      args.position = c->m_pos;
      c->m_pAnimation->GetPlacedRect(args.occlusion, args.position, args.reference, 0, 20, 40);
      c->m_pAnimation->Render(w.viewport, 0, args);
    }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_AnimationRenderAlone);

}  // namespace
