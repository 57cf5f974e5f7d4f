// The mixer: device, channels with volumes, modes and dimming, voices and the sound lists.
#include "audio/SoundMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "audio/SoundMixer_local.h"
#include "audio/Sound_local.h"
#include "audio/music/MusicPlayer.h"
#include "audio/music/MusicStreams.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"

namespace {

// Takes out every entry equal to the value and keeps the others in order; a value that is not in
// the list changes nothing, so callers need not check first.
template <typename T>
void EraseValue(std::vector<T>& list, const T& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// A paused source counts as playing, so a pause does not cost a sound its voice. Name 0 is
// answered without a call, and a query that writes nothing leaves the state at 0, which reads as
// not playing.
bool SourcePlaying(uint32_t source) {
  if (source == 0) return false;
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

// The list is made on first use and never freed, so sounds destroyed during program exit can still
// ask IsLive after other statics are gone.
std::vector<const CSoundMixer*>& LiveMixers() {
  static auto* live = new std::vector<const CSoundMixer*>;
  return *live;
}

}  // namespace

// Compares addresses only and never looks inside the mixer, so the pointer may belong to one that
// has already been destroyed.
bool CSoundMixer::IsLive(const CSoundMixer* mixer) {
  if (mixer == nullptr) return false;
  const auto& live = LiveMixers();
  return std::find(live.begin(), live.end(), mixer) != live.end();
}

CSoundMixer::CSoundMixer() : m_pImp(new CSoundMixerImp(this)) {
  LiveMixers().push_back(this);
  for (int32_t n = 0; n < kChannels; ++n) {
    m_channelVolume[n] = 100;
    m_pImp->m_channelEffective[n] = 100;
  }
}

CSoundMixer::~CSoundMixer() {
  // Shutdown is virtual; run this class's own so a derived test mixer's
  // override is never reached from the destructor.
  CSoundMixer::Shutdown();
  // The mixer leaves the live list only after the shutdown, so IsLive still answers true while the
  // shutdown releases the sounds' names.
  EraseValue(LiveMixers(), static_cast<const CSoundMixer*>(this));
  delete m_pImp;
}

bool CSoundMixer::IsInitialized() const { return m_pImp->m_bSoundUp; }
bool CSoundMixer::IsMusicEnabled() const { return m_pImp->m_bMusicEnabled; }
int32_t CSoundMixer::GetActiveArea() const { return m_pImp->m_nActiveArea; }
const std::vector<CSoundVoice>& CSoundMixer::Voices() const { return m_pImp->m_voices; }
const std::vector<CSound*>& CSoundMixer::LoopingSounds() const { return m_pImp->m_looping; }
const std::vector<CSound*>& CSoundMixer::SuspendedSounds() const { return m_pImp->m_suspended; }

void CSoundMixer::SetPlayObserver(SoundPlayObserver observer) { m_pImp->m_playObserver = std::move(observer); }
bool CSoundMixer::HasPlayObserver() const { return bool(m_pImp->m_playObserver); }
void CSoundMixer::NotePlay(const CSoundPlayRecord& record) const {
  if (m_pImp->m_playObserver) m_pImp->m_playObserver(record);
}

// The value is kept even while sound is down; the listener's gain is touched only with a device
// up. 50 per cent gives a gain of 0.5.
void CSoundMixer::SetMasterVolume(int32_t percent) {
  m_nMasterVolume = percent;
  if (m_pImp->m_bSoundUp) alListenerf(AL_GAIN, float(percent) / 100.0f);
}

// The guards, channel tables, queues and dim count are reset before anything can fail, so a
// disabled or missing device still leaves a consistent, silent mixer. A voice count of 0 or less
// becomes 8.
void CSoundMixer::Initialize(int32_t voices, int32_t) {
  m_pImp->m_bRefreshing = m_pImp->m_bAllocating = m_pImp->m_bStopping = m_pImp->m_bLoopingGuard = false;
  m_pImp->m_nMaxVoices = voices > 0 ? voices : 8;
  for (int32_t n = 0; n < kChannels; ++n) {
    m_channelMode[n] = 0;
    m_channelVolume[n] = 100;
    m_pImp->m_channelEffective[n] = 100;
    m_pImp->m_channelDimmed[n] = false;
    m_pImp->m_channelDimAmount[n] = 0;
    m_pImp->m_queues[n].clear();
  }
  m_pImp->m_nDimCount = 0;
  if (GetOptionInt("Program Options", "Disable Sound", 0) != 0) return;
  if (!OpenDevice()) {
    vortan::LogWarn("Sound: no OpenAL device could be opened; the program runs silently");
    return;
  }
  m_nCurrentSong = m_pImp->m_nLastSong = -1;
  m_pImp->m_nSavedMusicVolume = 0;
  // Both init calls report success with 0. The stream engine comes first because the music runs on
  // it, and it is taken down again when the music fails; sound effects work without either.
  if (streamInit(4, 32768, 22050) == 0) {
    if (musicInit([](const char*) { return true; }) == 0) {
      setMusicLogHook([](const char*) {});
      m_pImp->m_bMusicEnabled = true;
    } else {
      streamShutdown();
    }
  }
  // The channel modes and volumes and the song list come from the
  // application's tables, only once the music is up.
  if (m_pImp->m_bMusicEnabled) vortan::GetAppHost().LoadSoundSettings();
}

// The device and context are created once. A further call while they are open skips that part and
// only marks sound as up and resets the listener and distance model.
bool CSoundMixer::OpenDevice() {
  if (m_pImp->m_pDevice == nullptr) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // On failure a context that was created is destroyed before its device is closed, and nothing
    // is stored in the members, so a later call can try again from the start.
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
      if (context) alcDestroyContext(context);
      alcCloseDevice(device);
      return false;
    }
    m_pImp->m_pDevice = device;
    m_pImp->m_pContext = context;
    m_pImp->m_nOpenedAtMs = vortan::ClockMilliseconds();
  }
  m_pImp->m_bSoundUp = true;
  const ALfloat zero[3] = {0, 0, 0};
  // OpenAL takes two vectors here: the first three values are the viewing direction (along -z),
  // the last three the up direction (+y).
  const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_POSITION, zero);
  alListenerfv(AL_VELOCITY, zero);
  alListenerfv(AL_ORIENTATION, orientation);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

int64_t CSoundMixer::MillisecondsSinceOpen() const {
  if (m_pImp->m_pDevice == nullptr) return -1;
  return int64_t(vortan::ClockMilliseconds() - m_pImp->m_nOpenedAtMs);
}

// Sound is marked down first. The context is then detached, destroyed and followed by its device,
// since OpenAL neither destroys a current context nor closes a device that still has one. Null
// members are skipped, so a second call is harmless.
void CSoundMixer::CloseDevice() {
  m_pImp->m_bSoundUp = false;
  if (m_pImp->m_pContext != nullptr) {
    if (alcGetCurrentContext() == m_pImp->m_pContext) alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_pImp->m_pContext));
  }
  if (m_pImp->m_pDevice != nullptr) alcCloseDevice(static_cast<ALCdevice*>(m_pImp->m_pDevice));
  m_pImp->m_pContext = nullptr;
  m_pImp->m_pDevice = nullptr;
}

// Music goes first, then voices and lists, and the device last, because sources and buffers can
// only be deleted while the context still exists. Every step checks its own state, so repeated
// calls and calls without a device are fine.
void CSoundMixer::Shutdown() {
  if (m_pImp->m_bMusicEnabled) {
    musicShutdown();
    streamShutdown();
    m_pImp->m_bMusicEnabled = false;
    m_pImp->m_nSongCount = 0;
  }
  m_nCurrentSong = -1;
  if (m_pImp->m_bSoundUp && !m_pImp->m_bAllocating && !m_pImp->m_bRefreshing) {
    for (CSoundVoice& v : m_pImp->m_voices) m_pImp->DeleteVoice(v);
    m_pImp->m_voices.clear();
    for (CSound* s : m_pImp->m_suspended) s->Imp()->ReleaseNames();
    for (CSound* s : m_pImp->m_looping) s->Imp()->ReleaseNames();
    m_pImp->m_suspended.clear();
    m_pImp->m_looping.clear();
  }
  for (auto& q : m_pImp->m_queues) q.clear();
  // Cleared after the voices are deleted, since deleting an orphaned voice that dims lowers this
  // count through SetDimming.
  m_pImp->m_nDimCount = 0;
  CloseDevice();
}

// At music volume 0 the streams are not serviced at all, so the music does not advance until the
// volume is raised again.
void CSoundMixerImp::ServiceMusic() {
  if (m_bMusicEnabled && getMusicVolume() != 0) streamService();
}

bool CSoundMixer::CheckDevice() {
  if (!m_pImp->m_bSoundUp || m_pImp->m_pDevice == nullptr) return false;
  // Closing now would pull the names from under a voice being set up; the
  // next call catches it.
  if (m_pImp->m_bAllocating || m_pImp->m_bRefreshing) return true;
  auto* device = static_cast<ALCdevice*>(m_pImp->m_pDevice);
  // Preset to connected, so that a query that writes nothing does not get a working device closed.
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
  if (connected != ALC_FALSE) return true;
  // The name and the running time are read before the shutdown, which clears the device both
  // depend on.
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  // Without this line a lost device looks like a working one: the program
  // goes on, silent, and nothing says why.
  vortan::LogError("Sound: the output device \"%s\" was lost after %lld ms; the program runs silently",
                   name != nullptr ? name : "?", static_cast<long long>(MillisecondsSinceOpen()));
  CSoundMixer::Shutdown();
  return false;
}

// The check comes first: if it closes a lost device it also turns music off, and the service call
// after it then does nothing.
void CSoundMixer::UpdateMusic() {
  CheckDevice();
  m_pImp->ServiceMusic();
}

// A song asked for the first time is entered in the list at 0, 0, so the lookup also changes the
// list.
void CSoundMixer::GetSongPosition(int32_t song, int32_t& entry, int32_t& offset) {
  for (const CSoundMixerImp::SongPosition& p : m_pImp->m_songPositions) {
    if (p.song != song) continue;
    entry = p.entry;
    offset = p.offset;
    return;
  }
  m_pImp->m_songPositions.push_back({song, 0, 0});
  entry = offset = 0;
}

void CSoundMixer::SetSongPosition(int32_t song, int32_t entry, int32_t offset) {
  for (CSoundMixerImp::SongPosition& p : m_pImp->m_songPositions) {
    if (p.song != song) continue;
    p.entry = entry;
    p.offset = offset;
    return;
  }
  m_pImp->m_songPositions.push_back({song, entry, offset});
}

namespace {
// Fade length of a transition mode; 0 for none.
int32_t FadeMilliseconds(int32_t mode) {
  switch (mode) {
    case 3: return 1500;
    case 4:
    case 6: return 15000;
    case 5: return 200;
    case 7: return 10;
    default: return 0;
  }
}
}  // namespace

// Does nothing when music is off or at volume 0, or when the song is already the current one. A
// song the player refuses leaves the current song untouched, as canPlaySong is asked before any
// transition begins.
void CSoundMixer::StartSong(int32_t song, int32_t mode, int32_t fromStart) {
  if (!m_pImp->m_bMusicEnabled || getMusicVolume() == 0 || song == m_nCurrentSong) return;
  if (song == -1) {
    // Mode 3 counts as no fade when stopping, so song -1 with mode 3 ends at the next stopping
    // point through StopMusic(0), while modes 4 to 7 fade out, for example mode 5 in 200 ms.
    int32_t fade = mode == 3 ? 0 : FadeMilliseconds(mode);
    if (mode == 1) {
      StopMusic(1);
    } else if (fade > 0) {
      // The player stops the music once the fade has ended.
      if (musicGetStream() != nullptr) fadeToSong(-1, 0, 0, fade);
    } else {
      StopMusic(0);
    }
    // StopMusic leaves the stopped song in m_nLastSong; an explicit request for no song clears
    // that as well.
    m_nCurrentSong = m_pImp->m_nLastSong = -1;
    return;
  }
  int32_t entry = 0, offset = 0;
  if (!fromStart) {
    GetSongPosition(song, entry, offset);
    // A negative entry makes the whole remembered position useless, so both values go to 0; a
    // negative offset alone keeps the entry and starts at its beginning.
    if (entry < 0) entry = offset = 0;
    if (offset < 0) offset = 0;
  }
  if (!canPlaySong(song, entry)) return;
  switch (mode) {
    case 1: forceSong(song, entry, offset); break;
    case 2: queueSong(song, entry, offset); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: fadeToSong(song, entry, offset, FadeMilliseconds(mode)); break;
    default: break;
  }
  m_nCurrentSong = m_pImp->m_nLastSong = song;
}

void CSoundMixer::StopMusic(int32_t now) {
  if (!m_pImp->m_bMusicEnabled) {
    // Nothing plays without music; "none" is the true answer afterwards.
    m_nCurrentSong = -1;
    return;
  }
  if (m_nCurrentSong == -1) return;
  // The position is read before the stop, while the player can still report what was heard;
  // StartSong resumes there unless told to begin from the start.
  SetSongPosition(m_nCurrentSong, getHeardEntry(), getHeardOffset());
  if (now)
    stopMusic();
  else
    stopAtEnd();
  m_pImp->m_nLastSong = m_nCurrentSong;
  m_nCurrentSong = -1;
}

// m_nSavedMusicVolume doubles as the dimmed flag: above 0 it holds the full volume to restore, 0
// means not dimmed. Repeated calls with the same value therefore change nothing and cannot dim
// twice. A volume of 20000 is saved and played at 7000.
void CSoundMixer::SetMusicDimmed(bool on) {
  if (!m_pImp->m_bMusicEnabled) return;
  if (getMusicVolume() == 0 && m_pImp->m_nSavedMusicVolume == 0) return;
  if (m_pImp->m_nSavedMusicVolume > 0) {
    if (!on) {
      setMusicVolume(m_pImp->m_nSavedMusicVolume);
      m_pImp->m_nSavedMusicVolume = 0;
    }
  } else if (on) {
    m_pImp->m_nSavedMusicVolume = getMusicVolume();
    setMusicVolume(int32_t(double(m_pImp->m_nSavedMusicVolume) * 35.0 / 100.0));
  }
  m_pImp->ServiceMusic();
}

void CSoundMixer::SetMusicVolume(int32_t percent) {
  if (!m_pImp->m_bMusicEnabled) return;
  // Integer arithmetic rounds down: 50 per cent gives 16383 of 32767.
  int32_t volume = percent * 32767 / 100;
  if (m_pImp->m_nSavedMusicVolume == 0) {
    setMusicVolume(volume);
    return;
  }
  // While dimmed, the old dimming is lifted, the new volume set and the dimming applied afresh, so
  // the saved volume is the new one. 50 per cent then saves 16383 and plays at 5734. Volume 0 is
  // left undimmed, because a saved 0 could not mark the dimmed state.
  SetMusicDimmed(false);
  setMusicVolume(volume);
  if (volume != 0) SetMusicDimmed(true);
}

// The suspension code keeps these four words across a shutdown: they carry
// the listener position, so sounds resume heard from the same place.
void CSoundMixer::GetListenerVector(float out[4]) const {
  for (int i = 0; i < 3; ++i) out[i] = float(m_pImp->m_listenerPos[i]);
  out[3] = m_pImp->m_listenerExtra;
}

// The position words are cut to whole units on the way in. The fourth word is only stored and
// handed back.
void CSoundMixer::SetListenerVector(const float in[4]) {
  m_pImp->m_listenerExtra = in[3];
  SetListenerPosition(int32_t(in[0]), int32_t(in[1]), int32_t(in[2]));
}

bool CSoundMixer::LoadSongList(int32_t count, const char* const* names) {
  if (!m_pImp->m_bMusicEnabled) return false;
  setMusicFolder("install:/music/", "acm");
  loadPlaylists(names, count);
  m_pImp->m_nSongCount = count;
  return true;
}

// A mode outside 0 to 3 becomes 0, whereas a channel out of range is ignored.
void CSoundMixer::SetChannelMode(int32_t channel, int32_t mode) {
  if (channel < 0 || channel >= kChannels) return;
  m_channelMode[channel] = (mode >= 0 && mode <= 3) ? mode : 0;
}

// Sets the base volume only; the effective volume follows at the next SetChannelVolume. A volume
// outside 0 to 100 keeps the old base, but any leftover dimming is cleared in both cases.
void CSoundMixer::SetChannelVolumeRaw(int32_t channel, int32_t volume) {
  if (channel < 0 || channel >= kChannels) return;
  if (volume >= 0 && volume <= 100) m_channelVolume[channel] = volume;
  m_pImp->m_channelDimAmount[channel] = 0;
}

void CSoundMixer::SetChannelVolume(int32_t channel, int32_t percent) {
  if (channel < 0 || channel >= kChannels) return;
  percent = std::clamp(percent, 0, 100);
  // The percentage scales the base volume: base 80 at 50 per cent gives an effective 40.
  m_pImp->m_channelEffective[channel] = m_channelVolume[channel] * percent / 100;
  m_pImp->m_channelDimAmount[channel] = 0;
  // A refresh can stop and remove voices, so walk a snapshot of the sounds.
  std::vector<CSound*> sounds;
  for (const CSoundVoice& v : m_pImp->m_voices)
    if (v.sound && v.channel == channel) sounds.push_back(v.sound);
  for (CSound* s : sounds)
    if (HasVoice(s)) s->Imp()->Refresh();
  if (percent == 0) PruneLoopingSounds();
}

// While dimming is on, exempt callers get the full effective volume and others lose 25 per cent:
// effective 80 gives 60. Once it is off, the remaining dim amount applies to both alike.
int32_t CSoundMixer::GetChannelVolume(int32_t channel, bool exempt) const {
  if (channel < 0 || channel >= kChannels) return 0;
  int32_t dim = m_pImp->m_channelDimAmount[channel];
  if (m_pImp->m_channelDimmed[channel]) dim = exempt ? 0 : 25;
  return (100 - dim) * m_pImp->m_channelEffective[channel] / 100;
}

int32_t CSoundMixer::GetChannelMode(int32_t channel) const {
  if (!m_pImp->m_bSoundUp || channel < 0 || channel >= kChannels) return 0;
  return m_channelMode[channel];
}

// Requests are counted, so several dimming sounds can overlap: only the first on and the last off
// take effect. Surplus offs are ignored, so the count never drops below 0.
void CSoundMixer::SetDimming(bool on) {
  if (on) {
    if (++m_pImp->m_nDimCount != 1) return;
  } else {
    if (m_pImp->m_nDimCount == 0) return;
    if (--m_pImp->m_nDimCount != 0) return;
  }
  for (int32_t n = 0; n < kChannels; ++n) {
    m_pImp->m_channelDimmed[n] = on;
    // Switching off leaves the amount at 25 on purpose of the return: DecayDimming then takes one
    // off per call, reaching full volume after 25 calls.
    if (on) m_pImp->m_channelDimAmount[n] = 25;
  }
  if (!m_pImp->m_bRefreshing) RefreshPositionalSounds();
}

void CSoundMixer::DecayDimming() {
  for (int32_t n = 0; n < kChannels; ++n)
    if (!m_pImp->m_channelDimmed[n] && m_pImp->m_channelDimAmount[n] > 0) --m_pImp->m_channelDimAmount[n];
}

void CSoundMixer::SetListenerPosition(int32_t x, int32_t y, int32_t z) {
  m_pImp->m_listenerPos[0] = x;
  m_pImp->m_listenerPos[1] = y;
  m_pImp->m_listenerPos[2] = z;
  // The real z is only stored for callers; OpenAL's listener sits at a fixed z of -200 whatever is
  // passed.
  if (m_pImp->m_bSoundUp) alListener3f(AL_POSITION, float(x), float(y), -200.0f);
  RefreshPositionalSounds();
}

void CSoundMixer::GetListenerPosition(int32_t& x, int32_t& y, int32_t& z) const {
  x = m_pImp->m_listenerPos[0];
  y = m_pImp->m_listenerPos[1];
  z = m_pImp->m_listenerPos[2];
}

// The pruning must follow the change of area: it drops voices of other areas, keeps their looping
// sounds waiting and restarts waiting sounds that belong here.
void CSoundMixer::SetActiveArea(int32_t area) {
  m_pImp->m_nActiveArea = area;
  PruneLoopingSounds();
}

// A voice with a sound lets that sound release its names; an orphan's names are freed here from
// the voice itself, and its share of the dimming is given back.
void CSoundMixerImp::DeleteVoice(CSoundVoice& voice) {
  if (voice.sound != nullptr) {
    voice.sound->Imp()->ReleaseNames();
  } else {
    if (voice.source != 0) {
      alSourceStop(voice.source);
      // The buffer is detached before both are deleted, since OpenAL refuses to delete a buffer
      // that a source still uses.
      alSourcei(voice.source, AL_BUFFER, 0);
      alDeleteSources(1, &voice.source);
    }
    if (voice.buffer != 0) alDeleteBuffers(1, &voice.buffer);
    voice.source = voice.buffer = 0;
    if (voice.dims) {
      voice.dims = false;
      m_owner->SetDimming(false);
    }
  }
}

// Only looping sounds wait for a voice; a one-shot that loses its voice is simply over. Moving the
// sound to the front avoids duplicates and makes the latest one suspended the first to be resumed.
void CSoundMixerImp::Suspend(CSound* sound) {
  if (sound == nullptr || sound->Imp()->m_looping == 0) return;
  EraseValue(m_suspended, sound);
  m_suspended.insert(m_suspended.begin(), sound);
}

// Removes voices that have ended and voices that belong to another area. With area 2 active, a
// playing loop of area 0 is suspended and a one-shot of area 0 ends; sounds without an area stay,
// and with no active area nothing is dropped for its area.
void CSoundMixerImp::DropIdleVoices() {
  for (size_t i = 0; i < m_voices.size();) {
    CSoundVoice& v = m_voices[i];
    bool playing = v.sound ? SourcePlaying(v.sound->Imp()->m_source) : SourcePlaying(v.source);
    bool otherArea = playing && v.sound && m_nActiveArea != CSound::kNoArea && v.sound->Imp()->m_area != CSound::kNoArea &&
                     v.sound->Imp()->m_area != m_nActiveArea;
    if (!playing || otherArea) {
      if (otherArea) Suspend(v.sound);
      // The voice is copied and erased before its names are released, because the release can lift
      // dimming and so refresh other sounds while the list is in use. The index stays put, as the
      // next voice has moved into this place.
      CSoundVoice dead = v;
      m_voices.erase(m_voices.begin() + ptrdiff_t(i));
      DeleteVoice(dead);
      continue;
    }
    ++i;
  }
}

// Makes room for one voice but does not enter it; AddVoice does that. Higher numbers win, and a
// voice is taken only from a strictly lower priority. A request of 50 against voices of 60, 30, 40
// and 30 picks the first 30; against voices all at 50 or more it is refused when the mixer is
// full.
bool CSoundMixer::AllocateVoice(int32_t priority) {
  if (!m_pImp->m_bSoundUp) return false;
  // While this is set, PruneLoopingSounds returns at once and CheckDevice and Shutdown leave the
  // voices alone, so the list is not reworked from inside this call.
  m_pImp->m_bAllocating = true;
  m_pImp->DropIdleVoices();
  int victim = -1;
  for (size_t i = 0; i < m_pImp->m_voices.size(); ++i) {
    int32_t p = m_pImp->m_voices[i].sound ? m_pImp->m_voices[i].sound->Imp()->m_priority : m_pImp->m_voices[i].priority;
    int32_t best = victim < 0 ? priority
                              : (m_pImp->m_voices[size_t(victim)].sound ? m_pImp->m_voices[size_t(victim)].sound->Imp()->m_priority
                                                                 : m_pImp->m_voices[size_t(victim)].priority);
    if (p < best) victim = int(i);
  }
  bool granted = true;
  if (int32_t(m_pImp->m_voices.size()) >= m_pImp->m_nMaxVoices) {
    if (victim < 0) {
      granted = false;
    } else {
      CSoundVoice dead = m_pImp->m_voices[size_t(victim)];
      m_pImp->m_voices.erase(m_pImp->m_voices.begin() + victim);
      m_pImp->Suspend(dead.sound);
      m_pImp->DeleteVoice(dead);
    }
  }
  m_pImp->m_bAllocating = false;
  return granted;
}

// Does not check the voice limit, so AllocateVoice has to grant the place first. The voice's own
// source and buffer stay 0 while the sound owns them. New voices go to the front, which makes the
// list run from newest to oldest.
void CSoundMixer::AddVoice(CSound* sound) {
  if (!m_pImp->m_bSoundUp || sound == nullptr) return;
  CSoundVoice v;
  v.sound = sound;
  v.channel = sound->Imp()->m_channel;
  v.priority = sound->Imp()->m_priority;
  m_pImp->m_voices.insert(m_pImp->m_voices.begin(), v);
}

// More than a lookup: on channels 16 and 17 it can move another sound's voice to this one. True
// there means that the resource has a voice, not that this sound holds it.
bool CSoundMixer::HasVoice(CSound* sound) {
  for (const CSoundVoice& v : m_pImp->m_voices)
    if (v.sound == sound) return true;
  CSoundImp* imp = sound->Imp();
  if (imp->m_channel != 16 && imp->m_channel != 17) return false;
  // Channels 16 and 17 share one voice per resource: the nearer sound keeps
  // it. The voice moves with its source and buffer, so no source ever has
  // two owners.
  for (CSoundVoice& v : m_pImp->m_voices) {
    if (v.sound == nullptr || (v.channel != 16 && v.channel != 17)) continue;
    CSoundImp* held = v.sound->Imp();
    if (!(held->m_name == imp->m_name)) continue;
    // The higher attenuation value wins, so a holder at 30 gives way to a sound at 70. A sound
    // that already has a source is left out, since taking over would lose that source.
    if (held->m_attenuation < imp->m_attenuation && imp->m_source == 0) {
      imp->m_source = held->m_source;
      imp->m_buffer = held->m_buffer;
      imp->m_sourcePositioned = held->m_sourcePositioned;
      imp->m_prepared = true;
      held->m_source = held->m_buffer = 0;
      v.sound = sound;
      v.channel = imp->m_channel;
      v.priority = imp->m_priority;
      // Refreshed only after names and voice have both moved, so the sound acts on the source it
      // now owns.
      imp->Refresh();
    }
    return true;
  }
  return false;
}

// Source, buffer and dimming move from the sound to the voice. Clearing them in the sound keeps
// its destruction from cutting off playback; the mixer frees them when DropIdleVoices finds the
// source ended.
void CSoundMixer::OrphanVoice(CSound* sound) {
  for (CSoundVoice& v : m_pImp->m_voices) {
    if (v.sound != sound) continue;
    CSoundImp* imp = sound->Imp();
    v.sound = nullptr;
    v.source = imp->m_source;
    v.buffer = imp->m_buffer;
    v.dims = imp->m_dimsOthers;
    imp->m_source = imp->m_buffer = 0;
    imp->m_dimsOthers = false;
    return;
  }
}

// The voices are ended without being suspended, so a loop stopped here does not join the waiting
// list.
void CSoundMixer::StopChannel(int32_t channel) {
  for (size_t i = 0; i < m_pImp->m_voices.size();) {
    if (m_pImp->m_voices[i].channel != channel) {
      ++i;
      continue;
    }
    CSoundVoice dead = m_pImp->m_voices[i];
    m_pImp->m_voices.erase(m_pImp->m_voices.begin() + ptrdiff_t(i));
    m_pImp->DeleteVoice(dead);
  }
}

bool CSoundMixer::IsChannelBusy(int32_t channel) {
  // Works on a copy because IsPlaying(false) can give dimming back, and the refresh that follows
  // may change the voice list.
  std::vector<CSoundVoice> voices = m_pImp->m_voices;
  for (const CSoundVoice& v : voices) {
    if (v.channel != channel) continue;
    if (v.sound ? v.sound->IsPlaying(false) : SourcePlaying(v.source)) return true;
  }
  return false;
}

void CSoundMixer::AddLoopingSound(CSound* sound) {
  if (std::find(m_pImp->m_looping.begin(), m_pImp->m_looping.end(), sound) == m_pImp->m_looping.end()) m_pImp->m_looping.push_back(sound);
}

void CSoundMixer::RemoveLoopingSound(CSound* sound) {
  m_pImp->m_bLoopingGuard = true;
  EraseValue(m_pImp->m_looping, sound);
  m_pImp->m_bLoopingGuard = false;
}

bool CSoundMixer::IsSuspended(CSound* sound) const {
  return std::find(m_pImp->m_suspended.begin(), m_pImp->m_suspended.end(), sound) != m_pImp->m_suspended.end();
}

void CSoundMixer::RemoveSuspended(CSound* sound) { EraseValue(m_pImp->m_suspended, sound); }

// The front of a queue is the sound now playing, so true tells the caller to start at once. A
// channel out of range has no queue and also answers true.
bool CSoundMixer::AppendToQueue(int32_t channel, CSoundImp* sound) {
  if (channel < 0 || channel >= kChannels) return true;
  auto& q = m_pImp->m_queues[channel];
  q.push_back(sound);
  return q.size() == 1;
}

void CSoundMixer::RemoveFromQueues(CSoundImp* sound) {
  for (auto& q : m_pImp->m_queues) EraseValue(q, sound);
}

// On channels of mode 1, a front sound that has ended is removed and the next one started. Nothing
// advances during StopAllSounds, which would otherwise set off the sounds it is clearing.
void CSoundMixer::ServiceQueues() {
  if (m_pImp->m_bStopping) return;
  for (int32_t n = 0; n < kChannels; ++n) {
    auto& q = m_pImp->m_queues[n];
    if (q.empty() || m_channelMode[n] != 1) continue;
    if (q.front()->IsPlaying(false)) continue;
    q.erase(q.begin());
    if (!q.empty()) q.front()->Start(0);
  }
}

// Works in two halves: first idle, foreign and surplus voices go and the loops of this area are
// refreshed, then waiting sounds get the places left free.
void CSoundMixer::PruneLoopingSounds() {
  if (m_pImp->m_bAllocating || !m_pImp->m_bSoundUp) return;
  m_pImp->m_bAllocating = true;
  if (!m_pImp->m_bRefreshing) {
    m_pImp->DropIdleVoices();
    while (int32_t(m_pImp->m_voices.size()) > m_pImp->m_nMaxVoices) {
      CSoundVoice dead = m_pImp->m_voices.front();
      m_pImp->m_voices.erase(m_pImp->m_voices.begin());
      m_pImp->Suspend(dead.sound);
      m_pImp->DeleteVoice(dead);
    }
    std::vector<CSound*> looping = m_pImp->m_looping;
    for (CSound* s : looping) {
      int32_t area = s->Imp()->m_area;
      if (area == CSound::kNoArea || area == m_pImp->m_nActiveArea) s->Imp()->Refresh();
    }
  }
  m_pImp->m_bAllocating = false;
  std::vector<CSound*> waiting = m_pImp->m_suspended;
  for (CSound* s : waiting) {
    // Stops at the voice limit, so a resumed sound uses free places and does not push out one that
    // is playing.
    if (int32_t(m_pImp->m_voices.size()) >= m_pImp->m_nMaxVoices) break;
    // The list is a snapshot, and starting an earlier sound may already have taken this one off
    // the real list.
    if (!IsSuspended(s)) continue;
    CSoundImp* imp = s->Imp();
    if (m_pImp->m_nActiveArea != CSound::kNoArea && imp->m_area != CSound::kNoArea &&
        imp->m_area != m_pImp->m_nActiveArea) {
      // A sound whose looping was switched off while it waited elsewhere has nothing to resume, so
      // it is dropped and its names freed; one that still loops goes on waiting for its area.
      if (imp->m_looping == 0) {
        RemoveSuspended(s);
        imp->ReleaseNames();
      }
      continue;
    }
    if (imp->m_positional)
      s->PlayAt(imp->m_x, imp->m_y, imp->m_z, 0);
    else
      s->Play(0);
  }
}

// Refreshes the looping sounds first, then the one-shots still playing. The flag stops recursion,
// since a refresh can change dimming, which calls back here. Both passes use snapshots and check
// each sound again before touching it.
void CSoundMixer::RefreshPositionalSounds() {
  if (m_pImp->m_bRefreshing || !m_pImp->m_bSoundUp) return;
  m_pImp->m_bRefreshing = true;
  std::vector<CSound*> looping = m_pImp->m_looping;
  for (CSound* s : looping)
    if (std::find(m_pImp->m_looping.begin(), m_pImp->m_looping.end(), s) != m_pImp->m_looping.end()) s->Imp()->Refresh();
  std::vector<CSound*> playing;
  for (const CSoundVoice& v : m_pImp->m_voices)
    if (v.sound && v.sound->Imp()->m_looping == 0 && SourcePlaying(v.sound->Imp()->m_source))
      playing.push_back(v.sound);
  for (CSound* s : playing)
    if (HasVoice(s)) s->Imp()->Refresh();
  m_pImp->m_bRefreshing = false;
}

bool CSoundMixer::QueryByName(const char*) const { return false; }

// Stops queued sounds, then voices, then waiting and looping sounds. False means that a guard was
// already set and the stop was cut short, possibly after the queues had been emptied.
bool CSoundMixer::StopAllSounds() {
  if (m_pImp->m_bStopping) return false;
  m_pImp->m_bStopping = true;
  for (auto& q : m_pImp->m_queues) {
    std::vector<CSoundImp*> queued;
    // Swapping empties the real queue before any sound is stopped, so a stop that edits the queues
    // cannot disturb this loop.
    queued.swap(q);
    for (CSoundImp* s : queued) s->Stop();
  }
  m_pImp->m_bStopping = false;
  if (m_pImp->m_bAllocating) return false;
  m_pImp->m_bAllocating = true;
  // Sources are only stopped here; the voices stay listed until DropIdleVoices next finds them
  // idle and frees them.
  for (CSoundVoice& v : m_pImp->m_voices) {
    if (v.sound) {
      if (v.sound->Imp()->m_source) alSourceStop(v.sound->Imp()->m_source);
    } else if (v.source) {
      alSourceStop(v.source);
    }
  }
  std::vector<CSound*> suspended = m_pImp->m_suspended;
  for (CSound* s : suspended) s->Imp()->Stop();
  m_pImp->m_bAllocating = false;
  if (m_pImp->m_bLoopingGuard) return false;
  m_pImp->m_bLoopingGuard = true;
  std::vector<CSound*> looping = m_pImp->m_looping;
  m_pImp->m_bLoopingGuard = false;
  for (CSound* s : looping) s->Stop();
  return true;
}

// Removes the pointers but frees no source or buffer. A sound meant to play on must go through
// OrphanVoice first: its voice then no longer names the sound and survives this call.
void CSoundMixer::Forget(CSound* sound) {
  EraseValue(m_pImp->m_looping, sound);
  EraseValue(m_pImp->m_suspended, sound);
  RemoveFromQueues(sound->Imp());
  for (size_t i = 0; i < m_pImp->m_voices.size();) {
    if (m_pImp->m_voices[i].sound == sound) {
      m_pImp->m_voices.erase(m_pImp->m_voices.begin() + ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

void CSoundMixer::PlaySoundOnce(const char* resource, int32_t channel) {
  if (!m_pImp->m_bSoundUp || resource == nullptr || *resource == 0) return;
  // Released when done: destroying the object hands its voice to the mixer,
  // which frees the names once the sound has played out.
  CSound sound(resource, 0, channel, 0, 0x7fffffff, 0);
  sound.SetChannel(channel, CSound::kNoArea);
  sound.SetReleaseWhenDone(true);
  sound.Play(0);
}
