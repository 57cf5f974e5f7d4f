// Saving and loading the demo's new game, against copying the same save files there and back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../DemoInstall.h"
#include "framework/app/Startup.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"

namespace {

namespace fs = std::filesystem;

// The demo installation written by the fixture generator and mounted, a
// new game started and placed.
struct DemoGame {
  fs::path dir;
  std::unique_ptr<CMerGame> game;
  fs::path save, copy;
  DemoGame() {
    if (!vortan::bench::MountDemoInstallation(dir, "save-load", VORTAN_BENCH_GEN)) std::abort();
    game = std::make_unique<CMerGame>();
    game->NewGame(0, 0);
    game->PlacePartyAtStart(0);
    game->m_saveName = "bench";
    save = dimmResolvedPath(game->GetCurrentSavePath().GetString());
    copy = dir / "copy";
    fs::create_directories(copy);
  }
  ~DemoGame() { fs::remove_all(dir); }
};

DemoGame& TheGame() {
  static DemoGame* demo = new DemoGame();
  return *demo;
}

void BM_SaveAndLoadTheDemoGame(benchmark::State& state) {
  DemoGame& d = TheGame();
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.game->SaveGame(0, 0, 0, 0));
    benchmark::DoNotOptimize(d.game->LoadGame(0, 0));
  }
}
BENCHMARK(BM_SaveAndLoadTheDemoGame)->Unit(benchmark::kMillisecond);

// The floor: the save's own files copied out and back.
void BM_CopyTheSaveFiles(benchmark::State& state) {
  DemoGame& d = TheGame();
  d.game->SaveGame(0, 0, 0, 0);
  for (auto _ : state) {
    for (const auto& e : fs::directory_iterator(d.save))
      fs::copy_file(e.path(), d.copy / e.path().filename(), fs::copy_options::overwrite_existing);
    for (const auto& e : fs::directory_iterator(d.copy))
      fs::copy_file(e.path(), d.save / e.path().filename(), fs::copy_options::overwrite_existing);
  }
}
BENCHMARK(BM_CopyTheSaveFiles)->Unit(benchmark::kMillisecond);

}  // namespace
