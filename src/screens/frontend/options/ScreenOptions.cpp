// The options screen's entry and exit, its keys over the game's key map, the escape menu's save, load and quit, and the shared rest button.
#include "screens/frontend/options/ScreenOptions.h"

#include <lua.hpp>

#include <cstdio>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/GameOptions.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/saves/SaveSlots.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Handles entering and leaving the options screen, its keys, and the actions the escape menu
// calls. OnActivate and OnDeactivate form a pair: the first may pause the world and notes it in
// m_bPausedHere, the second undoes just that pause, stores the options and closes the pages.
// m_nEngineState decides which engine Escape returns to and whether the game's hot keys act.
// SaveGame, LoadGame and QuitGame prepare the next screen's state before switching to it.
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr uint32_t kStrRestQuestion = 0xF0039F;
constexpr uint32_t kStrCannotSaveNow = 0xF0037A;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// A refusal's text for the menus: the strref as a number, then the popup.
void ShowRefusal(uint32_t strref) {
  vortan::world::SetGlobalNumber("TEXT_popup_info", double(strref));
  PushMenuByName("POPUP_INFO");
}

void StopMusic(int32_t now) {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->StopMusic(now);
}

}  // namespace

CScreenOptions::CScreenOptions() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

void CScreenOptions::OnStartup() {
  m_nSelectedSlot = 0;
  m_bFromStartScreen = 0;
}

void CScreenOptions::OnActivate() {
  const vortan::ScreenBaseLinks& links = Links();
  CMerGame* game = links.game;
  m_bPausedHere = false;
  if (game != nullptr && game->GetVisibleArea() != nullptr && !SessionRunning() && links.world != nullptr) {
    // Remembers a pause that was there before this screen opened. m_bPausedHere stays false in
    // that case, so leaving does not resume a game the player had paused.
    m_bWorldWasPaused = links.world->CheckIfPaused() ? 1 : 0;
    if (m_bWorldWasPaused == 0) {
      // The call is a toggle, so it must be reached only with a running world; on a paused one it
      // would resume play.
      links.world->TogglePauseGame(0, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1, 0);
      m_bPausedHere = true;
    }
  }
  SetCursorKind(0);
  if (links.cursor != nullptr) links.cursor->SetCursor(0, false, -1);
  if (game != nullptr) game->LoadKeyBindings();
  if (m_nEngineState == 0) PushMenuByName("ESC_MENU");
}

void CScreenOptions::OnDeactivate() {
  const vortan::ScreenBaseLinks& links = Links();
  CMerGame* game = links.game;
  // The conditions are tested again because the area, the session or the pause may have changed
  // while the screen was open. Toggling a world that already runs would pause it.
  if (m_bPausedHere && game != nullptr && game->GetVisibleArea() != nullptr && !SessionRunning() &&
      links.world != nullptr && m_bWorldWasPaused == 0 && links.world->CheckIfPaused())
    links.world->TogglePauseGame(0, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1, 0);
  m_bPausedHere = false;
  // The game writes its options first, so that SaveOptions stores the current values.
  if (game != nullptr) game->WriteOptions();
  vortan::GetAppHost().SaveOptions();
  if (m_nEngineState == 0) PopMenuByName("ESC_MENU");
  // Pages are closed whatever m_nEngineState is, since the start menus push them too. The stack
  // test skips those that are not open.
  for (const char* page : {"OPTIONS_AUTOPAUSE", "OPTIONS_GRAPHICS", "OPTIONS_SOUND", "OPTIONS_FEEDBACK",
                           "OPTIONS_KEYBINDINGS", "OPTIONS_LANGUAGE", "OPTIONS_GAMEPLAY"})
    if (IsMenuOnStack(page)) PopMenuByName(page);
}

void CScreenOptions::UpdateLogic() {
  if (CScreenWorld* world = Links().world) world->UpdateWorld(0);
  SetCursorKind(0);
}

void CScreenOptions::Draw() {
  // A save left pending is handled in the draw pass, not in UpdateLogic.
  if (CMerGame* game = Links().game) game->ProcessPendingSave();
}

void CScreenOptions::OnPortraitLClick(int16_t slot) {
  const CMerGame* game = Links().game;
  // A party of three accepts slots 0 to 2. Any other slot leaves the selection as it was.
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  m_nSelectedSlot = slot;
  SetCursorKind(0);
}

void CScreenOptions::OnKeyDown(int32_t count) {
  CMerGame* game = Links().game;
  // The bound on the buffer size keeps a larger count from reading past m_pressedKeys.
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    // Dropped before the bindings are searched, so an entry bound to this key does nothing here.
    if (key == 13) continue;
    if (key == 27) {
      // Opened from the start menus there is no game to go back to: the
      // start screen is where the player came from.
      CVortanEngine* back = m_nEngineState != 0 ? Links().start : Links().world;
      if (back != nullptr) SwitchToEngine(back);
      continue;
    }
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    // Opened from the start menus no hot key of the game acts.
    if (m_nEngineState != 0 || game == nullptr) continue;
    const int32_t ctrl = m_bCtrl ? 1 : 0;
    // The search does not stop at a match: the breaks below leave only the switch, so two entries
    // with the same key and Ctrl state both act, in table order.
    for (int32_t entry = 0; entry < CKeyBindingTable::kSlots; ++entry) {
      if (game->m_keyBindings.keys[entry] != key || game->m_keyBindings.second[entry] != ctrl) continue;
      switch (entry) {
        case 0: OnLeftPanelButtonClick(3); break;
        case 1: OnLeftPanelButtonClick(4); break;
        case 2:
        case 7: OnLeftPanelButtonClick(0); break;
        case 3: OnLeftPanelButtonClick(2); break;
        case 4: OnLeftPanelButtonClick(1); break;
        case 5: OnLeftPanelButtonClick(5); break;
        case 6: OnLeftPanelButtonClick(6); break;
        case 8:
          if (SessionRunning()) OnLeftPanelButtonClick(8);
          break;
        case 31: OnRestButtonClick(); break;
        default:
          // Entries 55 to 60 stand for portraits 0 to 5. Entry 57 asks for slot 2, which
          // OnPortraitLClick ignores when the party has two members.
          if (entry >= 55 && entry <= 60) OnPortraitLClick(int16_t(entry - 55));
          break;
      }
    }
  }
}

void CScreenOptions::OnRestButtonClick() {
  CMerGame* game = Links().game;
  if (game == nullptr) return;
  uint32_t strref = 0xFFFFFFFF;
  // CanRest takes strref by reference, and the popup shows whatever it holds after the refusal.
  if (!game->CanRest(strref, false)) {
    ShowRefusal(strref);
    return;
  }
  // A missing option counts as 0, so the party then rests without being asked.
  if (GetOptionInt("Game Options", "Over Confirm Everything", 0) == 0) {
    game->RestParty(255, 1, false, true, 0);
    return;
  }
  char statement[96];
  // Builds popup2Button(15729567,'REST_BUTTON',Meridian_OnRest). The label is quoted as a string,
  // while the last argument is bare so that Lua passes the global's value and not its name. The 52
  // characters fit the buffer.
  snprintf(statement, sizeof statement, "popup2Button(%u,%s,%s)", kStrRestQuestion, "'REST_BUTTON'",
           "Meridian_OnRest");
  (void)vortan::world::RunStatement(statement);
}

void CScreenOptions::SaveGame(int32_t mode) {
  Record("SaveGame", mode);
  const vortan::ScreenBaseLinks& links = Links();
  CMerGame* game = links.game;
  if (game == nullptr) return;
  uint32_t strref = 0xFFFFFFFF;
  // Without a running game (the screen opened from the start menus) there
  // is nothing to save, and the save screen would write an empty game over
  // the slot the player picks.
  if (!vortan::saves::HasGameToSave(*game)) {
    ShowRefusal(kStrCannotSaveNow);
    return;
  }
  if (!game->CanSaveGame(strref, false, false, true)) {
    ShowRefusal(strref);
    return;
  }
  if (links.save == nullptr) return;
  // The mode is set before the switch, so the save screen has it when it is activated.
  links.save->StartSave(mode);
  SwitchToEngine(links.save);
}

void CScreenOptions::LoadGame() {
  Record("LoadGame");
  const vortan::ScreenBaseLinks& links = Links();
  const int32_t mode = SessionRunning() ? 3 : 2;
  StopMusic(0);
  // The running game is given up here, before the load screen opens, and SessionRunning was read
  // ahead of it.
  if (links.game != nullptr) links.game->DestroyGameWorld();
  if (links.load == nullptr) return;
  links.load->StartLoad(mode);
  SwitchToEngine(links.load);
}

void CScreenOptions::QuitGame() {
  Record("QuitGame");
  const vortan::ScreenBaseLinks& links = Links();
  StopMusic(1);
  m_bFromStartScreen = 0;
  // links.start is held as a base engine pointer. If the cast fails, the switch is skipped but the
  // logout and the clearing of the world still take place.
  if (auto* start = dynamic_cast<CScreenStart*>(links.start)) {
    // m_bTutorial is read while the game is still intact: a tutorial game returns to state 3, any
    // other to 0.
    start->m_nEngineState = links.game != nullptr && links.game->m_bTutorial != 0 ? 3 : 0;
    SwitchToEngine(start);
  }
  if (SessionRunning()) vortan::GetAppHost().LogoutSession();
  if (links.game != nullptr) links.game->DestroyGameWorld();
}
