// Six game-held creatures travelling into a loaded area and back, against six jumps inside one area.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kTravellers = 6;

// Two loaded areas of 100 x 100 cells that never write their files, and six
// game-held creatures on the first.
struct TravelWorld {
  TravelWorld() {
    CObjectRegistry::ResetStatics();
    const char* names[2] = {"BENCHA", "BENCHB"};
    for (int a = 0; a < 2; ++a) {
      areas[a] = std::make_unique<CGameArea>(uint8_t(a));
      CGameArea& area = *areas[a];
      area.m_resRef = names[a];
      area.SetAreaSize(1600, 1200);
      area.m_bAreaLoaded = 1;
      area.m_header[CGameArea::kHeaderAreaFlags] = 0x01;
      area.m_pGame = &game;
      for (int32_t y = 0; y < area.m_searchMap.m_nHeight; ++y)
        for (int32_t x = 0; x < area.m_searchMap.m_nWidth; ++x) area.m_searchMap.SetTerrainValue(x, y, 1);
      game.m_gameAreas[a] = &area;
    }
    game.SetVisibleAreaIndex(0);
    game.m_worldTimer.m_active = 1;
    for (int i = 0; i < kTravellers; ++i) {
      auto c = std::make_unique<CGameSprite>();
      c->m_bVisible = 1;
      c->m_bDeleteOnRemove = 0;
      c->m_bGlobal = 1;
      c->m_liveTypeAI.m_EnemyAlly = 200;
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      c->AddToArea(areas[0].get(), CPoint(200 + 60 * i, 300), 0, 0);
      creatures.push_back(std::move(c));
    }
  }
  ~TravelWorld() {
    for (auto& c : creatures) {
      c->m_bGlobal = 0;
      if (c->m_pArea != nullptr) c->RemoveFromArea();
      CObjectRegistry::Remove(c->m_id);
    }
    for (CGameArea*& a : game.m_gameAreas) a = nullptr;
    areas[0].reset();
    areas[1].reset();
    CObjectRegistry::ResetStatics();
  }
  CMerGame game;
  std::unique_ptr<CGameArea> areas[2];
  std::vector<std::unique_ptr<CGameSprite>> creatures;
};

// Each iteration: all six to the other area (placed on free cells), then back.
void BM_TravelSixIntoLoadedArea(benchmark::State& state) {
  TravelWorld w;
  const CString names[2] = {"BENCHB", "BENCHA"};
  int leg = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTravellers; ++i)
      benchmark::DoNotOptimize(w.creatures[size_t(i)]->TravelToArea(names[leg], 400 + 40 * i, 600, 4, CString(), 1));
    leg ^= 1;
  }
  state.SetItemsProcessed(state.iterations() * kTravellers);
}
BENCHMARK(BM_TravelSixIntoLoadedArea);

// The baseline: the same six creatures jump between two points of their area.
void BM_JumpSixInsideArea(benchmark::State& state) {
  TravelWorld w;
  int leg = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTravellers; ++i)
      benchmark::DoNotOptimize(w.creatures[size_t(i)]->JumpToPoint(CPoint(400 + 40 * i, leg ? 600 : 300), 1, 0, 1, 0));
    leg ^= 1;
  }
  state.SetItemsProcessed(state.iterations() * kTravellers);
}
BENCHMARK(BM_JumpSixInsideArea);

}  // namespace
