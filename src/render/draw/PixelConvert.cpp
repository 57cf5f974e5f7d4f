// Frame, bitmap and tile conversion into 32-bit screen pixels.
#include "render/draw/PixelConvert.h"

#include <algorithm>

#include "framework/app/Kestra.h"
#include "framework/core/Log.h"
#include "render/draw/Video.h"
#include "render/image/CVidPalette.h"

namespace vortan {

ScreenShifts CurrentScreenShifts() {
  ScreenShifts s;
  if (CVideo* video = g_pKestra ? g_pKestra->m_pVideo : nullptr) {
    s.red = video->m_nRedShift;
    s.green = video->m_nGreenShift;
    s.blue = video->m_nBlueShift;
  }
  return s;
}

}  // namespace vortan

namespace {

constexpr uint32_t kWriteZero = 0x100;
constexpr uint32_t kBorder = 0x4000;
constexpr uint32_t kKeepAlpha = 0x4000000;

struct Target {
  uint32_t* pixels;
  size_t rowPixels;
  size_t count;
  uint32_t* At(int64_t x, int64_t y) const {
    if (x < 0 || y < 0) return nullptr;
    const size_t i = size_t(y) * rowPixels + size_t(x);
    return (size_t(x) < rowPixels && i < count) ? pixels + i : nullptr;
  }
};

}  // namespace

bool ConvertFrameToBlock(const vortan::FrameSource& frame, uint32_t* pixels, int32_t pitch, size_t pixelCount,
                         const CPoint& origin, const CRect& clip, uint32_t flags, const CPoint& offset, bool cutOut) {
  const int32_t w = frame.width, h = frame.height;
  if (!pixels || pitch < 4 || w <= 0 || h <= 0 || !frame.data) return false;
  const CRect a(offset.x, offset.y, w - offset.x, h - offset.y);
  const CRect b(clip.left - origin.x - offset.x, clip.top - origin.y - offset.y, clip.right - origin.x - offset.x,
                clip.bottom - origin.y - offset.y);
  const CRect v(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  if (v.right <= v.left || v.bottom <= v.top) return true;
  const size_t total = size_t(w) * size_t(h);
  if (!frame.compressed && frame.size < total) {
    vortan::LogError("Frame: %d x %d frame with %zu bytes of %zu", w, h, frame.size, total);
    return false;
  }
  CPoint o = origin;
  if (flags & kBorder) o = CPoint(o.x + 1, o.y + 1);
  const Target dst{pixels, size_t(pitch) / 4, pixelCount};
  const uint8_t t = frame.transparent;

  auto put = [&](size_t index, uint8_t i) {
    const int32_t c = int32_t(index % size_t(w)), r = int32_t(index / size_t(w));
    if (c < v.left || c >= v.right || r < v.top || r >= v.bottom) return;
    uint32_t* p = dst.At(int64_t(o.x) + c, int64_t(o.y) + r);
    if (!p) return;
    if (cutOut) {
      if (i == t) {
        const uint32_t alpha = ((*p >> 24) * t) >> 8;
        *p = (*p & 0x00FFFFFFu) | (alpha << 24);
      } else {
        *p &= 0x00FFFFFFu;
      }
      return;
    }
    uint32_t value = i == t ? 0 : g_colorConversion[i];
    if (value == 0x0000FF00u) value = 0;
    if (value || (flags & kWriteZero)) *p = value;
  };

  bool complete = true;
  if (!frame.compressed) {
    for (size_t k = 0; k < total; ++k) put(k, frame.data[k]);
  } else {
    size_t k = 0, at = 0;
    while (k < total) {
      if (at >= frame.size) {
        complete = false;
        break;
      }
      const uint8_t i = frame.data[at++];
      if (i == t) {
        if (at >= frame.size) {
          complete = false;
          break;
        }
        const size_t run = size_t(frame.data[at++]) + 1;
        for (size_t n = 0; n < run && k < total; ++n) put(k++, i);
      } else {
        put(k++, i);
      }
    }
    if (!complete) vortan::LogError("Frame: run-length data of a %d x %d frame ends early", w, h);
  }

  if (flags & kBorder) {
    const int32_t vw = v.right - v.left, vh = v.bottom - v.top;
    auto copy = [&](int64_t tx, int64_t ty, int64_t sx, int64_t sy) {
      uint32_t* to = dst.At(tx, ty);
      const uint32_t* from = dst.At(sx, sy);
      if (to && from) *to = *from;
    };
    for (int32_t x = 0; x < vw; ++x) {
      copy(o.x + x, o.y - 1, o.x + x, o.y);
      copy(o.x + x, o.y + vh, o.x + x, o.y + vh - 1);
    }
    for (int32_t y = 0; y < vh; ++y) {
      copy(o.x - 1, o.y + y, o.x, o.y + y);
      copy(o.x + vw, o.y + y, o.x + vw - 1, o.y + y);
    }
    copy(o.x - 1, o.y - 1, o.x, o.y);
    copy(o.x + vw, o.y - 1, o.x + vw - 1, o.y);
    copy(o.x - 1, o.y + vh, o.x, o.y + vh - 1);
    copy(o.x + vw, o.y + vh, o.x + vw - 1, o.y + vh - 1);
  }
  return complete;
}

bool ConvertRGB24ToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding) {
  if (!dst || !src || size.x < 0 || size.y < 0 || padding < 0) return false;
  const vortan::ScreenShifts s = vortan::CurrentScreenShifts();
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x, src += 3) {
      dst[x] = uint32_t(src[0]) << s.blue | uint32_t(src[1]) << s.green | uint32_t(src[2]) << s.red | 0xFF000000u;
    }
    src += padding;
    dst -= pitch / 4;
  }
  return true;
}

bool ConvertRGBA32ToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size) {
  if (!dst || !src || size.x < 0 || size.y < 0) return false;
  const vortan::ScreenShifts s = vortan::CurrentScreenShifts();
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x, src += 4) {
      dst[x] = uint32_t(src[0]) << s.blue | uint32_t(src[1]) << s.green | uint32_t(src[2]) << s.red |
               uint32_t(src[3]) << 24;
    }
    dst -= pitch / 4;
  }
  return true;
}

bool ConvertIndexedToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding,
                            uint32_t flags, const uint8_t* palette) {
  if (!dst || !src || !palette || size.x < 0 || size.y < 0 || padding < 0) return false;
  // The palette goes through the image layer's conversion like any other,
  // so the grey, sepia, tint and brightness flags act on it; no entry is a
  // key colour here and every entry is opaque.
  CVidPalette converted;
  converted.SetEntries(const_cast<uint8_t*>(palette), 256, 0);
  converted.Convert(g_colorConversion, flags | vidflags::kNoKeys, nullptr, 255);
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) dst[x] = g_colorConversion[*src++] | 0xFF000000u;
    src += padding;
    dst -= pitch / 4;
  }
  return true;
}

bool ConvertTileToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding,
                         uint32_t flags) {
  if (!dst || !src || size.x < 0 || size.y < 0 || padding < 0) return false;
  if (size.x & 1) return false;
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      uint32_t e = g_colorConversion[*src++];
      if ((e & 0x00FFFFFFu) == 0x00FF00u) e = 0;
      else if (!(flags & kKeepAlpha) && (e >> 24)) e |= 0xFF000000u;
      dst[x] = e;
    }
    src += padding;
    dst += pitch / 4;
  }
  return true;
}
