// The inventory's move of a sword from the backpack into a weapon slot and back, with the six portraits tinted for it, against the same exchanges of the game alone.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "screens/ingame/inventory/ScreenInventory.h"

namespace {

constexpr int kMembers = 6;
constexpr int32_t kBackpack = 18, kWeapon = 35;

// A movable one-handed sword with one melee ability.
std::vector<uint8_t> Sword() {
  std::vector<uint8_t> b(0x72 + 56, 0);
  std::memcpy(b.data(), "ITM V1  ", 8);
  auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  put32(0x18, 0x4);
  put16(0x1C, 20);
  put16(0x38, 1);
  put32(0x64, 0x72), put16(0x68, 1), put32(0x6A, 0x72 + 56);
  b[0x72] = 1, b[0x72 + 2] = 1, b[0x72 + 0x16] = 8, b[0x72 + 0x18] = 1;
  return b;
}

struct Party {
  CMerGame game;
  std::unique_ptr<CGameArea> area;
  CGameSprite members[kMembers];
  std::vector<uint8_t> sword = Sword();
  lua_State* L = nullptr;
  Party() {
    L = luaL_newstate();
    luaL_openlibs(L);
    vortan::SetLuaState(L, nullptr);
    luaL_dostring(L, "function resetStatsDisplay() end tempStats = {}");
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "BNAREA";
    area->SetAreaSize(640, 480);
    area->m_pGame = &game;
    area->m_bAreaLoaded = 1;
    game.m_gameAreas[0] = area.get();
    game.SetVisibleAreaIndex(0);
    game.m_rules.Table(RuleTable::ITEMTYPE).LoadText("2DA V1.0\n-1\n SLOT\n");
    game.m_rules.Table(RuleTable::STATVAL).LoadText("2DA V1.0\n0\n VALUE\nDAMAGE_MIN 2\nDAMAGE_MAX 3\n");
    CResource* r = dimmFindResource(CResRef("BNSWORD"), 1005, true);
    dimmAttachData(r, sword.data(), uint32_t(sword.size()), false, true);
    for (int m = 0; m < kMembers; ++m) {
      CGameSprite& c = members[m];
      int32_t id = -1;
      CObjectRegistry::Add(id, &c);
      c.m_id = id;
      c.m_bDeleteOnRemove = 0;
      for (int k = 0; k < 7; ++k) c.m_baseStats.SetU8(0x238 + k, 16);
      c.AddToArea(area.get(), {100 + 20 * m, 100}, 0, 0);
      game.m_characterSlots[m] = game.m_portraitOrder[m] = id;
    }
    game.m_nPartySize = kMembers;
    members[0].m_equipment[kBackpack] = std::make_unique<CItemInstance>(CResRef("BNSWORD"), 0, 0, 0, 0, 1);
    members[0].SyncItemFields();
  }
};

Party& ThePartyOnce() {
  static Party* p = new Party;  // lives for the whole run
  return *p;
}

// Backpack to weapon slot and back through the screen: each pick-up tints
// the six portraits for the sword (the item comparison of every member).
void BM_SwapSlotBackpackToWeaponWithTints(benchmark::State& state) {
  Party& p = ThePartyOnce();
  CScreenInventory screen;
  screen.SetSelectedPartySlot(0);
  for (auto _ : state) {
    screen.SwapSlot(30, 1, 0xFFFF, 0);  // pick up from the backpack
    screen.SwapSlot(1, 1, 0xFFFF, 0);   // into the first weapon slot
    screen.SwapSlot(1, 1, 0xFFFF, 0);   // pick up again
    screen.SwapSlot(30, 1, 0xFFFF, 0);  // back into the backpack
    p.game.m_deferredItems.clear();
  }
  if (p.members[0].m_equipment[kBackpack] == nullptr) state.SkipWithError("the sword did not come back");
}
// Each tint copies the six members through the object registry, whose IDs
// are never handed out twice in a run: a fixed count of rounds keeps three
// repetitions well inside them.
BENCHMARK(BM_SwapSlotBackpackToWeaponWithTints)->Iterations(500);

// The game's four exchanges alone.
void BM_GameSwapsAlone(benchmark::State& state) {
  Party& p = ThePartyOnce();
  CItemInstance* hand = nullptr;
  uint32_t strref = 0;
  for (auto _ : state) {
    p.game.SwapInventorySlotItem(0, hand, kBackpack, strref, 0xFFFF, 0, 0, 0);
    p.game.SwapEquipmentSlotItem(0, kWeapon, hand, strref, 0xFFFF, 0, nullptr);
    p.game.SwapEquipmentSlotItem(0, kWeapon, hand, strref, 0xFFFF, 0, nullptr);
    p.game.SwapInventorySlotItem(0, hand, kBackpack, strref, 0xFFFF, 0, 0, 0);
    p.game.m_deferredItems.clear();
  }
  if (p.members[0].m_equipment[kBackpack] == nullptr) state.SkipWithError("the sword did not come back");
}
BENCHMARK(BM_GameSwapsAlone);

}  // namespace

BENCHMARK_MAIN();
