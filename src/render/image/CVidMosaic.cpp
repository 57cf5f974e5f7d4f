// Mosaics: version 1 as one composed texture, version 2 as blocks of texture pages.
#include "render/image/CVidMosaic.h"

#include <vector>

#include "framework/resources/MosResource.h"
#include "render/draw/DrawInterface.h"
#include "render/image/ImageEnv.h"
#include "render/image/PixelBlocks.h"
#include "render/image/detail/Quads.h"

// Draws a large picture either from one texture, composed on the first draw and kept by the
// resource, or block by block from texture pages. GetSize and Render both start at GetResource,
// which yields null until the data is present and parsed, so no size or block is read too early.
// Once Render has switched the blend mode on, each later return switches blending off again.
void CVidMosaic::SetResRef(const CResRef& name) {
  m_direct = nullptr;
  m_res.SetResRef(name);
}

CMosResource* CVidMosaic::GetResource() {
  // A directly shown resource wins over the holder until SetResRef clears it; the cast gives null
  // for a resource of another type.
  auto* mos = m_direct ? m_direct : dynamic_cast<CMosResource*>(m_res.GetResource());
  if (!mos || !mos->GetData() || !mos->m_parsed) return nullptr;
  return mos;
}

bool CVidMosaic::GetSize(int32_t& width, int32_t& height) {
  CMosResource* mos = GetResource();
  if (!mos) return false;
  width = mos->GetWidth(), height = mos->GetHeight();
  return true;
}

bool CVidMosaic::Render(int32_t x, int32_t y, const CRect& clip, uint32_t flags) {
  CMosResource* mos = GetResource();
  if (!mos) return false;
  if (clip == CRect()) return true;
  SetDrawColorUnlessKept(flags);
  vortan::image::ApplyBlendMode(0);
  if (mos->IsVersion2()) {
    DrawSetProgram((flags & vidflags::kGrey) ? 1 : (flags & vidflags::kSepia) ? 2 : 0);
    for (const CBamDataBlock& b : mos->GetDataBlocks()) {
      if (!vortan::image::BindPvrzPage(dimmGetMosPvrzPage(int32_t(b.page)))) continue;
      const int32_t dx = x + int32_t(b.targetX), dy = y + int32_t(b.targetY);
      CRect dest(dx, dy, dx + int32_t(b.width), dy + int32_t(b.height)), d;
      // Clipping moves the source by the same amount: a block at dx 100 clipped at left 110
      // samples from sourceX + 10.
      if (!d.IntersectRect(dest, clip) || d.IsRectEmpty()) continue;
      vortan::image::TexturedQuad(d, int32_t(b.sourceX) + d.left - dx, int32_t(b.sourceY) + d.top - dy,
                                  int32_t(b.sourceX) + d.right - dx, int32_t(b.sourceY) + d.bottom - dy);
    }
    DrawSetProgram(0);
    DrawDisable(kDrawBlend);
    return true;
  }
  const int32_t w = mos->GetWidth(), h = mos->GetHeight();
  // The screen's channel shifts count only here, on the first draw; later draws reuse the texture
  // as it was composed.
  if (!mos->m_texture) {
    const vortan::ScreenColors s = vortan::CurrentScreenColors();
    std::vector<uint32_t> image;
    if (!mos->BuildImage(int(s.redShift), int(s.greenShift), int(s.blueShift), image)) {
      DrawDisable(kDrawBlend);
      return false;
    }
    mos->m_texture = vortan::image::UploadTexture(w, h, image.data(), false);
    if (!mos->m_texture) {
      DrawDisable(kDrawBlend);
      return false;
    }
  }
  DrawBindTexture(mos->m_texture);
  CRect d;
  if (d.IntersectRect(CRect(x, y, x + w, y + h), clip) && !d.IsRectEmpty())
    vortan::image::TexturedQuad(d, d.left - x, d.top - y, d.right - x, d.bottom - y);
  DrawDisable(kDrawBlend);
  return true;
}
