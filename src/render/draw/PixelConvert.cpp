// Frame, bitmap and tile conversion into 32-bit screen pixels.
#include "render/draw/PixelConvert.h"

#include <algorithm>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "framework/core/Log.h"
#include "framework/resources/BamResource.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {

ScreenShifts CurrentScreenShifts() {
  ScreenShifts s;
  if (CVideo* video = ProcessVideo()) {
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

// The vectoriser is kept away from the look-up loops: without a gather
// instruction it builds each vector from four scalar loads, which is slower
// than storing them.
#if defined(__GNUC__) && !defined(__clang__)
#define VORTAN_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define VORTAN_SCALAR_LOOP
#endif
// n literal indices through `lut` into p, only the values that are not 0,
// with no exit test inside.
VORTAN_SCALAR_LOOP void LookUpOpaque(const uint32_t* lut, const uint8_t* src, uint32_t* p, size_t n) {
#ifdef __clang__
#pragma clang loop vectorize(disable) interleave(disable)
#endif
  for (size_t j = 0; j < n; ++j)
    if (const uint32_t value = lut[src[j]]) p[j] = value;
}

// Where the rows of a frame land: the block, its row length and size, the
// frame's origin in it and the frame's visible rectangle.
struct RowWindow {
  uint32_t* pixels;
  size_t rowPixels, count;
  int32_t ox, oy;
  int32_t left, top, right, bottom;
};

// Run-length frame data straight into the block (no cut-out): runs of the
// transparent index write 0 when `writeZero` and nothing otherwise, literals
// their looked-up values (0 only when `writeZero`). The walk goes row by
// row; each row's visible columns are found once, when it starts, and a run
// that crosses a row end carries on into the next. False when the data ends
// before the frame's last pixel.
//
// When every pixel of a visible stretch is written (`writeZero`), runs and
// literals are written four pixels at a time and may write up to three
// pixels past their end, inside the row's visible part: what follows writes
// those pixels again. That holds only while the data left is sure to reach
// them: every token (a literal byte, or a run's two bytes) gives at least one
// pixel, so 6 bytes left give at least 3 more pixels of this row (the row's
// visible end lies further on) and nothing past the data is read.
VORTAN_SCALAR_LOOP bool DecodeRunLengthRows(const uint8_t* data, size_t size, int32_t w, int32_t h, uint8_t t,
                                            const uint32_t* lut, bool writeZero, const RowWindow& win) {
#ifdef __SSE2__
  const __m128i key = _mm_set1_epi8(char(t));
  const __m128i zero = _mm_setzero_si128();
#endif
  const int64_t width = w;
  size_t at = 0;
  size_t pending = 0;  // pixels of a run begun on an earlier row
  for (int32_t row = 0; row < h; ++row) {
    // The row's visible columns [lo, hi) and the block index of column 0.
    int64_t lo = 0, hi = 0, base = 0;
    if (row >= win.top && row < win.bottom) {
      const int64_t y = int64_t(win.oy) + row;
      const uint64_t start = y < 0 ? 0 : uint64_t(y) * win.rowPixels;
      if (y >= 0 && start < win.count) {
        const int64_t xEnd = int64_t(std::min<uint64_t>(win.rowPixels, win.count - start));
        // The frame's own columns too: a negative offset widens the clip
        // past the frame's edges.
        lo = std::max<int64_t>({win.left, -int64_t(win.ox), 0});
        hi = std::min<int64_t>({win.right, xEnd - win.ox, width});
        base = int64_t(start) + win.ox;
      }
    }
    // Zeros over [c0, c1) of the row, as far as it is visible.
    auto zeros = [&](int64_t c0, int64_t c1) {
      c0 = std::max(c0, lo);
      c1 = std::min(c1, hi);
      if (c0 >= c1) return;
      uint32_t* p = win.pixels + (base + c0);
      uint32_t* end = p + (c1 - c0);
#ifdef __SSE2__
      if (hi - c1 >= 3 && size - at >= 6) end = p + ((c1 - c0 + 3) & ~int64_t(3));
      for (; end - p >= 4; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), zero);
#endif
      for (; p < end; ++p) *p = 0;
    };
    int64_t col = 0;
    if (pending) {
      const size_t m = std::min<size_t>(pending, size_t(width));
      if (writeZero) zeros(0, int64_t(m));
      col = int64_t(m);
      pending -= m;
    }
    while (col < width) {
      if (at >= size) return false;
      if (data[at] == t) {
        if (at + 1 >= size) return false;
        const size_t n = size_t(data[at + 1]) + 1;
        at += 2;
        const int64_t m = std::min<int64_t>(int64_t(n), width - col);
        if (writeZero) zeros(col, col + m);
        col += m;
        pending = n - size_t(m);
        continue;
      }
      // Literals up to the next transparent index, the end of the row or the
      // end of the data: the stretch is found first (16 bytes a step), then
      // its visible part looked up in one loop.
      const uint8_t* src = data + at;
      const size_t most = std::min(size_t(width - col), size - at);
      size_t n = 1;
#ifdef __SSE2__
      for (;;) {
        if (most - n < 16) {
          while (n < most && src[n] != t) ++n;
          break;
        }
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(b, key));
        if (mask) {
          n += size_t(__builtin_ctz(unsigned(mask)));
          break;
        }
        n += 16;
      }
#else
      while (n < most && src[n] != t) ++n;
#endif
      at += n;
      const int64_t c0 = std::max(col, lo), c1 = std::min(col + int64_t(n), hi);
      if (c0 < c1) {
        const uint8_t* from = src + (c0 - col);
        uint32_t* p = win.pixels + (base + c0);
        if (writeZero) {
          size_t k = size_t(c1 - c0);
          if (hi - c1 >= 3 && size - at >= 6) k = (k + 3) & ~size_t(3);
          size_t j = 0;
          // Four indices in one load, two pixels in each store.
          for (; j + 4 <= k; j += 4) {
            uint32_t q;
            std::memcpy(&q, from + j, 4);
            const uint64_t a = lut[q & 0xFF] | uint64_t(lut[(q >> 8) & 0xFF]) << 32;
            const uint64_t b = lut[(q >> 16) & 0xFF] | uint64_t(lut[q >> 24]) << 32;
            std::memcpy(p + j, &a, 8);
            std::memcpy(p + j + 2, &b, 8);
          }
          for (; j < k; ++j) p[j] = lut[from[j]];
        } else {
          LookUpOpaque(lut, from, p, size_t(c1 - c0));
        }
      }
      col += int64_t(n);
    }
  }
  return true;
}

// Frames up to this many pixels with every visible pixel written are
// decoded to their indices first and then looked up row by row: the decode
// finds runs many bytes at a time and the look-up is one loop per row with
// no test per token, which together beat a walk that handles each run and
// literal stretch on its own. Larger frames take the walk (the index buffer
// stays small).
constexpr size_t kIndexPassPixels = size_t(1) << 22;

// The index buffer of the two-pass conversion, kept by the thread and grown
// as needed.
uint8_t* IndexBuffer(size_t n) {
  thread_local std::vector<uint8_t> buffer;
  if (buffer.size() < n) buffer.resize(n);
  return buffer.data();
}

// n indices through `lut` into p, every pixel written: eight indices in
// one load.
VORTAN_SCALAR_LOOP void LookUpAll(const uint32_t* lut, const uint8_t* src, uint32_t* p, size_t n) {
  size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    uint64_t q;
    std::memcpy(&q, src + j, 8);
    p[j] = lut[q & 0xFF];
    p[j + 1] = lut[(q >> 8) & 0xFF];
    p[j + 2] = lut[(q >> 16) & 0xFF];
    p[j + 3] = lut[(q >> 24) & 0xFF];
    p[j + 4] = lut[(q >> 32) & 0xFF];
    p[j + 5] = lut[(q >> 40) & 0xFF];
    p[j + 6] = lut[(q >> 48) & 0xFF];
    p[j + 7] = lut[q >> 56];
  }
  for (; j < n; ++j) p[j] = lut[src[j]];
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORTAN_BYTE_PERMUTE 1
#define VORTAN_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// The table split into its four bytes, 256 entries each, for a look-up of
// 64 indices at a time with the processor's byte permutes where it has
// them (chosen at run time: the build targets the plain instruction set).
struct BytePlanes {
  alignas(64) uint8_t plane[4][256];
  void Fill(const uint32_t* lut) {
    for (int e = 0; e < 256; ++e)
      for (int k = 0; k < 4; ++k) plane[k][e] = uint8_t(lut[e] >> (8 * k));
  }
};

// n indices into p, every pixel written: each byte of the 64 pixels is
// looked up in its plane (two 128-entry permutes, the index's top bit
// choosing between them), then the four bytes are interleaved into pixels.
VORTAN_VBMI void LookUpAllPermute(const BytePlanes& t, const uint32_t* lut, const uint8_t* src, uint32_t* p,
                                  size_t n) {
  __m512i tab[4][4];
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 4; ++q) tab[k][q] = _mm512_load_si512(t.plane[k] + 64 * q);
  size_t j = 0;
  for (; j + 64 <= n; j += 64) {
    const __m512i idx = _mm512_loadu_si512(src + j);
    const __mmask64 high = _mm512_movepi8_mask(idx);
    __m512i b[4];
    for (int k = 0; k < 4; ++k) {
      const __m512i lo = _mm512_permutex2var_epi8(tab[k][0], idx, tab[k][1]);
      const __m512i hi = _mm512_permutex2var_epi8(tab[k][2], idx, tab[k][3]);
      b[k] = _mm512_mask_blend_epi8(high, lo, hi);
    }
    const __m512i lo01 = _mm512_unpacklo_epi8(b[0], b[1]), hi01 = _mm512_unpackhi_epi8(b[0], b[1]);
    const __m512i lo23 = _mm512_unpacklo_epi8(b[2], b[3]), hi23 = _mm512_unpackhi_epi8(b[2], b[3]);
    // Each 128-bit lane L of these holds four pixels of 16L .. 16L + 15.
    const __m512i p0 = _mm512_unpacklo_epi16(lo01, lo23), p1 = _mm512_unpackhi_epi16(lo01, lo23);
    const __m512i p2 = _mm512_unpacklo_epi16(hi01, hi23), p3 = _mm512_unpackhi_epi16(hi01, hi23);
    const __m512i t0 = _mm512_maskz_shuffle_i64x2(0xFF, p0, p1, 0x44), t1 = _mm512_maskz_shuffle_i64x2(0xFF, p2, p3, 0x44);
    const __m512i t2 = _mm512_maskz_shuffle_i64x2(0xFF, p0, p1, 0xEE), t3 = _mm512_maskz_shuffle_i64x2(0xFF, p2, p3, 0xEE);
    _mm512_storeu_si512(p + j, _mm512_maskz_shuffle_i64x2(0xFF, t0, t1, 0x88));
    _mm512_storeu_si512(p + j + 16, _mm512_maskz_shuffle_i64x2(0xFF, t0, t1, 0xDD));
    _mm512_storeu_si512(p + j + 32, _mm512_maskz_shuffle_i64x2(0xFF, t2, t3, 0x88));
    _mm512_storeu_si512(p + j + 48, _mm512_maskz_shuffle_i64x2(0xFF, t2, t3, 0xDD));
  }
  for (; j < n; ++j) p[j] = lut[src[j]];
}

bool HasBytePermute() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has && vortan::WidePixelPaths();
}
#endif

// The visible rows of decoded indices into the block; `lut` gives the
// transparent index its 0.
void LookUpRows(const uint8_t* indices, int32_t w, int32_t h, const uint32_t* lut, const RowWindow& win) {
  const int32_t top = std::max(win.top, 0), bottom = std::min(win.bottom, h);
#ifdef VORTAN_BYTE_PERMUTE
  const bool permute = HasBytePermute();
  BytePlanes planes;
  if (permute) planes.Fill(lut);
#endif
  for (int32_t row = top; row < bottom; ++row) {
    const int64_t y = int64_t(win.oy) + row;
    if (y < 0) continue;
    const uint64_t start = uint64_t(y) * win.rowPixels;
    if (start >= win.count) continue;
    const int64_t xEnd = int64_t(std::min<uint64_t>(win.rowPixels, win.count - start));
    const int64_t lo = std::max<int64_t>({win.left, -int64_t(win.ox), 0});
    const int64_t hi = std::min<int64_t>({win.right, xEnd - win.ox, w});
    if (lo >= hi) continue;
    const uint8_t* from = indices + size_t(row) * size_t(w) + size_t(lo);
    uint32_t* to = win.pixels + (int64_t(start) + win.ox + lo);
#ifdef VORTAN_BYTE_PERMUTE
    if (permute) {
      LookUpAllPermute(planes, lut, from, to, size_t(hi - lo));
      continue;
    }
#endif
    LookUpAll(lut, from, to, size_t(hi - lo));
  }
}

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

  // The shared table as the frame writes it: the key colour 0x0000FF00
  // becomes 0 once here rather than at every pixel.
  alignas(16) uint32_t lut[256];
  for (int k = 0; k < 256; ++k) lut[k] = g_colorConversion[k] == 0x0000FF00u ? 0 : g_colorConversion[k];
  const bool writeZero = (flags & kWriteZero) != 0;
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
    const uint32_t value = i == t ? 0 : lut[i];
    if (!value && !writeZero) return;
#ifdef __SSE2__
    // Runs are mostly short: a few 16-byte stores beat a library call.
    const __m128i four = _mm_set1_epi32(int(value));
    for (; end - p >= 4; p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; p < end; ++p) *p = value;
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
      if (cutOut || writeZero) {
        if (!cutOut) {
          // Transparent indices write 0 like any other here.
          uint32_t* p = pixels + (rowAt + size_t(int64_t(o.x) + lo));
          for (int64_t c = lo; c < hi; ++c, ++p) *p = line[c] == t ? 0 : lut[line[c]];
          continue;
        }
        for (int64_t c = lo; c < hi; ++c) apply(c, c + 1, line[c]);
        continue;
      }
      // A tight loop for the common case: look each index up, write what is
      // not transparent.
      uint32_t* p = pixels + (rowAt + size_t(int64_t(o.x) + lo));
      for (int64_t c = lo; c < hi; ++c, ++p) {
        const uint8_t i = line[c];
        const uint32_t value = i == t ? 0 : lut[i];
        if (value) *p = value;
      }
    }
  } else {
    const uint8_t* const data = frame.data;
    const size_t size = frame.size;
    size_t k = 0, at = 0;
    if (!cutOut) {
      const RowWindow window{pixels, dst.rowPixels, dst.count, o.x, o.y, v.left, v.top, v.right, v.bottom};
      uint8_t* indices = writeZero && total <= kIndexPassPixels ? IndexBuffer(total) : nullptr;
      // The buffer is filled with the transparent index first: the decoder
      // then writes only the literals, not the runs between them.
      if (indices) std::memset(indices, t, total);
      if (indices && vortan::DecodeRleFrame(data, size, t, indices, total, true)) {
        // Runs of the transparent index write 0 (literals never hold it).
        const uint32_t keep = lut[t];
        lut[t] = 0;
        LookUpRows(indices, w, h, lut, window);
        lut[t] = keep;
      } else {
        // Data that ends early is walked: the pixels it reaches are written.
        complete = DecodeRunLengthRows(data, size, w, h, t, lut, writeZero, window);
      }
      k = total;  // the cut-out walk below is not taken
    }
    while (k < total) {
      if (at >= size) {
        complete = false;
        break;
      }
      const uint8_t i = data[at];
      if (i == t) {
        if (at + 1 >= size) {
          complete = false;
          break;
        }
        const size_t run = std::min(size_t(data[at + 1]) + 1, total - k);
        at += 2;
        put(run, i);
        k += run;
        continue;
      }
      ++at;
      put(1, i);
      ++k;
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

namespace vortan {

uint32_t BrightnessContrast(uint32_t color, uint8_t brightness, uint8_t contrast) {
  if (brightness == 0 && contrast == 0) return color;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = (color >> shift) & 0xFF;
    if (brightness) c = 255 - ((255 - c) * (255u - brightness) >> 8);
    if (contrast) c = std::min<uint32_t>(255, c * (8u + contrast) >> 3);
    out |= c << shift;
  }
  return out;
}

}  // namespace vortan
