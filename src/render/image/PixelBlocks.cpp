// Block and texture quads with blend modes, and the composition surface that stacks cells into one block.
#include "render/image/PixelBlocks.h"

#include <algorithm>

#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/detail/Quads.h"

using namespace vortan::image;

void SetDrawColorUnlessKept(uint32_t flags) {
  if (!(flags & vidflags::kKeepColor)) DrawSetColor(0xFFFFFFFF);
}

void DrawBlock(int32_t x, int32_t y, const CRect& source, int32_t blockWidth, int32_t blockHeight, const CRect& clip,
               const CRect& target, uint32_t flags) {
  const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
  // These early exits come before ApplyBlendMode, so a rejected draw leaves the blend state alone.
  if (sw <= 0 || sh <= 0 || clip.IsRectEmpty()) return;
  if (x + sw <= clip.left || x >= clip.right || y + sh <= clip.top || y >= clip.bottom) return;
  (void)blockWidth;
  (void)blockHeight;
  ApplyBlendMode(flags);
  if (!(flags & vidflags::kStretch)) {
    // Clipping, mirroring and the border skip are the draw interface's.
    DrawTexturedQuadMirrored(x, y, CPoint(sw, sh), clip, CPoint(source.left, source.top), 0, flags);
    DrawDisable(kDrawBlend);
    return;
  }
  CRect src = source;
  // The bordered block holds the frame one pixel in from its corner.
  if (flags & vidflags::kBorder) {
    // All four sides move together, so the source keeps its size and sw and sh still hold.
    src.left += 1, src.right += 1, src.top += 1, src.bottom += 1;
  }
  const CRect dest = clip;
  // At least 1, because both are divisors below and the target may be empty.
  const int64_t tw = std::max(1, target.right - target.left), th = std::max(1, target.bottom - target.top);
  int32_t u0 = src.left, u1 = src.right, v0 = src.top, v1 = src.bottom;
  // The part of the target outside the clip is cut from the source in proportion. With a 100 pixel
  // source, a target of 0..200 and a clip starting at 50, u0 moves by 100 * 50 / 200 = 25.
  if (target.left < clip.left) u0 += int32_t(int64_t(sw) * (clip.left - target.left) / tw);
  if (target.right > clip.right) u1 -= int32_t(int64_t(sw) * (target.right - clip.right) / tw);
  if (target.top < clip.top) v0 += int32_t(int64_t(sh) * (clip.top - target.top) / th);
  if (target.bottom > clip.bottom) v1 -= int32_t(int64_t(sh) * (target.bottom - clip.bottom) / th);
  // Mirroring reads the source from its other side.
  if (flags & vidflags::kMirrorX) std::swap(u0, u1);
  if (flags & vidflags::kMirrorY) std::swap(v0, v1);
  TexturedQuad(dest, u0, v0, u1, v1);
  DrawDisable(kDrawBlend);
}

void DrawBlockAt(int32_t x, int32_t y, const CRect& source, int32_t blockWidth, int32_t blockHeight,
                 const CRect& clip, uint32_t flags) {
  // Passing the clip as the target too means a stretched source is never trimmed.
  DrawBlock(x, y, source, blockWidth, blockHeight, clip, clip, flags);
}

void DrawTextureRect(int32_t x, int32_t y, const CPoint& size, const CRect& clip, uint32_t flags) {
  if (size.x <= 0 || size.y <= 0) return;
  // The overlap test uses the unstretched size at (x, y), even when the texture is then stretched
  // over the whole clip.
  if (x + size.x <= clip.left || x >= clip.right || y + size.y <= clip.top || y >= clip.bottom) return;
  SetDrawColorUnlessKept(flags);
  const bool blend = flags & vidflags::kTransparentKey;
  if (blend) ApplyBlendMode(0);
  if (flags & vidflags::kStretch) {
    TexturedQuad(clip, 0, 0, size.x, size.y);
  } else {
    CRect d(std::max(x, clip.left), std::max(y, clip.top), std::min(x + size.x, clip.right),
            std::min(y + size.y, clip.bottom));
    // Texture coordinates are offsets from (x, y), so the scale stays one to one: with x 10 and a
    // clip starting at 16, the quad begins at texel 6.
    TexturedQuad(d, d.left - x, d.top - y, d.right - x, d.bottom - y);
  }
  if (blend) DrawDisable(kDrawBlend);
}

namespace vortan {

CompositionSurface& TheSurface() {
  static CompositionSurface surface;
  return surface;
}

CPoint GetMaxSurfaceSize() { return CPoint(512, 512); }

bool BeginSurface(CVideo& video, const CRect& rect, uint32_t flags) {
  CompositionSurface& s = TheSurface();
  // The reset comes first, so after a failed start `pixels` is null and the Blt functions return
  // false instead of writing to an earlier block.
  s = CompositionSurface();
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const CPoint max = GetMaxSurfaceSize();
  // A 512 x 512 rectangle still fits; 513 in either direction is refused.
  if (w <= 0 || h <= 0 || w > max.x || h > max.y) return false;
  const int32_t filter = (flags & vidflags::kNearest) ? kDrawNearest : kDrawLinear;
  uint8_t* block = DrawAllocStreamingBlock(w, h, filter);
  if (!block) return false;
  s.filter = filter;
  s.pixels = reinterpret_cast<uint32_t*>(block);
  s.pitch = DrawGetStreamingPitch();
  s.rect = rect;
  // Set only once the block exists, so a failure keeps the old clip. Nothing here saves the old
  // one, so a caller that needs it again must keep a copy.
  video.m_rClip = rect;
  return true;
}

// Leaves both the surface and the clip rectangle as they are, so BltToSurface can still draw the
// block.
bool EndSurface(CVideo&) { return true; }

namespace {

// Decodes the cell's current frame into the surface through whatever g_colorConversion holds at
// that moment, so the table must be ready before the call. Version 2 resources are not decoded and
// give false.
bool BltInto(CVidCell& cell, int32_t x, int32_t y, uint32_t flags, bool cutOut) {
  CompositionSurface& s = TheSurface();
  if (!s.pixels) return false;
  if (!cell.CurrentFrame() && !cell.UpdateFrame()) return false;
  const CBamFrameEntry* frame = cell.CurrentFrame();
  CBamResource* bam = cell.GetResource();
  bool ok = false;
  if (bam && frame && !bam->IsVersion2()) {
    const CRect block(0, 0, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top);
    // From screen to block coordinates: with x 120, centerX 8 and a surface starting at 100, the
    // frame begins at column 12.
    CPoint at(x - frame->centerX - s.rect.left, y - frame->centerY - s.rect.top);
    ok = DecodeCellFrame(*bam, *frame, s.pixels, s.pitch, at, block, flags | vidflags::kDecodeOnly, cutOut,
                         g_colorConversion);
  }
  // Done whether or not decoding worked, so the next draw looks its frame up again. `frame` must
  // not be used after this.
  cell.ClearFrame();
  return ok;
}

}  // namespace

bool BltCell(CVideo&, CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha) {
  if (!TheSurface().pixels) return false;
  if (!cell.CurrentFrame() && !cell.UpdateFrame()) return false;
  CBamResource* bam = cell.GetResource();
  if (!bam || bam->IsVersion2()) {
    cell.ClearFrame();
    return false;
  }
  // A cell with its own palette keeps it; otherwise the resource's palette is loaded on each call.
  if (!cell.m_bOwnPalette) cell.m_palette.SetEntries(const_cast<uint8_t*>(bam->GetPalette()), 256, 0);
  // Turns transparency into opacity for Convert: -1 and 0 give 255, 100 gives 155, and 300 is
  // clamped and gives 0.
  const int32_t transparency = alpha == -1 ? 0 : std::clamp(alpha, 0, 255);
  cell.m_palette.Convert(g_colorConversion, flags, &cell, uint8_t(255 - transparency));
  // Must follow Convert, which fills the table. Pixels of index 1 then come out as 0 unless the
  // cell has m_bShadow set.
  if (!cell.m_bShadow) g_colorConversion[1] = 0;
  return BltInto(cell, x, y, flags, false);
}

// Skips the palette step, so the caller must have filled g_colorConversion; the alpha argument has
// no effect here.
bool BltCellPrepared(CVideo&, CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t) {
  return BltInto(cell, x, y, flags, true);
}

bool BltToSurface(CVideo&, const CRect& source, int32_t x, int32_t y, int32_t centerX, int32_t centerY,
                  const CRect& clip, uint32_t flags) {
  CompositionSurface& s = TheSurface();
  if (!s.pixels) return false;
  const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
  // Mirroring moves the centre to the other side of the source: with width 40, centerX 10 and x
  // 100 the left edge is 90, or 70 when mirrored.
  const int32_t left = (flags & vidflags::kMirrorX) ? x - (sw - centerX) : x - centerX;
  const int32_t top = (flags & vidflags::kMirrorY) ? y - (sh - centerY) : y - centerY;
  // A zero-sized request binds the streaming texture again and keeps the
  // surface as its current block.
  DrawAllocStreamingBlock(0, 0, s.filter);
  // The transparent key is always added, whatever the caller's flags.
  DrawBlockAt(left, top, source, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top, clip,
              flags | vidflags::kTransparentKey);
  return true;
}

}  // namespace vortan
