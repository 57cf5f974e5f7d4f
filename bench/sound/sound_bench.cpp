// Benchmarks of play and stop through the mixer, with voice stealing over 8 voices, against bare OpenAL calls on 8 sources.
#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/resources/CResource.h"

namespace {

// A quarter second of silent mono PCM, an interface sound's length: it
// plays on until it is stopped or loses its voice within a round.
constexpr uint32_t kPcmBytes = 22050 * 2 / 4;

std::vector<uint8_t> SilentWav() {
  const uint32_t bytes = kPcmBytes;
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(36 + bytes, 4);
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
  put(bytes, 4);
  b.resize(b.size() + bytes, 0);
  return b;
}

CSoundMixer& Mixer() {
  static CSoundMixer* mixer = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto* m = new CSoundMixer();
    if (!m->OpenDevice()) std::abort();
    static CSoundMixer* held = nullptr;
    held = m;
    vortan::SetProcessSoundMixerSource([] { return held; });
    std::vector<uint8_t> wav = SilentWav();
    dimmAttachData(dimmFindResource(CResRef("BENCH"), 4, true), wav.data(), uint32_t(wav.size()), false, true);
    return m;
  }();
  return *mixer;
}

constexpr int kOperations = 10000;
constexpr int kSounds = 9;  // one more than the voices: each round steals once

// Rounds of nine plays of rising priority (the ninth takes the lowest
// voice) and nine stops, 10,000 plays and stops in all.
void BM_MixerPlayStopWithStealing(benchmark::State& state) {
  CSoundMixer& mixer = Mixer();
  std::vector<std::unique_ptr<CSound>> sounds;
  for (int k = 0; k < kSounds; ++k) {
    sounds.push_back(std::make_unique<CSound>("BENCH", 0, 1, 0, 0x7fffffff, 0));
    sounds.back()->SetChannel(1, 0);
    sounds.back()->SetPriority(uint8_t(10 * k));
  }
  for (auto _ : state) {
    int done = 0;
    while (done < kOperations) {
      for (auto& s : sounds) benchmark::DoNotOptimize(s->Play(0));
      for (auto& s : sounds) s->Stop();
      done += 2 * kSounds;
    }
  }
  if (mixer.Voices().size() > 8) state.SkipWithError("more voices than the limit");
  sounds.clear();
  mixer.StopAllSounds();
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_MixerPlayStopWithStealing)->Unit(benchmark::kMillisecond);

// The baseline: the same count of plays and stops straight on 8 sources
// that hold the same buffer.
void BM_BareOpenALPlayStop(benchmark::State& state) {
  Mixer();
  std::vector<uint8_t> pcm(kPcmBytes, 0);
  ALuint buffer = 0, sources[8] = {};
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size()), 22050);
  alGenSources(8, sources);
  for (ALuint s : sources) alSourcei(s, AL_BUFFER, ALint(buffer));
  for (auto _ : state) {
    int done = 0;
    while (done < kOperations) {
      for (ALuint s : sources) alSourcePlay(s);
      for (ALuint s : sources) alSourceStop(s);
      done += 16;
    }
  }
  for (ALuint s : sources) alSourcei(s, AL_BUFFER, 0);
  alDeleteSources(8, sources);
  alDeleteBuffers(1, &buffer);
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_BareOpenALPlayStop)->Unit(benchmark::kMillisecond);

}  // namespace
