// Sound objects: play, positioned play with distance attenuation, gain, buffer and source set-up, refresh and release.
#include "audio/Sound.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "audio/Sound_local.h"
#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/SoundResource.h"

namespace {

// Plays sounds through OpenAL under the control of the process's mixer. CSound is the outer object
// and forwards to its CSoundImp, which holds the settings and the OpenAL source and buffer. Play
// and PlayAt check mixer and area, read the optional effect settings, let the channel mode decide,
// and reach Start, which obtains a voice, fills the buffer and starts the source. Refresh,
// SetVolume and SetPosition later adjust a sound that is already set up. The flag m_dimsOthers
// records one hold on the mixer's dimming, so each place that sets or clears it calls SetDimming
// alongside.
constexpr int32_t kWavType = 4;
constexpr int32_t kWfxType = 5;

// The mixer is looked up on each use and checked with IsLive, because a sound can outlive it.
// Callers have to expect null.
CSoundMixer* Mixer() {
  CSoundMixer* m = vortan::ProcessSoundMixer();
  return CSoundMixer::IsLive(m) ? m : nullptr;
}

// True also means that Mixer() is not null, which is why callers use the pointer after this test
// without checking it again.
bool SoundUp() {
  CSoundMixer* m = Mixer();
  return m != nullptr && m->IsInitialized();
}

bool EnvironmentalAudio() { return vortan::GetAppHost().IsEnvironmentalAudio(); }
bool PositionedChannel(int32_t channel) { return vortan::GetAppHost().IsPositionalChannel(channel); }
bool InFirstCutsceneMode() { return vortan::GetAppHost().IsInCutscene(); }

// Little-endian and read byte by byte, so the data needs no alignment: 00 03 00 00 reads as 768.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

namespace vortan {

// ReadEffectSettings takes the words as range, flags, pitch variance and volume variance. The last
// word ends at byte 24, hence the smallest size; the signature's content is not checked.
bool ReadWfx(const uint8_t* data, uint32_t size, int32_t words[4]) {
  // An 8-byte signature, then the record of which four words are read.
  if (data == nullptr || size < 8 + 16) return false;
  for (int i = 0; i < 4; ++i) words[i] = int32_t(ReadU32(data + 8 + 4 * i));
  return true;
}

// Never less than 768; a virtual height of 1080 gives 1080.
int32_t DefaultSoundRange() { return std::max<int32_t>(768, g_nVirtualHeight); }

}  // namespace vortan

// ---------------------------------------------------------------- CSoundImp

CSoundImp::CSoundImp(CSound* owner) : m_owner(owner), m_range(vortan::DefaultSoundRange()) {}

// With no live mixer the destructor returns before any OpenAL call. Otherwise a release-when-done
// sound that has a voice hands it to the mixer and leaves its source and buffer undeleted, while
// other sounds are stopped and release their names here.
CSoundImp::~CSoundImp() {
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return;
  // A queued sound must not stay in its queue once it is gone.
  mixer->RemoveFromQueues(this);
  if (mixer->IsInitialized() && m_releaseWhenDone && mixer->HasVoice(m_owner)) {
    mixer->OrphanVoice(m_owner);
  } else if (mixer->IsInitialized()) {
    Stop();
    ReleaseNames();
    // A dimming sound that goes away gives its hold back; nothing else
    // would ask it again, and the other channels would stay dimmed.
    if (m_dimsOthers) {
      m_dimsOthers = false;
      mixer->SetDimming(false);
    }
  }
  mixer->Forget(m_owner);
}

// The cast is unchecked; it relies on SetResRef binding m_res with the wave type only.
CWavResource* CSoundImp::Wav() const { return static_cast<CWavResource*>(m_res); }

void CSoundImp::SetResRef(const CResRef& name) { vortan::RebindResource(name, kWavType, m_name, m_res); }

// The order matters: OpenAL refuses to delete a buffer that is still attached to a source, so the
// source is stopped, detached and deleted first. Zeroing the names makes a second call do nothing.
void CSoundImp::ReleaseNames() {
  if (m_source != 0) {
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    m_source = 0;
  }
  if (m_buffer != 0) {
    alDeleteBuffers(1, &m_buffer);
    m_buffer = 0;
  }
}

// Uses the mixer without a null check, so call it only after SoundUp() has answered true. A sound
// without an effect resource keeps the settings it has.
void CSoundImp::ReadEffectSettings() {
  CSoundMixer* mixer = Mixer();
  if (!m_name.IsValid() || !dimmHasResource(m_name.ToString().GetString(), kWfxType)) return;
  CResource* wfx = dimmFindResource(m_name, kWfxType, false);
  uint8_t* data = wfx ? wfx->GetData() : nullptr;
  int32_t words[4];
  // Missing data is passed on with size 0, which ReadWfx refuses before touching the pointer.
  if (!vortan::ReadWfx(data, data ? wfx->m_size : 0, words)) return;
  uint32_t flags = uint32_t(words[1]);
  // A sound that already holds the dimming (played again while it dims)
  // holds it once: a second hold would never be given back.
  if ((flags & 1) && !m_dimsOthers) {
    m_dimsOthers = true;
    mixer->SetDimming(true);
  }
  // Each flag bit lets one word replace a setting: flags of 10 (2 + 8) change the range and the
  // volume variance and leave the pitch variance alone. A range of 0 or less becomes 1.
  if (flags & 2) m_range = words[0] > 0 ? words[0] : 1;
  if (flags & 4) m_pitchVariance = words[2];
  if (flags & 8) m_volumeVariance = words[3];
  // Kept because SetUpSource later looks at bit 16, which turns OpenAL positioning off for this
  // sound.
  m_effectFlags = flags;
}

bool CSoundImp::Play(int32_t replay) {
  CSoundMixer* mixer = Mixer();
  if (!SoundUp()) return false;
  // A sound with an area plays only while that area is the active one; kNoArea plays anywhere.
  if (m_area != CSound::kNoArea && m_area != mixer->GetActiveArea()) return false;
  m_positional = 0;
  // Clearing the flag gives its hold of the dimming back; the settings
  // below take it again when the sound still dims.
  if (m_dimsOthers) {
    m_dimsOthers = false;
    mixer->SetDimming(false);
  }
  ReadEffectSettings();
  DimOthersInCutscene(mixer);
  // Listed before the channel mode is asked, so a looping sound that does not start now is still
  // in the mixer's looping list.
  if (m_looping) mixer->AddLoopingSound(m_owner);
  return StartByChannelMode(mixer, replay);
}

// Channel 6 in the first cutscene mode dims the other channels while it plays.
void CSoundImp::DimOthersInCutscene(CSoundMixer* mixer) {
  if (m_channel == 6 && InFirstCutsceneMode() && !m_dimsOthers) {
    m_dimsOthers = true;
    mixer->SetDimming(true);
  }
}

// The channel's mode decides whether the sound waits in the queue (1), is
// dropped while the channel plays (2), or replaces what plays there (3).
bool CSoundImp::StartByChannelMode(CSoundMixer* mixer, int32_t replay) {
  switch (mixer->GetChannelMode(m_channel)) {
    case 1:
      // When AppendToQueue answers false, the queues are serviced and the call ends in success;
      // when it answers true, the sound goes on to Start at once. A replay bypasses the queue.
      if (!replay && !mixer->AppendToQueue(m_channel, this)) {
        mixer->ServiceQueues();
        return true;
      }
      break;
    case 2:
      // A dropped sound still reports success, so true from Play does not prove that anything is
      // heard.
      if (mixer->IsChannelBusy(m_channel)) return true;
      break;
    case 3:
      mixer->StopChannel(m_channel);
      break;
    default:
      break;
  }
  return Start(replay);
}

// Works on squared distances in the x-y plane; z plays no part. Full volume holds up to half the
// range, then falls with the squared distance. For range 768 the squares are 589824 and 147456:
// distance 384 gives 100, distance 576 gives 258048 * 100 / 442368 = 58, and distance 768 gives 0
// and false.
bool CSoundImp::ComputeAttenuation(int64_t lx, int64_t ly) {
  // 64 bits: positions and ranges from data can square past 32 bits.
  int64_t dx = int64_t(m_x) - lx, dy = int64_t(m_y) - ly;
  // A distance past 2^31 on either axis is past every range (ranges square
  // to at most 2^62); below it the sum of squares fits.
  constexpr int64_t kFar = int64_t(1) << 31;
  if (dx >= kFar || dx <= -kFar || dy >= kFar || dy <= -kFar) {
    m_attenuation = 0;
    return false;
  }
  int64_t d2 = dx * dx + dy * dy;
  int64_t r2 = int64_t(m_range) * m_range;
  int64_t q = r2 / 4;
  // The q + 1 matters for range 0, where r2 and q are both 0: it keeps the divisor m - q at 1
  // instead of 0.
  int64_t m = std::max(r2, q + 1);
  if (m <= d2) {
    m_attenuation = 0;
    return false;
  }
  m_attenuation = d2 <= q ? 100 : int32_t(double(m - d2) * 100.0 / double(m - q));
  return true;
}

// Unlike Play, this needs a real area and refuses kNoArea. The position is stored and a looping
// sound is listed before audibility is judged, so a loop that is out of range now can be started
// by a later Refresh, through Replay.
bool CSoundImp::PlayAt(int32_t x, int32_t y, int32_t z, int32_t replay) {
  CSoundMixer* mixer = Mixer();
  if (!SoundUp()) return false;
  if (m_area == CSound::kNoArea || m_area != mixer->GetActiveArea()) return false;
  ReadEffectSettings();
  DimOthersInCutscene(mixer);
  m_x = x;
  m_y = y;
  m_z = z;
  m_positional = 1;
  if (m_looping) mixer->AddLoopingSound(m_owner);
  int32_t lx, ly, lz;
  mixer->GetListenerPosition(lx, ly, lz);
  // A negative listener x is treated as having no listener: the sound counts as accepted but does
  // not start.
  if (lx < 0) {
    m_attenuation = 0;
    return true;
  }
  if (!ComputeAttenuation(lx, ly)) return true;
  return StartByChannelMode(mixer, replay);
}

// Combines whole percentages, rounding down at each step: volume 80 on a channel at 50 gives 40,
// and attenuation 58 makes that 23, a gain of 0.23. Once a source exists the mixer must be live,
// as it is not checked here.
void CSoundImp::ApplyGain(bool exempt, bool withAttenuation) {
  if (m_source == 0) return;
  int32_t c = Mixer()->GetChannelVolume(m_channel, exempt);
  int32_t percent = m_volume * c / 100;
  if (withAttenuation) percent = percent * m_attenuation / 100;
  alSourcef(m_source, AL_GAIN, float(percent) / 100.0f);
}

// The play count rises for each call that gets past the first check, even if the sound then turns
// out to be muted or gets no voice.
bool CSoundImp::Start(int32_t replay) {
  CSoundMixer* mixer = Mixer();
  if (!SoundUp() || m_res == nullptr) return false;
  ++m_owner->m_playCount;
  if (m_volumeVariance >= 1) {
    int64_t v = m_volumeVariance;
    // Moves the volume by a random step from -v to v - 1. With v = 10 the shifted product is 0 to
    // 19, so a volume of 80 lands between 70 and 89. The result is stored in m_volume, so the next
    // start varies from there.
    m_volume = int32_t(std::clamp<int64_t>(m_volume + ((int64_t(vortan::Rand15() & 0x7fff) * 2 * v) >> 15) - v, 1, 100));
  }
  if (mixer->HasPlayObserver()) NotePlay(mixer, replay);
  // A muted sound succeeds without taking a voice. The observer has been told by then, so silent
  // plays are recorded too.
  if (m_volume <= 0 || mixer->GetChannelVolume(m_channel, false) <= 0) return true;
  bool haveSource = false;
  // A sound that has a voice reuses its source. If it is still playing it is left alone, unless
  // this is a replay, in which case alSourcePlay starts it again from the beginning.
  if (mixer->HasVoice(m_owner)) {
    ALint state = 0;
    if (m_source) alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING && !replay) return true;
    ApplyGain(m_dimsOthers, m_positional != 0);
    haveSource = m_source != 0;
  } else if (m_res->GetData() != nullptr) {
    if (!m_res->m_parsed) return false;
    // The voice is asked for before any OpenAL name is generated, so a refusal leaves nothing to
    // clean up.
    if (!mixer->AllocateVoice(m_priority)) return false;
    PrepareBuffer();
    if (m_buffer == 0) return false;
    SetUpSource();
    mixer->AddVoice(m_owner);
    haveSource = m_source != 0;
  }
  // The pitch variance is not applied; its draw is kept so every start
  // consumes the same random numbers.
  if (m_pitchVariance > 0) vortan::Rand15();
  // Without resident data nothing is started (no calls on source 0).
  if (haveSource) {
    // Set on every start, not just at set-up, so a change made through SetLooping also reaches a
    // reused source.
    alSourcei(m_source, AL_LOOPING, m_looping != 0 ? AL_TRUE : AL_FALSE);
    alSourcePlay(m_source);
  }
  mixer->RemoveSuspended(m_owner);
  return true;
}

// Called after the volume variance is applied, so the record carries the volume of this particular
// start.
void CSoundImp::NotePlay(CSoundMixer* mixer, int32_t replay) const {
  CSoundPlayRecord record;
  record.resource = m_name.IsValid() ? m_name.ToString().GetString() : "";
  record.channel = m_channel;
  record.area = m_area;
  record.x = m_x;
  record.y = m_y;
  record.z = m_z;
  record.positional = m_positional != 0;
  record.volume = m_volume;
  record.priority = m_priority;
  record.looping = m_looping != 0;
  record.replay = replay != 0;
  mixer->NotePlay(record);
}

// Failure is reported through m_buffer: it is 0 afterwards when there is no format, no data or too
// much data, and Start gives up on that.
void CSoundImp::PrepareBuffer() {
  CWavResource* wav = Wav();
  const WAVEFORMATEX* fmt = wav->GetFormat();
  if (m_buffer != 0 && !alIsBuffer(m_buffer)) std::fputs("omg\n", stdout);
  if (m_buffer == 0) alGenBuffers(1, &m_buffer);
  m_dataSize = wav->GetDataSize();
  if (fmt == nullptr || m_dataSize == 0 || m_dataSize > vortan::kMaxSoundPcmBytes) {
    if (m_dataSize > vortan::kMaxSoundPcmBytes)
      vortan::LogWarn("sound %s: %u bytes of PCM is more than the player takes", m_name.ToString().GetString(), m_dataSize);
    if (m_buffer) alDeleteBuffers(1, &m_buffer);
    m_buffer = 0;
    return;
  }
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(fmt);
  uint16_t channels = ReadU16(raw + 2);
  uint16_t bits = ReadU16(raw + 14);
  // Any sample size other than 8 bits is taken as 16. A channel count other than 1 or 2 leaves
  // m_format as it was, and the check below turns 0 into 16-bit mono.
  if (channels == 2) m_format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  if (channels == 1) m_format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  if (m_format == 0) m_format = AL_FORMAT_MONO16;
  m_frequency = ReadU32(raw + 4);
  // Zero-filled, so a short decode plays silence rather than stale memory.
  std::vector<uint8_t> pcm(m_dataSize, 0);
  wav->CopyPcm(pcm.data());
  // OpenAL copies the samples during this call, so the local vector may go out of scope
  // afterwards.
  alBufferData(m_buffer, m_format, pcm.data(), ALsizei(m_dataSize), ALsizei(m_frequency));
}

// Chooses between two ways to place a sound. Either OpenAL gets the world position and works out
// the distance, or the source sits at the listener and the distance is part of its gain.
// m_sourcePositioned remembers the choice for Refresh and SetPosition.
void CSoundImp::SetUpSource() {
  m_prepared = true;
  if (m_source == 0) alGenSources(1, &m_source);
  if (m_source == 0) return;
  const ALfloat zero[3] = {0, 0, 0};
  bool positioned = EnvironmentalAudio() && PositionedChannel(m_channel) && !(m_effectFlags & 16);
  if (!positioned) {
    m_sourcePositioned = false;
    ApplyGain(m_dimsOthers, m_positional != 0);
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(m_source, AL_POSITION, zero);
  } else {
    m_sourcePositioned = true;
    // No attenuation here: OpenAL lowers the volume with distance for a positioned source, and
    // applying ours too would count the distance twice.
    ApplyGain(m_dimsOthers, false);
    // A sound started by Play has no place in the world, so even on a positional channel it is put
    // at the listener.
    if (!m_positional) {
      alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
      m_sourcePositioned = false;
      alSourcefv(m_source, AL_POSITION, zero);
    } else {
      alSourcei(m_source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(m_source, AL_POSITION, float(m_x), float(m_y), float(m_z));
    }
    alSourcefv(m_source, AL_VELOCITY, zero);
    alSourcef(m_source, AL_REFERENCE_DISTANCE, 128.0f);
  }
  alSourcei(m_source, AL_BUFFER, ALint(m_buffer));
}

// Passes 0 for replay, so the sound goes through the channel's queue or busy rules like a new one.
void CSoundImp::Replay() {
  if (m_positional)
    PlayAt(m_x, m_y, m_z, 0);
  else
    Play(0);
}

// Brings a sound in line with the current listener and channel volumes. Without a source, only a
// looping sound with some volume is tried again.
void CSoundImp::Refresh() {
  if (!SoundUp()) return;
  CSoundMixer* mixer = Mixer();
  int32_t lx, ly, lz;
  mixer->GetListenerPosition(lx, ly, lz);
  if (m_source == 0) {
    if (m_volume > 0 && mixer->GetChannelVolume(m_channel, true) > 0 && m_looping) Replay();
    return;
  }
  int32_t c = mixer->GetChannelVolume(m_channel, false);
  if (m_volume == 0 || c == 0) {
    // Passing false keeps a looping sound in the mixer's looping list: it is silenced, not ended.
    Stop(false);
    return;
  }
  // The volume asked for above only decides muting; this one sets the gain and takes into account
  // whether this sound holds the dimming.
  c = mixer->GetChannelVolume(m_channel, m_dimsOthers);
  if (m_positional && !m_sourcePositioned) {
    if (m_area == CSound::kNoArea) return;
    if (lx < 0) {
      Stop(false);
      return;
    }
    // The old attenuation tells whether the sound has just left its range; one that was already at
    // 0 is not stopped again.
    int32_t before = m_attenuation;
    if (!ComputeAttenuation(lx, ly)) {
      if (before != 0) Stop(false);
      return;
    }
    // Three percentages multiply to at most 1000000: volume 80, channel 50 and attenuation 58 give
    // 0.232.
    alSourcef(m_source, AL_GAIN, float(double(m_volume) * c * m_attenuation / 1000000.0));
    return;
  }
  alSourcef(m_source, AL_GAIN, float(double(m_volume) * c / 10000.0));
}

// Answers true only when there was a source to stop. Leaving the looping list comes before the
// check for an initialized mixer, so it happens even while sound is down. The source and buffer
// are not deleted here.
bool CSoundImp::Stop(bool leaveLoopingList) {
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return false;
  if (m_looping && leaveLoopingList) mixer->RemoveLoopingSound(m_owner);
  if (!mixer->IsInitialized()) return false;
  mixer->RemoveSuspended(m_owner);
  if (m_source == 0) return false;
  alSourceStop(m_source);
  mixer->PruneLoopingSounds();
  return true;
}

// Not a pure query: with keep false, finding the sound finished also gives back its hold on the
// dimming. Pass true to ask without that effect.
bool CSoundImp::IsPlaying(bool keep) {
  if (!SoundUp()) return false;
  ALint state = 0;
  if (m_source != 0) alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return true;
  // A pruned voice has taken the source along; the dimming still ends here.
  if (!keep && m_dimsOthers) {
    m_dimsOthers = false;
    Mixer()->SetDimming(false);
  }
  return false;
}

// A channel outside the range becomes the last one. Lower channels get higher priority: with 8
// channels, channel 2 gets (8 - 2 - 1) * 100 = 500. A release-when-done sound may not use a
// queueing channel, so it goes to the last channel with priority 0 and the answer is false.
bool CSoundImp::SetChannel(int32_t channel, int32_t area) {
  CSoundMixer* mixer = Mixer();
  int32_t count = mixer ? mixer->GetChannelCount() : CSoundMixer::kChannels;
  m_area = area;
  if (channel < 0 || channel >= count) channel = count - 1;
  if (m_releaseWhenDone && mixer && mixer->GetChannelMode(channel) == 1) {
    m_channel = count - 1;
    m_priority = 0;
    return false;
  }
  m_channel = channel;
  m_priority = (count - channel - 1) * 100;
  return true;
}

// The volume is stored even when sound is down, for later starts to use. Raising it can start a
// looping sound that has no source yet.
bool CSoundImp::SetVolume(int32_t percent) {
  m_volume = percent;
  if (!SoundUp()) return false;
  CSoundMixer* mixer = Mixer();
  int32_t c = mixer->GetChannelVolume(m_channel, false);
  if (m_source == 0) {
    if (m_volume > 0 && c > 0 && m_looping) Replay();
    return true;
  }
  if (m_volume == 0 || c == 0) {
    // Unlike the muting in Refresh, this Stop also takes the sound off the looping list.
    Stop();
    return true;
  }
  ApplyGain(m_dimsOthers, m_positional != 0);
  return true;
}

// Before the source has been set up once, the new position is ignored, not remembered. After that
// a source positioned by OpenAL is moved directly, while for other sounds the mixer refreshes its
// positional sounds.
void CSoundImp::SetPosition(int32_t x, int32_t y, int32_t z) {
  if (!m_prepared) return;
  m_x = x;
  m_y = y;
  m_z = z;
  if (m_positional && m_sourcePositioned && m_source != 0) {
    if (IsPlaying(true)) {
      alSource3f(m_source, AL_POSITION, float(x), float(y), float(z));
    } else if (m_dimsOthers) {
      m_dimsOthers = false;
      Mixer()->SetDimming(false);
    }
    return;
  }
  if (Mixer()) Mixer()->RefreshPositionalSounds();
}

uint32_t CSoundImp::GetDuration() {
  CWavResource* wav = Wav();
  if (wav == nullptr || wav->GetData() == nullptr || wav->GetFormat() == nullptr) return 0;
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(wav->GetFormat());
  uint64_t perSecond = ReadU32(raw + 8);
  // No division by zero for a format that claims no bytes per second.
  if (perSecond == 0) return 0;
  // Milliseconds, multiplied in 64 bits because bytes times 1000 can pass 32: 176400 bytes at
  // 88200 per second give 2000.
  return uint32_t(uint64_t(wav->GetDataSize()) * 1000 / perSecond);
}

// ------------------------------------------------------------------- CSound

CSound::CSound() : m_pImp(new CSoundImp(this)) {}

// The channel is stored without SetChannel's range check, so it must already be valid. Only a
// setting1 of exactly 1 makes the sound loop, and setting2 becomes the whole priority with no
// channel part added.
CSound::CSound(const char* resource, int32_t range, int32_t channel, int32_t setting1, int32_t setting2,
               int32_t setting3)
    : m_resource(resource ? resource : ""), m_range(range), m_channel(channel),
      m_settings{setting1, setting2, setting3}, m_pImp(new CSoundImp(this)) {
  if (resource != nullptr && *resource != 0) m_pImp->SetResRef(CResRef(resource));
  if (range > 0) m_pImp->m_range = range;
  m_pImp->m_channel = channel;
  m_pImp->m_looping = setting1 == 1 ? 1 : 0;
  m_pImp->m_priority = setting2;
}

// Deleting here runs the CSoundImp destructor while this object still exists, which it needs
// because it passes m_owner to the mixer.
CSound::~CSound() { delete m_pImp; }

bool CSound::Play(int32_t replay) { return m_pImp->Play(replay); }
bool CSound::PlayAt(int32_t x, int32_t y, int32_t z, int32_t replay) { return m_pImp->PlayAt(x, y, z, replay); }
bool CSound::Stop() { return m_pImp->Stop(); }
bool CSound::IsPlaying(bool keep) { return m_pImp->IsPlaying(keep); }

// The name is read back from the implementation, so m_resource is empty when the bound name is not
// valid.
void CSound::SetResRef(const CResRef& name) {
  m_pImp->SetResRef(name);
  m_resource = m_pImp->m_name.IsValid() ? m_pImp->m_name.ToString().GetString() : "";
}

bool CSound::SetChannel(int32_t channel, int32_t area) { return m_pImp->SetChannel(channel, area); }

// The channel supplies the hundreds and the argument at most 99, so a sound cannot outrank one on
// a lower channel: 150 on channel 2 of 8 gives 599. SetChannel overwrites the priority, so call it
// first.
void CSound::SetPriority(uint8_t priority) {
  CSoundMixer* mixer = Mixer();
  int32_t count = mixer ? mixer->GetChannelCount() : CSoundMixer::kChannels;
  m_pImp->m_priority = std::min<int32_t>(priority, 99) + (count - m_pImp->m_channel - 1) * 100;
}

// Looping and release-when-done exclude each other; here and in SetReleaseWhenDone the setting
// made first wins.
bool CSound::SetLooping(int32_t looping) {
  if ((looping != 0 && looping != 1) || m_pImp->m_releaseWhenDone) return false;
  m_pImp->m_looping = looping;
  return true;
}

// Switching off always works. Switching on is refused for a looping sound and on a queueing
// channel, the same rule that SetChannel keeps from its side.
bool CSound::SetReleaseWhenDone(bool release) {
  if (m_pImp->m_looping) {
    if (release) return false;
    m_pImp->m_releaseWhenDone = false;
    return true;
  }
  CSoundMixer* mixer = Mixer();
  if (release && mixer && mixer->GetChannelMode(m_pImp->m_channel) == 1) return false;
  m_pImp->m_releaseWhenDone = release;
  return true;
}

bool CSound::SetVolume(int32_t percent) { return m_pImp->SetVolume(percent); }
void CSound::SetPosition(int32_t x, int32_t y, int32_t z) { m_pImp->SetPosition(x, y, z); }
// Holds until an effect resource with flag 2 is read at the next play, which replaces it.
void CSound::SetRange(int32_t range) { m_pImp->m_range = range > 0 ? range : 1; }
void CSound::SetPitchVariance(int32_t value) { m_pImp->m_pitchVariance = value; }
// Values below 1 turn the variation off, and Start then draws no random number for it.
void CSound::SetVolumeVariance(int32_t value) { m_pImp->m_volumeVariance = value; }

bool CSound::SetFrequency(uint32_t samplesPerSecond) {
  m_pImp->m_frequency = samplesPerSecond;
  if (SoundUp() && m_pImp->m_buffer != 0 && !alIsBuffer(m_pImp->m_buffer)) std::fputs("omg\n", stdout);
  return true;
}

uint32_t CSound::GetDuration() { return m_pImp->GetDuration(); }
int32_t CSound::GetArea() const { return m_pImp->m_area; }
int32_t CSound::GetChannel() const { return m_pImp->m_channel; }
int32_t CSound::GetLooping() const { return m_pImp->m_looping; }
int32_t CSound::GetVolume() const { return m_pImp->m_volume; }
CWavResource* CSound::GetRes() const { return m_pImp->Wav(); }
CResRef CSound::GetResRef() const { return m_pImp->m_name; }
int32_t CSound::GetPriority() const { return m_pImp->m_priority; }
// A percentage that PlayAt and Refresh bring up to date; Play leaves the last value in place.
int32_t CSound::GetAttenuation() const { return m_pImp->m_attenuation; }
// 0 means that the sound holds no OpenAL source at the moment.
uint32_t CSound::GetSource() const { return m_pImp->m_source; }
uint32_t CSound::GetBuffer() const { return m_pImp->m_buffer; }
bool CSound::IsDimming() const { return m_pImp->m_dimsOthers; }
int32_t CSound::GetRange() const { return m_pImp->m_range; }
bool CSound::IsReleaseWhenDone() const { return m_pImp->m_releaseWhenDone; }
bool CSound::IsPositional() const { return m_pImp->m_positional != 0; }
void CSound::GetPosition(int32_t& x, int32_t& y, int32_t& z) const {
  x = m_pImp->m_x;
  y = m_pImp->m_y;
  z = m_pImp->m_z;
}
