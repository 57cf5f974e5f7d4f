// One tick of 200 idle creatures on an area, against calling an empty virtual Update on as many objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Times one tick of 200 idle creatures standing on a loaded area, against the same number of
// virtual Update calls that do nothing. The creatures are registered, placed and given their
// sequence before timing starts, and their animation draws nothing. Both loops go through owning
// pointers and count items per object, so the difference between them is the cost of the
// creature's own Update.
constexpr int kCreatures = 200;

class IdleAnimation : public CCreatureAnimation {
 public:
  IdleAnimation() { m_moveScale = m_currentMoveScale = 8; }
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
};

// The baseline: what the area's call costs with nothing behind it.
class EmptyObject : public CAreaObject {
 public:
  // The barrier gives the call an effect the compiler must keep, so the loop is not optimised
  // away.
  void Update() override { benchmark::ClobberMemory(); }
};

struct IdleWorld {
  IdleWorld() {
    area.m_resRef = "BENCH";
    area.SetAreaSize(1600, 1200);
    area.m_bAreaLoaded = 1;
    game.m_gameAreas[0] = &area;
    game.m_worldTimer.m_active = 1;
    for (int i = 0; i < kCreatures; ++i) {
      auto c = std::make_unique<CGameSprite>();
      c->m_pAnimation = new IdleAnimation();
      c->m_bVisible = 1;
      c->m_dwSchedule = 0x00FFFFFF;
      // Ownership stays with the creatures vector; a delete on removal from the area would free
      // the sprite a second time.
      c->m_bDeleteOnRemove = 0;
      c->m_liveTypeAI.m_EnemyAlly = 200;  // enemies update fully every frame
      int32_t id = -1;
      // Add fills in the id through its argument, so the sprite's own id can be set only
      // afterwards. The destructor needs it to take the sprite out of the registry.
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      c->AddToArea(&area, {40 + (i % 20) * 72, 40 + (i / 20) * 100}, 0, 0);
      c->SetSequence(7);
      creatures.push_back(std::move(c));
    }
  }
  // Takes each creature out of the area and the registry while all of them are still alive; the
  // vector frees them afterwards.
  ~IdleWorld() {
    for (auto& c : creatures) {
      c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
    game.m_gameAreas[0] = nullptr;
  }
  CMerGame game;
  CGameArea area{0};
  std::vector<std::unique_ptr<CGameSprite>> creatures;
};

void BM_IdleCreatureTick(benchmark::State& state) {
  IdleWorld w;
  for (auto _ : state) {
    // The clock moves on before the creatures run, so each iteration is a new tick and not a
    // repeat of the same game time.
    ++w.game.m_worldTimer.m_gameTime;
    for (auto& c : w.creatures) c->Update();
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_IdleCreatureTick);

void BM_EmptyVirtualUpdate(benchmark::State& state) {
  std::vector<std::unique_ptr<CAreaObject>> objects;
  for (int i = 0; i < kCreatures; ++i) objects.push_back(std::make_unique<EmptyObject>());
  for (auto _ : state)
    for (auto& o : objects) o->Update();
  state.SetItemsProcessed(state.iterations() * kCreatures);
}
BENCHMARK(BM_EmptyVirtualUpdate);

}  // namespace
