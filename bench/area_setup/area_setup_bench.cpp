// An area's set-up from a generator area file against a memcpy of the same image, and the whole-image check alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaFileImage.h"
#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Times three passes over one area image held in memory: a full set-up with its release, the
// validation check, and a plain memcpy as the baseline. All take the image from one shared world,
// which also attaches three named resources before it creates the game object. Each benchmark
// fetches that world ahead of its timed loop, so file reading is not measured, and each reports
// bytes processed by image size so the rates compare directly.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct World {
  std::vector<uint8_t> image = ReadFile(VORTAN_BENCH_AREA);
  std::unique_ptr<CMerGame> game;
  World() {
    for (auto [name, type, file] : {std::tuple<const char*, int32_t, const char*>{"AR0200", 1001, "AR0200.wed"},
                                    {"AR0200LM", 1, "AR0200LM.bmp"},
                                    {"AR0200SR", 1, "AR0200SR.bmp"}}) {
      std::vector<uint8_t> bytes = ReadFile(std::string(VORTAN_BENCH_RESOURCES) + "/" + file);
      CResource* r = dimmFindResource(CResRef(name), type, true);
      if (r != nullptr) dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, true);
    }
    game = std::make_unique<CMerGame>();
  }
};

// Built on the first call and kept until the process ends, since nothing deletes it. Whichever
// benchmark runs first pays for the build, outside its timed loop.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

void BM_SetUpFromResource(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    {
      // Set-up and the area's release together: what a load costs.
      CGameArea area(0);
      area.m_resRef = "AR0200";
      benchmark::DoNotOptimize(area.SetUpFromResource(w.image.data(), uint32_t(w.image.size()), 0));
    }
    // The area was destroyed at the closing brace above, so its release is timed. The list and the
    // registry are emptied off the clock, so that entries do not pile up from one iteration to the
    // next.
    state.PauseTiming();
    w.game->m_controlledCreatures.RemoveAll();
    CObjectRegistry::Reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.image.size()));
}
BENCHMARK(BM_SetUpFromResource);

void BM_ValidateImage(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    CAreaFileImage image;
    std::string section;
    benchmark::DoNotOptimize(image.Validate(w.image.data(), w.image.size(), section));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.image.size()));
}
BENCHMARK(BM_ValidateImage);

void BM_MemcpyImage(benchmark::State& state) {
  World& w = TheWorld();
  std::vector<uint8_t> copy(w.image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), w.image.data(), w.image.size());
    // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.image.size()));
}
BENCHMARK(BM_MemcpyImage);

}  // namespace
