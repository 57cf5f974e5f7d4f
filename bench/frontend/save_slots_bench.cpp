// The load screen's refresh over 200 save folders, against the listing and the slot-record reads alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/app/Startup.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace {

namespace fs = std::filesystem;

// A user folder of 200 saves, each a header-only game file and a small
// screenshot, the Lua state open and a load screen linked to the game.
struct Saves {
  fs::path dir;
  std::unique_ptr<CMerGame> game;
  CScreenLoad load;
  Saves() {
    char base[] = "/tmp/vortan-bench-saves-XXXXXX";
    if (mkdtemp(base) == nullptr) std::abort();
    dir = base;
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    LuaStartup();
    vortan::ComputeRoots("App");
    const fs::path root = dir / "docs" / "App" / "save";
    for (int i = 1; i <= 200; ++i) {
      char name[32];
      snprintf(name, sizeof name, "%09d-Save %d", i, i);
      fs::create_directories(root / name);
      std::ofstream(root / name / "VORTAN.gam", std::ios::binary) << "GAMEV2.0";
      std::ofstream(root / name / "Vortan.BMP", std::ios::binary) << std::string(4096, 'x');
    }
    game = std::make_unique<CMerGame>();
    vortan::ScreenBaseLinks links;
    links.game = game.get();
    vortan::SetScreenBaseLinks(links);
  }
  ~Saves() { fs::remove_all(dir); }
};

Saves& TheSaves() {
  static Saves* saves = new Saves();
  return *saves;
}

void BM_RefreshGameSlots(benchmark::State& state) {
  Saves& s = TheSaves();
  for (auto _ : state) {
    s.load.RefreshGameSlots();
    benchmark::DoNotOptimize(s.load.m_nGameSlots);
  }
  if (s.load.m_nGameSlots != 200) state.SkipWithError("the listing lost saves");
}
BENCHMARK(BM_RefreshGameSlots)->Unit(benchmark::kMillisecond);

// The baseline: the game object's listing and a slot record read for each
// listed folder, without the screen's table.
void BM_ListingAndSlotReads(benchmark::State& state) {
  Saves& s = TheSaves();
  const CString root = s.game->GetSaveFolder(0);
  for (auto _ : state) {
    int32_t read = 0;
    for (const CString& name : s.game->ListSaveGames(false, false, false, true, false, false))
      read += s.game->BuildSaveSlotInfo(name, root + "/" + name, false) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ListingAndSlotReads)->Unit(benchmark::kMillisecond);

}  // namespace
