// Stores held by the game: open counts, the twelve slots, the transactions on a store copy and the item tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "area/AreaTestSupport.h"
#include "creature/ItemCheckSeam.h"
#include "effects/CActiveEffect.h"
#include "framework/resources/CResource.h"
#include "game/GameTestSupport.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/MerGame.h"
#include "game/StoreMessages.h"
#include "game/StoreScreenSeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

class Stores : public ::testing::Test {
 protected:
  void SetUp() override {
    dimmShutdownResources();
    game = std::make_unique<CMerGame>();
    game->m_pPartyMessageQueue = &queue;
    static const Bytes wand = GenerateRecord("itm", R"({"type": 35, "flags": 4, "abilities": [{"type": 3}]})");
    static const Bytes arrow = GenerateRecord("itm", R"({"type": 5, "flags": 4, "max_stack": 50, "lore": 5})");
    static const Bytes shop = GenerateRecord("sto", R"({"type": 0, "sell": 150, "buy": 50, "sales": [
        {"name": "ARROW", "usage": [10, 0, 0], "count": 3}, {"name": "WAND", "usage": [3, 0, 0], "count": 1},
        {"name": "ARROW", "usage": [20, 0, 0], "count": 2}]})");
    AttachBytes("WAND", 1005, wand);
    AttachBytes("ARROW", 1005, arrow);
    for (int i = 0; i < 13; ++i) AttachBytes("SHOP" + std::to_string(i), 1014, shop);
    // A client's copy after a change was announced: "STOO".
    static const Bytes stale = [] {
      Bytes b = shop;
      b[3] = 'O';
      return b;
    }();
    AttachBytes("STALE", 1014, stale);
  }
  void TearDown() override {
    game.reset();
    dimmShutdownResources();
  }
  uint32_t Count(const char* store, const char* item) { return game->CountItemInStore(CResRef(store), CResRef(item), 0); }

  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
};

TEST_F(Stores, OpenCountsAndTheTwelveSlots) {
  game->OpenStore(CResRef("SHOP0"), 0);
  game->OpenStore(CResRef("SHOP0"), 0);
  game->ReleaseStore(CResRef("SHOP0"));
  ASSERT_NE(game->FindOpenStore(CResRef("SHOP0")), nullptr);  // still held once
  game->FindOpenStore(CResRef("SHOP0"))->SetHeaderWord(0x14, 999);
  game->ReleaseStore(CResRef("SHOP0"));
  EXPECT_EQ(game->FindOpenStore(CResRef("SHOP0")), nullptr);
  CStoreData back(CResRef("SHOP0"));
  EXPECT_EQ(back.HeaderWord(0x14), 999u);  // written back by the last release
  game->ReleaseStore(CResRef("SHOP0"));    // not open: nothing
  game->OpenStore(CResRef("SHOP0"), 0);
  game->m_storeRefCounts[0] = 0;  // held, no reference left
  game->ReleaseStore(CResRef("SHOP0"));
  ASSERT_NE(game->FindOpenStore(CResRef("SHOP0")), nullptr);
  EXPECT_EQ(game->m_storeRefCounts[0], 0);
  game->m_storeRefCounts[0] = 1;
  game->ReleaseStore(CResRef("SHOP0"));

  for (int i = 0; i < 12; ++i) game->OpenStore(CResRef(("SHOP" + std::to_string(i)).c_str()), 0);
  game->OpenStore(CResRef("SHOP12"), 0);
  EXPECT_EQ(game->FindOpenStore(CResRef("SHOP12")), nullptr);
  game->OpenStore(CResRef("NOSUCH"), 0);
  EXPECT_EQ(game->FindOpenStore(CResRef("NOSUCH")), nullptr);
}

TEST_F(Stores, TransactionsOnTheStoreCopy) {
  EXPECT_EQ(Count("SHOP1", "ARROW"), 5u);
  std::unique_ptr<CItemInstance> taken(game->TakeItemFromStore(CResRef("SHOP1"), CResRef("ARROW")));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(Count("SHOP1", "ARROW"), 4u);
  EXPECT_EQ(game->TakeItemFromStore(CResRef("SHOP1"), CResRef("NONE")), nullptr);

  EXPECT_EQ(game->RemoveItemsFromStore(CResRef("SHOP1"), CResRef("ARROW"), 3), 3);
  EXPECT_EQ(Count("SHOP1", "ARROW"), 1u);
  EXPECT_EQ(game->RemoveItemsFromStore(CResRef("SHOP2"), CResRef("ARROW"), 65535), 0);
  EXPECT_EQ(Count("SHOP2", "ARROW"), 0u);
  EXPECT_EQ(Count("SHOP2", "WAND"), 1u);

  // A wand's charges lowered past zero stay at 1.
  EXPECT_EQ(game->UseItemChargesInBag(CResRef("SHOP3"), CResRef("WAND"), 10, 0), 1);
  CStoreData after(CResRef("SHOP3"));
  const int32_t at = after.FindSaleItem(CResRef("WAND"), false, false);
  ASSERT_NE(at, CStoreData::kNoEntry);
  EXPECT_EQ(after.GetSaleEntry(at)->usage[0], 1);
  EXPECT_EQ(game->UseItemChargesInBag(CResRef("SHOP3"), CResRef("NONE"), 1, 0), 0);

  EXPECT_EQ(game->ChangeStoreMarkup(CResRef("SHOP4"), 120, 30), 1);
  CStoreData marked(CResRef("SHOP4"));
  EXPECT_EQ(marked.HeaderWord(0x14), 120u);
  EXPECT_EQ(marked.HeaderWord(0x18), 30u);

  EXPECT_EQ(game->ReplaceItemInStore(CResRef("SHOP5"), CResRef("WAND"), CResRef("ARROW")), 1);
  EXPECT_EQ(Count("SHOP5", "ARROW"), 6u);
  EXPECT_EQ(game->AddItemToStore(CResRef("SHOP6"), CResRef("ARROW"), 0, 0), 1);  // infinite stock
  EXPECT_GE(Count("SHOP6", "ARROW"), 65535u);
  EXPECT_EQ(game->AddItemToStore(CResRef("SHOP6"), CResRef("NOFILE"), 1, 0), 0);
  EXPECT_TRUE(queue.m_queued.empty());  // no session: no messages
}

TEST_F(Stores, AHostPostsAndAClientThatCannotFetchLeaves) {
  TestServices services;
  services.SetRole(1);
  EXPECT_EQ(game->AddItemToStore(CResRef("SHOP7"), CResRef("ARROW"), 5, 1), 1);
  ASSERT_EQ(queue.m_queued.size(), 1u);
  auto* add = dynamic_cast<CNetMessageStoreAddItem*>(queue.m_queued[0].get());
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->m_flags, 2u);  // the host's own flags
  EXPECT_EQ(game->FindOpenStore(CResRef("SHOP7")), nullptr);  // released at the end
  queue.m_queued.clear();

  // A client whose copy is stale asks the host; without an answer it leaves.
  services.SetRole(2);
  EXPECT_EQ(game->ChangeStoreMarkup(CResRef("STALE"), 1, 1), 0);
  EXPECT_NE(std::find(services.handler.m_sent.begin(), services.handler.m_sent.end(), "request STALE 1014 send wait"),
            services.handler.m_sent.end()) << (services.handler.m_sent.empty() ? "" : services.handler.m_sent.back());
  EXPECT_TRUE(queue.m_queued.empty());
}

TEST_F(Stores, ReceivedStockMessagesChangeTheHostsOpenStoreAndStaleTheClients) {
  TestServices services;
  services.SetRole(1);
  const CResRef shop("SHOP8");
  game->OpenStore(shop, 0);  // held for a client
  CStoreData* open = game->FindOpenStore(shop);
  ASSERT_NE(open, nullptr);
  ItemFileRecord wand{};
  std::memcpy(wand.name, "WAND", 4);
  wand.usage[0] = 2;
  CNetMessageStoreAddItem add(shop, wand, 0);
  CNetMessageStoreTakeItem takeOne(shop, CResRef("ARROW"), 0), takeAll(shop, CResRef("ARROW"), 1);
  CNetMessageStoreReplaceItem replace(shop, CResRef("WAND"), CResRef("ARROW"));
  CNetMessageStoreMarkup markup(shop, 170, 20);

  // Made here, a stock message has done its work already.
  add.Run();
  takeOne.Run();
  EXPECT_EQ(Count("SHOP8", "ARROW"), 5u);
  auto stock = [&](const char* item) {
    uint32_t n = 0;
    for (int32_t i = 0; i < open->GetSaleCount(); ++i)
      if (open->GetSaleItemResRef(i) == CResRef(item)) n += open->GetSaleItemCount(i);
    return n;
  };
  EXPECT_EQ(stock("WAND"), 1u);
  EXPECT_EQ(stock("ARROW"), 5u);

  for (CNetMessageStoreStock* m : std::initializer_list<CNetMessageStoreStock*>{&add, &takeOne}) m->m_bReceived = true;
  add.Run();
  EXPECT_EQ(stock("WAND"), 2u);
  takeOne.Run();  // one copy of the first entry
  EXPECT_EQ(stock("ARROW"), 4u);
  takeAll.m_bReceived = true;
  takeAll.Run();  // the sender's word stays there: one copy again
  EXPECT_EQ(stock("ARROW"), 3u);
  replace.m_bReceived = true;
  replace.Run();  // the wands' one entry
  EXPECT_EQ(stock("WAND"), 0u);
  EXPECT_EQ(stock("ARROW"), 5u);
  markup.Run();  // runs wherever it is
  EXPECT_EQ(open->HeaderWord(0x14), 170u);
  EXPECT_EQ(open->HeaderWord(0x18), 20u);
  game->ReleaseStore(shop);

  // A store no one holds open on the host is left alone.
  CNetMessageStoreTakeItem unheld(CResRef("SHOP9"), CResRef("ARROW"), 1);
  unheld.m_bReceived = true;
  unheld.Run();
  EXPECT_EQ(Count("SHOP9", "ARROW"), 5u);

  // On a client the received change marks the cached store stale (the
  // mark goes on a store of the first folder, as the host's copy is).
  services.SetRole(2);
  dimmFindResource(CResRef("SHOP10"), CStoreData::kResourceType, false)->m_folderIndex = 0;
  CNetMessageStoreTakeItem toClient(CResRef("SHOP10"), CResRef("ARROW"), 0);
  toClient.m_bReceived = true;
  toClient.Run();
  CStoreData cached(CResRef("SHOP10"));
  EXPECT_FALSE(cached.IsValid());
  services.SetRole(0);
  CStoreData untouched(CResRef("SHOP11"));
  EXPECT_TRUE(untouched.IsValid());
}

// A store screen showing copies of two stores; it keeps its rebuilds.
struct ShownStores : IStoreScreen {
  ShownStores() { SetStoreScreen(this); }
  ~ShownStores() override { SetStoreScreen(nullptr); }
  CStoreData* GetShownStore() override { return shown.get(); }
  CStoreData* GetShownGroupStore() override { return group.get(); }
  void UpdateStoreItems() override { calls += "store "; }
  void UpdateGroupItems() override { calls += "group "; }
  void UpdateStoreCost() override { calls += "store-cost "; }
  void UpdateGroupCost() override { calls += "group-cost "; }
  std::unique_ptr<CStoreData> shown, group;
  std::string calls;
};

uint32_t Stock(const CStoreData& store, const char* item, int32_t* entries = nullptr) {
  uint32_t n = 0;
  if (entries != nullptr) *entries = 0;
  for (int32_t i = 0; i < store.GetSaleCount(); ++i) {
    if (!(store.GetSaleItemResRef(i) == CResRef(item))) continue;
    n += store.GetSaleItemCount(i);
    if (entries != nullptr) ++*entries;
  }
  return n;
}

template <typename T>
void Receive(T& m) {
  m.m_bReceived = true;
  m.Run();
}

// Two opens and one close leave the store open on the host; a client's
// messages open nothing.
TEST_F(Stores, TheHostCountsOpenAndCloseMessages) {
  TestServices services;
  const CResRef shop("SHOP0");
  services.SetRole(2);
  CNetMessageOpenStore(shop).Run();
  EXPECT_EQ(game->FindOpenStore(shop), nullptr);
  services.SetRole(1);
  CNetMessageOpenStore(shop).Run();
  CNetMessageOpenStore(shop).Run();
  CNetMessageCloseStore(shop).Run();
  EXPECT_NE(game->FindOpenStore(shop), nullptr);
  CNetMessageCloseStore(shop).Run();
  EXPECT_EQ(game->FindOpenStore(shop), nullptr);
}

// The last finite piece: the host's open store drops the entry, the
// screen's copy keeps it at zero and rebuilds its buy panel.
TEST_F(Stores, TakingTheLastPieceDropsTheHostsEntryAndKeepsTheScreensAtZero) {
  TestServices services;
  services.SetRole(1);
  const CResRef shop("SHOP1");
  game->OpenStore(shop, 0);
  ShownStores screen;
  screen.shown = std::make_unique<CStoreData>(shop);
  CNetMessageStoreTakeItem take(shop, CResRef("WAND"), 1);
  Receive(take);
  int32_t entries = -1;
  EXPECT_EQ(Stock(*game->FindOpenStore(shop), "WAND", &entries), 0u);
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(Stock(*screen.shown, "WAND", &entries), 0u);
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(screen.calls, "store store-cost ");
  // An item the list does not hold changes nothing, the panel is rebuilt.
  CNetMessageStoreTakeItem none(shop, CResRef("NOSUCH"), 0);
  Receive(none);
  EXPECT_EQ(Stock(*screen.shown, "ARROW"), 5u);
  game->ReleaseStore(shop);
}

// The screen's second store takes what names it; a client whose screen
// shows other stores only marks the store resource; markups for another
// store change nothing on screen, for a shown one both panels.
TEST_F(Stores, TheScreenFollowsOnlyTheStoresItShows) {
  TestServices services;
  services.SetRole(2);
  ShownStores screen;
  screen.shown = std::make_unique<CStoreData>(CResRef("SHOP2"));
  screen.group = std::make_unique<CStoreData>(CResRef("SHOP3"));
  ItemFileRecord wand{};
  std::memcpy(wand.name, "WAND", 4);
  wand.usage[0] = 3;
  CNetMessageStoreAddItem add(CResRef("SHOP3"), wand, 0);
  Receive(add);
  EXPECT_EQ(Stock(*screen.group, "WAND"), 2u);
  EXPECT_EQ(Stock(*screen.shown, "WAND"), 1u);
  EXPECT_EQ(screen.calls, "group group-cost ");

  screen.calls.clear();
  dimmFindResource(CResRef("SHOP4"), CStoreData::kResourceType, false)->m_folderIndex = 0;
  CNetMessageStoreTakeItem elsewhere(CResRef("SHOP4"), CResRef("ARROW"), 0);
  Receive(elsewhere);
  EXPECT_EQ(screen.calls, "");
  EXPECT_FALSE(CStoreData(CResRef("SHOP4")).IsValid());
  EXPECT_EQ(Stock(*screen.shown, "ARROW"), 5u);

  CNetMessageStoreReplaceItem replace(CResRef("SHOP2"), CResRef("WAND"), CResRef("ARROW"));
  Receive(replace);
  EXPECT_EQ(Stock(*screen.shown, "ARROW"), 6u);
  EXPECT_EQ(screen.calls, "store store-cost ");

  screen.calls.clear();
  CNetMessageStoreMarkups(CResRef("SHOP5"), 170, 20).Run();
  EXPECT_EQ(screen.calls, "");
  EXPECT_EQ(screen.shown->HeaderWord(0x14), 150u);
  CNetMessageStoreMarkups(CResRef("SHOP2"), 170, 20).Run();
  EXPECT_EQ(screen.shown->HeaderWord(0x14), 170u);
  EXPECT_EQ(screen.shown->HeaderWord(0x18), 20u);
  EXPECT_EQ(screen.group->HeaderWord(0x14), 150u);
  EXPECT_EQ(screen.calls, "store store-cost group group-cost ");
}

// What the transactions write back is the store the generator makes from
// the description of the expected stock, byte for byte.
TEST_F(Stores, TheWrittenStoreIsTheGeneratorsStore) {
  AttachBytes("POTION", 1005, GenerateRecord("itm", R"({"type": 9, "flags": 4, "max_stack": 10, "lore": 5})"));
  AttachBytes("SWORD", 1005, GenerateRecord("itm", R"({"type": 20, "flags": 4})"));
  AttachBytes("BAG", 1014, GenerateRecord("sto", R"({"type": 5, "capacity": 10, "sell": 100, "buy": 50,
      "types": [9, 20], "sales": [{"name": "POTION", "usage": [1, 0, 0], "flags": 1, "count": 6}]})"));
  CItemInstance sword(CResRef("SWORD"), 0, 0, 0, 0, 1), potions(CResRef("POTION"), 3, 0, 0, 0, 1);
  uint32_t strref = 0;
  ASSERT_EQ(game->AddItemToBag(CResRef("BAG"), sword, strref), 1);
  ASSERT_EQ(game->AddItemToBag(CResRef("BAG"), potions, strref), 1);
  std::unique_ptr<CItemInstance> one(game->TakeItemFromStore(CResRef("BAG"), CResRef("POTION")));
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(game->ChangeStoreMarkup(CResRef("BAG"), 120, 30), 1);

  const Bytes expected = GenerateRecord("sto", R"({"type": 5, "capacity": 10, "sell": 120, "buy": 30,
      "types": [9, 20], "sales": [{"name": "POTION", "usage": [1, 0, 0], "flags": 1, "count": 8},
                                  {"name": "SWORD", "usage": [1, 0, 0], "flags": 1, "count": 1}]})");
  CResource* written = dimmFindResource(CResRef("BAG"), CStoreData::kResourceType, false);
  ASSERT_NE(written, nullptr);
  ASSERT_NE(written->GetData(), nullptr);
  EXPECT_EQ(FirstDifference(Bytes(written->m_data, written->m_data + written->m_size), expected), -1);
}

// A bag pays what it would pay for one piece of a stack it takes (the buy
// price values a stack by its piece), and may pay nothing; the copies it
// already holds lower the markup.
TEST_F(Stores, ABagPaysOnePiecesBuyPriceForAStack) {
  AttachBytes("BOLT", 1005, GenerateRecord("itm", R"({"type": 5, "flags": 4, "max_stack": 40, "price": 6, "lore": 5})"));
  AttachBytes("BAG", 1014, GenerateRecord("sto", R"({"type": 5, "capacity": 100, "buy": 50, "depreciation": 1,
      "types": [5]})"));
  AttachBytes("CHEAP", 1014, GenerateRecord("sto", R"({"type": 5, "buy": 10, "types": [5]})"));
  struct Case {
    const char* bag;
    uint16_t count;
    uint32_t flags;
    uint32_t paid;
  } cases[] = {
      {"BAG", 20, 1, 3},   // 50% of 6 for the stack of 20, not 60
      {"BAG", 20, 1, 1},   // with 20 in the bag: 30% of 6
      {"BAG", 5, 0, 1},    // unidentified: 1
      {"CHEAP", 20, 1, 0}, // 10% of 6 is 0, and a bag may pay 0
  };
  for (const Case& k : cases) {
    const uint32_t before = game->GetPartyGold();
    CItemInstance bolts(CResRef("BOLT"), k.count, 0, 0, 0, k.flags);
    uint32_t strref = 0;
    ASSERT_EQ(game->AddItemToBag(CResRef(k.bag), bolts, strref), 1) << k.bag;
    EXPECT_EQ(game->GetPartyGold() - before, k.paid) << k.bag << " " << k.count;
  }
}

TEST_F(Stores, TheTintFollowsIdentificationAndUse) {
  CResRef out;
  EXPECT_FALSE(game->GetItemSlotTint(out, nullptr).IsValid());
  CItemInstance unknown(CResRef("ARROW"), 1, 0, 0, 0, 0);
  EXPECT_EQ(game->GetItemSlotTint(out, &unknown), CResRef("STORTIN2"));
  CItemInstance known(CResRef("ARROW"), 1, 0, 0, 0, 1);
  EXPECT_EQ(game->GetItemSlotTint(out, &known), CResRef("STORTINT"));  // no party member to use it
  AreaBuilder b;
  StubCreature* c = b.Creature(10, 10);
  ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
  EXPECT_FALSE(game->GetItemSlotTint(out, &known).IsValid());

  // A scroll whose spell the member can learn, with the option on.
  struct Teacher : ItemCheckServices {
    bool CanLearnSpellFromEffect(CGameSprite&, const CActiveEffect& effect) override {
      return effect.m_opcode == 147 && effect.m_resource == CResRef("SPWI101");
    }
  } teacher;
  SetItemCheckServices(&teacher);
  struct Restore {
    ~Restore() { SetItemCheckServices(nullptr); }
  } restore;
  AttachBytes("SCROLL", 1005, GenerateRecord("itm", R"({"type": 11, "flags": 4, "lore": 10, "abilities": [
      {"type": 3, "effects": [{"opcode": 146, "resource": "SPWI101"}]},
      {"type": 3, "effects": [{"opcode": 147, "resource": "SPWI101"}]}]})"));
  AttachBytes("KNOWN", 1005, GenerateRecord("itm", R"({"type": 11, "flags": 4, "abilities": [
      {"type": 3}, {"type": 3, "effects": [{"opcode": 147, "resource": "SPWI999"}]}]})"));
  AttachBytes("BOOK", 1005, GenerateRecord("itm", R"({"type": 12, "flags": 4, "abilities": [
      {"type": 3}, {"type": 3, "effects": [{"opcode": 147, "resource": "SPWI101"}]}]})"));
  CItemInstance scroll(CResRef("SCROLL"), 1, 0, 0, 0, 1), known2(CResRef("KNOWN"), 1, 0, 0, 0, 1),
      book(CResRef("BOOK"), 1, 0, 0, 0, 1), blank(CResRef("SCROLL"), 1, 0, 0, 0, 0);
  EXPECT_EQ(game->GetItemSlotTint(out, &scroll), CResRef("STORTIN3"));
  EXPECT_FALSE(game->GetItemSlotTint(out, &known2).IsValid());  // nothing to learn
  EXPECT_FALSE(game->GetItemSlotTint(out, &book).IsValid());    // not a scroll
  EXPECT_EQ(game->GetItemSlotTint(out, &blank), CResRef("STORTIN2"));  // unidentified comes first
  game->GetOptions().m_bShowLearnableSpells = 0;
  EXPECT_FALSE(game->GetItemSlotTint(out, &scroll).IsValid());
  game->GetOptions().m_bShowLearnableSpells = 1;
  game->m_nTintMember = 3;  // no such member: nothing to learn, and it could not use it
  EXPECT_EQ(game->GetItemSlotTint(out, &scroll), CResRef("STORTINT"));
  game->m_nTintMember = 0;

  // The menus' tint service is the game's.
  EXPECT_EQ(GetItemTintService().GetItemTint(unknown, false), CResRef("STORTIN2"));
  EXPECT_FALSE(GetItemTintService().GetItemTint(unknown, true).IsValid());
}

}  // namespace
}  // namespace vortan::testing
