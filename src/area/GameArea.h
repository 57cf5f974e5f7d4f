// CGameArea: what the game object and the world timer use of a loaded area so far.
#pragma once

#include <cstdint>

#include "area/AreaObject.h"
#include "framework/core/CResRef.h"

// One area in memory. The game object keeps up to twelve; the world timer
// drives the visible one's day and night ambience. The area subsystem gives
// it its objects, songs and drawing; this form keeps its name, its set-up
// flag, the player it was loaded for and its flags byte, and its ambience
// calls do nothing.
class CGameArea {
 public:
  virtual ~CGameArea() = default;

  // Starts the day (or night) ambient sounds at full level.
  virtual void PlayDayAmbient() {}
  virtual void PlayNightAmbient() {}
  // Crossfades the day and night ambients: level 0..255 is the day's share
  // at dawn (rising) and at dusk (falling).
  virtual void FadeAmbientAtDawn(uint8_t level, int32_t flag) { (void)level, (void)flag; }
  virtual void FadeAmbientAtDusk(uint8_t level, int32_t flag) { (void)level, (void)flag; }

  CResRef m_resRef;
  uint8_t m_bAreaLoaded = 0;      // set once the area file has set the area up
  int32_t m_nLoadingPlayer = 0;   // player on whose behalf the area was loaded
  uint8_t m_areaFlags = 0;        // the header byte that carries the type bits
  int32_t m_nKeyboardScroll = 0;  // 0, or the direction (1..8) keys scroll the view in
};
