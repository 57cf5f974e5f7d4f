// The loot export: which piles count, "loot".groundItems from key 0, the quick-loot list's order and the page clamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area/GameContainer.h"
#include "game/SelectionGroup.h"
#include "ui/exports/LootTable.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

struct Loot : ::testing::Test {
  SheetWorld w;
  SheetCreature* looter = nullptr;
  Loot() {
    // Flag bit 0 of the item file puts the item at the head of the list.
    AttachWeapon("U9GEM", R"({"type": 34, "name": 330, "ident_name": 430, "flags": 1, "abilities": []})");
    AttachWeapon("U9STACK", R"({"type": 5, "name": 331, "ident_name": 431, "max_stack": 40, "icon": "U9ICON",
        "abilities": [{"type": 2, "location": 3}]})");
    looter = w.MakeSheet();
    lua_State* L = LuaState();
    lua_newtable(L);
    lua_setglobal(L, "loot");
  }
  ~Loot() override {
    lua_pushnil(LuaState());
    lua_setglobal(LuaState(), "loot");
  }
  CGameContainer* Pile(int32_t x, int32_t y, int items, uint16_t type = CGameContainer::kGroundPile,
                       const char* item = "U7SWORD") {
    CGameContainer* c = w.b.Container(x, y);
    c->m_containerType = type;
    Fill(c, 0);
    for (int i = 0; i < items; ++i) c->m_items.emplace_back(new CItemInstance(CResRef(item), 0, 0, 0, 0, 1));
    w.b.area->SortObjectsByY();  // as the area's update takes in what joined it
    return c;
  }
  static void Fill(CGameContainer* pile, int items) {
    pile->m_items.clear();
    for (int i = 0; i < items; ++i) pile->m_items.emplace_back(new CItemInstance(CResRef("U7SWORD"), 0, 0, 0, 0, 1));
  }
  // The keys of loot.groundItems in order, and each entry's slotId.
  static std::vector<int> Keys() {
    lua_State* L = LuaState();
    StackCheck check(L);
    std::vector<int> keys;
    lua_getglobal(L, "loot");
    lua_getfield(L, -1, "groundItems");
    if (lua_istable(L, -1))
      for (int k = -1; k < 64; ++k) {
        lua_rawgeti(L, -1, k);
        if (!lua_isnil(L, -1)) keys.push_back(k);
        lua_pop(L, 1);
      }
    else
      keys.push_back(-100);  // not a table
    lua_pop(L, 2);
    return keys;
  }
  static double Field(int key, const char* field, const char* sub = nullptr) {
    lua_State* L = LuaState();
    StackCheck check(L);
    lua_getglobal(L, "loot");
    lua_getfield(L, -1, "groundItems");
    lua_rawgeti(L, -1, key);
    lua_getfield(L, -1, field);
    if (sub != nullptr) lua_getfield(L, -1, sub);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
    lua_settop(L, lua_gettop(L) - (sub ? 5 : 4));
    return v;
  }
};

TEST_F(Loot, ThreePilesGiveKeysFromZeroAndElevenRecords) {
  CGameContainer* a = Pile(150, 100, 4);
  Pile(160, 140, 0);
  CGameContainer* c = Pile(200, 120, 7);
  looter->m_nQuickLootPage = 5;
  ExportLootTable(*looter);
  std::vector<int> expected;
  for (int k = 0; k <= 10; ++k) expected.push_back(k);
  EXPECT_EQ(Keys(), expected);
  EXPECT_EQ(looter->m_quickLoot.size(), 11u);
  EXPECT_EQ(looter->m_nQuickLootPage, 1);
  // The first pile found comes first; each entry names its pile and slot.
  EXPECT_EQ(Field(0, "containerId"), a->m_id);
  EXPECT_EQ(Field(3, "slotId"), 3);
  EXPECT_EQ(Field(4, "containerId"), c->m_id);
  EXPECT_EQ(Field(4, "slotId"), 0);
  EXPECT_EQ(looter->m_quickLoot[4]->containerId, c->m_id);
  // Pages clamp by ten records: 11 records hold two pages, 10 one.
  struct Case {
    int records, pageBefore, pageAfter;
  } cases[] = {{10, 1, 0}, {10, 0, 0}, {11, 2, 1}, {11, 1, 1}, {0, 3, 0}, {0, -2, 0}, {11, -1, -1}};
  for (const Case& k : cases) {
    Fill(a, k.records >= 4 ? 4 : 0);
    Fill(c, k.records > 4 ? k.records - 4 : 0);
    looter->m_nQuickLootPage = k.pageBefore;
    ExportLootTable(*looter);
    EXPECT_EQ(looter->m_quickLoot.size(), size_t(k.records));
    EXPECT_EQ(looter->m_nQuickLootPage, k.pageAfter) << k.records << " records, page " << k.pageBefore;
  }
}

TEST_F(Loot, FlaggedItemsHeadTheListAndRecordsCarryTheItem) {
  CGameContainer* p = Pile(150, 100, 2);
  p->m_items.emplace_back(new CItemInstance(CResRef("U9STACK"), 20, 0, 0, 0, 1));
  p->m_items.emplace_back(nullptr);  // an emptied entry keeps its index
  p->m_items.emplace_back(new CItemInstance(CResRef("U9GEM"), 0, 0, 0, 0, 0x9));
  ExportLootTable(*looter);
  EXPECT_EQ(Keys(), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(looter->m_quickLoot.size(), 4u);
  const auto& head = *looter->m_quickLoot[0];
  EXPECT_EQ(head.item, CResRef("U9GEM"));
  EXPECT_EQ(head.slot, 4) << "the empty entry 3 still counts";
  EXPECT_EQ(head.flags, 0x9u);
  EXPECT_EQ(head.containerId, p->m_id);
  EXPECT_EQ(Field(3, "slotId"), 4);
  const auto& stack = *looter->m_quickLoot[3];
  EXPECT_EQ(stack.item, CResRef("U9STACK"));
  EXPECT_EQ(stack.icon, CResRef("U9ICON"));
  EXPECT_EQ(stack.count, 20);
  EXPECT_EQ(looter->m_quickLoot[1]->count, 0) << "a sword does not stack";
  // The item tables carry no description.
  lua_State* L = LuaState();
  StackCheck check(L);
  lua_getglobal(L, "loot");
  lua_getfield(L, -1, "groundItems");
  lua_rawgeti(L, -1, 0);
  lua_getfield(L, -1, "item");
  lua_getfield(L, -1, "description");
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_pop(L, 5);
}

TEST_F(Loot, OnlyGroundPilesInSightCount) {
  // A chest, a bag store's container type and a pile behind a wall, one
  // pile out of range: nothing at all.
  Pile(150, 100, 3, 1);
  Pile(120, 130, 3, 2);
  Pile(400, 100, 3);
  for (int32_t y = 0; y < 480; y += 12) w.b.SetTerrainAt(300, y, 0);
  looter->m_nSightRadius = 14;
  Pile(100, 100 + 14 * 32 * 3 / 4 + 24, 3);  // beyond the sight radius (y counts 4/3)
  looter->m_quickLoot.push_back(std::make_unique<CGameSprite::QuickLootRecord>());  // freed on rebuild
  looter->m_nQuickLootPage = 2;
  ExportLootTable(*looter);
  EXPECT_TRUE(Keys().empty());
  EXPECT_TRUE(looter->m_quickLoot.empty());
  EXPECT_EQ(looter->m_nQuickLootPage, 0);
  // In sight, the same pile counts.
  Pile(250, 100, 2);
  ExportLootTable(*looter);
  EXPECT_EQ(Keys().size(), 2u);
}

TEST_F(Loot, WithoutALootTableTheListIsStillRebuilt) {
  Pile(150, 100, 3);
  lua_pushnumber(LuaState(), 3);
  lua_setglobal(LuaState(), "loot");
  StackCheck check(LuaState());
  ExportLootTable(*looter);
  EXPECT_EQ(looter->m_quickLoot.size(), 3u);
}

TEST_F(Loot, TheBarFollowsTheGroupsFirstMemberWhileItIsShown) {
  Pile(150, 100, 2);
  CSelectionGroup group;
  const auto stale = [] {
    lua_State* L = LuaState();
    StackCheck check(L);
    luaL_dostring(L, "loot.groundItems = {[0] = 'stale'}");
  };
  // Nobody selected, or the bar not shown: an empty table, no list.
  stale();
  ExportSelectionLoot(group, true);
  EXPECT_TRUE(Keys().empty());
  group.InsertInPartyOrder(looter->m_id);
  ASSERT_EQ(group.GetFirstId(), looter->m_id);
  stale();
  ExportSelectionLoot(group, false);
  EXPECT_TRUE(Keys().empty());
  EXPECT_TRUE(looter->m_quickLoot.empty());
  // Shown: the first member's piles.
  ExportSelectionLoot(group, true);
  EXPECT_EQ(Keys(), (std::vector<int>{0, 1}));
  EXPECT_EQ(looter->m_quickLoot.size(), 2u);
  // Without a "loot" table nothing is written and nothing fails.
  lua_pushnil(LuaState());
  lua_setglobal(LuaState(), "loot");
  {
    StackCheck check(LuaState());
    ExportSelectionLoot(group, false);
  }
  group.RemoveAll();
}

}  // namespace
}  // namespace vortan::testing
