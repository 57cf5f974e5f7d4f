// The AI step of 2,000 doors with 3-block scripts for 1,000 updates, against evaluating the same scripts on the same triggers alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kUpdates = 1000;
constexpr uint16_t kEvent = 0x0040;

// Three blocks that an idle object asks about at every pass and that never
// fire, so that every pass does the same work and the pending trigger
// stays: an event with another number than the one pending, a global
// variable never set, and a draw that cannot reach its value.
CScript* IdleScript() {
  auto* script = new CScript(CResRef("BENCH"));
  const auto add = [script](std::initializer_list<CScriptTrigger> triggers) {
    CScriptCondition condition;
    for (const CScriptTrigger& t : triggers) condition.AddTrigger(t);
    CScriptResponse response;
    response.m_weight = 1;
    response.AddAction(CScriptAction(1, CScriptObjectSpec::ANYONE, 0, 0, 0));
    CScriptResponseSet set;
    set.AddResponse(response);
    script->AddBlock(condition, set);
  };
  CScriptTrigger variable(0x400F, 1);
  variable.m_string1 = "GLOBALBENCHVAR";
  CScriptTrigger draw(0x4047, 100);
  draw.m_param2 = 101;
  add({CScriptTrigger(kEvent, 7), CScriptTrigger(0x4023, 0)});
  add({CScriptTrigger(0x4023, 0), variable});
  add({draw});
  return script;
}

// The game, one area and its doors, each with the idle script at level 0
// and one pending trigger.
struct World {
  World() {
    vortan::SeedRand15(1);
    game = std::make_unique<CMerGame>();
    game->m_worldTimer.m_active = 1;
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "BENCHAR";
    area->SetAreaSize(2048, 2048);
    area->m_bAreaLoaded = 1;
    area->m_pGame = game.get();
    for (int i = 0; i < kObjects; ++i) {
      auto* door = new CGameDoor();
      int32_t id = -1;
      CObjectRegistry::Add(id, door);
      door->m_id = id;
      door->AddToArea(area.get(), {(i % 64) * 32, (i / 64) * 32}, 0, 0);
      door->SetScript(0, IdleScript());
      door->ClearTriggers();
      door->AddTrigger(CScriptTrigger(kEvent, 3));
      door->m_bForcePass = 0;
      doors.push_back(door);
    }
    area->SortObjectsByY();  // takes in the pending adds
  }
  ~World() {
    area.reset();  // its doors go with it
    game.reset();
  }
  // Runs the updates; answers the script passes they made.
  uint64_t Update(int updates) {
    uint64_t before = 0, after = 0;
    for (const CGameDoor* d : doors) before += d->m_nScriptPassCount;
    for (int u = 0; u < updates; ++u)
      for (CGameDoor* d : doors) d->AIUpdate();
    for (const CGameDoor* d : doors) after += d->m_nScriptPassCount;
    return after - before;
  }
  // The same number of passes as the evaluation alone, shared out over the
  // doors in turn, each on its own script and pending triggers.
  void EvaluateAlone(uint64_t passes) {
    for (uint64_t p = 0; p < passes; ++p) {
      CGameDoor* d = doors[p % doors.size()];
      delete d->m_scripts[0]->Evaluate(d->m_pendingTriggers, d);
    }
  }

  std::unique_ptr<CMerGame> game;
  std::unique_ptr<CGameArea> area;
  std::vector<CGameDoor*> doors;
};

// The passes of 1,000 updates of a fresh world, kept from the first run
// that made them (every world is built the same way, so every run makes
// the same passes).
uint64_t g_passes = 0;

uint64_t PassesOfOneRun() {
  if (g_passes == 0) g_passes = World().Update(kUpdates);
  return g_passes;
}

// The counter "x_evaluate" is the time of the updates over the time of the
// evaluation alone, that baseline measured after the timed runs on the
// same world (best of three).
void BM_AIUpdate(benchmark::State& state) {
  World w;
  double seconds = 0;
  uint64_t passes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t made = w.Update(kUpdates);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (passes == 0) passes = made;
  }
  if (g_passes == 0) g_passes = passes;
  double baseline = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    w.EvaluateAlone(passes);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baseline = i == 0 ? took : std::min(baseline, took);
  }
  state.counters["passes"] = double(passes);
  if (baseline > 0 && state.iterations() > 0)
    state.counters["x_evaluate"] = seconds / double(state.iterations()) / baseline;
}
BENCHMARK(BM_AIUpdate)->Unit(benchmark::kMillisecond);

void BM_EvaluateAlone(benchmark::State& state) {
  const uint64_t passes = PassesOfOneRun();
  World w;
  for (auto _ : state) w.EvaluateAlone(passes);
  state.counters["passes"] = double(passes);
}
BENCHMARK(BM_EvaluateAlone)->Unit(benchmark::kMillisecond);

}  // namespace
