// Fuzz target: both polygon fillers with random points, clip rectangles, origins and flags must stay inside their block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/image/PolygonFill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const CRect clip(int8_t(data[0]), int8_t(data[1]), int8_t(data[0]) + 1 + data[2] % 64, int8_t(data[1]) + 1 + data[3] % 64);
  const uint32_t flags = data[4] & 0x1D;
  const CPoint origin{int8_t(data[5]), int8_t(data[6])};
  const bool convex = data[7] & 1;
  std::vector<CPoint> points;
  for (size_t i = 8; i + 4 <= size && points.size() < 64; i += 4)
    points.emplace_back(int16_t(data[i] | data[i + 1] << 8), int16_t(data[i + 2] | data[i + 3] << 8));
  // The block is exactly the clip rectangle, with a guard band around it.
  const int32_t w = clip.right - clip.left, h = clip.bottom - clip.top, stride = w + 8;
  constexpr uint32_t kGuard = 0xA5A5A5A5u;
  std::vector<uint32_t> px(size_t(stride) * size_t(h + 8), kGuard);
  uint32_t* block = px.data() + 4 * stride + 4;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) block[y * stride + x] = 0xFF808080u;
  CPolygonFill fill;
  fill.SetPoints(points.data(), int32_t(points.size()));
  if (convex) fill.FillConvex(block, stride * 4, clip, 0x11223344u, flags, origin);
  else fill.Fill(block, stride * 4, clip, 0x11223344u, flags, origin);
  for (int32_t y = -4; y < h + 4; ++y)
    for (int32_t x = -4; x < w + 4; ++x)
      if ((x < 0 || y < 0 || x >= w || y >= h) && block[y * stride + x] != kGuard) std::abort();
  return 0;
}
