// The world update over 12 loaded areas of 50 objects each, against the same areas' own updates alone.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ScreenWorld.h"

namespace {

constexpr int kAreas = 12;
constexpr int kObjects = 50;

struct Fixture {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  CScreenWorld world;
  std::vector<std::unique_ptr<CAreaObject>> objects;

  Fixture() {
    CObjectRegistry::ResetStatics();
    game->m_bGameLoaded = 1;
    game->m_worldTimer.m_active = 1;
    for (uint8_t slot = 0; slot < kAreas; ++slot) {
      auto* area = new CGameArea(slot);
      area->m_bAreaLoaded = 1;
      area->m_areaFlags = 0x01;
      game->m_gameAreas[slot] = area;
      for (int i = 0; i < kObjects; ++i) {
        objects.push_back(std::make_unique<CAreaObject>(uint8_t(0x30)));
        int32_t id = -1;
        CObjectRegistry::Add(id, objects.back().get(), true);
        objects.back()->m_id = id;
        objects.back()->AddToArea(area, {i * 10, i * 7}, 0, 0);
      }
    }
    game->m_pMasterArea = game->m_gameAreas[0];
    // The areas the party left stay: a dialog has just ended.
    world.m_nDialogEndCountdown = INT_MAX;
    vortan::GameServices s;
    s.world = &world;
    s.game = game.get();
    vortan::SetGameServicesForTest(&s);
  }
  ~Fixture() {
    vortan::SetGameServicesForTest(nullptr);
    // The game's registry deletes what it holds as the game goes.
    for (auto& o : objects) (void)o.release();
    game.reset();
    CObjectRegistry::ResetStatics();
  }
};

void BM_UpdateWorld(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.world.UpdateWorld(1);
  state.SetItemsProcessed(state.iterations() * kAreas * kObjects);
}
BENCHMARK(BM_UpdateWorld);

// The baseline: the same areas' updates, nothing of the world screen's.
void BM_AreaUpdatesAlone(benchmark::State& state) {
  Fixture f;
  uint32_t frame = 0;
  for (auto _ : state) {
    for (CGameArea* area : f.game->m_gameAreas)
      if (area != nullptr) area->Update(frame, true);
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * kAreas * kObjects);
}
BENCHMARK(BM_AreaUpdatesAlone);

}  // namespace
