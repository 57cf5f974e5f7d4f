// Character generation's spell catalogues over full books (9 levels of 50 wizard spells, 7 of 50 priest spells), against the bare resource look-ups of the same names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "creature/GameSprite.h"
#include "framework/app/Startup.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"

namespace {

constexpr int32_t kSpellType = 1006;

// The generator's catalogue spells as resident resources, a game for the
// rules, and a mage to build the books for.
struct Catalogue {
  std::unique_ptr<CMerGame> game;
  CScreenCreateChar screen;
  CGameSprite creature;
  std::vector<std::vector<uint8_t>> images;
  std::vector<CResRef> names;
  Catalogue() {
    namespace fs = std::filesystem;
    LuaStartup();
    const fs::path dir = fs::temp_directory_path() / ("vortan-catalogue-bench-" + std::to_string(getpid()));
    const std::string command =
        "python3 '" + std::string(VORTAN_BENCH_GEN) + "' spell-catalogue '" + dir.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      names.emplace_back(e.path().stem().string().c_str());
    }
    fs::remove_all(dir);
    for (size_t i = 0; i < images.size(); ++i)
      dimmAttachData(dimmFindResource(names[i], kSpellType, true), images[i].data(), uint32_t(images[i].size()),
                     false, true);
    game = std::make_unique<CMerGame>();
    vortan::ScreenBaseLinks links;
    links.game = game.get();
    vortan::SetScreenBaseLinks(links);
    creature.m_liveTypeAI.m_Class = 1;
  }
};

Catalogue& Shared() {
  static Catalogue* c = new Catalogue;
  return *c;
}

void BM_BuildSpellCatalogues(benchmark::State& state) {
  Catalogue& c = Shared();
  for (auto _ : state) c.screen.BuildSpellCatalogues(c.creature);
  lua_State* L = vortan::LuaState();
  lua_getglobal(L, "mageSpells");
  lua_rawgeti(L, -1, 9);
  size_t entries = 0;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    ++entries;
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  state.counters["level9"] = double(entries);
}
BENCHMARK(BM_BuildSpellCatalogues)->Unit(benchmark::kMicrosecond);

// The baseline: each catalogue name made and its resource demanded once,
// the part of the work no catalogue can skip.
void BM_BareSpellLookups(benchmark::State& state) {
  Catalogue& c = Shared();
  for (auto _ : state) {
    size_t bytes = 0;
    for (int priest = 0; priest < 2; ++priest)
      for (int32_t level = 1; level <= (priest ? 7 : 9); ++level)
        for (uint32_t n = 0; n < 50; ++n) {
          CResourceHolder<kSpellType> holder;
          holder.SetResRef(priest ? CGameRules::GetPriestSpellResRef(level, n)
                                  : CGameRules::GetWizardSpellResRef(level, n));
          if (holder.GetData() != nullptr) bytes += holder.GetDataSize();
        }
    benchmark::DoNotOptimize(bytes);
  }
  benchmark::DoNotOptimize(c.names.size());
}
BENCHMARK(BM_BareSpellLookups)->Unit(benchmark::kMicrosecond);

}  // namespace

