// The viewport's debug display: the outlines objects register, drawn over the view while the display is on.
#include <cmath>

#include "area/viewport/Meridian.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"

// Draws the registered outlines in world positions shifted to the screen and returns how many were
// drawn. The list is left as it is, so the same outlines appear again on the next call.
int32_t CMeridian::RenderDebugOutlines(CVideo* target) {
  (void)target;
  if (m_bDebugDisplay == 0 || m_debugOutlines.empty()) return 0;
  const CRect& r = m_viewportRect;
  auto screen = [&](int32_t x, int32_t y) { return CPoint(r.left - m_drawPosition.x + x, r.top - m_drawPosition.y + y); };
  // The texture and blend changes are undone by the pop at the end, so no return may be added
  // between the two.
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  int32_t drawn = 0;
  for (const CDebugOutline& o : m_debugOutlines) {
    // Stored as 0xRRGGBB; the drawing takes 0xAABBGGRR.
    const uint32_t colour = 0xFF000000u | ((o.colour & 0xFF) << 16) | (o.colour & 0xFF00) | ((o.colour >> 16) & 0xFF);
    const CPoint s = screen(o.a, o.b);
    switch (o.shape) {
      case 0: ::DrawEllipse(s, o.c, o.c * 3 / 4, colour); break;
      // The arc is centred on angle 0: with d at 90 it runs from -45 to 45.
      case 1: DrawEllipseArc(float(-o.d) / 2.0f, float(o.d) / 2.0f, s, float(o.c), float(o.c) * 0.75f, colour, true,
                             1.0f, 0.0f);
        break;
      case 2: ::DrawEllipse(s, o.c, o.d * 3 / 4, colour); break;
      default: {
        const CPoint e = screen(o.c, o.d);
        DrawThickLine(float(s.x), float(s.y), float(e.x), float(e.y), 1.0f, colour, colour);
        break;
      }
    }
    ++drawn;
  }
  DrawPopState();
  return drawn;
}
