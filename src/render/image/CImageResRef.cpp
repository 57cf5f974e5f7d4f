// Menu pictures: a PNG of the name when there is one, else the mosaic.
#include "render/image/CImageResRef.h"

#include <algorithm>

#include "framework/resources/MosResource.h"
#include "framework/resources/PngResource.h"
#include "render/draw/DrawInterface.h"
#include "render/image/CVidMosaic.h"
#include "render/image/CVidPalette.h"
#include "render/image/PixelBlocks.h"
#include "render/image/detail/Quads.h"

// Looks a picture up by name, type 1035 before type 1004, and keeps the resource with its type so
// that the other methods know how to treat it. Until Load has succeeded, GetSize and Render return
// false. GetSize answers for mosaics alone. Render passes a mosaic to a temporary CVidMosaic, and
// draws a PNG as one quad from a texture kept on the resource.
bool CImageResRef::Load(const CResRef& name) {
  for (int32_t type : {1035, 1004}) {
    CResource* r = dimmFindResource(name, type, false);
    if (!r) continue;
    // A resource that is found but not usable ends the search; the second type is tried only when
    // the first is not found.
    if (!r->GetData() || !r->m_parsed) return false;
    m_type = uint32_t(type);
    m_resource = r;
    return true;
  }
  return false;
}

bool CImageResRef::GetSize(int32_t& width, int32_t& height) {
  auto* mos = m_type == 1004 ? dynamic_cast<CMosResource*>(m_resource) : nullptr;
  if (!mos || !mos->GetData() || !mos->m_parsed) return false;
  width = mos->GetWidth(), height = mos->GetHeight();
  return true;
}

bool CImageResRef::Render(int32_t x, int32_t y, const CRect& rect, uint32_t flags) {
  if (m_type == 1004) {
    CVidMosaic mosaic;
    mosaic.SetResource(dynamic_cast<CMosResource*>(m_resource));
    return mosaic.Render(x, y, rect, flags);
  }
  auto* png = m_type == 1035 ? dynamic_cast<CPngResource*>(m_resource) : nullptr;
  if (!png || !png->GetData() || !png->m_parsed) return false;
  if (rect == CRect()) return true;
  const int32_t w = png->m_width, h = png->m_height;
  if (!png->m_texture) {
    if (w <= 0 || h <= 0 || png->GetPixels().size() < size_t(w) * size_t(h) * 4) return false;
    png->m_texture = vortan::image::UploadTexture(w, h, png->GetPixels().data(), false);
    if (!png->m_texture) return false;
    // The stored texture keeps later draws out of this branch, so the released pixels are not
    // needed again.
    png->ReleasePixels();
  }
  DrawBindTexture(png->m_texture);
  SetDrawColorUnlessKept(flags);
  vortan::image::ApplyBlendMode(0);
  if (flags & vidflags::kStretch) {
    vortan::image::TexturedQuad(rect, 0, 0, w, h);
  } else {
    CRect d;
    // Clipping moves the texture start too: with x 10 and rect.left 15 the quad begins at picture
    // column 5.
    if (d.IntersectRect(CRect(x, y, x + w, y + h), rect) && !d.IsRectEmpty())
      vortan::image::TexturedQuad(d, d.left - x, d.top - y, d.right - x, d.bottom - y);
  }
  DrawDisable(kDrawBlend);
  return true;
}
