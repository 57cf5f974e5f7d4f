// A six-member group move against a bare loop of the same angle and rotations: what resolving, point tests and queueing cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "area/Formation.h"
#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

struct Fixture {
  CMerGame game;
  CGameArea area{0};
  std::vector<std::unique_ptr<CGameSprite>> members;
  Fixture() {
    area.SetAreaSize(1280, 960);
    for (int32_t cy = 0; cy < area.m_searchMap.m_nHeight; ++cy)
      for (int32_t cx = 0; cx < area.m_searchMap.m_nWidth; ++cx) area.m_searchMap.SetTerrainValue(cx, cy, 1);
    for (int32_t i = 0; i < area.m_visionMap.m_nWidth * area.m_visionMap.m_nHeight; ++i)
      area.m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    area.m_bAreaLoaded = 1;
    game.m_gameAreas[0] = &area;
    game.m_worldTimer.m_active = 1;
    for (int i = 0; i < 6; ++i) {
      members.push_back(std::make_unique<CGameSprite>());
      // The fixture owns its creatures: leaving the area must not delete them.
      members.back()->m_bDeleteOnRemove = 0;
      int32_t id = -1;
      CObjectRegistry::Add(id, members.back().get());
      members.back()->m_id = id;
      members.back()->AddToArea(&area, {200 + 30 * i, 800}, 0, 0);
      game.AddCharacterToParty(id, -1);
      game.m_selectionGroup.InsertInPartyOrder(id);
    }
  }
  ~Fixture() {
    game.m_selectionGroup.RemoveAll();
    for (auto& m : members) {
      m->RemoveFromArea();
      CObjectRegistry::Remove(m->m_id);
    }
    game.m_gameAreas[0] = nullptr;
  }
};

void BM_GroupMoveSix(benchmark::State& state) {
  Fixture f;
  int32_t i = 0;
  for (auto _ : state) {
    f.game.m_selectionGroup.GroupMove(400 + (i & 63), 200 + (i & 31), false, 4, -1, -1);
    for (auto& m : f.members) m->ClearActions(0);
    ++i;
  }
}
BENCHMARK(BM_GroupMoveSix);

// The baseline: the facing angle and the turning of the same six offsets.
void BM_BareRotationsSix(benchmark::State& state) {
  int32_t i = 0;
  for (auto _ : state) {
    int16_t angle = vortan::ComputeFacingAngle({400 + (i & 63), 200 + (i & 31)}, {200, 800});
    vortan::FormationPair pairs[6];
    for (int k = 0; k < 6; ++k) {
      CPoint o = vortan::FormationOffset(4, k);
      pairs[k] = {o.x * 1000, o.y * 1000};
    }
    vortan::RotateFormation(pairs, 6, angle);
    benchmark::DoNotOptimize(pairs);
    ++i;
  }
}
BENCHMARK(BM_BareRotationsSix);

}  // namespace
