// A texture page drawn whole into a rectangle.
#include "render/image/PvrzImage.h"

#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/image/detail/Quads.h"

namespace vortan {

bool DrawPvrzImage(CPvrzResource* page, const CRect& dest, const CRect& clip) {
  CRect meet;
  if (page == nullptr || !meet.IntersectRect(dest, clip) || meet.IsRectEmpty()) return false;
  if (!image::BindPvrzPage(page)) return false;
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);  // source alpha, one minus source alpha
  DrawSetColor(0xFFFFFFFFu);
  const bool drawn =
      DrawTexturedQuadClipped(dest, CRect(0, 0, int32_t(page->m_width), int32_t(page->m_height)), 0, clip);
  return drawn;
}

}  // namespace vortan
