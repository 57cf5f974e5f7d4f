// The area object kind the set-up makes whose own work comes later: tiled objects.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "area/AreaObject.h"

class CGameArea;

// Each keeps its area-file record as read, so that the writer can put it
// back and the kind's own work can read its fields when it arrives. Create
// registers the object and adds it to the area (layer 1 at the record's
// point); null when the registry refuses it. Catching up on time keeps
// them (true: registered by name).
template <uint8_t Type, size_t Size>
class CAreaRecordObject : public CAreaObject {
 public:
  static constexpr size_t kRecordSize = Size;
  explicit CAreaRecordObject(const uint8_t* record) : CAreaObject(Type) {
    for (size_t i = 0; i < Size; ++i) m_record[i] = record[i];
  }
  bool AdvanceTime(uint32_t ticks) override {
    (void)ticks;
    return true;
  }
  std::array<uint8_t, Size> m_record{};
  std::vector<CPoint> m_vertices;  // tiled objects: their vertex list
};

// Tiled object (0x51, 104 bytes), with the area file's vertex table.
using CAreaPolygonObject = CAreaRecordObject<0x51, 104>;

namespace vortan {
// Registers the object and places it at `pos` in layer `layer`; deletes it
// and answers null when it cannot be registered.
CAreaObject* RegisterAndPlace(CAreaObject* object, CGameArea* area, const CPoint& pos, uint8_t layer);
}  // namespace vortan
