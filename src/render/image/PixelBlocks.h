// Quads of pixel blocks and textures with the game's blend modes, and the composition surface of multi-part sprites.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CVideo;
class CVidCell;

// Draws `source` of the bound block or texture at (x, y): nothing when that
// misses `clip`. Blend mode from flags 0x8 and 0x200; 0x10 and 0x20 mirror;
// 0x8000 stretches the source over `clip` (trimmed where `target` extends
// past it); 0x4000 skips the block's one-pixel border. Blending is off
// afterwards.
void DrawBlock(int32_t x, int32_t y, const CRect& source, int32_t blockWidth, int32_t blockHeight, const CRect& clip,
               const CRect& target, uint32_t flags);
void DrawBlockAt(int32_t x, int32_t y, const CRect& source, int32_t blockWidth, int32_t blockHeight,
                 const CRect& clip, uint32_t flags);
// The bound texture of `size` at (x, y) when it overlaps `clip`.
void DrawTextureRect(int32_t x, int32_t y, const CPoint& size, const CRect& clip, uint32_t flags);
void SetDrawColorUnlessKept(uint32_t flags);

namespace vortan {

// The composition surface: a streaming block the size of the rectangle,
// which becomes the video object's clip rectangle. The block stays valid
// until the next streaming allocation or flush.
struct CompositionSurface {
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;  // bytes
  CRect rect;
  int32_t filter = 0;
};
CompositionSurface& TheSurface();
CPoint GetMaxSurfaceSize();

// The video object's surface operations; the video object forwards its
// BeginSurface, EndSurface, BltCell, BltCellPrepared and BltToSurface here.
bool BeginSurface(CVideo& video, const CRect& rect, uint32_t flags);
bool EndSurface(CVideo& video);
// Alpha is a transparency: 0 (or -1) opaque, 255 invisible.
bool BltCell(CVideo& video, CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha);
bool BltCellPrepared(CVideo& video, CVidCell& cell, int32_t x, int32_t y, uint32_t flags, int32_t alpha);
bool BltToSurface(CVideo& video, const CRect& source, int32_t x, int32_t y, int32_t centerX, int32_t centerY,
                  const CRect& clip, uint32_t flags);

}  // namespace vortan
