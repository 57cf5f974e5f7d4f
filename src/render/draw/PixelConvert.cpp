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

  // The frame is walked row by row with counters: each row's visible
  // columns (the clip and the block's bounds together) are found once, a run
  // covers its columns in one step, and a transparent run that writes
  // nothing is skipped whole.
  int32_t col = 0, row = 0;
  int64_t lo = 0, hi = 0;  // visible columns of the current row
  size_t rowAt = 0;        // index in the block of the current row's column 0
  auto enterRow = [&] {
    lo = hi = 0;
    if (row < v.top || row >= v.bottom) return;
    const int64_t y = int64_t(o.y) + row;
    if (y < 0) return;
    const uint64_t start = uint64_t(y) * dst.rowPixels;
    if (start >= dst.count) return;
    const int64_t xEnd = int64_t(std::min<uint64_t>(dst.rowPixels, dst.count - start));
    // The frame's own columns too: a negative offset widens the clip past
    // the frame's edges.
    lo = std::max<int64_t>({v.left, -int64_t(o.x), 0});
    hi = std::min<int64_t>({v.right, xEnd - o.x, w});
    rowAt = size_t(start);
  };
  // Pixels [c0, c1) of the current row get index i.
  auto apply = [&](int64_t c0, int64_t c1, uint8_t i) {
    c0 = std::max(c0, lo);
    c1 = std::min(c1, hi);
    if (c0 >= c1) return;
    uint32_t* p = pixels + (rowAt + size_t(int64_t(o.x) + c0));
    uint32_t* const end = p + (c1 - c0);
    if (cutOut) {
      if (i == t) {
        for (; p < end; ++p) *p = (*p & 0x00FFFFFFu) | ((((*p >> 24) * t) >> 8) << 24);
      } else {
        for (; p < end; ++p) *p &= 0x00FFFFFFu;
      }
      return;
    }
    uint32_t value = i == t ? 0 : g_colorConversion[i];
    if (value == 0x0000FF00u) value = 0;
    if (value || (flags & kWriteZero)) std::fill(p, end, value);
  };
  // n pixels of index i from the walk's position on, across rows.
  auto put = [&](size_t n, uint8_t i) {
    while (n > 0) {
      const size_t m = std::min(n, size_t(w - col));
      apply(col, col + int64_t(m), i);
      n -= m;
      col += int32_t(m);
      if (col == w) {
        col = 0;
        ++row;
        enterRow();
      }
    }
  };
  enterRow();

  bool complete = true;
  if (!frame.compressed) {
    for (row = 0; row < h; ++row) {
      enterRow();
      if (lo >= hi) continue;
      const uint8_t* line = frame.data + size_t(row) * size_t(w);
      if (cutOut || (flags & kWriteZero)) {
        for (int64_t c = lo; c < hi; ++c) apply(c, c + 1, line[c]);
        continue;
      }
      // A tight loop for the common case: look each index up, write what is
      // not transparent.
      uint32_t* p = pixels + (rowAt + size_t(int64_t(o.x) + lo));
      for (int64_t c = lo; c < hi; ++c, ++p) {
        const uint8_t i = line[c];
        uint32_t value = i == t ? 0 : g_colorConversion[i];
        if (value == 0x0000FF00u) value = 0;
        if (value) *p = value;
      }
    }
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
        const size_t run = std::min(size_t(frame.data[at++]) + 1, total - k);
        put(run, i);
        k += run;
      } else {
        // Literals: straight to the block while they stay inside the row's
        // visible part.
        if (col >= lo && col < hi && !cutOut) {
          // The stretch up to the next transparent index, the end of the
          // row's visible part or the end of the data, in one tight loop.
          const uint8_t* src = frame.data + (at - 1);
          const size_t most = std::min({size_t(hi - col), total - k, frame.size - (at - 1)});
          uint32_t* p = pixels + (rowAt + size_t(int64_t(o.x) + col));
          const bool writeZero = (flags & kWriteZero) != 0;
          size_t n = 0;
          for (; n < most && src[n] != t; ++n) {
            uint32_t value = g_colorConversion[src[n]];
            if (value == 0x0000FF00u) value = 0;
            if (value || writeZero) p[n] = value;
          }
          at += n - 1;
          k += n;
          col += int32_t(n);
          if (col == w) {
            col = 0;
            ++row;
            enterRow();
          }
          continue;
        }
        put(1, i);
        ++k;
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
