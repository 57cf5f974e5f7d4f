// The sound mixer the framework owns: music, channels and the listener.
#pragma once

#include <cstdint>

// The mixer of the whole program. This build carries only its null
// behaviour: there is no device, no music plays (the current song stays -1)
// and every request is accepted and dropped. Initialize still calls the
// framework's LoadSoundSettings, as the real mixer does, so the application
// reads its song list at the same moment either way. Methods are virtual so
// tests can watch the framework's calls.
class CSoundMixer {
 public:
  virtual ~CSoundMixer() = default;

  // Sets up the device unless "Program Options"/"Disable Sound" is set, then
  // calls the framework's LoadSoundSettings.
  virtual void Initialize(int32_t mode, int32_t channelCount);
  virtual void UpdateMusic() {}
  // Song -1 stops the music.
  virtual void StartSong(int32_t song, int32_t mode, int32_t flag);
  virtual void StopMusic() { m_nCurrentSong = -1; }
  virtual int32_t GetCurrentSong() const { return m_nCurrentSong; }
  virtual void GetListenerVector(float out[4]) const;
  virtual void SetListenerVector(const float in[4]);
  virtual void Shutdown() { m_bInitialized = false; }
  virtual void SetMasterVolume(int32_t percent) { m_nMasterVolume = percent; }
  // False when music is off, which it always is without a device.
  virtual bool LoadSongList(int32_t count, const char* const* names);
  // Channel 0..kChannels-1; others are ignored.
  virtual void SetChannelMode(int32_t channel, int32_t mode);
  virtual void SetChannelVolumeRaw(int32_t channel, int32_t volume);
  // Plays a sound resource once on a channel, without position, and
  // releases it when done; nothing plays without a device.
  virtual void PlaySoundOnce(const char* resource, int32_t channel);

  static constexpr int32_t kChannels = 21;
  int32_t m_channelMode[kChannels] = {};
  int32_t m_channelVolume[kChannels] = {};

  bool m_bInitialized = false;
  int32_t m_nMasterVolume = 100;

 protected:
  int32_t m_nCurrentSong = -1;
  float m_listener[4] = {0, 0, 0, 0};
};

// The per-tick music service: advances the fades of the music streams
// (audio/music/MusicStreams.h).
void MusicUpdate();
