// Parsing of mosaic files, the composed version-1 picture, and the page table of version-2 mosaics.
#include "framework/resources/MosResource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/PvrzResource.h"

// Both headers come to 24 bytes: 8 of signature and version, then 16 of fields. Version 1 fills
// these with five 16-bit values, 2 skipped bytes and a 32-bit offset, version 2 with four 32-bit
// values.
static_assert(kMosV1HeaderSize == 0x14 + 4 && kMosV2HeaderSize == 0x14 + 4);

using vortan::ByteReader;
using vortan::RangeInside;

bool CMosResource::Refuse(const char* what) const { return vortan::RefusePicture(*this, what); }

void CMosResource::Clear() {
  m_decompressed.clear();
  // clear() alone keeps the capacity; the inflated file can be large, so its memory is given back.
  m_decompressed.shrink_to_fit();
  m_version2 = false;
  m_headerV2 = {};
  m_blocks.clear();
  m_headerV1 = {};
  // The palette and pixel pointers point into the file bytes and own nothing, so they must not
  // outlive them. A null m_tileData also makes GetTile refuse.
  m_palettes = nullptr;
  m_tileData = nullptr;
  m_tileOffsets.clear();
}

void CMosResource::OnUnload() {
  Clear();
  // Parse calls only Clear, so parsing again keeps the texture number; unloading drops it.
  m_texture = 0;
}

bool CMosResource::Parse(uint8_t* data) {
  Clear();
  if (!data) return false;
  const uint8_t* file = nullptr;
  uint32_t size = 0;
  if (!vortan::PictureBytes(*this, data, m_size, m_decompressed, file, size)) return false;
  bool ok = false;
  // The size test must stand first: the signature and version comparisons read 8 bytes.
  if (size < 8 || std::memcmp(file, "MOS ", 4) != 0) {
    ok = Refuse("not a mosaic (signature is not \"MOS \")");
  } else if (std::memcmp(file + 4, "V2  ", 4) == 0) {
    ByteReader r(file, size);
    r.skip(8);
    r.u32le(m_headerV2.width);
    r.u32le(m_headerV2.height);
    r.u32le(m_headerV2.blockCount);
    r.u32le(m_headerV2.blocksOffset);
    if (!r.ok())
      ok = Refuse("header is cut short");
    else if (!vortan::ReadDataBlocks(file, size, m_headerV2.blocksOffset, m_headerV2.blockCount, m_blocks))
      ok = Refuse("data blocks run past the end");
    else
      ok = m_version2 = true;
  } else if (std::memcmp(file + 4, "V1  ", 4) == 0) {
    ok = ParseV1(file, size);
  } else {
    ok = Refuse("unknown mosaic version");
  }
  // A refusal can come after pointers and tables were already filled, so everything is cleared and
  // no half-parsed mosaic remains.
  if (!ok) Clear();
  return ok;
}

bool CMosResource::ParseV1(const uint8_t* file, uint32_t size) {
  ByteReader r(file, size);
  CMosHeaderV1& h = m_headerV1;
  r.skip(8);
  r.u16le(h.width);
  r.u16le(h.height);
  r.u16le(h.columns);
  r.u16le(h.rows);
  r.u16le(h.blockSize);
  r.skip(2);
  r.u32le(h.paletteOffset);
  if (!r.ok()) return Refuse("header is cut short");
  // The composed picture is as large as the header says; tiles that do not
  // cover it, or a picture past the cap, would let a few bytes claim
  // gigabytes.
  if (uint64_t(h.columns) * h.blockSize < h.width || uint64_t(h.rows) * h.blockSize < h.height)
    return Refuse("the tiles do not cover the picture");
  // The product is taken in 64 bits, since two 16-bit sides can exceed what an int holds.
  if (uint64_t(h.width) * h.height > vortan::kMaxMosPixels) return Refuse("the picture is too large");
  size_t tiles = size_t(h.columns) * h.rows;
  // Palettes, then the offset table, then the pixels.
  if (!RangeInside(h.paletteOffset, tiles * (kMosPaletteSize + 4), size))
    return Refuse("tile palettes and offsets run past the end");
  m_palettes = file + h.paletteOffset;
  size_t tableOffset = h.paletteOffset + tiles * kMosPaletteSize;
  size_t pixelStart = tableOffset + tiles * 4;
  // Cannot wrap: the range test above has shown that palettes and offset table end inside the
  // file.
  size_t pixelBytes = size - pixelStart;
  ByteReader t = r.sub(tableOffset, tiles * 4);
  // The table gets its size and m_tileData its value before the loop, because GetTile refuses a
  // tile without them and would leave the sizes at 0.
  m_tileOffsets.resize(tiles);
  m_tileData = file + pixelStart;
  for (size_t i = 0; i < tiles; ++i) {
    t.u32le(m_tileOffsets[i]);
    int32_t w = 0, ht = 0;
    const uint8_t* unusedPalette;
    const uint8_t* unusedPixels;
    // Called only for the tile's cut width and height, so edge tiles are checked for just the
    // pixels they store. Once all have passed, BuildImage can read without further tests.
    GetTile(int32_t(i % h.columns), int32_t(i / h.columns), unusedPalette, unusedPixels, w, ht);
    if (!RangeInside(m_tileOffsets[i], size_t(w) * size_t(ht), pixelBytes)) return Refuse("a tile's pixels lie outside the file");
  }
  return t.ok();
}

uint16_t CMosResource::GetWidth() const {
  if (!m_parsed) return 0;
  // Only the header of the parsed version is filled; the other is left zeroed by Clear.
  return m_version2 ? uint16_t(m_headerV2.width) : m_headerV1.width;
}

uint16_t CMosResource::GetHeight() const {
  if (!m_parsed) return 0;
  return m_version2 ? uint16_t(m_headerV2.height) : m_headerV1.height;
}

bool CMosResource::GetTile(int32_t column, int32_t row, const uint8_t*& palette, const uint8_t*& pixels,
                           int32_t& width, int32_t& height) const {
  const CMosHeaderV1& h = m_headerV1;
  // Tests m_tileData and not m_parsed, because ParseV1 already uses this method while parsing is
  // under way.
  if (!m_tileData || column < 0 || row < 0 || column >= h.columns || row >= h.rows) return false;
  size_t index = size_t(row) * h.columns + size_t(column);
  if (index >= m_tileOffsets.size()) return false;
  // The last column and row are cut at the picture's edge; a tile wholly
  // outside the picture (more tiles than the size needs) is empty.
  int64_t block = h.blockSize;
  // For a picture 150 wide with blocks of 64, columns 0 and 1 are 64 wide, column 2 is 22, and
  // column 3 would come to -42 and is clamped to 0.
  width = int32_t(std::clamp<int64_t>(int64_t(h.width) - column * block, 0, block));
  height = int32_t(std::clamp<int64_t>(int64_t(h.height) - row * block, 0, block));
  palette = m_palettes + index * kMosPaletteSize;
  pixels = m_tileData + m_tileOffsets[index];
  return true;
}

bool CMosResource::BuildImage(int redShift, int greenShift, int blueShift, std::vector<uint32_t>& out) const {
  out.clear();
  if (!m_parsed || m_version2) return false;
  const CMosHeaderV1& h = m_headerV1;
  out.assign(size_t(h.width) * h.height, 0);
  for (int32_t row = 0; row < h.rows; ++row) {
    for (int32_t column = 0; column < h.columns; ++column) {
      const uint8_t* pal;
      const uint8_t* px;
      int32_t w = 0, ht = 0;
      // Skipping empty tiles also matters for the address below, which for them would lie outside
      // the picture.
      if (!GetTile(column, row, pal, px, w, ht) || w == 0 || ht == 0) continue;
      // Palette bytes are in the order blue, green, red, so this asks whether entry 0 is pure
      // green. If so, its pixels are transparent and keep the 0 set by assign.
      bool keyed = pal[0] == 0 && pal[1] == 255 && pal[2] == 0;
      for (int32_t y = 0; y < ht; ++y) {
        // The row step is the picture's width, not the tile's. With width 150 and blocks of 64,
        // row 1, column 2, y 3 starts at (64 + 3) * 150 + 128 = 10178.
        uint32_t* dst = out.data() + size_t(row * h.blockSize + y) * h.width + size_t(column) * h.blockSize;
        for (int32_t x = 0; x < w; ++x) {
          uint8_t i = px[size_t(y) * w + x];
          if (keyed && i == 0) continue;
          const uint8_t* c = pal + i * 4;
          // The shifts let the caller choose the channel order. Alpha is forced to opaque, and the
          // fourth palette byte is not used.
          dst[x] = (uint32_t(c[2]) << redShift) | (uint32_t(c[1]) << greenShift) | (uint32_t(c[0]) << blueShift) |
                   0xFF000000u;
        }
      }
    }
  }
  return true;
}

namespace {
std::vector<CPvrzResource*>& MosPages() {
  static std::vector<CPvrzResource*> pages;
  return pages;
}
// Page numbers above this are looked up without being remembered: their
// names no longer fit a resource name, and the table would only grow.
constexpr int32_t kMaxRememberedPage = 9999;
}  // namespace

CPvrzResource* dimmGetMosPvrzPage(int32_t page) {
  if (page < 0) return nullptr;
  std::vector<CPvrzResource*>& pages = MosPages();
  if (size_t(page) < pages.size() && pages[page]) return pages[page];
  char name[16];
  // Pads to at least four digits: page 7 becomes "mos0007".
  std::snprintf(name, sizeof name, "mos%.4d", page);
  CResource* found = dimmFindResource(CResRef(name), 1028, false);
  CPvrzResource* pvrz = dynamic_cast<CPvrzResource*>(found);
  // A page that is not registered, or is of another class, answers null and is not remembered, so
  // a later call searches again.
  if (!pvrz || page > kMaxRememberedPage) return pvrz;
  // Growing to twice the page number keeps resizes rare, and the slot always exists: page 10 gives
  // 64 slots, page 100 gives 200.
  if (size_t(page) >= pages.size()) pages.resize(std::max<size_t>(64, size_t(page) * 2), nullptr);
  pages[page] = pvrz;
  return pvrz;
}

// The table does not own its pages, so a page has to be forgotten before it is deleted, or
// dimmGetMosPvrzPage would hand out a dangling pointer. The emptied slot is filled again by the
// next successful look-up.
void vortan::ForgetMosPvrzPage(const CPvrzResource* page) {
  for (CPvrzResource*& p : MosPages())
    if (p == page) p = nullptr;
}
