// The game's mouse cursor as the framework and the screen base set it.
#pragma once

#include <cstdint>

// The cursor the game shows: a kind, whether the kind is forced over what
// screens ask for, and a frame (-1 animates). This stand-in keeps the values
// it was given; the in-game screens' cursor draws them.
class CGameCursor {
 public:
  virtual ~CGameCursor() = default;
  virtual void SetCursor(int32_t kind, bool forced, int32_t frame);

  int32_t m_nKind = 0;
  bool m_bForced = false;
  int32_t m_nFrame = -1;
  uint32_t m_nSetCount = 0;  // how often SetCursor ran
};
