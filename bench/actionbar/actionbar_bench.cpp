// The action bar's fill of its twelve buttons and tooltips for a caster of 40 spells, against building the full button lists it avoids.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ingame/actionbar/MerActionBar.h"

namespace {

constexpr int kSpells = 40;
constexpr int32_t kTypeSpl = 1006;

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A wizard spell of one ability cast from the spell list.
std::vector<uint8_t> Spell(const char* icon) {
  std::vector<uint8_t> b(0x72 + 40, 0);
  std::memcpy(b.data(), "SPL V1  ", 8);
  Put(b, 0x08, 700, 4);
  Put(b, 0x1C, 1, 2);                      // wizard
  std::memcpy(&b[0x3A], icon, std::min<size_t>(8, std::strlen(icon)));
  Put(b, 0x64, 0x72, 4), Put(b, 0x68, 1, 2), Put(b, 0x6A, 0x72 + 40, 4);
  b[0x72 + 2] = 2;                         // location: the spell list
  std::memcpy(&b[0x72 + 4], icon, std::min<size_t>(8, std::strlen(icon)));
  Put(b, 0x72 + 0x10, 1, 2);
  return b;
}

// The menus' globals the fill writes and asks: the twelve tooltips are
// part of every fill, as in the program.
void OpenMenuLua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "actionBarTooltip = {} function keyExists(name, n) return 0 end");
  vortan::SetLuaState(L, [](lua_State* s) { lua_close(s); });
}

struct Caster {
  Caster() {
    OpenMenuLua();
    game.SetButtonArray(std::make_unique<CMerActionBar>());
    int32_t id = -1;
    CObjectRegistry::Add(id, &c);
    c.m_id = id;
    c.m_liveTypeAI.m_Class = 1;
    c.SetWizardSpellSlots(0, kSpells);
    for (int i = 0; i < kSpells; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "BNSP%02d", i);
      spells.push_back(Spell(name));
      if (CResource* r = dimmFindResource(CResRef(name), kTypeSpl, true))
        dimmAttachData(r, spells.back().data(), uint32_t(spells.back().size()), false, true);
      CCreatureFileMemorizedSpell m;
      CResRef(name).CopyTo(m.m_spell);
      m.m_flags = 1;
      c.m_memorizationWizard[0]->m_spells.push_back(m);
    }
    game.SelectMember(c);
    game.UpdateActionBarForSelection();
  }
  ~Caster() {
    game.UnselectAll();
    CObjectRegistry::Remove(c.m_id);
  }
  CMerGame game;
  CGameSprite c;
  std::vector<std::vector<uint8_t>> spells;
};

Caster& World() {
  static Caster* w = new Caster();
  return *w;
}

// Both sides only mean something while the caster's 40 spells are read as
// castable from its list (a spell the reader refuses would leave both walks
// over an empty list) and the fill writes its tooltips.
bool CasterReady(benchmark::State& state, Caster& w) {
  const size_t castable = w.c.GetSpellButtonList(2, false)->size();
  if (castable != size_t(kSpells)) {
    state.SkipWithError("the caster's spells are not castable from its list");
    return false;
  }
  w.game.GetButtonArray().UpdateButtons();
  lua_State* L = vortan::LuaState();
  lua_getglobal(L, "actionBarTooltip");
  lua_rawgeti(L, -1, 6);
  const bool written = lua_isstring(L, -1) != 0;
  lua_pop(L, 2);
  if (!written) state.SkipWithError("the fill wrote no tooltips");
  return written;
}

void BM_UpdateButtons(benchmark::State& state) {
  Caster& w = World();
  if (!CasterReady(state, w)) return;
  for (auto _ : state) {
    w.game.GetButtonArray().UpdateButtons();
    benchmark::DoNotOptimize(w.game.GetButtonArray().m_buttons[3].nCount);
  }
}
BENCHMARK(BM_UpdateButtons);

// The baseline: the full spell, item and innate lists a fill would build
// without its first-entry tests.
void BM_FullButtonLists(benchmark::State& state) {
  Caster& w = World();
  if (!CasterReady(state, w)) return;
  for (auto _ : state) {
    auto spells = w.c.GetSpellButtonList(2, false);
    auto items = w.c.GetSpellButtonList(3, false);
    auto innate = w.c.GetSpellButtonList(4, false);
    benchmark::DoNotOptimize(spells.get());
    benchmark::DoNotOptimize(items.get());
    benchmark::DoNotOptimize(innate.get());
  }
}
BENCHMARK(BM_FullButtonLists);

}  // namespace

BENCHMARK_MAIN();
