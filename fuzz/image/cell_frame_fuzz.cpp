// Fuzz target: an animation file parsed, and every frame of every cycle decoded through the palette into a block at random places.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/resources/BamResource.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"

// Takes the first byte for position and flags and hands the rest to a resource as its file data.
// Frames are decoded only once GetData has parsed that data as something other than version 2, and
// they all land in the same block, which is not cleared in between.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t place = data[0];
  CBamResource bam;
  bam.m_name = "FUZZ";
  bam.m_type = 1000;
  bam.m_size = uint32_t(size - 1);
  bam.m_count = 1;
  bam.m_data = new uint8_t[size - 1];
  bam.m_owned = true;
  std::memcpy(bam.m_data, data + 1, size - 1);
  if (!bam.GetData() || !bam.m_parsed || bam.IsVersion2()) return 0;
  for (uint32_t i = 0; i < 256; ++i) g_colorConversion[i] = 0xFF000000u | i * 0x010101u;
  constexpr int32_t kSide = 64;
  std::vector<uint32_t> block(size_t(kSide) * kSide);
  // The signed remainder keeps both coordinates within -39 to 39: place 200 becomes -56 and gives
  // x = -16, while 1400 wraps to 120 and gives y = 0.
  const CPoint origin{int8_t(place) % 40, int8_t(place * 7) % 40};
  const uint32_t flags = (place & 1 ? 0x100u : 0) | (place & 2 ? 0x4000u : 0);
  const auto& cycles = bam.GetCycles();
  for (size_t c = 0; c < cycles.size() && c < 64; ++c)
    for (uint16_t f = 0; f < cycles[c].frameCount && f < 64; ++f) {
      const CBamFrameEntry* e = bam.GetFrameEntry(uint16_t(c), f);
      if (!e) continue;
      vortan::DecodeCellFrame(bam, *e, block.data(), kSide * 4, origin, CRect(0, 0, kSide, kSide), flags, place & 4,
                              nullptr);
    }
  return 0;
}
