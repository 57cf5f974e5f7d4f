// The sound mixer of this process, for code that plays sound without a reference to the application.
#pragma once

class CSoundMixer;

namespace vortan {

// Where the sound mixer is found: the application installs a source that
// answers its current mixer; null without an application or a mixer.
using SoundMixerSource = CSoundMixer* (*)();
CSoundMixer* ProcessSoundMixer();
// Null takes the source away again.
void SetProcessSoundMixerSource(SoundMixerSource source);

}  // namespace vortan
