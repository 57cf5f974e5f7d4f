// The sound object's implementation: its fields and the steps the mixer calls.
#pragma once

#include <cstdint>

#include "audio/Sound.h"
#include "framework/resources/CResource.h"

class CSoundMixer;

// Everything a sound knows; the handle forwards to it and the mixer's voices
// and lists refer to sounds through the owner handle.
class CSoundImp {
 public:
  explicit CSoundImp(CSound* owner);
  ~CSoundImp();

  bool Play(int32_t replay);
  bool PlayAt(int32_t x, int32_t y, int32_t z, int32_t replay);
  bool Start(int32_t replay);
  bool Stop(bool leaveLoopingList = true);
  bool IsPlaying(bool keep);
  bool SetChannel(int32_t channel, int32_t area);
  bool SetVolume(int32_t percent);
  void SetPosition(int32_t x, int32_t y, int32_t z);
  uint32_t GetDuration();
  // Re-applies gain and attenuation (called by the mixer's walks).
  void Refresh();
  // Stops, detaches and deletes the source and buffer.
  void ReleaseNames();
  // Reads the optional effect settings of the sound's name.
  void ReadEffectSettings();
  CWavResource* Wav() const;
  void SetResRef(const CResRef& name);

  // Fields.
  CResRef m_name;
  CResource* m_res = nullptr;
  CSound* m_owner = nullptr;
  int32_t m_positional = 0;
  uint32_t m_dataSize = 0;
  uint32_t m_frequency = 0;
  int32_t m_format = 0;
  int32_t m_range = 768;
  int32_t m_attenuation = 0;
  int32_t m_x = 0, m_y = 0, m_z = 0;
  int32_t m_volume = 100;
  bool m_prepared = false;
  int32_t m_channel = 0;
  int32_t m_priority = 0x7fffffff;
  int32_t m_looping = 0;
  int32_t m_pitchVariance = 0;
  int32_t m_volumeVariance = 0;
  bool m_sourcePositioned = false;
  uint32_t m_source = 0;
  uint32_t m_buffer = 0;
  bool m_releaseWhenDone = false;
  int32_t m_area = CSound::kNoArea;
  uint32_t m_effectFlags = 0;
  bool m_dimsOthers = false;

 private:
  void PrepareBuffer();
  void SetUpSource();
  void ApplyGain(bool exempt, bool withAttenuation);
  // Attenuation by distance; false when out of range (attenuation 0).
  bool ComputeAttenuation(int64_t lx, int64_t ly);
  void DimOthersInCutscene(CSoundMixer* mixer);
  bool StartByChannelMode(CSoundMixer* mixer, int32_t replay);
  void Replay();
  // One record for the mixer's play observer.
  void NotePlay(CSoundMixer* mixer, int32_t replay) const;
};

namespace vortan {
// The PCM buffer cap: a header claiming more fails the start.
constexpr uint32_t kMaxSoundPcmBytes = 256u << 20;
// Reads the four words of an effect-settings record; false when the data is
// shorter than the signature and the four words.
bool ReadWfx(const uint8_t* data, uint32_t size, int32_t words[4]);
// The default range: max(768, virtual height).
int32_t DefaultSoundRange();
}  // namespace vortan
