// Fuzz target: the frame converter on random frames, clips, origins, offsets and flags.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/draw/PixelConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  vortan::FrameSource frame;
  frame.width = data[0] % 40;
  frame.height = data[1] % 40;
  frame.compressed = data[2] & 1;
  frame.transparent = data[3];
  const bool cutOut = data[2] & 2;
  const uint32_t flags = (data[2] & 4 ? 0x100u : 0) | (data[2] & 8 ? 0x4000u : 0);
  const CPoint origin{int8_t(data[4]), int8_t(data[5])};
  const CPoint offset{int8_t(data[6]) % 8, int8_t(data[7]) % 8};
  const CRect clip{int8_t(data[8]), int8_t(data[9]), int8_t(data[10]) + 64, int8_t(data[11]) + 64};
  frame.data = data + 16;
  frame.size = size - 16;
  // A 48 x 48 block: the converter must keep every write inside it.
  constexpr int32_t kSide = 48;
  std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0x80808080u);
  ConvertFrameToBlock(frame, pixels.data(), kSide * 4, pixels.size(), origin, clip, flags, offset, cutOut);
  return 0;
}
