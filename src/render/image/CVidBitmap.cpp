// Bitmaps: resource by name, pixel queries and the texture made on first draw.
#include "render/image/CVidBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/resources/BmpResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"
#include "render/image/PixelBlocks.h"
#include "render/image/PolygonFill.h"
#include "render/image/detail/Quads.h"

// Holds a bitmap resource by name, answers size and pixel queries from its data, and draws it as a
// textured quad or a dashed band. The queries go through GetResource, so an absent or unparsed
// resource ends as false, zero or null. Drawing goes through MakeTextureCurrent, which converts
// the file to 32-bit pixels once and stores the texture on the resource. That conversion also
// overwrites m_nBitCount and, for 4 and 8 bits, m_palette and the shared g_colorConversion table.
CVidBitmap::~CVidBitmap() = default;

void CVidBitmap::SetResRef(const CResRef& name) { m_res.SetResRef(name); }

CBmpResource* CVidBitmap::GetResource() {
  auto* bmp = dynamic_cast<CBmpResource*>(m_res.GetResource());
  if (!bmp || !bmp->GetData() || !bmp->m_parsed) return nullptr;
  return bmp;
}

uint32_t CVidBitmap::GetBitCount() {
  CBmpResource* bmp = GetResource();
  // A negative depth becomes 0 before the cast, which would otherwise turn -1 into 4294967295.
  return bmp ? uint32_t(std::max(0, bmp->GetBitCount())) : 0;
}

bool CVidBitmap::GetImageSize(int32_t& width, int32_t& height) {
  CBmpResource* bmp = GetResource();
  if (!bmp) return false;
  CPoint size = bmp->GetSize();
  width = size.x, height = size.y;
  return true;
}

bool CVidBitmap::GetPixelColor(uint32_t& color, int32_t x, int32_t y) {
  CBmpResource* bmp = GetResource();
  if (!bmp) return false;
  const CPoint size = bmp->GetSize();
  if (x < 0 || y < 0 || x >= size.x || y >= size.y) return false;
  return bmp->GetPixelColor(x, y, color);
}

// A failed read gives 0, the same as a pixel of index 0; callers that must tell them apart use
// GetPixelValueInto, which leaves its output alone on failure.
uint8_t CVidBitmap::GetPixelValue(int32_t x, int32_t y) {
  uint8_t v = 0;
  GetPixelValueInto(v, x, y);
  return v;
}

bool CVidBitmap::GetPixelValueInto(uint8_t& value, int32_t x, int32_t y) {
  // The declared depth decides here, not the file's, until MakeTextureCurrent replaces it with the
  // file's.
  if (m_nBitCount != 4 && m_nBitCount != 8) return false;
  CBmpResource* bmp = GetResource();
  if (!bmp) return false;
  const CPoint size = bmp->GetSize();
  if (x < 0 || y < 0 || x >= size.x || y >= size.y) return false;
  value = uint8_t(bmp->GetPixelIndex(x, y));
  return true;
}

bool CVidBitmap::MakeTextureCurrent(int32_t& width, int32_t& height) {
  CBmpResource* bmp = GetResource();
  if (!bmp) return false;
  const CPoint size = bmp->GetSize();
  width = size.x, height = size.y;
  if (width <= 0 || height <= 0) return false;
  // The size is filled in before this return because the callers need it for a cached texture too.
  if (bmp->m_texture) {
    DrawBindTexture(bmp->m_texture);
    return true;
  }
  const int32_t bits = bmp->GetBitCount();
  m_nBitCount = uint32_t(bits);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  const uint8_t* src = bmp->GetPixels();
  const size_t rowBytes = size_t(bmp->GetRowLength()) * 4;
  if (bits == 4 || bits == 8) {
    // Four-bit files go through the palette too: their rows hold half a
    // byte a pixel, so an upload as they stand would read past them.
    m_palette.SetEntries(const_cast<uint8_t*>(bmp->GetPalette()), std::clamp(bmp->GetColorCount(), 0, 256), 0);
    // Fills the shared table that the palette loop below reads, so it has to run before that loop.
    m_palette.Convert(g_colorConversion, vidflags::kNoKeys, this, 255);
  }
  // BMP data starts with the bottom row, so the 24- and 32-bit converters are given the last
  // output row to start from.
  uint32_t* lastRow = pixels.data() + size_t(height - 1) * size_t(width);
  if (bits == 24) {
    // The last argument is the padding after each row: 5 pixels take 15 of 16 bytes, which leaves
    // 1 to skip.
    ConvertRGB24ToScreen(lastRow, width * 4, src, CPoint(width, height), int32_t(rowBytes) - 3 * width);
  } else if (bits == 32) {
    ConvertRGBA32ToScreen(lastRow, width * 4, src, CPoint(width, height));
  } else if (bits == 4 || bits == 8) {
    for (int32_t y = 0; y < height; ++y) {
      // Turns the picture upright: in a height of 10, output row 0 reads stored row 9.
      const uint8_t* row = src + size_t(height - 1 - y) * rowBytes;
      uint32_t* out = pixels.data() + size_t(y) * size_t(width);
      // In 4-bit rows an even column is the high half of its byte and an odd one the low half, so
      // column 5 is the low half of byte 2.
      for (int32_t x = 0; x < width; ++x)
        out[x] = g_colorConversion[bits == 8 ? row[x] : (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)];
    }
  }
  bmp->m_texture = vortan::image::UploadTexture(width, height, pixels.data(), false);
  return bmp->m_texture != 0;
}

bool CVidBitmap::Render(int32_t x, int32_t y, const CRect& clip, uint32_t flags) {
  int32_t w = 0, h = 0;
  if (!MakeTextureCurrent(w, h)) return false;
  DrawTextureRect(x, y, CPoint(w, h), clip, flags);
  return true;
}

bool CVidBitmap::RenderInRect(const CRect& rect, const CRect& clip, uint32_t flags) {
  CRect area;
  // A fully clipped picture returns false before any texture is made.
  if (!area.IntersectRect(rect, clip) || area.IsRectEmpty()) return false;
  int32_t w = 0, h = 0;
  if (!MakeTextureCurrent(w, h)) return false;
  SetDrawColorUnlessKept(flags);
  const bool blend = flags & vidflags::kTransparentKey;
  if (blend) vortan::image::ApplyBlendMode(0);
  // The whole picture maps onto `rect`; only the part inside `clip` is drawn.
  const int64_t rw = std::max(1, rect.right - rect.left), rh = std::max(1, rect.bottom - rect.top);
  // Maps a screen column to a picture column: for a 50-pixel picture on a rect from 100 to 200,
  // column 120 gives 20 * 50 / 100 = 10. The product is 64-bit so that large sizes do not
  // overflow.
  auto u = [&](int32_t px) { return int32_t(int64_t(px - rect.left) * w / rw); };
  auto v = [&](int32_t py) { return int32_t(int64_t(py - rect.top) * h / rh); };
  vortan::image::TexturedQuad(area, u(area.left), v(area.top), u(area.right), v(area.bottom));
  if (blend) DrawDisable(kDrawBlend);
  return true;
}

namespace {

// Truncation toward zero that stays defined for any float; the bound also
// keeps the segment clip's products of coordinate differences in range.
int32_t TruncToInt(float v) {
  // Only NaN differs from itself; std::clamp would let it through to a cast that is undefined for
  // it.
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, -1073741824.0f, 1073741824.0f));
}

}  // namespace

void CVidBitmap::DrawTexturedLine(float x0, float y0, float x1, float y1, const CRect& clip, uint32_t color, float w,
                                  float startOffset, float endOffset, float dash, float gap) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  int32_t ix0 = TruncToInt(x0), iy0 = TruncToInt(y0), ix1 = TruncToInt(x1), iy1 = TruncToInt(y1);
  // The ends before clipping are kept to detect which ones ClipLineToRect moved; an unmoved end at
  // 10.7 stays 10.7 instead of becoming 10.
  const int32_t ox0 = ix0, oy0 = iy0, ox1 = ix1, oy1 = iy1;
  if (!ClipLineToRect(ix0, iy0, ix1, iy1, clip)) return;
  // An end the clip moved takes the clip's whole pixel; the others keep
  // their fractions.
  if (ix0 != ox0 || iy0 != oy0) x0 = float(ix0), y0 = float(iy0);
  if (ix1 != ox1 || iy1 != oy1) x1 = float(ix1), y1 = float(iy1);
  int32_t tw = 0, th = 0;
  if (!MakeTextureCurrent(tw, th)) return;

  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A segment without length has no direction to draw along.
  if (!(length > 0) || startOffset + endOffset > length) return;
  const float ux = dx / length, uy = dy / length;
  const float shortened = length - (startOffset + endOffset);

  int32_t count = 1;
  float piece = shortened;
  // Dashes need a dash of at most half the usable length and room for one dash plus gap. Over 100
  // pixels, dash 60 leaves 40, under the half of 50, so one solid piece is drawn; dash 10 with gap
  // 5 passes.
  bool dashed = !(dash < 0 || shortened - dash < 0 || shortened - dash < shortened / 2 || shortened - dash - gap < 0);
  if (dashed && !(dash + gap > 0)) dashed = false;  // no period to step by
  if (dashed) {
    // With 100 pixels, dash 10 and gap 5, the count is 100 / 15 cut to 6, and the dashes start at
    // 0, 15, 30, 45, 60 and 75.
    piece = dash;
    // A period far under a pixel would ask for more dashes than a frame holds.
    count = std::max(1, int32_t(std::min(shortened / (dash + gap), 65536.0f)));
  }

  DrawSetColor(color | 0xAA000000u);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // The line's direction turned by a right angle and scaled to w; for a horizontal line with w 4
  // it is (0, -4), so the band reaches 4 pixels to each side.
  const float nx = w * uy, ny = -w * ux;
  // Draws one piece as four pairs of vertices. The caps lie outside the piece: from 0 to 10 with w
  // 4 the pairs stand at -4, 0, 10 and 14. Both inner pairs use texture column 16, which stretches
  // that column along the piece.
  auto strip = [&](float sx, float sy) {
    const float ex = sx + ux * piece, ey = sy + uy * piece;
    const float capX = ux * w, capY = uy * w;
    DrawBegin(kDrawTriangleStrip);
    auto v = [](int32_t u, int32_t t, float x, float y) {
      DrawTexCoord(u, t);
      DrawVertex(TruncToInt(x), TruncToInt(y));
    };
    v(0, 0, sx + nx - capX, sy + ny - capY);
    v(0, 32, sx - nx - capX, sy - ny - capY);
    v(16, 0, sx + nx, sy + ny);
    v(16, 32, sx - nx, sy - ny);
    v(16, 0, ex + nx, ey + ny);
    v(16, 32, ex - nx, ey - ny);
    v(32, 0, ex + nx + capX, ey + ny + capY);
    v(32, 32, ex - nx + capX, ey - ny + capY);
    DrawEnd();
  };
  for (int32_t k = 0; k < count; ++k) {
    const float along = startOffset + float(k) * (dashed ? dash + gap : 0.0f);
    strip(x0 + ux * along, y0 + uy * along);
  }
  // The last dash is pinned to the far end, so the line never stops short
  // on a gap.
  if (dashed && gap != 0) {
    const float endX = x1 - ux * startOffset, endY = y1 - uy * startOffset;
    strip(endX - ux * piece, endY - uy * piece);
  }
}
