// Internal drawing helpers of the image layer: textured quads, texture uploads and texture pages.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CPvrzResource;

namespace vortan::image {

// Two triangles covering dest with texel coordinates (u0, v0) at its
// top-left corner and (u1, v1) at its bottom-right.
void TexturedQuad(const CRect& dest, int32_t u0, int32_t v0, int32_t u1, int32_t v1);
// Blend factors of the draw flags (0x8 and 0x200).
void ApplyBlendMode(uint32_t flags);
// A new linear or nearest texture holding width x height 32-bit pixels; 0
// when the device refuses.
int32_t UploadTexture(int32_t width, int32_t height, const void* pixels, bool nearest);
// Binds the page's compressed texture, uploading it first; false when the
// page cannot be read.
bool BindPvrzPage(CPvrzResource* page);

}  // namespace vortan::image
