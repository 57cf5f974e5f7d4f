// The area object kinds the area's own queries read: containers, doors, trigger regions, the overlay renderer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "area/AreaObject.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

struct AreaEntrant;

// A container or ground pile (GameContainer.h).
#include "area/GameContainer.h"

// A spawn point; like a container it belongs to its area only.
#include "area/spawning/AreaSpawnPoint.h"

// A door (objects/GameDoor.h).
#include "area/objects/GameDoor.h"

// A trigger region (objects/GameTrigger.h).
#include "area/objects/GameTrigger.h"

// The small object at the tail of layers 1 and 2 that draws an overlay for
// every creature listed in it. Drawing arrives with the area's drawing.
class CCreatureOverlayRenderer : public CAreaObject {
 public:
  explicit CCreatureOverlayRenderer(bool upper) : CAreaObject(kTypeOverlayRenderer), m_bUpper(upper) {}
  // Drawing helpers never stand in the way of a rest or a save.
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = 0xFFFFFFFF;
    return true;
  }
  bool m_bUpper;
  vortan::detail::ListCore<int32_t> m_creatures{10};
};

// A projectile (type 0x50), visual effect (0x60) or area burst (0x70) as
// the area's removal of listed effects sees it: its projectile number.
// The projectile kinds implement this.
class IAreaProjectile {
 public:
  static constexpr uint8_t kTypeProjectile = 0x50;
  static constexpr uint8_t kTypeAreaBurst = 0x70;
  virtual ~IAreaProjectile() = default;
  virtual int32_t GetProjectileNumber() const = 0;
};
