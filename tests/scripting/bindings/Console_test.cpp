// The console's and the cheats' commands and the console line over a real application object, a visible area and a party.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "area/AreaTestSupport.h"
#include "area/effects/VEFComposite.h"
#include "audio/SoundMixer.h"
#include "effects/CActiveEffect.h"
#include "creature/CreatureFile.h"
#include "framework/app/Startup.h"
#include "framework/app/StorePlatform.h"
#include "game/ItemSlotsTestSupport.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/AddOnCatalogue.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "support/Fixtures.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "rules/records/RecordsFixture.h"
#include "scripting/ScriptApi.h"
#include "scripting/bindings/Bindings_local.h"
#include "scripting/console/ConsoleState.h"
#include "scripting/console/LuaConsole.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

// A session with one other player, "Ann", whose id is 7.
class AnnSession : public CMultiplayerSession {
 public:
  // Zero stands for no such player. "Ann: hi" finds id 7 and goes out as chat too, while "Bob: hi"
  // gets 0 and runs only as Lua.
  int32_t GetPlayerIdByName(const std::string& name) const override { return name == "Ann" ? 7 : 0; }
};

// Each test gets a started application with one visible area and a Lua state on which the console
// has started up. Ownership is split: the builder owns the area and `items` owns the filler items,
// while the game and the backpack slots only borrow them. TearDown therefore has to undo the
// borrowing before the owners go.
class ConsoleTest : public InstallTest {
 protected:
  // The order matters. The console's start-up chunk fetches its globals from the application, so
  // the application must be started and g_pVortanKestra set before InitLuaConsole runs.
  void SetUp() override {
    InstallTest::SetUp();
    app = new CVortanKestra(0, nullptr);
    app->ApplicationStartup();
    previous = g_pVortanKestra;
    g_pVortanKestra = app;
    game = app->m_pGame;
    builder = std::make_unique<AreaBuilder>(640, 480, "AR0100");
    // The game gets a bare pointer while the builder keeps ownership, so TearDown must empty this
    // entry before the builder or the application is destroyed.
    game->m_gameAreas[0] = builder->area.get();
    game->SetVisibleAreaIndex(0);
    L = LuaState();
    InitLuaConsole(L);
  }
  // Borrowed pointers are taken back first, then the area is destroyed, then the application. The
  // global pointer is restored before the delete, so it does not point at a freed object.
  void TearDown() override {
    // The backpack slots hold fillers that `items` owns. They are let go while the creatures still
    // exist, otherwise one item would have two owners.
    for (CGameSprite* c : members) SlotRef::ReleaseBorrowed(*c, items);
    game->m_gameAreas[0] = nullptr;
    game->m_selectionGroup.RemoveAll();
    builder.reset();
    g_pVortanKestra = previous;
    ReleaseConsoleObjects();
    delete app;
    dimmShutdownResources();
    ClearDLCCatalogue();
    SetResourceServices(nullptr);
    // The water alpha lives outside the application object, so deleting the application does not
    // reset it. Without this line the -5 left by SettingsTheCommandsKeep would carry over into
    // later tests of the same process.
    console::SetWaterAlpha(128);
    InstallTest::TearDown();
  }
  // Returns the message of a syntax or run-time error, or "" when the chunk runs through. The
  // chunk is named "=t", so Lua puts "t:1: " before an error raised from its first line, and that
  // prefix is cut off to keep the expected texts short.
  std::string Error(const std::string& code) {
    const int top = lua_gettop(L);
    std::string message;
    // Both failures leave their message on top of the stack. The `||` skips the call when loading
    // failed, so the same lines below can read either message.
    if (luaL_loadbufferx(L, code.data(), code.size(), "=t", "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a text)";
      // rfind with position 0 matches only at the very start, so a "t:1: " further inside the
      // message stays. The prefix is five characters long.
      if (message.rfind("t:1: ", 0) == 0) message.erase(0, 5);
    }
    // Drops the message, if there is one, so that repeated calls do not let the stack grow.
    lua_settop(L, top);
    return message;
  }
  // Party members in joining order; each gets a backpack with `free` empty
  // slots (the rest hold a filler item).
  void Join(const std::vector<int>& freeSlots) {
    // The backpack is slots 18 to 33. A member with 2 free slots gets fillers in 20 to 33, which
    // leaves 18 and 19 empty; with 0 all sixteen are filled. A second Join in the same test
    // appends to `members`, so indexes run on across calls.
    for (size_t i = 0; i < freeSlots.size(); ++i) {
      StubCreature* c = builder->Creature(100 + 20 * int(i), 100);
      // A failed ASSERT here leaves Join, not the test that called it, so the test goes on with
      // fewer entries in `members`.
      ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
      members.push_back(c);
      for (int s = 18 + freeSlots[i]; s <= 33; ++s) {
        items.push_back(std::make_unique<CItemInstance>(CResRef("FILLER"), 0, 0, 0, 0, 0));
        SlotRef(*c, s, items) = items.back().get();
      }
    }
  }
  // Lists what a command has put into the backpack as "slot:name", for example "18:POTN08". Empty
  // slots and fillers are left out, so an untouched backpack gives an empty list whatever number
  // of free slots it was made with.
  std::vector<std::string> BackpackOf(int member) {
    std::vector<std::string> out;
    for (int s = 18; s <= 33; ++s)
      if (CItemInstance* item = members[size_t(member)]->m_equipment[s].get())
        if (std::string name = item->GetItemName().ToString().GetString(); name != "FILLER")
          out.push_back(std::to_string(s) + ":" + name);
    return out;
  }
  // This is a reference to the world screen's live list, not a snapshot: it shows messages added
  // later and is emptied when a test clears m_messages.
  const std::vector<std::string>& Messages() { return app->m_pWorld->m_messages; }
  // A line typed into the world screen's console.
  void Typed(const std::string& line) {
    // The line is handed over as a string value and not pasted into Lua source, so quotes inside
    // it, as in C:PlaySound('blip', 40), need no escaping.
    lua_pushstring(L, line.c_str());
    lua_setglobal(L, "luaEdit");
    Run("Meridian_LuaConsoleInput()");
    // The console empties luaEdit after a line that ran and leaves it after an error. Typed is
    // thus meant for lines that succeed, and on a failure the last shown message explains why.
    EXPECT_EQ(Eval("luaEdit"), "") << line << ": " << (Messages().empty() ? "" : Messages().back());
  }
  // The visual effects placed on the area, those waiting for its next
  // update included.
  std::vector<CVEFComposite*> Effects() {
    // A new object first waits in its layer's pending list, so both lists are gathered for every
    // layer. A search of the placed objects alone would miss an effect made by the command just
    // typed.
    std::vector<CVEFComposite*> out;
    for (int k = 0; k < CGameArea::kLayers; ++k) {
      std::vector<int32_t> ids = builder->Layer(k);
      CObjectIdList& pending = builder->area->m_pendingAdd[k];
      // GetNext returns the element at p and moves p on; p becomes null after the last one, which
      // ends the loop.
      for (POSITION p = pending.GetHeadPosition(); p != nullptr;) ids.push_back(pending.GetNext(p));
      for (int32_t id : ids) {
        CAreaObject* o = nullptr;
        // An id can outlive its object, so ids that the registry no longer finds are skipped. The
        // cast on the next line then drops creatures and other kinds of objects.
        if (CObjectRegistry::Lookup(id, o) != CObjectRegistry::kFound) continue;
        if (auto* e = dynamic_cast<CVEFComposite*>(o)) out.push_back(e);
      }
    }
    return out;
  }
  // The mouse at a screen point and the world point the viewport makes of it.
  CPoint MouseAt(int32_t x, int32_t y) {
    // Writes the position directly, without a mouse event. The returned world point depends on
    // where the view stands now, so a test that moves the view has to do that before it calls
    // this.
    app->m_nLastMouseX = x;
    app->m_nLastMouseY = y;
    return builder->area->m_pViewport->ScreenToWorld(CPoint(x, y));
  }
  void Item(const char* name, const char* spec) { AttachItem(name, spec); }

  CVortanKestra* app = nullptr;
  // The global pointer as it was before SetUp, put back by TearDown.
  CVortanKestra* previous = nullptr;
  CMerGame* game = nullptr;
  std::unique_ptr<AreaBuilder> builder;
  // Not owned. The index is the joining order, which the tests also use as the party slot in
  // commands such as CreateItem and AddSpell.
  std::vector<StubCreature*> members;
  // Owner of the filler items; must outlive their use in the slots.
  std::vector<std::unique_ptr<CItemInstance>> items;
  lua_State* L = nullptr;
};

TEST_F(ConsoleTest, WrongCallsRaiseTheBindingErrors) {
  // The object before the colon counts as argument #1, so the first value in the brackets is #2.
  // That is why a missing gold amount is reported as argument #2.
  EXPECT_EQ(Error("C:AddGold()"), "error in function 'AddGold'.\n     argument #2 is '[no object]'; 'number' expected.\n");
  EXPECT_EQ(Error("C:AddGold(1, 2)"), "error in function 'AddGold'.\n     argument #3 is 'number'; '(null)' expected.\n");
  EXPECT_EQ(Error("CLUAConsole.AddGold(nil, 1)"), "invalid 'self' in function 'AddGold'");
  EXPECT_EQ(Error("CLUACheats:new():Midas(1)"),
            "error in function 'Midas'.\n     argument #2 is 'number'; '(null)' expected.\n");
  // 'x' is #2 and the four numbers after it are #3 to #6, so the trailing 5 is the surplus #7.
  EXPECT_EQ(Error("C:CreateItem('x', 1, 0, 0, -1, 5)"),
            "error in function 'CreateItem'.\n     argument #7 is 'number'; '(null)' expected.\n");
  // PickDialog takes a value of any type, but the value has to be there: leaving it out is an
  // error.
  EXPECT_EQ(Error("C:PickDialog()"),
            "error in function 'PickDialog'.\n     argument #2 is '[no object]'; 'value' expected.\n");
}

TEST_F(ConsoleTest, GoldAndTheMissingResourceMessage) {
  struct Case {
    uint32_t gold;
    const char* call;
    uint32_t after;
  };
  // Taking 100 from 60 stops at 0; an unsigned subtraction would wrap to 4294967256. Midas adds
  // 500, so 60 becomes 560.
  const Case cases[] = {
      {60, "C:AddGold(-100)", 0}, {60, "C:AddGold(40)", 100}, {60, "C:AddGold(0)", 60},
      {60, "CLUACheats:new():Midas()", 560},
  };
  for (const Case& c : cases) {
    game->m_nPartyGold = c.gold;
    EXPECT_EQ(Error(c.call), "") << c.call;
    EXPECT_EQ(game->GetPartyGold(), c.after) << c.call;
  }
  // A missing resource is no Lua error. Each command returns normally and shows one message with
  // the name spelled as it was typed.
  for (const char* call : {"C:CreateItem('nothere')", "C:StartStore('nothere')", "C:MoveToArea('nothere')",
                           "C:CreateCreature('nothere')", "C:AddSpell('nothere')"}) {
    app->m_pWorld->m_messages.clear();
    EXPECT_EQ(Error(call), "");
    ASSERT_EQ(Messages().size(), 1u) << call;
    EXPECT_EQ(Messages()[0], "Error File nothere does not exist\n") << call;
  }
}

TEST_F(ConsoleTest, CreateItemFillsTheFirstFreeBackpackSlotOfTheEligibleMember) {
  Item("POTN08", R"({"type": 9, "lore": 5, "abilities": [{"max_charges": 7}, {"max_charges": 3}]})");
  // Only the second member has room, in slots 18 and 19. An item that turns up there shows that
  // the full first member was passed over.
  Join({0, 2, 0});
  // The three numbers are the counts for the first, second and third ability. No member is named,
  // so the whole party is eligible.
  EXPECT_EQ(Error("C:CreateItem('potn08', 0, 2, 0)"), "");
  EXPECT_EQ(BackpackOf(1), (std::vector<std::string>{"18:POTN08"}));
  CItemInstance* made = members[1]->m_equipment[18].get();
  ASSERT_NE(made, nullptr);
  // A zero count takes the ability's own count; a given count stays; a third
  // count without its ability stays 0.
  EXPECT_EQ(made->GetUsageCount(0), 7);
  EXPECT_EQ(made->GetUsageCount(1), 2);
  EXPECT_EQ(made->GetUsageCount(2), 0);
  EXPECT_EQ(made->GetFlags(), 0u);
  // Slot 2 names the third member only, whose backpack is full.
  EXPECT_EQ(Error("C:CreateItem('potn08', 1, 0, 0, 2)"), "");
  // The named member is full, so the item is not made at all; it does not move on to the second
  // member, who still has slot 19 free.
  EXPECT_EQ(BackpackOf(1), (std::vector<std::string>{"18:POTN08"}));
  EXPECT_TRUE(BackpackOf(2).empty());
  EXPECT_TRUE(BackpackOf(0).empty());
  // Slot 1 names the second member, which still has one slot.
  EXPECT_EQ(Error("C:CreateItem('potn08', 1, 0, 0, 1)"), "");
  EXPECT_EQ(BackpackOf(1), (std::vector<std::string>{"18:POTN08", "19:POTN08"}));
  // A full backpack is silent: the call that found no room left no message either.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ConsoleTest, StartStoreOpensTheStoreForTheLeaderWithItsThreeFlags) {
  AttachBytes("STORE01", 1014, Bytes(32, 0));
  Join({0});
  const int32_t leader = game->GetGroupLeaderId();
  // Without a leader the id would be -1 and the expected text below would be built around it, so
  // the test stops here instead.
  ASSERT_NE(leader, -1);
  // Drops whatever joining the party recorded, so that the last call can only be the one made by
  // StartStore.
  app->m_pWorld->m_calls.clear();
  EXPECT_EQ(Error("C:StartStore('store01')"), "");
  const std::string id = std::to_string(leader);
  // The name arrives in upper case although it was typed in lower case, the leader's id is passed
  // twice, and the three closing ones are the flags.
  EXPECT_EQ(app->m_pWorld->LastCall(), "StartStore(STORE01, " + id + ", " + id + ", 0, 1, 1, 1)");
}

TEST_F(ConsoleTest, FirstAidWithOneFreeSlotPlacesOnlyTheFirstGift) {
  for (const char* name : {"POTN08", "POTN20", "SCRLPET"}) Item(name, R"({"type": 9, "max_stack": 10})");
  // One free slot in the whole party: slot 18 of the second member. The first gift takes it, and
  // the other two exist as resources but find no room.
  Join({0, 1});
  EXPECT_EQ(Error("CLUACheats:new():FirstAid()"), "");
  EXPECT_EQ(BackpackOf(1), (std::vector<std::string>{"18:POTN08"}));
  EXPECT_EQ(members[1]->m_equipment[18]->GetUsageCount(0), 5);
  // Gifts without room are dropped without a message, unlike gifts whose resource is missing.
  EXPECT_TRUE(Messages().empty());
  // A missing gift shows its message and does not stop the next one.
  Join({3});
  EXPECT_EQ(Error("CLUACheats:new():CriticalItems()"), "");
  // Three messages in the order in which the cheat hands out its gifts, so it went on after the
  // first two failures. Names keep the spelling of the cheat, including the capital in scrl3F.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error File misc78 does not exist\n",
                                                  "Error File scrl2k does not exist\n",
                                                  "Error File scrl3F does not exist\n"}));
}

TEST_F(ConsoleTest, TheGreatGonzoPlacesTenChickensOnTenDistinctCellsNearTheViewCentre) {
  AttachBytes("CHICKDEF", 1009, GenerateRecord("cre", R"({"script_name": "chicken", "hp": 5, "max_hp": 5})"));
  builder->area->m_pViewport->SetViewPosition(100, 120, true);
  const CRect view = builder->area->m_pViewport->GetViewportRect();
  // The centre in search map cells of 16 by 12 points: the view's corner plus half its size,
  // divided by the cell size. With a view 640 points wide the column would be (100 + 320) / 16 =
  // 26.
  const CPoint centre((100 + (view.right - view.left) / 2) / 16, (120 + (view.bottom - view.top) / 2) / 12);
  EXPECT_EQ(Error("CLUACheats:new():TheGreatGonzo()"), "");
  std::vector<CPoint> cells;
  // Chickens may be placed or still pending, so ids from both lists of every layer are collected
  // before they are looked up.
  std::vector<int32_t> ids;
  // Placed objects wait in the area's pending lists until its next update.
  for (int k = 0; k < CGameArea::kLayers; ++k) {
    for (int32_t id : builder->Layer(k)) ids.push_back(id);
    CObjectIdList& pending = builder->area->m_pendingAdd[k];
    for (POSITION p = pending.GetHeadPosition(); p != nullptr;) ids.push_back(pending.GetNext(p));
  }
  for (int32_t id : ids) {
    CGameSprite* c = nullptr;
    // Objects that are not creatures and creatures made from another resource are passed over, so
    // the count at the end covers chickens alone.
    if (CObjectRegistry::Lookup(id, c) != CObjectRegistry::kFound || c->m_resRef != CResRef("CHICKDEF")) continue;
    const CPoint cell(c->m_pos.x / CAreaSearchMap::kCellWidth, c->m_pos.y / CAreaSearchMap::kCellHeight);
    // Each chicken is compared with those already collected. Together with the count of ten below,
    // this proves ten different cells.
    for (const CPoint& other : cells) EXPECT_FALSE(other.x == cell.x && other.y == cell.y) << cell.x << "," << cell.y;
    // Around the view centre's cell: the view position plus half the
    // viewport's size.
    EXPECT_LE(std::abs(cell.x - centre.x), 6) << cell.x;
    EXPECT_LE(std::abs(cell.y - centre.y), 6) << cell.y;
    cells.push_back(cell);
  }
  EXPECT_EQ(cells.size(), 10u);
  // The script name leads to a placed creature.
  EXPECT_NE(builder->area->m_scriptNames.FindVariable("chicken"), nullptr);
  EXPECT_TRUE(Messages().empty());
}

// Every dialog resource is named in the message box and read for the
// object under the mouse; a broken one reads no states and says why.
TEST_F(ConsoleTest, TestAllDialogLoadsEveryDialogForTheObjectUnderTheMouse) {
  AttachBytes("KAELSATT", 1011, GeneratedFixture("cheat-files", "override/kaelsatt.dlg"));
  AttachBytes("KAELSDEF", 1011, GeneratedFixture("cheat-files", "override/kaelsdef.dlg"));
  // The signature is right but only one byte follows it, so the header is cut short. The command
  // must still name this dialog, report 0 states and carry on.
  AttachBytes("BROKEN", 1011, Bytes{'D', 'L', 'G', ' ', 'V', '1', '.', '0', 9});
  builder->area->m_nHoveredObject = -1;
  EXPECT_EQ(Error("C:TestAllDialog()"), "");
  EXPECT_TRUE(Messages().empty()) << "nothing without an object under the mouse";
  StubCreature* c = builder->Creature(100, 100);
  builder->area->m_nHoveredObject = c->m_id;
  // The capture starts after the first call, so the log lines checked below come from the call
  // that had an object under the mouse.
  LogCapture log;
  EXPECT_EQ(Error("C:TestAllDialog()"), "");
  for (const char* name : {"KAELSATT", "KAELSDEF", "BROKEN"})
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), name), Messages().end()) << name;
  EXPECT_TRUE(log.Has("TestAllDialog KAELSATT: 1 states"));
  EXPECT_TRUE(log.Has("TestAllDialog KAELSDEF: 1 states"));
  EXPECT_TRUE(log.Has("TestAllDialog BROKEN: 0 states"));
  builder->area->m_nHoveredObject = -1;
}

// During a session the gold must not change at once: the cheat queues a message and leaves the
// party's gold alone until that message is handled.
TEST_F(ConsoleTest, MidasInASessionGoesOutAsAMessage) {
  CNetMessageQueue queue;
  CNetMessageQueue* old = game->m_pPartyMessageQueue;
  // A local queue takes the place of the game's, so the message can be counted and nothing handles
  // it before the gold is checked.
  game->m_pPartyMessageQueue = &queue;
  app->m_pSession->m_bSessionActive = 1;
  game->m_nPartyGold = 60;
  EXPECT_EQ(Error("CLUACheats:new():Midas()"), "");
  app->m_pSession->m_bSessionActive = 0;
  EXPECT_EQ(game->GetPartyGold(), 60u);
  EXPECT_EQ(queue.m_queued.size(), 1u);
  // The queue lives on this test's stack. It is emptied here and the game's own pointer is put
  // back before the test returns, so the game is not left with a dead queue.
  queue.m_queued.clear();
  game->m_pPartyMessageQueue = old;
}

TEST_F(ConsoleTest, AChatPrefixLineIsChatOnly) {
  // A talk table whose chat-prefix engine string is "/say ".
  const std::string path = (install.path() / "chat.tlk").string();
  ASSERT_EQ(RunFixtureGen({"tlk", path, "--entry", "1::/say "}), 0);
  CTalkTable talk;
  ASSERT_TRUE(OpenTalkFile(talk, 0, path.c_str()));
  std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
  // The table is indexed from kFirstEngineStrref. This entry points string 0xF000E6 at entry 0 of
  // the talk table, which holds "/say ".
  engine[0xF000E6 - CTalkTable::kFirstEngineStrref] = 0;
  talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
  CTalkTable* old = ApplicationTalkTable();
  SetApplicationTalkTable(&talk);
  // Everything below rests on this prefix. Without it the lines would run as Lua and the later
  // checks would fail for a misleading reason.
  ASSERT_EQ(std::string(GetStrrefText(0xF000E6).GetString()), "/say ");
  game->m_nPartyGold = 0;
  // The text after the prefix is a valid command on purpose: gold that stays at 0 proves that a
  // chat line is not also run as Lua.
  Run("luaEdit = '/say C:AddGold(5)'");
  Run("Meridian_LuaConsoleInput()");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"You are not connected to multiplayer."}));
  EXPECT_EQ(game->GetPartyGold(), 0u);
  EXPECT_EQ(Eval("luaEdit"), "/say C:AddGold(5)");
  app->m_pSession->m_bSessionActive = 1;
  Run("Meridian_LuaConsoleInput()");
  app->m_pSession->m_bSessionActive = 0;
  // The prefix is cut off before the text is sent.
  EXPECT_EQ(app->m_messageHandler.m_lastChat, "C:AddGold(5)");
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(game->GetPartyGold(), 0u);
  // A line that only starts like the prefix runs as Lua.
  Run("luaEdit = '/sa = 1'");
  Run("Meridian_LuaConsoleInput()");
  // One message is left from the refused chat; this line adds two more, its own echo and the
  // syntax error.
  EXPECT_EQ(Messages().size(), 3u);
  // `talk` is local to this test, so the application must stop pointing at it before the test
  // ends.
  SetApplicationTalkTable(old);
}

TEST_F(ConsoleTest, GlobalsAreFoundCreatedAndShown) {
  // Reading a variable that does not exist reports this and does not create it.
  EXPECT_EQ(Error("C:GetGlobal('test', 'global')"), "");
  EXPECT_EQ(Error("C:SetGlobal('test', 'global', -12)"), "");
  // Name and scope are compared without regard to case: 'Test' finds what was set as 'test', and
  // the messages show both in upper case.
  EXPECT_EQ(Error("C:GetGlobal('Test', 'GLOBAL')"), "");
  EXPECT_EQ(Error("C:SetGlobal('visits', 'ar0100', 3)"), "");
  EXPECT_EQ(Error("C:GetGlobal('visits', 'AR0100')"), "");
  EXPECT_EQ(Error("C:SetGlobal('visits', 'nowhere', 3)"), "");
  EXPECT_EQ(Error("C:GetGlobal('visits', 'nowhere')"), "");
  EXPECT_EQ(Error("C:GetGlobal('x', 'locals')"), "");  // no creature under the mouse
  // Only the five reads leave a message; the three writes are silent. An unknown area or a missing
  // creature gives the bare name and scope, without a value and without a Lua error.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Global: TEST GLOBALDoes not exist",
                                                  "Global: TEST GLOBAL set to -12",
                                                  "Global: VISITS AR0100 set to 3", "Global: VISITS NOWHERE",
                                                  "Global: X LOCALS"}));
  ASSERT_NE(game->m_variables.FindVariable("TEST"), nullptr);
}

TEST_F(ConsoleTest, SettingsTheCommandsKeep) {
  struct Case {
    const char* call;
    int32_t alpha;
  };
  // There is an upper bound but no lower one: 300 becomes 255, while -5 is kept. Fractions are cut
  // off, so 254.9 gives 254.
  for (const Case& c : {Case{"C:SetWaterAlpha(300)", 255}, Case{"C:SetWaterAlpha(255)", 255},
                        Case{"C:SetWaterAlpha(254.9)", 254}, Case{"C:SetWaterAlpha(-5)", -5}}) {
    EXPECT_EQ(Error(c.call), "");
    EXPECT_EQ(console::WaterAlpha(), c.alpha) << c.call;
  }
  // Called without an argument the command switches the keys on; an explicit 0 switches them off.
  EXPECT_EQ(Error("C:EnableCheatKeys()"), "");
  EXPECT_EQ(app->m_pWorld->m_bCheatKeysEnabled, 1);
  EXPECT_EQ(Error("C:EnableCheatKeys(0)"), "");
  EXPECT_EQ(app->m_pWorld->m_bCheatKeysEnabled, 0);
  game->m_nFrameCounter = 10;
  EXPECT_EQ(Error("C:AdvanceRealTime(15)"), "");
  EXPECT_EQ(game->m_nFrameCounter, 25u);
  // The table itself goes into debugResponseTable, and the index starts at 1, which gives "3,1".
  EXPECT_EQ(Error("C:PickDialog({3, 1})"), "");
  EXPECT_EQ(Eval("debugResponseTable[1] .. ',' .. debugResponseIndex"), "3,1");
  // These commands accept nil, so the chunk runs through all four calls without an error.
  EXPECT_EQ(Error("C:LogSet(nil) C:LogMessages() C:DisplayText(nil) C:PlayMovie(nil)"), "");
  // Creating screens: 2 does nothing, 0 opens the multiplayer screen.
  app->SelectEngine(app->m_pWorld);
  EXPECT_EQ(Error("C:CreateEngine(2)"), "");
  EXPECT_EQ(app->m_pActiveEngine, static_cast<CVortanEngine*>(app->m_pWorld));
  EXPECT_EQ(Error("C:CreateEngine(0)"), "");
  EXPECT_EQ(app->m_pActiveEngine, static_cast<CVortanEngine*>(app->m_pMultiPlayer));
}

TEST_F(ConsoleTest, ExperienceOfTheSelectionAndActionsThatDoNotCompile) {
  Join({0, 0, 0});
  game->m_selectionGroup.InsertInPartyOrder(members[0]->m_id);
  game->m_selectionGroup.InsertInPartyOrder(members[2]->m_id);
  // The second member is in the party but not selected; the 7 must survive.
  members[1]->m_baseStats.SetU32(CCreatureFileHeader::kXP, 7);
  EXPECT_EQ(Error("C:SetCurrentXP(-5)"), "");
  // The number is stored as its 32 bits without a lower limit, so -5 reads back as 4294967291.
  EXPECT_EQ(members[0]->m_baseStats.U32(CCreatureFileHeader::kXP), uint32_t(-5));
  EXPECT_EQ(members[1]->m_baseStats.U32(CCreatureFileHeader::kXP), 7u);
  EXPECT_EQ(members[2]->m_baseStats.U32(CCreatureFileHeader::kXP), uint32_t(-5));

  // Compile errors are shown in colour and nothing is queued.
  EXPECT_EQ(Error("C:Eval('NoSuchAction(1)', 0)"), "");
  ASSERT_EQ(app->m_pWorld->m_coloredLines.size(), 1u);
  EXPECT_EQ(app->m_pWorld->m_coloredLines[0].name, "Action Errors:");
  EXPECT_EQ(app->m_pWorld->m_coloredLines[0].nameColor, 0xD7C8A0u);
  EXPECT_EQ(app->m_pWorld->m_coloredLines[0].textColor, 0xD7C8A0u);
  EXPECT_FALSE(app->m_pWorld->m_coloredLines[0].text.empty());
}

// The exploration goes out as a message and is made when the queue runs.
TEST_F(ConsoleTest, ExploreAreaMarksTheVisibleAreaExplored) {
  for (const char* call : {"C:ExploreArea()", "CLUACheats:new():ExploreArea()"}) {
    // Run before each command, so the second one does not meet an area that the first has already
    // explored.
    builder->SeeAll(0);
    EXPECT_EQ(Error(call), "");
    // Still unexplored right after the call: the command has only queued its message, and
    // DispatchIncoming does the work.
    EXPECT_FALSE(builder->area->IsVisionCellExplored(CPoint(600, 400))) << call;
    app->m_messageQueue.DispatchIncoming();
    EXPECT_TRUE(builder->area->IsVisionCellExplored(CPoint(600, 400))) << call;
    EXPECT_TRUE(builder->area->IsVisionCellExplored(CPoint(10, 10))) << call;
  }
}

TEST_F(ConsoleTest, FilesFromDataStayInsideTheirFolders) {
  std::filesystem::create_directories(install.path() / "mymod");
  WriteFile(install.path() / "mymod" / "a.txt", "content");
  struct Case {
    const char* call;
    bool archived;
  };
  const Case cases[] = {
      {"C:WorkshopUpload('../evil', 'mymod')", false}, {"C:WorkshopUpload('a/b', 'mymod')", false},
      {"C:WorkshopUpload('a\\\\b', 'mymod')", false},  {"C:WorkshopUpload('c:x', 'mymod')", false},
      {"C:WorkshopUpload('.hidden', 'mymod')", false}, {"C:WorkshopUpload('good', '/etc')", false},
      {"C:WorkshopUpload('good', 'mymod/../..')", false}, {"C:WorkshopUpload(nil, 'mymod')", false},
      // The current folder holds the staging folder: the archive would pack itself.
      {"C:WorkshopUpload('good', '.')", false},           {"C:WorkshopUpload('good', 'mod_staging')", false},
      {"C:WorkshopUpload('good', 'mymod')", true},
  };
  for (const Case& c : cases) {
    // A fresh start for every row; an archive left by an earlier row would otherwise count for
    // this one.
    std::filesystem::remove_all(install.path() / "mod_staging");
    EXPECT_EQ(Error(c.call), "") << c.call;
    EXPECT_EQ(std::filesystem::exists(install.path() / "mod_staging" / "good.mod"), c.archived) << c.call;
    // Counts every regular file at any depth. A refused upload must leave nothing behind, not even
    // a file under another name.
    size_t archives = 0;
    if (std::filesystem::exists(install.path() / "mod_staging"))
      for (const auto& entry : std::filesystem::recursive_directory_iterator(install.path() / "mod_staging"))
        archives += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(archives, c.archived ? 1u : 0u) << c.call;
    // Where '../evil' would land if the name were simply joined to the staging folder.
    EXPECT_FALSE(std::filesystem::exists(install.path() / "evil.mod")) << c.call;
  }
  // WriteScript's folder lies under the user folder; one that leaves it is
  // refused before anything is made.
  EXPECT_EQ(Error("C:WriteScript('../../outside')"), "");
  EXPECT_FALSE(std::filesystem::exists(install.path() / "outside"));
}

TEST_F(ConsoleTest, TheConsoleLineRunsLuaAndChats) {
  // The chat prefix is the engine string's text; here none is installed,
  // so a line is never chat by its prefix.
  game->m_nPartyGold = 1;
  // With a colon the class itself becomes the first argument, which AddGold accepts, so no object
  // has to be made.
  Run("luaEdit = 'CLUAConsole:AddGold(5)'");
  Run("Meridian_LuaConsoleInput()");
  EXPECT_EQ(game->GetPartyGold(), 6u);
  EXPECT_EQ(Eval("luaEdit"), "");
  // The typed line is echoed before it runs; a successful command adds nothing after it.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"CLUAConsole:AddGold(5)"}));
  EXPECT_EQ(app->m_pWorld->m_nCheatConsoleStops, 1u);

  // An error stays in the line and is shown.
  app->m_pWorld->m_messages.clear();
  Run("luaEdit = 'C:AddGold()'");
  Run("Meridian_LuaConsoleInput()");
  EXPECT_EQ(Eval("luaEdit"), "C:AddGold()");
  ASSERT_EQ(Messages().size(), 2u);
  // Lines from the console are compiled under the name "console", hence "console:1:" where the
  // Error helper would see "t:1:".
  EXPECT_EQ(Messages()[1], "console:1: error in function 'AddGold'.\n     argument #2 is '[no object]'; 'number' expected.\n");

  // A player's name and a colon: chat in a session, then Lua all the same.
  auto* session = new AnnSession();
  CMultiplayerSession* old = app->m_pSession;
  app->m_pSession = session;
  // "Ann: hi" is not valid Lua, so each round ends with its echo and a syntax error, which makes
  // two messages. Outside a session the notice about the missing connection comes before them,
  // which makes three.
  for (uint8_t active : {uint8_t(0), uint8_t(1)}) {
    session->m_bSessionActive = active;
    app->m_pWorld->m_messages.clear();
    app->m_messageHandler.m_nChatSent = 0;
    Run("luaEdit = 'Ann: hi'");
    Run("Meridian_LuaConsoleInput()");
    ASSERT_EQ(Messages().size(), active ? 2u : 3u);
    if (active) {
      EXPECT_EQ(app->m_messageHandler.m_nChatSent, 1u);
      EXPECT_EQ(app->m_messageHandler.m_lastChat, "Ann: hi");
      EXPECT_FALSE(app->m_messageHandler.m_bLastChatFlag);
    } else {
      EXPECT_EQ(Messages()[0], "You are not connected to multiplayer.");
      EXPECT_EQ(app->m_messageHandler.m_nChatSent, 0u);
    }
    EXPECT_EQ(Messages()[Messages().size() - 2], "Ann: hi");
    EXPECT_NE(Messages().back().find("console:1:"), std::string::npos) << Messages().back();
    EXPECT_EQ(Eval("luaEdit"), "Ann: hi");
  }
  // Bob is nobody in the session: only Lua.
  app->m_pWorld->m_messages.clear();
  app->m_messageHandler.m_nChatSent = 0;
  Run("luaEdit = 'Bob: hi'");
  Run("Meridian_LuaConsoleInput()");
  EXPECT_EQ(app->m_messageHandler.m_nChatSent, 0u);
  EXPECT_EQ(Messages().size(), 2u);
  // The application gets its own session back before the substitute is deleted, so it is not left
  // with a freed pointer.
  app->m_pSession = old;
  delete session;
}

// Lines that would outrun the time budget inside C code (patterns,
// finalizers) or read files outside the
// installation: each returns within the budget and a second, its error is
// shown, and the next line runs.
TEST_F(ConsoleTest, HostileLinesAreStoppedAndTheNextLineRuns) {
  // A short budget keeps the test quick, and the expected texts quote it. It is set back to 0 at
  // the end of the test.
  SetScriptBudgetMs(200);
  struct Case {
    const char* line;
    const char* shown;  // a piece of the shown error
  } cases[] = {
      {"string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28))", "stopped: ran longer than 200 ms"},
      {"for x in ('a'):rep(30):gmatch(('a?'):rep(30) .. ('a'):rep(30)) do end", "stopped: ran longer than 200 ms"},
      {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()", "__gc is refused"},
      {"dofile('/etc/hostname')", "outside the installation and the user folder"},
      {"CLUAConsole.__gc = function() while true do end end local x = CLUAConsole:new() x = nil collectgarbage()",
       "the field __gc of a bound class cannot be set"},
      {"getmetatable(C).__gc = function() while true do end end collectgarbage()",
       "the field __gc of a bound class cannot be set"},
      {"CLUACheats.__newindex = nil CLUACheats.__gc = function() while true do end end",
       "the field __newindex of a bound class cannot be set"},
  };
  // Every stopped line is followed by one that adds a single coin, so the final gold equals the
  // number of rows when the console worked again after each of them.
  game->m_nPartyGold = 0;
  for (const Case& c : cases) {
    app->m_pWorld->m_messages.clear();
    lua_pushstring(L, c.line);
    lua_setglobal(L, "luaEdit");
    auto start = std::chrono::steady_clock::now();
    Run("Meridian_LuaConsoleInput()");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // 1200 is the budget of 200 ms plus one second of slack.
    EXPECT_LT(ms, 1200) << c.line;
    // The echo of the line and then its error; a line that ended without an error would leave one
    // message only.
    ASSERT_EQ(Messages().size(), 2u) << c.line;
    EXPECT_NE(Messages()[1].find(c.shown), std::string::npos) << c.line << "\n" << Messages()[1];
    Run("luaEdit = 'C:AddGold(1)'");
    Run("Meridian_LuaConsoleInput()");
  }
  EXPECT_EQ(game->GetPartyGold(), std::size(cases));
  // A finalizer set on the view itself belongs to no object; the class and
  // its objects are as they were.
  Run("rawset(CLUAConsole, '__gc', function() while true do end end) local x = CLUAConsole:new() x = nil");
  // The object still has its class as metatable, and the metatable of the class reads as false
  // from Lua.
  EXPECT_EQ(Eval("getmetatable(C) == CLUAConsole and getmetatable(CLUAConsole) == false"), "true");
  // Were the endless function attached to the dropped object, this collection would run it.
  Run("collectgarbage()");
  SetScriptBudgetMs(0);
}

TEST_F(ConsoleTest, SessionMenusCloudAndAddOnFunctions) {
  // The result follows the bit of value 2 in the flags: 3 gives 2 and 1 gives 0. Flags that are
  // text, and a session number past the end of the list, also give 0.
  Run("mp_sessions = {{flags = 3, password = 'pw'}, {flags = 1}, {flags = 'x'}}");
  for (auto [n, want] : std::vector<std::pair<int, const char*>>{{1, "2"}, {2, "0"}, {3, "0"}, {9, "0"}}) {
    // passwordReq is cleared first, so a value from the round before cannot pass for this one's
    // answer.
    Run("passwordReq = nil Meridian_GetPasswordRequired(" + std::to_string(n) + ")");
    EXPECT_EQ(Eval("passwordReq"), want) << n;
  }
  Run("Meridian_RequestMultiplayerGameDetails(1)");
  EXPECT_EQ(app->m_pSession->m_nSelectedSession, 1);
  EXPECT_EQ(app->m_pSession->m_sSessionPassword, "pw");
  Run("Meridian_RequestMultiplayerGameDetails(2)");  // no password: the selection stays
  EXPECT_EQ(app->m_pSession->m_nSelectedSession, 1);
  // The number is taken as given: the list holds three sessions, yet 4 is stored and the join
  // button is pressed.
  Run("Meridian_JoinMultiplayerGame(4)");
  EXPECT_EQ(app->m_pConnection->m_nChosenSession, 4);
  EXPECT_EQ(app->m_pConnection->m_nJoinPresses, 1u);
  Run("Meridian_SendChatMessage('hello', 1)");
  EXPECT_EQ(app->m_messageHandler.m_lastChat, "hello");
  EXPECT_TRUE(app->m_messageHandler.m_bLastChatFlag);

  EXPECT_EQ(Eval("Meridian_SignInOutButtonEnabled()"), "0");
  EXPECT_EQ(Eval("Meridian_CanCloudSave()"), app->IsSteamEnabled() ? "true" : "false");
  Run("Meridian_SetCloudEnabled(1.7)");
  EXPECT_EQ(game->m_options.m_bCloudSaves, 1);

  // The refresh lists the save root's folders: `slots` of them each time.
  const std::filesystem::path saveRoot = dimmResolvedPath("home:/save");
  // The last four saves are shown: the first shown slot is the count minus 4, but not below 0. Ten
  // slots give 6, five give 1, and four or two give 0.
  for (auto [slots, first] : std::vector<std::pair<int, int>>{{10, 6}, {2, 0}, {4, 0}, {5, 1}}) {
    std::filesystem::remove_all(saveRoot);
    for (int i = 1; i <= slots; ++i) {
      const std::filesystem::path folder = saveRoot / ("00000000" + std::to_string(i) + "-S");
      std::filesystem::create_directories(folder);
      ASSERT_TRUE(WriteFile(folder / "VORTAN.gam", std::string("GAMEV2.0")));
    }
    // An impossible value, so the check below passes only if the refresh has written the field.
    app->m_pLoad->m_nFirstShownSlot = -1;
    // The platform object may be absent, so it is tested before use. The slot checks below apply
    // only while the load state is 0.
    if (app->m_pStorePlatform != nullptr) app->m_pStorePlatform->m_nCloudLoadState = 0;
    Run("Meridian_UpdateCloudSaveState()");
    EXPECT_EQ(Eval("cloudLoadState"), std::to_string(app->GetCloudLoadState()));
    if (app->GetCloudLoadState() == 0) {
      EXPECT_EQ(app->m_pLoad->m_nGameSlots, slots);
      EXPECT_EQ(app->m_pLoad->m_nFirstShownSlot, first) << slots;
    }
  }
  std::filesystem::remove_all(saveRoot);

  Run("Meridian_AddDLC('pack1', 'text', 12, 1, 'second', 0, 'third')");
  ASSERT_EQ(GetDLCCount(), 1);
  // Entries are numbered from 1.
  EXPECT_STREQ(GetDLCEntry(1)->m_thirdName.GetString(), "third");
  EXPECT_EQ(GetDLCEntry(1)->m_title, 12);
  // Added out of alphabetical order on purpose: each name must be found wherever it was inserted.
  Run("Meridian_AddDLCContent('zeta', 1) Meridian_AddDLCContent('alpha', 1) Meridian_AddDLCContent('mid', -1)");
  for (const char* name : {"alpha", "mid", "zeta"}) EXPECT_NE(FindDLCContent(CString(name)), nullptr) << name;
  EXPECT_EQ(FindDLCContent(CString("mid"))->m_number, -1);
}

TEST_F(ConsoleTest, WeatherTypedAtTheConsoleStartsAndEnds) {
  const CAreaWeather& weather = app->m_pWorld->m_weather;
  struct Case {
    const char* line;
    uint16_t kind;
  };
  // A kind beyond a byte changes nothing (257 is no rain, -1 does not end it).
  const Case cases[] = {{"C:SetWeather(2)", CAreaWeather::kSnow}, {"C:SetWeather(257)", CAreaWeather::kSnow},
                        {"C:SetWeather(1)", CAreaWeather::kRain}, {"C:SetWeather(-1)", CAreaWeather::kRain},
                        {"C:SetWeather(0)", CAreaWeather::kNone}};
  // The rows build on each other. 257 comes while it snows, so a kind cut to its low byte, 1,
  // would show up as rain. -1 comes while it rains for the same reason.
  for (const Case& c : cases) {
    Typed(c.line);
    EXPECT_EQ(weather.m_kind, c.kind) << c.line;
  }
}

// The sound of the visible area plays once at the point under the mouse,
// one pixel lower, at the volume given.
TEST_F(ConsoleTest, PlaySoundPlaysAtTheWorldPointUnderTheMouse) {
  CSoundMixer mixer;
  // Declared after the mixer and so destroyed before it: the process does not keep a pointer to a
  // mixer that is gone.
  ScopedProcessSoundMixer installed(&mixer);
  ASSERT_TRUE(mixer.OpenDevice());
  std::vector<CSoundPlayRecord> plays;
  mixer.SetPlayObserver([&plays](const CSoundPlayRecord& r) { plays.push_back(r); });
  AttachBytes("BLIP", 4, SquareToneWav(200, 50, 8000));
  // The view is moved first, because the expected point is worked out from the view's position at
  // that moment.
  builder->area->m_pViewport->SetViewPosition(100, 120, true);
  const CPoint at = MouseAt(30, 40);
  ASSERT_NE(at, CPoint(-1, -1));
  Typed("C:PlaySound('blip', 40)");
  Typed("C:PlaySound('nothere')");
  // The missing sound played nothing, and Typed has already checked that it raised no error.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].resource, "BLIP");
  EXPECT_EQ(plays[0].channel, 0);
  EXPECT_EQ(plays[0].area, 0);
  EXPECT_TRUE(plays[0].positional);
  EXPECT_EQ(CPoint(plays[0].x, plays[0].y), CPoint(at.x, at.y + 1));
  EXPECT_EQ(plays[0].z, 0);
  EXPECT_EQ(plays[0].volume, 40);
  EXPECT_FALSE(plays[0].looping);
  // The observer refers to `plays`, which is destroyed before the mixer, so it is removed while
  // both still exist.
  mixer.SetPlayObserver(nullptr);
  mixer.Shutdown();
}

// The spell goes to its target through the effect that teaches it, posted
// as a message from the target to itself.
TEST_F(ConsoleTest, AddSpellPostsTheLearningEffectToItsTarget) {
  AttachBytes("SPWI101", 1006, Bytes(32, 0));
  Join({0, 0});
  CNetMessageQueue* queue = &app->m_messageQueue;
  ASSERT_NE(queue, nullptr);
  // Removes messages left by the set-up and by joining, so that the two below are exactly those of
  // the two spells.
  queue->DeleteAll();
  StubCreature* hovered = builder->Creature(200, 200);
  builder->area->m_nHoveredObject = hovered->m_id;
  // The second argument picks the party member with index 1. The next line leaves it out, and the
  // spell goes to the creature under the mouse instead.
  Typed("C:AddSpell('spwi101', 1)");
  Typed("C:AddSpell('spwi101')");
  ASSERT_EQ(queue->m_queued.size(), 2u);
  const int32_t targets[] = {members[1]->m_id, hovered->m_id};
  for (size_t i = 0; i < 2; ++i) {
    // The queue holds messages by their base class; a null result of the cast means that a
    // different kind of message was sent.
    auto* m = dynamic_cast<CNetMessageAddEffect*>(queue->m_queued[i].get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_targetId, targets[i]);
    EXPECT_EQ(m->m_callerId, targets[i]);
    ASSERT_NE(m->m_pEffect, nullptr);
    EXPECT_EQ(m->m_pEffect->m_opcode, 147u);
    EXPECT_EQ(m->m_pEffect->m_timing, 1u);
    EXPECT_EQ(m->m_pEffect->m_resource, CResRef("SPWI101"));
  }
  queue->DeleteAll();
  builder->area->m_nHoveredObject = -1;
}

TEST_F(ConsoleTest, TovikPutsTheSelectedCharactersAtTheMousePoint) {
  Join({0, 0, 0});
  game->m_selectionGroup.InsertInPartyOrder(members[0]->m_id);
  game->m_selectionGroup.InsertInPartyOrder(members[2]->m_id);
  // An action already waiting for the first member. One action with id 48 at the end shows that
  // the command replaced the queue and did not append to it.
  members[0]->AppendAction(CScriptAction(23, CPoint(5, 5), 0, 0));
  const CPoint at = MouseAt(50, 60);
  Typed("CLUACheats:new():Tovik()");
  for (int i : {0, 2}) {
    ASSERT_EQ(members[size_t(i)]->m_actionQueue.size(), 1u) << i;
    const CScriptAction& a = *members[size_t(i)]->m_actionQueue[0];
    EXPECT_EQ(a.m_id, 48);
    EXPECT_EQ(a.m_point, at);
    EXPECT_EQ(a.m_number1, 0);
    EXPECT_EQ(a.m_number2, -1);
  }
  // The member who is not selected gets no action.
  EXPECT_EQ(members[1]->m_actionQueue.size(), 0u);
}

// A visual effect at the view centre that follows the object under the
// mouse; the animation browser shows one effect that stays for the list.
TEST_F(ConsoleTest, VisualEffectsAtTheViewCentre) {
  AttachBytes("SPARKLE", 1000, GeneratedFixture("images", "cells.bam"));
  builder->area->m_pViewport->SetViewPosition(100, 120, true);
  const CRect view = builder->area->m_pViewport->GetViewportRect();
  // In world points, unlike the search map cells used for the chickens.
  const CPoint centre(100 + (view.right - view.left) / 2, 120 + (view.bottom - view.top) / 2);
  StubCreature* hovered = builder->Creature(300, 300);
  builder->area->m_nHoveredObject = hovered->m_id;
  Typed("C:CreateVEFVidCell('nothere')");
  // An unknown animation creates nothing and is no error, since Typed accepted the line.
  EXPECT_TRUE(Effects().empty());
  Typed("C:CreateVEFVidCell('sparkle')");
  std::vector<CVEFComposite*> made = Effects();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->m_pos, centre);
  EXPECT_EQ(made[0]->m_targetId, hovered->m_id);
  EXPECT_EQ(made[0]->m_attached, 1);
  EXPECT_EQ(made[0]->m_speed, 6);
  EXPECT_EQ(made[0]->m_flags & CVEFComposite::kKeepAlive, 0u);

  AttachBytes("GLOW", 1000, GeneratedFixture("images", "cells.bam"));
  Typed("C:DisplayAllBAMFiles()");
  made = Effects();
  // Two animations are attached, yet the browser adds one effect, not one for each.
  ASSERT_EQ(made.size(), 2u);
  // Effects come back by layer and not by age, so the speed of 6 tells the first effect from the
  // browser's.
  CVEFComposite* browser = made[0]->m_speed == 6 ? made[1] : made[0];
  EXPECT_EQ(browser->m_pos, centre);
  EXPECT_NE(browser->m_flags & CVEFComposite::kKeepAlive, 0u);
  builder->area->m_nHoveredObject = -1;
}

}  // namespace
}  // namespace vortan::testing
