// Shapes built on the draw interface.
#include "render/draw/Shapes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "framework/core/Clock.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace {

// Turns rectangles, lines, ellipses, polygons and textured blocks into vertices for the draw
// interface, clipping on the CPU where a clip rectangle is applied. Soft lines and arcs go another
// way: Band splits them into coloured triangles, which a VertexSink buffers and hands to the draw
// recorder in bulk. Some functions zoom their input and restore the draw state themselves. Others
// take coordinates as they are and leave colour, blending and texturing changed, so the caller
// must know which kind it uses. Colours carry alpha in the top byte.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

float ZoomX(float v) { return v * vortan::TheDrawRecorder().ZoomX(); }
float ZoomY(float v) { return v * vortan::TheDrawRecorder().ZoomY(); }

// Each edge is scaled and then cut toward zero on its own, so rectangles sharing an edge still
// share it after zooming.
CRect ZoomRect(const CRect& r) {
  return CRect(int32_t(ZoomX(float(r.left))), int32_t(ZoomY(float(r.top))), int32_t(ZoomX(float(r.right))),
               int32_t(ZoomY(float(r.bottom))));
}

// Edges count as inside: a rectangle ending at x = 10 touches a clip starting at x = 10, although
// the common area has no width.
bool Touches(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void Untextured() {
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
}

struct P {
  float x, y;
};

// Collects a shape's coloured vertices and gives them to the recorder in
// bulk, opening the primitive with the first: a shape that gives none
// leaves the state's primitive as it was. Finish closes the primitive.
class VertexSink {
 public:
  VertexSink() = default;
  VertexSink(const VertexSink&) = delete;
  VertexSink& operator=(const VertexSink&) = delete;
  // Must be called once the last vertex is added. There is no destructor to do it, so up to 256
  // buffered vertices would be lost and the primitive left open.
  void Finish() {
    Submit();
    if (m_begun) DrawEnd();
    m_begun = false;
  }
  void Add(uint32_t c, P p) {
    if (!m_begun) {
      DrawBegin(kDrawTriangles);
      m_begun = true;
    }
    // A full buffer is sent while the primitive stays open. 256 is not a multiple of three, so one
    // triangle can be spread over two submissions.
    if (m_n == kCapacity) Submit();
    // Coordinates lose their fraction here, toward zero, so callers can work in floats up to this
    // point.
    m_buffer[m_n++] = vortan::DrawColoredVertex{int32_t(p.x), int32_t(p.y), c};
  }

 private:
  static constexpr int32_t kCapacity = 256;
  void Submit() {
    vortan::TheDrawRecorder().ColoredVertices(m_buffer, m_n);
    m_n = 0;
  }
  vortan::DrawColoredVertex m_buffer[kCapacity];
  int32_t m_n = 0;
  bool m_begun = false;
};

// The band of a soft line from A to B with side offsets nA and nB, as
// triangles. Consecutive bands of one state merge into one batch, so a
// shape's bands go in one primitive.
void Band(VertexSink& sink, P a, P b, P na, P nb, float w, uint32_t core, uint32_t edge) {
  const P am{a.x - na.x, a.y - na.y}, ap{a.x + na.x, a.y + na.y};
  const P bm{b.x - nb.x, b.y - nb.y}, bp{b.x + nb.x, b.y + nb.y};
  auto v = [&sink](uint32_t c, P p) { sink.Add(c, p); };
  if (w < 2.5f) {
    v(edge, am), v(edge, bm), v(core, a);
    v(core, a), v(edge, bm), v(core, b);
    v(core, a), v(core, b), v(edge, ap);
    v(edge, ap), v(core, b), v(edge, bp);
  } else {
    const P amh{(am.x + a.x) / 2, (am.y + a.y) / 2}, aph{(ap.x + a.x) / 2, (ap.y + a.y) / 2};
    const P bmh{(bm.x + b.x) / 2, (bm.y + b.y) / 2}, bph{(bp.x + b.x) / 2, (bp.y + b.y) / 2};
    v(edge, am), v(edge, bm), v(core, amh);
    v(core, amh), v(edge, bm), v(core, bmh);
    v(core, amh), v(core, bmh), v(core, aph);
    v(core, aph), v(core, bmh), v(core, bph);
    v(core, aph), v(core, bph), v(edge, ap);
    v(edge, ap), v(core, bph), v(edge, bp);
  }
}

// The unit directions of an arc's steps, each step's two ends: a frame
// draws the same few arcs (the selection circles' four brackets) for every
// creature, and their sines and cosines cost more than the bands. A small
// table of the last arcs asked for, keyed by their exact angles and step.
struct ArcStep {
  P d0, d1;
};
struct ArcDirections {
  float start = 0, end = 0, step = 0, rotation = 0;
  // Keeps a slot that was never filled, whose key is all zeros, from matching a request.
  bool used = false;
  std::vector<ArcStep> steps;
};

// Searches the 16 slots and on a miss overwrites them in turn. The returned reference points into
// the table, so it is good only until later misses come round to that slot; use it up before
// asking for many other arcs. The step must be above zero or the loop below would not advance.
const std::vector<ArcStep>& DirectionsOf(float start, float end, float step, float rotation) {
  static ArcDirections table[16];
  static size_t next = 0;
  for (const ArcDirections& t : table)
    if (t.used && t.start == start && t.end == end && t.step == step && t.rotation == rotation) return t.steps;
  ArcDirections& t = table[next];
  next = (next + 1) % std::size(table);
  t.start = start, t.end = end, t.step = step, t.rotation = rotation, t.used = true;
  t.steps.clear();
  // A range that is not a multiple of the step overshoots its end. 60 degrees in steps of 12 gives
  // exactly 5 steps, and 360 is divisible by each step DrawEllipseArc picks.
  for (float a = start; a < end; a += step) {
    const float r0 = std::fmod(a + rotation, 360.0f), r1 = r0 + step;
    t.steps.push_back(ArcStep{P{std::cos(r0 * kDegrees), std::sin(r0 * kDegrees)},
                              P{std::cos(r1 * kDegrees), std::sin(r1 * kDegrees)}});
  }
  return t.steps;
}

void ThickLine(VertexSink& sink, float x0, float y0, float x1, float y1, float w, uint32_t core, uint32_t edge) {
  const float dx = x0 - x1, dy = y0 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  // No direction, no side: the band would be made of infinities.
  if (!(len > 0)) return;
  // The line's direction turned a quarter and scaled to length w. From (0, 0) to (10, 0) with w =
  // 3 it is (0, 3), so the band reaches from y = -3 to y = 3.
  const P n{w * dy / len, -w * dx / len};
  Band(sink, P{x0, y0}, P{x1, y1}, n, n, w, core, edge);
}

}  // namespace

// Draws the common part in the current colour and state as two triangles sharing a diagonal. True
// means the rectangles touch, which includes a common part of zero area.
bool DrawQuadClipped(const CRect& rect, const CRect& clip) {
  if (!Touches(rect, clip)) return false;
  const int32_t l = std::max(rect.left, clip.left), t = std::max(rect.top, clip.top);
  const int32_t r = std::min(rect.right, clip.right), b = std::min(rect.bottom, clip.bottom);
  DrawBegin(kDrawTriangles);
  DrawVertex(l, t);
  DrawVertex(l, b);
  DrawVertex(r, t);
  DrawVertex(r, t);
  DrawVertex(l, b);
  DrawVertex(r, b);
  DrawEnd();
  return true;
}

void DrawFillRect(const CRect& rect, const CRect& clip, uint32_t color) {
  DrawPushState();
  DrawBeginWindowCoords();
  // The test uses unzoomed rectangles and the drawing zoomed ones. The window coordinates and the
  // state are closed below in either case, so the pairs stay balanced.
  if (Touches(rect, clip)) {
    DrawSetColor(color);
    Untextured();
    DrawQuadClipped(ZoomRect(rect), ZoomRect(clip));
  }
  DrawEndWindowCoords();
  DrawPopState();
}

void DrawRectOutline(const CRect& rect, const CRect&, uint32_t color) {
  DrawPushState();
  DrawBeginWindowCoords();
  // Zooming comes before the border is built, so the zoom does not thicken the one-unit frame.
  DrawRectOutlineRaw(ZoomRect(rect), color);
  DrawEndWindowCoords();
  DrawPopState();
}

void DrawRectOutlineRaw(const CRect& rc, uint32_t color) {
  DrawPushState();
  DrawSetColor(color | 0xFF000000u);
  Untextured();
  const int32_t l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  // A strip of eight triangles running round the frame between the rectangle and the same
  // rectangle shrunk by one. It goes left, bottom, right, top; the last two points return to the
  // left side to fill its inner half.
  const int32_t strip[10][2] = {{l, t},         {l, b},         {l + 1, b - 1}, {r, b},         {r - 1, b - 1},
                                {r, t},         {r - 1, t + 1}, {l, t},         {l + 1, t + 1}, {l + 1, b - 1}};
  DrawBegin(kDrawTriangleStrip);
  for (const auto& p : strip) DrawVertex(p[0], p[1]);
  DrawEnd();
  DrawPopState();
}

void EnableScissor() { DrawEnable(kDrawScissorTest); }
void DisableScissor() { DrawDisable(kDrawScissorTest); }

// Sets neither blending nor texturing and does not zoom: the caller prepares the state. A line of
// zero length opens no primitive.
void DrawThickLine(float x0, float y0, float x1, float y1, float w, uint32_t core, uint32_t edge) {
  VertexSink sink;
  ThickLine(sink, x0, y0, x1, y1, w, core, edge);
  sink.Finish();
}

void DrawEllipseArc(float startAngle, float endAngle, const CPoint& centre, float rx, float ry, uint32_t color,
                    bool spokes, float w, float rotation) {
  DrawPushState();
  DrawBeginWindowCoords();
  Untextured();
  const P c{ZoomX(float(centre.x)), ZoomY(float(centre.y))};
  rx = ZoomX(rx);
  ry = ZoomY(ry);
  float step = 12;
  if (!spokes) {
    // The mean radius after zooming sets the smoothness: 24 x 24 gives 12 degrees and 30 bands for
    // a full ellipse, while a mean of 10 or less gives 24 degrees and 15 bands. Arcs with spokes
    // stay at 12.
    const int32_t m = int32_t((rx + ry) * 0.5f);
    step = m > 50 ? 9 : m <= 10 ? 24 : m <= 20 ? 18 : 12;
  }
  // The alpha bits are added to the core only. With a colour whose top byte is 0 the edges are
  // fully transparent, which makes the line fade outwards.
  const uint32_t core = color | 0xAA000000u, edge = color;
  P first{c.x, c.y}, last{c.x, c.y};
  bool any = false;
  VertexSink sink;
  for (const auto& [d0, d1] : DirectionsOf(startAngle, endAngle, step, rotation)) {
    const P p0{c.x + d0.x * rx, c.y + d0.y * ry}, p1{c.x + d1.x * rx, c.y + d1.y * ry};
    if (!any) first = p0;
    any = true;
    last = p1;
    // The offsets follow the unit directions, not the ellipse's true normal. Neighbouring bands
    // compute the same offset at their common end, so the outline stays closed.
    Band(sink, p0, p1, P{w * d0.x, w * d0.y}, P{w * d1.x, w * d1.y}, w, core, edge);
  }
  if (spokes && any) {
    const P mid{(first.x + last.x) / 2, (first.y + last.y) / 2};
    // The spokes meet a quarter of the way from the centre to the middle of the chord between the
    // arc's ends: with the centre at x = 100 and the middle at 140, at x = 110.
    const P m{c.x - (c.x - mid.x) * 0.25f, c.y - (c.y - mid.y) * 0.25f};
    ThickLine(sink, m.x, m.y, first.x, first.y, w, core, edge);
    ThickLine(sink, m.x, m.y, last.x, last.y, w, core, edge);
  }
  // Buffered vertices must be out before blending is switched off and the state is popped, or they
  // would be recorded under the wrong state.
  sink.Finish();
  DrawDisable(kDrawBlend);
  DrawEndWindowCoords();
  DrawPopState();
}

void DrawEllipse(const CPoint& centre, int32_t rx, int32_t ry, uint32_t color) {
  DrawEllipseArc(0, 360, centre, float(rx), float(ry), color, false, 2.5f, 0);
}

void DrawSoftEllipse(const CPoint& centre, const CPoint& radii, int32_t, uint32_t color) {
  constexpr int kSteps = 18;
  CPoint points[kSteps * 3];
  uint32_t colors[kSteps * 3];
  int n = 0;
  // The step is a 20 degree turn in radians, so 18 values fit from 0.1 up to a full turn. The test
  // on n protects the fixed arrays if rounding lets one more through.
  for (float theta = 0.1f; theta < 6.2831853f && n < kSteps * 3; theta += 0.34906587f) {
    const float s = std::sin(theta), co = std::cos(theta);
    // Three points per step: one unit inside, on and one unit outside the radii. Only the middle
    // one is made opaque, so the ring fades to both sides.
    for (int k = -1; k <= 1; ++k) {
      points[n] = CPoint(centre.x + int32_t(float(radii.x + k) * s), centre.y + int32_t(float(radii.y + k) * co));
      colors[n] = k == 0 ? (color | 0xFF000000u) : color;
      ++n;
    }
  }
  const int steps = n / 3;
  uint16_t indices[kSteps * 12];
  int m = 0;
  for (int i = 0; i < steps; ++i) {
    // The modulo joins the last step to the first: for i = 17, b is 0.
    const uint16_t a = uint16_t(3 * i), b = uint16_t(3 * ((i + 1) % steps));
    const uint16_t quad[12] = {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1),
                               uint16_t(a + 1), uint16_t(b + 1), uint16_t(a + 2), uint16_t(a + 2), uint16_t(b + 1),
                               uint16_t(b + 2)};
    for (uint16_t q : quad) indices[m++] = q;
  }
  Untextured();
  DrawIndexedTriangles(colors, points, indices, m, 0, 0);
  DrawDisable(kDrawBlend);
}

void DrawRasterEllipse(const vortan::SelectionEllipse& e, int32_t, uint32_t color) {
  // The brackets scale with the rows of the ellipse's first midpoint region.
  std::vector<uint8_t> steps;
  // Radii of 10 and 10 give 7 steps, so n = 6, a = 2 and b = 1. Refused radii give n = -1, which
  // the divisions turn into 0.
  const int32_t n = RasterizeEllipseQuarter(e.rx, e.ry, steps) - 1;
  const int32_t a = n / 3, b = n / 4;
  const int32_t cx = e.x, cy = e.y, rx = e.rx, ry = e.ry, ex = e.ex, ey = e.ey;
  struct Bracket {
    float start;
    CPoint centre;
    // The arcs are drawn with a rotation of 45, so a start of 105 covers 150 to 210 degrees, the
    // left side. With y growing downwards the next three are top, right and bottom.
    int32_t rx, ry;
  } const brackets[4] = {
      {105, CPoint(cx + 5 * a - (ex + rx) - 3, cy), 5 * b, 2 * a},
      {195, CPoint(cx, cy + 4 * b - (ey + ry) - 3), 3 * b, 3 * a},
      {285, CPoint(cx + 3 + (ex + rx) - 5 * a, cy), 5 * b, 2 * a},
      {375, CPoint(cx, cy + 3 + (ey + ry) - 4 * b), 3 * b, 3 * a},
  };
  for (const Bracket& k : brackets)
    DrawEllipseArc(k.start, k.start + 60, k.centre, float(k.rx), float(k.ry), color, true, 1.5f, 45);
}

void DrawPulsingArcs(int32_t x, int32_t y, int32_t rx, int32_t ry, uint32_t color) {
  const double ticks = double(vortan::ClockMilliseconds());
  // Swings between -4 and 2 about every 1.1 seconds. The centres below turn a positive value into
  // a move inwards for all four arcs and a negative one into a move outwards.
  const int32_t d = int32_t(std::sin(ticks / 180.0) * 3 - 1);
  const CPoint centres[4] = {CPoint(x, y - d), CPoint(x + d, y), CPoint(x, y + d), CPoint(x - d, y)};
  for (int k = 0; k < 4; ++k) {
    DrawEllipseArc(float(15 + 90 * k), float(75 + 90 * k), centres[k], float(rx), float(ry), color, true, 1.5f, 45);
  }
}

bool DrawClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CRect& clip, uint32_t color) {
  // Moves the local end points onto the clip edges; on false nothing is drawn and the draw state
  // is untouched.
  if (!ClipLineToRect(x0, y0, x1, y1, clip)) return false;
  DrawSetColor(color);
  Untextured();
  DrawBegin(kDrawLines);
  DrawVertex(x0, y0);
  DrawVertex(x1, y1);
  DrawEnd();
  return true;
}

bool DrawPolygonOutline(const CPoint* points, int32_t count, const CRect& clip, uint32_t color, const CPoint& origin) {
  if (!points || count < 1) return true;
  for (int32_t i = 0; i < count; ++i) {
    const CPoint& a = points[i];
    const CPoint& b = points[(i + 1) % count];
    // The origin is taken off before clipping, so the clip is in the shifted coordinates: x = 130
    // with origin 100 is tested as 30. The modulo above closes the outline.
    DrawClippedLine(a.x - origin.x, a.y - origin.y, b.x - origin.x, b.y - origin.y, clip, color | 0xFF000000u);
  }
  return true;
}

void DrawTranslucentPolygon(const CPoint* points, int32_t count, int32_t, uint32_t color, const CPoint& origin) {
  if (!points || count < 3) return;
  DrawSetColor(color | 0x40000000u);
  Untextured();
  // Every fan triangle is drawn, however many points the polygon has.
  DrawBegin(kDrawTriangles);
  // A fan around the first point: five points give three triangles. It fills the outline exactly
  // for convex polygons.
  for (int32_t i = 2; i < count; ++i) {
    for (int32_t k : {0, i - 1, i}) DrawVertex(points[k].x - origin.x, points[k].y - origin.y);
  }
  DrawEnd();
}

void DrawIndexedTriangles(const uint32_t* colors, const CPoint* points, const uint16_t* indices, int32_t indexCount,
                          int32_t dx, int32_t dy) {
  if (!points || !indices || indexCount < 3) return;
  // Whole triangles in chunks of at most 512 indices.
  constexpr int32_t kChunk = 510;
  // Left-over indices are dropped: 1000 become 999, drawn as 510 and 489. Since 510 is a multiple
  // of three, no triangle is cut between two primitives.
  const int32_t usable = indexCount - indexCount % 3;
  for (int32_t start = 0; start < usable; start += kChunk) {
    const int32_t end = std::min(usable, start + kChunk);
    DrawBegin(kDrawTriangles);
    for (int32_t i = start; i < end; ++i) {
      const CPoint& p = points[indices[i]];
      // The colour applies to the vertices after it, so it is set first. Without a colour array
      // the current colour holds for all of them.
      if (colors) DrawSetColor(colors[indices[i]]);
      DrawVertex(p.x + dx, p.y + dy);
    }
    DrawEnd();
  }
}

void DrawScreenFade(const CRect& rect) {
  CVideo* video = vortan::ProcessVideo();
  const float counter = video ? float(video->m_nFadeCounter) : 0.0f;
  const float length = g_nFadeLength ? float(g_nFadeLength) : 1.0f;
  // Opaque at counter 0 and clear once the counter reaches the length: 5 of 20 gives 191. Clamping
  // comes before the cast because a counter beyond the length makes the value negative.
  const uint32_t alpha = uint32_t(std::clamp((1.0f - counter / length) * 255.0f, 0.0f, 255.0f));
  // Black as the brightness and contrast settings show it, so a fade ends
  // on the same colour as a cleared screen.
  const uint32_t black = video ? video->ApplyBrightnessContrast(0) & 0xFFFFFFu : 0u;
  DrawSetColor(black | alpha << 24);
  Untextured();
  DrawQuadClipped(rect, rect);
}

// Corners are paired by name, so a texture rectangle with left greater than right, or top greater
// than bottom, draws the image mirrored.
void DrawTexturedQuad(const CRect& s, const CRect& t) {
  DrawBegin(kDrawTriangles);
  auto v = [](int32_t u, int32_t w, int32_t x, int32_t y) {
    DrawTexCoord(u, w);
    DrawVertex(x, y);
  };
  v(t.left, t.top, s.left, s.top);
  v(t.left, t.bottom, s.left, s.bottom);
  v(t.right, t.top, s.right, s.top);
  v(t.right, t.top, s.right, s.top);
  v(t.left, t.bottom, s.left, s.bottom);
  v(t.right, t.bottom, s.right, s.bottom);
  DrawEnd();
}

bool DrawTexturedQuadClipped(const CRect& screen, const CRect& texture, int32_t, const CRect& clip) {
  if (!Touches(screen, clip)) return false;
  CRect s = screen, t = texture;
  const int32_t sw = screen.right - screen.left, sh = screen.bottom - screen.top;
  // Texels per screen unit; an empty side gives 0 instead of a division by zero.
  const float kx = sw ? float(texture.right - texture.left) / float(sw) : 0.0f;
  const float ky = sh ? float(texture.bottom - texture.top) / float(sh) : 0.0f;
  if (clip.left > s.left) {
    // The texture edge moves first, as it needs the unclipped screen edge. A 200 wide quad showing
    // 100 texels, cut by 50 on the left, starts 25 texels further in.
    t.left += int32_t(float(clip.left - s.left) * kx);
    s.left = clip.left;
  }
  if (clip.top > s.top) {
    t.top += int32_t(float(clip.top - s.top) * ky);
    s.top = clip.top;
  }
  if (clip.right < s.right) {
    t.right -= int32_t(float(s.right - clip.right) * kx);
    s.right = clip.right;
  }
  if (clip.bottom < s.bottom) {
    t.bottom -= int32_t(float(s.bottom - clip.bottom) * ky);
    s.bottom = clip.bottom;
  }
  DrawTexturedQuad(s, t);
  return true;
}

namespace {

// The part of block (x, y, w, h) inside the clip, in block texels; false when nothing is.
bool BlockTexRect(int32_t x, int32_t y, const CPoint& size, const CRect& clip, CRect& t) {
  // A 64 wide block at x = 90 under a clip from 100 to 120 gives texels 10 to 30. Unlike Touches,
  // merely sharing an edge is not enough here.
  t = CRect(std::max(0, clip.left - x), std::max(0, clip.top - y), std::min(size.x, clip.right - x),
            std::min(size.y, clip.bottom - y));
  return t.right > t.left && t.bottom > t.top;
}

}  // namespace

void DrawTexturedQuadAt(int32_t x, int32_t y, const CPoint& size, const CRect& clip) {
  CRect t;
  if (!BlockTexRect(x, y, size, clip, t)) return;
  DrawTexturedQuad(CRect(x + t.left, y + t.top, x + t.right, y + t.bottom), t);
}

void DrawTexturedQuadMirrored(int32_t x, int32_t y, const CPoint& size, const CRect& clip, const CPoint& texOrigin,
                              int32_t, uint32_t flags) {
  CRect t;
  if (!BlockTexRect(x, y, size, clip, t)) return;
  const CRect s(x + t.left, y + t.top, x + t.right, y + t.bottom);
  // Mirroring reflects the visible part within the block, so it must come before the texture
  // origin is added. With a width of 64, texels 10 to 30 become 54 to 34, while the screen
  // rectangle stays put.
  if (flags & 0x20) t = CRect(t.left, size.y - t.top, t.right, size.y - t.bottom);
  if (flags & 0x10) t = CRect(size.x - t.left, t.top, size.x - t.right, t.bottom);
  t = CRect(t.left + texOrigin.x, t.top + texOrigin.y, t.right + texOrigin.x, t.bottom + texOrigin.y);
  if (flags & 0x4000) t = CRect(t.left + 1, t.top + 1, t.right + 1, t.bottom + 1);
  DrawTexturedQuad(s, t);
}

// Cuts the line at one edge per pass until both ends are inside or share an outside side. The
// arguments are changed only on success. Points on the edge count as inside.
bool ClipLineToRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const CRect& r) {
  auto code = [&r](int64_t x, int64_t y) {
    int c = 0;
    if (x < r.left) c |= 1;
    else if (x > r.right) c |= 2;
    if (y < r.top) c |= 4;
    else if (y > r.bottom) c |= 8;
    return c;
  };
  // 64 bits, because the difference of two 32-bit coordinates may not fit in 32.
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  int ca = code(ax, ay), cb = code(bx, by);
  for (int guard = 0; guard < 8; ++guard) {
    if (!(ca | cb)) {
      x0 = int32_t(ax), y0 = int32_t(ay), x1 = int32_t(bx), y1 = int32_t(by);
      return true;
    }
    if (ca & cb) return false;
    int c = ca ? ca : cb;
    int64_t x = 0, y = 0;
    // The divisor cannot be 0: the ends do not share an outside side, so they differ in this
    // coordinate. From (0, 0) to (20, 10) with the right edge at 10, the far end becomes (10, 5).
    if (c & 8) x = ax + (bx - ax) * (r.bottom - ay) / (by - ay), y = r.bottom;
    else if (c & 4) x = ax + (bx - ax) * (r.top - ay) / (by - ay), y = r.top;
    else if (c & 2) y = ay + (by - ay) * (r.right - ax) / (bx - ax), x = r.right;
    else y = ay + (by - ay) * (r.left - ax) / (bx - ax), x = r.left;
    if (c == ca) ax = x, ay = y, ca = code(ax, ay);
    else bx = x, by = y, cb = code(bx, by);
  }
  return false;
}

// Walks from the top of the ellipse to where its slope reaches 45 degrees, one column at a time,
// storing 1 when the row moves as well and 0 when it does not. Radii 10 and 10 give 0, 0, 0, 1, 0,
// 1, 1. Radii outside 1 to 0x8000 give an empty list and 0.
int32_t RasterizeEllipseQuarter(int32_t a, int32_t b, std::vector<uint8_t>& steps) {
  steps.clear();
  if (a <= 0 || b <= 0 || a > 0x8000 || b > 0x8000) return 0;
  const int64_t a2 = int64_t(a) * a, b2 = int64_t(b) * b;
  int64_t x = 0, y = b, dx = 0, dy = 2 * a2 * y;
  // The factor of four keeps the quarter of a2 in the decision value whole, so integers lose
  // nothing.
  int64_t d = 4 * b2 - 4 * a2 * b + a2;  // four times the midpoint decision value
  while (dx < dy && x < a) {
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += 4 * (dx + b2);
      steps.push_back(0);
    } else {
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
      steps.push_back(1);
    }
  }
  return int32_t(steps.size());
}
