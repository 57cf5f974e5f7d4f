// The store screen over a small party in one area: opening, panels, the buy/sell lists, counts and totals, buying, selling, stealing and writing back.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "creature/CreatureStateMessages.h"
#include "effects/CActiveEffect.h"
#include "game/StoreMessages.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"
#include "screens/EngineLinks.h"
#include "screens/ingame/store/ScreenStore.h"
#include "support/CoreLuaState.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

constexpr int kPack = CScreenStore::kFirstBackpackSlot;

// Reputation and charisma always add up to 100: a store's markups apply as
// they stand.
void AttachPriceTables() {
  std::string rep = "2DA V1.0\n40\n", cha = "2DA V1.0\n60\n", repRow = "0", chaRow = "0";
  for (int i = 1; i <= 20; ++i) rep += "R" + std::to_string(i) + " ", repRow += " 40";
  for (int i = 1; i <= 25; ++i) cha += "C" + std::to_string(i) + " ", chaRow += " 60";
  static std::string repText, chaText;
  repText = rep + "\n" + repRow + "\n";
  chaText = cha + "\n" + chaRow + "\n";
  AttachTable("REPMODST", repText);
  AttachTable("CHRMODST", chaText);
}

// The shop the tests trade with: it sells and buys swords, arrows (ten a
// unit) and bags; the bag holds arrows.
const char* const kShop = R"({"type": 0, "flags": 3, "sell": 100, "buy": 50, "steal": 30, "types": [5, 20, 36],
  "sales": [{"name": "SWORD", "flags": 1, "count": 5}, {"name": "ARROW", "usage": [10, 0, 0], "flags": 1, "count": 2}]})";

class StoreScreen : public ::testing::Test {
 protected:
  StoreScreen() {
    dimmShutdownResources();
    AttachPriceTables();
    // Header flag 4: the item may be taken out of its slot; 1: critical.
    AttachItem("SWORD", R"({"type": 20, "flags": 4, "price": 10})");
    AttachItem("ARROW", R"({"type": 5, "flags": 4, "price": 1, "max_stack": 40})");
    AttachItem("RING", R"({"type": 20, "flags": 4, "price": 300, "lore": 50})");
    AttachItem("CRIT", R"({"type": 20, "price": 50, "flags": 5})");
    AttachItem("BIGGEM", R"({"type": 20, "flags": 4, "price": 2000000000})");
    Store("SHOP", kShop);
    game = std::make_unique<CMerGame>();
    game->m_pPartyMessageQueue = &queue;
    services.Install();
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game.get();
    SetScreenBaseLinks(links);
    GameServices s = CurrentGameServices();
    s.queue = &queue;
    s.game = game.get();
    SetGameServicesForTest(&s);
    for (int i = 0; i < 2; ++i) {
      StubCreature* c = area->Creature(100 + 40 * i, 100);
      game->m_portraitOrder[i] = game->m_characterSlots[i] = c->m_id;
      c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
      members.push_back(c);
    }
    game->m_nPartySize = 2;
    keeper = area->Creature(200, 100);
    game->m_nPartyGold = 1000;
    services.world.m_pStoreScreen = screen.get();
  }
  ~StoreScreen() override {
    screen.reset();
    for (CGameSprite* c : members)
      for (int s = 0; s < CGameSprite::kSlotCount; ++s)
        if (s != CGameSprite::kSlotFist) c->m_equipment[s].reset();
    area.reset();
    game.reset();
    SetVortanRand15Source(nullptr);
    dimmShutdownResources();
  }
  static void SetVortanRand15Source(int (*source)()) { SetRand15Source(source); }
  static void Store(const char* name, const std::string& json) {
    images[name] = GenerateRecord("sto", json);
    AttachBytes(name, CStoreData::kResourceType, images[name], true);
  }
  // The store resource's bytes as they are now.
  static Bytes Image(const char* name) {
    CResource* r = dimmFindResource(CResRef(name), CStoreData::kResourceType, false);
    if (r == nullptr || r->GetData() == nullptr) return {};
    return Bytes(r->GetData(), r->GetData() + r->m_size);
  }
  void Give(int member, int slot, const char* name, uint16_t uses = 0, uint32_t flags = CItemInstance::kIdentified) {
    members[size_t(member)]->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), uses, 0, 0, 0, flags);
  }
  void FillBackpack(int member) {
    for (int s = 0; s < CScreenStore::kBackpackSlots; ++s) Give(member, kPack + s, "SWORD");
  }
  bool Open(const char* name = "SHOP", int customer = 0) {
    return screen->OpenStore(CResRef(name), keeper->m_id, members[size_t(customer)]->m_id);
  }
  int RowOf(const std::vector<CScreenStore::ItemRow>& rows, const char* name) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].name == CResRef(name)) return int(i);
    return -1;
  }
  uint32_t Stock(const char* item) {
    int row = RowOf(screen->m_lStoreItems, item);
    return row < 0 ? 0 : screen->m_lStoreItems[size_t(row)].inStock;
  }
  static std::string LuaText(const std::string& expression) {
    lua_State* L = LuaState();
    luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
    std::string out = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
  }

  static inline std::map<std::string, Bytes> images;
  ScopedCoreLuaState lua;
  TestServices services;
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> area = std::make_unique<AreaBuilder>();
  std::vector<StubCreature*> members;
  StubCreature* keeper = nullptr;
  std::unique_ptr<CScreenStore> screen = std::make_unique<CScreenStore>();
};

TEST_F(StoreScreen, EachKindOpensOnItsPanelWithItsButtons) {
  const struct {
    uint32_t type, flags;
    int32_t first;
    int32_t buttons[4];
  } cases[] = {
      {0, 0x00, 2, {2, -1, -1, -1}},  {0, 0x24, 2, {2, 4, 5, -1}},   {5, 0x04, 2, {2, 4, -1, -1}},
      {1, 0x00, 8, {8, -1, -1, -1}},  {1, 0x06, 8, {8, 2, 4, -1}},   {2, 0x41, 7, {7, 2, 8, -1}},
      {2, 0x00, 7, {7, -1, -1, -1}},  {3, 0x000, 9, {5, 9, -1, -1}}, {3, 0x107, 5, {5, 2, 4, -1}},
      {4, 0x1FF, -1, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.flags));
    Store("KIND", R"({"type": )" + std::to_string(c.type) + R"(, "flags": )" + std::to_string(c.flags) + "}");
    ASSERT_TRUE(Open("KIND"));
    EXPECT_EQ(screen->GetFirstPanel(), c.first);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(screen->m_panelButtons[b], c.buttons[b]) << b;
    screen->SetPanel(screen->GetFirstPanel());
    EXPECT_EQ(LuaText("storeCurMenuId"), std::to_string(c.first));
    screen->CloseStore();
  }
  // A store that does not read stays closed.
  EXPECT_FALSE(Open("NOSUCH"));
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(screen->GetFirstPanel(), -1);
}

TEST_F(StoreScreen, MaxCountsFollowTheFreeSlotsAndABagTakesAtMost999) {
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  // 16 free slots: swords one a slot (5 in stock); arrows 40 / 10 = 4 units a slot.
  EXPECT_EQ(screen->m_lStoreItems[size_t(RowOf(screen->m_lStoreItems, "SWORD"))].maxCount, 5u);
  EXPECT_EQ(screen->m_lStoreItems[size_t(RowOf(screen->m_lStoreItems, "ARROW"))].maxCount, 2u);
  for (int s = 0; s < 15; ++s) Give(0, kPack + s, "RING");
  Store("ARROWS", R"({"type": 0, "flags": 3, "sell": 100, "sales": [{"name": "ARROW", "usage": [10, 0, 0], "count": 9}]})");
  screen->CloseStore();
  ASSERT_TRUE(Open("ARROWS"));
  screen->UpdateBuySellPanel();
  EXPECT_EQ(screen->m_lStoreItems[0].maxCount, 4u);  // one slot free
  Give(0, kPack + 15, "RING");
  screen->UpdateBuySellPanel();
  EXPECT_EQ(screen->m_lStoreItems[0].maxCount, 0u);  // no slot free: nothing to buy
  EXPECT_FALSE(screen->IsBuyItemButtonClickable());

  // With a bag open the backpack does not count: at most 999 of an entry.
  Store("DEPOT", R"({"type": 0, "flags": 3, "sell": 100, "sales": [
      {"name": "SWORD", "flags": 1, "count": 1500}, {"name": "SWORD", "flags": 0, "count": 0, "infinite": 1},
      {"name": "ARROW", "usage": [10, 0, 0], "count": 999}, {"name": "ARROW", "usage": [5, 0, 0], "count": 998}]})");
  Store("POUCH", R"({"type": 5, "flags": 3, "types": [20, 5]})");
  screen->CloseStore();
  ASSERT_TRUE(Open("DEPOT"));
  screen->OpenBag(CResRef("POUCH"));
  ASSERT_NE(screen->m_pBag, nullptr);
  ASSERT_EQ(screen->m_lStoreItems.size(), 4u);
  const uint32_t expected[] = {999, 999, 999, 998};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(screen->m_lStoreItems[i].maxCount, expected[i]) << i;
  // Labels count the stock unless it is unlimited.
  const std::string counted = LuaText("store.storeItems[1].label"), unlimited = LuaText("store.storeItems[2].label");
  EXPECT_EQ(counted.substr(counted.size() - 7), " (1500)");
  EXPECT_EQ(unlimited.find('('), std::string::npos) << unlimited;
  EXPECT_EQ(LuaText("store.storeItems[1].count"), "1500");
  EXPECT_EQ(LuaText("store.storeItems[2].count"), "65535");
}

// The store's selling price reads REPMODST at the reputation level (the
// game stores ten times it): here the cell is 40 at level 10 and 5 less a
// level up, so with the charisma's 60 a 100-gold gem costs 100 at level 10.
TEST_F(StoreScreen, TheBuyingListPricesFollowTheReputationLevel) {
  std::string rep = "2DA V1.0\n40\n", repRow = "0";
  for (int level = 1; level <= 20; ++level)
    rep += "R" + std::to_string(level) + " ", repRow += " " + std::to_string(40 + (10 - level) * 5);
  game->m_rules.Table(RuleTable::REPMODST).LoadText((rep + "\n" + repRow + "\n").c_str());
  AttachItem("GEM", R"({"type": 20, "flags": 4, "price": 100})");
  Store("JEWELER", R"({"type": 0, "flags": 3, "sell": 100, "sales": [{"name": "GEM", "flags": 1, "count": 3}]})");
  ASSERT_TRUE(Open("JEWELER"));
  struct Case {
    int16_t stored;  // the game's reputation field, ten times the level
    int64_t unit;
  } cases[] = {{25, 140}, {100, 100}, {109, 100}, {110, 95}, {189, 60}, {200, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    game->m_nReputation = c.stored;
    screen->UpdateBuySellPanel();
    ASSERT_EQ(screen->m_lStoreItems.size(), 1u);
    EXPECT_EQ(screen->m_lStoreItems[0].unit, c.unit);
    EXPECT_EQ(screen->m_lStoreItems[0].price, c.unit);
  }
}

TEST_F(StoreScreen, CountsAreHeldToOneAndTheRowsLimitAndKeptThroughARebuild) {
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  const int sword = RowOf(screen->m_lStoreItems, "SWORD");
  screen->SelectStoreItem(sword, true);
  const struct {
    int32_t count;
    uint32_t amount;
  } cases[] = {{-7, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {1 << 30, 5}};
  for (const auto& c : cases) {
    screen->SetStoreItemCount(sword, c.count);
    const auto& row = screen->m_lStoreItems[size_t(sword)];
    EXPECT_EQ(row.amount, c.amount) << c.count;
    EXPECT_EQ(row.price, row.unit * c.amount) << c.count;
    EXPECT_EQ(screen->GetStoreCost(), row.price) << c.count;
  }
  // Fewer free slots: the kept selection shrinks to the new limit.
  for (int s = 0; s < 14; ++s) Give(0, kPack + s, "RING");
  screen->UpdateBuySellPanel();
  EXPECT_EQ(screen->m_lStoreItems[size_t(sword)].selected, 1);
  EXPECT_EQ(screen->m_lStoreItems[size_t(sword)].amount, 2u);
  // Deselecting gives one unit at its price.
  screen->SelectStoreItem(sword, false);
  EXPECT_EQ(screen->m_lStoreItems[size_t(sword)].amount, 1u);
  EXPECT_EQ(screen->GetStoreCost(), 0);

  // A group row: a stack of 20 arrows is held to 20; out-of-range rows are ignored.
  Give(0, kPack + 15, "ARROW", 20);
  screen->UpdateBuySellPanel();
  const int arrows = RowOf(screen->m_lGroupItems, "ARROW");
  screen->SelectGroupItem(arrows, true);
  screen->SetGroupItemCount(arrows, -3);
  EXPECT_EQ(screen->m_lGroupItems[size_t(arrows)].amount, 1u);
  screen->SetGroupItemCount(arrows, 99);
  EXPECT_EQ(screen->m_lGroupItems[size_t(arrows)].amount, 20u);
  for (int row : {-1, 99, 1 << 30}) {
    screen->SelectGroupItem(row, true);
    screen->SetGroupItemCount(row, 5);
    screen->SelectStoreItem(row, true);
    screen->SetStoreItemCount(row, 5);
  }
  EXPECT_EQ(screen->GetGroupCost(), screen->m_lGroupItems[size_t(arrows)].unit * 20);
  // A single item is one unit to sell, whatever its first charge word holds,
  // and stays one through a rebuild.
  AttachItem("WAND", R"({"type": 20, "flags": 4, "price": 30, "abilities": [{"type": 3, "max_charges": 9}]})");
  Give(0, kPack + 14, "WAND", 9);
  screen->UpdateBuySellPanel();
  const int single = RowOf(screen->m_lGroupItems, "WAND");
  screen->SelectGroupItem(single, true);
  screen->SetGroupItemCount(single, 5);
  EXPECT_EQ(screen->m_lGroupItems[size_t(single)].amount, 1u);
  screen->UpdateBuySellPanel();
  EXPECT_EQ(screen->m_lGroupItems[size_t(single)].amount, 1u);
  const int stack = RowOf(screen->m_lGroupItems, "ARROW");
  EXPECT_EQ(screen->GetGroupCost(), screen->m_lGroupItems[size_t(stack)].unit * 20 +
                                        screen->m_lGroupItems[size_t(single)].unit);
}

TEST_F(StoreScreen, TotalsAreSummedIn64BitsAndSaturate) {
  Store("JEWELS", R"({"type": 0, "flags": 3, "sell": 100, "sales": [{"name": "BIGGEM", "flags": 1, "count": 900},
      {"name": "BIGGEM", "flags": 1, "count": 900}]})");
  Store("POUCH", R"({"type": 5, "flags": 3, "types": [20]})");
  ASSERT_TRUE(Open("JEWELS"));
  screen->OpenBag(CResRef("POUCH"));
  screen->SelectStoreItem(0, true);
  screen->SetStoreItemCount(0, 3);
  const int64_t unit = screen->m_lStoreItems[0].unit;
  ASSERT_EQ(unit, 2000000000);
  EXPECT_EQ(screen->m_lStoreItems[0].price, 0xFFFFFFFFll);  // 6e9 would wrap to 1705032704 in 32 bits
  screen->SelectStoreItem(1, true);
  EXPECT_EQ(screen->GetStoreCost(), 0xFFFFFFFFll);
  // Far more than the party's gold: the purchase is refused, not wrapped.
  game->m_nPartyGold = 100;
  screen->OnBuyItemButtonClick();
  EXPECT_EQ(game->m_nPartyGold, 100u);
  EXPECT_EQ(screen->m_pBag->GetSaleCount(), 0);
}

TEST_F(StoreScreen, BuyingPaysUnitByUnitAndStacksOntoTheBackpack) {
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  const int sword = RowOf(screen->m_lStoreItems, "SWORD");
  const int64_t unit = screen->m_lStoreItems[size_t(sword)].unit;
  ASSERT_EQ(unit, 10);
  // Gold for two of three: the total is more than the gold, nothing is bought.
  game->m_nPartyGold = uint32_t(2 * unit);
  screen->SelectStoreItem(sword, true);
  screen->SetStoreItemCount(sword, 3);
  EXPECT_TRUE(screen->IsBuyItemButtonClickable());
  screen->OnBuyItemButtonClick();
  EXPECT_EQ(game->m_nPartyGold, uint32_t(2 * unit));
  EXPECT_EQ(Stock("SWORD"), 5u);
  // Two with gold for two.
  screen->SetStoreItemCount(sword, 2);
  screen->OnBuyItemButtonClick();
  EXPECT_EQ(game->m_nPartyGold, 0u);
  EXPECT_EQ(Stock("SWORD"), 3u);
  ASSERT_NE(members[0]->m_equipment[kPack], nullptr);
  ASSERT_NE(members[0]->m_equipment[kPack + 1], nullptr);
  EXPECT_EQ(members[0]->m_equipment[kPack]->GetItemName(), CResRef("SWORD"));
  EXPECT_EQ(screen->m_lStoreItems[size_t(sword)].selected, 0);

  // One slot free: the first unit of arrows takes it, the second goes onto
  // that stack (both fit one slot, so the button allows them).
  game->m_nPartyGold = 1000;
  for (int s = 2; s < 15; ++s) Give(0, kPack + s, "RING");
  screen->UpdateBuySellPanel();
  const int arrow = RowOf(screen->m_lStoreItems, "ARROW");
  const int64_t arrowUnit = screen->m_lStoreItems[size_t(arrow)].unit;
  screen->SelectStoreItem(arrow, true);
  screen->SetStoreItemCount(arrow, 2);
  ASSERT_EQ(screen->m_lStoreItems[size_t(arrow)].amount, 2u);
  ASSERT_TRUE(screen->IsBuyItemButtonClickable());
  screen->OnBuyItemButtonClick();
  ASSERT_NE(members[0]->m_equipment[kPack + 15], nullptr);
  EXPECT_EQ(members[0]->m_equipment[kPack + 15]->GetUsageCount(0), 20);
  EXPECT_EQ(Stock("ARROW"), 0u);
  EXPECT_EQ(game->m_nPartyGold, 1000u - uint32_t(2 * arrowUnit));
  // A full backpack: nothing more can be bought.
  screen->UpdateBuySellPanel();
  EXPECT_FALSE(screen->IsBuyItemButtonClickable());
}

TEST_F(StoreScreen, SellingOneArrowOfTwentyLeavesNineteen) {
  Give(0, kPack + 3, "ARROW", 20);
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  const int row = RowOf(screen->m_lGroupItems, "ARROW");
  ASSERT_GE(row, 0);
  const int64_t unit = screen->m_lGroupItems[size_t(row)].unit;
  EXPECT_EQ(LuaText("store.groupItems[1].numInStock"), "20");
  screen->SelectGroupItem(row, true);
  ASSERT_TRUE(screen->IsSellItemButtonClickable());
  screen->OnSellItemButtonClick();
  ASSERT_NE(members[0]->m_equipment[kPack + 3], nullptr);
  EXPECT_EQ(members[0]->m_equipment[kPack + 3]->GetUsageCount(0), 19);
  EXPECT_EQ(game->m_nPartyGold, 1000u + uint32_t(unit));
  EXPECT_EQ(LuaText("store.groupItems[1].numInStock"), "19");
}

TEST_F(StoreScreen, StolenGoodsCriticalItemsAndUnidentifiedItems) {
  Give(0, kPack, "SWORD", 0, CItemInstance::kIdentified | CScreenStore::kItemStolen);
  Give(0, kPack + 1, "CRIT");
  Give(0, kPack + 2, "RING", 0, 0);  // unidentified: worth 300, sells for 1
  Give(0, kPack + 3, "RING");
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  ASSERT_EQ(screen->m_lGroupItems.size(), 4u);
  EXPECT_EQ(screen->m_lGroupItems[1].valid, 0);  // critical
  EXPECT_EQ(screen->m_lGroupItems[2].unit, 1);
  EXPECT_EQ(screen->m_lGroupItems[3].unit, 150);
  // The shop takes no stolen goods: refused, the sword stays, no gold.
  screen->SelectGroupItem(0, true);
  screen->OnSellItemButtonClick();
  EXPECT_NE(members[0]->m_equipment[kPack], nullptr);
  EXPECT_EQ(game->m_nPartyGold, 1000u);
  // With bit 12 it does.
  screen->m_pStore->SetHeaderWord(0x10, CScreenStore::kSells | CScreenStore::kBuys | CScreenStore::kBuysStolen);
  screen->UpdateBuySellPanel();
  screen->SelectGroupItem(0, true);
  screen->OnSellItemButtonClick();
  EXPECT_EQ(members[0]->m_equipment[kPack], nullptr);
  EXPECT_EQ(Stock("SWORD"), 6u);
  EXPECT_GT(game->m_nPartyGold, 1000u);
  // A store buying critical items (bit 15) lets the critical row be sold.
  screen->m_pStore->SetHeaderWord(0x10, CScreenStore::kBuys | CScreenStore::kBuysCritical);
  screen->UpdateBuySellPanel();
  EXPECT_EQ(screen->m_lGroupItems[0].valid, 1);
}

int g_roll = 0;
int Roll() { return g_roll; }

TEST_F(StoreScreen, StealingAtTheDifficultyIsCaughtAndEndsTheTrade) {
  members[0]->m_liveTypeAI.m_Class = 4;
  members[0]->GetLiveStats().m_thiefSkills26[3] = 30;  // = the shop's difficulty
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  EXPECT_TRUE(screen->IsStealEnabled());
  const int sword = RowOf(screen->m_lStoreItems, "SWORD");
  screen->SelectStoreItem(sword, true);
  ASSERT_TRUE(screen->IsStealItemButtonClickable());
  g_roll = 0;  // the best roll: 1
  SetRand15Source(&Roll);
  const size_t before = queue.m_queued.size();
  screen->OnStealItemButtonClick();
  const CNetMessageAddTrigger* trigger = nullptr;
  for (size_t i = before; i < queue.m_queued.size(); ++i)
    if (auto* t = dynamic_cast<CNetMessageAddTrigger*>(queue.m_queued[i].get())) trigger = t;
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->m_trigger, 94);
  EXPECT_EQ(trigger->m_target, keeper->m_id);
  EXPECT_EQ(trigger->m_object, members[0]->m_id);
  EXPECT_EQ(members[0]->m_equipment[kPack], nullptr);
  EXPECT_EQ(services.world.m_nStoreStops, 1u);
  // The visit ended: the store was written back with no flags, trading nothing.
  EXPECT_FALSE(screen->IsOpen());
  CStoreData after(CResRef("SHOP"));
  EXPECT_EQ(after.HeaderWord(0x10), 0u);
}

TEST_F(StoreScreen, StealingChancesByDifficulty) {
  members[0]->m_liveTypeAI.m_Class = 4;
  const struct {
    uint32_t difficulty;
    int16_t skill;
    int roll;  // the roll is this + 1
    bool stolen;
  } cases[] = {{30, 31, 0, true}, {30, 31, 1, false}, {30, 29, 0, false}, {100, 255, 0, false}, {0, 100, 99, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.difficulty) + "/" + std::to_string(c.skill) + "/" + std::to_string(c.roll));
    members[0]->m_equipment[kPack].reset();
    members[0]->GetLiveStats().m_thiefSkills26[3] = c.skill;
    Store("SHOP", kShop);
    ASSERT_TRUE(Open());
    screen->m_pStore->SetHeaderWord(0x20, c.difficulty);
    screen->UpdateBuySellPanel();
    screen->SelectStoreItem(RowOf(screen->m_lStoreItems, "SWORD"), true);
    g_roll = c.roll;
    SetRand15Source(&Roll);
    screen->OnStealItemButtonClick();
    SetRand15Source(nullptr);
    ASSERT_EQ(members[0]->m_equipment[kPack] != nullptr, c.stolen);
    if (c.stolen) {
      EXPECT_NE(members[0]->m_equipment[kPack]->GetFlags() & CScreenStore::kItemStolen, 0u);
      EXPECT_EQ(game->m_nPartyGold, 1000u);
      EXPECT_TRUE(screen->IsOpen());
      screen->CloseStore();
    }
  }
  // Not a thief: no stealing.
  members[0]->m_liveTypeAI.m_Class = 2;
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  screen->SelectStoreItem(0, true);
  EXPECT_FALSE(screen->IsStealEnabled());
  EXPECT_FALSE(screen->IsStealItemButtonClickable());
}

TEST_F(StoreScreen, ClosingWritesTheStoreBackAndABagByteExact) {
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  screen->SelectStoreItem(RowOf(screen->m_lStoreItems, "SWORD"), true);
  screen->OnBuyItemButtonClick();
  screen->CloseStore();
  // The written image is the shop less one sword.
  Bytes expected = GenerateRecord("sto", R"({"type": 0, "flags": 3, "sell": 100, "buy": 50, "steal": 30,
    "types": [5, 20, 36], "sales": [{"name": "SWORD", "flags": 1, "count": 4},
    {"name": "ARROW", "usage": [10, 0, 0], "flags": 1, "count": 2}]})");
  EXPECT_EQ(Image("SHOP"), expected);

  // A bag opened and closed unchanged is written back as it was.
  Store("POUCH", R"({"type": 5, "flags": 3, "capacity": 12, "types": [5], "sales": [
    {"name": "ARROW", "wear": 3, "usage": [7, 0, 0], "flags": 5, "count": 1}], "fill": 171})");
  const Bytes bag = images["POUCH"];
  ASSERT_TRUE(Open());
  screen->OpenBag(CResRef("POUCH"));
  ASSERT_NE(screen->m_pBag, nullptr);
  screen->OnCloseBagButtonClick();
  EXPECT_EQ(screen->m_pBag, nullptr);
  EXPECT_EQ(Image("POUCH"), bag);
}

TEST_F(StoreScreen, TheStockMessagesRebuildTheShownLists) {
  ASSERT_TRUE(Open());
  screen->UpdateBuySellPanel();
  EXPECT_EQ(Stock("SWORD"), 5u);
  CNetMessageStoreTakeItem received(CResRef("SHOP"), CResRef("SWORD"), 0);
  received.m_bReceived = true;
  received.Run();
  EXPECT_EQ(Stock("SWORD"), 4u);
  EXPECT_EQ(screen->m_pStore->GetSaleItemCount(0), 4u);
}

TEST_F(StoreScreen, TheWorldScreenOpensTheStoreOnItsFirstPanelAndLeavesIt) {
  Store("TEMPLE", R"({"type": 3, "flags": 256})");
  services.world.StartStore(keeper->m_id, members[1]->m_id, CResRef("TEMPLE"), 1, 0, 1);
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(services.world.m_bStoreOwnCustomer, 1);
  EXPECT_EQ(screen->m_nSelectedSlot, 1);
  EXPECT_EQ(LuaText("storeCurMenuId"), "5");
  EXPECT_TRUE(screen->IsMainCancelButtonClickable());
  services.world.StopStore(1);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_FALSE(screen->IsMainCancelButtonClickable());
}


TEST_F(StoreScreen, TheHostMarksWhosePlayersCustomerShopsAndARefusalOrTheEndClearsTheMark) {
  services.SetRole(1);
  services.session.m_nLocalPlayerId = 1;
  members[1]->m_remotePlayerId = 2;
  const CSessionSettings& settings = game->m_sessionSettings;
  const auto mark = [&] { return std::to_string(settings.m_bStoreActive) + "/" + std::to_string(settings.m_nStoreOwner); };
  // Another player's customer in a shared store, as its open-store message
  // asks; the store's end clears the mark.
  services.world.StartStore(keeper->m_id, members[1]->m_id, CResRef("SHOP"), 0, 1, 1);
  EXPECT_EQ(mark(), "1/2");
  services.world.StopStore(0);
  EXPECT_EQ(mark(), "0/0");
  // Not shared and not this machine's customer: nothing opens, nothing is marked.
  services.world.StartStore(keeper->m_id, members[1]->m_id, CResRef("SHOP"), 0, 0, 1);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(mark(), "0/0");
  // A shared store for a customer nobody knows is in use by nobody; asking
  // for one is refused and clears the mark.
  services.world.StartStore(keeper->m_id, 0x7ABCDEF, CResRef("SHOP"), 0, 1, 1);
  EXPECT_EQ(mark(), "1/0");
  services.world.StartStore(keeper->m_id, 0x7ABCDEF, CResRef("SHOP"), 1, 1, 1);
  EXPECT_EQ(mark(), "0/0");
  services.world.StopStore(0);
  // A client keeps no mark of its own.
  services.SetRole(2);
  services.world.StartStore(keeper->m_id, members[1]->m_id, CResRef("SHOP"), 0, 1, 1);
  EXPECT_EQ(mark(), "0/0");
  services.world.StopStore(0);
  services.SetRole(0);
}


// ---- services ----

// A temple curing, raising and resurrecting, with rooms of type 3 only.
const char* const kTemple = R"({"type": 3, "flags": 32, "rooms": 4, "room_prices": [0, 0, 7, 0],
  "drinks": [{"name": 5, "price": 4, "chance": 0}],
  "cures": [{"spell": "SPPR103", "price": 30}, {"spell": "SPPR504", "price": 1}, {"spell": "SPPR712", "price": 1}]})";

TEST_F(StoreScreen, IdentifyingPaysForTheSelectedItemsTheStoreKnows) {
  HashTalkTable talk;
  Store("SAGE", R"({"type": 0, "flags": 4, "lore": 50, "id_price": 40, "types": [20]})");
  Give(0, kPack, "RING", 0, 0);
  Give(0, kPack + 3, "SWORD", 0, 0);
  ASSERT_TRUE(Open("SAGE"));
  screen->UpdateIdentifyPanel();
  ASSERT_EQ(screen->m_lIdentifyItems.size(), 2u);
  EXPECT_EQ(screen->m_lIdentifyItems[0].valid, 1);
  EXPECT_EQ(screen->m_lIdentifyItems[1].valid, 0);  // a sword of no lore is known already
  EXPECT_EQ(screen->m_lIdentifyItems[0].price, 40);
  EXPECT_FALSE(screen->IsIdentifyItemButtonClickable());
  screen->SelectIdentifyItem(0, true);
  screen->SelectIdentifyItem(7, true);  // no such row
  EXPECT_EQ(screen->m_nIdentifyCost, 40);
  ASSERT_TRUE(screen->IsIdentifyItemButtonClickable());
  game->m_nPartyGold = 39;
  screen->OnIdentifyItemButtonClick();  // too dear
  EXPECT_EQ(members[0]->m_equipment[kPack]->GetFlags() & CItemInstance::kIdentified, 0u);
  game->m_nPartyGold = 40;
  screen->OnIdentifyItemButtonClick();
  EXPECT_NE(members[0]->m_equipment[kPack]->GetFlags() & CItemInstance::kIdentified, 0u);
  EXPECT_EQ(game->GetPartyGold(), 0u);
  EXPECT_EQ(screen->m_nIdentifyCost, 0);
  EXPECT_NE(LuaText("store.identifyText").find("\n-----------------------------------\n"), std::string::npos);
}

TEST_F(StoreScreen, SpellsAreUsefulByDamageAndDeath) {
  CGameSprite* m = members[0];
  m->GetLiveStats().m_nMaxHitPoints = 40;
  const struct {
    int hp;
    uint32_t state;
    const char* spell;
    bool useful;
  } rows[] = {
      {40, 0, "SPPR103", false}, {39, 0, "SPPR103", true},  {32, 0, "SPPR401", false}, {31, 0, "SPPR401", true},
      {23, 0, "SPPR502", false}, {22, 0, "SPPR502", true},  {13, 0, "SPPR607", false}, {12, 0, "SPPR607", true},
      {40, 0x4000, "SPPR607", true}, {40, 0, "SPPR212", false}, {40, 0x4000, "SPPR212", true},
      {40, 0, "SPPR713", false}, {39, 0, "SPPR713", true}, {40, 2, "SPPR713", true},
      {40, 0, "SPPR504", false}, {40, 0, "SPPR999", true},
      {0, 0x800, "SPPR504", true}, {0, 0x800, "SPPR712", true}, {0, 0x800, "SPPR103", false},
      {0, 0x800, "SPPR999", false},
  };
  for (const auto& r : rows) {
    m->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(r.hp));
    m->GetLiveStats().m_nState = r.state;
    EXPECT_EQ(CScreenStore::IsSpellUseful(m->m_id, CResRef(r.spell)), r.useful) << r.spell << " hp " << r.hp;
  }
  m->GetLiveStats().m_nState = 0;
  EXPECT_FALSE(CScreenStore::IsSpellUseful(-5, CResRef("SPPR999")));
}

TEST_F(StoreScreen, ResurrectionCostsOneAndAHalfRaisingsAndHealingIsPaid) {
  // A member of no class level reads the table's default.
  game->m_rules.Table(RuleTable::RaisDead).LoadText("2DA V1.0\n101\n VALUE\n");
  Store("TEMPLE", kTemple);
  ASSERT_TRUE(Open("TEMPLE"));
  screen->UpdateBuySpellPanel();
  ASSERT_EQ(screen->m_lSpellItems.size(), 3u);
  EXPECT_EQ(screen->m_lSpellItems[0].price, 30);
  EXPECT_EQ(screen->m_lSpellItems[1].price, 101);
  EXPECT_EQ(screen->m_lSpellItems[2].price, 151);  // 151.5 toward zero

  EXPECT_FALSE(screen->IsBuySpellButtonClickable());
  screen->SelectSpellItem(2, true);
  screen->SelectSpellItem(0, true);  // only one row at a time
  EXPECT_EQ(screen->m_nSpellCost, 30);
  EXPECT_EQ(screen->m_lSpellItems[2].selected, 0);
  ASSERT_TRUE(screen->IsBuySpellButtonClickable());
  screen->OnBuySpellButtonClick();
  EXPECT_EQ(game->GetPartyGold(), 970u);
  EXPECT_EQ(screen->m_nSpellCost, 0);
  game->m_nPartyGold = 20;
  screen->SelectSpellItem(0, true);
  screen->OnBuySpellButtonClick();  // too dear: nothing is paid
  EXPECT_EQ(game->GetPartyGold(), 20u);
}

TEST_F(StoreScreen, ADrinkAtTheIntoxicationLimitIsRefusedUnpaid) {
  HashTalkTable talk;
  std::string intox = "2DA V1.0\n0\n GAIN UNUSED LIMIT\n";
  for (int i = 0; i < 25; ++i) intox += std::to_string(i) + " 20 0 50\n";
  game->m_rules.Table(RuleTable::IntoxCON).LoadText(intox.c_str());
  Store("TEMPLE", kTemple);
  ASSERT_TRUE(Open("TEMPLE"));
  CGameSprite* m = members[0];
  const size_t field = CGameSprite::kIntoxicationField;
  m->m_baseStats.SetU8(field, 40);
  m->GetLiveStats().m_nCON = 10;
  screen->OnBuyDrinkButtonClick(0);
  EXPECT_EQ(game->GetPartyGold(), 996u);
  EXPECT_EQ(m->m_baseStats.U8(field), 60);
  m->m_baseStats.SetU8(field, 50);
  m->GetLiveStats().m_nCON = 10;
  screen->OnBuyDrinkButtonClick(0);
  EXPECT_EQ(game->GetPartyGold(), 996u);
  EXPECT_EQ(m->m_baseStats.U8(field), 50);
  EXPECT_EQ(LuaText("store.drinkText"), H(0xF00408) + "\n\n");
  screen->OnBuyDrinkButtonClick(1);   // no such drink
  screen->OnBuyDrinkButtonClick(-1);
  EXPECT_EQ(game->GetPartyGold(), 996u);
}

TEST_F(StoreScreen, DonationsAtTheThresholdRaiseTheReputationAndNegativeAmountsGiveNothing) {
  // Reputation 10 (row 9): the threshold 200 in column 8, a change of 5 in column 4.
  std::string rep = "2DA V1.0\n0\n C0 C1 C2 C3 C4 C5 C6 C7 C8\n";
  for (int i = 0; i < 20; ++i) rep += std::to_string(i) + " 0 0 0 0 5 0 0 0 " + (i == 9 ? "200" : "0") + "\n";
  game->m_rules.Table(RuleTable::Reputati).LoadText(rep.c_str());
  Store("TEMPLE", kTemple);
  ASSERT_TRUE(Open("TEMPLE"));
  const struct {
    const char* amount;
    bool clickable;
    int64_t goldAfter;
    int16_t reputationAfter;
  } rows[] = {
      {"200", true, 800, 105}, {"199", true, 801, 100}, {"-50", false, 1000, 100},
      {"0", false, 1000, 100}, {"1001", false, 1000, 100}, {"'x'", false, 1000, 100},
  };
  for (const auto& r : rows) {
    game->m_nPartyGold = 1000;
    game->m_nReputation = 100;
    luaL_dostring(LuaState(), (std::string("storeDonateAmountEdit = ") + r.amount).c_str());
    EXPECT_EQ(screen->IsDonateButtonClickable(), r.clickable) << r.amount;
    screen->OnDonateButtonClick();
    EXPECT_EQ(int64_t(game->GetPartyGold()), r.goldAfter) << r.amount;
    EXPECT_EQ(game->m_nReputation, r.reputationAfter) << r.amount;
  }
  // The edit never asks for more than the gold left.
  game->m_nPartyGold = 300;
  luaL_dostring(LuaState(), "storeDonateAmountEdit = '200'");
  screen->OnDonateButtonClick();
  EXPECT_EQ(LuaText("storeDonateAmountEdit"), "100");
  EXPECT_EQ(LuaText("store.hasDonated"), "1");
}

TEST_F(StoreScreen, RentingRoomThreeRestsEightHoursAndHealsThree) {
  HashTalkTable talk;
  ASSERT_TRUE(talk.ok());
  Store("TEMPLE", kTemple);
  ASSERT_TRUE(Open("TEMPLE"));
  EXPECT_FALSE(screen->IsRoomTypeClickable(2));
  ASSERT_TRUE(screen->IsRoomTypeClickable(3));
  screen->m_nRoomType = 3;
  EXPECT_EQ(screen->GetRoomCost(), 7);
  screen->RestParty();
  EXPECT_EQ(screen->m_nRoomType, 0);
  CString v;
  ASSERT_TRUE(GetRulesTalkTable()->m_tokens.Lookup("HOUR", v));
  EXPECT_STREQ(v.GetString(), "8");
  ASSERT_TRUE(GetRulesTalkTable()->m_tokens.Lookup("HP", v));
  EXPECT_STREQ(v.GetString(), "3");
  EXPECT_EQ(game->GetPartyGold(), 993u);
  EXPECT_EQ(LuaText("store.roomText"), H(0xF00482));
  // Too dear: the choice is cleared and nobody rests.
  game->m_nPartyGold = 3;
  screen->m_nRoomType = 3;
  screen->RestParty();
  EXPECT_EQ(screen->m_nRoomType, 0);
  EXPECT_EQ(game->GetPartyGold(), 3u);
}

// Dispel, curse removal and the highest cure look past the hit points: at
// full health they help only for what the member carries or suffers.
TEST_F(StoreScreen, DispellingCursesAndRestoringLookAtTheMembersEffectsAndItems) {
  CGameSprite* m = members[0];
  m->GetLiveStats().m_nMaxHitPoints = 40;
  m->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 40);
  const auto useful = [&](const char* spell) { return CScreenStore::IsSpellUseful(m->m_id, CResRef(spell)); };
  const auto add = [&](CEffectList& list, uint16_t opcode, uint32_t flags, uint32_t timing, const char* source) {
    CActiveEffect* e = NewEffect(opcode);
    e->m_flags = flags, e->m_timing = timing, e->m_sourceRes = CResRef(source);
    list.AddTail(e);
  };
  const auto clear = [&] {
    m->TimedEffectList().DeleteAll();
    m->EquippedEffects().DeleteAll();
  };
  EXPECT_FALSE(useful("SPPR303"));
  EXPECT_FALSE(useful("SPPR307"));
  EXPECT_FALSE(useful("SPPR713"));
  // Dispel: a dispellable effect (flag bit 0) not of the cures' own
  // spells, or a dispellable item effect that is not while-equipped.
  const struct {
    bool equipped;
    uint32_t flags, timing;
    const char* source;
    bool useful;
  } dispels[] = {
      {false, 1, 0, "SPWI101", true},  {false, 0, 0, "SPWI101", false}, {false, 3, 1, "SPWI101", true},
      {false, 1, 0, "SPDISPMA", false}, {false, 1, 0, "SPHEALIN", false}, {false, 1, 0, "SPRMCURS", false},
      {true, 1, 0, "SPDISPMA", true},   {true, 1, 2, "SPWI101", false},  {true, 0, 0, "SPWI101", false},
      {true, 1, 1, "", true},
  };
  for (const auto& d : dispels) {
    add(d.equipped ? m->EquippedEffects() : m->TimedEffectList(), 12, d.flags, d.timing, d.source);
    EXPECT_EQ(useful("SPPR303"), d.useful) << d.source << " equipped " << d.equipped << " timing " << d.timing;
    clear();
  }
  // Remove curse: a cursed item (header flag bit 4) outside the backpack
  // and slot 34, or an effect of opcode 283.
  AttachItem("CURSED", R"({"type": 20, "flags": 20, "price": 10})");
  const struct {
    int slot;
    const char* item;
    bool useful;
  } curses[] = {{0, "CURSED", true},   {17, "CURSED", true},  {kPack, "CURSED", false}, {33, "CURSED", false},
                {34, "CURSED", false}, {35, "CURSED", true},  {38, "CURSED", true},   {0, "SWORD", false}};
  for (const auto& c : curses) {
    Give(0, c.slot, c.item);
    EXPECT_EQ(useful("SPPR307"), c.useful) << c.item << " in slot " << c.slot;
    m->m_equipment[size_t(c.slot)].reset();
  }
  add(m->TimedEffectList(), 283, 0, 0, "");
  EXPECT_TRUE(useful("SPPR307"));
  clear();
  add(m->TimedEffectList(), 216, 0, 0, "");
  EXPECT_TRUE(useful("SPPR713"));
  EXPECT_FALSE(useful("SPPR307"));
  // Dead, none of them.
  m->GetLiveStats().m_nState = 0x800;
  EXPECT_FALSE(useful("SPPR713"));
  m->GetLiveStats().m_nState = 0;
  clear();
}

// A spell whose first effect is a protection guard (324 or 206) that the
// member meets helps nothing; the row here: base hit points equal to the
// guard's first parameter.
TEST_F(StoreScreen, ASpellTheMemberIsProtectedFromIsNotUseful) {
  game->m_rules.Table(RuleTable::SPLPROT).LoadText("2DA V1.0\n0\nSTAT VALUE RELATION\nR0 0 -1 1\n");
  AttachSpell("VNGUARD", R"({"abilities": [{"level": 1, "effects": [{"opcode": 324, "param1": 40, "param2": 0}]}]})");
  AttachSpell("VNGUAR2", R"({"abilities": [{"level": 1, "effects": [{"opcode": 206, "param1": 39, "param2": 0}]}]})");
  AttachSpell("VNLATER", R"({"abilities": [{"level": 1, "effects": [{"opcode": 12}, {"opcode": 324, "param1": 40}]}]})");
  AttachSpell("VNPLAIN", R"({"abilities": [{"level": 1, "effects": [{"opcode": 12, "param1": 40, "param2": 0}]}]})");
  CGameSprite* m = members[0];
  m->GetLiveStats().m_nMaxHitPoints = 40;
  const struct {
    const char* spell;
    int hp;
    bool useful;
  } rows[] = {{"VNGUARD", 40, false}, {"VNGUARD", 39, true}, {"VNGUAR2", 39, false}, {"VNGUAR2", 40, true},
              {"VNLATER", 40, true},  {"VNPLAIN", 40, true}};
  for (const auto& r : rows) {
    m->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(r.hp));
    EXPECT_EQ(CScreenStore::IsSpellUseful(m->m_id, CResRef(r.spell)), r.useful) << r.spell << " hp " << r.hp;
  }
}

// The healing rows carry the spell's strrefs, its name in the label and a
// tint when useless; the selected one's description goes to
// store.spellText. Opening and closing mark the customer in and out of the
// store on every machine; the rooms' texts are engine strings.
TEST_F(StoreScreen, HealingRowsNameTheirSpellsAndTheCustomerIsMarkedWhileShopping) {
  HashTalkTable talk;
  ASSERT_TRUE(talk.ok());
  AttachSpell("SPPR103", R"({"name": 301, "desc": 302, "abilities": [{"level": 1}]})");
  game->m_rules.Table(RuleTable::SpelDesc).LoadText("2DA V1.0\n0\n DESCRIPTION\nSPPR103 77\n");
  game->m_rules.Table(RuleTable::RaisDead).LoadText("2DA V1.0\n101\n VALUE\n");
  Store("TEMPLE", kTemple);
  const auto marks = [&] {
    std::string out;
    for (const auto& q : queue.m_queued)
      if (auto* mark = dynamic_cast<CNetMessageSetStoreMark*>(q.get()))
        out += std::to_string(mark->m_target) + "=" + std::to_string(mark->m_nValue) + " ";
    return out;
  };
  const std::string customer = std::to_string(members[0]->m_id);
  ASSERT_TRUE(Open("TEMPLE"));
  EXPECT_EQ(marks(), customer + "=1 ");
  members[0]->GetLiveStats().m_nMaxHitPoints = 20;
  screen->UpdateBuySpellPanel();
  screen->SelectSpellItem(0, true);
  EXPECT_EQ(LuaText("store.healingSpells[1].name"), "301");
  EXPECT_EQ(LuaText("store.healingSpells[1].description"), "302");
  EXPECT_EQ(LuaText("store.healingSpells[1].tint"), "");
  EXPECT_EQ(LuaText("store.healingSpells[2].tint"), "STORTINT");  // raising the living
  EXPECT_EQ(LuaText("store.spellText"), "#77");
  CString token;
  ASSERT_TRUE(GetRulesTalkTable()->m_tokens.Lookup("ITEMNAME", token));
  EXPECT_STREQ(token.GetString(), "");  // the last row's spell has no resource
  screen->SelectSpellItem(0, false);
  EXPECT_EQ(LuaText("store.spellText"), "");
  const struct {
    int32_t type;
    uint32_t strref;
  } rooms[] = {{1, 0xF001BD}, {2, 0xF001AE}, {3, 0xF001B7}, {4, 0xF001C6}};
  for (const auto& r : rooms) {
    screen->m_nRoomType = r.type;
    screen->UpdateRentRoomPanel();
    EXPECT_EQ(LuaText("store.roomText"), H(r.strref)) << r.type;
  }
  screen->m_nRoomType = 5;
  screen->UpdateRentRoomPanel();
  EXPECT_EQ(LuaText("store.roomText"), H(0xF001C6));
  screen->CloseStore();
  EXPECT_EQ(marks(), customer + "=1 " + customer + "=0 ");
  screen->CloseStore();  // nothing open: no second mark
  EXPECT_EQ(marks(), customer + "=1 " + customer + "=0 ");
}

// The cure's state refresh may move the member's items (one that dies on
// it drops them): the sell rows are rebuilt from the slots as they are then.
TEST_F(StoreScreen, TheSellRowsFollowTheMembersSlotsAfterACure) {
  game->m_rules.Table(RuleTable::RaisDead).LoadText("2DA V1.0\n101\n VALUE\n");
  Store("TEMPLE", kTemple);
  Give(0, kPack + 2, "SWORD");
  ASSERT_TRUE(Open("TEMPLE"));
  screen->UpdateBuySellPanel();
  ASSERT_EQ(screen->m_lGroupItems.size(), 1u);
  screen->UpdateBuySpellPanel();
  screen->SelectSpellItem(0, true);
  // The slot empties while the screen is open, as a drop would leave it.
  std::unique_ptr<CItemInstance> moved = std::move(members[0]->m_equipment[kPack + 2]);
  screen->OnBuySpellButtonClick();
  EXPECT_EQ(game->GetPartyGold(), 970u);
  EXPECT_TRUE(screen->m_lGroupItems.empty());
}

}  // namespace
}  // namespace vortan::testing
