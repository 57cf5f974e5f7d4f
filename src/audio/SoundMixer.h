// The sound mixer the framework owns: music, channels and the listener.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Code that holds no mixer of its own plays on the process's one.
#include "audio/ProcessSoundMixer.h"

class CSound;
class CSoundImp;
class CSoundMixerImp;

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

// The one mixer of the program: the OpenAL device, 21 channels with their
// volumes, modes and dimming, at most 8 voices taken by priority, the
// looping and waiting sounds of the active area, the listener and the song
// interface over the music player. A handle over CSoundMixerImp
// (SoundMixer_local.h), which holds the device, the voices, the lists and
// the song state. The framework's calls are virtual so tests can watch
// them; the channels' modes and base volumes and the master volume stay
// readable here, as the settings loader left them.
class CSoundMixer {
 public:
  CSoundMixer();
  virtual ~CSoundMixer();
  CSoundMixer(const CSoundMixer&) = delete;
  CSoundMixer& operator=(const CSoundMixer&) = delete;

  // Sets up the device unless "Program Options"/"Disable Sound" is set,
  // starts the music and then calls the framework's LoadSoundSettings.
  virtual void Initialize(int32_t voices, int32_t channelCount);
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
  // Percent; the listener's gain follows while sound is up.
  virtual void SetMasterVolume(int32_t percent);
  // False when music is off (sound down or no stream engine).
  virtual bool LoadSongList(int32_t count, const char* const* names);
  // Music volume in per cent of the player's 0..32767; dimming holds 35 %.
  void SetMusicVolume(int32_t percent);
  void SetMusicDimmed(bool on);
  bool IsMusicEnabled() const;
  void GetSongPosition(int32_t song, int32_t& entry, int32_t& offset);
  void SetSongPosition(int32_t song, int32_t entry, int32_t offset);
  // Channel 0..kChannels-1; others are ignored.
  virtual void SetChannelMode(int32_t channel, int32_t mode);
  virtual void SetChannelVolumeRaw(int32_t channel, int32_t volume);
  // Plays a sound resource once on a channel, without position, and
  // releases it when done; nothing plays without a device.
  virtual void PlaySoundOnce(const char* resource, int32_t channel);

  // Sound is up: a device and context are open and current.
  bool IsInitialized() const;
  // Opens the default device and makes a context current; false (sound stays
  // down) without one.
  bool OpenDevice();
  void CloseDevice();
  // False while no device is up. An open device that reports itself
  // disconnected (unplugged, or an output file that can no longer be
  // written) is logged as an error once and closed with everything it held:
  // sound is then down as on a machine without a device. UpdateMusic runs
  // this check on every call.
  bool CheckDevice();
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
  int32_t GetActiveArea() const;
  // The area code asks it with one of an area's names. The mixer keeps no
  // sound by name: false for every text, up or down, null included.
  bool QueryByName(const char* name) const;

  // One observer at a time; an empty one ends the watch.
  void SetPlayObserver(SoundPlayObserver observer);
  bool HasPlayObserver() const;
  void NotePlay(const CSoundPlayRecord& record) const;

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

  const std::vector<CSoundVoice>& Voices() const;
  const std::vector<CSound*>& LoopingSounds() const;
  const std::vector<CSound*>& SuspendedSounds() const;

  static constexpr int32_t kChannels = 21;
  int32_t m_channelMode[kChannels] = {};
  // Base volume of each channel (0..100, from the settings table).
  int32_t m_channelVolume[kChannels] = {};
  int32_t m_nMasterVolume = 100;

 protected:
  int32_t m_nCurrentSong = -1;

 private:
  CSoundMixerImp* m_pImp = nullptr;
};

// The per-tick music service: advances the fades of the music streams
// (audio/music/MusicStreams.h).
void MusicUpdate();
