// The action bar's records and tooltips for its state, and the drawing of one button.
#include <lua.hpp>

#include <cstdio>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "render/image/CVidPalette.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/CSpellRef.h"
#include "screens/MerToolTip.h"
#include "screens/ingame/actionbar/MerActionBar.h"
#include "ui/MenuDraw.h"

namespace {

// A frame button: its frames of the action cell, tooltip and key.
struct FrameRow {
  // The unselected and the selected frame. DrawButton adds 1 to either while the mouse holds the
  // button, so each number stands for a pair: type 4 uses 34 and 35 unselected, 36 and 37
  // selected.
  int32_t type, frame, pressed;
  // -1 leaves the tooltip without text of its own; SetButtonTooltip then skips the string lookup.
  int32_t strref;
  int16_t key;
};
constexpr FrameRow kFrameRows[] = {
    {2, 22, 24, 0xF000D2, 11},  {3, 12, 52, 0xF000D3, 12},  {4, 34, 36, 0xF000D4, 17},
    {5, 4, 6, 0xF000D5, 14},    {7, 0, 2, 0xF000D6, -1},    {8, 14, 16, 0xF000D1, 19},
    {10, 38, 54, 0xF000D9, -1}, {11, 30, 32, 0xF000E0, 16}, {12, 26, 28, 0xF000E2, 15},
    {13, 8, 10, 0xF000E3, 10},  {14, 18, 56, 0xF000E4, 13}, {15, 58, 58, 0xF000E1, 18},
    {43, 64, 64, -1, -1},       {44, 66, 66, -1, -1},       {67, 68, 68, 0xF000D8, -1},
    {69, 70, 70, 0xF000D7, -1},
};

// Returns null for a type without a row, which is how FillButton knows to try the icon button
// ranges instead.
const FrameRow* FindFrameRow(int32_t type) {
  for (const FrameRow& r : kFrameRows)
    if (r.type == type) return &r;
  return nullptr;
}

// With no creature or no list the answer is true, so a button that depends on the list ends up
// disabled rather than open to a click.
bool ListEmpty(CGameSprite* c, int32_t kind, bool onlyFirst) {
  if (c == nullptr) return true;
  auto list = c->GetSpellButtonList(kind, onlyFirst);
  return !list || list->empty();
}

// An entry whose count is not meant to be shown gives 0, which the drawing code treats as no
// number for item and weapon buttons.
int32_t Shown(const CButtonData& d) { return d.m_bShown != 0 ? int32_t(d.m_count) : 0; }

CResRef IconOr(const CButtonData& d, const char* empty) { return d.m_icon.IsValid() ? d.m_icon : CResRef(empty); }

}  // namespace

// Builds the text from the key prefix and the string for `strref`, then stores it in the menus'
// Lua table. In state 0 the prefix is left out. Without a Lua state or a table of that name
// nothing is stored.
void CMerActionBar::SetButtonTooltip(const char* label, int32_t strref, int16_t key1, int16_t key2, int32_t i) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr || !IsButtonIndex(i)) return;
  CString text;
  if (m_nState != 0) text = CMerToolTip::FormatTooltipPrefix(CString(label), key1, key2);
  if (strref != -1) text += GetStrrefText(uint32_t(strref));
  lua_getglobal(L, "actionBarTooltip");
  if (lua_istable(L, -1)) {
    lua_pushstring(L, text);
    // The key is the zero-based button index, so the first button lies at 0 and not at Lua's usual
    // 1. The call also pops the string, which leaves one value for the lua_pop below.
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 1);
}

// Kind 1 is a quick weapon, 2 a quick spell, 3 a quick item. When the result is false, `out` is
// untouched, so callers pass in a default record and read that as an empty slot.
bool CMerActionBar::GetQuickButtonData(int32_t index, CButtonData& out, int32_t kind) {
  CGameSprite* c = SelectedCreature();
  if (c == nullptr) return false;
  switch (kind) {
    case 1: c->GetQuickWeaponButton(index, out); return true;
    case 2:
      if (index < 0 || index > 2) return false;
      out = c->m_quickSpells[index];
      return true;
    case 3:
      if (index < 0 || index > 2) return false;
      out = c->m_quickItems[index];
      return true;
    default: return false;
  }
}

// Spell types 1, 2 and 4 map to flags 0, 1 and 2 of the live stats. A spell of another type is not
// disabled by this test.
int32_t CMerActionBar::IsSpellTypeDisabled(const CResRef& spell, CGameSprite& c) {
  CSpellRef ref(spell);
  switch (ref.GetSpellType()) {
    case 1: return int32_t(c.GetLiveStats().m_spellTypeDisabled[0]);
    case 2: return int32_t(c.GetLiveStats().m_spellTypeDisabled[1]);
    case 4: return int32_t(c.GetLiveStats().m_spellTypeDisabled[2]);
    default: return 0;
  }
}

// Rebuilds one record from its button type, starting from a clean state so that nothing remains of
// the type shown before. `fistAllowed` is shared by the whole pass, so the result for a weapon
// button depends on the buttons filled before it.
void CMerActionBar::FillButton(int32_t i, CGameSprite* c, bool& fistAllowed, const CButtonData& selectedWeapon) {
  CButtonRecord& b = m_buttons[i];
  const int32_t t = m_nButtonType[i];
  CMerGame* game = vortan::GetGame();
  // A default only: several types below replace it, the modal ones with the creature's modal
  // state.
  b.bSelected = t == m_nSelectedButtonType ? 1 : 0;
  b.bDisabled = 0;
  b.bEnabled = 1;
  b.bCurrent = b.nCount = b.nCount2 = 0;
  b.cIcon = b.cIconUnder = CResRef();
  char label[8];
  std::snprintf(label, sizeof label, "F%d", i + 1);
  int32_t strref = -1;
  int16_t key1 = -1, key2 = -1;
  auto iconButton = [&] {
    b.bHasIcon = 1;
    b.bHasFrame = 0;
    b.nFrame = b.nPressedFrame = -1;
  };
  const uint8_t modal = c != nullptr ? c->m_nModalState : 0;
  if (const FrameRow* row = FindFrameRow(t)) {
    b.bHasIcon = 0;
    b.bHasFrame = 1;
    b.nFrame = row->frame;
    b.nPressedFrame = row->pressed;
    strref = row->strref;
    key1 = row->key;
    switch (t) {
      case 2:
        if (m_nState == 21) b.nFrame = 72, b.nPressedFrame = 74, strref = 0xF000DE;
        b.bSelected = modal == 1 || modal == 5;
        break;
      case 3: b.bDisabled = ListEmpty(c, 2, true); break;
      case 4: b.bSelected = modal == 2; break;
      // In state 15 the button stays enabled even with an empty list; ClickBaseState makes the
      // same exception, so the two tests must change together.
      case 10: b.bDisabled = m_nState != 15 && ListEmpty(c, 4, false); break;
      case 11:
        b.bSelected = modal == 3;
        b.bDisabled = c != nullptr && c->m_nStealthRetryCountdown > 0;
        break;
      case 13:
        b.bSelected = modal == 4;
        b.bDisabled = c != nullptr && c->GetPaladinOrClassLevel() < 1;
        break;
      case 14: b.bDisabled = ListEmpty(c, 3, true); break;
      case 43: case 44: case 67: case 69: b.bSelected = 0; break;
      default: break;
    }
    // The second group starting at the end of the list means that group is empty, so there is
    // nothing to switch to. For type 69 a start of 0 means the same of the first group.
    if (t == 67) b.bDisabled = m_nSecondGroupStart == ListCount();
    if (t == 69) b.bDisabled = m_nSecondGroupStart == 0;
  } else if (t >= 16 && t <= 20) {
    iconButton();
    // The cast to a signed 16-bit value turns a stored 0xFFFF into -1, which selects the empty
    // formation icon below.
    const int32_t f = game != nullptr ? int16_t(game->m_formationButtons[t - 16]) : -1;
    char name[16];
    if (f == -1) std::snprintf(name, sizeof name, "STONFORM");
    else if (f < 10) std::snprintf(name, sizeof name, "FORM%d", f);
    else std::snprintf(name, sizeof name, "FORM%c", char(f + 55));
    b.cIcon = CResRef(name);
    b.bSelected = game != nullptr && f == int32_t(game->m_nCurrentFormation);
    strref = 0xF000DA;
    key1 = int16_t(t + 34);
  } else if (t >= 21 && t <= 23) {
    iconButton();
    CButtonData d;
    GetQuickButtonData(t - 21, d, 3);
    b.cIcon = IconOr(d, "STONITEM");
    b.nCount = Shown(d);
    // For an entry of kind 2 with an item in its slot, the count is read afresh from the item. A
    // stackable item shows it as the first number, another item as the second, and the unused
    // number is cleared.
    if (d.m_kind == 2 && c != nullptr && d.m_slot < CGameSprite::kSlotCount && c->m_equipment[d.m_slot]) {
      CItemInstance* item = c->m_equipment[d.m_slot].get();
      const int32_t uses = item->GetUsageCount(d.m_index);
      if (item->GetMaxStackable() > 1) b.nCount = uses, b.nCount2 = 0;
      else b.nCount2 = uses, b.nCount = 0;
    }
    strref = d.m_name != -1 ? d.m_name : 0xF000DB;
    key1 = int16_t(t + 26);
  } else if (t >= 24 && t <= 26) {
    iconButton();
    CButtonData d;
    GetQuickButtonData(t - 24, d, 2);
    b.cIcon = IconOr(d, "STONSPEL");
    b.nCount = Shown(d);
    // Holds only for an empty slot. Once the slot has a named spell, the test below replaces it
    // with whether that spell's type is disabled for the creature.
    b.bDisabled = ListEmpty(c, 2, true);
    if (d.m_name == -1) {
      strref = 0xF000DC;
    } else {
      strref = d.m_name;
      b.bDisabled = c != nullptr && IsSpellTypeDisabled(d.m_resource, *c) != 0;
    }
    int32_t bound = 0;
    if (lua_State* L = vortan::LuaState()) {
      // The stack height is saved so that one lua_settop clears the function, a result or an error
      // message, whichever path was taken.
      const int top = lua_gettop(L);
      lua_getglobal(L, "keyExists");
      if (lua_isfunction(L, -1)) {
        lua_pushstring(L, d.m_resource.ToString());
        lua_pushinteger(L, 3);
        if (lua_pcall(L, 2, 1, 0) == LUA_OK) bound = int32_t(lua_tointeger(L, -1));
      }
      lua_settop(L, top);
    }
    // A spell the menus report as bound loses its "F" label; otherwise the slot's own key is used,
    // 40 to 42 for types 24 to 26.
    if (bound != 0) label[0] = 0;
    else key2 = int16_t(t + 16);
  } else if (t >= 27 && t <= 30) {
    iconButton();
    CButtonData d;
    GetQuickButtonData(t - 27, d, 1);
    b.cIcon = IconOr(d, "STONWEAP");
    b.cIconUnder = d.m_launcherIcon;
    b.nCount = Shown(d);
    const bool fist = b.cIcon == "FIST";
    // Only the first button holding the fist may keep that icon and count as current. Later ones
    // fail this test and get the empty weapon icon, so two bare-handed slots do not both light up.
    const bool allowed = fistAllowed;
    const bool current = c != nullptr && d.m_slot == selectedWeapon.m_slot && d.m_index == selectedWeapon.m_index &&
                         (!fist || allowed);
    if (current) {
      b.bCurrent = 1;
      b.bSelected = m_nSelectedButtonType >= 27 && m_nSelectedButtonType <= 30;
    } else {
      b.bCurrent = b.bSelected = 0;
      if (fist && !allowed) b.cIcon = CResRef("STONWEAP");
    }
    if (fist) fistAllowed = false;
    strref = d.m_name != -1 ? d.m_name : 0xF000DD;
    key1 = int16_t(t + 16);
  } else if (t >= 31 && t <= 42) {
    // Only the icon layout is set here; FillList supplies the icon, the counts and the tooltip
    // afterwards.
    iconButton();
  } else {
    b.bEnabled = b.bHasIcon = b.bHasFrame = 0;
    b.nFrame = b.nPressedFrame = -1;
    b.bSelected = 0;
  }
  SetButtonTooltip(label, strref, key1, key2, i);
  // The general check can only add a reason to disable the button. One already disabled above is
  // left that way.
  if (b.bEnabled != 0 && b.bDisabled == 0) b.bDisabled = IsButtonTypeEnabled(t) ? 0 : 1;
}

// Fills the entry buttons of a sub-panel over the bare records FillButton left. State 107 has no
// list behind it: there the button index itself is the formation number, which OnLButtonPressed
// relies on.
void CMerActionBar::FillList() {
  int32_t first = 0, count = 0;
  EntryButtons(first, count);
  CGameSprite* c = SelectedCreature();
  for (int32_t i = first; i < first + count; ++i) {
    CButtonRecord& b = m_buttons[i];
    if (m_nState == 107) {
      char name[16];
      if (i < 10) std::snprintf(name, sizeof name, "FORM%d", int(i));
      else std::snprintf(name, sizeof name, "FORM%c", char(i + 55));
      b.bEnabled = 1;
      b.cIcon = CResRef(name);
      continue;
    }
    const CButtonData* d = EntryOnButton(i);
    // A button past the end of the list is hidden, as on a last page that is not full.
    if (d == nullptr) {
      b.bEnabled = 0;
      continue;
    }
    b.bEnabled = 1;
    b.nCount = Shown(*d);
    b.nCount2 = 0;
    int32_t strref = d->m_tooltip != -1 ? d->m_tooltip : 0xF000DD;
    switch (m_nState) {
      case 101: b.cIcon = IconOr(*d, "STONWEAP"); break;
      case 102: case 103: case 113: case 114:
        b.cIcon = IconOr(*d, "STONSPEL");
        b.bDisabled = d->m_bDisabled;
        strref = d->m_name != -1 ? d->m_name : 0xF000DC;
        break;
      case 104: case 105:
        b.cIcon = IconOr(*d, "STONITEM");
        if (d->m_kind == 2 && c != nullptr && d->m_slot < CGameSprite::kSlotCount && c->m_equipment[d->m_slot]) {
          CItemInstance* item = c->m_equipment[d->m_slot].get();
          b.nCount2 = item->GetUsageCount(d->m_index);
          if (item->GetMaxStackable() == 1) b.nCount = 0;
        }
        break;
      case 106: b.cIcon = IconOr(*d, "STONITEM"); break;
      case 111:
        b.cIcon = IconOr(*d, "STONSPEL");
        b.bDisabled = d->m_bDisabled;
        strref = d->m_tooltip != -1 ? d->m_tooltip : 0xF000DC;
        break;
      default: break;
    }
    SetButtonTooltip("", strref, -1, -1, i);
  }
}

// FillList must run after the loop, because FillButton resets each record and writes its tooltip.
// The selected weapon is fetched once, for all the weapon buttons to compare with.
void CMerActionBar::UpdateButtons() {
  CGameSprite* c = SelectedCreature();
  CButtonData selectedWeapon;
  if (c != nullptr) c->GetSelectedWeaponButton(selectedWeapon);
  bool fistAllowed = true;
  for (int32_t i = 0; i < kButtons; ++i) FillButton(i, c, fistAllowed, selectedWeapon);
  const bool subPanel = (m_nState >= 101 && m_nState <= 107) || m_nState == 111 || m_nState == 113 || m_nState == 114;
  if (subPanel) FillList();
}

// Draws the button's frame. False means no frame was drawn, either because an icon button is not
// selected or because the cell has no resource; true also covers a bad index and a hidden button.
bool CMerActionBar::DrawButton(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
  if (!IsButtonIndex(index)) return true;
  const CButtonRecord& b = m_buttons[index];
  const uint32_t tint = b.bDisabled != 0 ? 0x3C3C3Cu : 0xFFFFFFu;
  m_cFrameCellSelected.m_tintColor = tint;
  m_cFrameCellAction.m_tintColor = tint;
  if (b.bEnabled == 0) return true;
  CVidCell* cell = nullptr;
  int32_t frame = 0;
  if (b.bHasFrame != 0 && b.nFrame >= 0) {
    cell = &m_cFrameCellAction;
    // A selected type 11 button held down gives 32 + 1 = 33.
    frame = (b.bSelected != 0 ? b.nPressedFrame : b.nFrame) + (pressed ? 1 : 0);
  } else {
    if (b.bSelected == 0) return false;
    cell = &m_cFrameCellSelected;
    // Each button index has its own pair of frames from 24 on: index 3 held down gives 24 + 6 + 1
    // = 31.
    frame = 24 + 2 * index + (pressed ? 1 : 0);
  }
  if (cell->GetResource() == nullptr) return false;
  cell->SequenceSet(0);
  cell->FrameSet(uint16_t(frame));
  int32_t cx = 0, cy = 0;
  cell->GetFrameCenterPoint(cx, cy);
  const uint32_t flags = b.bDisabled != 0 ? vidflags::kImageTint : 0;
  cell->RenderFrame(position.x + cx, position.y + cy, clip, flags, 255);
  return true;
}

void CMerActionBar::DrawButtonIcon(const CPoint& position, const CRect& clip, bool pressed, int32_t index) {
  if (!IsButtonIndex(index)) return;
  const CButtonRecord& b = m_buttons[index];
  if (b.bEnabled == 0 || b.bHasIcon == 0) return;
  // A held button's icon moves two pixels right and down; the rectangle is then cut to `clip`, so
  // the move does not spill over the button's edge.
  const int32_t shift = pressed ? 2 : 0;
  const CPoint at(position.x + shift, position.y + shift);
  CRect r(at.x, at.y, at.x + (clip.right - clip.left), at.y + (clip.bottom - clip.top));
  r = CRect(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
            std::min(r.bottom, clip.bottom));
  const int32_t shade = b.bDisabled != 0 ? 1 : 0;
  // Marks the weapon in use while its button is not the selected one. It is drawn before the icons
  // so that it lies beneath them.
  if (b.bCurrent != 0 && b.bSelected == 0) {
    CVidCell highlight{CResRef("HIGHLGHT")};
    if (highlight.GetResource() != nullptr) {
      highlight.SequenceSet(0);
      highlight.FrameSet(0);
      int32_t cx = 0, cy = 0;
      highlight.GetFrameCenterPoint(cx, cy);
      if (shade != 0) highlight.m_tintColor = 0x3C3C3C;
      highlight.RenderFrame(position.x + cx, position.y + cy, clip, shade != 0 ? vidflags::kImageTint : 0, 255);
    }
  }
  if (b.cIconUnder.IsValid())
    vortan::ui::DrawSlotIcon(at, r, b.cIconUnder.ToString(), shade, 0, false, 0, false, clip, 255);
  const int32_t t = m_nButtonType[index];
  const bool spell = t >= 24 && t <= 26;
  // A spell slot shows its count even at 0, unless it has the empty slot's icon. Other buttons
  // show a number only above 0.
  const bool showCount = spell ? !(b.cIcon == "STONSPEL") : b.nCount > 0;
  const bool showSecond = !spell && b.nCount2 > 0;
  vortan::ui::DrawSlotIcon(at, r, b.cIcon.ToString(), shade, uint16_t(b.nCount), showCount, uint16_t(b.nCount2),
                           showSecond, clip, 255);
}
