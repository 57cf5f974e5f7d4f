// Fuzzes the item comparison and the loot export over a creature, held item and ground piles made from the input: item files with random flags, types, abilities and counts.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "ui/exports/ItemComparison.h"
#include "ui/exports/LootTable.h"

namespace {

// Bytes taken in order; zeros once they run out.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
};

constexpr size_t kItemSize = 0x72 + 56 * 3 + 48 * 3;
constexpr int kItems = 6;

// An item file: a valid header whose type, flags, stack size and ability
// records come from the input, sometimes cut short.
void WriteItem(Input& in, uint8_t* out, uint32_t& size) {
  std::memset(out, 0, kItemSize);
  std::memcpy(out, "ITM V1  ", 8);
  const auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  const auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  const uint8_t types[] = {5, 11, 12, 14, 15, 18, 20, 27, 31, 2, 9, 35};
  put32(0x18, in.U32());                        // flags (two-handed, movable, cursed ...)
  put16(0x1C, types[in.U8() % sizeof types]);   // type
  put16(0x38, in.U8() % 3 ? 1 : in.U16());       // stack size
  const uint16_t abilities = in.U8() % 4;
  put32(0x64, 0x72);                             // abilities
  put16(0x68, abilities);
  put32(0x6A, 0x72 + 56 * 3);                    // effects
  for (uint16_t a = 0; a < abilities; ++a) {
    uint8_t* r = out + 0x72 + 56 * a;
    r[0] = in.U8() % 5;                          // kind
    r[1] = in.U8() & 3;                          // identify word
    r[2] = 1 + in.U8() % 4;                      // location
    r[0x16] = in.U8();
    r[0x18] = in.U8() % 4;
    put16(0x1A + (r - out), in.U16());
    put16(0x1E + (r - out), in.U8() % 2);        // effect count
    put16(0x20 + (r - out), a);                  // first effect
    put16(0x22 + (r - out), in.U16());           // charges
  }
  for (int e = 0; e < 3; ++e) {
    uint8_t* r = out + 0x72 + 56 * 3 + 48 * e;
    put16(size_t(r - out), in.U8() % 2 ? 147 : in.U16() % 400);
    r[2] = in.U8();
  }
  size = uint32_t(in.U8() % 5 == 0 ? in.U16() % kItemSize : kItemSize);
}

struct World {
  CMerGame game;
  std::unique_ptr<CGameArea> area;
  World() {
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "FZAREA";
    area->SetAreaSize(640, 480);
    for (int32_t cy = 0; cy < area->m_searchMap.m_nHeight; ++cy)
      for (int32_t cx = 0; cx < area->m_searchMap.m_nWidth; ++cx) area->m_searchMap.SetTerrainValue(cx, cy, 1);
    area->m_pGame = &game;
    area->m_bAreaLoaded = 1;
    game.m_gameAreas[0] = area.get();
    game.SetVisibleAreaIndex(0);
    game.m_rules.Table(RuleTable::ITEMTYPE).LoadText("2DA V1.0\n-1\n SLOT\n");
    game.m_rules.Table(RuleTable::STATVAL).LoadText("2DA V1.0\n0.5\n VALUE\nDAMAGE_MIN 2\nDAMAGE_MAX 3\n");
    const_cast<CIdsList&>(game.m_rules.Ids(RuleIds::STATS)).LoadText("IDS V1.0\n1 MAXHITPOINTS\n2 ARMORCLASS\n", true);
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    vortan::SetLuaState(s, lua_close);
    return s;
  }();
  return L;
}

CResRef ItemName(Input& in) {
  // The last has no file.
  return CResRef(("FZLOOT" + std::to_string(in.U8() % (kItems + 1))).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  World& w = TheWorld();
  static uint8_t files[kItems][kItemSize];
  for (int i = 0; i < kItems; ++i) {
    uint32_t length = 0;
    WriteItem(in, files[i], length);
    CResource* r = dimmFindResource(CResRef(("FZLOOT" + std::to_string(i)).c_str()), 1005, true);
    dimmAttachData(r, files[i], length, false, true);
  }
  lua_State* L = State();
  const uint8_t mode = in.U8();
  luaL_dostring(L, mode & 1 ? "tempStats = {}" : "tempStats = nil");
  luaL_dostring(L, mode & 2 ? "loot = {}" : "loot = 7");
  vortan::SetEngineMode(mode & 4 ? 2 : 0);

  // A fresh registry each run (every object of the last one is gone): its
  // tags are never handed out twice, so over a long run they would run out
  // and nothing more would be registered.
  CObjectRegistry::ResetStatics();
  const int32_t before = CObjectRegistry::Count();
  auto* creature = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, creature);
  creature->m_id = id;
  creature->m_bDeleteOnRemove = 0;
  for (int k = 0; k < 7; ++k) creature->m_baseStats.SetU8(0x238 + k, uint8_t(3 + in.U8() % 16));
  creature->m_baseStats.SetU16(CCreatureFileHeader::kMaxHitPoints, uint16_t(1 + in.U8()));
  creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(1 + in.U8()));
  for (int k = in.U8() % 8; k > 0; --k) {
    const uint8_t slot = in.U8() % CGameSprite::kSlotCount;
    if (slot == CGameSprite::kSlotFist) continue;
    creature->m_equipment[slot].reset(new CItemInstance(ItemName(in), in.U16(), 0, 0, 0, in.U8() & 0xF));
  }
  creature->SyncItemFields();
  creature->m_nSightRadius = in.U8() % 20;
  creature->AddToArea(w.area.get(), {int32_t(in.U16() % 640), int32_t(in.U16() % 480)}, 0, 0);
  if (in.U8() & 1) w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = id, w.game.m_nPartySize = 1;

  for (int k = in.U8() % 4; k > 0; --k) {
    auto* pile = new CGameContainer();
    int32_t pileId = -1;
    CObjectRegistry::Add(pileId, pile);
    if (pileId == -1) {
      // A pile the registry refuses has no owner: the program's own pile
      // makers delete it the same way.
      delete pile;
      continue;
    }
    pile->m_id = pileId;
    pile->m_containerType = uint16_t(in.U8() % 6);
    for (int i = in.U8() % 12; i > 0; --i)
      pile->m_items.emplace_back(in.U8() % 5 ? new CItemInstance(ItemName(in), in.U16(), 0, 0, 0, in.U8()) : nullptr);
    const int32_t x = int32_t(in.U16() % 640), y = int32_t(in.U16() % 480);
    pile->m_bounds = CRect(x - 10, y - 10, x + 10, y + 10);
    pile->AddToArea(w.area.get(), {x, y}, 0, 1);
  }
  w.area->SortObjectsByY();

  vortan::InventoryCursor().SetCursorItem(
      in.U8() % 6 ? std::make_unique<CItemInstance>(ItemName(in), in.U16(), in.U16(), 0, 0, in.U8() & 0xF) : nullptr);
  const int top = lua_gettop(L);
  for (int k = 1 + in.U8() % 3; k > 0; --k) {
    float score = 0;
    const int32_t slot = int32_t(in.U8() % 41) - 1;
    const int32_t registered = CObjectRegistry::Count();
    vortan::ExportCombatStats(*creature, score, slot);
    if (CObjectRegistry::Count() != registered || lua_gettop(L) != top) std::abort();  // no copy left registered
  }
  const int32_t withPiles = CObjectRegistry::Count();
  vortan::ExportLootTable(*creature);
  if (lua_gettop(L) != top) std::abort();
  if (CObjectRegistry::Count() != withPiles) std::abort();  // no copy left registered
  if (creature->m_nQuickLootPage < 0 || creature->m_quickLoot.size() > 48) std::abort();

  // Tear down: the piles leave with their area's objects, the creature by hand.
  vortan::InventoryCursor().SetCursorItem(nullptr);
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
  creature->RemoveFromArea();
  CObjectRegistry::Remove(id);
  delete creature;
  w.area->SortObjectsByY();
  for (POSITION p = w.area->m_layers[1].GetHeadPosition(); p != nullptr;) {
    const int32_t pileId = w.area->m_layers[1].GetNext(p);
    if (CAreaObject* o = vortan::ResolveObject(pileId)) o->RemoveFromArea();
  }
  w.area->SortObjectsByY();
  if (CObjectRegistry::Count() != before) std::abort();
  return 0;
}
