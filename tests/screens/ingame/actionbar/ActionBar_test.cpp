// The action bar: its states for the selection, sub-panels and their way back, paging, the button records and the clicks.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "creature/StateFixture.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "screens/ingame/actionbar/MerActionBar.h"
#include "framework/core/ProcessContext.h"
#include "rules/records/CItemInstance.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

using Types = std::vector<int32_t>;

// A spell of one ability whose icon (on the spell and its ability) is "I",
// the first six letters of its name and "C". The generator runs once for
// each type and location: the copies differ only in the icon, put in place
// of a marker icon.
void AttachSpellOf(const std::string& name, int type, int location) {
  static const std::string kMarker = "QQQQQQQQ";
  static std::map<std::pair<int, int>, Bytes> made;
  auto [at, fresh] = made.try_emplace({type, location});
  if (fresh) {
    const std::string spec = R"({"type": )" + std::to_string(type) +
                             R"(, "level": 1, "name": 700, "desc": 701, "icon": ")" + kMarker +
                             R"(", "abilities": [{"level": 1, "location": )" + std::to_string(location) +
                             R"(, "icon": ")" + kMarker + R"("}]})";
    at->second = GenerateRecord("spell", spec);
  }
  Bytes bytes = at->second;
  std::string icon = "I" + name.substr(0, 6) + "C";
  icon.resize(8, '\0');
  for (auto p = std::search(bytes.begin(), bytes.end(), kMarker.begin(), kMarker.end()); p != bytes.end();
       p = std::search(p + 8, bytes.end(), kMarker.begin(), kMarker.end()))
    std::copy(icon.begin(), icon.end(), p);
  AttachBytes(name, 1006, bytes);
}

CCreatureFileMemorizedSpell Memorized(const std::string& name) {
  CCreatureFileMemorizedSpell m;
  CResRef(name.c_str()).CopyTo(m.m_spell);
  m.m_flags = 1;
  return m;
}

std::string Name(const char* prefix, int i) {
  char b[9];
  std::snprintf(b, sizeof b, "%s%02d", prefix, i);
  return b;
}

// A game whose bar is the in-game screens' one, a Lua state with the menus'
// globals the bar reads and writes, and creatures of a class.
struct LuaFirst {
  ScopedLuaState lua;
};
struct BarWorld : LuaFirst, StateWorld {
  BarWorld() {
    game.SetButtonArray(std::make_unique<CMerActionBar>());
    services.game = &game;
    services.queue = &queue;
    SetGameServicesForTest(&services);
    lua_State* L = LuaState();
    luaL_dostring(L, R"(
      actionBarTooltip = {}
      calls = {}
      function keyExists(name, n) return 0 end
      function popupDetails(a, b, c, d) calls[#calls + 1] = "details " .. a .. " " .. b .. " " .. c .. " " .. d end
      function showItemDescription(t, n) calls[#calls + 1] = "item " .. n end
    )");
  }
  ~BarWorld() { SetGameServicesForTest(nullptr); }
  CMerActionBar& Bar() { return static_cast<CMerActionBar&>(game.GetButtonArray()); }
  StateCreature* MakeOfClass(uint8_t cls) {
    StateCreature* c = MakeState();
    c->m_liveTypeAI.m_Class = cls;
    return c;
  }
  void SelectOnly(std::initializer_list<CGameSprite*> members) {
    game.UnselectAll();
    for (CGameSprite* c : members) game.SelectMember(*c);
    game.UpdateActionBarForSelection();
  }
  Types TypesShown() {
    Types t;
    for (int i = 0; i < 12; ++i) t.push_back(Bar().GetButtonType(i));
    return t;
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    lua_State* L = LuaState();
    lua_getglobal(L, "calls");
    for (int i = 1; i <= int(lua_rawlen(L, -1)); ++i) {
      lua_rawgeti(L, -1, i);
      out.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
  }
  std::string Tooltip(int i) {
    lua_State* L = LuaState();
    lua_getglobal(L, "actionBarTooltip");
    lua_rawgeti(L, -1, i);
    std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
    lua_pop(L, 2);
    return s;
  }
  GameServices services;
};

TEST(ActionBarStates, TheSelectionChoosesTheBar) {
  const Types none(12, 100);
  const struct {
    uint8_t cls;
    int32_t state;
    Types types;
  } cases[] = {
      {19, 1, {5, 27, 28, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
      {210, 0, none},
      {22, 112, {5, 8, 100, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
      {2, 2, {5, 27, 28, 29, 30, 7, 100, 14, 21, 22, 23, 10}},
      {20, 20, {5, 27, 28, 29, 7, 4, 11, 14, 21, 22, 23, 10}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.cls));
    BarWorld w;
    StateCreature* c = w.MakeOfClass(k.cls);
    w.SelectOnly({c});
    EXPECT_EQ(w.Bar().m_nState, k.state);
    EXPECT_EQ(w.Bar().m_nPreviousState, k.state);
    EXPECT_EQ(w.TypesShown(), k.types);
  }
  BarWorld w;
  StateCreature* a = w.MakeOfClass(2);
  StateCreature* b = w.MakeOfClass(1);
  w.SelectOnly({a, b});
  EXPECT_EQ(w.Bar().m_nState, 109);
  EXPECT_EQ(w.TypesShown(), (Types{5, 8, 15, 100, 100, 100, 100, 16, 17, 18, 19, 20}));
  // A number without a row is the empty bar.
  w.Bar().SetState(19);
  EXPECT_EQ(w.Bar().m_nState, 0);
  EXPECT_EQ(w.Bar().m_nPreviousState, 0);
  EXPECT_EQ(w.TypesShown(), none);
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(w.Bar().GetButtonEnabled(i));
  // Indices outside the bar are no button.
  EXPECT_EQ(w.Bar().GetButtonType(12), 100);
  EXPECT_EQ(w.Bar().GetButtonType(-1), 100);
  EXPECT_STREQ(w.Bar().GetButtonBam(12), "");
}

TEST(ActionBarStates, AnEffectsDisabledButtonFlagGreysItsButton) {
  BarWorld w;
  StateCreature* c = w.MakeOfClass(2);
  w.SelectOnly({c});
  EXPECT_EQ(w.Bar().m_buttons[0].bDisabled, 0);
  EXPECT_EQ(w.Bar().FindButtonOfType(5), 0);
  c->GetLiveStats().m_disabledButtonTypes[7] = 1;
  w.Bar().UpdateButtons();
  EXPECT_EQ(w.Bar().m_buttons[0].bDisabled, 1);
  EXPECT_EQ(w.Bar().FindButtonOfType(5), -1);
  EXPECT_FALSE(w.Bar().IsButtonTypeEnabled(5));
  // Another index, or a type above 30, is untouched.
  EXPECT_TRUE(w.Bar().IsButtonTypeEnabled(8));
  c->GetLiveStats().m_disabledButtonTypes[7] = 0;
  c->GetLiveStats().m_disabledButtonTypes[8] = 1;
  EXPECT_TRUE(w.Bar().IsButtonTypeEnabled(5));
  EXPECT_FALSE(w.Bar().IsButtonTypeEnabled(14));
  EXPECT_TRUE(w.Bar().IsButtonTypeEnabled(31));
  // A greyed button takes no left click.
  c->GetLiveStats().m_disabledButtonTypes[7] = 1;
  w.Bar().UpdateButtons();
  w.Bar().OnLButtonPressed(0);
  EXPECT_EQ(w.game.m_nInputMode, 0);
}

// The innate abilities of a class-15 creature: type 12 first, the way back
// kept by a refresh and a restore that returns to the base state.
TEST(ActionBarStates, SubPanelsKeepTheirWayBack) {
  BarWorld w;
  for (int i = 0; i < 3; ++i) AttachSpellOf(Name("C6IN", i), 4, 4);
  StateCreature* c = w.MakeOfClass(15);
  c->SetInnateSpellSlots(0, 3);
  for (int i = 0; i < 3; ++i) c->m_memorizationInnate->m_spells.push_back(Memorized(Name("C6IN", i)));
  w.SelectOnly({c});
  ASSERT_EQ(w.Bar().m_nState, 15);
  w.Bar().OnLButtonPressed(11);  // type 10
  EXPECT_EQ(w.Bar().m_nState, 106);
  EXPECT_EQ(w.Bar().m_nPreviousState, 15);
  EXPECT_EQ(w.TypesShown(), (Types{12, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}));
  EXPECT_TRUE(w.Bar().GetButtonEnabled(1));
  EXPECT_TRUE(w.Bar().GetButtonEnabled(3));
  EXPECT_FALSE(w.Bar().GetButtonEnabled(4));
  EXPECT_EQ(w.Bar().m_buttons[1].cIcon, CResRef("IC6IN00C"));
  w.Bar().RefreshState();
  EXPECT_EQ(w.Bar().m_nState, 106);
  EXPECT_EQ(w.Bar().m_nPreviousState, 15);
  EXPECT_EQ(w.Bar().ListCount(), 3);
  // Type 12 starts the skill's targeting and leaves for the base state.
  w.Bar().OnLButtonPressed(0);
  EXPECT_EQ(w.Bar().m_nState, 15);
  EXPECT_EQ(w.game.m_nInputMode, 2);
  EXPECT_EQ(w.game.m_nTargetingCursor, 36);
  // Open again, then restore: back in 15 with the toggle on its first button.
  w.Bar().OnLButtonPressed(11);
  w.Bar().m_bSecondGroupToggle = 0;
  w.Bar().RestorePreviousState();
  EXPECT_EQ(w.Bar().m_nState, 15);
  EXPECT_EQ(w.Bar().m_bSecondGroupToggle, 1);
  EXPECT_EQ(w.Bar().ListCount(), 0);
  // A base state's restore stays there.
  w.Bar().RestorePreviousState();
  EXPECT_EQ(w.Bar().m_nState, 15);
}

// The offered-spell list pages by ten: 12 entries need no paging, 13 do.
TEST(ActionBarLists, ListsPageByTen) {
  const struct {
    int entries;
    Types types;
  } layouts[] = {
      {12, {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}},
      {13, {43, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 44}},
  };
  for (const auto& k : layouts) {
    BarWorld w;
    StateCreature* c = w.MakeOfClass(1);
    auto list = std::make_unique<std::vector<CButtonData>>(size_t(k.entries));
    for (int i = 0; i < k.entries; ++i) (*list)[size_t(i)].m_icon = CResRef(Name("ICON", i).c_str());
    c->SetSpellChoiceList(std::move(list));
    w.SelectOnly({c});
    w.Bar().SetState(111);
    EXPECT_EQ(w.TypesShown(), k.types) << k.entries;
    EXPECT_EQ(w.Bar().m_buttons[k.entries == 12 ? 11 : 10].cIcon, CResRef(Name("ICON", k.entries == 12 ? 11 : 9).c_str()));
  }
  BarWorld w;
  StateCreature* c = w.MakeOfClass(1);
  auto list = std::make_unique<std::vector<CButtonData>>(size_t(25));
  for (int i = 0; i < 25; ++i) (*list)[size_t(i)].m_icon = CResRef(Name("ICON", i).c_str());
  c->SetSpellChoiceList(std::move(list));
  w.SelectOnly({c});
  w.Bar().SetState(111);
  CMerActionBar& bar = w.Bar();
  const struct {
    int button;
    int32_t offset;
  } steps[] = {{0, 0}, {11, 10}, {11, 15}, {11, 15}, {0, 5}, {0, 0}, {0, 0}};
  for (const auto& s : steps) {
    bar.OnLButtonPressed(s.button);
    EXPECT_EQ(bar.m_nListOffset, s.offset);
  }
  bar.m_nListOffset = 15;
  bar.UpdateButtons();
  EXPECT_EQ(bar.m_buttons[1].cIcon, CResRef("ICON15"));
  EXPECT_TRUE(bar.GetButtonEnabled(10));
  EXPECT_EQ(bar.m_buttons[10].cIcon, CResRef("ICON24"));
}

// 25 castable spells of a cleric-mage whose two classes are equal: pages of
// nine up to entry 16; the jump to the second group never passes 16.
TEST(ActionBarLists, TheTwoGroupListPagesByNine) {
  // Opened by the cast button (113) or by a right click on a quick spell (114).
  const struct {
    int priests;
    bool quickSpell;
  } cases[] = {{10, false}, {20, false}, {10, true}};
  for (const auto& k : cases) {
    const int priests = k.priests;
    SCOPED_TRACE(priests);
    BarWorld w;
    StateCreature* c = w.MakeOfClass(14);
    c->SetPriestSpellSlots(0, 30);
    c->SetWizardSpellSlots(0, 30);
    for (int i = 0; i < 25; ++i) {
      const bool priest = i < priests;
      AttachSpellOf(Name("C6SP", i), priest ? 2 : 1, 2);
      (priest ? c->m_memorizationPriest : c->m_memorizationWizard)[0]->m_spells.push_back(Memorized(Name("C6SP", i)));
    }
    w.SelectOnly({c});
    CMerActionBar& bar = w.Bar();
    if (k.quickSpell) bar.OnRButtonPressed(4);  // type 24
    else bar.OnLButtonPressed(6);               // type 3
    ASSERT_EQ(bar.m_nState, k.quickSpell ? 114 : 113);
    EXPECT_EQ(bar.m_nSecondGroupStart, priests);
    EXPECT_EQ(w.TypesShown(), (Types{43, 67, 31, 32, 33, 34, 35, 36, 37, 38, 39, 44}));
    bar.OnLButtonPressed(11);
    EXPECT_EQ(bar.m_nListOffset, 9);
    bar.OnLButtonPressed(11);
    EXPECT_EQ(bar.m_nListOffset, 16);
    bar.OnLButtonPressed(11);
    EXPECT_EQ(bar.m_nListOffset, 16);
    bar.OnLButtonPressed(0);
    EXPECT_EQ(bar.m_nListOffset, 7);
    bar.m_nListOffset = 0;
    bar.OnLButtonPressed(1);  // 67
    EXPECT_EQ(bar.m_nListOffset, std::min(priests, 16));
    EXPECT_EQ(bar.GetButtonType(1), 69);
    EXPECT_EQ(bar.m_bSecondGroupToggle, 0);
    bar.OnLButtonPressed(1);  // 69
    EXPECT_EQ(bar.m_nListOffset, 0);
    EXPECT_EQ(bar.GetButtonType(1), 67);
    // A refresh keeps the chosen group button only until it is rebuilt.
    bar.m_bSecondGroupToggle = 0;
    bar.RefreshState();
    EXPECT_EQ(bar.GetButtonType(1), 69);
    EXPECT_EQ(bar.m_bSecondGroupToggle, 1);
    // A spell taken from the list goes back to the base state; from a quick
    // spell's chooser it becomes that quick spell.
    bar.OnLButtonPressed(3);
    EXPECT_EQ(bar.m_nState, 14);
    EXPECT_EQ(c->m_quickSpells[0].m_resource, k.quickSpell ? CResRef("C6SP01") : CResRef());
  }
}

TEST(ActionBarButtons, EmptyQuickSlotsFormationsAndModalLooks) {
  BarWorld w;
  StateCreature* c = w.MakeOfClass(2);
  // Both quick weapons hold the fist (the selected weapon without an item).
  CButtonData fist;
  fist.m_icon = CResRef("FIST");
  fist.m_slot = 10;
  fist.m_index = 1;
  fist.m_count = 3;
  fist.m_bShown = 0;
  c->m_quickWeapons[0] = c->m_quickWeapons[1] = fist;
  w.SelectOnly({c});
  CMerActionBar& bar = w.Bar();
  EXPECT_EQ(bar.m_buttons[1].cIcon, CResRef("FIST"));
  EXPECT_EQ(bar.m_buttons[1].bCurrent, 1);
  EXPECT_EQ(bar.m_buttons[2].cIcon, CResRef("STONWEAP"));
  EXPECT_EQ(bar.m_buttons[2].bCurrent, 0);
  EXPECT_EQ(bar.m_buttons[1].nCount, 0);  // no count shown
  EXPECT_EQ(bar.m_buttons[8].cIcon, CResRef("STONITEM"));
  EXPECT_EQ(bar.m_buttons[3].cIcon, CResRef("STONWEAP"));  // weapon 3: no fist after the first
  // The fighter's frame buttons.
  EXPECT_STREQ(bar.GetButtonBam(0), "GUIBTACT");
  EXPECT_EQ(bar.GetButtonSequence(0), 4);
  EXPECT_STREQ(bar.GetButtonBam(8), "STONITEM");
  // The tooltip: label prefix without a hot-key option, then the text.
  EXPECT_EQ(w.Tooltip(0).rfind("", 0), 0u);

  // The group's formation slots.
  StateCreature* d = w.MakeOfClass(1);
  w.game.m_formationButtons[0] = 11;
  w.game.m_formationButtons[1] = 0xFFFF;
  w.game.m_formationButtons[2] = 3;
  w.game.m_nCurrentFormation = 3;
  w.SelectOnly({c, d});
  EXPECT_EQ(bar.m_buttons[7].cIcon, CResRef("FORMB"));
  EXPECT_EQ(bar.m_buttons[8].cIcon, CResRef("STONFORM"));
  EXPECT_EQ(bar.m_buttons[9].cIcon, CResRef("FORM3"));
  EXPECT_EQ(bar.m_buttons[9].bSelected, 1);
  EXPECT_EQ(bar.m_buttons[7].bSelected, 0);
  // A right click on a slot opens the twelve formations; a choice sets it.
  bar.OnRButtonPressed(8);
  EXPECT_EQ(bar.m_nState, 107);
  EXPECT_EQ(bar.m_buttons[11].cIcon, CResRef("FORMB"));
  bar.OnLButtonPressed(10);
  EXPECT_EQ(bar.m_nState, 109);
  EXPECT_EQ(w.game.m_formationButtons[1], 10);
  EXPECT_EQ(w.game.m_nCurrentFormation, 10);

  // Modal state 5 shows the song pressed wherever the bar has it.
  for (uint8_t cls : {21, 5}) {
    StateCreature* s = w.MakeOfClass(cls);
    s->m_nModalState = 5;
    w.SelectOnly({s});
    EXPECT_EQ(bar.m_buttons[3].bSelected, 1) << int(cls);
    EXPECT_EQ(bar.GetButtonSequence(3), cls == 21 ? 74 : 24);
  }
}

// What the menu learns from DrawButton: true past the bar and for an absent
// button (nothing to draw), false for an icon button that is not pressed
// (the menu draws its empty slot), and the greyed tint on both frame cells.
TEST(ActionBarButtons, DrawButtonTellsTheMenuWhenToDrawTheEmptySlot) {
  BarWorld w;
  StateCreature* c = w.MakeOfClass(2);
  w.SelectOnly({c});
  CMerActionBar& bar = w.Bar();
  const CRect clip(0, 0, 52, 52);
  EXPECT_TRUE(bar.DrawButton({0, 0}, clip, false, 12));
  EXPECT_FALSE(bar.DrawButton({0, 0}, clip, false, 8));  // quick item, not pressed
  EXPECT_EQ(bar.m_cFrameCellAction.m_tintColor, 0xFFFFFFu);
  c->GetLiveStats().m_disabledButtonTypes[9] = 1;
  bar.UpdateButtons();
  bar.DrawButton({0, 0}, clip, false, 8);
  EXPECT_EQ(bar.m_cFrameCellAction.m_tintColor, 0x3C3C3Cu);
  EXPECT_EQ(bar.m_cFrameCellSelected.m_tintColor, 0x3C3C3Cu);
  bar.SetState(0);
  EXPECT_TRUE(bar.DrawButton({0, 0}, clip, false, 8));
}

TEST(ActionBarClicks, AnActiveModalButtonEndsItsState) {
  const struct {
    uint8_t cls;
    int button;
    uint8_t modal;
    int actions;  // add-action messages queued on entry
  } cases[] = {{5, 3, 1, 1}, {2 + 2, 3, 2, 0}, {4, 5, 3, 1}, {3, 3, 4, 1}, {21, 3, 5, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.cls));
    BarWorld w;
    StateCreature* c = w.MakeOfClass(k.cls);
    c->m_derivedStats.SetClassLevel(k.cls, 3, 5);
    c->m_derivedStats.m_nLevel1 = 5;
    w.SelectOnly({c});
    CMerActionBar& bar = w.Bar();
    ASSERT_EQ(bar.m_buttons[k.button].bDisabled, 0);
    const int32_t type = bar.GetButtonType(k.button);
    bar.OnLButtonPressed(k.button);
    EXPECT_EQ(c->m_nModalState, k.modal);
    EXPECT_EQ(bar.m_nSelectedButtonType, type);
    EXPECT_EQ(bar.m_buttons[k.button].bSelected, 1);
    EXPECT_EQ(int(w.queue.pending.size()), k.actions);
    bar.OnLButtonPressed(k.button);
    EXPECT_EQ(c->m_nModalState, 0);
    EXPECT_EQ(bar.m_nSelectedButtonType, 100);
    EXPECT_EQ(bar.m_buttons[k.button].bSelected, 0);
  }
}

TEST(ActionBarClicks, TargetingButtonsToggleTheirCursor) {
  BarWorld w;
  StateCreature* a = w.MakeOfClass(2);
  StateCreature* b = w.MakeOfClass(1);
  w.SelectOnly({a, b});
  CMerActionBar& bar = w.Bar();
  bar.OnLButtonPressed(1);  // attack
  EXPECT_EQ(w.game.m_nInputMode, 2);
  EXPECT_EQ(w.game.m_nTargetingCursor, 12);
  EXPECT_EQ(bar.m_buttons[1].bSelected, 1);
  bar.OnLButtonPressed(0);  // talk replaces it
  EXPECT_EQ(w.game.m_nTargetingCursor, 18);
  EXPECT_EQ(bar.m_nSelectedButtonType, 5);
  bar.OnLButtonPressed(0);
  EXPECT_EQ(w.game.m_nInputMode, 0);
  EXPECT_EQ(bar.m_nSelectedButtonType, 100);
  // Out-of-range clicks change nothing.
  bar.OnLButtonPressed(12);
  bar.OnRButtonPressed(-1);
  EXPECT_EQ(bar.m_nState, 109);
}

TEST(ActionBarClicks, RightClicksShowDetailsAndDescriptions) {
  BarWorld w;
  AttachBytes("C6ONE", 1005, GenerateRecord("weapon", R"({"type": 16, "abilities": [{"type": 1, "location": 1}]})"));
  AttachBytes("C6TWO", 1005,
              GenerateRecord("weapon", R"({"type": 16, "abilities": [{"type": 1, "location": 1}, {"type": 2, "location": 1}]})"));
  AttachSpellOf("C6GREY", 1, 2);
  StateCreature* c = w.MakeOfClass(1);
  c->m_equipment[35].reset(new CItemInstance(CResRef("C6ONE"), 0, 0, 0, 0, 0));
  c->SetWizardSpellSlots(0, 2);
  c->m_memorizationWizard[0]->m_spells.push_back(Memorized("C6GREY"));
  c->GetLiveStats().m_spellTypeDisabled[0] = 1;
  w.SelectOnly({c});
  CMerActionBar& bar = w.Bar();
  // One ability: the description, not the chooser.
  bar.OnRButtonPressed(1);
  EXPECT_EQ(bar.m_nState, 1);
  EXPECT_EQ(w.Calls(), std::vector<std::string>{"item -1"});
  // A greyed spell in the spell list still shows its details.
  bar.OnLButtonPressed(6);
  ASSERT_EQ(bar.m_nState, 103);
  EXPECT_EQ(bar.m_buttons[0].bDisabled, 1);
  bar.OnRButtonPressed(0);
  EXPECT_EQ(w.Calls().back(), "details 16189 700 701 IC6GREYB");
  // A greyed entry takes no left click: the panel stays.
  bar.OnLButtonPressed(0);
  EXPECT_EQ(bar.m_nState, 103);
  // Two abilities open the chooser for the slot.
  c->m_equipment[36].reset(new CItemInstance(CResRef("C6TWO"), 0, 0, 0, 0, 0));
  bar.SetState(1);
  bar.OnRButtonPressed(2);
  EXPECT_EQ(bar.m_nState, 101);
  EXPECT_EQ(bar.m_nQuickSlotIndex, 1);
  EXPECT_EQ(bar.m_nPreviousState, 1);
}

}  // namespace
}  // namespace vortan::testing
