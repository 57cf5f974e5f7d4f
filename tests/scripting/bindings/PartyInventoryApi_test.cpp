// The party portrait, record and inventory functions of the script API over a real application object, its screens and a party.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "area/AreaTestSupport.h"
#include "area/GameContainer.h"
#include "creature/InventoryCursor.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "game/MerGame.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "scripting/console/ConsoleState.h"
#include "scripting/console/LuaConsole.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuLoader.h"
#include "ui/MenuTable.h"

namespace vortan::testing {
namespace {

// Keeps the slot pick-ups the menus ask for and hands out a stack of 7.
class PickUps : public ui::IMenuInputHost {
 public:
  // The host that was installed before is read in the initializer, ahead of the swap, and the
  // destructor puts it back, so the recording host lasts exactly as long as the object's scope.
  PickUps() : previous(&ui::MenuInputHost()) { ui::SetMenuInputHost(this); }
  ~PickUps() override { ui::SetMenuInputHost(previous); }
  // The answer is the same for any slot and count. Asking for 5 from slot 20 records "20:5" yet
  // returns 7 charges, so a caller that shows 7 took the number from this answer and not from its
  // own argument.
  ui::UiCursorItem PickUpInventorySlot(int32_t slot, int32_t count) override {
    calls.push_back(std::to_string(slot) + ":" + std::to_string(count));
    ui::UiCursorItem held;
    held.present = true;
    std::strcpy(held.icon, "U9ARRICN");
    held.maxStack = 40;
    held.firstCharges = 7;
    return held;
  }
  ui::IMenuInputHost* previous;
  std::vector<std::string> calls;
};

bool NoDrop(ui::UiMenu*, const CPoint&, const SDL_Event&) { return false; }

class PartyApi : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    app = new CVortanKestra(0, nullptr);
    app->ApplicationStartup();
    previous = g_pVortanKestra;
    g_pVortanKestra = app;
    game = app->m_pGame;
    // The builder owns the area; the game's slot 0 only borrows the pointer, which is why TearDown
    // clears that slot before the builder goes.
    builder = std::make_unique<AreaBuilder>(640, 480, "AR0100");
    game->m_gameAreas[0] = builder->area.get();
    game->SetVisibleAreaIndex(0);
    L = LuaState();
    InitLuaConsole(L);
    // Three kinds of item for the drag display: one that stacks to 40, one whose ability holds
    // charges, and one with neither. Each has its own icon name, so the icon in a drag tells which
    // item it came from.
    AttachItem("U9ARROW", R"({"type": 5, "flags": 4, "max_stack": 40, "icon": "U9ARRICN"})");
    AttachItem("U9WAND", R"({"type": 35, "flags": 4, "icon": "U9WNDICN", "lore": 10, "abilities": [{"type": 3, "max_charges": 9}]})");
    AttachItem("U9SWORD", R"({"type": 20, "flags": 4, "icon": "U9SWDICN"})");
    // Members join in order, so members[i] is also party slot i, a match the tests rely on when
    // they pass 0, 1 or 2 to the script functions.
    for (int i = 0; i < 3; ++i) {
      StubCreature* c = builder->Creature(100 + 20 * i, 100);
      ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
      // A destination of (-1, -1) stands for none, so the members count as standing still until a
      // test gives them somewhere to go.
      c->m_ptDestination = CPoint(-1, -1);
      members.push_back(c);
    }
    // The portrait functions behave differently by active screen, so each test begins on the world
    // screen and switches from there.
    Activate(app->m_pWorld);
  }
  // Order matters here. Items on the cursor and in the equipment slots are released while the
  // application still exists, the game's area pointer and selection are emptied before the builder
  // destroys the area, and the resources are shut down only after the application that uses them
  // is deleted.
  void TearDown() override {
    ui::InputState().drag = ui::UiDrag{};
    InventoryCursor().SetCursorItem(nullptr);
    for (CGameSprite* c : members)
      for (int s = 0; s < CGameSprite::kSlotCount; ++s)
        if (s != CGameSprite::kSlotFist) c->m_equipment[s].reset();
    game->m_gameAreas[0] = nullptr;
    game->m_selectionGroup.RemoveAll();
    builder.reset();
    g_pVortanKestra = previous;
    ReleaseConsoleObjects();
    delete app;
    dimmShutdownResources();
    SetResourceServices(nullptr);
    InstallTest::TearDown();
  }
  // Sets the active screen pointer directly, so no screen-change code runs and the call logs stay
  // as they were.
  void Activate(CVortanEngine* screen) { app->m_pActiveEngine = screen; }
  // The values a call yields, each as tostring shows it, joined with ",".
  std::string Values(const std::string& call) {
    // table.pack keeps the number of values in r.n, which separates no value at all, shown as "",
    // from a returned nil, shown as "nil". Two values 0 and false give "0,false". A Lua error
    // comes back as text starting with "error: ", so an expected "" also means that the call did
    // not fail.
    const std::string code = "local r = table.pack(" + call +
                             ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end return table.concat(t, ',')";
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_dostring(L, code.c_str()) != LUA_OK) out = "error: ";
    out += lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, top);
    return out;
  }
  // Runs statements; "" or the error.
  std::string Run(const std::string& code) {
    // Globals assigned by the code outlive this call, because only the stack is put back. Tests
    // therefore set the names they caused, such as id, to nil when they finish.
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_dostring(L, code.c_str()) != LUA_OK) out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
    lua_settop(L, top);
    return out;
  }
  // The cursor takes ownership of the new item. Bit 0 of flags marks it as identified.
  static void Hold(const char* item, uint16_t count, uint32_t flags) {
    InventoryCursor().SetCursorItem(std::make_unique<CItemInstance>(CResRef(item), count, 0, 0, 0, flags));
  }
  // Returns the live log and not a copy, so a reference kept by a test also shows calls made
  // later.
  static std::vector<std::string>& Calls(vortan::StandInCalls& s) { return s.m_calls; }

  CVortanKestra* app = nullptr;
  CVortanKestra* previous = nullptr;
  CMerGame* game = nullptr;
  std::unique_ptr<AreaBuilder> builder;
  // Plain pointers in party order; the vector does not own the creatures.
  std::vector<StubCreature*> members;
  lua_State* L = nullptr;
};

TEST_F(PartyApi, PortraitsAreInertDuringADrag) {
  ui::InputState().drag.handler = NoDrop;
  for (const char* f : {"Meridian_OnPortraitLClick(1)", "Meridian_OnPortraitRClick(1)", "Meridian_OnPortraitDblClick(1)"})
    EXPECT_EQ(Values(f), "") << f;
  EXPECT_EQ(app->m_pActiveEngine, app->m_pWorld);
  EXPECT_EQ(app->m_pWorld->GetSelectedPartySlot(), 0);
  EXPECT_TRUE(Calls(*app->m_pInventory).empty());
  // With the handler cleared the same click does select slot 1, which shows that the drag caused
  // the silence above.
  ui::InputState().drag.handler = nullptr;
  Run("Meridian_OnPortraitLClick(1)");
  EXPECT_EQ(app->m_pWorld->GetSelectedPartySlot(), 1);
  Run("id = nil");
}

TEST_F(PartyApi, PortraitLeftClickSelectsAndExportsTheMember) {
  // A counter takes the place of the Lua function that a portrait click runs, so the test can tell
  // a click, which raises it, from a plain export of the stats, which must not.
  Run("clicked = 0 function updateAttrTable() clicked = clicked + 1 end");
  Run("Meridian_OnPortraitLClick(2)");
  EXPECT_EQ(app->m_pWorld->GetSelectedPartySlot(), 2);
  EXPECT_EQ(Values("id"), std::to_string(members[2]->m_id));
  EXPECT_EQ(Values("clicked"), "1");
  // No member at -1 or beyond the party: nothing happens.
  for (const char* f : {"Meridian_OnPortraitLClick(-1)", "Meridian_OnPortraitLClick(3)"}) Values(f);
  EXPECT_EQ(app->m_pWorld->GetSelectedPartySlot(), 2);
  EXPECT_EQ(Values("clicked"), "1");
  // UpdateLuaStats exports without the statement.
  Run("id = nil");
  Run("Meridian_UpdateLuaStats()");
  EXPECT_EQ(Values("id"), std::to_string(members[2]->m_id));
  EXPECT_EQ(Values("clicked"), "1");
  Run("id = nil clicked = nil updateAttrTable = nil");
}

TEST_F(PartyApi, PortraitRightClickByScreen) {
  // World: the inventory opens on that member.
  Run("Meridian_OnPortraitRClick(1)");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pInventory);
  EXPECT_EQ(app->m_pInventory->GetSelectedPartySlot(), 1);
  const auto& calls = Calls(*app->m_pInventory);
  // Stops the test before the index below is computed: size() is unsigned, so with one entry
  // size() - 2 would wrap to a huge position. Only the last two calls are compared, which leaves
  // room for others before them.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "UpdateCharacter()");
  EXPECT_EQ(calls.back(), "ShowOpenNotice()");
  // Store: nothing.
  Activate(app->m_pStore);
  Run("Meridian_OnPortraitRClick(2)");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pStore);
  // Journal: back to the world with the member selected alone.
  Activate(app->m_pJournal);
  // Starts from slot 0, so finding member 2 alone in the selection can only come from the click.
  app->m_pJournal->SetSelectedPartySlot(0);
  Run("Meridian_OnPortraitRClick(2)");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pWorld);
  ASSERT_EQ(game->m_selectionGroup.GetCount(), 1);
  EXPECT_TRUE(game->m_selectionGroup.IsMember(members[2]->m_id));
  Run("id = nil");
}

TEST_F(PartyApi, NamesCountAndMovement) {
  EXPECT_EQ(Values("Meridian_GetNumCharacters()"), "3");
  members[0]->m_sName = "Ada";
  members[0]->m_bNameLooked = true;
  EXPECT_EQ(Values("Meridian_GetSelectedCharacterName()"), "Ada");
  // On the store screen with a store open: the store's name.
  CTalkTable* talk = ApplicationTalkTable();
  ASSERT_NE(talk, nullptr);
  app->m_pStore->m_pStore = std::make_unique<CStoreData>();
  // The name is stored as a string reference, so the expected answer is the talk table's text for
  // 7.
  app->m_pStore->m_pStore->SetHeaderWord(0x0C, 7);  // the store's name
  Activate(app->m_pStore);
  EXPECT_EQ(Values("Meridian_GetSelectedCharacterName()"), GetStrrefText(7).GetString());
  // Rules out that text 7 happens to equal the member's name, which would let the check above pass
  // for the wrong reason.
  EXPECT_NE(Values("Meridian_GetSelectedCharacterName()"), "Ada");
  // The store screen stays active but has no store open, and the answer falls back to the selected
  // member's name.
  app->m_pStore->m_pStore.reset();
  EXPECT_EQ(Values("Meridian_GetSelectedCharacterName()"), "Ada");
  Activate(app->m_pWorld);
  // Standing still with no destination; then walking to (0, 5).
  EXPECT_EQ(Values("Meridian_IsPlayerMoving()"), "false");
  members[0]->m_ptDestination = CPoint(0, 5);
  EXPECT_EQ(Values("Meridian_IsPlayerMoving()"), "true");
  // A y of -1 alone is enough to mean no destination, even with x at 5, while the 0 in (0, 5)
  // counted as a real coordinate.
  members[0]->m_ptDestination = CPoint(5, -1);
  EXPECT_EQ(Values("Meridian_IsPlayerMoving()"), "false");
}

TEST_F(PartyApi, RecordScreenChoices) {
  // "0" is an answer about an existing member; an empty result means there is no such member, as
  // for -1 and 5 in a party of three.
  EXPECT_EQ(Values("Meridian_CanLevelUp(1)"), "0");
  EXPECT_EQ(Values("Meridian_CanLevelUp(-1)"), "");
  EXPECT_EQ(Values("Meridian_CanLevelUp(5)"), "");
  Run("Meridian_ActivateRecord(-1)");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pWorld);
  Run("Meridian_ActivateRecord(2)");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pCharacter);
  EXPECT_EQ(app->m_pCharacter->GetSelectedPartySlot(), 2);
  // The choices reach the record screen's lists by position; past a list's
  // end nothing is chosen.
  CScreenCharacter& record = *app->m_pCharacter;
  // The lists differ in length, five exports, seven sound sets and four scripts, so the last valid
  // positions are 4, 6 and 3, and a choice checked against the wrong list would show.
  record.m_exportList = {"a", "b", "c", "d", "e"};
  record.m_soundSets = {"DEFAULT", "S1", "S2", "S3", "S4", "S5", "S6"};
  record.m_scripts.resize(4);
  Run("Meridian_OnCharacterItemSelect(4)");
  EXPECT_EQ(record.m_nSelectedExport, 4);
  // Choosing an export also copies its name into the Lua global behind the edit field: position 4
  // is "e".
  EXPECT_EQ(Values("characterExportCharacterEdit"), "e");
  // Refreshing the panel drops the choice back to -1. The later select of 5, one past the end,
  // must then leave it at -1.
  Run("Meridian_UpdateCharacterRecordExportPanel()");
  EXPECT_EQ(record.m_nSelectedExport, -1);
  Run("Meridian_OnScriptItemSelect(3) Meridian_OnSoundItemSelect(6) Meridian_OnCharacterItemSelect(5)");
  EXPECT_EQ(record.m_nSelectedScript, 3);
  EXPECT_EQ(record.m_nSelectedSoundSet, 6);
  EXPECT_EQ(record.m_nSelectedExport, -1);
  // Without the experience for a level the level-up button leaves the
  // record screen where it is.
  Run("Meridian_LevelUp()");
  EXPECT_EQ(app->m_pActiveEngine, app->m_pCharacter);
  Run("Meridian_OnCharacterImportItemSelect(2)");
  EXPECT_EQ(app->m_pCreateChar->LastCall(), "OnCharacterImportItemSelect(2)");
}

// The answers are 0 when nothing moved, 1 when an item is now on the cursor and 2 when the held
// item was put down. Script slots 32, 33 and 34 reach equipment indexes 20, 21 and 22 here.
TEST_F(PartyApi, SwapSlotAnswersAndTheDragIcon) {
  CScreenInventory* inventory = app->m_pInventory;
  inventory->SetSelectedPartySlot(0);
  InventoryCursor().SetCursorItem(nullptr);
  EXPECT_EQ(Values("Meridian_SwapSlot(32)"), "0");  // nothing anywhere
  EXPECT_EQ(inventory->LastCall(), "SwapSlot(32, 1, 65535, 0)");
  members[0]->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("U9ARROW"), 20, 0, 0, 0, 1);
  EXPECT_EQ(Values("Meridian_SwapSlot(32)"), "1");
  // A reference to the shared drag state, so the later checks read what the latest swap wrote.
  const ui::UiDrag& drag = ui::InputState().drag;
  EXPECT_STREQ(drag.icon, "U9ARRICN");
  EXPECT_EQ(drag.count, 20);
  EXPECT_EQ(drag.usages, 0);
  EXPECT_EQ(Values("Meridian_SwapSlot(33)"), "2");  // into an empty slot
  ASSERT_NE(members[0]->m_equipment[21], nullptr);
  EXPECT_EQ(InventoryCursor().GetCursorItem(), nullptr);
  // A wand shows its charges only when identified.
  for (uint32_t flags : {0u, 1u}) {
    members[0]->m_equipment[22] = std::make_unique<CItemInstance>(CResRef("U9WAND"), 6, 0, 0, 0, flags);
    // A leftover 99 makes sure that the 0 expected for the unidentified wand was written by the
    // swap and not simply left over.
    ui::InputState().drag.usages = 99;
    EXPECT_EQ(Values("Meridian_SwapSlot(34)"), "1");
    ASSERT_NE(InventoryCursor().GetCursorItem(), nullptr);
    ASSERT_EQ(InventoryCursor().GetCursorItem()->GetFlags() & 1, flags);
    EXPECT_EQ(drag.usages, flags ? 6 : 0) << flags;
    // The wand's 6 is a charge number and must not appear as a stack count.
    EXPECT_EQ(drag.count, 0);
    // Empties the cursor so that the second pass picks up its wand again instead of exchanging it
    // for the first one.
    InventoryCursor().SetCursorItem(nullptr);
  }
}

TEST_F(PartyApi, SwapWithPortraitGivesOrKeeps) {
  app->m_pInventory->SetSelectedPartySlot(0);
  Hold("U9ARROW", 12, 1);
  EXPECT_EQ(Values("Meridian_SwapWithPortrait(1)"), "2");
  // Index 18 is the first backpack slot, and the given stack lands there because the pack was
  // empty.
  ASSERT_NE(members[1]->m_equipment[18], nullptr);
  EXPECT_EQ(InventoryCursor().GetCursorItem(), nullptr);
  // A full backpack keeps the item held and shows its count.
  for (int s = 18; s <= 33; ++s)
    members[2]->m_equipment[s] = std::make_unique<CItemInstance>(CResRef("U9SWORD"), 0, 0, 0, 0, 1);
  // Slots 18 to 33 now hold a sword each, so the arrows find neither a free slot nor a stack to
  // join.
  Hold("U9ARROW", 12, 1);
  EXPECT_EQ(Values("Meridian_SwapWithPortrait(2)"), "0");
  EXPECT_EQ(ui::InputState().drag.count, 12);
  EXPECT_NE(InventoryCursor().GetCursorItem(), nullptr);
  // Nobody at -1: no values, nothing asked.
  const size_t asked = Calls(*app->m_pInventory).size();
  EXPECT_EQ(Values("Meridian_SwapWithPortrait(-1)"), "");
  EXPECT_EQ(Calls(*app->m_pInventory).size(), asked);
  // Nothing held and refused: no values.
  InventoryCursor().SetCursorItem(nullptr);
  // Member 2's pack is still full, so the swap is refused as before, but with an empty cursor the
  // result is no value instead of "0".
  EXPECT_EQ(Values("Meridian_SwapWithPortrait(2)"), "");
}

TEST_F(PartyApi, SplitAppearanceAndContainerCalls) {
  // No slot suits nothing held.
  EXPECT_EQ(Values("Meridian_SwapWithAppearance()"), "0");
  // A count below 1 starts nothing (no slot drag, no menu needed).
  EXPECT_EQ(Values("Meridian_SplitItemStack(20, 0, 'x')"), "");
  EXPECT_EQ(ui::InputState().drag.handler, nullptr);
  Run("Meridian_OpenInventoryContainer('BAG01')");
  // The container is opened as a store through the world screen, with the id of member 0 passed
  // twice.
  EXPECT_EQ(app->m_pWorld->LastCall(),
            "StartStore(BAG01, " + std::to_string(members[0]->m_id) + ", " + std::to_string(members[0]->m_id) +
                ", 0, 1, 0, 0)");
  // The forwarders pass their numbers on.
  Run("Meridian_CheckItemIdentify(3) Meridian_SelectItemAbility(1, 2, 3) Meridian_OnGroundPage(-1)");
  EXPECT_EQ(Values("Meridian_GetSpellIdentifyEnabled(4)"), "0");
  // In this order, with the screen's own refills between them.
  const std::vector<std::string> wanted{"CheckItemIdentify(3)", "SelectItemAbility(1, 2, 3)", "OnGroundPage(-1)",
                                        "GetSpellIdentifyEnabled(4)"};
  // Counts how many wanted calls were met so far. It moves on only when the next one in line
  // appears, so unrelated calls are skipped, and it reaches 4 only if all four came in this order.
  size_t next = 0;
  for (const std::string& call : Calls(*app->m_pInventory))
    if (next < wanted.size() && call == wanted[next]) ++next;
  EXPECT_EQ(next, wanted.size());
}

TEST_F(PartyApi, SplitItemStackDragsOnlyACountOfOneOrMore) {
  const char kMenu[] = "menu { name 'INVENTORY' slot { name 'slot_inv_20' area 0 0 40 40 } }";
  // The length leaves out the terminating zero that sizeof counts. The menu's slot_inv_20 is the
  // slot that the script's argument 20 refers to.
  ASSERT_TRUE(ui::LoadMenuText(L, kMenu, sizeof kMenu - 1));
  PickUps host;
  for (const char* zero : {"Meridian_SplitItemStack(20, 0, 'x')", "Meridian_SplitItemStack(20, -3)"})
    EXPECT_EQ(Values(zero), "") << zero;
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(ui::InputState().drag.handler, nullptr);
  EXPECT_EQ(Values("Meridian_SplitItemStack(20, 5, 'x')"), "");
  EXPECT_EQ(host.calls, std::vector<std::string>{"20:5"});
  EXPECT_NE(ui::InputState().drag.handler, nullptr);
  // The drag shows the 7 the host handed out, not the 5 that was asked for.
  EXPECT_EQ(ui::InputState().drag.count, 7);
  EXPECT_STREQ(ui::InputState().drag.icon, "U9ARRICN");
  ui::InputState().drag = ui::UiDrag{};
  ui::ClearMenus();
}

TEST_F(PartyApi, LootDescriptions) {
  CGameContainer* pile = builder->Container(150, 100);
  pile->m_containerType = CGameContainer::kGroundPile;
  pile->m_items.emplace_back(new CItemInstance(CResRef("U9SWORD"), 0, 0, 0, 0, 1));
  // Entry 39 exists on purpose: if its description stays nil, the slot range stopped the write and
  // not a missing table entry.
  Run("loot = {groundItems = {[3] = {item = {}}}, groupItems = {[1] = {item = {}}, [39] = {item = {}}}}");
  // The first argument is the entry in loot.groundItems, the second the item's position in the
  // pile, the third the pile's id; entry 3 is filled from item 0.
  Run("Meridian_GetGroundItemDescription(3, 0, " + std::to_string(pile->m_id) + ")");
  CString built;
  pile->m_items[0]->BuildDescription(built);
  // The item's own description text comes first, then an empty line, then the text built from its
  // properties.
  const std::string expected =
      std::string(GetStrrefText(pile->m_items[0]->GetDescription()).GetString()) + "\n\n" + built.GetString();
  EXPECT_EQ(Values("loot.groundItems[3].item.description"), expected);
  // A missing pile, a missing entry: nothing written, no error.
  EXPECT_EQ(Values("Meridian_GetGroundItemDescription(4, 0, " + std::to_string(pile->m_id) + ")"), "");
  EXPECT_EQ(Values("Meridian_GetGroundItemDescription(3, 0, 12345)"), "");
  // The group items: the opener's slot 1, never a slot outside 0..38.
  game->m_nContainerUser = members[0]->m_id;
  // The same item with the same flags as in the pile, so the expected text can be used again.
  members[0]->m_equipment[1] = std::make_unique<CItemInstance>(CResRef("U9SWORD"), 0, 0, 0, 0, 1);
  Run("Meridian_GetGroupItemDescription(1) Meridian_GetGroupItemDescription(39)");
  EXPECT_EQ(Values("loot.groupItems[1].item.description"), expected);
  EXPECT_EQ(Values("loot.groupItems[39].item.description"), "nil");
  Run("loot = nil");
}

// The resource start-up registers every script API function with its body,
// so the Lua that runs before the console starts ("includes" here) gets
// answers; the names only the application can answer are among them.
class StartUpApi : public InstallTest {};

TEST_F(StartUpApi, IncludesCallTheApplicationsFunctionsBeforeTheConsoleStarts) {
  // Must be on disk before ApplicationStartup, since that call is what runs the script.
  ASSERT_TRUE(WriteFile(std::filesystem::path(install.str()) / "override" / "includes.lua",
                        std::string("local r = table.pack(Meridian_GetNumCharacters(), Meridian_IsPlayerMoving(),\n"
                                    "  Meridian_CanCloudSave())\n"
                                    "atStart = r.n .. ':' .. tostring(r[1]) .. ',' .. tostring(r[2])\n")));
  auto* app = new CVortanKestra(0, nullptr);
  CVortanKestra* previous = g_pVortanKestra;
  app->ApplicationStartup();
  lua_State* L = LuaState();
  lua_getglobal(L, "atStart");
  // Lua trims or pads every call but the last in an argument list to one value, so the 3 shows
  // that Meridian_CanCloudSave returned exactly one. Without a party the count is 0 and nobody is
  // moving.
  EXPECT_STREQ(lua_tostring(L, -1), "3:0,false");
  lua_pop(L, 1);
  // A state with the script API's own table alone shows which bodies come
  // from above it: none of the names keeps that placeholder here.
  lua_State* bare = luaL_newstate();
  RegisterMeridianApi(bare);
  lua_getglobal(bare, "Meridian_GetNumCharacters");
  // A plain C function pointer, so it can still be compared after the state it was read from is
  // closed.
  const lua_CFunction placeholder = lua_tocfunction(bare, -1);
  lua_close(bare);
  for (int i = 0; i < MeridianApiCount(); ++i) {
    lua_getglobal(L, MeridianApiName(i));
    // Goes through the whole list of API names, so a newly added name without a real body in the
    // started application fails here and is named in the message.
    EXPECT_NE(lua_tocfunction(L, -1), placeholder) << MeridianApiName(i);
    lua_pop(L, 1);
  }
  g_pVortanKestra = previous;
  delete app;
  dimmShutdownResources();
  SetResourceServices(nullptr);
}

}  // namespace
}  // namespace vortan::testing
