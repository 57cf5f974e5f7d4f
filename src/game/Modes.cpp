// The interaction modes: entering and leaving cutscenes and dialogs, the party-lost cutscene and the world screen's activation.
#include "area/GameArea.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "ui/WorldGuiSeam.h"

namespace {

// Moves the game between normal play, cutscenes and dialogs. SetInteractionMode is the centre: it
// undoes the effects of the old mode, applies those of the new one to interface, cursor, zoom, key
// bindings and pause, and stores the mode last. StartCutsceneMode and FinishDeathSequence enter
// and leave the party-lost cutscene through it. World screen, cursor and area may each be null, so
// they are tested before use.
constexpr size_t kHeaderFlags = 0x0C;  // the area file's flags in the header member
constexpr uint8_t kNoDeathCutscene = 0x10;

bool IsDialog(int32_t mode) { return mode == CMerGame::kModeDialog || mode == CMerGame::kModeWatchedDialog; }

vortan::CursorSeam* Cursor() { return vortan::CurrentGameServices().cursor; }

bool MoviePlayerActive() { return vortan::ScreenHooks(vortan::CurrentGameServices()).MoviePlayerActive(); }

}  // namespace

void CMerGame::SetInteractionMode(int32_t mode) {
  const int32_t old = m_nInteractionMode;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  CGameArea* area = GetVisibleArea();
  // Raises the hide count only when the interface isn't hidden yet; show takes one back only while
  // the count is above zero, so it can't go negative there.
  auto hide = [&](bool zoom) {
    if (!vortan::IsWorldGuiHidden() && world != nullptr) {
      ++world->m_nHideInterfaceCountdown;
      world->HideInterface();
    }
    if (vortan::CursorSeam* c = Cursor()) c->m_bVisible = 0;
    if (zoom && area != nullptr) {
      area->m_pViewport->EnableZoom(false);
      m_bZoomEnabled = 0;
    }
  };
  auto show = [&](bool zoom) {
    if (world != nullptr && world->m_nHideInterfaceCountdown > 0) {
      --world->m_nHideInterfaceCountdown;
      world->UnhideInterface();
    }
    // The movie player keeps the cursor hidden.
    if (!MoviePlayerActive()) {
      if (vortan::CursorSeam* c = Cursor()) {
        c->m_bVisible = 1;
        c->SetCursor(0, true, -1);
      }
    }
    if (zoom && area != nullptr) {
      area->m_pViewport->EnableZoom(true);
      m_bZoomEnabled = 1;
    }
  };
  if (mode == kModeCutscene) hide(true);
  // Must run before the next hide. From kModeCutscene to kModeCutscene2 the interface is shown and
  // zoom restored, then the interface is hidden again; the other order would leave it visible.
  if (old == kModeCutscene && mode != kModeCutscene) show(true);
  if (mode == kModeCutscene2) hide(false);
  // Going on to kModeCutscene is left out, because hide(true) has already run above and show would
  // undo it.
  if (old == kModeCutscene2 && mode != kModeCutscene2 && mode != kModeCutscene) show(false);
  if (world != nullptr && IsDialog(mode)) world->DisableKeyBindings();
  // Moving between the two dialog modes keeps the key bindings off.
  if (world != nullptr && IsDialog(old) && !IsDialog(mode)) world->EnableKeyBindings();
  // A cutscene ends a pause: the world timer is started again before the flag is cleared.
  if ((mode == kModeCutscene || mode == kModeCutscene2) && world != nullptr && world->m_bPaused) {
    m_worldTimer.StartTime();
    world->m_bPaused = false;
  }
  // Tests the old mode, and m_nInteractionMode still holds it during this call because the new one
  // is stored afterwards.
  if ((old & 0x4000) == 0 && area != nullptr) area->OnMouseMove(area->m_mouseScreen);
  m_nInteractionMode = mode;
}

void CMerGame::StartCutsceneMode() {
  CGameArea* area = GetVisibleArea();
  if (m_bArenaGame != 0) return;
  // Only this one bit counts: a flag byte of 0x30 blocks the cutscene, 0x20 doesn't. Both early
  // returns come before any state is changed.
  if (area != nullptr && (area->m_header[kHeaderFlags] & kNoDeathCutscene) != 0) return;
  m_bCutsceneStarted = 1;
  SetInteractionMode(kModeCutscene);
  m_bCutscene = 1;
  m_nCutsceneCountdown = 45;
  if (vortan::CursorSeam* c = Cursor()) c->SetCursor(0, false, -1);
  m_nCursorOverride = 4;
  if (area != nullptr) area->m_nScrollDirection = 0;
  m_nCutsceneStartCountdown = 90;
}

void CMerGame::FinishDeathSequence() {
  // Any mode other than the two cutscenes is kept. Leaving through SetInteractionMode gives back
  // interface and cursor before the screen switch.
  if (m_nInteractionMode == kModeCutscene || m_nInteractionMode == kModeCutscene2) SetInteractionMode(kModeNormal);
  m_bCutscene = 0;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world != nullptr) vortan::ScreenHooks(vortan::CurrentGameServices()).SwitchToWorldScreen();
  // The world screen opens its death panel once the movie has ended.
  if (world != nullptr) {
    world->PlayMovie("DEATHAND", 1);
    world->m_bDeathMoviePending = 1;
  }
}

void CMerGame::OnWorldScreenActivate() {
  SetInputMode(0, 0);
  if (CGameArea* area = GetVisibleArea()) area->OnActivate();
}

void CMerGame::OnWorldScreenDeactivate() {
  if (CGameArea* area = GetVisibleArea()) area->OnDeactivate();
}

// The answer is the same for every object: 1 without a session, otherwise 0 while either dialog
// mode is on.
int32_t CMerGame::IsPlayerFreeToTalk(int32_t objectId) const {
  (void)objectId;
  if (!vortan::SessionActive(vortan::CurrentGameServices())) return 1;
  return IsDialog(m_nInteractionMode) ? 0 : 1;
}
