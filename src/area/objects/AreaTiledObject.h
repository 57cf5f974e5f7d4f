// CAreaTiledObject: a door-like object of the area file that switches search-map cells and one tile-layout door's tiles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ai/ScriptedObject.h"
#include "area/objects/WedDoorTileState.h"
#include "framework/core/Geometry.h"

class CGameArea;

// The tiled-object record of the area file; the tail is carried as read.
struct TiledObjectRecord {
  static constexpr size_t kSize = 104;
  static constexpr size_t kName = 0x00, kTileName = 0x20, kFlags = 0x28, kFirstA = 0x2C, kCountA = 0x30,
                          kCountB = 0x32, kFirstB = 0x34, kTail = 0x38;
  static_assert(kName + 32 == kTileName && kTileName + 8 == kFlags && kFlags + 4 == kFirstA &&
                kFirstA + 4 == kCountA && kCountA + 2 == kCountB && kCountB + 2 == kFirstB &&
                kFirstB + 4 == kTail && kTail + 48 == kSize);
  uint8_t name[32] = {};
  uint8_t tileName[8] = {};
  uint32_t flags = 0;
  uint32_t firstA = 0, firstB = 0;
  uint16_t countA = 0, countB = 0;
  uint8_t tail[48] = {};
  bool Read(std::span<const uint8_t> bytes);
  std::array<uint8_t, kSize> Write() const;
};

// An object that switches between open and closed: each state blocks its
// own search-map cells (list A while open, list B while closed) and shows
// the matching tiles of one tile-layout door. Scripts toggle it and find it
// by name. Type byte 0x51, layer 0.
class CAreaTiledObject : public CScriptedObject {
 public:
  static constexpr uint32_t kClosed = 0x1, kMovementMark = 0x2;
  CAreaTiledObject() : CScriptedObject(kTypeTiledObject) {}
  CAreaTiledObject(const TiledObjectRecord& record, std::span<const uint8_t> vertices, uint16_t vertexCount);
  // Bound to the area's tile layout, cells marked, registered, placed at
  // (0, 0) and its name set as an area variable; null when unregistered.
  static CAreaTiledObject* Create(CGameArea* area, const TiledObjectRecord& record, std::span<const uint8_t> vertices,
                                  uint16_t vertexCount);
  ~CAreaTiledObject() override;
  bool IsClosed() const { return (m_flags & kClosed) != 0; }
  // Switches the state: the flag, the tile state's wanted state and cells.
  void Toggle();
  void ToggleState() { Toggle(); }
  void RemoveFromArea() override;
  // Nothing of a tiled object changes with time: it stays in its area
  // (the base object's catch-up would take it out).
  bool AdvanceTime(uint32_t) override { return true; }
  // The area's tile layout after a reload or the day/night swap.
  void BindToTileLayout(const void* wed);
  // The record as the area keeps it now: the current state in the closed
  // flag, the counts of both cell lists (their first indices are the
  // area writer's to place).
  TiledObjectRecord MakeRecord() const;
  // The record for the area file, with list A then list B as its blocks:
  // a tiled object lives as long as its area, so every save keeps it.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;

  uint8_t m_tileName[8] = {};
  uint32_t m_flags = 0;
  std::vector<CPoint> m_cellsA, m_cellsB;
  CWedDoorTileState m_tileState;
  uint8_t m_name[32] = {};
  uint8_t m_tail[48] = {};

 private:
  void Mark(const std::vector<CPoint>& cells, bool mark);
};
