// A test's own mixer made the process's sound mixer, as the framework object makes its own.
#pragma once

#include "audio/ProcessSoundMixer.h"

class CSoundMixer;

namespace vortan::testing {

inline CSoundMixer*& TestSoundMixerSlot() {
  static CSoundMixer* mixer = nullptr;
  return mixer;
}

// Installs the mixer as the one code without a reference to the application
// plays on; null takes the source away again (the state a test must leave).
inline void SetTestSoundMixer(CSoundMixer* mixer) {
  TestSoundMixerSlot() = mixer;
  SetProcessSoundMixerSource(mixer != nullptr ? +[] { return TestSoundMixerSlot(); } : nullptr);
}

}  // namespace vortan::testing
