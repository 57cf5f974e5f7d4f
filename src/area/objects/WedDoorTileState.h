// CWedDoorTileState: the link between a door (or a tiled object) and its door entry in the area's tile layout.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"

class CWedResource;

// One door's (or tiled object's) entry in the tile layout: the entry found by
// name, the state its owner wants (1 open, 2 closed) and the state last put
// on the tiles and wall polygons. The owner changes the wanted state; the
// area's drawing calls Apply before the tiles, so an unchanged door costs
// one comparison. Every read and write of the layout's bytes is checked
// against their size first: an entry, tile cell or polygon range outside
// the bytes changes nothing.
class CWedDoorTileState {
 public:
  static constexpr uint16_t kNoDoor = 0xFFFF;
  static constexpr uint16_t kOpen = 1, kClosed = 2;
  static constexpr uint32_t kDoorEntrySize = 26, kTileMapEntrySize = 10, kPolygonSize = 18, kOverlaySize = 24;
  static constexpr uint8_t kPolygonInactive = 0x02;

  // Binds to the layout, finds the entry named `name` and sets the polygons
  // of both sets so that the first Apply puts the wanted state on.
  void Init(CWedResource* wed, const CResRef& name, POSITION listPos, uint16_t wanted);
  // The same over raw layout bytes (tests and fuzzing; no resource).
  void Init(uint8_t* data, uint32_t size, const CResRef& name, POSITION listPos, uint16_t wanted);
  // After the layout was loaded again (or swapped for its night form).
  void Rebind(CWedResource* wed);
  void Rebind(uint8_t* data, uint32_t size);
  // Puts the wanted state on the tiles and polygons when it differs from
  // the applied one; `swap(oldTile, newTile)` is the viewport's tile swap.
  void ApplyWith(const std::function<void(int32_t, int32_t)>& swap);
  // The viewport's form: any object with SwapTile(old, new) (CMeridian).
  template <class Viewport>
  void Apply(Viewport* viewport) {
    if (m_wanted == m_applied || m_doorIndex == kNoDoor) return;
    ApplyWith([viewport](int32_t a, int32_t b) {
      if (viewport != nullptr) viewport->SwapTile(a, b);
    });
  }
  void SetOpenPolygonsActive(uint16_t door, uint8_t active) { SetPolygonsActive(door, 14, 18, active); }
  void SetClosedPolygonsActive(uint16_t door, uint8_t active) { SetPolygonsActive(door, 16, 22, active); }

  uint16_t m_doorIndex = kNoDoor;
  CWedResource* m_pWed = nullptr;
  uint16_t m_wanted = kClosed;
  uint16_t m_applied = kOpen;
  POSITION m_listPos = nullptr;
  CResRef m_name;

 private:
  void Bytes(uint8_t*& data, uint32_t& size) const;
  uint16_t FindDoor() const;
  void SetPolygonsActive(uint16_t door, uint32_t countAt, uint32_t offsetAt, uint8_t active);
  void SetPolygonsFor(uint16_t state);
  uint8_t* m_data = nullptr;  // raw bytes when no resource is bound
  uint32_t m_size = 0;
};
