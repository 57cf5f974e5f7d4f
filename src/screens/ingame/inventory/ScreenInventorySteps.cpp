// The inventory screen's steps: opening and leaving, the logic step, keys, portraits and the messages it shows.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/SessionSettings.h"
#include "net/session/MultiplayerSession.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ingame/inventory/Inventory_local.h"
#include "screens/ingame/inventory/ScreenInventory.h"
#include "screens/GameCursor.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// The permission ComputeControllable asks for when a player who is not the host handles another
// player's member.
constexpr int32_t kPermissionOthersMembers = 6;

bool InSinglePlayer() { return !vortan::SessionActive(vortan::CurrentGameServices()); }

}  // namespace

namespace vortan::inventory {

// The range is tested before the lookup, so callers can pass a slot number they have not checked.
CGameSprite* MemberAt(int32_t portrait) {
  CMerGame* game = GetGame();
  return game != nullptr && portrait >= 0 && portrait < CScreenInventory::kPortraits ? game->GetPartyCreature(portrait)
                                                                                      : nullptr;
}

// The text number is set before the push, so the menu finds it when it opens. A double holds every
// 32-bit strref exactly.
void ShowPopupInfo(uint32_t strref) {
  world::SetGlobalNumber("TEXT_popup_info", double(strref));
  PushMenuByName("POPUP_INFO");
}

void PlayOnce(const char* sound, int32_t channel) {
  if (CSoundMixer* mixer = ProcessSoundMixer()) mixer->PlaySoundOnce(sound, channel);
}

}  // namespace vortan::inventory

using vortan::inventory::MemberAt;

CGameSprite* CScreenInventory::GetSelectedMember() { return MemberAt(m_nSelectedSlot); }

// The text is set before the sound is looked up, so a strref without a sound, or a missing talk
// table, still shows its message.
void CScreenInventory::ShowInventoryError(int32_t strref) {
  if (strref == -1) {
    vortan::world::SetGlobalString("TEXT_inventoryError", "");
    return;
  }
  const CString text = GetStrrefText(uint32_t(strref));
  vortan::world::SetGlobalString("TEXT_inventoryError", text.GetString());
  vortan::TalkSound sound;
  CTalkTable* talk = vortan::ApplicationTalkTable();
  if (talk != nullptr && talk->LookupSound(uint32_t(strref), sound) && sound.resRef.IsValid()) {
    const CString name = sound.resRef.ToString();
    vortan::inventory::PlayOnce(name.GetString(), 0);
  }
}

namespace {

// Whether the member may be handled on this screen: controllable here
// (ownership aside) and not barred from its inventory; another player's
// member only for the host or a player with the permission.
int32_t ComputeControllable(CGameSprite* member) {
  // The argument 1 leaves ownership out of the question; the call with 0 further down includes it.
  if (member == nullptr || !member->CanBeControlled(1)) return 0;
  // This bar comes before the session tests, so it holds for the host and for the member's own
  // player too.
  if (member->GetLiveStats().m_disabledButtonTypes[15] != 0) return 0;
  const vortan::GameServices services = vortan::CurrentGameServices();
  if (!vortan::SessionActive(services) || member->CanBeControlled(0)) return 1;
  if (vortan::SessionHost(services)) return 1;
  CMerGame* game = vortan::GetGame();
  const CMultiplayerSession* session = services.session;
  // A missing session and an unknown player both end as -1, which the next line turns into a
  // refusal.
  const int32_t slot = session != nullptr ? session->FindPlayerSlot(vortan::LocalPlayerId(services), false) : -1;
  return game != nullptr && slot >= 0 && game->m_sessionSettings.GetPermission(slot, kPermissionOthersMembers) ? 1 : 0;
}

}  // namespace

void CScreenInventory::OnActivate() {
  // Both fields take the same value, since scripts read the second name for the first.
  m_bControllable = m_bMultiPlayerViewable = ComputeControllable(GetSelectedMember());
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (InSinglePlayer() && world != nullptr) {
    // The earlier pause state is kept for OnDeactivate, which must undo only a pause taken here.
    // The call is a toggle, so it is made only when the game is running.
    m_bWasPaused = world->CheckIfPaused() ? 1 : 0;
    if (m_bWasPaused == 0) {
      world->TogglePauseGame(1, 1, 0, 0, 0);
      ShowInventoryError(int32_t(CScreenWorld::kStrPaused));
    }
  }
  // Comes after the pause notice because both write the same text: the message about the returned
  // item replaces it. Clearing the flag shows it once.
  if (m_bItemReturned != 0) {
    ShowInventoryError(0xF003C6);
    m_bItemReturned = 0;
  }
  SetCursorKind(0);
  m_nGroundOffset = 0;
  // Piles found on an earlier visit no longer count, as members may have moved since.
  for (uint8_t& known : m_bGroundPileKnown) known = 0;
  PushMenuByName("INVENTORY");
}

void CScreenInventory::OnDeactivate() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // The pause is tested again because the game may have been unpaused while the screen was open;
  // the toggle would then pause it.
  if (InSinglePlayer() && world != nullptr && m_bWasPaused == 0 && world->CheckIfPaused())
    world->TogglePauseGame(1, 1, 0, 0, 0);
  vortan::ui::ClearMenuFocus();
  PopMenuByName("INVENTORY");
}

void CScreenInventory::ResetGameState() {
  delete m_pHeldItem;
  // The pointer must be nulled, since SetCursorItem and the destructor delete whatever it holds.
  m_pHeldItem = nullptr;
  m_nSelectedSlot = 0;
  m_nHeldOwner = m_nHeldFromSlot = -1;
  m_nLearnCountdown = 0;
  m_bItemReturned = 0;
  m_bPauseWarning = GetOptionInt("Game Options", "Inventory Pause Warning", 0) != 0 ? 1 : 0;
}

void CScreenInventory::UpdateLogic() {
  if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) world->UpdateWorld(0);
  CGameSprite* member = GetSelectedMember();
  // The test comes before the decrement: with a count of 2, two steps count down and the third
  // shows the feedback. A count below 0 is idle. Without a member at 0 the feedback is dropped, as
  // the count moves on regardless.
  if (m_nLearnCountdown == 0 && member != nullptr) vortan::inventory::ShowLearnFeedback(*this, *member);
  if (m_nLearnCountdown >= 0) --m_nLearnCountdown;
  SetCursorKind(0);
}

void CScreenInventory::OnMouseMove(int32_t x, int32_t y) { m_ptMouse = CPoint(x, y); }

void CScreenInventory::OnLeftButtonDown(int32_t x, int32_t y) {
  m_ptMouse = CPoint(x, y);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(true);
}

void CScreenInventory::OnLeftButtonUp(int32_t x, int32_t y) {
  m_ptMouse = CPoint(x, y);
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(false);
}

// Reads the pressed-key buffer, never past its size. Escape and Print Screen are handled before
// the game is needed; other keys go through the game's bindings under the present Ctrl state.
void CScreenInventory::OnKeyDown(int32_t count) {
  CMerGame* game = vortan::GetGame();
  for (int32_t i = 0; i < count && i < kKeyCount; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == SDLK_ESCAPE) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) SwitchToEngine(world);
      continue;
    }
    if (key == SDLK_PRINTSCREEN) {
      vortan::RequestScreenshot();
      continue;
    }
    if (game == nullptr || key == 0) continue;
    const int32_t id = CScreenWorld::FindBinding(game->m_keyBindings, key, m_bCtrl != 0);
    switch (id) {
      // The binding ids do not follow the order of the panel's buttons, so each is mapped by hand;
      // 1 and 3 share button 0.
      case 1: case 3: OnLeftPanelButtonClick(0); break;
      case 2: OnLeftPanelButtonClick(4); break;
      case 4: OnLeftPanelButtonClick(2); break;
      case 5: OnLeftPanelButtonClick(1); break;
      case 6: OnLeftPanelButtonClick(5); break;
      case 7: OnLeftPanelButtonClick(6); break;
      case 8: OnLeftPanelButtonClick(7); break;
      case 9:
        // Button 8 answers only while a session is active.
        if (!InSinglePlayer()) OnLeftPanelButtonClick(8);
        break;
      case 32: OnRestButtonClick(); break;
      default:
        // Six ids in a row stand for the portraits: 56 selects slot 0 and 58 slot 2.
        if (id >= 56 && id <= 61) OnPortraitLClick(int16_t(id - 56));
        break;
    }
  }
}

void CScreenInventory::OnRestButtonClick() {
  // The rest popup is the options screen's, shared by every screen.
  if (CScreenOptions* options = vortan::GetScreenBaseLinks().options) options->OnRestButtonClick();
}

void CScreenInventory::OnPortraitLClick(int16_t slot) {
  CGameSprite* member = MemberAt(slot);
  // An empty portrait changes nothing, so the former member stays selected.
  if (member == nullptr) return;
  // Must be set before UpdateCharacter, which exports the table of the selected slot.
  m_nSelectedSlot = slot;
  m_bControllable = m_bMultiPlayerViewable = ComputeControllable(member);
  // The offset belonged to the former member's pile, so the new one starts at its first page.
  m_nGroundOffset = 0;
  SetCursorKind(0);
  vortan::world::SetGlobalNumber("id", double(member->m_id));
  UpdateCharacter();
}

void CScreenInventory::ShowOpenNotice() {
  Record("ShowOpenNotice");
  CMerGame* game = vortan::GetGame();
  // A negative difficulty multiplier suppresses the notice.
  if (game != nullptr && InSinglePlayer() && game->m_options.m_nDifficultyMultiplier >= 0)
    ShowInventoryError(int32_t(CScreenWorld::kStrPaused));
}

void CScreenInventory::ClearSelection() {
  Record("ClearSelection");
  m_nGroundOffset = 0;
  // The pile ids themselves stay; OnContainerChanged passes over them while their flag is 0.
  for (uint8_t& known : m_bGroundPileKnown) known = 0;
}

void CScreenInventory::OnContainerChanged(int32_t containerId, int32_t value) {
  (void)value;
  // The match may be a member other than the one shown, yet the refresh below is for the selected
  // slot. One refresh is enough, so the first match ends the search.
  for (int32_t p = 0; p < kPortraits; ++p)
    if (m_bGroundPileKnown[p] != 0 && m_nGroundPile[p] == containerId) {
      // The page may now lie past the pile's end.
      const int32_t max = GetMaxGroundPage();
      // An offset of 24 is page 3; if the last page is now 1, the offset falls back to 8.
      if (m_nGroundOffset / 8 > max) m_nGroundOffset = max * 8;
      UpdateCharacter();
      return;
    }
}
