// One sound object on a channel (the menu engine's tooltip sound), as a seam until the sound objects land.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/CResRef.h"

// A sound made from a sound resource for one channel. This stand-in plays
// nothing: it keeps what it was made with and counts its plays, so callers
// can be checked and the real sound can take its place behind the same calls.
class CSound {
 public:
  CSound() = default;
  // Resource name, range (0: from the screen size), channel and three further
  // settings in the order callers pass them.
  CSound(const char* resource, int32_t range, int32_t channel, int32_t setting1, int32_t setting2,
         int32_t setting3);
  virtual ~CSound() = default;

  // Plays unpositioned on the sound's channel (flag as the callers pass it).
  virtual bool Play(int32_t flag);

  std::string m_resource;
  int32_t m_range = 0;
  int32_t m_channel = 0;
  int32_t m_settings[3] = {};
  uint32_t m_playCount = 0;
  // The sound resource as a game object keeps it (the area-move sounds).
  CResRef m_resRef;
};
