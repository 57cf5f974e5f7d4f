// The options pages' access to the options record by (group, id), with the side effects of a change.
#include <lua.hpp>

#include <cstring>

#include "area/GameArea.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"

namespace {

using vortan::OptionSliderPosition;
using vortan::OptionSliderValue;

// Compiles and runs one Lua statement under the chunk name ChangeOptionValue. Mode "t" accepts
// source text only and refuses precompiled chunks. A compile or run error is logged and goes no
// further, and without a Lua state the call does nothing.
void RunStatement(const char* statement) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  int top = lua_gettop(L);
  if (luaL_loadbufferx(L, statement, strlen(statement), "=ChangeOptionValue", "t") != LUA_OK ||
      lua_pcall(L, 0, 0, 0) != LUA_OK) {
    // lua_tostring gives null when the error value is neither a string nor a number, so the log
    // call needs the fallback text.
    const char* message = lua_tostring(L, -1);
    vortan::LogError("ChangeOptionValue: %s", message != nullptr ? message : "(error)");
  }
  // Going back to the saved top drops the error value a failed load or call left, so repeated
  // option changes do not grow the stack.
  lua_settop(L, top);
}

void ApplyVolumes() {
  if (CMerGame* game = vortan::GetGame()) game->ApplyMixerVolumes();
}

// Hands the host the width and height the video object already holds. The size itself does not
// change here; it is applied again after the window mode or the interface scale changed.
void ReapplyWindowSize() {
  if (const CVideo* video = vortan::ProcessVideo()) vortan::GetAppHost().SetWindowSize(video->m_nWidth, video->m_nHeight);
}

// With no game object this is false, so the difficulty and story mode changes it guards go ahead
// when no game exists.
bool IsClientMachine() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->IsClient();
}

CGameArea* VisibleArea() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// 112 has no case of its own and shares position 2 with every zoom not listed. A stored 110 shows
// at position 2, and writing that position back stores 112.
int32_t ZoomPosition(int32_t zoom) {
  switch (zoom) {
    case 75: return 0;
    case 100: return 1;
    case 125: return 3;
    case 150: return 4;
    case 175: return 5;
    case 200: return 6;
    default: return 2;
  }
}

int32_t ZoomFromPosition(int32_t position) {
  switch (position) {
    case 0: return 75;
    case 2: return 112;
    case 3: return 125;
    case 4: return 150;
    case 5: return 175;
    case 6: return 200;
    default: return 100;
  }
}

// The effect feedback bits of group 9 ids 10..15.
constexpr int32_t kEffectTextBits[6] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x10};

// The auto-pause reasons of group 10.
struct AutoPauseBit {
  int32_t id;
  int32_t bit;
};
constexpr AutoPauseBit kAutoPause[] = {{1, 0x004}, {2, 0x008},  {3, 0x010},  {4, 0x002},  {5, 0x001},
                                       {13, 0x020}, {25, 0x040}, {26, 0x080}, {31, 0x200}, {34, 0x400}};

// Returns 0 for an id that is not in the table. No entry has a zero bit, so both callers can take
// 0 to mean that the id is no auto-pause reason.
int32_t AutoPauseBitOf(int32_t id) {
  for (const AutoPauseBit& b : kAutoPause)
    if (b.id == id) return b.bit;
  return 0;
}

// Slider positions of the scroll speeds: 18..150 over 40 positions.
int32_t ScrollPosition(int64_t speed) { return int32_t((speed - 18) * 39 / 132); }
// Position 0 stores 1 * 132 / 40 + 18 = 21 and position 39 stores 150. Position 20 stores 87,
// which ScrollPosition shows as 69 * 39 / 132 = 20 again. The 64-bit parameter keeps the product
// from overflowing.
int32_t ScrollFromPosition(int64_t position) { return int32_t((position + 1) * 132 / 40 + 18); }

}  // namespace

// Gives the value a control shows, which is not always the stored one: sliders come back as
// positions and some levels less one. An id or group without a case returns the id itself, so the
// result alone does not tell an unknown option from a known one.
int32_t CGameOptions::GetOptionValue(int32_t id, int32_t group) {
  switch (group) {
    case 6:
      switch (id) {
        // Asks the window itself and not a stored field, the same state ChangeOptionValue compares
        // with before it switches.
        case 9: return vortan::GetAppHost().IsWindowFullscreen() ? 1 : 0;
        case 13: return m_bHardwareMouseCursor;
        case 14: return m_bScaleUI;
        case 15: return m_bUseSpriteOutlines;
        case 22: return ZoomPosition(m_nFontZoom);
        // The conversion cuts off the fraction: a blur of 0.55 shows as 5.
        case 23: return int32_t(m_fSpriteBlur * 10.0f);
        case 36: return m_bZoomLock;
        case 52: return m_bAlwaysDither;
        case 53: return m_bShowCharacterHP;
        case 65: return m_nCombatUI;
        case 66: return m_bGreyscaleOnPause;
        case 67: return m_bUseCharacterHighlights;
        case 68: return m_bAlternateBackend;
        case 69: return m_bShowBlackSpace;
        case 70: return m_bNearestNeighbourScaling;
        default: return id;
      }
    case 7:
      switch (id) {
        case 1: return OptionSliderPosition(m_nVolumeAmbients);
        case 2: return OptionSliderPosition(m_nVolumeSFX);
        // Reading the voice or the music volume also applies the mixer volumes, so these two reads
        // have a side effect that the other volume reads lack.
        case 3: ApplyVolumes(); return OptionSliderPosition(m_nVolumeVoices);
        case 4: ApplyVolumes(); return OptionSliderPosition(m_nVolumeMusic);
        case 5: return m_displayVerbalText;
        case 6: return int32_t(m_nAttackSounds);
        case 7: return m_soundFootStepsOn;
        // Ids 8, 9 and 10 are three buttons over one field holding 3, 2 or 1, so at most one of
        // them reads as 1. Ids 58 to 60 do the same for the selection sounds.
        case 8: return m_nCommandSoundsFrequency == 3 ? 1 : 0;
        case 9: return m_nCommandSoundsFrequency == 2 ? 1 : 0;
        case 10: return m_nCommandSoundsFrequency == 1 ? 1 : 0;
        case 22: return OptionSliderPosition(m_nVolumeMovie);
        case 58: return m_nSelectionSoundsFrequency == 3 ? 1 : 0;
        case 59: return m_nSelectionSoundsFrequency == 2 ? 1 : 0;
        case 60: return m_nSelectionSoundsFrequency == 1 ? 1 : 0;
        default: return id;
      }
    case 8:
      switch (id) {
        case 1: {
          // Adding one for a delay above zero makes up for the fraction lost in both directions.
          // Delay 50 gives 19 + 1 = 20, and position 20 writes 20 * 99 / 39 = 50 back. Delay 99
          // would give 40 and is held at 39.
          int32_t p = int32_t(int64_t(m_nTooltipDelay) * 39 / 99);
          if (m_nTooltipDelay != 0) ++p;
          return p > 39 ? 39 : p;
        }
        case 2: return ScrollPosition(m_scrollSpeed);
        case 3: return ScrollPosition(m_nKeyBoardScrollAmount);
        // The stored level starts one above the position, so level 1 shows at 0. Group 9 offers
        // the same two fields under the same ids.
        case 8: return m_guiFeedBackLevel - 1;
        case 9: return m_nLocatorFeedbackLevel - 1;
        case 12: return GetDifficulty(true) - 1;
        case 19: return m_gore;
        case 42: return m_bInfravision;
        case 47: return m_bWeatherEnabled;
        case 50: return m_bRestHealParty;
        case 55: return m_bMaximumHP;
        case 57: return m_b3EThiefSneakAttack;
        case 59: return m_bNightmareMode;
        case 60: return m_bCloudSaves;
        case 62: return m_bNoDifficultyBasedXPBonus;
        case 64: return m_bSuppressExtraDifficultyDamage;
        case 65: return m_bStoryMode != 0 ? 1 : 0;
        case 66: return m_bRenderExploredMap != 0 ? 1 : 0;
        case 67: return m_bChatMenu;
        case 68: return m_bRangedWeaponSwitching;
        default: return id;
      }
    case 9:
      switch (id) {
        case 8: return m_guiFeedBackLevel - 1;
        case 9: return m_nLocatorFeedbackLevel - 1;
        case 10: case 11: case 12: case 13: case 14: case 15:
          // Returns the masked bit and not 1, so a set option may read as 32; test for nonzero.
          // The last two bits are not in rising order: id 14 takes 0x20 and id 15 takes 0x10.
          return m_nEffectTextLevel & kEffectTextBits[id - 10];
        case 38: return m_bColorCircles;
        case 41: return m_bOverConfirmEverything;
        case 43: return m_bDisableCosmeticAttacks;
        case 44: return m_bJournalPopups;
        case 45: return m_bClassicSelectionCircles;
        default: return id;
      }
    case 10:
      if (id == 37) return m_bAutoPauseCenter;
      // The result is the bit itself: id 25 reads as 64 when it is set and 0 when it is not.
      if (int32_t bit = AutoPauseBitOf(id)) return m_nAutoPauseState & bit;
      return id;
    default:
      return id;
  }
}

// Switches store the value folded to 0 or 1, while sliders and levels use it as passed. An id or
// group without a case changes nothing.
void CGameOptions::ChangeOptionValue(int32_t id, int32_t value, int32_t group) {
  const int32_t on = value != 0 ? 1 : 0;
  switch (group) {
    case 6:
      switch (id) {
        case 9:
          // SetWindowMode takes no target mode, so it is called only when the window is not yet in
          // the wanted one. The size is applied again in either case.
          if ((on != 0) != vortan::GetAppHost().IsWindowFullscreen()) vortan::GetAppHost().SetWindowMode();
          ReapplyWindowSize();
          return;
        case 13:
          m_bHardwareMouseCursor = on;
          // The video object holds its own byte copy of this flag, so both have to be written
          // together while it exists.
          if (CVideo* video = vortan::ProcessVideo()) video->m_bHardwareMouseCursor = uint8_t(on);
          return;
        case 14:
          m_bScaleUI = on;
          SetOptionString("Graphics", "Scale UI", on != 0 ? "1" : "0");
          // Comes after the field and the option string are written, so code that reads the scale
          // while the window is sized finds the new value.
          ReapplyWindowSize();
          return;
        case 15: m_bUseSpriteOutlines = on; return;
        case 22: m_nFontZoom = ZoomFromPosition(value); return;
        case 23:
          // Ten positions make a blur of 1.0: position 5 stores 0.5. The drawing code is handed
          // the amount as well, since it is set there by a call of its own.
          m_fSpriteBlur = float(value) * 0.1f;
          DrawSetSpriteBlurAmount(m_fSpriteBlur);
          return;
        case 36:
          m_bZoomLock = on;
          // Locking puts the visible area's zoom back to 1.0. Unlocking leaves the current zoom
          // alone, and without a visible area or viewport only the flag changes.
          if (on != 0) {
            CGameArea* area = VisibleArea();
            if (area != nullptr && area->m_pViewport != nullptr) area->m_pViewport->SetZoom(1.0f);
          }
          return;
        case 52: m_bAlwaysDither = on; return;
        case 53: m_bShowCharacterHP = on; return;
        case 65: m_nCombatUI = value; return;
        case 66: m_bGreyscaleOnPause = on; return;
        case 67: m_bUseCharacterHighlights = on; return;
        case 68: m_bAlternateBackend = on; return;
        case 69: {
          m_bShowBlackSpace = on;
          CMerGame* game = vortan::GetGame();
          CGameArea* area = VisibleArea();
          if (game != nullptr && game->m_nPartySize > 0 && area != nullptr && area->m_pViewport != nullptr) {
            int32_t x = 0, y = 0;
            // Reads the view position and sets the same one again, so that the viewport goes
            // through its placement with the new flag in force. The view does not jump, because
            // the point is unchanged.
            area->m_pViewport->GetViewPosition(x, y);
            area->m_pViewport->SetViewPosition(x, y, false);
          }
          return;
        }
        case 70:
          m_bNearestNeighbourScaling = on;
          vortan::SetNearestNeighbourScaling(on);
          return;
        default: return;
      }
    case 7:
      switch (id) {
        // The four mixer volumes are stored first and applied after, so the mixer gets the new
        // level at once. The movie volume, id 22, is only stored.
        case 1: m_nVolumeAmbients = OptionSliderValue(value); ApplyVolumes(); return;
        case 2: m_nVolumeSFX = OptionSliderValue(value); ApplyVolumes(); return;
        case 3: m_nVolumeVoices = OptionSliderValue(value); ApplyVolumes(); return;
        case 4: m_nVolumeMusic = OptionSliderValue(value); ApplyVolumes(); return;
        case 5: m_displayVerbalText = on; return;
        case 6: m_nAttackSounds = uint32_t(on); return;
        case 7: m_soundFootStepsOn = on; return;
        // The value is ignored for these buttons: the id alone chooses the frequency, even when
        // the value is 0. A caller should pass only the button that was picked.
        case 8: m_nCommandSoundsFrequency = 3; return;
        case 9: m_nCommandSoundsFrequency = 2; return;
        case 10: m_nCommandSoundsFrequency = 1; return;
        case 22: m_nVolumeMovie = OptionSliderValue(value); return;
        case 58: m_nSelectionSoundsFrequency = 3; return;
        case 59: m_nSelectionSoundsFrequency = 2; return;
        case 60: m_nSelectionSoundsFrequency = 1; return;
        default: return;
      }
    case 8:
      switch (id) {
        case 1: m_nTooltipDelay = int32_t(int64_t(value) * 99 / 39); return;
        case 2: m_scrollSpeed = uint32_t(ScrollFromPosition(value)); return;
        case 3: m_nKeyBoardScrollAmount = ScrollFromPosition(value); return;
        case 12:
          // The slider shows the stored level less one, and the labels run
          // one above the stored levels (label 1 is story mode over stored
          // level 1): a position writes back the level it shows. The two
          // mode labels stand at the ends of the slider; a position written
          // back unchanged keeps the mode that shares its level.
          if (!IsClientMachine()) {
            // Position 2 becomes label 4, which stands over stored level 3 and shows at position 2
            // again. Positions 0 and 4 would give labels 2 and 6, unless the mode at that end is
            // on.
            int32_t label = value + 2;
            if (value == 0 && m_bStoryMode != 0) label = 1;
            if (value == 4 && m_bNightmareMode != 0) label = 7;
            // Despite its name this call is made for its effect: it applies the label, and its
            // result is dropped.
            GetDifficultyLabel(label, true);
          }
          return;
        case 19:
          // The gore level changes only while m_bMemoryAccess is set; otherwise the request is
          // dropped without a message.
          if (m_bMemoryAccess != 0) m_gore = value;
          return;
        case 42: m_bInfravision = on; return;
        case 47: m_bWeatherEnabled = on; return;
        case 50: m_bRestHealParty = on; return;
        case 55: m_bMaximumHP = on; return;
        case 57: m_b3EThiefSneakAttack = on; return;
        case 59:
          // Switching the mode on also stores level 5, the top of the difficulty slider. Switching
          // it off writes no level here.
          SetNightmareMode(on);
          if (on != 0) m_nDifficultyLevel = 5;
          return;
        case 60: {
          m_bCloudSaves = value;
          // Sixteen bytes hold any 32-bit number: the longest, -2147483648, takes eleven
          // characters and the terminator.
          char text[16];
          snprintf(text, sizeof text, "%d", value);
          SetOptionString("Program Options", "Cloud Saves Enabled", text);
          return;
        }
        case 62: m_bNoDifficultyBasedXPBonus = value; return;
        case 64: m_bSuppressExtraDifficultyDamage = value; return;
        case 65:
          if (!IsClientMachine()) SetStoryMode(on);
          return;
        case 66: m_bRenderExploredMap = on; return;
        case 67:
          m_bChatMenu = on;
          RunStatement(on != 0 ? "Meridian_SetOverlay('MP_CHAT_OVERLAY')" : "Meridian_SetOverlay(nil)");
          return;
        case 68: m_bRangedWeaponSwitching = value; return;
        default: return;
      }
    case 9:
      switch (id) {
        case 8: m_guiFeedBackLevel = value + 1; return;
        case 9: m_nLocatorFeedbackLevel = value + 1; return;
        case 10: case 11: case 12: case 13: case 14: case 15: {
          const int32_t bit = kEffectTextBits[id - 10];
          // Only the one bit changes. From 0x05, id 11 with bit 0x02 gives 0x07 when switched on
          // and 0x05 when switched off again.
          m_nEffectTextLevel = on != 0 ? (m_nEffectTextLevel | bit) : (m_nEffectTextLevel & ~bit);
          return;
        }
        case 38: m_bColorCircles = on; return;
        case 41: m_bOverConfirmEverything = on; return;
        case 43: m_bDisableCosmeticAttacks = on; return;
        case 44: m_bJournalPopups = on; return;
        case 45: m_bClassicSelectionCircles = on; return;
        default: return;
      }
    case 10:
      // Id 37 is a flag with a field of its own, outside the mask of pause reasons. An id that is
      // neither 37 nor in the table is ignored.
      if (id == 37) {
        m_bAutoPauseCenter = on;
      } else if (int32_t bit = AutoPauseBitOf(id)) {
        m_nAutoPauseState = on != 0 ? (m_nAutoPauseState | bit) : (m_nAutoPauseState & ~bit);
      }
      return;
    default:
      return;
  }
}
