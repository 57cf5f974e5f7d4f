// The vision map's fog drawing: a 2 x 2 block of fog quarters and one shaded tile.
#include "area/navigation/VisionMap.h"

#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"

namespace {
// The fog colour through the video's brightness and contrast, without alpha.
uint32_t FogRgb() {
  constexpr uint32_t kFog = 0x30103;
  const CVideo* video = vortan::ProcessVideo();
  if (video == nullptr) return kFog;
  // The mask leaves the alpha byte at zero, so the caller can OR in its own alpha; the fallback
  // above has a zero top byte already.
  return video->ApplyBrightnessContrast(video->ConvertColor(kFog)) & 0xFFFFFFu;
}
}  // namespace

// Each fog byte is in the form of GetFogCorners, and the four come in the order GetFogQuad fills
// them: top-left, top-right, bottom-left, bottom-right.
void CAreaVisionMap::DrawFogQuad(int32_t x, int32_t y, const uint8_t fog[4], int32_t w, int32_t h, bool drawUnseen) {
  if (fog == nullptr) return;
  const uint32_t rgb = FogRgb();
  const uint32_t unseen = rgb | 0x80000000u, unexplored = rgb | 0xFF000000u, clear = rgb;
  // The halves share their middle edge, so an odd size leaves no gap: with w = 65 the left quarter
  // is 32 wide and the right one 33.
  const int32_t mx = x + w / 2, my = y + h / 2;
  const CRect quarters[4] = {CRect(x, y, mx, my), CRect(mx, y, x + w, my), CRect(x, my, mx, y + h),
                             CRect(mx, my, x + w, y + h)};
  for (int q = 0; q < 4; ++q) {
    const uint8_t notSeen = fog[q] >> 4, notExplored = fog[q] & 0x0F;
    // When both nibbles are equal, the opaque layer drawn next has the same corners, so the
    // half-transparent one is skipped.
    if (drawUnseen && notSeen != 0 && notSeen != notExplored) DrawFogTile(quarters[q], unseen, clear, notSeen);
    if (notExplored != 0) DrawFogTile(quarters[q], unexplored, clear, notExplored);
  }
}

void CAreaVisionMap::DrawFogTile(const CRect& r, uint32_t fogColor, uint32_t clearColor, uint8_t nibble) {
  nibble &= 0x0F;
  if (nibble == 0) return;
  int bits = 0;
  for (int k = 0; k < 4; ++k) bits += (nibble >> k) & 1;
  auto corner = [&](int bit) { return (nibble >> bit) & 1 ? fogColor : clearColor; };
  const CPoint points[6] = {CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), CPoint(r.left, r.top),
                            CPoint(r.left, r.bottom), CPoint(r.right, r.bottom), CPoint(r.right, r.top),
                            CPoint(r.left, r.top)};
  // Point 0 is the centre. With one fogged corner it stays clear, with three it is fogged; the fan
  // then blends evenly around it, and point 5 repeats the top-left to close it.
  const uint32_t colors[6] = {bits == 3 ? fogColor : clearColor, corner(0), corner(1), corner(2), corner(3),
                              corner(0)};
  static const uint16_t kFan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
  static const uint16_t kPair[6] = {1, 2, 3, 1, 3, 4};
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  if (bits == 1 || bits == 3)
    DrawIndexedTriangles(colors, points, kFan, 12, 0, 0);
  else
    DrawIndexedTriangles(colors, points, kPair, 6, 0, 0);
  DrawPopState();
}
