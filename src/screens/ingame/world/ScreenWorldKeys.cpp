// The world screen's hot keys: the key map's bindings, the fixed keys, the keyboard scroll and zoom, dialogs and cut-scenes.
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/DialogFile.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/ButtonData.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/MultiplayerSession.h"
#include "net/messages/NetMessageQueue.h"
#include "net/messages/PendingMessages.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuKeyboard.h"
#include "ui/WorldGuiSeam.h"

namespace {

// Goes out as a trigger number, once per selected creature for each world key press. OnKeyDown
// narrows it to int16_t, so it must stay within that range.
constexpr int32_t kHotKeyTrigger = 33;
constexpr int32_t kSkipCutsceneTrigger = 235;
constexpr int32_t kCheatPermission = 6;
constexpr float kZoomStep = 0.05f;
// ZoomBy's own bounds, applied after the viewport's. At zoom 1.38 a step of +0.05 gives 1.43,
// which is brought back to 1.4.
constexpr float kZoomMin = 0.5f, kZoomMax = 1.4f;
// Stored as the bar's selected type when Escape cancels targeting or leaves a sub-panel. It must
// not equal the type of a real button.
constexpr int32_t kNoButtonType = 100;
// The effect a bar sub-panel leaves on the selected creature while it is
// open; Escape out of the sub-panel removes it.
constexpr uint32_t kOpcodeSubPanelEffect = 280;
// The keypad digits' entries of the key table (keypad 1 to 9).
constexpr int32_t kFirstKeypadEntry = 49, kLastKeypadEntry = 57;

// The values double as binding offsets: RunBindingDown and OnKeyUp pass id - 34 as the scroll key,
// so binding 36 is kDown. Reordering them would turn the bound keys.
enum ScrollKey : int32_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

bool CutsceneMode(int32_t mode) { return mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2; }

// Takes ownership of the message. With no queue the message is destroyed here and nothing is sent,
// so callers need no check of their own.
void Post(std::unique_ptr<CNetMessage> message) {
  if (CNetMessageQueue* q = vortan::CurrentGameServices().queue) q->Add(std::move(message));
}

bool InSession() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The scroll key of an arrow key, keypad 2/4/6/8 or bindings 34..37; -1.
int32_t ArrowScrollKey(int32_t key) {
  switch (key) {
    case SDLK_UP: case SDLK_KP_8: return kUp;
    case SDLK_RIGHT: case SDLK_KP_6: return kRight;
    case SDLK_DOWN: case SDLK_KP_2: return kDown;
    case SDLK_LEFT: case SDLK_KP_4: return kLeft;
    default: return -1;
  }
}

// The direction a diagonal keypad digit sets (1, 3, 7, 9); 0 for others.
int32_t KeypadDiagonal(int32_t key) {
  switch (key) {
    case SDLK_KP_1: return 6;
    case SDLK_KP_3: return 4;
    case SDLK_KP_7: return 8;
    case SDLK_KP_9: return 2;
    default: return 0;
  }
}

// Relies on SDL numbering keypad 1 to 9 in sequence. Keypad 0 also yields 0, the same as a key
// that is no digit, so OnKeyUp tests for it separately.
int32_t KeypadDigit(int32_t key) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return key - SDLK_KP_1 + 1;
  return 0;
}

// Mode 1 collects points and mode 2 collects objects; SelectPortraitKey turns a portrait key into
// the matching kind of target.
bool TargetingInputMode(const CMerGame& game) { return game.m_nInputMode == 1 || game.m_nInputMode == 2; }

// The vectors are compared element by element, so the same creatures selected in another order do
// not count as equal.
bool SelectionIs(const CMerGame& game, const std::vector<int32_t>& ids) { return game.m_selectionGroup.GetIdArray() == ids; }

}  // namespace

// Directions run clockwise: 0 is still, 1 up, 2 up-right, 3 right, 4 down-right, 5 down, 6
// down-left, 7 left, 8 up-left. A press merges with what is held: up while moving right (3) gives
// 2. A pair with no merge, such as down while moving up, leaves d as it is, so a repeated press
// does no harm.
int32_t CScreenWorld::ScrollPress(int32_t d, int32_t key) {
  switch (key) {
    case kUp: return d == 0 ? 1 : d == 3 ? 2 : d == 7 ? 8 : d;
    case kRight: return d == 0 ? 3 : d == 1 ? 2 : d == 5 ? 4 : d;
    case kDown: return d == 0 ? 5 : d == 3 ? 4 : d == 7 ? 6 : d;
    case kLeft: return d == 0 ? 7 : d == 1 ? 8 : d == 5 ? 6 : d;
    default: return d;
  }
}

// The inverse of ScrollPress: it takes one key's part out of the direction and keeps the rest.
// Releasing up from 2 (up-right) leaves 3 (right). A key that has no part in d changes nothing.
int32_t CScreenWorld::ScrollRelease(int32_t d, int32_t key) {
  switch (key) {
    case kUp: return d == 1 ? 0 : d == 8 ? 7 : d == 2 ? 3 : d;
    case kRight: return d == 3 ? 0 : d == 2 ? 1 : d == 4 ? 5 : d;
    case kDown: return d == 5 ? 0 : d == 6 ? 7 : d == 4 ? 3 : d;
    case kLeft: return d == 7 ? 0 : d == 6 ? 5 : d == 8 ? 1 : d;
    default: return d;
  }
}

// Returns the binding id, which is the slot index plus one, so 0 can mean no binding. Slot 26 is
// therefore id 27. The Ctrl state must match exactly, and the lowest slot wins when two hold the
// same key.
int32_t CScreenWorld::FindBinding(const CKeyBindingTable& map, int32_t key, bool ctrl) {
  for (int32_t i = 0; i < CKeyBindingTable::kSlots; ++i)
    if (map.keys[i] == key && map.second[i] == (ctrl ? 1 : 0)) return i + 1;
  return 0;
}

// Repeat is switched off for the keypad digits only, but the repeat count of every key is cleared,
// so that a key held across the change does not carry its old count along. EnableKeyBindings
// mirrors this and must cover the same entries.
void CScreenWorld::DisableKeyBindings() {
  m_bKeyBindingsDisabled = true;
  for (int32_t i = kFirstKeypadEntry; i <= kLastKeypadEntry; ++i) m_keyTable[i].SetRepeat(0, 0);
  for (CKeyBinding& k : m_keyTable) k.m_nRepeatCount = 0;
}

void CScreenWorld::EnableKeyBindings() {
  m_bKeyBindingsDisabled = false;
  for (int32_t i = kFirstKeypadEntry; i <= kLastKeypadEntry; ++i) m_keyTable[i].SetRepeat(1, 1);
  for (CKeyBinding& k : m_keyTable) k.m_nRepeatCount = 0;
}

// The direction is kept in the visible area, not in the screen, so each area has its own. Without
// a visible area it reads as 0 and SetKeyboardScroll drops the value.
int32_t CScreenWorld::KeyboardScroll() const {
  const CMerGame* game = vortan::GetGame();
  const CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  return area != nullptr ? area->m_nKeyboardScroll : 0;
}

void CScreenWorld::SetKeyboardScroll(int32_t direction) {
  CMerGame* game = vortan::GetGame();
  if (CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr) area->m_nKeyboardScroll = direction;
}

// Acts only on a visible area whose viewport has zooming enabled. The view is recentred last, once
// the final zoom is known.
void CScreenWorld::ZoomBy(float step) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  if (view == nullptr || view->m_bZoomEnabled == 0) return;
  view->ChangeZoomBy(step);
  // The keys keep the zoom within their own bounds whatever the viewport's
  // limits allow.
  if (view->m_fZoom < kZoomMin) view->SetZoom(kZoomMin);
  if (view->m_fZoom > kZoomMax) view->SetZoom(kZoomMax);
  // Written straight to the field, so the keys' bounds hold even if SetZoom settled on another
  // value.
  if (view->m_fZoom < kZoomMin) view->m_fZoom = kZoomMin;
  if (view->m_fZoom > kZoomMax) view->m_fZoom = kZoomMax;
  view->KeepViewCentre();
}

// Handles the first count entries of m_pressedKeys in one of three ways: a cut-scene listens for
// Escape alone, dialogs and the death panel have a small set of keys, and the world tries debug
// keys, then bindings, then fixed keys. The interaction mode is read once, so every key of the
// call is handled under the same mode.
void CScreenWorld::OnKeyDown(int32_t count) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // The count is held to the size of the key array, since the loops below index m_pressedKeys with
  // it.
  if (count < 0) count = 0;
  if (count > kScreenKeymapSize) count = kScreenKeymapSize;
  bool barShown = IsMenuOnStack("WORLD_ACTIONBAR");
  const int32_t mode = game->m_nInteractionMode;

  if (CutsceneMode(mode)) {
    bool escape = false;
    for (int32_t i = 0; i < count; ++i) escape = escape || m_pressedKeys[i] == SDLK_ESCAPE;
    // Escape ends the scene only if it is marked breakable. The skip trigger is queued ahead of
    // the message that ends cut-scene mode, both in the name of the area's script runner, or -1
    // without an area.
    if (game->m_bCutsceneBreakable != 0 && escape) {
      CGameArea* area = game->GetVisibleArea();
      const int32_t runner = area != nullptr ? area->m_nScriptRunner : -1;
      Record("SkipCutscene", runner);
      Post(std::make_unique<CNetMessageAddTrigger>(runner, runner, int16_t(kSkipCutsceneTrigger), 0, 0));
      Post(std::make_unique<CNetMessageCutsceneMode>(uint8_t(0), runner, runner));
      if (area != nullptr && area->m_pViewport != nullptr) area->m_pViewport->EnableZoom(true);
    }
    // Runs whether or not the scene was skipped, so a scroll begun before the scene does not go on
    // during it.
    SetKeyboardScroll(0);
    return;
  }

  // The world takes keys when bit 0 or bit 0x800 is set. The dialog mode 0x502 has neither (0x502
  // & 1 and 0x502 & 0x800 are both 0), so it comes in here.
  if ((mode & 1) == 0 && (mode & 0x800) == 0) {
    // Dialogs and the death panel.
    barShown = vortan::world::EvaluateNumber("(getDialogButtonEnabled ~= nil and getDialogButtonEnabled()) and 1 or 0") != 0;
    // From here barShown no longer speaks of the action bar: it holds the script's answer on
    // whether the dialog button is enabled. If so, the confirm keys step the dialog; if not,
    // digits choose a reply.
    for (int32_t i = 0; i < count; ++i) {
      const int32_t key = m_pressedKeys[i];
      if (key == SDLK_TAB) continue;
      if (key == SDLK_PRINTSCREEN) {
        vortan::RequestScreenshot();
        continue;
      }
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE) && barShown) {
        StepDialog();
        continue;
      }
      // Slot 26 is binding 27, the chat key that RunBindingDown serves in the world. The test for
      // 0 keeps an empty key from matching an empty slot.
      if (key != 0 && key == game->m_keyBindings.keys[26]) {
        vortan::ui::FocusMenuItemByName("mpChatWorldArea");
        continue;
      }
      // Top-row and keypad digits count alike, giving 1 to 9, or 0 for other keys.
      int32_t n = key >= SDLK_1 && key <= SDLK_9 ? key - SDLK_1 + 1 : KeypadDigit(key);
      if (n != 0 && m_bInControlOfDialog != 0 && m_bDialogOpen != 0 && !barShown) {
        CDialogSession* session = vortan::RunningDialogSession();
        const CDialogState* state = session != nullptr ? session->CurrentState() : nullptr;
        if (state == nullptr) continue;
        // The digit is compared with the reply's own number, but the click takes its index in the
        // list. If reply number 2 sits at index 3, key 2 sends 3. Null entries are passed over yet
        // still count in the index.
        for (size_t t = 0; t < state->m_transitions.size(); ++t)
          if (state->m_transitions[t] && state->m_transitions[t]->m_nReplyNumber == n) {
            OnDialogReplyClick(int32_t(t));
            break;
          }
      }
    }
    return;
  }

  for (int32_t i = 0; i < count; ++i) {
    const int32_t key = m_pressedKeys[i];
    // Each selected creature's scripts hear of the key before it is acted on, whatever it then
    // does. Clearing bit 0x20 turns SDL's lower-case letter codes into capitals: 'a' (0x61)
    // becomes 'A' (0x41).
    for (int32_t id : game->m_selectionGroup.GetIdArray())
      Post(std::make_unique<CNetMessageAddTrigger>(id, id, int16_t(kHotKeyTrigger), key & ~0x20, 0));
    if (m_bCheatKeysEnabled == 0 && game->m_options.m_bDebugMode != 0) m_bCheatKeysEnabled = 1;
    // Must follow the debug-mode line above, which may just have switched the cheat keys on. In a
    // session they stay on only if the local player has a slot and that slot holds the permission;
    // this is checked again for each key.
    if (InSession() && m_bCheatKeysEnabled != 0) {
      const CMultiplayerSession* session = vortan::CurrentGameServices().session;
      const int32_t slot = session != nullptr ? session->FindPlayerSlot(vortan::LocalPlayerId(vortan::CurrentGameServices()), false) : -1;
      if (slot < 0 || !game->m_sessionSettings.GetPermission(slot, kCheatPermission)) m_bCheatKeysEnabled = 0;
    }
    const bool ctrl = GetCtrlKeyState();
    // With cheat keys on, every Ctrl combination ends at OnDebugKey, so bindings that need Ctrl
    // are out of reach.
    if (m_bCheatKeysEnabled != 0 && ctrl) {
      OnDebugKey(key);
      continue;
    }
    const int32_t id = key != 0 ? FindBinding(game->m_keyBindings, key, ctrl) : 0;
    // A bound key never reaches the fixed keys. RunBindingDown returns false for ids it has no
    // case for, and these are tried as abilities. Ids 24 to 26 and 29 to 31 are among them, as
    // OnKeyUp acts on those.
    if (id != 0) {
      if (!RunBindingDown(*game, id, barShown)) CastAbilityByName(*game, id);
      continue;
    }
    RunFixedKeyDown(*game, key, barShown);
  }
}

// Returns true when the id belongs to this method, even if nothing could be done, for example
// because the bar is hidden. Returning false would send the id on to CastAbilityByName, which is
// why the results of press are discarded with ", true".
bool CScreenWorld::RunBindingDown(CMerGame& game, int32_t id, bool barShown) {
  CMerButtonArray* bar = game.m_buttonArray.get();
  const bool shift = GetShiftKeyState();
  // Finds the button by type, not position, and reports whether the bar had one to press.
  auto press = [&](int32_t type) -> bool {
    if (!barShown || bar == nullptr) return false;
    const int32_t index = bar->FindButtonOfType(type);
    if (index < 0) return false;
    bar->OnLButtonPressed(index);
    return true;
  };
  auto pressShift = [&](int32_t type) {
    if (!barShown || bar == nullptr) return;
    const int32_t index = bar->FindButtonOfType(type);
    if (index < 0) return;
    if (shift)
      bar->OnRButtonPressed(index);
    else
      bar->OnLButtonPressed(index);
  };
  // Each table is indexed by the id less the first id of its range: id 8 opens panel kPanels[7] =
  // 7, the one Escape opens, and id 17 presses button type 11. A table's length must match its
  // range of ids below.
  static constexpr int32_t kPanels[9] = {3, 4, 0, 2, 1, 5, 6, 7, 8};
  static constexpr int32_t kPress10[6] = {7, 13, 2, 3, 14, 5};
  static constexpr int32_t kPress17[5] = {11, 4, 15, 8, 10};
  if (id >= 1 && id <= 9) {
    // Binding 9 works only in a session; elsewhere the key is used up without effect.
    if (id == 9 && !InSession()) return true;
    OnLeftPanelButtonClick(kPanels[id - 1]);
    return true;
  }
  if (id >= 10 && id <= 15) return press(kPress10[id - 10]), true;
  if (id == 16) {
    if (!barShown || bar == nullptr) return true;
    // Type 12 is pressed if the bar shows it. Otherwise type 10 is pressed and 12 is looked for
    // again, which succeeds only if that press changed the bar's buttons. With neither present the
    // bar is rebuilt for the selection.
    if (press(12)) return true;
    if (press(10)) {
      press(12);
      return true;
    }
    game.UpdateActionBarForSelection();
    return true;
  }
  if (id >= 17 && id <= 21) return press(kPress17[id - 17]), true;
  if (id == 22 || id == 23) {
    // The weapon change is tied to button type 27 being on the bar, so it does nothing in bar
    // states without that button.
    if (!barShown || bar == nullptr || bar->FindButtonOfType(27) < 0) return true;
    if (CGameSprite* c = vortan::ResolveCreature(game.m_selectionGroup.GetFirstId())) {
      if (id == 22)
        c->SelectBestMeleeWeapon();
      else
        c->SelectRangedWeapon();
    }
    return true;
  }
  if (id == 27) {
    vortan::ui::FocusMenuItemByName("mpChatWorldArea");
    return true;
  }
  if (id == 28) {
    CGameArea* area = game.GetVisibleArea();
    if (area == nullptr) return true;
    char line[96];
    std::snprintf(line, sizeof line, "Mouse Position: x=%d, y=%d  ", area->m_mouseWorld.x, area->m_mouseWorld.y);
    std::string text = std::string(line) + " Area: " + area->m_resRef.ToString().GetString();
    DisplayTextColored(CString(""), CString(text.c_str()), kWhite, kWhite);
    return true;
  }
  if (id == 32) {
    OnRestButtonClick();
    return true;
  }
  if (id == 33) {
    // Asks for the toggle only while the game runs, so this key pauses but never resumes. Space
    // toggles both ways.
    if (!m_bPaused) TogglePauseGame(1, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1, 0);
    return true;
  }
  if (id >= 34 && id <= 37) {
    SetKeyboardScroll(ScrollPress(KeyboardScroll(), id - 34));
    return true;
  }
  if (id == 38 || id == 39) {
    ZoomBy(id == 38 ? -kZoomStep : kZoomStep);
    return true;
  }
  if (id == 40) {
    // The menu stack decides which way to go, and the script's button state is then set to match.
    if (IsMenuOnStack("WORLD_QUICKLOOT")) {
      PopMenuByName("WORLD_QUICKLOOT");
      vortan::world::SetGlobalNumber("groundItemsButtonToggle", 0);
    } else {
      StartGroundItems();
      vortan::world::SetGlobalNumber("groundItemsButtonToggle", 1);
    }
    return true;
  }
  // The four ranges map in order onto button types: 41 to 43 onto 24 to 26, 44 to 47 onto 27 to
  // 30, 48 to 50 onto 21 to 23, and 51 to 55 onto 16 to 20. Shift makes it a right press.
  if (id >= 41 && id <= 43) return pressShift(24 + id - 41), true;
  if (id >= 44 && id <= 47) return pressShift(27 + id - 44), true;
  if (id >= 48 && id <= 50) return pressShift(21 + id - 48), true;
  if (id >= 51 && id <= 55) return pressShift(16 + id - 51), true;
  if (id >= 56 && id <= 61) {
    SelectPortraitKey(game, id - 56);
    return true;
  }
  // Pairs of portraits: 62 takes portraits 0 and 1, 63 takes 2 and 3, 64 takes 4 and 5. The next
  // two ids take threes, starting at 0 and 3.
  if (id >= 62 && id <= 64) {
    SelectPortraitRun(game, (id - 62) * 2, 2);
    return true;
  }
  if (id == 65 || id == 66) {
    SelectPortraitRun(game, (id - 65) * 3, 3);
    return true;
  }
  if (id == 67) {
    // Must be read before SelectAll fills the selection. The view moves to the leader only if
    // nobody was selected.
    const bool none = game.m_selectionGroup.GetCount() == 0;
    game.SelectAll(true);
    if (none) game.CenterOnGroupLeader();
    return true;
  }
  return false;
}

// One key has three uses: while targeting, the member becomes the target; if the member alone is
// already selected, the view centres on them; otherwise they are selected.
void CScreenWorld::SelectPortraitKey(CMerGame& game, int32_t portrait) {
  const int32_t id = game.GetPartyMemberId(portrait);
  if (id == -1) return;
  CGameSprite* member = vortan::ResolveCreature(id);
  if (member == nullptr) return;
  if (TargetingInputMode(game)) {
    // The null test matters when there is no visible area: two null pointers would otherwise
    // compare equal and pass as the same area.
    if (member->m_pArea == nullptr || member->m_pArea != game.GetVisibleArea()) return;
    if (game.m_nInputMode == 1)
      game.AddTargetPoint(member->m_pos.x, member->m_pos.y);
    else
      game.AddTargetObject(id);
    return;
  }
  if (SelectionIs(game, {id})) {
    game.CenterOnCharacter(uint16_t(portrait));
    return;
  }
  // Ctrl or Shift adds to the selection instead of replacing it.
  if (!GetCtrlKeyState() && !GetShiftKeyState()) game.UnselectAll();
  game.SelectCharacter(id, true);
  game.UpdateActionBarForSelection();
}

// Selects up to count members from portrait first on, leaving out empty places. A second press,
// when exactly this run is selected in this order, centres on its first portrait.
void CScreenWorld::SelectPortraitRun(CMerGame& game, int32_t first, int32_t count) {
  if (first >= game.m_nPartySize) return;
  std::vector<int32_t> run;
  for (int32_t p = first; p < first + count; ++p) {
    const int32_t id = game.GetPartyMemberId(p);
    if (id != -1) run.push_back(id);
  }
  if (run.empty()) return;
  if (SelectionIs(game, run)) {
    game.CenterOnCharacter(uint16_t(first));
    return;
  }
  if (!GetCtrlKeyState() && !GetShiftKeyState()) game.UnselectAll();
  for (size_t i = 0; i < run.size(); ++i)
    if (!game.m_selectionGroup.IsMember(run[i])) game.SelectCharacter(run[i], i == 0);
  game.UpdateActionBarForSelection();
}

// Reached for bindings without an action of their own. The script gives the id's name as a string
// reference, and the first selected creature's abilities are matched by displayed text, so entries
// with different references but the same wording match too.
void CScreenWorld::CastAbilityByName(CMerGame& game, int32_t id) {
  const int32_t first = game.m_selectionGroup.GetFirstId();
  CGameSprite* c = first != -1 ? vortan::ResolveCreature(first) : nullptr;
  if (c == nullptr) return;
  std::unique_ptr<std::vector<CButtonData>> list = c->GetSpellButtonList(2, false);
  if (!list || list->empty()) return;
  const int32_t strref = int32_t(vortan::world::EvaluateNumber("findKeyNameById(" + std::to_string(id) + ") or -1"));
  const CString wanted = GetStrrefText(uint32_t(strref));
  const std::string name = wanted.GetString() != nullptr ? wanted.GetString() : "";
  if (name.empty()) return;
  for (const CButtonData& entry : *list) {
    const CString text = GetStrrefText(uint32_t(entry.m_name));
    if (text.GetString() == nullptr || name != text.GetString()) continue;
    c->SetModalState(0, true);
    // As a click on the entry in the bar's cast-spell list: cast at once.
    c->UseSpellButton(entry, false);
  }
}

// Runs only for keys without a binding, so a player who binds one of these keys replaces its fixed
// action.
void CScreenWorld::RunFixedKeyDown(CMerGame& game, int32_t key, bool barShown) {
  CMerButtonArray* bar = game.m_buttonArray.get();
  switch (key) {
    case SDLK_ESCAPE: {
      const bool panelOpen = m_bContainerOpen != 0 || m_bCheatConsoleOpen != 0 || m_bPickPartyOpen != 0 ||
                             m_bDeathPanelOpen != 0;
      // Escape undoes the innermost thing first: targeting, then an open bar sub-panel (the state
      // differs from the previous one), and only then does it open panel 7. With text being edited
      // and no panel open it does nothing here.
      if (!panelOpen && !vortan::ui::IsTextEditFocused()) {
        if (TargetingInputMode(game)) {
          game.SetInputMode(0, 0);
          if (bar != nullptr) {
            bar->m_nSelectedButtonType = kNoButtonType;
            bar->RefreshState();
          }
          game.m_nCursorOverride = 4;
        } else if (bar == nullptr || bar->m_nState == bar->m_nPreviousState) {
          OnLeftPanelButtonClick(7);
        } else {
          bar->m_nSelectedButtonType = kNoButtonType;
          bar->RestorePreviousState();
          // What the closed sub-panel put on the creature goes with it.
          if (CGameSprite* c = vortan::ResolveCreature(game.m_selectionGroup.GetFirstId())) {
            // The effect may sit in either list, so both are cleared before the creature is marked
            // for a refresh.
            c->TimedEffectList().RemoveByOpcode(*c, kOpcodeSubPanelEffect);
            c->EquippedEffects().RemoveByOpcode(*c, kOpcodeSubPanelEffect);
            c->m_bRefreshPending = 1;
          }
        }
      } else if (panelOpen) {
        if (m_bCheatConsoleOpen != 0) ToggleCheatConsole();
        if (m_bDialogOpen != 0) StepDialog();
      }
      return;
    }
    case SDLK_RETURN:
      if (m_bDialogOpen != 0) {
        StepDialog();
      } else if (InSession()) {
        vortan::world::SetGlobalNumber("showMpChat", 1);
        vortan::ui::FocusMenuItemByName("mpChatEdit");
      }
      return;
    case SDLK_TAB: {
      CGameArea* area = game.GetVisibleArea();
      if (area != nullptr) {
        int32_t mx = 0, my = 0;
        vortan::GetAppHost().LastMousePosition(mx, my);
        const CRect view = GetViewRect();
        const bool inside = mx >= view.left && mx < view.right && my >= view.top && my < view.bottom;
        // The highlight starts only with the pointer inside the view, off the menus and over no
        // object. OnKeyUp ends it when Tab is released.
        if (area->m_nHoveredObject == -1 && inside && !::IsPointOverMenuItem(mx, my)) {
          m_bHighlightHeld = 1;
          vortan::world::SetGlobalNumber("highlightButtonToggle", 1);
        }
        // The hover time jumps to the full tooltip delay, as though the pointer had already rested
        // that long.
        area->m_nHoverTime = game.m_options.m_nTooltipDelay;
      }
      return;
    }
    case SDLK_SPACE:
      // Ctrl opens the console only with cheats or debug mode on; otherwise Ctrl+Space pauses like
      // plain Space. While the cheat keys are on, OnKeyDown sends Ctrl+Space to OnDebugKey before
      // it gets here.
      if ((game.m_options.m_bCheatsEnabled == 0 && game.m_options.m_bDebugMode == 0) || !GetCtrlKeyState())
        TogglePauseGame(1, 1, vortan::LocalPlayerId(vortan::CurrentGameServices()), 1, 0);
      else
        ToggleCheatConsole();
      return;
    case SDLK_PRINTSCREEN:
      vortan::RequestScreenshot();
      return;
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    if (!barShown || bar == nullptr || (SDL_GetModState() & KMOD_ALT) != 0) return;
    // The function keys go by position on the bar, F1 being 0 and F12 being 11, unlike the
    // bindings, which look for a type.
    const int32_t index = key - SDLK_F1;
    if (GetShiftKeyState())
      bar->OnRButtonPressed(index);
    else
      bar->OnLButtonPressed(index);
    return;
  }
  const int32_t scroll = ArrowScrollKey(key);
  if (scroll >= 0) {
    SetKeyboardScroll(ScrollPress(KeyboardScroll(), scroll));
    return;
  }
  // A diagonal replaces the direction outright instead of merging: keypad 9 sets 2 whatever was
  // held.
  if (const int32_t diagonal = KeypadDiagonal(key)) SetKeyboardScroll(diagonal);
}

void CScreenWorld::QuickLoad(CMerGame& game) {
  const CString slot = game.GetSaveSlotName(game.m_bExpansion != 0 ? 4 : 1, 0);
  const char* name = slot.GetString();
  if (name == nullptr || *name == '\0') return;
  if (InSession()) {
    // Checked before any screen is changed, so an empty slot leaves the player in the world.
    if (!game.SaveFolderHasGame(slot, 0)) {
      vortan::LogInfo("Quick load: no game in %s", name);
      return;
    }
    // The session's load runs through the options and load screens, one
    // frame between the steps, so that every machine hears of it as of a
    // load chosen there.
    const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
    vortan::ScreenHost* host = vortan::GetScreenHost();
    OnLeftPanelButtonClick(7);
    if (host != nullptr) host->TickFrame();
    if (links.options != nullptr) links.options->LoadGame();
    if (host != nullptr) host->TickFrame();
    if (links.load != nullptr) links.load->LoadSelectedGame(slot);
    if (host != nullptr) host->TickFrame();
    return;
  }
  // LoadSavedGame is not handed the slot; the name goes in through m_saveName. The old name is
  // kept so that a refused load can put it back.
  const CString previous = game.m_saveName;
  game.m_saveName = slot;
  // The game checks the save before it tears the running game down, so a
  // slot without a game, or a damaged one, leaves the world as it is.
  const CMerGame::LoadResult result = game.LoadSavedGame(1, 0);
  if (result == CMerGame::LoadResult::kNoSave || result == CMerGame::LoadResult::kDamaged) {
    game.m_saveName = previous;
    if (result == CMerGame::LoadResult::kNoSave) {
      vortan::LogInfo("Quick load: no game in %s", name);
    } else {
      vortan::world::ShowPopupInfo(CMerGame::kLoadFailedText);
    }
    return;
  }
  if (result == CMerGame::LoadResult::kFailed) {
    // The world went with the failed load: the player picks another save.
    const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
    if (links.load != nullptr) {
      links.load->StartLoad(2);
      if (vortan::ScreenHost* host = vortan::GetScreenHost()) host->SelectEngine(links.load);
    }
    vortan::world::ShowPopupInfo(CMerGame::kLoadFailedText);
    return;
  }
  vortan::ScreenHost* host = vortan::GetScreenHost();
  // After a successful load the world is made the active screen, unless it already is.
  if (host != nullptr && host->ActiveEngine() != this) SwitchToEngine(this);
}

// Takes a released key's part out of the scroll and runs the bindings that act on release. Unlike
// OnKeyDown, it looks at the fixed scroll keys before the bindings.
void CScreenWorld::OnKeyUp(int32_t count) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (count < 0) count = 0;
  if (count > kScreenKeymapSize) count = kScreenKeymapSize;
  const int32_t mode = game->m_nInteractionMode;
  if (CutsceneMode(mode)) {
    SetKeyboardScroll(0);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == SDLK_TAB) {
      m_bHighlightHeld = 0;
      vortan::world::SetGlobalNumber("highlightButtonToggle", 0);
      continue;
    }
    const int32_t scroll = ArrowScrollKey(key);
    if (scroll >= 0) {
      SetKeyboardScroll(ScrollRelease(KeyboardScroll(), scroll));
      continue;
    }
    if (const int32_t diagonal = KeypadDiagonal(key)) {
      // Stops only if this diagonal is still the current direction; a later key may have set
      // another, which must go on.
      if (KeyboardScroll() == diagonal) SetKeyboardScroll(0);
      continue;
    }
    // Keypad 5 and 0 are all that is left of the keypad digits here; they end without a look at
    // the bindings.
    if (KeypadDigit(key) != 0 || key == SDLK_KP_0) continue;
    const bool ctrl = GetCtrlKeyState();
    const int32_t id = key != 0 ? FindBinding(game->m_keyBindings, key, ctrl) : 0;
    // With cheat keys on, a Ctrl press went to OnDebugKey and started no scroll, so its release is
    // not taken as the end of one.
    if (id >= 34 && id <= 37 && ((mode & 1) != 0 || (mode & 0x800) != 0) && (m_bCheatKeysEnabled == 0 || !ctrl)) {
      SetKeyboardScroll(ScrollRelease(KeyboardScroll(), id - 34));
      continue;
    }
    if ((mode != CMerGame::kModeNormal && mode != CMerGame::kModePickParty) || m_bCheatConsoleOpen != 0) continue;
    const bool editFocused = vortan::ui::IsTextEditFocused();
    const bool free = m_bDeathPanelOpen == 0 && !editFocused;
    // Quick load and quick save are barred by the death panel or a focused text field, but the
    // open party picker lifts both bars. An open container blocks only the interface keys further
    // down.
    if (free || m_bPickPartyOpen != 0) {
      if (id == 24) {
        QuickLoad(*game);
        continue;
      }
      if (id == 29) {
        OnQuickSaveButtonClick(false);
        continue;
      }
    }
    if (m_bContainerOpen == 0 && (m_bPickPartyOpen != 0 || free)) {
      switch (id) {
        case 25:
          if (vortan::IsWorldGuiHidden())
            UnhideInterface();
          else
            HideInterface();
          // Cleared whether the interface was just shown or hidden, so no earlier request outlives
          // the player's own choice.
          m_nInterfaceRequests = 0;
          break;
        case 26: vortan::world::CallGlobal("toggleSidebar", "RIGHT"); break;
        case 30: game->ToggleAI(); break;
        case 31: vortan::world::CallGlobal("toggleSidebar", "LEFT"); break;
        default: break;
      }
    }
  }
}
