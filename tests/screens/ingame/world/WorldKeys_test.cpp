// The world screen's hot keys: the scroll algebra, the key map's bindings and fixed keys, cut-scenes, dialogs, portraits, zoom and the key-up actions.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "ai/DialogSession.h"
#include "effects/CActiveEffect.h"
#include "area/AreaTestSupport.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/Options.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceFormats.h"
#include "game/ButtonArray.h"
#include "net/AreaObjectMessages.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "scripting/ScriptApi.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuEngine.h"
#include "ui/WorldGuiSeam.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// How many kept calls of a stand-in have this name.
size_t Calls(const StandInCalls& s, const std::string& name) {
  size_t n = 0;
  for (const std::string& c : s.m_calls) n += c.rfind(name + "(", 0) == 0;
  return n;
}

// The bar as the keys reach it: its presses and state rebuilds are kept.
struct RecordingBar : CMerButtonArray, StandInCalls {
  void OnLButtonPressed(int32_t index) override { Record("OnLButtonPressed", index); }
  void OnRButtonPressed(int32_t index) override { Record("OnRButtonPressed", index); }
  void SetState(int32_t n) override {
    Record("SetState", n);
    CMerButtonArray::SetState(n);
  }
};

// A game in normal play with the builder's area visible and the screen's
// keys delivered through its pressed-key buffer.
struct Keys : WorldFixture {
  Keys() {
    game->m_nInteractionMode = CMerGame::kModeNormal;
    game->m_gameAreas[0] = b.area.get();
    game->SetVisibleAreaIndex(0);
    auto recording = std::make_unique<RecordingBar>();
    bar = recording.get();
    game->m_buttonArray = std::move(recording);
  }
  RecordingBar* bar = nullptr;
  ~Keys() {
    game->m_selectionGroup.RemoveAll();
    game->m_gameAreas[0] = nullptr;
    WorldGuiHiddenFlag() = false;
  }
  void Down(std::initializer_list<int32_t> keys) {
    int32_t n = 0;
    for (int32_t k : keys) world.m_pressedKeys[n++] = k;
    world.OnKeyDown(n);
  }
  void Up(std::initializer_list<int32_t> keys) {
    int32_t n = 0;
    for (int32_t k : keys) world.m_pressedKeys[n++] = k;
    world.OnKeyUp(n);
  }
  void Bind(int32_t key, int32_t id) { game->SetKeyBinding(key, id - 1); }
  int32_t Scroll() const { return b.area->m_nKeyboardScroll; }
  // A party member in portrait position `p`, in the visible area.
  StubCreature* Member(int32_t p, int32_t x) {
    StubCreature* c = b.Creature(x, 100);
    game->m_characterSlots[p] = c->m_id;
    game->m_portraitOrder[p] = c->m_id;
    game->m_nPartySize = int16_t(p + 1);
    return c;
  }
  size_t Posted(int16_t trigger) const {
    size_t n = 0;
    for (const auto& m : queue.m_queued)
      if (const auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get())) n += t->m_trigger == trigger;
    return n;
  }
  AreaBuilder b;
};

// Every press and release of the four scroll keys over every direction.
TEST(WorldKeys, TheScrollKeysAddAndTakeAwayTheirDirection) {
  // direction before -> after pressing up, right, down, left
  const int32_t press[9][4] = {{1, 3, 5, 7}, {1, 2, 1, 8}, {2, 2, 2, 2}, {2, 3, 4, 3}, {4, 4, 4, 4},
                               {5, 4, 5, 6}, {6, 6, 6, 6}, {8, 7, 6, 7}, {8, 8, 8, 8}};
  const int32_t release[9][4] = {{0, 0, 0, 0}, {0, 1, 1, 1}, {3, 1, 2, 2}, {3, 0, 3, 3}, {4, 5, 3, 4},
                                 {5, 5, 0, 5}, {6, 6, 7, 5}, {7, 7, 7, 0}, {7, 8, 8, 1}};
  for (int32_t d = 0; d <= 8; ++d)
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(CScreenWorld::ScrollPress(d, k), press[d][k]) << d << " key " << k;
      EXPECT_EQ(CScreenWorld::ScrollRelease(d, k), release[d][k]) << d << " key " << k;
    }

  Keys f;
  f.Down({SDLK_UP});
  f.Down({SDLK_RIGHT});
  EXPECT_EQ(f.Scroll(), 2);
  f.Up({SDLK_UP});
  EXPECT_EQ(f.Scroll(), 3);
  f.Up({SDLK_RIGHT});
  EXPECT_EQ(f.Scroll(), 0);
  // The diagonal keypad digits set their direction; only their own release
  // clears it.
  f.Down({SDLK_KP_7});
  EXPECT_EQ(f.Scroll(), 8);
  f.Up({SDLK_KP_9});
  EXPECT_EQ(f.Scroll(), 8);
  f.Up({SDLK_KP_7});
  EXPECT_EQ(f.Scroll(), 0);
  // Bindings 34..37 scroll too, and their release in play stops it.
  f.Bind('w', 34);
  f.Down({'w'});
  EXPECT_EQ(f.Scroll(), 1);
  f.Up({'w'});
  EXPECT_EQ(f.Scroll(), 0);
}

// With no bindings only the fixed keys and the key trigger work; a binding
// takes its key from the fixed meaning; Meridian_SetKey moves a key to
// another id; id 33 pauses but never unpauses, Space toggles.
TEST(WorldKeys, BindingsFixedKeysAndTheKeyTrigger) {
  Keys f;
  StubCreature* a = f.Member(0, 100);
  f.game->m_selectionGroup.InsertInPartyOrder(a->m_id);
  f.Down({'z', 'Z'});
  EXPECT_FALSE(f.world.m_bPaused);
  // Both reach the selected creature as trigger 33 with bit 5 cleared.
  ASSERT_EQ(f.Posted(33), 2u);
  for (const auto& m : f.queue.m_queued)
    if (const auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get())) {
      EXPECT_EQ(t->m_number, 'Z');
    }
  f.Down({SDLK_SPACE});
  EXPECT_TRUE(f.world.m_bPaused);
  f.clock.now += 5000;
  f.Down({SDLK_SPACE});
  EXPECT_FALSE(f.world.m_bPaused);

  RegisterMeridianApi(LuaState());
  ASSERT_TRUE(world::RunStatement("Meridian_SetKey(122, 33)"));
  f.clock.now += 5000;
  f.Down({'z'});
  EXPECT_TRUE(f.world.m_bPaused);
  f.clock.now += 5000;
  f.Down({'z'});
  EXPECT_TRUE(f.world.m_bPaused);  // id 33 only pauses
  // Moved to id 40 (quick loot), 'z' no longer pauses or unpauses.
  ASSERT_TRUE(world::RunStatement("Meridian_SetKey(122, 40)"));
  EXPECT_EQ(f.game->m_keyBindings.keys[32], 0);
  f.clock.now += 5000;
  f.Down({'z'});
  EXPECT_TRUE(f.world.m_bPaused);
  EXPECT_EQ(Calls(f.world, "StartGroundItems"), 1u);
  // Space bound to an id loses its fixed toggle.
  f.Bind(SDLK_SPACE, 40);
  f.Down({SDLK_SPACE});
  EXPECT_TRUE(f.world.m_bPaused);
}

// Binding indices count only inside the key map; Ctrl flags must match.
TEST(WorldKeys, FindBindingMatchesKeyAndCtrl) {
  CKeyBindingTable map;
  map.keys[4] = 'a';
  map.keys[499] = 'b';
  map.second[499] = 1;
  EXPECT_EQ(CScreenWorld::FindBinding(map, 'a', false), 5);
  EXPECT_EQ(CScreenWorld::FindBinding(map, 'a', true), 0);
  EXPECT_EQ(CScreenWorld::FindBinding(map, 'b', true), 500);
  EXPECT_EQ(CScreenWorld::FindBinding(map, 'b', false), 0);
  EXPECT_EQ(CScreenWorld::FindBinding(map, 'c', false), 0);
}

// Escape skips a cut-scene only when it may be broken; either way the
// keyboard scroll stops and nothing else runs.
TEST(WorldKeys, EscapeInACutscene) {
  for (uint8_t breakable : {0, 1}) {
    Keys f;
    f.game->m_nInteractionMode = CMerGame::kModeCutscene;
    f.game->m_bCutsceneBreakable = breakable;
    f.b.area->m_nKeyboardScroll = 3;
    f.Bind(SDLK_ESCAPE, 33);
    f.Down({SDLK_ESCAPE});
    EXPECT_EQ(f.Scroll(), 0);
    EXPECT_FALSE(f.world.m_bPaused);
    EXPECT_EQ(f.Posted(235), breakable ? 1u : 0u);
    EXPECT_EQ(f.queue.m_queued.size(), breakable ? 2u : 0u);
    f.b.area->m_nKeyboardScroll = 5;
    f.Up({SDLK_UP});
    EXPECT_EQ(f.Scroll(), 0);
  }
}

// Digits choose the reply of that number only while the continue button is
// off and this machine controls a running dialog; the continue keys step
// only while it is on.
TEST(WorldKeys, DialogDigitsAndContinue) {
  struct Case {
    bool continueOn, control, open;
    int32_t chosen;
    int steps;
  };
  const Case cases[] = {{false, true, true, 2, 0}, {true, true, true, -1, 1}, {false, false, true, -1, 0},
                        {false, true, false, -1, 0}};
  for (const Case& c : cases) {
    Keys f;
    CDialogSession session;
    auto state = std::make_unique<CDialogState>();
    for (uint8_t n : {1, 0xFF, 2}) {
      state->m_transitions.push_back(std::make_unique<CDialogTransition>());
      state->m_transitions.back()->m_nReplyNumber = n;
    }
    session.m_states.push_back(std::move(state));
    SetRunningDialogSession(&session);
    f.game->m_nInteractionMode = CMerGame::kModeDialog;
    f.world.m_bInControlOfDialog = c.control;
    f.world.m_bDialogOpen = c.open;
    ASSERT_TRUE(world::RunStatement(c.continueOn ? "function getDialogButtonEnabled() return true end"
                                                     : "function getDialogButtonEnabled() return false end"));
    f.Down({SDLK_2});
    f.Down({SDLK_KP_3});  // no reply has number 3
    EXPECT_EQ(f.world.m_nChosenReply, c.chosen);
    f.Down({SDLK_RETURN});
    EXPECT_EQ(int(Calls(f.world, "StepDialog")), c.steps);
    SetRunningDialogSession(nullptr);
  }
}

// A portrait key on the only selected member leaves the selection as it is
// (the view centres on it); with others selected it selects that member
// alone, and Shift adds it.
TEST(WorldKeys, PortraitKeys) {
  Keys f;
  StubCreature* a = f.Member(0, 100);
  StubCreature* b = f.Member(1, 140);
  f.Bind('1', 56);
  f.Bind('2', 57);
  f.game->m_selectionGroup.InsertInPartyOrder(a->m_id);
  f.game->m_selectionGroup.m_bChanged = 0;
  f.Down({'1'});
  EXPECT_EQ(f.game->m_selectionGroup.GetIdArray(), std::vector<int32_t>{a->m_id});
  EXPECT_EQ(f.game->m_selectionGroup.m_bChanged, 0u);
  f.Down({'2'});
  EXPECT_EQ(f.game->m_selectionGroup.GetIdArray(), std::vector<int32_t>{b->m_id});
  f.world.m_bShiftDown = true;
  f.Down({'1'});
  f.world.m_bShiftDown = false;
  EXPECT_EQ(f.game->m_selectionGroup.GetIdArray(), (std::vector<int32_t>{a->m_id, b->m_id}));
  // A run: 1-2 selected already centres; 3-4 reaches past the party.
  f.Bind('q', 62);
  f.Bind('e', 63);
  f.game->m_selectionGroup.m_bChanged = 0;
  f.Down({'q', 'e'});
  EXPECT_EQ(f.game->m_selectionGroup.GetIdArray(), (std::vector<int32_t>{a->m_id, b->m_id}));
  EXPECT_EQ(f.game->m_selectionGroup.m_bChanged, 0u);
}

// Escape while targeting cancels the mode and the forced cursor; with the
// bar in a sub-panel it returns to the previous state; else the options.
TEST(WorldKeys, EscapeCancelsTargetingOrTheBarsPanel) {
  Keys f;
  RecordingBar& bar = *f.bar;
  f.game->m_nInputMode = 2;
  f.game->m_nCursorOverride = 20;
  bar.m_nSelectedButtonType = 3;
  f.Down({SDLK_ESCAPE});
  EXPECT_EQ(f.game->m_nInputMode, 0);
  EXPECT_EQ(f.game->m_nCursorOverride, 4);
  EXPECT_EQ(bar.m_nSelectedButtonType, 100);
  EXPECT_EQ(Calls(bar, "SetState"), 1u);  // the bar's state rebuilt in place
  bar.m_nState = 5;
  bar.m_nPreviousState = 2;
  bar.m_nSelectedButtonType = 3;
  f.Down({SDLK_ESCAPE});
  EXPECT_EQ(bar.m_nState, 2);
  EXPECT_EQ(bar.m_nSelectedButtonType, 100);
  // An open container takes Escape away from both.
  f.world.m_bContainerOpen = 1;
  bar.m_nState = 5;
  f.Down({SDLK_ESCAPE});
  EXPECT_EQ(bar.m_nState, 5);
}

// A party member whose best melee choice is counted (the ranged choice
// falls back on it when nothing ranged is at hand).
class WeaponCreature : public StubCreature {
 public:
  int16_t SelectBestMeleeWeapon() override {
    ++melee;
    return -1;
  }
  int melee = 0;
};

// Ids 22 and 23 have the selected creature choose its weapon while the
// bar shows a quick-weapon button; a worn magic weapon stops the ranged
// choice before it falls back on the melee one.
TEST(WorldKeys, WeaponKeysChooseTheSelectedCreaturesWeapon) {
  Keys f;
  WeaponCreature* c = f.b.Place(std::make_unique<WeaponCreature>(), 100, 100, 0);
  f.game->m_characterSlots[0] = f.game->m_portraitOrder[0] = c->m_id;
  f.game->m_nPartySize = 1;
  f.game->m_selectionGroup.InsertInPartyOrder(c->m_id);
  f.Bind('m', 22);
  f.Bind('r', 23);
  f.menus.stack.push_back("WORLD_ACTIONBAR");
  f.Down({'m'});
  EXPECT_EQ(c->melee, 0) << "no quick-weapon button";
  f.bar->m_nButtonType[3] = 27;
  f.Down({'m'});
  EXPECT_EQ(c->melee, 1);
  f.Down({'r'});
  EXPECT_EQ(c->melee, 2);
  c->m_equipment[34] = std::make_unique<CItemInstance>(CResRef("MAGICW"), 1, 0, 0, 0, 0);
  f.Down({'r'});
  EXPECT_EQ(c->melee, 2);
  f.Down({'m'});
  EXPECT_EQ(c->melee, 3);
  f.menus.stack.clear();
  f.Down({'m'});
  EXPECT_EQ(c->melee, 3) << "the bar hidden";
}

// A binding without an action of its own casts the selected creature's
// memorised spell whose name reads as the binding's name.
TEST(WorldKeys, AnAbilityKeyCastsTheSpellOfItsName) {
  Keys f;
  dimmResetResourceTable();
  for (auto [name, strref] : {std::pair{"C6KEYA", 3}, std::pair{"C6KEYB", 4}})
    AttachBytes(name, 1006,
                GenerateRecord("spell", R"({"type": 1, "level": 1, "name": )" + std::to_string(strref) +
                                            R"(, "abilities": [{"level": 1, "location": 2, "icon": "ICON"}]})"));
  StubCreature* c = f.Member(0, 100);
  f.game->m_selectionGroup.InsertInPartyOrder(c->m_id);
  c->SetWizardSpellSlots(0, 4);
  for (const char* name : {"C6KEYA", "C6KEYB"}) {
    CCreatureFileMemorizedSpell m;
    CResRef(name).CopyTo(m.m_spell);
    m.m_flags = 1;
    c->m_memorizationWizard[0]->m_spells.push_back(m);
  }
  ASSERT_TRUE(world::RunStatement("function findKeyNameById(id) if id == 70 then return 4 end return 2 end"));
  c->m_nModalState = 2;
  f.Bind('q', 71);  // names "Too soon": no such spell
  f.Down({'q'});
  EXPECT_EQ(c->m_pendingButton.m_resource, CResRef());
  EXPECT_EQ(c->m_nModalState, 2);
  f.Bind('k', 70);  // names "Unpaused", the second spell's name
  f.Down({'k'});
  EXPECT_EQ(c->m_pendingButton.m_resource, CResRef("C6KEYB"));
  EXPECT_EQ(c->m_nModalState, 0);
  dimmResetResourceTable();
}

// Escape out of a bar sub-panel takes every opcode-280 effect off the
// selected creature, from both lists, and has its statistics rebuilt.
TEST(WorldKeys, EscapeOutOfASubPanelRemovesItsEffects) {
  Keys f;
  StubCreature* c = f.Member(0, 100);
  f.game->m_selectionGroup.InsertInPartyOrder(c->m_id);
  c->TimedEffectList().AddTail(NewEffect(280));
  c->TimedEffectList().AddTail(NewEffect(17));
  c->EquippedEffects().AddTail(NewEffect(280));
  c->m_bRefreshPending = 0;
  f.bar->m_nState = 5;
  f.bar->m_nPreviousState = 2;
  f.Down({SDLK_ESCAPE});
  auto opcodes = [](CEffectList& list) {
    std::vector<uint32_t> out;
    for (POSITION p = list.GetHeadPosition(); p != nullptr;)
      out.push_back(uint32_t(static_cast<CActiveEffect*>(list.GetNext(p))->m_opcode));
    return out;
  };
  EXPECT_EQ(opcodes(c->TimedEffectList()), std::vector<uint32_t>{17});
  EXPECT_TRUE(opcodes(c->EquippedEffects()).empty());
  EXPECT_EQ(c->m_bRefreshPending, 1);
  // In the bar's own state Escape opens the options and leaves effects be.
  c->EquippedEffects().AddTail(NewEffect(280));
  f.Down({SDLK_ESCAPE});
  EXPECT_EQ(opcodes(c->EquippedEffects()), std::vector<uint32_t>{280});
}

// F1..F12 press the bar's buttons by position while it is shown; bar
// bindings press the first enabled button of their type.
TEST(WorldKeys, FunctionKeysAndBarBindingsPressTheBar) {
  Keys f;
  RecordingBar& bar = *f.bar;
  f.Down({SDLK_F3});
  EXPECT_EQ(Calls(bar, "OnLButtonPressed"), 0u);  // the bar is not shown
  f.menus.stack.push_back("WORLD_ACTIONBAR");
  f.Down({SDLK_F3});
  f.world.m_bShiftDown = true;
  f.Down({SDLK_F12});
  f.world.m_bShiftDown = false;
  ASSERT_EQ(bar.m_calls.size(), 2u);
  EXPECT_EQ(bar.m_calls[0], "OnLButtonPressed(2)");
  EXPECT_EQ(bar.m_calls[1], "OnRButtonPressed(11)");
  bar.m_nButtonType[4] = 8;
  bar.m_nButtonType[6] = 8;
  bar.m_buttons[4].bDisabled = 1;
  f.Bind('a', 20);  // attack: type 8
  f.Down({'a'});
  EXPECT_EQ(bar.m_calls.back(), "OnLButtonPressed(6)");
  f.Bind('x', 13);  // modal song: no such button
  const size_t before = bar.m_calls.size();
  f.Down({'x'});
  EXPECT_EQ(bar.m_calls.size(), before);
}

// The zoom keys step by 0.05 and never leave 0.5..1.4.
TEST(WorldKeys, ZoomKeysStayWithinTheirBounds) {
  Keys f;
  dimmResetResourceTable();
  InstallAreaViewports();
  Bytes wed = WedBuilder::Grid(40, 30, "").Build();
  RegisterResource("ZOOMKEYS", 1001, wed);
  auto area = std::make_unique<CGameArea>(0);
  area->m_resRef = CResRef("ZOOMKEYS");
  ASSERT_TRUE(area->SetTileSet(CResRef("ZOOMKEYS"), 0x101, 0, 1));
  f.game->m_gameAreas[0] = area.get();
  const float minZoom = CMeridian::MinZoom(), maxZoom = CMeridian::MaxZoom();
  CMeridian::SetZoomLimits(0.2f, 3.0f);
  CMeridian& view = *AreaMeridian(area.get());
  f.Bind('-', 38);
  f.Bind('=', 39);
  view.SetZoom(1.0f);
  f.Down({'='});
  EXPECT_NEAR(view.m_fZoom, 1.05f, 1e-4);
  for (int i = 0; i < 20; ++i) f.Down({'='});
  EXPECT_NEAR(view.m_fZoom, 1.4f, 1e-4);
  for (int i = 0; i < 40; ++i) f.Down({'-'});
  EXPECT_NEAR(view.m_fZoom, 0.5f, 1e-4);
  view.m_bZoomEnabled = 0;
  f.Down({'='});
  EXPECT_NEAR(view.m_fZoom, 0.5f, 1e-4);
  CMeridian::SetZoomLimits(minZoom, maxZoom);
  f.game->m_gameAreas[0] = nullptr;
  area.reset();
  SetAreaViewportFactory(nullptr);
  ui::SetWorldViewport(nullptr);
  dimmResetResourceTable();
}

// The key-up actions: the interface toggle, the sidebars and the quick save
// in play; none with the console open or a text edit focused.
TEST(WorldKeys, KeyUpActions) {
  Keys f;
  f.Bind('x', 25);
  f.Bind(']', 26);
  f.Bind('[', 31);
  f.Bind('8', 29);
  ASSERT_TRUE(world::RunStatement("sides = '' function toggleSidebar(s) sides = sides .. s end"));
  f.Up({']', '[', '8'});
  EXPECT_EQ(world::GetGlobalString("sides"), "RIGHTLEFT");
  EXPECT_EQ(Calls(f.world, "OnQuickSaveButtonClick"), 1u);
  f.world.m_bCheatConsoleOpen = 1;
  f.Up({']'});
  EXPECT_EQ(world::GetGlobalString("sides"), "RIGHTLEFT");
  f.world.m_bCheatConsoleOpen = 0;
  f.world.m_bContainerOpen = 1;
  f.Up({']', '8'});  // a container keeps the sidebars, not the quick save
  EXPECT_EQ(world::GetGlobalString("sides"), "RIGHTLEFT");
  EXPECT_EQ(Calls(f.world, "OnQuickSaveButtonClick"), 2u);
}

// The framework's frames as the quick load asks for them, in one journal
// with the options and load screens' steps.
struct LoadJournal {
  std::vector<std::string> steps;
};
class TickingHost : public SwitchingHost {
 public:
  explicit TickingHost(LoadJournal& j) : journal(j) {}
  void TickFrame() override { journal.steps.push_back("frame"); }
  LoadJournal& journal;
};
class JournalOptions : public CScreenOptions {
 public:
  explicit JournalOptions(LoadJournal& j) : journal(j) {}
  void LoadGame() override { journal.steps.push_back("options load"); }
  LoadJournal& journal;
};
class JournalLoad : public CScreenLoad {
 public:
  explicit JournalLoad(LoadJournal& j) : journal(j) {}
  bool LoadSelectedGame(const CString& name) override {
    journal.steps.push_back(std::string("load ") + name.GetString());
    return true;
  }
  LoadJournal& journal;
};

// In a session the quick-load key goes through the options screen and the
// load screen, a frame between the steps, and only to a slot with a game.
TEST(WorldKeys, TheQuickLoadInASessionGoesThroughTheOptionsAndLoadScreens) {
  Keys f;
  f.SetRole(1);
  TempDir docs;
  setenv("XDG_DOCUMENTS_DIR", docs.str().c_str(), 1);
  ComputeRoots("App");
  // Kind 1's name is strref 4 ("Unpaused" in the fixture's talk table).
  f.game->m_rules.Table(RuleTable::SAVENAME)
      .LoadText("2DA V1.0\n-1\n  NAME FIRST COUNT\n0 3 0 1\n1 4 0 1\n2 3 0 1\n3 3 0 1\n4 5 0 1\n");
  LoadJournal journal;
  TickingHost host(journal);
  JournalOptions options(journal);
  JournalLoad load(journal);
  const ScreenBaseLinks saved = GetScreenBaseLinks();
  ScreenBaseLinks links = saved;
  links.options = &options;
  links.load = &load;
  SetScreenBaseLinks(links);
  f.Bind('l', 24);
  f.Up({'l'});
  EXPECT_TRUE(journal.steps.empty()) << "the slot holds no game";
  const std::string folder = dimmResolvedPath((f.game->GetSaveFolder(0) + "/Unpaused").GetString());
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteFile(folder + "/VORTAN.gam", "GAME"));
  f.Up({'l'});
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"frame", "options load", "frame", "load Unpaused", "frame"}));
  EXPECT_EQ(host.selected, std::vector<CVortanEngine*>{&options});
  SetScreenBaseLinks(saved);
  f.SetRole(0);
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

// A dialog gives the keypad digits the framework's repeat, its end takes
// them back to every key-down; the other keys keep theirs.
TEST(WorldKeys, DialogModesSetTheKeypadRepeat) {
  Keys f;
  f.world.m_keyTable[50].m_nRepeatCount = 7;
  f.world.DisableKeyBindings();
  EXPECT_TRUE(f.world.m_bKeyBindingsDisabled);
  EXPECT_EQ(f.world.m_keyTable[50].m_nRepeatCount, 0u);
  CKeyBinding defaults(0, 0, 0);
  for (int i = 49; i <= 57; ++i) {
    EXPECT_EQ(f.world.m_keyTable[i].m_nDelay, defaults.m_nDelay) << i;
    EXPECT_EQ(f.world.m_keyTable[i].m_nInterval, defaults.m_nInterval) << i;
  }
  EXPECT_EQ(f.world.m_keyTable[48].m_nDelay, 255);  // keypad 0 keeps its own
  f.world.EnableKeyBindings();
  EXPECT_FALSE(f.world.m_bKeyBindingsDisabled);
  for (int i = 49; i <= 57; ++i) {
    EXPECT_EQ(f.world.m_keyTable[i].m_nDelay, 1) << i;
    EXPECT_EQ(f.world.m_keyTable[i].m_nInterval, 1) << i;
  }
}

}  // namespace
}  // namespace vortan::testing
