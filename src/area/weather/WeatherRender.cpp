// Drawing the weather over the area: the fog texture, rain streaks, snow flakes, the lightning bolt and the fade.
#include <algorithm>
#include <cmath>

#include "area/weather/AreaWeather.h"
#include "area/weather/WeatherDisplay.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/PolygonFill.h"

namespace {

// Draws the weather over the area in a fixed order: fog, rain, snow, bolt and fade, so later
// layers cover earlier ones. RenderWeather is the entry point; it turns world points into screen
// points by subtracting one origin and gives each layer its own condition. Fog is the only
// textured layer: FillFogTexels turns the solver's shown frame into a small texel block and
// RenderFog stretches that block over the grid. The other layers call Untextured between a push
// and a pop of the draw state, so their settings do not reach the next layer.
constexpr int32_t N = CFogSolver::kN;
constexpr int32_t kFogSide = N + 3;  // the texel block: cells 1..N and a clear border

// The top byte is cleared so that a caller can OR in its own alpha, as the rain does with 0x55.
uint32_t Adjusted(CVideo* target, uint32_t colour) {
  return (target != nullptr ? target->ApplyBrightnessContrast(colour) : colour) & 0xFFFFFFu;
}

uint32_t Channel(uint32_t c, int s) { return (c >> s) & 0xFF; }

// Blending on with source alpha, no texture: the streaks, flakes and bolt.
void Untextured() {
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
}

// The right and bottom edges are exclusive: a cell ending at x = 100 does not touch a view
// starting at 100.
bool Touches(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// The pitch counts texels, not bytes. The block must have room for kFogSide rows of that pitch,
// because all of them are written.
void CAreaWeather::FillFogTexels(uint32_t* texels, int32_t pitch, const CPoint& origin, const CRect& viewRect,
                                 uint32_t tint) const {
  const vortan::ScreenShifts shifts = vortan::CurrentScreenShifts();
  // Clearing comes before the early return, so inactive fog, a frame that is too small and cells
  // out of view all end up transparent instead of showing old block contents.
  for (int32_t j = 0; j < kFogSide; ++j) std::fill_n(texels + int64_t(j) * pitch, kFogSide, 0u);
  if (!m_fogActive || m_fog.m_shownFrame.size() < size_t(CFogSolver::kSide) * CFogSolver::kSide) return;
  const FogSettings& s = m_fogSettings;
  const float opacity = std::clamp(m_fog.m_opacity, 0.0f, 1.0f);
  for (int32_t j = 1; j <= N; ++j) {
    for (int32_t i = 1; i <= N; ++i) {
      const CRect cell(kFogLeft + i * kFogCell - origin.x, kFogTop + j * kFogCell - origin.y,
                       kFogLeft + (i + 1) * kFogCell - origin.x, kFogTop + (j + 1) * kFogCell - origin.y);
      if (!Touches(cell, viewRect)) continue;
      const int32_t a = CFogSolver::FogAlpha(m_fog.m_shownFrame[size_t(CFogSolver::IX(i, j))], s.contrast);
      uint32_t rgb[3];
      for (int c = 0; c < 3; ++c) {
        // The alpha also weighs the thin colour against the dense one. With a = 51, thin 100 and
        // dense 200 this gives (100 * 204 + 200 * 51) / 255 = 120; a tint of 128 then halves it to
        // 60.
        const uint32_t mixed = (Channel(s.thin, 8 * c) * uint32_t(255 - a) + Channel(s.dense, 8 * c) * uint32_t(a)) / 255;
        rgb[c] = mixed * Channel(tint, 8 * c) / 256;
      }
      // The opacity scales the alpha alone, so fading fog keeps its colour.
      const uint32_t alpha = uint32_t(float(a) * opacity);
      texels[int64_t(j) * pitch + i] =
          rgb[0] << shifts.red | rgb[1] << shifts.green | rgb[2] << shifts.blue | alpha << 24;
    }
  }
}

void CAreaWeather::RenderFog(const CPoint& origin, const CRect& viewRect, uint32_t tint, CVideo* target) {
  if (!m_fogActive) return;
  // This runs before the block is requested, so it happens on each call with active fog, even when
  // no block is available.
  m_fog.FadeOpacity();
  uint8_t* block = DrawAllocStreamingBlock(kFogSide, kFogSide, kDrawLinear);
  if (block == nullptr) return;
  // The streaming pitch is in bytes; four bytes make one texel.
  FillFogTexels(reinterpret_cast<uint32_t*>(block), DrawGetStreamingPitch() / 4, origin, viewRect, tint);
  // Texels 1..N + 2 stretched over the grid from cell 1 on, 68 pixels each;
  // the scissor keeps the edge cells' overhang inside the view.
  const CRect screen(kFogLeft + kFogCell - origin.x, kFogTop + kFogCell - origin.y,
                     kFogLeft + (N + 2) * kFogCell - origin.x, kFogTop + (N + 2) * kFogCell - origin.y);
  DrawPushState();
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawSetColor(0xFFFFFFFFu);
  if (target != nullptr) {
    target->SetScissorRect(viewRect);
    EnableScissor();
  }
  DrawTexturedQuad(screen, CRect(1, 1, N + 2, N + 2));
  if (target != nullptr) DisableScissor();
  DrawPopState();
}

void CWeatherDisplay::RenderLightningBolt(const CRect& clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                          uint32_t core, uint32_t middle, uint32_t outer) {
  constexpr int32_t kHalf = 3;  // the widest line's half width, rounded up
  // A clip 6 pixels wide or less would put the upper clamp bound below the lower, which std::clamp
  // does not allow. At 7 pixels one column remains: left + 3 on both sides.
  if (clip.right - clip.left <= 2 * kHalf || clip.bottom - clip.top <= 2 * kHalf) return;
  const CRect inner(clip.left + kHalf, clip.top + kHalf, clip.right - 1 - kHalf, clip.bottom - 1 - kHalf);
  auto keep = [&](CPoint p) {
    return CPoint(std::clamp(p.x, inner.left, inner.right), std::clamp(p.y, inner.top, inner.bottom));
  };
  const std::vector<CPoint> knots = BoltPoints(CPoint(x1, y1), CPoint(x2, y2));
  // The jagged points are random, so they are built once and kept. Building them inside the passes
  // would give each colour a path of its own.
  std::vector<std::vector<CPoint>> lines;
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    std::vector<CPoint> line = BuildJaggedLine(knots[k], knots[k + 1]);
    for (CPoint& p : line) p = keep(p);
    lines.push_back(std::move(line));
  }
  DrawPushState();
  Untextured();
  // The widest pass comes first, leaving the narrower middle and core visible on top of it.
  const struct {
    float half;
    uint32_t colour;
  } passes[3] = {{2.5f, outer}, {1.5f, middle}, {0.5f, core}};
  for (const auto& pass : passes) {
    const uint32_t c = pass.colour | 0xFF000000u;
    for (const std::vector<CPoint>& line : lines)
      for (size_t i = 0; i + 1 < line.size(); ++i)
        DrawThickLine(float(line[i].x), float(line[i].y), float(line[i + 1].x), float(line[i + 1].y), pass.half, c,
                      c);
  }
  DrawPopState();
}

void CWeatherDisplay::RenderWeather(CAreaWeather& weather, const WeatherDrawView& view, CVideo* target) const {
  const CRect& vp = view.viewport;
  // An empty viewport ends the call before RenderFog, so the fog's opacity step is not taken
  // either.
  if (vp.right <= vp.left || vp.bottom <= vp.top) return;
  // World point minus origin is the screen point.
  const CPoint origin(view.viewPosition.x - vp.left, view.viewPosition.y - vp.top);

  if (m_fogLevel != 0 && weather.IsFogActive() && view.weatherArea)
    weather.RenderFog(origin, vp, Adjusted(target, view.lastTint), target);

  // The line clipper's rectangle is inclusive; a line on a pixel edge
  // lights the pixel before it, so the left and top edges step in by one.
  const CRect clip(vp.left + 1, vp.top + 1, vp.right - 1, vp.bottom - 1);
  if (m_rainShown && view.usable && !weather.m_rain.particles.empty()) {
    const int32_t n = weather.m_rain.Active(weather.m_rainDensity);
    DrawPushState();
    Untextured();
    DrawSetColor(Adjusted(target, m_currentAmbient) | 0x55000000u);
    DrawBegin(kDrawLines);
    for (int32_t i = 0; i < n; ++i) {
      const CParticle& p = weather.m_rain.particles[size_t(i)];
      // A streak runs from the position one movement step back to the current one. Widening to 64
      // bits before subtracting keeps extreme coordinates from overflowing.
      CPoint a = CParticle::Project(int64_t(p.m_x) - p.m_dx, int64_t(p.m_y) - p.m_dy, int64_t(p.m_z) - p.m_dz, origin);
      CPoint b = CParticle::Project(p.m_x, p.m_y, p.m_z, origin);
      // A rejected streak adds neither vertex, which keeps the vertices in pairs for kDrawLines.
      if (!ClipLineToRect(a.x, a.y, b.x, b.y, clip)) continue;
      DrawVertex(a.x, a.y);
      DrawVertex(b.x, b.y);
    }
    DrawEnd();
    DrawPopState();
  }

  if (m_snowLevel != 0 && !weather.m_snow.particles.empty()) {
    const int32_t n = weather.m_snow.Active(weather.m_snowDensity);
    uint32_t colour = 0;
    // Each channel is scaled by itself: a full 255 becomes 255 * 230 / 256 = 229.
    for (int s = 0; s < 24; s += 8) colour |= (Channel(view.lastTint, s) * 230 / 256) << s;
    DrawPushState();
    Untextured();
    DrawSetColor(colour | 0xFF000000u);
    DrawSetPointSize(1.0f);
    DrawBegin(kDrawPoints);
    for (int32_t i = 0; i < n; ++i) {
      const CParticle& p = weather.m_snow.particles[size_t(i)];
      const CPoint q = CParticle::Project(p.m_x, p.m_y, p.m_z, origin);
      if (q.x >= vp.left && q.x < vp.right && q.y >= vp.top && q.y < vp.bottom) DrawVertex(q.x, q.y);
    }
    DrawEnd();
    DrawPopState();
  }

  if (m_boltShown) {
    const CPoint at(vp.left - view.viewPosition.x + m_boltPos.x, vp.top - view.viewPosition.y + m_boltPos.y);
    // The bolt falls straight down from the view's top edge to the struck point, and is skipped
    // when that point is off screen.
    if (at.x >= vp.left && at.x < vp.right && at.y >= vp.top && at.y < vp.bottom)
      RenderLightningBolt(vp, at.x, vp.top, at.x, at.y, 0xFFFFFF, 0xFFC800, 0xC83200);
  }

  if (view.fadeLevel < 30) {
    DrawPushState();
    Untextured();
    DrawScreenFade(vp);
    DrawPopState();
  }
}
