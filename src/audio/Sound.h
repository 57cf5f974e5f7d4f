// One sound object on a channel: a WAV resource played unpositioned or at a point of an area.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/CResRef.h"

class CSoundImp;
class CWavResource;

// A sound effect that every noisy object owns. The handle forwards to its
// implementation; the mixer (SoundMixer.h) owns the device, the channels and
// the voices, and every operation does nothing (false, 0) while sound is down.
// The public fields record what the sound was made with and how often it was
// asked to play, so other subsystems' tests can watch their sounds.
class CSound {
 public:
  CSound();
  // Resource name, range (0 or less: the default), channel, looping,
  // priority and a fifth value that is kept but unused.
  CSound(const char* resource, int32_t range, int32_t channel, int32_t setting1, int32_t setting2,
         int32_t setting3);
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Plays unpositioned on the sound's channel; replay restarts a playing one.
  bool Play(int32_t replay);
  // Plays at a point of the sound's area, attenuated by the listener distance.
  bool PlayAt(int32_t x, int32_t y, int32_t z, int32_t replay);
  bool Stop();
  // True while the source plays; when it has ended and keep is false, a
  // dimming sound gives its dimming back.
  bool IsPlaying(bool keep = false);
  void SetResRef(const CResRef& name);
  // The area objects' form: two flags that every caller gives as 1 and 1.
  void SetResRef(const CResRef& name, int32_t, int32_t) { SetResRef(name); }
  // The area is a loaded-area slot (0 is the first slot), or kNoArea for a
  // sound that belongs to no area: that one plays in whatever area shows,
  // never positioned.
  static constexpr int32_t kNoArea = -1;
  bool SetChannel(int32_t channel, int32_t area);
  void SetPriority(uint8_t priority);
  bool SetLooping(int32_t looping);
  bool SetReleaseWhenDone(bool release);
  bool SetVolume(int32_t percent);
  void SetPosition(int32_t x, int32_t y, int32_t z);
  void SetRange(int32_t range);
  void SetPitchVariance(int32_t value);
  void SetVolumeVariance(int32_t value);
  bool SetFrequency(uint32_t samplesPerSecond);
  // Milliseconds of the resource's PCM; 0 without data or format.
  uint32_t GetDuration();

  int32_t GetArea() const;
  int32_t GetChannel() const;
  int32_t GetLooping() const;
  int32_t GetVolume() const;
  CWavResource* GetRes() const;
  CResRef GetResRef() const;
  int32_t GetPriority() const;
  int32_t GetAttenuation() const;
  uint32_t GetSource() const;
  uint32_t GetBuffer() const;
  bool IsDimming() const;
  int32_t GetRange() const;
  bool IsReleaseWhenDone() const;
  bool IsPositional() const;
  void GetPosition(int32_t& x, int32_t& y, int32_t& z) const;

  // The mixer's side (voice refresh, orphaning, release of names).
  CSoundImp* Imp() const { return m_pImp; }

  std::string m_resource;
  int32_t m_range = 0;
  int32_t m_channel = 0;
  int32_t m_settings[3] = {};
  uint32_t m_playCount = 0;
  // The sound resource as a game object keeps it (the area-move sounds).
  CResRef m_resRef;

 private:
  CSoundImp* m_pImp = nullptr;
};
