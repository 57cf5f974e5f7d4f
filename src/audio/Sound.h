// CSound: one playable sound slot, as the game object holds it for creatures that change areas.
#pragma once

#include "framework/core/CResRef.h"

// A sound resource and its playing state. The sound subsystem gives it
// playback; this form only names the resource.
class CSound {
 public:
  CResRef m_resRef;
};
