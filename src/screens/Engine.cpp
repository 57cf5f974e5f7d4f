// The party game's screen base: party slots, the menu hand-off, the left panel and the screen switch.
#include "screens/Engine.h"

#include <SDL2/SDL_events.h>

#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuEngine.h"

extern "C" {
#include <lua.h>
}

namespace vortan {

namespace {
ScreenBaseLinks g_links;

// The game state word in which the world must not be paused from here.
constexpr uint32_t kNoPauseState = 0x1016E;
}  // namespace

void SetScreenBaseLinks(const ScreenBaseLinks& links) { g_links = links; }
const ScreenBaseLinks& GetScreenBaseLinks() { return g_links; }

}  // namespace vortan

void CVortanEngine::PauseWorld() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (!links.world || !links.game) return;
  // Only a running game is paused: a paused one would be resumed by the
  // toggle.
  if (links.world->m_bPaused || links.game->m_nInteractionMode == vortan::kNoPauseState) return;
  links.world->TogglePauseGame(1, 1, 0, 1, 0);
}

namespace {

// The menus read `showJournal` to draw the journal button's state.
void SetShowJournal(int value) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushinteger(L, value);
    lua_setglobal(L, "showJournal");
  }
}

}  // namespace

void CVortanEngine::SwitchToEngine(CVortanEngine* target) {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (!target || !host) return;
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (links.cursor) links.cursor->SetCursor(0, false, -1);

  CString handOverText;
  int32_t handOverValue = 0;
  if (CVortanEngine* active = host->ActiveEngine()) {
    active->GetHandOver(handOverText, handOverValue);
    active->OnSwitchAway();
  }
  PopMenuByName("POPUP_INFO");
  PopMenuByName("POPUP_TWOBUTTON");
  PopMenuByName("POPUP_THREEBUTTON");
  PopMenuByName("POPUP_FOURBUTTON");

  host->SelectEngine(target);
  target->SetHandOver(handOverText, handOverValue);

  if (IsMenuOnStack("JOURNAL") && links.game && !links.game->GetJournalOpenable() && vortan::EngineMode() != 2) {
    PopMenuByName("JOURNAL");
    SetShowJournal(0);
  }
}

void CVortanEngine::OnLeftPanelButtonClick(int32_t button) {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  CVortanEngine* world = links.world;
  vortan::ScreenHost* host = vortan::GetScreenHost();
  CVortanEngine* active = host && host->ActiveEngine() ? host->ActiveEngine() : this;
  bool engineMode2 = vortan::EngineMode() == 2;
  // Pressing the open screen's button again goes back to the world, except
  // when a journal menu was closed over another screen (mode 2).
  bool returnToWorld = true;

  if (engineMode2 && IsMenuOnStack("JOURNAL")) {
    PopMenuByName("JOURNAL");
    SetShowJournal(0);
    if (button == 2) {
      active->SwitchToEngine(world);
      return;
    }
    returnToWorld = active == world;
  }

  if (button == 0) {
    if (active != world) {
      active->SwitchToEngine(world);
    } else if (IsMenuOnStack("HELP") && links.world) {
      links.world->OnHelpButtonClick();
    }
    return;
  }
  if (button == 2 && !engineMode2) {
    if (!links.game || !links.game->GetJournalOpenable()) return;
    if (!IsMenuOnStack("JOURNAL")) {
      PushMenuByName("JOURNAL");
      SetShowJournal(1);
    } else {
      PopMenuByName("JOURNAL");
      SetShowJournal(0);
    }
    return;
  }

  CVortanEngine* target = nullptr;
  switch (button) {
    case 1: target = links.map; break;
    case 2: target = links.journal; break;
    case 3: target = links.inventory; break;
    case 4: target = links.character; break;
    case 5: target = links.wizSpell; break;
    case 6: target = links.priestSpell; break;
    case 7: target = links.options; break;
    case 8: target = links.multiPlayer; break;
    default: return;
  }
  if (!target) return;
  if (target == active) {
    if (returnToWorld) active->SwitchToEngine(world);
    return;
  }
  // The options screen opens afresh: its field is cleared before anything
  // else reaches it.
  if (button == 7 && links.options) links.options->ClearPanelField();
  int16_t slot = active->GetSelectedPartySlot();
  if (target == links.map) {
    target->SetSelectedPartySlot(slot);
  } else {
    target->OnPortraitLClick(slot);
  }
  if (button == 8 && links.multiPlayer) {
    links.multiPlayer->m_nMode = 2;
    links.multiPlayer->PostSessionNotices(2);
  }
  active->SwitchToEngine(target);
  if (button == 3 && links.inventory) links.inventory->ShowOpenNotice();
}

bool CVortanEngine::SendEventToMenus(const SDL_Event& event, bool) {
  CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  return ::DispatchMouseToMenus(event, screen);
}

void CVortanEngine::PreUpdateLogic() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  // The game's frame counter runs at half the logic rate.
  vortan::ScreenHost* host = vortan::GetScreenHost();
  if (host && links.game && host->LogicTicks() % 2 == 0) ++links.game->m_nFrameCounter;
  TickTimers();
  if (links.cursor) links.cursor->Update();
}

void CVortanEngine::DrawMenus() { ::DrawMenus(); }

static int16_t PartySize() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  return links.game ? links.game->m_nPartySize : 0;
}

int16_t CVortanEngine::GetSelectedPartySlot() {
  if (m_nSelectedSlot < 0 || m_nSelectedSlot >= PartySize()) m_nSelectedSlot = 0;
  return m_nSelectedSlot;
}

int16_t CVortanEngine::GetChosenPartySlot() {
  if (m_nChosenSlot >= PartySize()) m_nChosenSlot = -1;
  return m_nChosenSlot;
}

void CVortanEngine::SetCursorKind(int32_t kind) {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (!links.cursor) return;
  uint8_t override = links.game ? links.game->m_nCursorOverride : 4;
  links.cursor->SetCursor(override == 4 ? kind : override, false, -1);
}

void CVortanEngine::UpdatePortraits(int32_t value) {
  int16_t size = PartySize();
  for (int32_t i = 0; i < 6; ++i) OnPortraitNotice(value, i, i < size ? 1 : 0);
}

void CVortanEngine::OnCharacterChanged(int32_t objectId) {
  // The base only finds the slot; screens that show the creature refresh it.
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  if (links.game) (void)links.game->GetCharacterSlot(objectId);
}

void CVortanEngine::GetHandOver(CString& text, int32_t& value) {
  text.Empty();
  value = 0;
}
