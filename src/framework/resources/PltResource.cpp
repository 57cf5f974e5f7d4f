// Parsing of PLT pictures and their conversion to a 24-bit bitmap coloured through "mpal256".
#include "framework/resources/PltResource.h"

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/KeyFile.h"

// Parse checks the signature and that the pixels fit, then keeps two pointers into the resource's
// own bytes instead of a copy, so they hold only while that data does and OnUnload drops them.
// RenderToBitmap turns each two-byte pixel into three colour bytes through the palette resource,
// builds a complete BMP in memory and hands it to the target resource.
static_assert(kPltHeaderSize == 0x18);

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

void CPltResource::OnUnload() {
  m_pixels = nullptr;
  m_header = nullptr;
}

bool CPltResource::Parse(uint8_t* data) {
  // Clearing first means a refused parse leaves no pointers into earlier data.
  OnUnload();
  if (!data) return false;
  std::string label = vortan::PictureLabel(*this);
  if (m_size < kPltHeaderSize || std::memcmp(data, "PLT V1  ", 8) != 0) {
    vortan::LogError("%s: not a PLT picture (no \"PLT V1  \" header)\n", label.c_str());
    return false;
  }
  // Compared by division: width x height x 2 does not fit 64 bits for
  // every pair of 32-bit values.
  uint32_t width = Le32(data + 0x10), height = Le32(data + 0x14);
  // A trailing odd byte is not counted. With 104 bytes, 80 follow the header and hold 40 pixels;
  // at height 4 the widest accepted picture is 40 / 4 = 10.
  uint64_t pixelsHeld = (m_size - kPltHeaderSize) / 2;
  if (height && uint64_t(width) > pixelsHeld / height) {
    vortan::LogError("%s: %ux%u pixels need more than the file's %u bytes\n", label.c_str(), width, height, m_size);
    return false;
  }
  m_header = data;
  m_pixels = data + kPltHeaderSize;
  return true;
}

uint32_t CPltResource::GetWidth() const { return m_parsed && m_header ? Le32(m_header + 0x10) : 0; }
uint32_t CPltResource::GetHeight() const { return m_parsed && m_header ? Le32(m_header + 0x14) : 0; }

void CPltResource::RenderToBitmap(const CResRef& name, bool transient, const uint8_t* colors) {
  if (!GetData() || !colors) return;
  CBmpResource* palette = dynamic_cast<CBmpResource*>(dimmFindResource(CResRef("mpal256"), 1, false));
  if (!palette || !palette->GetData()) return;
  uint32_t width = GetWidth(), height = GetHeight();
  // BMP rows end on a 4-byte boundary, and 3 x width + (width mod 4) is always a multiple of 4:
  // width 5 gives 15 + 1 = 16.
  uint64_t row = uint64_t(width) * 3 + (width & 3);
  uint64_t total = 54 + row * height;
  if (total > UINT32_MAX) {
    vortan::LogError("%s: %ux%u is too large for a bitmap\n", vortan::PictureLabel(*this).c_str(), width, height);
    return;
  }
  vortan::ByteWriter h;
  h.bytes("BM", 2);
  h.u32le(uint32_t(total));
  h.u32le(0);
  h.u32le(54);
  h.u32le(40);
  h.i32le(int32_t(width));
  h.i32le(int32_t(height));
  h.u16le(1);
  h.u16le(24);
  h.u32le(0);  // no compression
  h.u32le(0);  // image size
  h.u32le(0);
  h.u32le(0);
  h.u32le(0x1000000);
  h.u32le(0);
  static_assert(2 + 4 * 3 + 40 == 54);

  // The zero fill matters: pixels skipped below stay black and the row padding stays 0.
  uint8_t* bmp = new uint8_t[total]();
  std::memcpy(bmp, h.buffer().data(), 54);
  for (uint32_t y = 0; y < height; ++y) {
    // Row order is kept, and a positive BMP height means bottom row first, so the PLT's first row
    // becomes the bottom line.
    const uint8_t* src = m_pixels + size_t(y) * width * 2;
    uint8_t* dst = bmp + 54 + size_t(y) * row;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t intensity = src[x * 2], range = src[x * 2 + 1];
      // Tested before the lookup because the map has only seven entries.
      if (range >= 7) continue;
      uint32_t color = 0;
      if (!palette->GetPixelColor(intensity, colors[kPltRangeColorMap[range]], color)) continue;
      // The low byte goes first: 0x112233 is stored as 33 22 11.
      dst[x * 3] = uint8_t(color);
      dst[x * 3 + 1] = uint8_t(color >> 8);
      dst[x * 3 + 2] = uint8_t(color >> 16);
    }
  }
  CResource* target = dimmFindResource(name, 1, true);
  dimmAttachData(target, bmp, uint32_t(total), !transient, false);
}
