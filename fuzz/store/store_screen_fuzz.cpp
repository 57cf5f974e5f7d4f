// Fuzzes the store screen's methods with rows and counts from the input (negative, huge, outside the lists) over a store, a bag and a party made from the input; counts stay within their rows' limits and totals within the u32 range.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CStoreData.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/store/Store_local.h"

namespace {

// Runs a store screen through up to 32 actions picked by the input, over a shop, a bag, four item
// files and three creatures also built from it. After each action CheckRows tests the amounts,
// prices and totals. The area, the game and the Lua state are made once and kept, so a run has to
// take its creatures and ground piles out again, and the object count at the end must equal the
// one at the start. Bytes past the end of the input read as 0, which lets the setup finish on any
// input.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t U8() { return n ? (--n, *p++) : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
  // A row or count: small ones mostly, then the extremes.
  int32_t Number() {
    // Half of the cases (3 to 5) give 0 to 11, case 0 gives 0 down to -255, and the other two
    // reach the ends of the 32-bit range. An exhausted input takes case 0 and yields 0.
    switch (U8() % 6) {
      case 0: return -int32_t(U8());
      case 1: return int32_t(U32());
      case 2: return INT32_MAX;
      default: return U8() % 12;
    }
  }
};

constexpr size_t kItemSize = 0x72;
// The party has two members; the creature loop below makes one more, which stays outside the
// party.
constexpr int kItems = 4, kMembers = 2;

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits of v are dropped,
// which Put32 relies on only for halves it has already split.
void Put16(uint8_t* out, size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); }
void Put32(uint8_t* out, size_t at, uint32_t v) { Put16(out, at, v & 0xFFFF), Put16(out, at + 2, v >> 16); }

CResRef ItemName(int i) { return CResRef(("FZSTO" + std::to_string(i)).c_str()); }

// Makes an item that is a header and nothing else, so both offsets at its end, 0x64 and 0x6A,
// point just past the last byte.
void WriteItem(Input& in, uint8_t* out) {
  std::memset(out, 0, kItemSize);
  std::memcpy(out, "ITM V1  ", 8);
  // The stores built below list 5, 20 and 36 as their types; 1 and 11 are outside that list, so
  // some items do not match it.
  const uint16_t types[] = {5, 20, 36, 1, 11};
  Put32(out, 0x18, 0x4 | (in.U8() & 0x1));  // movable, sometimes critical
  Put16(out, 0x1C, types[in.U8() % 5]);
  // One byte value in four leads to a full 32-bit price, which brings totals near or over the u32
  // limit; the others stay at 255 or less.
  Put32(out, 0x34, in.U8() % 4 == 0 ? in.U32() : in.U8());  // price
  Put16(out, 0x38, in.U8() % 2 ? 1 : uint16_t(2 + in.U8() % 60));
  Put16(out, 0x42, in.U8() % 3 == 0 ? 50 : 0);  // lore
  Put32(out, 0x64, 0x72);
  Put32(out, 0x6A, kItemSize);
}

// A STOR image: the header from the input and up to six sale entries.
std::vector<uint8_t> WriteStore(Input& in, bool bag) {
  const uint32_t sales = in.U8() % 7, types = 3;
  // Header, then 28 bytes per sale entry, then 4 per type. With two sales the types start 56 bytes
  // after the header and end at 68, where the drinks will begin.
  std::vector<uint8_t> b(CStoreData::kHeaderSize + 28 * sales + 4 * types, 0);
  std::memcpy(b.data(), "STORV1.0", 8);
  Put32(b.data(), 0x08, bag ? 5 : in.U8() % 6);
  Put32(b.data(), 0x10, in.U16());
  Put32(b.data(), 0x14, in.U8() * 2u);
  Put32(b.data(), 0x18, in.U8());
  Put32(b.data(), 0x1C, in.U8() % 20);
  Put16(b.data(), 0x20, in.U8() % 110);
  Put16(b.data(), 0x22, in.U8() % 4 == 0 ? in.U8() : 0);
  Put32(b.data(), 0x34, CStoreData::kHeaderSize);
  Put32(b.data(), 0x38, sales);
  Put32(b.data(), 0x2C, CStoreData::kHeaderSize + 28 * sales);
  Put32(b.data(), 0x30, types);
  for (uint32_t i = 0; i < sales; ++i) {
    uint8_t* e = b.data() + CStoreData::kHeaderSize + 28 * i;
    ItemName(in.U8() % kItems).CopyTo(e);
    Put16(e, 0x0A, in.U8() % 12);
    Put32(e, 0x10, in.U8() & 0x5);
    // The amount can be 0 or any 32-bit number, so the screen meets both empty and enormous
    // stocks.
    Put32(e, 0x14, in.U8() % 4 == 0 ? in.U32() : in.U8() % 30);
    Put32(e, 0x18, in.U8() % 5 == 0 ? 1 : 0);
  }
  uint8_t* t = b.data() + CStoreData::kHeaderSize + 28 * sales;
  Put32(t, 0, 5), Put32(t, 4, 20), Put32(t, 8, 36);
  // Drinks, cures and rooms for the service panels.
  const uint32_t drinks = in.U8() % 3, cures = in.U8() % 4;
  const size_t at = b.size();
  // Growing the vector may move its bytes, so t must not be used from here on; the writes below
  // take b.data() afresh.
  b.resize(at + 20 * drinks + 12 * cures, 0);
  // Cures follow the drinks directly: two drinks put them 40 bytes after at, none puts both tables
  // at the same offset.
  Put32(b.data(), 0x4C, uint32_t(at)), Put32(b.data(), 0x50, drinks);
  Put32(b.data(), 0x70, uint32_t(at + 20 * drinks)), Put32(b.data(), 0x74, cures);
  Put32(b.data(), 0x40, in.U8() % 4 == 0 ? in.U32() : in.U8());  // identify price
  Put32(b.data(), 0x5C, in.U8() & 0xF);
  // Four 32-bit prices fill 0x60 to 0x6F and stop right before the cures' offset at 0x70.
  for (int i = 0; i < 4; ++i) Put32(b.data(), 0x60 + 4 * uint32_t(i), in.U8() % 5 == 0 ? in.U32() : in.U8());
  for (uint32_t i = 0; i < drinks; ++i) {
    uint8_t* d = b.data() + at + 20 * i;
    Put32(d, 12, in.U8() % 4 == 0 ? in.U32() : in.U8());
    Put32(d, 16, in.U8());
  }
  const char* const spells[] = {"SPPR103", "SPPR504", "SPPR712", "SPPR212"};
  for (uint32_t i = 0; i < cures; ++i) {
    uint8_t* c = b.data() + at + 20 * drinks + 12 * i;
    // The name takes the first 8 bytes of the 12-byte entry and the price the last 4.
    CResRef(spells[in.U8() % 4]).CopyTo(c);
    Put32(c, 8, in.U8() % 4 == 0 ? in.U32() : in.U8());
  }
  return b;
}

struct World {
  CMerGame game;
  std::unique_ptr<CGameArea> area;
  World() {
    // The area is set up by hand and marked as loaded, with no area file behind it. World owns it;
    // the game holds a plain pointer.
    area = std::make_unique<CGameArea>(0);
    area->m_resRef = "FZAREA";
    area->SetAreaSize(640, 480);
    area->m_pGame = &game;
    area->m_bAreaLoaded = 1;
    game.m_gameAreas[0] = area.get();
    game.SetVisibleAreaIndex(0);
    game.m_rules.Table(RuleTable::ITEMTYPE).LoadText("2DA V1.0\n-1\n SLOT\n");
    // Starts from the links already set, so replacing the game leaves the others as they were.
    vortan::ScreenBaseLinks links = vortan::GetScreenBaseLinks();
    links.game = &game;
    vortan::SetScreenBaseLinks(links);
  }
};

World& TheWorld() {
  static World* w = new World;
  return *w;
}

// Creates the Lua state on the first call only and registers it with lua_close as its closing
// function; later calls do nothing.
void State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    luaL_openlibs(s);
    vortan::SetLuaState(s, lua_close);
    return s;
  }();
  (void)L;
}

// A member at 0 hit points dies on the state refresh that a cure asks for
// and drops what it carries into a new ground pile, as in a game; the
// run's piles leave the area with it.
void RemoveGroundPiles(CGameArea& area) {
  // The ids are gathered before anything is removed, because removing an object while walking
  // these lists could invalidate the position.
  std::vector<int32_t> ids;
  // A pile may sit in a layer or still wait among the pending additions, so both sets are
  // searched.
  for (CObjectIdList* lists : {area.m_layers, area.m_pendingAdd})
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (POSITION p = lists[k].GetHeadPosition(); p != nullptr;) ids.push_back(lists[k].GetNext(p));
  for (int32_t id : ids) {
    // An id may no longer resolve, and objects other than containers stay in the area.
    CAreaObject* o = vortan::ResolveObject(id);
    if (o != nullptr && o->GetObjectType() == CAreaObject::kTypeContainer) o->RemoveFromAreaAndDelete();
  }
}

// Holds after any action, whether it was accepted or refused: each row's amount is at least 1, and
// prices and totals stay within 4294967295 either side of zero.
void CheckRows(const CScreenStore& screen) {
  for (const auto* rows : {&screen.m_lStoreItems, &screen.m_lGroupItems})
    for (const CScreenStore::ItemRow& r : *rows) {
      if (r.amount < 1) std::abort();
      if (r.price > 0xFFFFFFFFll || r.price < -0xFFFFFFFFll) std::abort();
    }
  // A row with maxCount 0 may still show amount 1; with maxCount 7 the limit is 7. Group rows have
  // no upper check here.
  for (const CScreenStore::ItemRow& r : screen.m_lStoreItems)
    if (r.amount > std::max<uint32_t>(1, r.maxCount)) std::abort();
  // Two rows at 4294967295 each would add up to 8589934590, which fails this check, so bounded
  // prices alone do not bound the total.
  for (int64_t total : {screen.GetStoreCost(), screen.GetGroupCost()})
    if (total > 0xFFFFFFFFll || total < -0xFFFFFFFFll) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  World& w = TheWorld();
  State();
  static uint8_t files[kItems][kItemSize];
  for (int i = 0; i < kItems; ++i) {
    WriteItem(in, files[i]);
    dimmAttachData(dimmFindResource(ItemName(i), 1005, true), files[i], kItemSize, false, true);
  }
  static std::vector<uint8_t> shop, bag;
  // Assigning a new store may free the old bytes, so both resources are attached again below
  // before the screen opens them.
  shop = WriteStore(in, false);
  bag = WriteStore(in, true);
  dimmAttachData(dimmFindResource(CResRef("FZSHOP"), CStoreData::kResourceType, true), shop.data(),
                 uint32_t(shop.size()), false, true);
  dimmAttachData(dimmFindResource(CResRef("FZBAG"), CStoreData::kResourceType, true), bag.data(),
                 uint32_t(bag.size()), false, true);

  const int32_t before = CObjectRegistry::Count();
  std::vector<CGameSprite*> creatures;
  // Makes three creatures: 0 and 1 fill the party slots, and 2 is passed to OpenStore beside the
  // store's name.
  for (int m = 0; m <= kMembers; ++m) {
    auto* c = new CGameSprite();
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    c->m_bDeleteOnRemove = 0;
    c->m_liveTypeAI.m_Class = uint8_t(in.U8() % 16);
    c->GetLiveStats().m_thiefSkills26[3] = int16_t(in.U8());
    // Up to 17 items go into 16 slots, so a slot can be drawn twice; reset then deletes the item
    // it held.
    for (int k = in.U8() % 18; k > 0; --k)
      c->m_equipment[CScreenStore::kFirstBackpackSlot + in.U8() % 16].reset(
          new CItemInstance(ItemName(in.U8() % kItems), uint16_t(in.U8() % 70), 0, 0, 0, in.U8() & 0x5));
    c->SyncItemFields();
    c->AddToArea(w.area.get(), {int32_t(in.U16() % 640), int32_t(in.U16() % 480)}, 0, 0);
    creatures.push_back(c);
    if (m < kMembers) w.game.m_characterSlots[m] = w.game.m_portraitOrder[m] = id;
  }
  w.game.m_nPartySize = kMembers;
  w.game.m_nPartyGold = in.U8() % 4 == 0 ? in.U32() : in.U16();

  auto screen = std::make_unique<CScreenStore>();
  // When the store does not open, the steps and CloseStore are skipped, but the cleanup below
  // still runs.
  if (screen->OpenStore(CResRef("FZSHOP"), creatures[kMembers]->m_id, creatures[in.U8() % kMembers]->m_id)) {
    screen->SetPanel(screen->GetFirstPanel());
    screen->UpdateBuySellPanel();
    for (int step = 0; step < 32 && in.n > 0; ++step) {
      // Both numbers are read on each step, even for actions that ignore them.
      const int32_t row = in.Number(), count = in.Number();
      // Values 15 and 25 have no case of their own and fall to the default. Actions come in any
      // order, so a bag can be closed before one was opened.
      switch (in.U8() % 26) {
        case 0: screen->SelectStoreItem(row, in.U8() & 1); break;
        case 1: screen->SelectGroupItem(row, in.U8() & 1); break;
        case 2: screen->SetStoreItemCount(row, count); break;
        case 3: screen->SetGroupItemCount(row, count); break;
        case 4: screen->OnBuyItemButtonClick(); break;
        case 5: screen->OnSellItemButtonClick(); break;
        case 6: screen->OnStealItemButtonClick(); break;
        case 7: screen->OpenBag(CResRef("FZBAG")); break;
        case 8: screen->OnCloseBagButtonClick(); break;
        // The cast keeps the low 16 bits: INT32_MAX arrives as -1.
        case 9: screen->OnPortraitLClick(int16_t(row)); break;
        case 10: screen->SetPanel(row); break;
        case 11: screen->UpdateStoreItems(); screen->UpdateStoreCost(); break;
        case 12: screen->UpdateGroupItems(); screen->UpdateGroupCost(); break;
        case 13:
          (void)screen->IsBuyItemButtonClickable(), (void)screen->IsSellItemButtonClickable();
          (void)screen->IsStealItemButtonClickable(), (void)screen->GetPanelButtonId(row);
          (void)screen->GetPanelButtonToolTip(row), (void)screen->GetPanelButtonSequence(row);
          break;
        case 14: screen->SetSelectedPartySlot(int16_t(row)); break;
        case 16: screen->SelectIdentifyItem(row, in.U8() & 1); screen->OnIdentifyItemButtonClick(); break;
        case 17: screen->SelectSpellItem(row, in.U8() & 1); break;
        case 18: (void)screen->IsBuySpellButtonClickable(), screen->OnBuySpellButtonClick(); break;
        case 19: screen->OnBuyDrinkButtonClick(row); screen->UpdateBuyDrinksPanel(); break;
        // The row goes straight into the field, so the cost and the clickable test also meet
        // negative and huge room types.
        case 20: screen->m_nRoomType = row; (void)screen->GetRoomCost(), (void)screen->IsRoomTypeClickable(row); break;
        case 21: screen->RestParty(); break;
        case 22: vortan::store::SetLuaString("storeDonateAmountEdit", std::to_string(count).c_str()); break;
        case 23: (void)screen->IsDonateButtonClickable(), screen->OnDonateButtonClick(); break;
        case 24: screen->UpdateIdentifyPanel(), screen->UpdateBuySpellPanel(); break;
        default: screen->UpdateBuySellPanel(); break;
      }
      // Checking after each step ties a broken limit to the action that caused it.
      CheckRows(*screen);
    }
    screen->CloseStore();
  }
  // The screen goes first, while the creatures it was opened with still exist.
  screen.reset();
  for (int m = 0; m < kMembers; ++m) w.game.m_characterSlots[m] = w.game.m_portraitOrder[m] = -1;
  w.game.m_nPartySize = 0;
  for (CGameSprite* c : creatures) {
    // Out of the area, then out of the registry, then deleted; m_id has to be read before the
    // delete.
    c->RemoveFromArea();
    CObjectRegistry::Remove(c->m_id);
    delete c;
  }
  w.game.m_deferredItems.clear();
  RemoveGroundPiles(*w.area);
  // A creature, pile or other object left registered by the run shows up here as a different
  // count.
  if (CObjectRegistry::Count() != before) std::abort();
  if (CObjectRegistry::Count() == 0) CObjectRegistry::ResetStatics();
  return 0;
}
