// The game object, action bar, tooltip and screen bindings: every method from the method table, then their own rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/StandInCalls.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "game/ButtonArray.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "rules/tables/CStoreData.h"
#include "scripting/ScriptApi.h"
#include "scripting/bindings/Bindings_local.h"
#include "scripting/console/LuaConsole.h"

namespace vortan::testing {
namespace {

// One row per bound method. kinds holds one letter per argument: n for a number, b for a boolean,
// anything else for a string. result is "-" for no result, b, n or s for a plain value, or the
// full tolua type name of an object. call is the expected log entry: empty means the method's own
// name with the converted arguments, "-" means the log is not checked.
struct Method {
  const char* cls;
  const char* global;
  const char* name;
  const char* kinds;
  const char* result;
  const char* call;
  // Picks the self of the wrong-call test: the class table when set, the global object otherwise.
  // The conversion test calls through global either way.
  bool isStatic;
};

// The include expands inside the braces, so the included text must be nothing but initialisers in
// the field order of Method.
const Method kMethods[] = {
#include "ScreenMethods.inc"
};

// Brings up a whole application for each test, so the Lua globals act on real screen objects that
// the test can also reach through app. Tests may change those objects freely as long as TearDown
// can still run.
class ScreenBindingTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    app = new CVortanKestra(0, nullptr);
    app->ApplicationStartup();
    // The old global is kept before it is replaced, because TearDown has to put it back before the
    // application is deleted.
    previous = g_pVortanKestra;
    g_pVortanKestra = app;
    // The state is fetched after start-up and only borrowed: the fixture never closes it.
    L = LuaState();
    InitLuaConsole(L);
  }
  void TearDown() override {
    // The order matters: the global stops pointing at app first, then the console objects are
    // released while app still exists, and only then is app deleted and the resource layer shut
    // down.
    g_pVortanKestra = previous;
    ReleaseConsoleObjects();
    delete app;
    dimmShutdownResources();
    SetResourceServices(nullptr);
    InstallTest::TearDown();
  }
  // The error message of the chunk without Lua's position; "" when it runs.
  std::string Error(const std::string& code) {
    // A failed load or call leaves its message on the stack, so the height is remembered and
    // restored below. Repeated calls then leave nothing behind.
    const int top = lua_gettop(L);
    std::string message;
    // The chunk name "=t" makes Lua prefix messages with "t:1: ", the text cut off below. When
    // loading fails, the call is skipped and the syntax error is the message.
    if (luaL_loadbufferx(L, code.data(), code.size(), "=t", "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a text)";
      if (message.rfind("t:1: ", 0) == 0) message.erase(0, 5);
    }
    lua_settop(L, top);
    return message;
  }
  // The call log of the object behind a global.
  StandInCalls* Calls(const char* cls) {
    // Copied into a std::string so that == compares the text and not the pointers.
    const std::string c = cls;
    // The action bar's clicks act on the game (action_bar_test); no log.
    if (c == "CMerButtonArray") return nullptr;
    // Two steps, because CWarp and StandInCalls are not directly related here: down to the engine
    // class, then a run-time cast across to the log. The result is null for an unknown class and
    // for a screen that keeps no log.
    auto* screen = static_cast<CVortanEngine*>(ScreenOf(c));
    return screen != nullptr ? dynamic_cast<StandInCalls*>(screen) : nullptr;
  }
  // Maps a class name to the application's own instance. Names not listed give null, and their
  // rows must then carry "-" as their call, or the conversion test stops at its null check.
  CWarp* ScreenOf(const std::string& c) {
    if (c == "CScreenWorld") return app->m_pWorld;
    if (c == "CScreenStore") return app->m_pStore;
    if (c == "CScreenChapter") return app->m_pChapter;
    if (c == "CScreenCharacter") return app->m_pCharacter;
    if (c == "CScreenConnection") return app->m_pConnection;
    if (c == "CScreenCreateChar") return app->m_pCreateChar;
    if (c == "CScreenCreateParty") return app->m_pCreateParty;
    if (c == "CScreenWizSpell") return app->m_pWizSpell;
    if (c == "CScreenPriestSpell") return app->m_pPriestSpell;
    if (c == "CScreenMap") return app->m_pMap;
    if (c == "CScreenWorldMap") return app->m_pWorldMap;
    if (c == "CScreenInventory") return app->m_pInventory;
    if (c == "CScreenStart") return app->m_pStart;
    if (c == "CScreenLoad") return app->m_pLoad;
    if (c == "CScreenSave") return app->m_pSave;
    if (c == "CScreenOptions") return app->m_pOptions;
    if (c == "CScreenMultiPlayer") return app->m_pMultiPlayer;
    if (c == "CScreenMovies") return app->m_pMovies;
    return nullptr;
  }

  CVortanKestra* app = nullptr;
  CVortanKestra* previous = nullptr;
  lua_State* L = nullptr;
};

// The samples are chosen to show conversion: 7.9 has a fraction to lose and true has to become a
// number. Each letter must stay in step with Converted and TypeName below.
std::string Sample(char kind) { return kind == 'n' ? "7.9" : kind == 'b' ? "true" : "'ab'"; }
// What the log shows for the sample of the same letter: 7.9 is cut to 7, not rounded to 8, and
// true is logged as 1.
std::string Converted(char kind) { return kind == 'n' ? "7" : kind == 'b' ? "1" : "ab"; }
std::string TypeName(char kind) { return kind == 'n' ? "number" : kind == 'b' ? "boolean" : "string"; }

// Joins the samples of the first count letters. For "nb", a count of 2 gives "7.9, true", 1 gives
// "7.9" and 0 gives an empty text, which is how the wrong-call test leaves arguments out. count
// must not exceed the length of kinds.
std::string Args(const std::string& kinds, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? ", " : "") + Sample(kinds[i]);
  return out;
}

// Whatever is not one of the three letters counts as an object. The caller handles "-" before
// asking, since it would come out as userdata here.
std::string LuaType(const std::string& result) {
  if (result == "b") return "boolean";
  if (result == "n") return "number";
  if (result == "s") return "string";
  return "userdata";
}

TEST_F(ScreenBindingTest, EveryMethodConvertsItsArgumentsAndPushesItsResult) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(std::string(m.cls) + ":" + m.name);
    const std::string kinds = m.kinds;
    StandInCalls* calls = Calls(m.cls);
    // Emptied before each row, so that the first entry afterwards belongs to this row's call.
    if (calls != nullptr) calls->m_calls.clear();
    const std::string call = std::string(m.global) + ":" + m.name + "(" + Args(kinds, kinds.size()) + ")";
    const std::string result = m.result;
    // table.pack keeps the count in r.n, which tells a method that returns nothing from one that
    // returns nil. Only a result name longer than one letter is also checked by its tolua type. An
    // ASSERT leaves the test, so the rows after a failing one are not run.
    ASSERT_EQ(Error("local r = table.pack(" + call + ")\n" + "assert(r.n == " + (result == "-" ? "0" : "1") +
                    ", 'results: ' .. r.n)\n" +
                    (result == "-" ? "" : "assert(type(r[1]) == '" + LuaType(result) + "', type(r[1]))\n") +
                    (result.size() > 1 ? "assert(tolua.type(r[1]) == '" + result + "')\n" : "")),
              "");
    const std::string expected = m.call;
    if (expected == "-") continue;
    // A row that expects a log entry needs a class with a log. Without this check the lines below
    // would go through a null pointer.
    ASSERT_NE(calls, nullptr);
    // Builds the default entry. A method F with kinds "ns" is called as F(7.9, 'ab') and must be
    // logged as "F(7, ab)".
    std::string plain = std::string(m.name) + "(";
    for (size_t i = 0; i < kinds.size(); ++i) plain += (i ? ", " : "") + Converted(kinds[i]);
    plain += ")";
    ASSERT_FALSE(calls->m_calls.empty());
    // The first entry is compared, not the last, because a call may log further calls of its own
    // after it.
    EXPECT_EQ(calls->m_calls.front(), expected.empty() ? plain : expected);
  }
}

TEST_F(ScreenBindingTest, EveryWrongCallRaisesItsOwnText) {
  for (const Method& m : kMethods) {
    SCOPED_TRACE(std::string(m.cls) + ":" + m.name);
    const std::string kinds = m.kinds;
    const std::string name = m.name;
    // The error text counts self as argument 1, so the argument at index i is reported as i + 2
    // throughout this test.
    const std::string head = "error in function '" + name + "'.\n     argument #";
    const std::string self = m.isStatic ? std::string(m.cls) : std::string(m.global);
    auto callWith = [&](const std::string& args) { return self + ":" + name + "(" + args + ")"; };
    // A missing argument and a wrong type, for each argument.
    for (size_t i = 0; i < kinds.size(); ++i) {
      // Passing only the first i samples makes argument i the first one missing. With kinds "nb"
      // and i = 1 the call is (7.9), and the message names argument #3 and expects a boolean.
      EXPECT_EQ(Error(callWith(Args(kinds, i))), head + std::to_string(i + 2) + " is '[no object]'; '" +
                                                     TypeName(kinds[i]) + "' expected.\n");
      std::string args = Args(kinds, kinds.size());
      std::vector<std::string> parts;
      // An empty table stands in for argument i because it is neither a number, a boolean nor a
      // string, so it is wrong for each kind. The other arguments stay valid, so the message can
      // only be about this one.
      for (size_t j = 0; j < kinds.size(); ++j) parts.push_back(j == i ? "{}" : Sample(kinds[j]));
      args.clear();
      for (size_t j = 0; j < parts.size(); ++j) args += (j ? ", " : "") + parts[j];
      EXPECT_EQ(Error(callWith(args)),
                head + std::to_string(i + 2) + " is 'table'; '" + TypeName(kinds[i]) + "' expected.\n");
    }
    // A surplus argument.
    EXPECT_EQ(Error(callWith(Args(kinds, kinds.size()) + (kinds.empty() ? "" : ", ") + "1")),
              head + std::to_string(kinds.size() + 2) + " is 'number'; '(null)' expected.\n");
    // Used after an explicit self in the dotted calls below, hence the leading comma, which must
    // be absent when the method takes no arguments.
    const std::string rest = kinds.empty() ? "" : ", " + Args(kinds, kinds.size());
    if (m.isStatic) {
      // On an object instead of the class table.
      EXPECT_EQ(Error(std::string(m.cls) + "." + name + "(game" + rest + ")"),
                head + "1 is 'CMerGame'; '" + m.cls + "' expected.\n");
      // The checks below need a method that takes an object as self, which a static one does not.
      continue;
    }
    // A nil self has a message of its own, without an argument number. It differs from the one for
    // an object of the wrong class.
    EXPECT_EQ(Error(std::string(m.cls) + "." + name + "(nil" + rest + ")"), "invalid 'self' in function '" + name + "'");
    // Another class's object: a screen for the game objects, the world
    // screen for every other screen and the store screen for the world's.
    const std::string cls = m.cls;
    // rfind with position 0 tests for the prefix "CScreen". The object picked must never be of the
    // class under test, or the call would be valid and raise nothing.
    const std::string other = cls == "CScreenWorld" ? "storeScreen" : cls.rfind("CScreen", 0) == 0 ? "worldScreen"
                                                                                                   : "storeScreen";
    const std::string otherClass = other == "storeScreen" ? "CScreenStore" : "CScreenWorld";
    EXPECT_EQ(Error(cls + "." + name + "(" + other + rest + ")"),
              head + "1 is '" + otherClass + "'; '" + cls + "' expected.\n");
  }
}

TEST_F(ScreenBindingTest, TheJournalAnswersOnlyTheScreenBase) {
  EXPECT_EQ(Error("journalScreen:OnRestButtonClick() journalScreen:OnLeftPanelButtonClick(99)"), "");
  // The field is read without calling it, so nil means that the name is not bound for this object
  // at all.
  EXPECT_EQ(Eval("journalScreen.GetEngineState"), "nil");
  EXPECT_EQ(Eval("journalScreen.IsDoneButtonClickable"), "nil");
  EXPECT_EQ(Eval("journalScreen.CheckIfPaused"), "nil");
}

TEST_F(ScreenBindingTest, ConnectionAddressesAreFourNumbersUpTo255AndNothingElse) {
  // The refused addresses each break one rule: a part above 255, three parts instead of four, a
  // trailing space and a minus sign. Both ends of the range, 0 and 255, are accepted.
  const struct {
    const char* address;
    const char* valid;
  } cases[] = {{"192.168.0.1", "true"}, {"192.168.0.256", "false"}, {"1.2.3", "false"}, {"1.2.3.4 ", "false"},
               {"0.0.0.0", "true"},     {"255.255.255.255", "true"}, {"-1.2.3.4", "false"}};
  for (const auto& c : cases)
    EXPECT_EQ(Eval(std::string("connectionScreen:IsValidAddress('") + c.address + "')"), c.valid) << c.address;
  // nil is an accepted argument here: it gives false and not an argument error.
  EXPECT_EQ(Eval("connectionScreen:IsValidAddress(nil)"), "false");
}

TEST_F(ScreenBindingTest, WorldPanelsAnswerFromTheirRowsAndCandidates) {
  CScreenWorld* world = app->m_pWorld;
  // Both panels stand on row 4 but answer 12 and 8, which fits three items to a row in the
  // container and two in the group.
  world->m_nContainerTopRow = 4;
  world->m_nGroupTopRow = 4;
  EXPECT_EQ(Eval("worldScreen:GetTopContainerItem()"), "12");
  EXPECT_EQ(Eval("worldScreen:GetTopGroupItem()"), "8");
  world->m_pickPartyCandidates = {{11, "PORT1"}, {12, "PORT2"}};
  // An index outside the two candidates gives -1 and an empty portrait. 1.9 is cut to 1 and so
  // finds the second candidate.
  const struct {
    const char* index;
    const char* id;
    const char* portrait;
  } picks[] = {{"-1", "-1", ""}, {"0", "11", "PORT1"}, {"1", "12", "PORT2"}, {"2", "-1", ""}, {"1.9", "12", "PORT2"}};
  for (const auto& p : picks) {
    EXPECT_EQ(Eval(std::string("worldScreen:GetPickPartyCharacterId(") + p.index + ")"), p.id) << p.index;
    EXPECT_EQ(Eval(std::string("worldScreen:GetPickPartyPortrait(") + p.index + ")"), p.portrait) << p.index;
  }
  world->m_calls.clear();
  EXPECT_EQ(Error("worldScreen:OnContainerButtonClick(7)"), "");
  EXPECT_EQ(world->LastCall(), "OnContainerButtonClick(7)");
  // The pause flags: any set byte is true; the toggle passes its fixed four.
  world->m_bHardPaused = 2;
  // The hard pause is a flag of its own: it reads as set while CheckIfPaused still answers false.
  EXPECT_EQ(Eval("worldScreen:GetHardPaused()"), "true");
  EXPECT_EQ(Eval("worldScreen:CheckIfPaused()"), "false");
  // Compared with the count before the call, so the test does not depend on the toggles made
  // earlier.
  const uint32_t toggles = world->m_nPauseToggles;
  EXPECT_EQ(Error("worldScreen:TogglePauseGame(true)"), "");
  EXPECT_EQ(world->m_nPauseToggles, toggles + 1);
}

TEST_F(ScreenBindingTest, StorePanelsMenusRoomsAndStealing) {
  CScreenStore* store = app->m_pStore;
  EXPECT_EQ(Eval("storeScreen:GetMenuName(3)"), "nil");
  EXPECT_EQ(Eval("storeScreen:GetMenuName(7)"), "STORE_ROOMS");
  // No store open: every panel button answers as none.
  EXPECT_EQ(Eval("storeScreen:GetPanelButtonPanelId(0)"), "-1");
  EXPECT_EQ(Eval("storeScreen:GetPanelButtonEnabled(0)"), "0");
  EXPECT_EQ(Eval("storeScreen:GetPanelButtonSequence(0)"), "0");
  // From here the screen has a store and owns the record. The reference taken next is valid only
  // until the reset at the end of the test.
  store->m_pStore = std::make_unique<CStoreData>();
  CStoreData& record = *store->m_pStore;
  record.SetHeaderWord(0x5C, 0xFF);  // every room bit: only the type's range keeps 0 and 5 out
  record.SetHeaderWord(0x64, 40);    // room type 2's price
  // Each panel on button 1 (button 0 opens nothing): its sequence and tooltip.
  const struct {
    int32_t panel;
    const char* sequence;
    const char* tooltip;
  } panels[] = {{2, "0", "15729504"}, {4, "1", "15729665"}, {5, "3", "15729837"}, {7, "6", "15729815"},
                {8, "5", "15729604"}, {9, "4", "15729596"}, {3, "0", "-1"}};
  for (const auto& p : panels) {
    store->m_panelButtons[1] = p.panel;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonPanelId(1)"), std::to_string(p.panel));
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonSequence(1)"), p.sequence) << p.panel;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonToolTip(1)"), p.tooltip) << p.panel;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonEnabled(1)"), "1");
    // The reverse lookup, from a panel to the button that holds it.
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonId(" + std::to_string(p.panel) + ")"), "1");
  }
  store->m_panelButtons[0] = 2;
  store->m_panelButtons[1] = 7;
  store->m_panelButtons[3] = 9;
  // Buttons outside the four answer as with no store open.
  for (const char* button : {"2", "4", "-1"}) {
    const std::string arg = std::string("(") + button + ")";
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonPanelId" + arg), "-1") << button;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonEnabled" + arg), "0") << button;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonSequence" + arg), "0") << button;
    EXPECT_EQ(Eval("storeScreen:GetPanelButtonToolTip" + arg), "-1") << button;
  }
  EXPECT_EQ(Eval("storeScreen:GetPanelButtonId(7)"), "1");
  // Panel 4 was on button 1 during the loop but has been overwritten since, so no button holds it.
  EXPECT_EQ(Eval("storeScreen:GetPanelButtonId(4)"), "-1");
  // A room type outside 1..4 is stored as given, costs nothing and leaves the text.
  EXPECT_EQ(Error("storeScreen:SetRoomType(2)"), "");
  EXPECT_EQ(Eval("storeScreen:GetRoomCost()"), "40");
  EXPECT_EQ(Eval("store.roomText"), store->m_roomText);
  // A marker text: if the refused type rewrote the description, the marker would be gone.
  store->m_roomText = "kept";
  EXPECT_EQ(Error("storeScreen:SetRoomType(9)"), "");
  EXPECT_EQ(Eval("storeScreen:GetRoomType()"), "9");
  EXPECT_EQ(Eval("storeScreen:GetRoomCost()"), "0");
  EXPECT_EQ(store->m_roomText, "kept");
  for (const char* type : {"0", "5"})
    EXPECT_EQ(Eval(std::string("storeScreen:IsRoomTypeClickable(") + type + ")"), "false") << type;
  EXPECT_EQ(Eval("storeScreen:IsRoomTypeClickable(4)"), "true");
  // A bag that does not exist stays closed.
  EXPECT_EQ(Error("storeScreen:OpenBag('abcdefghij')"), "");
  EXPECT_EQ(Eval("storeScreen:IsCloseBagButtonClickable()"), "false");
  // No party member is shown: no thief steals.
  EXPECT_EQ(Eval("storeScreen:IsStealEnabled()"), "false");
  record.SetHeaderWord(0x08, 5);
  EXPECT_EQ(Eval("storeScreen:IsContainer()"), "true");
  // Closes the store again. record refers to a deleted object from here on.
  store->m_pStore.reset();
}

TEST_F(ScreenBindingTest, SpellLevelsMapColoursAndSpellNames) {
  // The cases run in order on the same screens and build on each other: the -1 case expects 8
  // because the case before it set 8. A refused level leaves the old one in place.
  const struct {
    const char* code;
    const char* read;
    const char* expected;
  } cases[] = {
      {"mageScreen:SetSpellLevel(3) mageScreen:SetSpellLevel(9)", "mageScreen:GetSpellLevel()", "3"},
      {"mageScreen:SetSpellLevel(8)", "mageScreen:GetSpellLevel()", "8"},
      {"mageScreen:SetSpellLevel(-1)", "mageScreen:GetSpellLevel()", "8"},
      {"priestScreen:SetSpellLevel(6) priestScreen:SetSpellLevel(7)", "priestScreen:GetSpellLevel()", "6"},
      {"mapScreen:OnColorChoice(12)", "mapScreen:GetColorChoice()", "7"},
      {"mapScreen:OnColorChoice(258)", "mapScreen:GetColorChoice()", "2"},
      {"mapScreen:OnColorChoice(6)", "mapScreen:GetColorChoice()", "6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Error(c.code), "") << c.code;
    EXPECT_EQ(Eval(c.read), c.expected) << c.code;
  }
  EXPECT_EQ(Error("mageScreen:EraseKnownSpell('spwi112xlong')"), "");
  // The world map's travel button: the selection first, then its flag.
  CScreenWorldMap* map = app->m_pWorldMap;
  map->m_bSelectedHasRoute = 1;
  EXPECT_EQ(Eval("worldMapScreen:IsTravelButtonClickable()"), "false");
  // 0 is a valid area, so selecting it is enough to enable the button. Before this line the route
  // flag alone was not.
  map->m_nSelectedArea = 0;
  EXPECT_EQ(Eval("worldMapScreen:IsTravelButtonClickable()"), "true");
  map->m_bSelectedHasRoute = 0;
  EXPECT_EQ(Eval("worldMapScreen:IsTravelButtonClickable()"), "false");
}

TEST_F(ScreenBindingTest, FrontEndStatesSlotsAndBooleans) {
  EXPECT_EQ(Error("startEngine:SetEngineState(3)"), "");
  EXPECT_EQ(Eval("startEngine:GetEngineState()"), "3");
  EXPECT_EQ(Error("optionsScreen:SetEngineState(4)"), "");
  // Read from the screen object itself, which shows that the state set from Lua arrived there.
  EXPECT_EQ(app->m_pOptions->GetScreenMode(), 4);
  app->m_pMultiPlayer->m_nMode = 2;
  EXPECT_EQ(Eval("multiplayerScreen:GetEngineState()"), "2");
  EXPECT_EQ(Error("createCharScreen:SetEngineState(5)"), "");
  EXPECT_EQ(Eval("createCharScreen:GetEngineState()"), "5");
  EXPECT_EQ(Eval("createCharScreen:GetCurrentPortrait()"), "");
  EXPECT_EQ(Error("multiplayerScreen:SetCharacterSlot(2.9)"), "");
  EXPECT_EQ(app->m_pMultiPlayer->m_nCharacterSlot, 2);
  // A boolean parameter does not take a number, not even 1.
  EXPECT_EQ(Error("startEngine:OnTPXButtonClick(1)"),
            "error in function 'OnTPXButtonClick'.\n     argument #2 is 'number'; 'boolean' expected.\n");
  EXPECT_EQ(Error("startEngine:OnCampaignButtonClick('SoA', false)"), "");
  EXPECT_EQ(app->m_pStart->LastCall(), "OnCampaignButtonClick(SoA, 0)");
  // nil is accepted where a boolean is expected and arrives as 0, the same as false.
  for (const char* plus : {"nil", "false"}) {
    EXPECT_EQ(Error(std::string("createCharScreen:OnAbilityPlusMinusButtonClick(1, ") + plus + ")"), "");
    EXPECT_EQ(app->m_pCreateChar->LastCall(), "OnAbilityPlusMinusButtonClick(1, 0)") << plus;
  }
  // A nil text reaches the screen as "".
  app->m_pLoad->m_calls.clear();
  EXPECT_EQ(Error("loadScreen:LoadGame(nil)"), "");
  ASSERT_FALSE(app->m_pLoad->m_calls.empty());
  EXPECT_EQ(app->m_pLoad->m_calls.front(), "LoadGame()");
  // Deleting outside the list, or the new save's slot, deletes nothing.
  app->m_pSave->RefreshGameSlots();
  // The refreshed list holds just the slot for a new save. Index 0 is therefore that slot and -1
  // lies outside the list.
  ASSERT_EQ(app->m_pSave->m_slots.size(), 1u);
  EXPECT_EQ(Error("saveScreen:DeleteGame(0) saveScreen:DeleteGame(-1)"), "");
  EXPECT_EQ(app->m_pSave->m_slots.size(), 1u);
}

TEST_F(ScreenBindingTest, RecordScreenFlagsAndItsGameTest) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"characterScreen:SetTempSmartScriptLocal(3, true)", "true"},
      {"characterScreen:SetTempSmartScriptLocal(3, false)", "false"},
      {"characterScreen:SetTempSmartScriptLocal(3, true) characterScreen:SetTempSmartScriptLocal(3, nil)", "false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Error(c.code), "");
    EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(3)"), c.expected) << c.code;
  }
  // Outside the row: ignored on write, false on read.
  EXPECT_EQ(Error("characterScreen:SetTempSmartScriptLocal(99, true) characterScreen:SetTempSmartScriptLocal(-1, true)"),
            "");
  EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(99)"), "false");
  // The options' ends: 1 and 11 are options, 0 and 12 are not.
  EXPECT_EQ(Error("characterScreen:SetTempSmartScriptLocal(12, true) characterScreen:SetTempSmartScriptLocal(11, true)"
                  " characterScreen:SetTempSmartScriptLocal(0, true) characterScreen:SetTempSmartScriptLocal(1, true)"),
            "");
  EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(12)"), "false");
  EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(11)"), "true");
  EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(0)"), "false");
  EXPECT_EQ(Eval("characterScreen:GetTempSmartScriptLocal(1)"), "true");
  EXPECT_EQ(Eval("characterScreen:IsMultiPlayerModifyable()"), "false");
  EXPECT_EQ(Eval("characterScreen:IsInGame()"), "true");
  EXPECT_EQ(Eval("chapterScreen:IsDoneButtonClickable()"), "true");
}

TEST_F(ScreenBindingTest, GameObjectPaletteAiAndClient) {
  const struct {
    const char* kind;
    const char* size;
  } palettes[] = {{"1", "126"}, {"2", "126"}, {"3", "52"}, {"4", "-1"}, {"5", "-1"}, {"6", "33"}};
  for (const auto& p : palettes)
    EXPECT_EQ(Eval(std::string("game:GetPaletteSize(") + p.kind + ")"), p.size) << p.kind;
  // The starting state is not assumed: the first answer is taken as it comes, and the second must
  // be its opposite. The Lua global aiButtonToggle has to follow as 1 or 0 each time.
  const std::string first = Eval("game:ToggleAI()");
  EXPECT_EQ(Eval("aiButtonToggle"), first == "true" ? "1" : "0");
  const std::string second = Eval("game:ToggleAI()");
  EXPECT_NE(first, second);
  EXPECT_EQ(Eval("aiButtonToggle"), second == "true" ? "1" : "0");
  EXPECT_EQ(Eval("game:GetPartyAI()"), second);
  // The session: outside one, as its host and as a client.
  EXPECT_EQ(Eval("game:IsClient()"), "false");
  ASSERT_NE(app->m_pSession, nullptr);
  app->m_pSession->m_bSessionActive = 1;
  // Being a client takes both an active session and not hosting it, so the flags are changed one
  // at a time.
  app->m_pSession->m_bHosting = 1;
  EXPECT_EQ(Eval("game:IsClient()"), "false");
  app->m_pSession->m_bHosting = 0;
  EXPECT_EQ(Eval("game:IsClient()"), "true");
  EXPECT_EQ(Eval("chapterScreen:IsReplayButtonClickable()"), "false");
  // Ends the session by hand, as the test only set flags and never joined one.
  app->m_pSession->m_bSessionActive = 0;
}

TEST_F(ScreenBindingTest, TooltipPrefixesFromTheKeyTable) {
  CMerGame* game = app->m_pGame;
  game->m_keyBindings.keys[5] = 'a';
  game->m_keyBindings.keys[6] = 'b';
  game->m_keyBindings.second[6] = 1;  // needs Ctrl
  game->m_keyBindings.keys[7] = 32;
  game->m_keyBindings.second[0] = 'z';  // what a read one past the key slots would find
  const struct {
    int32_t hotkeys;
    const char* args;
    const char* expected;
  } cases[] = {
      {0, "'Tip', 5, 6", ""},
      {1, "'Tip', -1, -1", "Tip : "},
      {1, "'', -1, -1", ""},
      {1, "'Tip', 5, 6", "A : "},
      {1, "'Tip', -1, 5", "A : "},
      {1, "'Tip', 7, 5", "A : "},
      {1, "'Tip', 0, 5", "A : "},
      {1, "'Tip', 6, -1", "CTRL-B : "},
      {1, "'Tip', 600, -1", "Tip : "},
      {1, "'Tip', 600, 5", "A : "},
      {1, "'Tip', 499, -1", "Tip : "},
      {1, "'Tip', 500, -1", "Tip : "},
  };
  for (const auto& c : cases) {
    // Set again for each case, since the cases differ in this option.
    game->m_options.m_bHotkeysOnToolTips = c.hotkeys;
    EXPECT_EQ(Eval(std::string("CMerToolTip:FormatTooltipPrefix(") + c.args + ")"), c.expected) << c.args;
  }
  game->m_keyBindings = CKeyBindingTable{};
}

TEST_F(ScreenBindingTest, ActionBarReadsItsButtonsAndNothingOutside) {
  CMerButtonArray& bar = app->m_pGame->GetButtonArray();
  // Starts from a default record and fills in only the fields these readings are checked against.
  auto record = [](int32_t enabled, int32_t frame, int32_t nFrame, int32_t pressed, int32_t selected, const char* icon) {
    CButtonRecord r;
    r.bEnabled = enabled;
    r.bHasFrame = frame;
    r.nFrame = nFrame;
    r.nPressedFrame = pressed;
    r.bSelected = selected;
    r.cIcon = CResRef(icon);
    return r;
  };
  // Three variants: button 2 has a frame and shows the shared GUIBTACT at its normal frame 4;
  // button 3 has none and shows its own icon, and being selected it uses the pressed frame 5;
  // button 4 proves that frame 0 is a valid frame.
  bar.m_buttons[2] = record(1, 1, 4, 5, 0, "OWN");
  bar.m_buttons[3] = record(0, 0, 4, 5, 1, "OWN3");
  bar.m_buttons[4] = record(1, 1, 0, -1, 0, "OWN4");
  bar.m_nButtonType[2] = 9;
  const struct {
    const char* index;
    const char* enabled;
    const char* bam;
    const char* sequence;
    const char* type;
  } cases[] = {{"2", "true", "GUIBTACT", "4", "9"}, {"3", "false", "OWN3", "5", "100"},
               {"4", "true", "GUIBTACT", "0", "100"}, {"11", "false", "", "-1", "100"},
               {"12", "false", "", "-1", "100"},      {"-1", "false", "", "-1", "100"}};
  for (const auto& c : cases) {
    const std::string arg = std::string("(") + c.index + ")";
    EXPECT_EQ(Eval("buttonArray:GetButtonEnabled" + arg), c.enabled) << c.index;
    EXPECT_EQ(Eval("buttonArray:GetButtonBam" + arg), c.bam) << c.index;
    EXPECT_EQ(Eval("buttonArray:GetButtonSequence" + arg), c.sequence) << c.index;
    EXPECT_EQ(Eval("buttonArray:GetButtonType" + arg), c.type) << c.index;
  }
  // A frame number of -1 overrides the frame flag, which is still set, so the button falls back to
  // its own icon.
  bar.m_buttons[2].nFrame = -1;
  EXPECT_EQ(Eval("buttonArray:GetButtonBam(2)"), "OWN");
  // Puts the default records back, and below them the type that untouched buttons report.
  bar.m_buttons[2] = bar.m_buttons[3] = bar.m_buttons[4] = CButtonRecord();
  bar.m_nButtonType[2] = 100;
}

}  // namespace
}  // namespace vortan::testing
