// The mixer's null behaviour: no device, every request accepted and dropped.
#include "audio/SoundMixer.h"

#include "framework/app/Kestra.h"

void CSoundMixer::Initialize(int32_t, int32_t) {
  m_bInitialized = true;
  if (g_pKestra != nullptr) g_pKestra->LoadSoundSettings();
}

void CSoundMixer::StartSong(int32_t, int32_t, int32_t) {
  // Without a device nothing plays, so the current song stays "none".
  m_nCurrentSong = -1;
}

void CSoundMixer::GetListenerVector(float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m_listener[i];
}

void CSoundMixer::SetListenerVector(const float in[4]) {
  for (int i = 0; i < 4; ++i) m_listener[i] = in[i];
}

bool CSoundMixer::LoadSongList(int32_t, const char* const*) { return false; }

void CSoundMixer::SetChannelMode(int32_t channel, int32_t mode) {
  if (channel >= 0 && channel < kChannels) m_channelMode[channel] = mode;
}

void CSoundMixer::SetChannelVolumeRaw(int32_t channel, int32_t volume) {
  if (channel >= 0 && channel < kChannels) m_channelVolume[channel] = volume;
}

void CSoundMixer::PlaySoundOnce(const char*, int32_t) {}

