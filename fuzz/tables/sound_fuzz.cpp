// Fuzzes the sound containers (WAVC, RIFF, Ogg) and the PCM hand-over of what parses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/AcmSeam.h"
#include "framework/resources/SoundResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The resource's own copy, as resident data would be.
  std::vector<uint8_t> bytes(data, data + size);
  // WAVC sounds decode through the ACM decoder, as start-up installs it.
  static const bool installed = (vortan::SetAcmDecoder({AudioStreamOpen, AcmReadSamples, AudioStreamClose}), true);
  (void)installed;
  CWavResource wav;
  wav.m_name = "FUZZ";
  wav.m_data = bytes.data();
  wav.m_size = uint32_t(bytes.size());
  if (wav.Parse(wav.m_data) && wav.GetDataSize() <= (16u << 20)) {
    std::vector<uint8_t> pcm(wav.GetDataSize() + 1);
    wav.CopyPcm(pcm.data());
  }
  wav.OnUnload();
  wav.m_data = nullptr;
  return 0;
}
