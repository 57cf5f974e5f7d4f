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

// A container or ground pile. This form carries the fields the area's
// queries, updates and pile moves read: its items are kept as their 20-byte
// area-file item records and its outline as points; the item instances,
// drawing and the rest of the area-file record arrive with the containers'
// own work.
class CGameContainer : public CAreaObject {
 public:
  static constexpr uint16_t kGroundPile = 4;
  static constexpr uint32_t kFlagDisabled = 0x20;
  static constexpr size_t kRecordSize = 192;
  static constexpr size_t kItemRecordSize = 20;
  // Offsets in the 192-byte container record of the area file.
  static constexpr size_t kRecX = 0x20, kRecY = 0x22, kRecType = 0x24, kRecLaunchX = 0x34, kRecLaunchY = 0x36,
                          kRecLeft = 0x38, kRecTop = 0x3A, kRecRight = 0x3C, kRecBottom = 0x3E,
                          kRecFirstItem = 0x40, kRecItemCount = 0x44, kRecFirstVertex = 0x50,
                          kRecVertexCount = 0x54;
  using ItemRecord = std::array<uint8_t, kItemRecordSize>;
  CGameContainer() : CAreaObject(kTypeContainer) {}
  // A ground-pile record of this container: block 0 the container record,
  // block 1 the item records, block 2 the outline (i16 x, y pairs). The
  // caller owns it (free each block with delete[]).
  AreaEntrant* BuildGroundPileRecord() const;
  // Takes the record's items out of the container.
  void EmptyOfRecord(const AreaEntrant& record);
  // Adds an item: count and stack limit as the item operations pass them;
  // this form adds the record as one entry.
  void AddItem(const ItemRecord& item, int32_t count, int32_t limit, int32_t flag);
  // A new container on the area from a ground-pile record, registered and
  // placed in layer 1 at its position; null when it cannot be registered.
  static CGameContainer* CreateFromRecord(CGameArea* area, const AreaEntrant& record);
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
  CPoint m_launch{0, 0};
  std::vector<ItemRecord> m_items;
  std::vector<CPoint> m_outline;
  // Construction from the area file, upkeep and time (Containers.h/.cpp).
  void Update() override;
  bool AdvanceTime(uint32_t ticks) override;
  std::array<uint8_t, kRecordSize> m_record{};  // the area-file record as read (pile box filled in)
  int16_t m_nHighlightCountdown = 0;
  uint8_t m_bDelete = 0;
  uint32_t m_bNew = 0;
  uint32_t m_bRebuild = 0;
  uint16_t m_nLockDifficulty = 0;
  CResRef m_keyItem;
  CResRef m_trapScript;
  uint32_t m_nLockpickString = 0xFFFFFFFF;
  uint16_t m_trap[4] = {};  // detection and removal difficulty, trapped, detected
};

// A spawn point; like a container it belongs to its area only.
#include "area/spawning/AreaSpawnPoint.h"

// A door; bit 0 of its flags is the open flag.
class CGameDoor : public CAreaObject {
 public:
  CGameDoor() : CAreaObject(kTypeDoor) {}
  bool IsOpen() const { return (m_doorFlags & 1) != 0; }
  // The outline and bounding rectangle of the state the door is in.
  const CRect& GetBounds() const { return IsOpen() ? m_openBounds : m_closedBounds; }
  const std::vector<CPoint>& GetOutline() const { return IsOpen() ? m_openOutline : m_closedOutline; }
  // Hit test by the current state's outline (points on an edge are inside).
  bool IsOver(const CPoint& p) const override;
  uint32_t m_doorFlags = 0;
  CRect m_openBounds{0, 0, 0, 0};
  CRect m_closedBounds{0, 0, 0, 0};
  std::vector<CPoint> m_openOutline;
  std::vector<CPoint> m_closedOutline;
  // Keeps its place over a jump in time until the door's own time-keeping.
  bool AdvanceTime(uint32_t ticks) override { return (void)ticks, true; }
};

// A trigger region; type 2 is a travel region with a destination.
class CGameTrigger : public CAreaObject {
 public:
  static constexpr uint16_t kTravel = 2;
  static constexpr uint32_t kFlagPartyOnly = 0x200;
  CGameTrigger() : CAreaObject(kTypeTrigger) {}
  // A region answers clicks when it has a target and neither flag 0x100
  // nor 0x800.
  bool IsClickable() const { return m_bTargetSet != 0 && (m_triggerFlags & 0x900) == 0; }
  // Hit test by the region's outline (points on an edge are inside).
  bool IsOver(const CPoint& p) const override;
  uint16_t m_triggerType = 0;
  uint32_t m_triggerFlags = 0;
  CResRef m_destArea;
  CString m_destEntrance;
  uint8_t m_bTargetSet = 0;
  CRect m_bounds{0, 0, 0, 0};
  std::vector<CPoint> m_outline;
  // Keeps its place over a jump in time until the region's own time-keeping.
  bool AdvanceTime(uint32_t ticks) override { return (void)ticks, true; }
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
