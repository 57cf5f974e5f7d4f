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
  // The container record with its items and outline (AreaKindRecords.cpp).
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  uint16_t m_containerType = 0;
  uint8_t m_bDeleteRequested = 0;  // set by the ground-pile clean-up; the container's upkeep removes it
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

// A door (objects/GameDoor.h).
#include "area/objects/GameDoor.h"

// A trigger region (objects/GameTrigger.h).
#include "area/objects/GameTrigger.h"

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
