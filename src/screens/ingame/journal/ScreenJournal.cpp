// The journal screen's entry and exit, its pause in single play and its keys over the game's key map.
#include "screens/ingame/journal/ScreenJournal.h"

#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ingame/InGameSteps.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

constexpr int32_t kEscapeKey = 27;
constexpr int32_t kPrintScreenKey = 0x40000046;
// The key map's ids the journal answers; higher ids are the world's own.
constexpr int32_t kLastJournalBinding = 61;
constexpr int32_t kRestBinding = 32;
constexpr int32_t kFirstPortraitBinding = 56;

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The pause the journal holds: never asked for by the user, broadcast, no
// line shown, not locked.
void TogglePause(CScreenWorld& world) { world.TogglePauseGame(0, 1, 0, 0, 0); }

}  // namespace

CScreenJournal::CScreenJournal() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

void CScreenJournal::OnActivate() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  CScreenWorld* world = links.world;
  if (!SessionRunning() && world != nullptr) {
    m_bPausedOnEntry = world->CheckIfPaused() ? 1 : 0;
    if (m_bPausedOnEntry == 0) TogglePause(*world);
  }
  SetCursorKind(0);
  if (links.cursor != nullptr) links.cursor->SetCursor(0, false, -1);
  if (world != nullptr && links.game != nullptr)
    if (CGameSprite* leader = vortan::ResolveCreature(links.game->GetGroupLeaderId())) world->SetDialogTokens(leader);
  PushMenuByName("JOURNAL");
}

void CScreenJournal::OnDeactivate() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // Only the pause the journal took is given back: a game the player
  // unpaused meanwhile is not paused again by the toggle.
  if (!SessionRunning() && world != nullptr && m_bPausedOnEntry == 0 && world->CheckIfPaused()) TogglePause(*world);
  vortan::ui::ClearMenuFocus();
  PopMenuByName("JOURNAL");
}

void CScreenJournal::UpdateLogic() { vortan::ingame::RunWorldLogicStep(*this); }

void CScreenJournal::Draw() { vortan::ingame::RunSharedDrawStep(); }

void CScreenJournal::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = vortan::GetScreenBaseLinks().game;
  if (game != nullptr && slot >= 0 && slot < game->m_nPartySize) m_nSelectedSlot = slot;
}

void CScreenJournal::OnRestButtonClick() {
  if (CScreenOptions* options = vortan::GetScreenBaseLinks().options) options->CScreenOptions::OnRestButtonClick();
}

void CScreenJournal::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    // Escape goes back to the world and is then looked up like any key.
    if (key == kEscapeKey) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) SwitchToEngine(world);
    }
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    const CMerGame* game = vortan::GetScreenBaseLinks().game;
    if (game == nullptr) continue;
    // The first binding of the key under the present Ctrl state acts.
    int32_t id = 0;
    for (int32_t entry = 0; entry < CKeyBindingTable::kSlots; ++entry)
      if (game->m_keyBindings.keys[entry] == key && game->m_keyBindings.second[entry] == int32_t(m_bCtrl)) {
        id = entry + 1;
        break;
      }
    if (id == 0 || id > kLastJournalBinding) continue;
    switch (id) {
      case 1: OnLeftPanelButtonClick(3); break;
      case 2: OnLeftPanelButtonClick(4); break;
      case 3:
      case 4: OnLeftPanelButtonClick(0); break;
      case 5: OnLeftPanelButtonClick(1); break;
      case 6: OnLeftPanelButtonClick(5); break;
      case 7: OnLeftPanelButtonClick(6); break;
      case 8: OnLeftPanelButtonClick(7); break;
      case 9:
        if (SessionRunning()) OnLeftPanelButtonClick(8);
        break;
      case kRestBinding: OnRestButtonClick(); break;
      default:
        if (id >= kFirstPortraitBinding) OnPortraitLClick(int16_t(id - kFirstPortraitBinding));
        break;
    }
  }
}
