// The quads the draw recorder holds: every six vertices of its triangle batches, for the menu drawing tests.
#pragma once

#include <cstdint>

#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"

namespace vortan::testing {

// Calls fn(first vertex, last vertex, batch) for each quad of the triangle
// batches recorded since the last reset, in drawing order.
template <typename Fn>
void ForEachRecordedQuad(Fn fn) {
  const DrawRecorder& rec = TheDrawRecorder();
  for (int32_t i = 0; i < rec.BatchCount(); ++i) {
    const DrawBatch& b = rec.Batch(i);
    if (drawstate::Primitive(b.state) != uint32_t(kDrawTriangles)) continue;
    for (int32_t v = b.first; v + 5 < b.first + b.count; v += 6) fn(rec.VertexAt(v), rec.VertexAt(v + 5), b);
  }
}

}  // namespace vortan::testing
