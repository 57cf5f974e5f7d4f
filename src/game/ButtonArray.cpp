// The action bar's state numbers, its buttons' names and the disabled-button test that the world reads.
#include "game/ButtonArray.h"

#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

// Answers which icon a bar button shows, moves the bar between its current and previous state, and
// tells which button types are usable. The type test and the modal state read the creature
// SelectedCreature resolves afresh on each call, so they follow the selection.
const char* CMerButtonArray::GetButtonBam(int32_t index) const {
  if (!IsButtonIndex(index)) return "";
  const CButtonRecord& b = m_buttons[index];
  if (b.bHasFrame != 0 && b.nFrame >= 0) return "GUIBTACT";
  // The returned pointer is into m_bamName, so the next call that gets here overwrites the text.
  m_bamName = b.cIcon.IsValid() ? std::string(static_cast<const char*>(b.cIcon.ToString())) : std::string();
  return m_bamName.c_str();
}

void CMerButtonArray::RestorePreviousState() {
  // A previous state of 0 counts as none, and the current state is set again.
  SetState(m_nPreviousState != 0 ? m_nPreviousState : m_nState);
  m_bSecondGroupToggle = 1;
}

void CMerButtonArray::RefreshState() {
  const int32_t back = m_nPreviousState;
  SetState(m_nState);
  // Keeps a refresh from changing where RestorePreviousState goes.
  m_nPreviousState = back;
}

int32_t CMerButtonArray::DisableIndexOf(int32_t type) {
  switch (type) {
    case 2: return 10;
    case 3: return 2;
    case 4: return 14;
    case 5: return 7;
    case 10: return 13;
    case 11: return 0;
    case 12: return 1;
    case 13: return 6;
    case 14: return 8;
    case 21: return 9;
    case 22: return 11;
    case 23: return 12;
    case 24: return 3;
    case 25: return 4;
    case 26: return 5;
    default: return -1;
  }
}

CGameSprite* CMerButtonArray::SelectedCreature() {
  const CMerGame* game = vortan::GetGame();
  // Only the group's first member counts.
  if (game == nullptr || game->m_selectionGroup.GetCount() == 0) return nullptr;
  return vortan::ResolveCreature(game->m_selectionGroup.GetFirstId());
}

bool CMerButtonArray::IsButtonTypeEnabled(int32_t type) const {
  const int32_t index = type > 30 ? -1 : DisableIndexOf(type);
  // Types without a flag stay enabled; type 5 reads flag 7.
  if (index < 0) return true;
  const CGameSprite* c = SelectedCreature();
  if (c == nullptr) return true;
  return c->GetLiveStats().m_disabledButtonTypes[index] == 0;
}

// Skips disabled buttons, so a later enabled duplicate can be found.
int32_t CMerButtonArray::FindButtonOfType(int32_t type) const {
  for (int32_t i = 0; i < kButtons; ++i)
    if (m_nButtonType[i] == type && m_buttons[i].bDisabled == 0) return i;
  return -1;
}

uint8_t CMerButtonArray::GetSelectedModalState() const {
  const CGameSprite* c = SelectedCreature();
  return c == nullptr ? 0 : c->m_nModalState;
}
