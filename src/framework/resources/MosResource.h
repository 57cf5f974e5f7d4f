// The mosaic resource (MOS, type 1004): versions 1 and 2, plain and compressed, and the lookup of its texture pages.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/BamResource.h"
#include "framework/resources/CResource.h"

class CPvrzResource;

constexpr uint32_t kMosV1HeaderSize = 24;
constexpr uint32_t kMosV2HeaderSize = 24;
constexpr uint32_t kMosPaletteSize = 256 * 4;

struct CMosHeaderV1 {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t blockSize = 0;
  uint32_t paletteOffset = 0;
};

struct CMosHeaderV2 {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t blockCount = 0;
  uint32_t blocksOffset = 0;
};

// A mosaic: a large picture stored as paletted tiles (version 1) or as
// rectangles of texture pages (version 2). Parse checks every tile's palette,
// offset and pixels against the file; the drawing code asks for the composed
// 32-bit image through BuildImage and owns the texture it makes from it.
class CMosResource : public CResource {
 public:
  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  // The width and height of the version-1 header, or the low 16 bits of the
  // version-2 ones; 0 when not parsed.
  uint16_t GetWidth() const;
  uint16_t GetHeight() const;

  bool IsVersion2() const { return m_version2; }
  const CMosHeaderV1& GetHeaderV1() const { return m_headerV1; }
  const CMosHeaderV2& GetHeaderV2() const { return m_headerV2; }
  const std::vector<CBamDataBlock>& GetDataBlocks() const { return m_blocks; }
  int32_t GetTileCount() const { return int32_t(m_tileOffsets.size()); }
  // Tile (column, row): its 256-entry palette (blue, green, red, reserved),
  // its pixels (one index each, row by row) and its size. False outside.
  bool GetTile(int32_t column, int32_t row, const uint8_t*& palette, const uint8_t*& pixels, int32_t& width,
               int32_t& height) const;
  // The whole version-1 picture as width x height 32-bit pixels, each tile's
  // palette colour placed at the given shifts with alpha 255 in the top
  // byte; index 0 of a tile whose palette entry 0 is pure green becomes 0
  // (fully transparent). False (empty) when not a parsed version 1.
  bool BuildImage(int redShift, int greenShift, int blueShift, std::vector<uint32_t>& out) const;

  // The draw interface's texture slot, filled by the drawing code.
  int32_t m_texture = 0;

 private:
  void Clear();
  bool ParseV1(const uint8_t* file, uint32_t size);
  bool Refuse(const char* what) const;

  std::vector<uint8_t> m_decompressed;
  bool m_version2 = false;
  CMosHeaderV2 m_headerV2;
  std::vector<CBamDataBlock> m_blocks;
  CMosHeaderV1 m_headerV1;
  const uint8_t* m_palettes = nullptr;
  const uint8_t* m_tileData = nullptr;
  std::vector<uint32_t> m_tileOffsets;
};

// The registered texture page "mos%.4d" of a version-2 mosaic, or null.
// Found pages are remembered by page number; a missing page is looked up
// again on the next call.
CPvrzResource* dimmGetMosPvrzPage(int32_t page);

namespace vortan {
// Version-1 mosaics compose at most this many pixels (8192 x 8192).
constexpr uint64_t kMaxMosPixels = uint64_t(8192) * 8192;
// Forgets a page remembered by dimmGetMosPvrzPage (the page is going away).
void ForgetMosPvrzPage(const CPvrzResource* page);
}  // namespace vortan
