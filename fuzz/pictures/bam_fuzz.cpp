// Fuzz target: animation cells, with every frame through the frame decoder.
#include <vector>

#include "PictureFuzz.h"
#include "framework/resources/BamResource.h"

// Decodes each listed frame, then frames looked up through the cycles, reusing one pixel buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  auto bam = FuzzResource<CBamResource>(data, size, 1000);
  std::vector<uint8_t> px;
  for (const CBamFrameEntry& f : bam->GetFrames()) bam->DecodeFrame(&f, px);
  // A cycle of 3 frames is asked for indices 0 to 3, one past its end.
  for (uint32_t c = 0; c < bam->GetCycles().size(); ++c)
    for (uint16_t i = 0; i <= bam->GetCycles()[c].frameCount && i < 64; ++i)
      bam->DecodeFrame(bam->GetFrameEntry(uint16_t(c), i), px);
  return 0;
}
