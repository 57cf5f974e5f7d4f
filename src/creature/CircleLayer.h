// CCircleLayer: the area object (type 0x40) that draws the selection circles or the health bars of the creatures listed in it.
#pragma once

#include <cstdint>

#include "area/objects/AreaObject.h"
#include "framework/core/Containers.h"

// Every area holds two: the lower one (draw list of upright creatures)
// draws each listed creature's selection circle, the upper one (list of
// lying creatures) their health bars. Both stand at (-1, -1), so the y sort
// puts each before every other object of its list. The list holds object
// IDs; a creature that is gone is skipped.
class CCircleLayer : public CAreaObject {
 public:
  explicit CCircleLayer(bool upper = false) : CAreaObject(kTypeOverlayRenderer), m_bUpper(upper) {}
  ~CCircleLayer() override;
  // Registers the layer and, when that worked, places it like any object.
  void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override;
  // Leaves the draw list and the area's pointer to it, unregisters and, once
  // unregistered, deletes itself: nothing of it may be touched afterwards.
  void RemoveFromArea() override;
  void Render(CGameArea* area, void* target) override;
  // Drawing helpers never stand in the way of a rest or a save.
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = 0xFFFFFFFF;
    return true;
  }

  bool m_bUpper;
  vortan::detail::ListCore<int32_t> m_creatures{10};
};
