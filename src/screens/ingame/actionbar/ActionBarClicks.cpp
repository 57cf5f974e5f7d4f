// The action bar's clicks: modes, targeting cursors, modal states, quick slots, sub-panel choices and details.
#include <lua.hpp>

#include <algorithm>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/messages/NetMessageQueue.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "screens/ingame/actionbar/MerActionBar.h"

namespace {

constexpr int32_t kClassBard = 5;
constexpr int32_t kClassClericMage = 14;
constexpr int32_t kClassFighterMageCleric = 17;
constexpr int32_t kSoundChannel = 5;

CMerGame* Game() { return vortan::GetGame(); }

void SetInputMode(uint16_t mode) {
  if (CMerGame* g = Game()) g->SetInputMode(mode, 0);
}

// True while the game is in targeting mode (2) with one of these cursors. The click handlers use
// it to make a second click on the same button cancel the targeting.
bool TargetingWith(std::initializer_list<uint8_t> kinds) {
  const CMerGame* g = Game();
  if (g == nullptr || g->m_nInputMode != 2) return false;
  return std::find(kinds.begin(), kinds.end(), g->m_nTargetingCursor) != kinds.end();
}

int32_t ClassOf(const CGameSprite& c) { return c.m_liveTypeAI.m_Class; }

// Queues script action `id` (first number `number`) for the creature, as
// sent by itself.
void QueueAction(CGameSprite& c, uint16_t id, int32_t number) {
  // Without a queue the action is dropped with a warning, but a modal state the caller has already
  // set stays set.
  CNetMessageQueue* q = vortan::CurrentGameServices().queue;
  if (q == nullptr) {
    vortan::LogWarn("action bar: no message queue for action %d", int(id));
    return;
  }
  q->Add(std::make_unique<CNetMessageAddAction>(c.m_id, c.m_id,
                                                CScriptAction(id, CScriptObjectSpec::ANYONE, number, 0, 0)));
}

}  // namespace

// Clears the pending ability as well, so one left by earlier targeting does not stay with the new
// cursor. It does not enter targeting mode itself; the callers set input mode 2 first.
void CMerActionBar::SetTargetCursor(uint8_t kind) {
  CMerGame* g = Game();
  if (g == nullptr) return;
  g->m_nTargetingCursor = kind;
  g->m_pendingAbility = CResRef();
}

// Drops the input mode and the selection but leaves the modal state alone; EndModalState is the
// one that ends that too.
void CMerActionBar::Cancel() {
  SetInputMode(0);
  m_nSelectedButtonType = kNoButton;
  UpdateButtons();
}

void CMerActionBar::EndModalState(CGameSprite& c) {
  c.SetModalState(0, false);
  m_nSelectedButtonType = kNoButton;
  SetInputMode(0);
  UpdateButtons();
}

void CMerActionBar::PlayModalSound(const char* name) {
  m_sound.SetResRef(CResRef(name));
  m_sound.SetChannel(kSoundChannel, 0);
  m_sound.Play(0);
}

// Tells whether the spell list should open in its second-group form (113 or 114). Only classes 14
// and 17 can answer true. With class levels 7 and 5 the second is lower and the result is true;
// equal levels give false, but two identical classes give true.
bool CMerActionBar::SecondGroupFirst(CGameSprite& c) {
  const int32_t cls = ClassOf(c);
  if (cls != kClassClericMage && cls != kClassFighterMageCleric) return false;
  uint8_t first = 0, second = 0;
  c.m_liveTypeAI.GetClassPair(first, second);
  if (first == second) return true;
  const CCreatureStats& s = c.GetLiveStats();
  return s.GetClassLevel(uint8_t(cls), second) < s.GetClassLevel(uint8_t(cls), first);
}

void CMerActionBar::UseQuickSlot(int32_t n, int32_t kind) {
  CGameSprite* c = SelectedCreature();
  if (c == nullptr) return;
  switch (kind) {
    case 1: c->SelectQuickWeapon(n); break;
    case 2: c->UseQuickSpellButton(n, false); break;
    case 3: c->UseQuickItemButton(n, false); break;
    default: break;
  }
}

// Stores the data without using it. The spell case writes the array directly, so its range of 0 to
// 2 is checked here; the other two go through the creature's own setters.
void CMerActionBar::SetQuickSlotData(const CButtonData& data, int32_t n, int32_t kind) {
  CGameSprite* c = SelectedCreature();
  if (c == nullptr) return;
  switch (kind) {
    case 1: c->SetQuickWeaponButton(n, data); break;
    case 2:
      if (n >= 0 && n < 3) c->m_quickSpells[n] = data;
      break;
    case 3: c->SetQuickItemButton(n, data); break;
    default: break;
  }
}

// Routes the click by the bar's state first and by button type second. Sub-panel states and 109
// are handled before a selected creature is required; the remaining states need one and go to
// ClickBaseState.
void CMerActionBar::OnLButtonPressed(int32_t index) {
  if (!IsButtonIndex(index) || m_buttons[index].bDisabled != 0) return;
  CMerGame* game = Game();
  if (game != nullptr) game->SetLastClickedObject(-1, 0xFFFFFFFF, 0xFFFFFFFF);
  const int32_t t = m_nButtonType[index];
  switch (m_nState) {
    case 101: {
      const CButtonData* d = EntryOnButton(index);
      const bool taken = d != nullptr && SelectedCreature() != nullptr;
      if (taken) {
        // The slot has to be stored before it is used, because UseQuickSlot reads the weapon back
        // through the slot number. Both calls come before ClearItemLists, while the entry is still
        // available.
        SetQuickSlotData(*d, m_nQuickSlotIndex, 1);
        UseQuickSlot(m_nQuickSlotIndex, 1);
      }
      ClearItemLists();
      SetState(m_nPreviousState);
      // Nothing was chosen, so no use of the slot follows and the pressed mark would otherwise
      // stay on.
      if (!taken) {
        m_nSelectedButtonType = kNoButton;
        UpdateButtons();
      }
      return;
    }
    case 102: case 103: case 104: case 105: case 111: case 113: case 114:
      ClickListState(index);
      return;
    case 106:
      ClickAbilityState(index);
      return;
    case 107:
      if (game != nullptr && m_nQuickSlotIndex >= 0 && m_nQuickSlotIndex < 5) {
        // The button index is the formation number, the same one FillList builds the icon name
        // from. The choice is stored in the formation slot that was right-clicked and becomes the
        // current formation at once.
        game->m_formationButtons[m_nQuickSlotIndex] = uint16_t(index);
        game->m_nCurrentFormation = game->m_formationButtons[m_nQuickSlotIndex];
      }
      SetState(m_nPreviousState);
      return;
    case 109:
      switch (t) {
        case 5: case 8: {
          const uint8_t kind = t == 5 ? 18 : 12;
          // A second click on the button whose cursor is already up cancels; otherwise targeting
          // starts with cursor 18 for type 5 or 12 for type 8.
          if (TargetingWith({kind})) {
            Cancel();
            return;
          }
          SetInputMode(2);
          SetTargetCursor(kind);
          m_nSelectedButtonType = t;
          UpdateButtons();
          return;
        }
        case 15:
          SetInputMode(0);
          m_nSelectedButtonType = kNoButton;
          if (game != nullptr) game->m_selectionGroup.StopMembers();
          UpdateButtons();
          return;
        case 16: case 17: case 18: case 19: case 20:
          if (game != nullptr) game->m_nCurrentFormation = game->m_formationButtons[t - 16];
          UpdateButtons();
          return;
        default:
          UpdateButtons();
          return;
      }
    default:
      break;
  }
  CGameSprite* c = SelectedCreature();
  if (c == nullptr) return;
  ClickBaseState(t, *c);
}

// Handles the buttons of one selected creature. Most choices also end the creature's modal state,
// so a mode does not run on beneath a new command; the modal buttons instead switch their own
// state on or off.
void CMerActionBar::ClickBaseState(int32_t t, CGameSprite& c) {
  // The shared step for a button that changes the input mode and ends the modal state. The records
  // are refreshed last, since they read both the selection and the modal state.
  auto mode = [&](uint16_t inputMode, int32_t selected) {
    SetInputMode(inputMode);
    m_nSelectedButtonType = selected;
    c.SetModalState(0, false);
    UpdateButtons();
  };
  switch (t) {
    case 2: {
      // A bard toggles modal state 1 and another class state 5; FillButton shows the button as
      // selected for either.
      const uint8_t wanted = ClassOf(c) == kClassBard ? 1 : 5;
      if (c.m_nModalState == wanted) {
        EndModalState(c);
        return;
      }
      c.SetModalState(wanted, false);
      m_nSelectedButtonType = 2;
      PlayModalSound(wanted == 1 ? "ACT_01" : "ACT_15");
      QueueAction(c, 83, 1);
      SetInputMode(0);
      UpdateButtons();
      return;
    }
    case 3:
      SetInputMode(0);
      RestorePreviousState();
      m_nSelectedButtonType = 3;
      c.SetModalState(0, false);
      UpdateButtons();
      // Opens the spell list in the form that suits the creature's classes: 113 when the second
      // group should come first, otherwise 103.
      SetState(SecondGroupFirst(c) ? 113 : 103);
      return;
    case 4:
      if (c.m_nModalState == 2) {
        EndModalState(c);
        return;
      }
      c.ShowStateFeedback(52, -1, CString());
      c.SetModalState(2, false);
      m_nSelectedButtonType = 4;
      SetInputMode(0);
      UpdateButtons();
      return;
    case 5: case 8: {
      const uint8_t kind = t == 5 ? 18 : 12;
      if (TargetingWith({kind})) {
        mode(0, kNoButton);
        return;
      }
      SetInputMode(2);
      SetTargetCursor(kind);
      m_nSelectedButtonType = t;
      c.SetModalState(0, false);
      UpdateButtons();
      return;
    }
    case 7:
      // A toggle on input mode 3: a click while it is on returns to mode 0 and clears the
      // selection.
      if (Game() != nullptr && Game()->m_nInputMode == 3) mode(0, kNoButton);
      else mode(3, 7);
      return;
    case 10: {
      auto list = c.GetSpellButtonList(4, false);
      // State 15 opens the panel even when the list is empty, matching the exception FillButton
      // makes when it disables this button.
      if ((list && !list->empty()) || m_nState == 15) {
        mode(0, 10);
        SetState(106);
      }
      return;
    }
    case 11:
      if (c.m_nModalState != 3) {
        c.SetModalState(3, false);
        m_nSelectedButtonType = 11;
        QueueAction(c, 18, 0);
        SetInputMode(0);
        UpdateButtons();
      } else {
        ItemEffectRecord record;
        // Leaving modal state 3 sends an effect as well as resetting the state. It is built from a
        // record for effect 136, with the creature as its source, and queued for the creature
        // itself.
        InitItemEffectRecord(record, 136);
        std::unique_ptr<CActiveEffect> effect(CActiveEffect::CreateFromRecord(
            record, EffectSourcePoint(c.m_pos), c.m_id, EffectTargetPoint(CPoint(-1, -1)), -1));
        // Without a queue the effect is simply released, and the modal state still ends below.
        if (CNetMessageQueue* q = vortan::CurrentGameServices().queue; q != nullptr && effect)
          q->Add(std::make_unique<CNetMessageAddEffect>(c.m_id, std::move(effect), 0));
        EndModalState(c);
      }
      return;
    case 12:
      // Both cursors are accepted, because which one was set depends on the class: 40 for a bard,
      // 36 for others.
      if (TargetingWith({36, 40})) {
        mode(0, kNoButton);
        return;
      }
      SetInputMode(2);
      SetTargetCursor(ClassOf(c) == kClassBard ? 40 : 36);
      m_nSelectedButtonType = 12;
      c.SetModalState(0, false);
      UpdateButtons();
      return;
    case 13:
      if (c.m_nModalState == 4) {
        EndModalState(c);
        return;
      }
      c.SetModalState(4, false);
      m_nSelectedButtonType = 13;
      PlayModalSound("ACT_06");
      QueueAction(c, 83, 1);
      SetInputMode(0);
      UpdateButtons();
      return;
    case 14:
      mode(0, 14);
      SetState(105);
      return;
    default: break;
  }
  // The quick slots: a second click on the pressed slot cancels.
  int32_t kind = 0, n = 0;
  // Turns the type into a slot kind and a zero-based number: type 25 gives kind 2, slot 1. A type
  // outside these ranges does nothing.
  if (t >= 21 && t <= 23) kind = 3, n = t - 21;
  else if (t >= 24 && t <= 26) kind = 2, n = t - 24;
  else if (t >= 27 && t <= 30) kind = 1, n = t - 27;
  else return;
  if (t == m_nSelectedButtonType) {
    Cancel();
    return;
  }
  if (kind == 1) {
    // A weapon that cannot be put away keeps its place.
    CItemInstance* held = c.m_selectedWeapon >= 0 && c.m_selectedWeapon < CGameSprite::kSlotCount
                              ? c.m_equipment[c.m_selectedWeapon].get()
                              : nullptr;
    CButtonData d;
    c.GetQuickWeaponButton(n, d);
    // Flag 0x10 on the held item blocks the change, but only when the clicked button leads to a
    // different slot. The refused attempt also marks the held item as identified.
    if (held != nullptr && (held->GetItemFlags() & 0x10) != 0 && d.m_slot != uint16_t(c.m_selectedWeapon)) {
      held->SetFlags(held->GetFlags() | CItemInstance::kIdentified);
      c.ShowStateFeedback(12, -1, CString());
      return;
    }
  }
  SetInputMode(0);
  m_nSelectedButtonType = t;
  c.SetModalState(0, false);
  if (kind != 2) {
    UseQuickSlot(n, kind);
  } else {
    const int32_t index = FindButtonOfType(t);
    // The spell is used only if its button shows a count above 0, so this relies on records that
    // UpdateButtons has filled.
    const int32_t shown = index >= 0 ? m_buttons[index].nCount : 0;
    if (shown > 0) UseQuickSlot(n, kind);
  }
  const CMerGame* g = Game();
  // Input mode 0 here means the use left nothing waiting for a target, so the button is released;
  // in another mode it stays marked until the player targets or cancels.
  if (g == nullptr || g->m_nInputMode == 0) m_nSelectedButtonType = kNoButton;
  SetState(m_nState);
}

// States 113 and 114 move nine entries at a time, other lists ten. The offset stops at 0: from 4 a
// step of 10 goes to 0, not -6.
void CMerActionBar::PageBack() {
  if (m_nListOffset <= 0) return;
  const int32_t step = (m_nState == 113 || m_nState == 114) ? 9 : 10;
  m_nListOffset = std::max(0, m_nListOffset - step);
  UpdateButtons();
}

void CMerActionBar::PageForward() {
  const int32_t step = (m_nState == 113 || m_nState == 114) ? 9 : 10;
  // The furthest offset that still fills the page. With 25 entries and a step of 10 it is 15, so
  // from 10 the next page starts at 15 rather than 20. A list that fits on one page does not move.
  const int32_t last = ListCount() - step;
  if (m_nListOffset >= last) return;
  m_nListOffset = std::min(last, m_nListOffset + step);
  UpdateButtons();
}

// Handles a click in the spell and item lists. Choosing an entry acts on it, drops the lists and
// returns to the previous state; the paging and group buttons stay in the list.
void CMerActionBar::ClickListState(int32_t i) {
  if (!m_pList) {
    m_nSelectedButtonType = kNoButton;
    UpdateButtons();
    return;
  }
  const int32_t t = m_nButtonType[i];
  if (t >= 31 && t <= 42) {
    const CButtonData* entry = EntryOnButton(i);
    // Copied so that the entry stays valid through the calls below, whatever they do to the list
    // it came from.
    CButtonData d = entry != nullptr ? *entry : CButtonData();
    const bool have = entry != nullptr;
    const int32_t state = m_nState;
    // States 103, 105, 111 and 113 use the entry directly. The others were opened to fill a quick
    // slot, and they pass true as the second argument of the use calls.
    const bool useNow = state == 103 || state == 105 || state == 111 || state == 113;
    CGameSprite* c = SelectedCreature();
    bool handed = false;
    if (have && c != nullptr) {
      switch (state) {
        case 104:
          // An entry with no count and none to show stands for an empty choice: the slot is reset
          // to a blank record and no item is used.
          if (d.m_count == 0 && d.m_bShown == 0) {
            SetQuickSlotData(CButtonData(), m_nQuickSlotIndex, 3);
          } else {
            SetQuickSlotData(d, m_nQuickSlotIndex, 3);
            c->UseItemButton(d, !useNow);
          }
          handed = true;
          break;
        case 102: case 114:
          SetQuickSlotData(d, m_nQuickSlotIndex, 2);
          c->UseSpellButton(d, !useNow);
          handed = true;
          break;
        case 103: case 113:
          c->UseSpellButton(d, !useNow);
          handed = true;
          break;
        case 105:
          c->UseItemButton(d, !useNow);
          handed = true;
          break;
        case 111:
          c->UseSpellButton(d, !useNow);
          handed = true;
          break;
        default: break;
      }
    }
    ClearItemLists();
    SetState(m_nPreviousState);
    // No entry was acted on, so the selection mark is cleared by hand.
    if (!handed) {
      m_nSelectedButtonType = kNoButton;
      UpdateButtons();
    }
    return;
  }
  switch (t) {
    case 43: PageBack(); return;
    case 44: PageForward(); return;
    case 67:
      m_bSecondGroupToggle = m_bSecondGroupToggle != 0 ? 0 : 1;
      // Types 67 and 69 take turns on button 1, so the same button switches to the second group
      // and back again.
      m_nButtonType[1] = 69;
      if (m_nListOffset < m_nSecondGroupStart) m_nListOffset = std::min(m_nSecondGroupStart, ListCount() - 9);
      UpdateButtons();
      return;
    case 69:
      m_bSecondGroupToggle = m_bSecondGroupToggle != 0 ? 0 : 1;
      m_nButtonType[1] = 67;
      m_nListOffset = 0;
      UpdateButtons();
      return;
    default:
      m_nSelectedButtonType = kNoButton;
      UpdateButtons();
      return;
  }
}

void CMerActionBar::ClickAbilityState(int32_t i) {
  if (!m_pList) {
    m_nSelectedButtonType = kNoButton;
    UpdateButtons();
    return;
  }
  const int32_t t = m_nButtonType[i];
  // This button starts targeting with cursor 36 and closes the panel. The input mode is set before
  // the cursor, as elsewhere in these handlers.
  if (t == 12) {
    SetInputMode(2);
    SetTargetCursor(36);
    ClearItemLists();
    SetState(m_nPreviousState);
    return;
  }
  if (t >= 31 && t <= 42) {
    const CButtonData* entry = EntryOnButton(i);
    CGameSprite* c = SelectedCreature();
    const bool taken = entry != nullptr && c != nullptr;
    if (taken) c->UseSpecialButton(*entry, false);
    ClearItemLists();
    SetState(m_nPreviousState);
    if (!taken) {
      m_nSelectedButtonType = kNoButton;
      UpdateButtons();
    }
    return;
  }
  if (t == 43) return PageBack();
  if (t == 44) return PageForward();
  m_nSelectedButtonType = kNoButton;
  UpdateButtons();
}

// Passes the item's table and `number` to the menus' Lua function. A missing function or a failed
// call is logged only, and the Lua stack returns to its former height either way.
void CMerActionBar::ShowItemDescription(CItemInstance* item, int32_t number) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr || item == nullptr) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, "showItemDescription");
  if (!lua_isfunction(L, -1)) {
    vortan::LogWarn("action bar: the menus define no showItemDescription");
    lua_settop(L, top);
    return;
  }
  item->PushLuaTable(L, false);
  lua_pushinteger(L, number);
  if (lua_pcall(L, 2, 0, 0) != LUA_OK) vortan::LogWarn("action bar: showItemDescription: %s", lua_tostring(L, -1));
  lua_settop(L, top);
}

void CMerActionBar::ShowSpellDetails(int32_t entry, int32_t kind) {
  CGameSprite* c = SelectedCreature();
  lua_State* L = vortan::LuaState();
  if (c == nullptr || L == nullptr) return;
  auto list = c->GetSpellButtonList(kind, false);
  // The entry number comes from a button position plus the page offset, so it may lie past the end
  // of the list; such a click shows nothing.
  if (!list || entry < 0 || entry >= int32_t(list->size())) return;
  CSpellRef spell((*list)[size_t(entry)].m_resource);
  if (!spell.IsValid()) return;
  uint8_t icon[CResRef::kSize] = {};
  spell.GetIcon(icon);
  CString name = CResRef(icon).ToString();
  // The popup gets the icon's name with its last letter replaced by B, so a name ending in C is
  // passed on ending in B.
  if (name.GetLength() > 0) name.SetAt(name.GetLength() - 1, 'B');
  const int top = lua_gettop(L);
  lua_getglobal(L, "popupDetails");
  if (!lua_isfunction(L, -1)) {
    vortan::LogWarn("action bar: the menus define no popupDetails");
    lua_settop(L, top);
    return;
  }
  lua_pushinteger(L, 16189);
  lua_pushinteger(L, lua_Integer(spell.GetName()));
  lua_pushinteger(L, lua_Integer(spell.GetDescription()));
  lua_pushstring(L, name);
  if (lua_pcall(L, 4, 0, 0) != LUA_OK) vortan::LogWarn("action bar: popupDetails: %s", lua_tostring(L, -1));
  lua_settop(L, top);
}

void CMerActionBar::OnRButtonPressed(int32_t index) {
  if (!IsButtonIndex(index)) return;
  // In states 103 and 106 a disabled button still answers, so the player can read about a spell or
  // ability that cannot be used now.
  if (m_buttons[index].bDisabled != 0 && m_nState != 103 && m_nState != 106) return;
  if (m_nState == 101 || m_nState == 107) return;
  const int32_t t = m_nButtonType[index];
  if (m_nState == 103 || m_nState == 106 || m_nState == 113) {
    // The first entry button has type 31, so type 33 on a page starting at 10 means entry 12. The
    // list kind is 4 in state 106 and 2 for spells.
    if (t >= 31 && t <= 42) ShowSpellDetails(t - 31 + m_nListOffset, m_nState == 106 ? 4 : 2);
    return;
  }
  if (m_nState == 105) {
    if (t < 31 || t > 42) return;
    CGameSprite* c = SelectedCreature();
    const CButtonData* d = EntryOnButton(index);
    if (c != nullptr && d != nullptr) {
      // The list entry carries no item pointer here, so the item is looked for in slots 0 to 38 by
      // resource and name. The first match is described and the search stops.
      for (int32_t slot = 0; slot < 39; ++slot) {
        CItemInstance* item = c->m_equipment[slot].get();
        if (item != nullptr && item->GetResRef() == d->m_resource && int32_t(item->GetName()) == d->m_name) {
          ShowItemDescription(item, 0);
          break;
        }
      }
    }
    UpdateButtons();
    return;
  }
  if (m_nState == 109) {
    if (t >= 16 && t <= 20) {
      // Remembers which formation button is being changed; the click in state 107 reads this
      // number back to know where to store the choice.
      m_nQuickSlotIndex = t - 16;
      SetState(107);
    }
    return;
  }
  if (t < 21 || t > 30) return;
  SetInputMode(0);
  m_nSelectedButtonType = kNoButton;
  CGameSprite* c = SelectedCreature();
  if (c == nullptr) return;
  c->SetModalState(0, false);
  if (t <= 23 || t >= 27) {
    const int32_t n = t <= 23 ? t - 21 : t - 27;
    // Quick items lie in equipment slots 15 to 17 and quick weapons in 35 to 38: type 28 gives n =
    // 1 and slot 36.
    const int32_t slot = t <= 23 ? 15 + n : 35 + n;
    auto list = c->GetItemButtonList(slot, t <= 23 ? 3 : 1, 0xFFFF);
    // A list opens only when there are at least two choices. With fewer, the item in the slot, if
    // there is one, is described instead.
    if (list && list->size() >= 2) {
      list.reset();
      m_nSelectedButtonType = t;
      // Must be set before SetState, since the click in the opened list stores its choice in this
      // slot.
      m_nQuickSlotIndex = n;
      SetState(t <= 23 ? 104 : 101);
      return;
    }
    if (CItemInstance* item = c->m_equipment[slot].get()) ShowItemDescription(item, -1);
    UpdateButtons();
    return;
  }
  auto list = c->GetSpellButtonList(2, true);
  // With no spells to choose from, no panel opens and the quick slot keeps what it holds, though
  // the input mode and modal state were already reset above.
  if (list && !list->empty()) {
    list.reset();
    m_nSelectedButtonType = t;
    m_nQuickSlotIndex = t - 24;
    SetState(SecondGroupFirst(*c) ? 114 : 102);
  }
}
