// The installed source of the process's sound mixer.
#include "audio/ProcessSoundMixer.h"

namespace vortan {

namespace {
SoundMixerSource g_source = nullptr;
}

CSoundMixer* ProcessSoundMixer() { return g_source != nullptr ? g_source() : nullptr; }
void SetProcessSoundMixerSource(SoundMixerSource source) { g_source = source; }

}  // namespace vortan
