// 10^6 mixed status-trigger evaluations by a door among creatures, against as many variable look-ups (`FindVariable`) in the same run; the counter "x_find_variable" is the ratio.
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
#include "creature/GameSprite.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Times a mixed batch of status triggers tested by one door and reports the cost as a multiple of
// a plain variable look-up. World builds a small loaded area and a prepared trigger list once,
// outside the timed loops. Evaluate and Find then make the same number of calls on that door, so
// their times divide directly. The ratio's baseline is measured on the same World after the timed
// runs.
constexpr int kEvaluations = 1000000;
constexpr int kCreatures = 16;

// A door in a room of creatures, a party of one, and a global variable.
struct World {
  World() {
    game = std::make_unique<CMerGame>();
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "AR3001";
    area->SetAreaSize(1024, 768);
    for (int32_t y = 0; y < area->m_searchMap.m_nHeight; ++y)
      for (int32_t x = 0; x < area->m_searchMap.m_nWidth; ++x) area->m_searchMap.SetTerrainValue(x, y, 1);
    const int32_t cells = area->m_visionMap.m_nWidth * area->m_visionMap.m_nHeight;
    for (int32_t i = 0; i < cells; ++i) area->m_visionMap.SetCell(i, CAreaVisionMap::kExplored | 1);
    area->m_bAreaLoaded = 1;
    area->m_pGame = game.get();
    door = new CGameDoor();
    Register(door, {300, 300});
    for (int i = 0; i < kCreatures; ++i) {
      auto* c = new CGameSprite();
      // Creatures stand 16 apart in x and cycle through four rows, so creature 5 is at (280, 272),
      // close to the door at (300, 300).
      Register(c, {200 + 16 * i, 260 + 12 * (i % 4)});
      c->SetObjectSpec(CScriptObjectSpec(i == 0 ? 2 : 200, 1, 1, 2, 0, 1, 0, c->m_id), 0);
      c->m_bVisible = 1;
      creatures.push_back(c);
    }
    // AddToArea leaves the objects as pending adds; this sort takes them in, so it must come
    // before any trigger is tested.
    area->SortObjectsByY();
    game->m_nPartySize = 1;
    game->m_portraitOrder[0] = game->m_characterSlots[0] = creatures[0]->m_id;
    CGameVariable v;
    v.SetName("BENCHVAR");
    v.m_intValue = 3;
    game->m_variables.SetVariable(v);
    // Build copies creature ids into the triggers, so it has to follow their registration.
    Build();
  }
  ~World() {
    // The area keeps a raw pointer to the game, so it goes first.
    area.reset();  // its objects go with it
    game.reset();
  }
  void Register(CAreaObject* o, CPoint p) {
    int32_t id = -1;
    CObjectRegistry::Add(id, o);
    o->m_id = id;
    o->AddToArea(area.get(), p, 0, 0);
  }
  // Sight, distance, the party, numbers of a creature, a variable, items
  // and the clock, each naming one of the creatures.
  void Build() {
    const uint16_t ids[] = {0x401C, 0x4013, 0x4043, 0x4010, 0x400F, 0x4061, 0x401E, 0x4028, 0x40CB, 0x4037};
    // Ten ids against sixteen creatures repeat a pairing only after 80 steps, so all 64 pairings
    // differ: triggers 0 and 10 share an id but name creatures 0 and 10.
    for (int i = 0; i < 64; ++i) {
      CScriptTrigger t(ids[i % std::size(ids)], 2);
      t.m_object.m_Instance = creatures[size_t(i % kCreatures)]->m_id;
      if (t.m_id == 0x400F) t.m_string1 = "GLOBALBENCHVAR";
      if (t.m_id == 0x4061) t.m_string1 = "SWORD";
      // Replaces the whole object, including the instance set above, so this test must stay after
      // that assignment.
      if (t.m_id == 0x4028) t.m_object = CScriptObjectSpec::ANYONE;
      triggers.push_back(t);
    }
  }
  int64_t Evaluate(int n) {
    int64_t held = 0;
    // A million calls go round the 64 triggers exactly 15,625 times, so each trigger has equal
    // weight.
    for (int i = 0; i < n; ++i) held += door->TestStatusTrigger(triggers[size_t(i) % triggers.size()]) != 0;
    return held;
  }
  int64_t Find(int n) {
    int64_t found = 0;
    const CString scope("GLOBAL"), name("BENCHVAR");
    for (int i = 0; i < n; ++i) found += door->FindVariable(scope, name) != nullptr;
    return found;
  }
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<CGameArea> area;
  // Borrowed pointers: the area destroys the door and the creatures.
  CGameDoor* door = nullptr;
  std::vector<CGameSprite*> creatures;
  std::vector<CScriptTrigger> triggers;
};

void BM_StatusTriggers(benchmark::State& state) {
  World w;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(w.Evaluate(kEvaluations));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double baseline = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(w.Find(kEvaluations));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The first run seeds the minimum; starting from the initial 0 would keep the baseline at 0
    // and drop the counter.
    baseline = i == 0 ? took : std::min(baseline, took);
  }
  if (baseline > 0 && state.iterations() > 0)
    state.counters["x_find_variable"] = seconds / double(state.iterations()) / baseline;
}
BENCHMARK(BM_StatusTriggers)->Unit(benchmark::kMillisecond);

void BM_FindVariable(benchmark::State& state) {
  World w;
  for (auto _ : state) benchmark::DoNotOptimize(w.Find(kEvaluations));
}
BENCHMARK(BM_FindVariable)->Unit(benchmark::kMillisecond);

}  // namespace
