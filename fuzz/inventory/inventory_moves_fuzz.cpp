// Fuzzes the inventory's item moves: slots, portraits, counts and leaving the screen, over a party and items made from the input; items and the held item are conserved, gold as party gold.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
#include "screens/ingame/inventory/ScreenInventory.h"

namespace {

// Bytes taken in order; zeros once they run out.
struct Input {
  const uint8_t* p;
  size_t n;
  // The pointer moves only while n is above zero, so it never passes the end of the input.
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
};

// A header of 0x72 bytes and room for two 56-byte ability records, the most WriteItem makes: 114 +
// 112 = 226 bytes.
constexpr size_t kItemSize = 0x72 + 56 * 2;
// Indexes 0 to 4 are the items shaped by the input; index kItems itself is the gold, so loops and
// arrays over the files cover kItems + 1.
constexpr int kItems = 5;
constexpr int kMembers = 3;

// An item file of a type the doll, quivers and quick slots take, with
// movable and other flags, a stack size and abilities from the input. The
// last name is the party's gold.
void WriteItem(Input& in, uint8_t* out, bool gold) {
  // The buffers are reused from run to run, so ability bytes of an earlier input must be wiped
  // before the new ones are written.
  std::memset(out, 0, kItemSize);
  std::memcpy(out, "ITM V1  ", 8);
  // Values are stored byte by byte, low byte first, which also works at offsets that are not
  // aligned, such as the 32-bit value at 0x6A.
  const auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  const auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  const uint8_t types[] = {1, 2, 5, 9, 10, 12, 14, 15, 16, 20, 31, 0};
  put32(0x18, gold ? 0x4 : (in.U8() % 4 ? 0x4 : 0) | (in.U8() & 0x3));
  put16(0x1C, gold ? 0 : types[in.U8() % sizeof types]);
  // A non-gold item gets a stack size of 1, or 2 to 61: bytes 6 and 65 give 2 + 5 = 7.
  put16(0x38, gold ? 50000 : (in.U8() % 2 ? 1 : uint16_t(2 + in.U8() % 60)));
  const uint16_t abilities = gold ? 0 : in.U8() % 3;
  put32(0x64, 0x72);
  put16(0x68, abilities);
  put32(0x6A, kItemSize);
  for (uint16_t a = 0; a < abilities; ++a) {
    uint8_t* r = out + 0x72 + 56 * a;
    r[0] = in.U8() % 5;          // kind
    r[2] = 1 + in.U8() % 3;      // location
    r[0x10] = in.U8() % 4;       // launcher kind
  }
}

// Index kItems must give the same name that Count tests for, or gold would be tallied as ordinary
// items.
CResRef ItemName(int i) { return i == kItems ? CResRef("MISC07") : CResRef(("FZMOVE" + std::to_string(i)).c_str()); }

// The area is owned here while the game holds only a plain pointer to it, so both have to live
// equally long.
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
  }
};

// Built on first use and never freed, so it carries over from one run to the next; each run must
// therefore take out what it put into the game and the area.
World& TheWorld() {
  static World* w = new World;
  return *w;
}

void State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    vortan::SetLuaState(s, lua_close);
    luaL_dostring(s, "function resetStatsDisplay() end");
    return s;
  }();
  (void)L;
}

struct Totals {
  int64_t items = 0;  // every item but gold, a stack by its count
  int64_t gold = 0;   // gold items by their count, and the party's gold
};

// A stackable item adds its count and any other item adds 1, so splitting a stack of 12 into 5 and
// 7 still gives 12. Gold goes by its count into the same sum as the party's gold, so turning a
// gold item into party gold leaves that sum unchanged.
void Count(CItemInstance* item, Totals& t) {
  if (item == nullptr) return;
  if (item->GetResRef() == CResRef("MISC07"))
    t.gold += item->GetUsageCount(0);
  else
    t.items += item->GetMaxStackable() > 1 ? item->GetUsageCount(0) : 1;
}

// Adds up every place where a move may leave an item: the members' slots, the containers lying in
// the area, the held item and the party's gold. An item missing from all of these shows up as a
// loss, one reachable twice as a gain.
Totals Tally(World& w, CGameSprite* const* members, CScreenInventory& screen) {
  Totals t;
  for (int m = 0; m < kMembers; ++m)
    for (int s = 0; s < CGameSprite::kSlotCount; ++s)
      if (s != CGameSprite::kSlotFist) Count(members[m]->m_equipment[s].get(), t);
  // A pile may stand in either list, so both are read; the cast passes over creatures, whose items
  // were counted above.
  for (CObjectIdList* list : {&w.area->m_layers[1], &w.area->m_pendingAdd[1]})
    for (POSITION p = list->GetHeadPosition(); p != nullptr;)
      if (auto* pile = dynamic_cast<CGameContainer*>(vortan::ResolveObject(list->GetNext(p))))
        for (auto& item : pile->m_items) Count(item.get(), t);
  Count(screen.m_pHeldItem, t);
  t.gold += w.game.m_nPartyGold;
  return t;
}

}  // namespace

// Each run writes the item files, builds three members with random equipment and perhaps a held
// item, then takes the starting tally. Every step performs one screen operation and compares a new
// tally with that start, so the first move to lose or duplicate something aborts. The teardown
// then has to bring the object registry back to its initial count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  World& w = TheWorld();
  State();
  // Static storage keeps the bytes given to dimmAttachData at a valid address after the run
  // returns.
  static uint8_t files[kItems + 1][kItemSize];
  for (int i = 0; i <= kItems; ++i) {
    WriteItem(in, files[i], i == kItems);
    CResource* r = dimmFindResource(ItemName(i), 1005, true);
    dimmAttachData(r, files[i], kItemSize, false, true);
  }
  const int32_t before = CObjectRegistry::Count();
  auto screen = std::make_unique<CScreenInventory>();
  CGameSprite* members[kMembers] = {};
  int32_t ids[kMembers] = {};
  for (int m = 0; m < kMembers; ++m) {
    auto* c = new CGameSprite();
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    // The teardown deletes the members itself after taking them out of the area, so their removal
    // must not delete them as well.
    c->m_bDeleteOnRemove = 0;
    for (int k = 0; k < 7; ++k) c->m_baseStats.SetU8(0x238 + k, 18);
    // Up to nine draws; a slot drawn twice keeps only the later item, and a draw of the fist slot
    // is used up without effect.
    for (int k = in.U8() % 10; k > 0; --k) {
      const uint8_t slot = in.U8() % CGameSprite::kSlotCount;
      if (slot == CGameSprite::kSlotFist) continue;
      c->m_equipment[slot].reset(new CItemInstance(ItemName(in.U8() % (kItems + 1)), uint16_t(1 + in.U8() % 70), 0,
                                                   0, 0, in.U8() & 0x3));
    }
    c->SyncItemFields();
    c->AddToArea(w.area.get(), {int32_t(in.U16() % 640), int32_t(in.U16() % 480)}, 0, 0);
    if (in.U8() % 8 == 0) c->GetLiveStats().m_nState |= 0x800;
    members[m] = c;
    ids[m] = id;
    w.game.m_characterSlots[m] = w.game.m_portraitOrder[m] = id;
  }
  w.game.m_nPartySize = kMembers;
  w.game.m_nPartyGold = in.U8();
  if (in.U8() % 2) {
    screen->SetCursorItem(std::make_unique<CItemInstance>(ItemName(in.U8() % (kItems + 1)),
                                                          uint16_t(1 + in.U8() % 70), 0, 0, 0, in.U8() & 0x3));
    screen->m_nHeldOwner = int32_t(in.U8() % (kMembers + 1)) - 1;
    // Without an owner there is no origin slot either, so both are -1.
    screen->m_nHeldFromSlot = screen->m_nHeldOwner == -1 ? -1 : in.U8() % 76;
  }

  Totals start = Tally(w, members, *screen);
  // Stopping at the end of the input avoids steps made of nothing but zeros.
  for (int step = 0; step < 24 && in.n > 0; ++step) {
    const uint8_t op = in.U8() % 8;
    // Gives -1 to 3 for a party of 0 to 2, so one value beyond each end is tried too.
    screen->SetSelectedPartySlot(int16_t(int32_t(in.U8() % (kMembers + 2)) - 1));
    if (op < 5) {
      // Slots run from -4 to 79, which includes negative numbers.
      const int32_t slot = int32_t(in.U8() % 84) - 4;
      // One byte value in three leads to an explicit count of 0 to 79, zero included; otherwise
      // 0xFFFF is passed.
      const int32_t count = in.U8() % 3 == 0 ? int32_t(in.U8() % 80) : 0xFFFF;
      screen->SwapSlot(slot, in.U8() & 1, count, in.U8() & 1);
    } else if (op < 7) {
      screen->SwapWithPortrait(int32_t(in.U8() % (kMembers + 4)) - 2, in.U8() & 1);
    } else {
      screen->ReturnHeldItem();
      if (screen->m_pHeldItem != nullptr || screen->m_nHeldOwner != -1) std::abort();
    }
    const Totals now = Tally(w, members, *screen);
    // Items and gold are compared separately, so a loss in one cannot be hidden by a gain in the
    // other.
    if (now.items != start.items || now.gold != start.gold) std::abort();
    if (screen->m_pHeldItem == nullptr && screen->m_nHeldOwner != -1 && op < 7) {
      // The origin is recorded only with something held.
      std::abort();
    }
  }

  // Tear down: the piles leave with their area's objects, the members by hand.
  screen.reset();
  for (int m = 0; m < kMembers; ++m) {
    w.game.m_characterSlots[m] = w.game.m_portraitOrder[m] = -1;
    members[m]->RemoveFromArea();
    CObjectRegistry::Remove(ids[m]);
    delete members[m];
  }
  w.game.m_nPartySize = 0;
  w.game.m_deferredItems.clear();
  // The loop below walks only m_layers[1], while Tally also reads m_pendingAdd[1], so this comes
  // before it.
  w.area->SortObjectsByY();
  for (POSITION p = w.area->m_layers[1].GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on before the pile is removed, so the walk does not depend on the entry
    // being taken out.
    const int32_t pileId = w.area->m_layers[1].GetNext(p);
    if (CAreaObject* o = vortan::ResolveObject(pileId)) o->RemoveFromArea();
  }
  w.area->SortObjectsByY();
  if (CObjectRegistry::Count() != before) std::abort();
  // Every run adds objects: with none left, the counters start again so
  // that no run is refused an ID.
  if (CObjectRegistry::Count() == 0) CObjectRegistry::ResetStatics();
  return 0;
}
