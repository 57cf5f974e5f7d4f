// 100,000 variable actions (set and increment of a global) dispatched on a door, against the same writes made on the game's table directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "framework/core/Random.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kActions = 100000;

// The game, one area and one door that runs the actions. The area has no
// message queue, so the announcements are made and dropped, as a game
// without a session's queue would.
struct World {
  World() {
    vortan::SeedRand15(1);
    game = std::make_unique<CMerGame>();
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "BENCHAR";
    area->SetAreaSize(512, 512);
    area->m_bAreaLoaded = 1;
    area->m_pGame = game.get();
    door = new CGameDoor();
    int32_t id = -1;
    CObjectRegistry::Add(id, door);
    door->m_id = id;
    door->AddToArea(area.get(), {64, 64}, 0, 0);
    area->SortObjectsByY();
    set = CScriptAction(30, CScriptObjectSpec::ANYONE, 0, 0, 0);
    set.m_string1 = "GLOBALBENCHVAR";
    add = CScriptAction(109, CScriptObjectSpec::ANYONE, 1, 0, 0);
    add.m_string1 = "GLOBALBENCHVAR";
  }
  ~World() {
    area.reset();  // the door goes with it
    game.reset();
  }
  // Even steps set the variable to the step, odd ones add 1 to it.
  void Dispatched() {
    for (int i = 0; i < kActions; ++i) {
      CScriptAction a = (i & 1) == 0 ? set : add;
      if ((i & 1) == 0) a.m_number1 = i;
      door->SetCurrentAction(a);
      benchmark::DoNotOptimize(door->DispatchAction());
    }
  }
  // The same values written straight into the game's table.
  void Direct() {
    CGameVariable record;
    record.SetName("BENCHVAR");
    for (int i = 0; i < kActions; ++i) {
      if ((i & 1) == 0) {
        record.m_intValue = i;
      } else {
        const CGameVariable* found = game->m_variables.FindVariable("BENCHVAR");
        record.m_intValue = found != nullptr ? found->m_intValue + 1 : 1;
      }
      game->m_variables.SetVariable(record);
    }
    benchmark::DoNotOptimize(game->m_variables.FindVariable("BENCHVAR"));
  }

  std::unique_ptr<CMerGame> game;
  std::unique_ptr<CGameArea> area;
  CGameDoor* door = nullptr;
  CScriptAction set, add;
};

// The counter "x_direct" is the time of the dispatched actions over the
// time of the direct writes, that baseline measured after the timed runs
// on the same world (best of three).
void BM_DispatchedVariableActions(benchmark::State& state) {
  World w;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w.Dispatched();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double baseline = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    w.Direct();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baseline = i == 0 ? took : std::min(baseline, took);
  }
  if (baseline > 0 && state.iterations() > 0)
    state.counters["x_direct"] = seconds / double(state.iterations()) / baseline;
}
BENCHMARK(BM_DispatchedVariableActions)->Unit(benchmark::kMillisecond);

void BM_DirectSetVariable(benchmark::State& state) {
  World w;
  for (auto _ : state) w.Direct();
}
BENCHMARK(BM_DirectSetVariable)->Unit(benchmark::kMillisecond);

}  // namespace
