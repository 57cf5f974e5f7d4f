// The container panel and the ground items: the grids' rows, taking and giving, gold, take-all, a full backpack and the loot table.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/RecordsFixture.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Exercises the container panel and the ground items with one hero, one box and three generated
// item records, and notes the names of the interface sounds played. The fixture makes the box the
// open container and the hero its user; a test then fills the box or the backpack, calls Open and
// works through button clicks, scrolling or take-all. Results are read from the box, from the
// hero's slots 18 to 33, from the party's gold and from the Lua global "loot", into which
// UpdateContainerTables puts both grids. Open must come before the panel calls, while ground
// clicks work without it.
class SoundHost : public TestAppHost {
 public:
  void PlayInterfaceSound(const char* name) override { sounds.emplace_back(name); }
  std::vector<std::string> sounds;
};

class WorldContainers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts each test with no resources attached by an earlier one.
    dimmShutdownResources();
    // Generated once for the whole binary.
    static const auto* records = [] {
      auto* out = new std::vector<std::pair<std::string, Bytes>>;
      // The stack limits matter to the tests: a potion stack holds 10, and a sword has no limit
      // given and takes a slot of its own.
      for (const auto& [name, spec] : std::vector<std::pair<std::string, std::string>>{
               {"MISC07", R"({"type": 0, "flags": 4, "max_stack": 50000})"},
               {"POTION", R"({"type": 9, "flags": 4, "max_stack": 10})"},
               {"SWORD", R"({"type": 20, "flags": 4})"},
           })
        out->emplace_back(name, GenerateRecord("itm", spec));
      return out;
    }();
    // The bytes are kept for the whole run but attached for each test, since TearDown shuts the
    // resources down.
    for (const auto& [name, bytes] : *records) AttachBytes(name, 1005, bytes);
    hero = b.Creature(100, 100);
    EXPECT_TRUE(f.game->AddCharacterToParty(hero->m_id, -1));
    f.game->m_selectionGroup.InsertInPartyOrder(hero->m_id);
    box = b.Container(110, 100);
    box->m_containerType = 2;
    // Row 2 belongs to the box's container type: it opens with the sound OPCHEST, shows the icon
    // ICHEST and has "*", no sound, for closing.
    f.game->m_rules.Table(RuleTable::CONTAINR).LoadText("2DA V1.0\n*\n  OPEN ICON CLOSE\n0 A B C\n1 A B C\n2 OPCHEST ICHEST *\n");
    // Open relies on these two ids; they are set by hand in place of the hero walking up to the
    // box.
    f.game->m_nOpenContainer = box->m_id;
    f.game->m_nContainerUser = hero->m_id;
    lua_State* L = LuaState();
    // The world writes its fields into this table, so it has to exist before the panel opens.
    lua_newtable(L);
    lua_setglobal(L, "loot");
  }
  void TearDown() override {
    f.game->m_nOpenContainer = f.game->m_nContainerUser = -1;
    // The Lua state is shared, so the table is dropped for the tests that follow.
    lua_pushnil(LuaState());
    lua_setglobal(LuaState(), "loot");
    dimmShutdownResources();
  }
  // Appends at the current item count, so the order of the list is the order of the places, and a
  // second call carries on after the first.
  void Fill(CGameContainer* c, const std::vector<std::pair<const char*, uint16_t>>& items) {
    for (const auto& [name, count] : items)
      c->SetItem(int16_t(c->GetItemCount()), new CItemInstance(CResRef(name), count, 0, 0, 0, CItemInstance::kIdentified));
  }
  CItemInstance* Pack(int slot) { return hero->m_equipment[slot].get(); }
  void PutInPack(int slot, const char* name, uint16_t count = 1) {
    hero->m_equipment[slot].reset(new CItemInstance(CResRef(name), count, 0, 0, 0, CItemInstance::kIdentified));
  }
  // Counts the sixteen slots 18 to 33, so a full backpack gives 16.
  int PackCount() {
    int n = 0;
    for (int s = 18; s <= 33; ++s) n += Pack(s) != nullptr ? 1 : 0;
    return n;
  }
  // An empty place gives "", which lets a test check that an item has gone.
  std::string ItemAt(CGameContainer* c, int i) {
    CItemInstance* item = c->GetItem(int16_t(i));
    return item != nullptr ? item->GetResRef().ToString().GetString() : "";
  }
  void Open() {
    f.menus.stack = {"WORLD_ACTIONBAR"};
    f.world.StartContainer();
  }

  WorldFixture f;
  SoundHost host;
  AreaBuilder b;
  StubCreature* hero = nullptr;
  CGameContainer* box = nullptr;
};

TEST_F(WorldContainers, OpeningSwapsTheBarForThePanelAndClosingGivesItBack) {
  Fill(box, {{"SWORD", 1}});
  // A row left over from before, to show that opening sets it back to 0.
  f.world.m_nContainerTopRow = 2;
  Open();
  EXPECT_EQ(f.world.m_nContainerTopRow, 0);
  EXPECT_EQ(f.world.m_bContainerOpen, 1);
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"WORLD_CONTAINER"}));
  EXPECT_EQ(host.sounds, (std::vector<std::string>{"OPCHEST"}));
  lua_State* L = LuaState();
  EXPECT_EQ(luaL_dostring(L, "return loot.containerIcon"), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "ICHEST");
  lua_pop(L, 1);
  // Each drawn frame builds both grids anew.
  f.world.UpdateContainerTables();
  // Both grids count from 0, but Lua's length operator counts from 1. Sixteen entries at 0 to 15
  // therefore give 15. An empty backpack slot still has an entry, only without an item.
  EXPECT_EQ(luaL_dostring(L, "return #loot.groupItems, loot.containerItems[0].item ~= nil, loot.groupItems[0].item"), 0);
  EXPECT_EQ(lua_tointeger(L, -3), 15);
  EXPECT_TRUE(lua_toboolean(L, -2));
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 3);

  f.world.StopContainer();
  EXPECT_EQ(host.sounds.size(), 1u) << "the close sound is \"*\"";
  EXPECT_EQ(f.world.m_bContainerOpen, 0);
  EXPECT_EQ(f.game->m_nOpenContainer, -1);
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"WORLD_ACTIONBAR"}));
  f.world.UpdateContainerTables();
  EXPECT_EQ(luaL_dostring(L, "return next(loot.containerItems) == nil and next(loot.groupItems) == nil"), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
}

// Seven items make three rows of three; the backpack's top row is 0..6.
TEST_F(WorldContainers, GridRowsKeepWithinTheirBounds) {
  Fill(box, {{"SWORD", 1}, {"SWORD", 1}, {"SWORD", 1}, {"SWORD", 1}, {"SWORD", 1}, {"SWORD", 1}, {"SWORD", 1}});
  EXPECT_FALSE(f.world.ContainerScrollEnabled(0)) << "closed panel";
  Open();
  EXPECT_EQ(f.world.ContainerRows(), 3);
  struct Case {
    int32_t row, delta;
    bool enabled;
  };
  // The row plus the delta must stay within 0 to 2: 0 + 2 is allowed, 0 + 3 and 0 - 1 are not. A
  // delta of 0 is allowed once the panel is open.
  for (const Case& c : std::vector<Case>{{0, 0, true}, {0, 2, true}, {0, 3, false}, {0, -1, false}, {2, -2, true}}) {
    f.world.m_nContainerTopRow = c.row;
    EXPECT_EQ(f.world.ContainerScrollEnabled(c.delta), c.enabled) << c.row << " " << c.delta;
  }
  f.world.m_nContainerTopRow = 0;
  // A scroll that goes too far is refused whole: the row stays at 0 and is not moved to the last
  // row, 2.
  f.world.OnContainerScroll(3);
  EXPECT_EQ(f.world.m_nContainerTopRow, 0);
  f.world.OnContainerScroll(2);
  EXPECT_EQ(f.world.m_nContainerTopRow, 2);
  // The same rule with the limits 0 and 6, so 6 + 1 is refused.
  for (const Case& c : std::vector<Case>{{0, 6, true}, {0, 7, false}, {6, 1, false}, {6, -6, true}, {0, -1, false}}) {
    f.world.m_nGroupTopRow = c.row;
    EXPECT_EQ(f.world.GroupScrollEnabled(c.delta), c.enabled) << c.row << " " << c.delta;
  }
}

TEST_F(WorldContainers, GoldGoesToThePartyAndItemsIntoTheBackpack) {
  Fill(box, {{"MISC07", 75}, {"POTION", 4}, {"SWORD", 1}});
  PutInPack(18, "POTION", 5);
  const uint32_t gold = f.game->GetPartyGold();
  Open();
  f.world.OnContainerButtonClick(0);
  EXPECT_EQ(f.game->GetPartyGold(), gold + 75);
  EXPECT_EQ(PackCount(), 1) << "gold leaves no item in the backpack";
  // The taken gold leaves an empty place and the others keep theirs, so the potions are still at
  // button 1.
  EXPECT_EQ(ItemAt(box, 0), "");
  // The potions join the stack that takes them whole.
  f.world.OnContainerButtonClick(1);
  // 5 + 4 = 9 fits the limit of 10, so no second slot is used.
  EXPECT_EQ(Pack(18)->GetUsageCount(0), 9);
  EXPECT_EQ(PackCount(), 1);
  // The sword goes to the first empty slot.
  f.world.OnContainerButtonClick(2);
  ASSERT_NE(Pack(19), nullptr);
  EXPECT_EQ(Pack(19)->GetResRef(), CResRef("SWORD"));
  // Buttons outside the two grids do nothing.
  for (int button : {6, 9, 14, -1}) f.world.OnContainerButtonClick(button);
  EXPECT_EQ(PackCount(), 2);
  // A backpack slot goes back to the container's first free place.
  f.world.OnContainerButtonClick(11);
  EXPECT_EQ(Pack(19), nullptr);
  // Place 0 was emptied by the gold and is the first free one. Button 11 stood for slot 19 here.
  EXPECT_EQ(ItemAt(box, 0), "SWORD");
}

// The backpack grid follows the slot the item went into, never past row 6.
TEST_F(WorldContainers, TheBackpackGridScrollsToTheSlotFilled) {
  // Fifteen swords leave only slot 33, the last, so the grid has to move to its last top row.
  for (int s = 18; s <= 32; ++s) PutInPack(s, "SWORD");
  Fill(box, {{"POTION", 1}});
  Open();
  f.world.OnContainerButtonClick(0);
  ASSERT_NE(Pack(33), nullptr);
  EXPECT_EQ(f.world.m_nGroupTopRow, 6);
}

TEST_F(WorldContainers, TakeAllStopsAtTheFirstMisfitAndPutsItBack) {
  // Fourteen swords leave slots 32 and 33. The gold needs neither, the potion takes 32 and the
  // first sword 33, so the second sword at place 3 is the misfit.
  for (int s = 18; s <= 31; ++s) PutInPack(s, "SWORD");
  Fill(box, {{"MISC07", 10}, {"POTION", 1}, {"SWORD", 1}, {"SWORD", 1}, {"POTION", 2}});
  const uint32_t gold = f.game->GetPartyGold();
  Open();
  f.world.TakeAllFromContainer();
  EXPECT_EQ(f.game->GetPartyGold(), gold + 10);
  EXPECT_EQ(PackCount(), 16);
  EXPECT_EQ(ItemAt(box, 3), "SWORD") << "the misfit is back in its place";
  // These two potions would have fitted on the stack of one taken before, so their staying shows
  // that the loop stopped and did not skip ahead.
  EXPECT_EQ(ItemAt(box, 4), "POTION") << "the loop ended at the misfit";
}

TEST_F(WorldContainers, AFullBackpackRefusesAGroundItemAloud) {
  for (int s = 18; s <= 33; ++s) PutInPack(s, "SWORD");
  CGameContainer* pile = b.Container(100, 104, 1);
  pile->m_containerType = 4;
  Fill(pile, {{"POTION", 1}, {"MISC07", 30}});
  const uint32_t gold = f.game->GetPartyGold();
  f.world.OnGroundButtonClick(0, pile->m_id, "POTION");
  EXPECT_EQ(ItemAt(pile, 0), "POTION") << "the item stays on the ground";
  // The refusal is told to the player as a red line.
  ASSERT_FALSE(f.world.m_coloredLines.empty());
  EXPECT_EQ(f.world.m_coloredLines.back().textColor, CScreenWorld::kRed);
  // Gold needs no room: counted once, and the pile closes the gap.
  f.world.OnGroundButtonClick(1, pile->m_id, "MISC07");
  EXPECT_EQ(f.game->GetPartyGold(), gold + 30);
  EXPECT_EQ(pile->GetItemCount(), 1);
  // The pile now has one item, so index 1 finds nothing and the gold is not counted twice.
  f.world.OnGroundButtonClick(1, pile->m_id, "MISC07");
  EXPECT_EQ(f.game->GetPartyGold(), gold + 30);
}

}  // namespace
}  // namespace vortan::testing
