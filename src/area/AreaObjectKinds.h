// The area object kinds the area's own queries read: containers, doors, trigger regions, the overlay renderer.
#pragma once

#include <cstdint>

#include "area/AreaObject.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

// A container or ground pile. This form carries the fields the area's
// queries and updates read; item lists, drawing and the area-file record
// arrive with the containers' own work.
class CGameContainer : public CAreaObject {
 public:
  static constexpr uint16_t kGroundPile = 4;
  static constexpr uint32_t kFlagDisabled = 0x20;
  CGameContainer() : CAreaObject(kTypeContainer) {}
  // Hit test: the bounding box, left and top inclusive.
  bool IsOver(const CPoint& p) const override {
    return p.x >= m_bounds.left && p.x < m_bounds.right && p.y >= m_bounds.top && p.y < m_bounds.bottom;
  }
  // A container leaves the registry and deletes itself with its area.
  void RemoveFromArea() override;
  uint16_t m_containerType = 0;
  uint32_t m_flags = 0;
  CString m_scriptName;
  CRect m_bounds;
};

// A spawn point; like a container it belongs to its area only.
class CAreaSpawnPoint : public CAreaObject {
 public:
  CAreaSpawnPoint() : CAreaObject(kTypeSpawnPoint) {}
  void RemoveFromArea() override;
};

// A door; bit 0 of its flags is the open flag.
class CGameDoor : public CAreaObject {
 public:
  CGameDoor() : CAreaObject(kTypeDoor) {}
  uint32_t m_doorFlags = 0;
};

// A trigger region; type 2 is a travel region with a destination.
class CGameTrigger : public CAreaObject {
 public:
  static constexpr uint16_t kTravel = 2;
  static constexpr uint32_t kFlagPartyOnly = 0x200;
  CGameTrigger() : CAreaObject(kTypeTrigger) {}
  uint16_t m_triggerType = 0;
  uint32_t m_triggerFlags = 0;
  CResRef m_destArea;
  CString m_destEntrance;
};

// The small object at the tail of layers 1 and 2 that draws an overlay for
// every creature listed in it. Drawing arrives with the area's drawing.
class CCreatureOverlayRenderer : public CAreaObject {
 public:
  explicit CCreatureOverlayRenderer(bool upper) : CAreaObject(kTypeOverlayRenderer), m_bUpper(upper) {}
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
