// The bitmap resource (BMP, type 1): 4, 8, 24 and 32 bits per pixel and 8-bit run-length files, with pixel and palette queries.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/resources/CResource.h"

constexpr uint32_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBmpPaletteOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;

// A bitmap file. Parse checks the header, the palette and the rows against
// the file; an 8-bit run-length file is decoded into a 32-bit copy (rows of
// width x 4 bytes, bottom row first) and its header rewritten to say so.
class CBmpResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  // -1 when not parsed.
  int32_t GetBitCount() const;
  // The colours-used field (256 when it is 0); -1 when not parsed or for
  // 24 and 32 bits.
  int32_t GetColorCount() const;
  // Entries of blue, green, red, reserved; null when not parsed or unpaletted.
  // Parse checked that min(GetColorCount(), 2^bits) entries (all 256 for a
  // run-length file) lie inside the file: a reader takes no more.
  const uint8_t* GetPalette() const { return m_parsed ? m_palette : nullptr; }
  // The bottom row's first byte; null when not parsed.
  const uint8_t* GetPixels() const { return m_parsed ? m_pixels : nullptr; }
  // Width and height; 0, 0 when not parsed.
  CPoint GetSize() const;
  // Row length in 32-bit words.
  int32_t GetRowLength() const { return m_rowLength; }
  // The palette index at (x, y) from the top-left for 4 and 8 bits; 0
  // outside the picture and for other bit counts.
  uint32_t GetPixelIndex(int32_t x, int32_t y) const;
  // The colour at (x, y): blue, green, red as the low, middle and high byte.
  // For 4 and 8 bits it is the palette entry of GetPixelIndex (entry 0
  // outside the picture); false when not parsed, for other bit counts, for
  // 24 bits outside the picture.
  bool GetPixelColor(int32_t x, int32_t y, uint32_t& color) const;
  // Forgets the parse without freeing anything, for a bitmap object built
  // over bytes its user owns.
  void ClearParsed();

  int32_t m_texture = 0;  // the draw interface's slot, filled by the drawing code
  std::vector<uint32_t> m_decoded;
  int32_t m_colorCount = 0;
  int32_t m_rowLength = 0;
  const uint8_t* m_pixels = nullptr;
  uint8_t* m_file = nullptr;
  uint8_t* m_infoHeader = nullptr;
  const uint8_t* m_palette = nullptr;

 private:
  void Clear();
  bool Refuse(const char* what) const;
  bool DecodeRle8(uint8_t* data, uint32_t pixelOffset, int32_t width, int32_t height);
  int32_t Width() const;
  int32_t Height() const;
};

namespace vortan {
// Run-length bitmaps are decoded into a copy; files that would need more
// pixels than this are refused.
constexpr uint64_t kMaxBmpDecodedPixels = 16u << 20;
}  // namespace vortan
