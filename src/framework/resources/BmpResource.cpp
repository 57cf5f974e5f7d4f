// Parsing of bitmap files, the 8-bit run-length decoder and the pixel queries.
#include "framework/resources/BmpResource.h"

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"

// Turns a bitmap file's bytes into pointers to its palette and pixel rows, then answers pixel
// queries through them. Parse checks the header, palette range and pixel range before it stores a
// pointer; uncompressed rows are read where they lie, while 8-bit run-length pixels are expanded
// into m_decoded. Size and bit count have no fields of their own: the queries read them back from
// the info header, so the resident bytes must stay in place. The bit count DecodeRle8 writes there
// reaches the queries the same way.
static_assert(kBmpPaletteOffset == 0x36);

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Offsets inside the info header.
constexpr uint32_t kInfoWidth = 0x04, kInfoHeight = 0x08, kInfoBitCount = 0x0E;

// True when the codes reach their end-of-image code with every code's bytes
// present; a stream that stops short is a cut file, not a smaller picture.
bool Rle8StreamIsWhole(const uint8_t* in, size_t n) {
  size_t i = 0;
  while (i + 2 <= n) {
    uint8_t count = in[i], value = in[i + 1];
    i += 2;
    // Runs and end-of-row codes are complete in their two bytes, so there is nothing more to skip.
    if (count != 0 || value == 0) continue;
    if (value == 1) return true;
    // A move takes two operand bytes; a literal run takes its count rounded up to even, so a value
    // of 5 skips 6 bytes.
    size_t operands = value == 2 ? 2 : size_t(value) + (value & 1);
    if (operands > n - i) return false;
    i += operands;
  }
  return false;
}

}  // namespace

bool CBmpResource::Refuse(const char* what) const { return vortan::RefusePicture(*this, what); }

void CBmpResource::Clear() {
  m_decoded.clear();
  m_decoded.shrink_to_fit();
  m_colorCount = 0;
  m_rowLength = 0;
  m_pixels = nullptr;
  m_file = nullptr;
  m_infoHeader = nullptr;
  m_palette = nullptr;
}

void CBmpResource::OnUnload() {
  Clear();
  // Reset here and not in Clear, because Parse also calls Clear and leaves the texture slot alone.
  m_texture = 0;
}

void CBmpResource::ClearParsed() {
  m_parsed = false;
  m_file = nullptr;
  m_infoHeader = nullptr;
}

bool CBmpResource::Parse(uint8_t* data) {
  // Runs even for null data, so a failed parse leaves no pointers from an earlier one.
  Clear();
  if (!data) return false;
  vortan::ByteReader r(data, m_size);
  char magic[2] = {};
  uint32_t pixelOffset = 0, compression = 0, colorsUsed = 0;
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  r.bytes(magic, 2);
  r.seek(0x0A);
  r.u32le(pixelOffset);
  r.seek(0x12);
  r.i32le(width);
  r.i32le(height);
  r.seek(0x1C);
  r.u16le(bits);
  r.u32le(compression);
  r.seek(0x2E);
  r.u32le(colorsUsed);
  // One test answers for all the reads above. They end at byte 50, so the size test covers the
  // last four header bytes.
  if (!r.ok() || m_size < kBmpPaletteOffset) return Refuse("too short for a bitmap header");
  if (magic[0] != 'B' || magic[1] != 'M') return Refuse("not a bitmap (no \"BM\")");
  if (bits != 4 && bits != 8 && bits != 24 && bits != 32) return Refuse("bits per pixel is not 4, 8, 24 or 32");
  // Top-down files (negative height) are not among the files this reads.
  if (width < 0 || height < 0) return Refuse("negative width or height");

  int64_t w = width;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 15 bytes, giving (15 + 3) / 4 =
  // 4 words. The 64-bit width keeps 3 * w from overflowing.
  int64_t rowLength = bits == 4 ? (w + 7) / 8 : bits == 8 ? (w + 3) / 4 : bits == 24 ? (3 * w + 3) / 4 : w;
  int32_t colorCount = -1;
  const uint8_t* palette = nullptr;
  if (bits <= 8) {
    uint32_t most = 1u << bits;
    if (colorsUsed > most) return Refuse("more colours used than the bit count can name");
    uint32_t entries = colorsUsed ? colorsUsed : most;
    if (!vortan::RangeInside(kBmpPaletteOffset, size_t(entries) * 4, m_size)) return Refuse("palette runs past the end");
    colorCount = int32_t(colorsUsed);
    palette = data + kBmpPaletteOffset;
  }
  bool rle = bits == 8 && compression == 1;
  if (rle) {
    // A run-length byte can name any index and DecodeRle8 rewrites all 256 entries, so a smaller
    // colours-used count does not shorten this check.
    if (!vortan::RangeInside(kBmpPaletteOffset, 256 * 4, m_size))
      return Refuse("a run-length bitmap needs all 256 palette entries");
    if (uint64_t(width) * uint64_t(height) > vortan::kMaxBmpDecodedPixels) return Refuse("run-length bitmap is too large");
    if (pixelOffset > m_size) return Refuse("pixel data lies outside the file");
    // Checked before the decoder changes anything in place, so a refused file
    // parses the same way the next time it is asked for.
    if (!Rle8StreamIsWhole(data + pixelOffset, m_size - pixelOffset))
      return Refuse("run-length pixels end before their end-of-image code");
  } else {
    size_t rows = 0;
    if (!vortan::CheckedMul(size_t(rowLength) * 4, size_t(height), rows) || !vortan::RangeInside(pixelOffset, rows, m_size))
      return Refuse("pixel rows run past the end");
  }

  m_file = data;
  m_infoHeader = data + kBmpFileHeaderSize;
  m_palette = palette;
  m_colorCount = colorCount;
  m_rowLength = int32_t(rowLength);
  m_pixels = data + pixelOffset;
  // Comes last because it needs m_infoHeader and replaces the m_pixels and m_rowLength set above.
  if (rle) DecodeRle8(data, pixelOffset, width, height);
  return true;
}

bool CBmpResource::DecodeRle8(uint8_t* data, uint32_t pixelOffset, int32_t width, int32_t height) {
  // The decoded pixels take the palette words as they stand, with the
  // reserved byte set to red first.
  uint8_t* pal = data + kBmpPaletteOffset;
  // Must precede the decoding, since each pixel copies its whole palette word, fourth byte
  // included.
  for (int i = 0; i < 256; ++i) pal[i * 4 + 3] = pal[i * 4 + 2];
  // Pixels that the codes skip or never reach keep this zero.
  m_decoded.assign(size_t(width) * size_t(height), 0);
  m_infoHeader[kInfoBitCount] = 32;
  m_infoHeader[kInfoBitCount + 1] = 0;
  m_pixels = reinterpret_cast<const uint8_t*>(m_decoded.data());
  m_rowLength = width;

  const uint8_t* in = data + pixelOffset;
  size_t n = m_size - pixelOffset, i = 0;
  int64_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    // Pixels outside the picture are dropped, but x still advances, so later codes keep their
    // position. Row 0 is the bottom row.
    if (x >= 0 && x < width && y >= 0 && y < height) m_decoded[size_t(y) * width + size_t(x)] = Le32(pal + index * 4);
    ++x;
  };
  // Every code consumes input, so the loop ends with the data at the latest.
  while (i + 2 <= n) {
    uint8_t count = in[i], value = in[i + 1];
    i += 2;
    if (count) {
      for (int k = 0; k < count; ++k) put(value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 2 > n) break;
      // Moves are relative to the current position and only go right and up.
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {
      for (int k = 0; k < value && i < n; ++k) put(in[i++]);
      // Skips the padding byte after an odd literal run, keeping the next code aligned.
      if (value & 1) ++i;
    }
  }
  return true;
}

int32_t CBmpResource::Width() const { return m_infoHeader ? int32_t(Le32(m_infoHeader + kInfoWidth)) : 0; }
int32_t CBmpResource::Height() const { return m_infoHeader ? int32_t(Le32(m_infoHeader + kInfoHeight)) : 0; }

int32_t CBmpResource::GetBitCount() const {
  if (!m_parsed || !m_infoHeader) return -1;
  return m_infoHeader[kInfoBitCount] | (m_infoHeader[kInfoBitCount + 1] << 8);
}

int32_t CBmpResource::GetColorCount() const {
  if (!m_parsed) return -1;
  return m_colorCount == 0 ? 256 : m_colorCount;
}

CPoint CBmpResource::GetSize() const {
  if (!m_parsed) return CPoint();
  return CPoint(Width(), Height());
}

uint32_t CBmpResource::GetPixelIndex(int32_t x, int32_t y) const {
  if (!m_parsed || !m_pixels) return 0;
  int32_t bits = GetBitCount();
  int32_t w = Width(), h = Height();
  if ((bits != 4 && bits != 8) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  // Rows are stored bottom first while y counts from the top: with a height of 10, y = 0 reads
  // stored row 9.
  const uint8_t* row = m_pixels + size_t(h - 1 - y) * size_t(m_rowLength) * 4;
  if (bits == 8) return row[x];
  uint8_t b = row[x / 2];
  // The left pixel of a pair is in the high half: x = 5 reads the low half of byte 2.
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

bool CBmpResource::GetPixelColor(int32_t x, int32_t y, uint32_t& color) const {
  if (!m_parsed || !m_pixels) return false;
  int32_t bits = GetBitCount();
  if (bits == 24) {
    int32_t w = Width(), h = Height();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = m_pixels + size_t(h - 1 - y) * size_t(m_rowLength) * 4 + size_t(x) * 3;
    color = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return true;
  }
  if (bits != 4 && bits != 8) return false;
  uint32_t index = GetPixelIndex(x, y);
  // An index past the palette the file holds is answered only while the
  // entry still lies inside the file.
  if (!m_palette || !vortan::RangeInside(kBmpPaletteOffset + size_t(index) * 4, 4, m_size)) return false;
  color = Le32(m_palette + index * 4);
  return true;
}
