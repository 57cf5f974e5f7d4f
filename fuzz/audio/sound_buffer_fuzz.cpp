// Fuzzes a sound's buffer preparation and start over WAV, WAVC and Ogg resources, on the null OpenAL driver.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/AcmSeam.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/Sound.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "framework/resources/CResource.h"
#include "framework/resources/SoundResource.h"

namespace {

CSoundMixer& Mixer() {
  static CSoundMixer* mixer = [] {
    // WAVC sounds decode through the ACM decoder, as start-up installs it.
    vortan::SetAcmDecoder({AudioStreamOpen, AcmReadSamples, AudioStreamClose});
    auto* m = new CSoundMixer();
    if (!m->OpenDevice()) std::abort();
    static CSoundMixer* held = nullptr;
    held = m;
    vortan::SetProcessSoundMixerSource([] { return held; });
    return m;
  }();
  return *mixer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSoundMixer& mixer = Mixer();
  std::vector<uint8_t> bytes(data, data + size);
  CResource* res = dimmFindResource(CResRef("FUZZ"), 4, true);
  if (res == nullptr) return 0;
  dimmAttachData(res, bytes.data(), uint32_t(bytes.size()), false, true);
  {
    CSound s("FUZZ", 0, 1, 0, 0x7fffffff, 0);
    CWavResource* wav = s.GetRes();
    // A megabyte of PCM shows every path of the preparation; larger claims
    // only cost time (the 256 MiB cap has a test of its own).
    if (wav != nullptr && res->GetData() != nullptr && wav->GetDataSize() <= (1u << 20)) {
      s.GetDuration();
      if (s.Play(0) && s.GetBuffer() != 0) {
        ALint v = 0;
        alGetBufferi(s.GetBuffer(), AL_SIZE, &v);
        if (v < 0 || uint32_t(v) > wav->GetDataSize()) std::abort();
      }
      s.Stop();
    }
  }
  mixer.StopAllSounds();
  mixer.PruneLoopingSounds();
  return 0;
}
