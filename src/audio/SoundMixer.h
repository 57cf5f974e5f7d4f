// The sound mixer the framework owns: music, channels and the listener.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSound;
class CSoundImp;

// One sound that holds an OpenAL source. An orphaned voice (its sound was
// destroyed while set to be released when done) keeps the names itself.
struct CSoundVoice {
  CSound* sound = nullptr;
  uint32_t source = 0;
  uint32_t buffer = 0;
  int32_t channel = -1;
  int32_t priority = 0x7fffffff;
  bool dims = false;
};

// What one start of a sound asked for. The mixer's play observer sees one
// record per start, so other subsystems' tests can watch their sounds.
struct CSoundPlayRecord {
  std::string resource;
  int32_t channel = 0;
  int32_t area = 0;
  int32_t x = 0, y = 0, z = 0;
  bool positional = false;
  int32_t volume = 0;  // after the variance of this start
  int32_t priority = 0;
  bool looping = false;
  bool replay = false;
};
using SoundPlayObserver = std::function<void(const CSoundPlayRecord&)>;

// The mixer of the whole program. This build carries only its null
// behaviour: there is no device, no music plays (the current song stays -1)
// and every request is accepted and dropped. Initialize still calls the
// framework's LoadSoundSettings, as the real mixer does, so the application
// reads its song list at the same moment either way. Methods are virtual so
// tests can watch the framework's calls.
class CSoundMixer {
 public:
  CSoundMixer();
  virtual ~CSoundMixer();

  // Sets up the device unless "Program Options"/"Disable Sound" is set, then
  // calls the framework's LoadSoundSettings.
  virtual void Initialize(int32_t mode, int32_t channelCount);
  virtual void UpdateMusic();
  // Song -1 stops the music; mode picks the transition (1 at once, 2 at the
  // next transition point, 3..7 fades); fromStart ignores the remembered
  // position.
  virtual void StartSong(int32_t song, int32_t mode, int32_t fromStart);
  // Remembers the heard position, then stops at once (now) or at the song's
  // next tagged entry.
  virtual void StopMusic(int32_t now = 0);
  virtual int32_t GetCurrentSong() const { return m_nCurrentSong; }
  virtual void GetListenerVector(float out[4]) const;
  virtual void SetListenerVector(const float in[4]);
  // Releases every voice and list and closes the device.
  virtual void Shutdown();
  virtual void SetMasterVolume(int32_t percent) { m_nMasterVolume = percent; }
  // False when music is off (sound down or no stream engine).
  virtual bool LoadSongList(int32_t count, const char* const* names);
  // Music volume in per cent of the player's 0..32767; dimming holds 35 %.
  void SetMusicVolume(int32_t percent);
  void SetMusicDimmed(bool on);
  bool IsMusicEnabled() const { return m_bMusicEnabled; }
  void GetSongPosition(int32_t song, int32_t& entry, int32_t& offset);
  void SetSongPosition(int32_t song, int32_t entry, int32_t offset);
  // Channel 0..kChannels-1; others are ignored.
  virtual void SetChannelMode(int32_t channel, int32_t mode);
  virtual void SetChannelVolumeRaw(int32_t channel, int32_t volume);
  // Plays a sound resource once on a channel, without position, and
  // releases it when done; nothing plays without a device.
  virtual void PlaySoundOnce(const char* resource, int32_t channel);

  // Sound is up: a device and context are open and current.
  bool IsInitialized() const { return m_bSoundUp; }
  // Opens the default device and makes a context current; false (sound stays
  // down) without one.
  bool OpenDevice();
  void CloseDevice();
  // Milliseconds of the program clock since the device opened (-1 while
  // none is open): where an output that writes a file has put its samples.
  int64_t MillisecondsSinceOpen() const;

  // Channels. The effective volume is base x percent / 100.
  void SetChannelVolume(int32_t channel, int32_t percent);
  int32_t GetChannelVolume(int32_t channel, bool exempt) const;
  int32_t GetChannelMode(int32_t channel) const;
  void SetDimming(bool on);
  // One world-update step of the dimming's return to full volume.
  void DecayDimming();
  int32_t GetChannelCount() const { return kChannels; }

  // Listener and area.
  void SetListenerPosition(int32_t x, int32_t y, int32_t z);
  void GetListenerPosition(int32_t& x, int32_t& y, int32_t& z) const;
  void SetActiveArea(int32_t area);
  int32_t GetActiveArea() const { return m_nActiveArea; }

  // One observer at a time; an empty one ends the watch.
  void SetPlayObserver(SoundPlayObserver observer) { m_playObserver = std::move(observer); }
  bool HasPlayObserver() const { return bool(m_playObserver); }
  void NotePlay(const CSoundPlayRecord& record) const {
    if (m_playObserver) m_playObserver(record);
  }

  // Voices and lists, for the sound objects.
  bool AllocateVoice(int32_t priority);
  void AddVoice(CSound* sound);
  bool HasVoice(CSound* sound);
  void OrphanVoice(CSound* sound);
  void StopChannel(int32_t channel);
  bool IsChannelBusy(int32_t channel);
  void AddLoopingSound(CSound* sound);
  void RemoveLoopingSound(CSound* sound);
  bool IsSuspended(CSound* sound) const;
  void RemoveSuspended(CSound* sound);
  // Queue-mode channels: true when the sound was the first in its queue.
  bool AppendToQueue(int32_t channel, CSoundImp* sound);
  void RemoveFromQueues(CSoundImp* sound);
  void ServiceQueues();
  void PruneLoopingSounds();
  void RefreshPositionalSounds();
  bool StopAllSounds();
  // A sound being destroyed leaves every list and voice.
  void Forget(CSound* sound);

  // True while the mixer exists: sounds owned by long-lived objects can
  // outlive the mixer they were played through.
  static bool IsLive(const CSoundMixer* mixer);

  const std::vector<CSoundVoice>& Voices() const { return m_voices; }
  const std::vector<CSound*>& LoopingSounds() const { return m_looping; }
  const std::vector<CSound*>& SuspendedSounds() const { return m_suspended; }

  static constexpr int32_t kChannels = 21;
  int32_t m_channelMode[kChannels] = {};
  // Base volume of each channel (0..100, from the settings table).
  int32_t m_channelVolume[kChannels] = {};
  int32_t m_channelEffective[kChannels] = {};
  bool m_channelDimmed[kChannels] = {};
  int32_t m_channelDimAmount[kChannels] = {};
  int32_t m_nMaxVoices = 8;

  bool m_bInitialized = false;
  int32_t m_nMasterVolume = 100;

 protected:
  int32_t m_nCurrentSong = -1;
  float m_listener[4] = {0, 0, 0, 0};

 private:
  void DeleteVoice(CSoundVoice& voice);
  void Suspend(CSound* sound);
  // Removes voices that no longer play or belong to another area.
  void DropIdleVoices();

  struct SongPosition {
    int32_t song, entry, offset;
  };
  void ServiceMusic();

  bool m_bSoundUp = false;
  bool m_bMusicEnabled = false;
  int32_t m_nSongCount = 0;
  int32_t m_nLastSong = -1;
  int32_t m_nSavedMusicVolume = 0;
  std::vector<SongPosition> m_songPositions;
  void* m_pDevice = nullptr;
  void* m_pContext = nullptr;
  uint64_t m_nOpenedAtMs = 0;
  SoundPlayObserver m_playObserver;
  bool m_bRefreshing = false;
  bool m_bAllocating = false;
  bool m_bStopping = false;
  bool m_bLoopingGuard = false;
  int32_t m_nActiveArea = 0;
  int32_t m_nDimCount = 0;
  int32_t m_listenerPos[3] = {0, 0, 0};
  std::vector<CSoundVoice> m_voices;  // newest first
  std::vector<CSound*> m_suspended;   // head first
  std::vector<CSound*> m_looping;
  std::vector<CSoundImp*> m_queues[kChannels];
};

// The per-tick music service: advances the fades of the music streams
// (audio/music/MusicStreams.h).
void MusicUpdate();
