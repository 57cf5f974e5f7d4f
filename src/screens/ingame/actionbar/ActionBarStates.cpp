// The action bar's states: the class bars, the group bar and the sub-panels over the creature's lists.
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "screens/ingame/actionbar/MerActionBar.h"

namespace {

// Buttons 0..11 of the base states, by state number (1..21, 109, 112).
struct BaseRow {
  int32_t state;
  int32_t types[12];
};
// The numbers have gaps (19 has no row), so a row is found by its state field and never by its
// place in the array.
constexpr BaseRow kBaseRows[] = {
    {1, {5, 27, 28, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
    {2, {5, 27, 28, 29, 30, 7, 100, 14, 21, 22, 23, 10}},
    {3, {5, 27, 28, 13, 24, 25, 3, 14, 21, 22, 23, 10}},
    {4, {5, 27, 28, 4, 12, 11, 100, 14, 21, 22, 23, 10}},
    {5, {5, 27, 28, 2, 12, 24, 3, 14, 21, 22, 23, 10}},
    {6, {5, 27, 28, 29, 7, 13, 3, 14, 21, 22, 23, 10}},
    {7, {5, 27, 28, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
    {8, {5, 27, 28, 13, 24, 25, 3, 14, 21, 22, 23, 10}},
    {9, {5, 27, 28, 4, 12, 11, 100, 14, 21, 22, 23, 10}},
    {10, {5, 27, 28, 4, 12, 11, 3, 14, 21, 22, 23, 10}},
    {11, {5, 27, 28, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
    {12, {5, 27, 28, 29, 7, 11, 3, 14, 21, 22, 23, 10}},
    {13, {5, 27, 28, 4, 12, 11, 3, 14, 21, 22, 23, 10}},
    {14, {5, 27, 28, 13, 24, 25, 3, 14, 21, 22, 23, 10}},
    {15, {5, 27, 28, 4, 13, 11, 3, 14, 21, 22, 23, 10}},
    {16, {5, 27, 28, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
    {17, {5, 27, 28, 13, 24, 25, 3, 14, 21, 22, 23, 10}},
    {18, {5, 27, 28, 13, 11, 24, 3, 14, 21, 22, 23, 10}},
    {20, {5, 27, 28, 29, 7, 4, 11, 14, 21, 22, 23, 10}},
    {21, {5, 27, 28, 2, 4, 24, 3, 14, 21, 22, 23, 10}},
    {109, {5, 8, 15, 100, 100, 100, 100, 16, 17, 18, 19, 20}},
    {112, {5, 8, 100, 24, 25, 26, 3, 14, 21, 22, 23, 10}},
};

// Numbers 109 and 112 lie among the sub-panels but are base states with rows of their own. 108 and
// 110 are neither, so SetState treats them as unknown base states and ends in state 0.
bool IsSubPanel(int32_t n) { return (n >= 101 && n <= 107) || n == 111 || n == 113 || n == 114; }

}  // namespace

CMerActionBar::CMerActionBar() {
  m_cFrameCellSelected.SetResRef(CResRef("GUIWDBUT"));
  m_cFrameCellAction.SetResRef(CResRef("GUIBTACT"));
  SetState(0);
}

// Writes all twelve types on both paths. SetState passes the live m_nButtonType, so a number
// without a row also blanks the bar.
bool CMerActionBar::BaseStateTypes(int32_t state, int32_t (&types)[kButtons]) {
  for (const BaseRow& row : kBaseRows)
    if (row.state == state) {
      for (int i = 0; i < kButtons; ++i) types[i] = row.types[i];
      return true;
    }
  for (int i = 0; i < kButtons; ++i) types[i] = kNoButton;
  return false;
}

// A base state makes the current and previous state equal, while a sub-panel records where it was
// opened from. From state 3, SetState(102) leaves previous 3; SetState(102) again still leaves 3;
// SetState(106) then makes it 102.
void CMerActionBar::SetState(int32_t n) {
  m_cFrameCellSelected.SetResRef(CResRef("GUIWDBUT"));
  m_cFrameCellAction.SetResRef(CResRef("GUIBTACT"));
  ClearItemLists();
  if (!IsSubPanel(n)) {
    const int32_t state = BaseStateTypes(n, m_nButtonType) ? n : 0;
    m_nState = m_nPreviousState = state;
    UpdateButtons();
    return;
  }
  // Read here because states 113 and 114 set the flag to 1 further down, after this build has used
  // the old value.
  const int32_t toggle = m_bSecondGroupToggle;
  // A sub-panel built again keeps its way back: it is never its own.
  if (n != m_nState) m_nPreviousState = m_nState;
  m_nState = n;
  CGameSprite* c = SelectedCreature();
  const CMerGame* game = vortan::GetGame();
  if (c != nullptr) {
    switch (n) {
      // The first argument follows the quick slot: index 2 passes 37 here and 17 in state 104.
      case 101: m_pList = c->GetItemButtonList(35 + m_nQuickSlotIndex, 1, 0xFFFF); break;
      case 102: case 103: case 113: case 114: m_pList = c->GetSpellButtonList(2, false); break;
      case 104:
        // Testing for a null game first keeps the option from being read through it; without a
        // game the item list is used.
        if (game == nullptr || game->m_options.m_bStupidQuickItemStuff != 0)
          m_pList = c->GetItemButtonList(15 + m_nQuickSlotIndex, 3, 0xFFFF);
        else
          m_pList = c->GetSpellButtonList(3, false);
        break;
      case 105: m_pList = c->GetSpellButtonList(3, false); break;
      case 106: m_pList = c->GetSpellButtonList(4, false); break;
      case 111:
        // The bar takes its own copy, so resetting m_pList leaves the creature's choices in place.
        if (c->m_spellChoices) m_pList = std::make_unique<std::vector<CButtonData>>(*c->m_spellChoices);
        break;
      default: break;
    }
    // An empty list is stored as no list, so a null test on m_pList is enough everywhere else.
    if (m_pList && m_pList->empty()) m_pList.reset();
  }
  if (n != 101 && n != 107) m_nListOffset = 0;
  const int32_t count = ListCount();
  auto layout = [&](int32_t at) {
    // Entries from button `at`, or previous page, entries and next page.
    if (count <= kButtons - at) {
      for (int i = at; i < kButtons; ++i) m_nButtonType[i] = 31 + (i - at);
    } else {
      m_nButtonType[at] = 43;
      for (int i = at + 1; i < kButtons - 1; ++i) m_nButtonType[i] = 31 + (i - at - 1);
      m_nButtonType[kButtons - 1] = 44;
    }
  };
  switch (n) {
    case 101: case 107:
      for (int i = 0; i < kButtons; ++i) m_nButtonType[i] = 31 + i;
      break;
    case 106:
      // Coming from state 15, button 0 holds type 12 and the entries start one button later.
      // EntryButtons makes the same shift.
      if (m_nPreviousState == 15) {
        m_nButtonType[0] = 12;
        // Twelve entries or fewer keep the plain layout's condition.
        if (count <= kButtons) {
          for (int i = 1; i < kButtons; ++i) m_nButtonType[i] = 31 + (i - 1);
        } else {
          layout(1);
        }
      } else {
        layout(0);
      }
      break;
    case 113: case 114:
      m_nSecondGroupStart = m_pList && c != nullptr ? c->m_nSpellListSecondGroup : 0;
      if (count <= kButtons) {
        for (int i = 0; i < kButtons; ++i) m_nButtonType[i] = 31 + i;
      } else {
        m_nButtonType[0] = 43;
        m_nButtonType[1] = toggle != 0 ? 67 : 69;
        for (int i = 2; i < kButtons - 1; ++i) m_nButtonType[i] = 31 + (i - 2);
        m_nButtonType[kButtons - 1] = 44;
      }
      m_bSecondGroupToggle = 1;
      break;
    default:
      layout(0);
      break;
  }
  UpdateButtons();
}

// Must mirror the layouts SetState builds, paged above twelve entries; if the two disagree, a
// button stands for the wrong entry.
void CMerActionBar::EntryButtons(int32_t& first, int32_t& count) const {
  const int32_t n = ListCount();
  const bool paged = n > kButtons;
  switch (m_nState) {
    case 101: case 107: first = 0, count = kButtons; return;
    case 113: case 114:
      if (paged) first = 2, count = 9;
      else first = 0, count = kButtons;
      return;
    case 106:
      if (paged) first = 1, count = 10;
      else first = 0, count = kButtons;
      if (m_nPreviousState == 15) {
        ++first;
        --count;
      }
      return;
    default:
      if (paged) first = 1, count = 10;
      else first = 0, count = kButtons;
      return;
  }
}

// Turns a button into a list entry: paged in state 102 with offset 10, button 3 is entry 10 + (3 -
// 1) = 12. The pointer refers into m_pList, so it is valid only until the list is cleared, which
// each SetState does.
const CButtonData* CMerActionBar::EntryOnButton(int32_t i) const {
  if (!m_pList || !IsButtonIndex(i)) return nullptr;
  int32_t first = 0, count = 0;
  EntryButtons(first, count);
  if (i < first || i >= first + count) return nullptr;
  // State 101 ignores the offset, which SetState leaves untouched for that state.
  const int32_t entry = (m_nState == 101 ? 0 : m_nListOffset) + (i - first);
  if (entry < 0 || entry >= ListCount()) return nullptr;
  return &(*m_pList)[size_t(entry)];
}
