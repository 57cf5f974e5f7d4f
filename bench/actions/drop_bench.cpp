// A creature dropping 38 items into the ground pile at its feet against 38 direct additions to that pile.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "creature/SpritePartyHooks.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/resources/ResourceManager.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr int kItems = 38;

// A droppable gem made by the fixture generator.
bool RegisterGem() {
  static std::vector<uint8_t> kept;
  if (!kept.empty()) return true;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vortan-drop-bench.itm";
  const std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " itm " + file.string() +
                          " --json '{\"type\": 34, \"flags\": 4}'";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(file, std::ios::binary);
  kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  CResource* r = dimmFindResource(CResRef("BDGEM"), 1005, true);
  if (r) dimmAttachData(r, kept.data(), uint32_t(kept.size()), false, true);
  return !kept.empty();
}

// One creature on an open area of a running game.
struct DropWorld {
  DropWorld() {
    RegisterGem();
    CObjectRegistry::ResetStatics();
    area.m_resRef = "BENCH";
    area.SetAreaSize(800, 600);
    area.m_bAreaLoaded = 1;
    for (int32_t y = 0; y < area.m_searchMap.m_nHeight; ++y)
      for (int32_t x = 0; x < area.m_searchMap.m_nWidth; ++x) area.m_searchMap.SetTerrainValue(x, y, 1);
    area.m_pGame = &game;
    game.m_gameAreas[0] = &area;
    game.SetVisibleAreaIndex(0);
    c.m_bDeleteOnRemove = 0;
    c.m_bVisible = 1;
    int32_t id = -1;
    CObjectRegistry::Add(id, &c);
    c.m_id = id;
    c.AddToArea(&area, CPoint(400, 300), 0, 0);
  }
  ~DropWorld() {
    c.RemoveFromArea();
    CObjectRegistry::Remove(c.m_id);
    game.m_gameAreas[0] = nullptr;
  }
  void Fill() {
    for (int slot = 0, n = 0; n < kItems; ++slot) {
      if (slot == CGameSprite::kSlotFist) continue;
      c.m_equipment[slot] = std::make_unique<CItemInstance>(CResRef("BDGEM"), 0, 0, 0, 0, 0);
      ++n;
    }
  }
  CMerGame game;
  CGameArea area{0};
  CGameSprite c;
};

// The newest ground pile of the area (the one the last drop made), or null.
CGameContainer* NewestPile(CGameArea& area) {
  for (CObjectIdList* list : {&area.m_pendingAdd[1], &area.m_layers[1]})
    if (!list->IsEmpty())
      if (auto* pile = dynamic_cast<CGameContainer*>(vortan::ResolveObject(list->GetTail()))) return pile;
  return nullptr;
}

// Both runs make the pile the creature stands on (no party leader stands
// by, so no pile is found) and fill it; the pile is taken away untimed.
void BM_DropInventory38(benchmark::State& state) {
  DropWorld w;
  double piled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Fill();
    state.ResumeTiming();
    benchmark::DoNotOptimize(vortan::DropInventory(w.c, false, false));
    state.PauseTiming();
    CGameContainer* pile = NewestPile(w.area);
    piled = pile != nullptr ? double(pile->m_items.size()) : 0;
    if (pile != nullptr) pile->RemoveFromArea();
    state.ResumeTiming();
    if (piled != kItems) {
      state.SkipWithError("the drop did not pile every item");
      break;
    }
  }
  state.counters["piled"] = piled;
}
// Each iteration makes a pile and takes it away: a fixed count keeps a run
// within the registry's serial tags (about 30,000 between two resets).
constexpr int kIterations = 20000;
BENCHMARK(BM_DropInventory38)->Iterations(kIterations);

// The baseline: a pile made at the same spot and the same 38 items handed
// to it one by one.
void BM_AddItem38(benchmark::State& state) {
  DropWorld w;
  std::vector<CItemInstance*> items(kItems);
  double piled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& item : items) item = new CItemInstance(CResRef("BDGEM"), 0, 0, 0, 0, 0);
    state.ResumeTiming();
    CGameContainer* pile = vortan::CreateGroundPile(&w.area, CRect(392, 294, 409, 307));
    if (pile == nullptr) {
      for (CItemInstance* item : items) delete item;
      state.SkipWithError("the registry refused the pile");
      break;
    }
    for (CItemInstance* item : items) pile->AddItem(item, 1, 32767, 1);
    state.PauseTiming();
    piled = double(pile->m_items.size());
    pile->RemoveFromArea();
    state.ResumeTiming();
  }
  state.counters["piled"] = piled;
  if (piled != kItems) state.SkipWithError("the pile did not take every item");
}
BENCHMARK(BM_AddItem38)->Iterations(kIterations);

}  // namespace
