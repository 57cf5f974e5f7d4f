// Fuzzes the effect-settings reader and the settings a sound takes from it, on the null OpenAL driver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "audio/Sound_local.h"
#include "framework/resources/CResource.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A second of silent mono PCM, so every record gets a sound to act on.
std::vector<uint8_t> SilentWav() {
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(36 + 200, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(44100, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(200, 4);
  b.resize(b.size() + 200, 0);
  return b;
}

CSoundMixer& Mixer() {
  static CSoundMixer* mixer = [] {
    auto* m = new CSoundMixer();
    if (!m->OpenDevice()) std::abort();
    static CSoundMixer* held = nullptr;
    held = m;
    vortan::SetProcessSoundMixerSource([] { return held; });
    std::vector<uint8_t> wav = SilentWav();
    dimmAttachData(dimmFindResource(CResRef("FUZZ"), 4, true), wav.data(), uint32_t(wav.size()), false, true);
    return m;
  }();
  return *mixer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSoundMixer& mixer = Mixer();
  // The reader: four words after the signature, nothing read past the data.
  std::vector<uint8_t> bytes(data, data + size);
  int32_t words[4] = {};
  const bool read = vortan::ReadWfx(bytes.data(), uint32_t(bytes.size()), words);
  if (read != (size >= 24)) std::abort();
  for (int i = 0; read && i < 4; ++i)
    if (uint32_t(words[i]) != Le32(data + 8 + 4 * i)) std::abort();

  // The sound: the record's range, variances and flags, at a point and not.
  dimmAttachData(dimmFindResource(CResRef("FUZZ"), 5, true), bytes.data(), uint32_t(bytes.size()), false, true);
  {
    CSound s("FUZZ", 0, 2, 0, 0x7fffffff, 0);
    const int32_t range = s.GetRange();
    s.SetChannel(2, 1);
    mixer.SetActiveArea(1);
    mixer.SetListenerPosition(0, 0, 0);
    s.PlayAt(read ? words[0] : 5, read ? words[3] : 5, 0, 0);
    const uint32_t flags = read ? uint32_t(words[1]) : 0;
    if (s.GetRange() < 1) std::abort();
    if (!(flags & 2) && s.GetRange() != range) std::abort();
    if (s.GetAttenuation() < 0 || s.GetAttenuation() > 100) std::abort();
    s.Play(1);
    if (s.GetVolume() < 0 || s.GetVolume() > 100) std::abort();
    // Destroyed while it may still dim: the hold goes with it.
  }
  // Every hold of the dimming was given back: the channels return to full
  // volume in 25 steps.
  mixer.StopAllSounds();
  for (int i = 0; i < 25; ++i) mixer.DecayDimming();
  if (mixer.GetChannelVolume(3, false) != 100) std::abort();
  return 0;
}
