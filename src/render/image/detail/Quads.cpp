// Textured quads, texture uploads and texture-page binding for the image classes.
#include "render/image/detail/Quads.h"

#include "framework/core/Log.h"
#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"

namespace vortan::image {

namespace {
// Blend factor codes of the draw interface.
constexpr int32_t kZero = 0, kOne = 1, kDstColor = 2, kSrcColor = 3, kOneMinusDstColor = 4, kSrcAlpha = 6,
                  kOneMinusSrcAlpha = 7;
}  // namespace

// The texel values go into the rectangle as left, top, right and bottom, so equal pairs, as
// ClearScreen passes, map the whole quad to one point.
void TexturedQuad(const CRect& d, int32_t u0, int32_t v0, int32_t u1, int32_t v1) {
  DrawTexturedQuad(d, CRect(u0, v0, u1, v1));
}

void ApplyBlendMode(uint32_t flags) {
  DrawEnable(kDrawBlend);
  // Only these two bits count: flags 0x20C give 0x208, source colour added to the target. With
  // neither bit set it is ordinary alpha blending.
  switch (flags & 0x208) {
    case 0x8: DrawBlendFunc(kOneMinusDstColor, kOne); break;
    case 0x200: DrawBlendFunc(kDstColor, kOne); break;
    case 0x208: DrawBlendFunc(kSrcColor, kOne); break;
    default: DrawBlendFunc(kSrcAlpha, kOneMinusSrcAlpha); break;
  }
  (void)kZero;
}

// The new texture is still bound on return, and the slot is kept nowhere here, so the caller has
// to hold on to it.
int32_t UploadTexture(int32_t width, int32_t height, const void* pixels, bool nearest) {
  int32_t slot = DrawCreateTexture(nearest ? kDrawNearest : kDrawLinear, false, 0, false);
  if (!slot) return 0;
  DrawBindTexture(slot);
  DrawTexImage2D(width, height, pixels, false);
  return slot;
}

bool BindPvrzPage(CPvrzResource* page) {
  // The order matters: the page's data is loaded before it is asked for a texture.
  if (!page || !page->GetDataCached() || !page->HasTexture()) return false;
  if (!page->m_texture) {
    int32_t slot = DrawCreateTexture(page->m_nearestFilter ? kDrawNearest : kDrawLinear, false, 0, false);
    if (!slot) return false;
    DrawBindTexture(slot);
    const auto& data = page->GetTextureData();
    if (!DrawCompressedTexImage2D(int32_t(page->m_width), int32_t(page->m_height), int32_t(page->m_pixelFormat),
                                  uint32_t(data.size()), data.data())) {
      LogError("Texture page %s: its texture could not be made", page->m_name);
      // m_texture is still 0 here, so the next call tries the upload again.
      drawapi::DeleteTexture(slot);
      return false;
    }
    // Stored only after a successful upload; later calls skip straight to the bind.
    page->m_texture = slot;
  }
  DrawBindTexture(page->m_texture);
  return true;
}

}  // namespace vortan::image
