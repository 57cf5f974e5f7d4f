// CGameDoor: a door of an area (its 200-byte area-file record, outlines, blocked cells, tile state, opening and closing, clicks, effects).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ai/ScriptedObject.h"
#include "area/objects/WedDoorTileState.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CActiveEffect;
class CGameArea;
class CWedResource;

// The door record of the area file, field by field. Names and resource
// names keep their raw bytes (files do not terminate 32-byte names).
struct DoorRecord {
  static constexpr size_t kSize = 200;
  static constexpr size_t kName = 0x00, kDoorId = 0x20, kFlags = 0x28, kOpenFirst = 0x2C, kOpenCount = 0x30,
                          kClosedCount = 0x32, kClosedFirst = 0x34, kOpenBox = 0x38, kClosedBox = 0x40,
                          kOpenCellsFirst = 0x48, kOpenCellsCount = 0x4C, kClosedCellsCount = 0x4E,
                          kClosedCellsFirst = 0x50, kValue54 = 0x54, kValue56 = 0x56, kOpenSound = 0x58,
                          kCloseSound = 0x60, kCursor = 0x68, kTrapDetect = 0x6C, kTrapRemove = 0x6E,
                          kTrapped = 0x70, kDetected = 0x72, kLaunchX = 0x74, kLaunchY = 0x76, kKey = 0x78,
                          kScript = 0x80, kSecretDifficulty = 0x88, kLockDifficulty = 0x8C, kUsePoints = 0x90,
                          kUnlockText = 0x98, kTriggerName = 0x9C, kZero = 0xBC;
  static_assert(kName + 32 == kDoorId && kDoorId + 8 == kFlags && kFlags + 4 == kOpenFirst);
  static_assert(kOpenFirst + 4 == kOpenCount && kOpenCount + 2 == kClosedCount && kClosedCount + 2 == kClosedFirst &&
                kClosedFirst + 4 == kOpenBox && kOpenBox + 8 == kClosedBox && kClosedBox + 8 == kOpenCellsFirst);
  static_assert(kOpenCellsFirst + 4 == kOpenCellsCount && kOpenCellsCount + 2 == kClosedCellsCount &&
                kClosedCellsCount + 2 == kClosedCellsFirst && kClosedCellsFirst + 4 == kValue54 &&
                kValue54 + 2 == kValue56 && kValue56 + 2 == kOpenSound);
  static_assert(kOpenSound + 8 == kCloseSound && kCloseSound + 8 == kCursor && kCursor + 4 == kTrapDetect &&
                kTrapDetect + 2 == kTrapRemove && kTrapRemove + 2 == kTrapped && kTrapped + 2 == kDetected &&
                kDetected + 2 == kLaunchX && kLaunchX + 2 == kLaunchY && kLaunchY + 2 == kKey);
  static_assert(kKey + 8 == kScript && kScript + 8 == kSecretDifficulty && kSecretDifficulty + 4 == kLockDifficulty &&
                kLockDifficulty + 4 == kUsePoints && kUsePoints + 8 == kUnlockText && kUnlockText + 4 == kTriggerName &&
                kTriggerName + 32 == kZero && kZero + 12 == kSize);

  uint8_t name[32] = {};
  uint8_t doorId[8] = {};
  uint32_t flags = 0;
  uint32_t openFirst = 0, closedFirst = 0, openCellsFirst = 0, closedCellsFirst = 0;
  uint16_t openCount = 0, closedCount = 0, openCellsCount = 0, closedCellsCount = 0;
  uint16_t openBox[4] = {}, closedBox[4] = {};  // left, top, right, bottom (inclusive)
  uint16_t value54 = 0, value56 = 0;
  uint8_t openSound[8] = {}, closeSound[8] = {};
  int32_t cursor = 0;
  uint16_t trapDetect = 0, trapRemove = 0, trapped = 0, detected = 0, launchX = 0, launchY = 0;
  uint8_t key[8] = {}, script[8] = {};
  uint32_t secretDifficulty = 0, lockDifficulty = 0;
  uint16_t usePoints[4] = {};
  uint32_t unlockText = 0;
  uint8_t triggerName[32] = {};

  // False (record untouched) when fewer than 200 bytes are given.
  bool Read(std::span<const uint8_t> bytes);
  std::array<uint8_t, kSize> Write() const;
};

// A door of an area: an outline the player clicks, two use points, the
// search-map cells it blocks in each state and its entry of the tile
// layout, which the area applies when it next draws. Doors come from the
// area file's door records and go back into them when the area is saved.
// It lives in layer 0; its type byte is 0x21.
class CGameDoor : public CScriptedObject {
 public:
  static constexpr uint32_t kOpen = 0x1, kLocked = 0x2, kTrapResets = 0x4, kTrapFindable = 0x8, kSecret = 0x80,
                            kSecretFound = 0x100, kMovementMark = 0x200, kKeyUsedUp = 0x400, kForceClose = 0x800,
                            kBothMarks = 0x1000;
  static constexpr uint32_t kLockedText = 0xF00511, kUnlockFailText = 0xF0008F, kTrapFoundText = 0xF000BE,
                            kTrapPauseText = 0xF0000B;
  static constexpr uint16_t kTriggerOpened = 0x52, kTriggerClosed = 0x53, kTriggerTrapFound = 0x54,
                            kTriggerClicked = 0x70;
  static constexpr int16_t kHighlightTicks = 400;
  // Outline colours (red in the low byte): hovered, targeted, a found trap, highlighted.
  static constexpr uint32_t kHoverColour = 0xFFFF00, kTargetColour = 0x00FF00, kTrapColour = 0x0000FF,
                            kHighlightColour = 0xFF00FF;

  CGameDoor() : CScriptedObject(kTypeDoor) {}
  // A door from its record and the area file's vertex list (4-byte
  // entries). Ranges that reach past the list are emptied first. The door
  // is not yet on an area (see Create).
  CGameDoor(const DoorRecord& record, std::span<const uint8_t> vertices, uint16_t vertexCount);
  ~CGameDoor() override;
  // The whole construction: the door from the record, bound to the area's
  // tile layout and search map, registered and placed on the area, its
  // name in the area's object-name table. Null when it cannot be registered.
  static CGameDoor* Create(CGameArea* area, const DoorRecord& record, std::span<const uint8_t> vertices,
                           uint16_t vertexCount);

  bool IsOpen() const { return (m_doorFlags & kOpen) != 0; }
  bool IsHiddenSecret() const { return (m_doorFlags & (kSecret | kSecretFound)) == kSecret; }
  // The outline and bounding rectangle of the state the door is in.
  const CRect& GetBounds() const { return IsOpen() ? m_openBounds : m_closedBounds; }
  bool GetBoundingRect(CRect& out) const override {
    out = GetBounds();
    return true;
  }
  const std::vector<CPoint>& GetOutline() const { return IsOpen() ? m_openOutline : m_closedOutline; }

  // --- Area object operations.
  void Update() override;
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  bool AdvanceTime(uint32_t ticks) override;
  void DebugDump(const CString& text, uint8_t show) override;
  bool IsOver(const CPoint& point) const override;
  void OnLeftButtonClick(const CPoint& point) override;
  void RemoveFromArea() override;
  void SetCursor(int32_t hoverTime) override;
  void Render(CGameArea* area, void* target) override;
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  // Takes ownership: every effect is deleted when handled.
  void AddEffect(CActiveEffect* effect, int nesting = 0);
  void TakeEffect(CActiveEffect* effect, uint8_t, bool, bool) override { AddEffect(effect); }

  // --- Door operations.
  void SetDoorOpen(const CScriptObjectSpec& opener, uint8_t ignoreLock);
  void SetDoorFlags(uint8_t open, uint32_t flags, uint16_t trapped, uint16_t detected);
  CPoint GetNearestUsePoint(const CPoint& p) const;
  void SetHighlightTimer(int16_t value);
  void UpdateLinkedTrigger(uint8_t closing);
  // The area's tile layout after a reload or the day/night swap.
  void BindToTileLayout(const void* wed);
  // The record as the writer makes it (first-index fields 0) and the four
  // vertex blocks: open outline, closed outline, open cells, closed cells.
  DoorRecord MakeRecord() const;

  // Collinear points dropped as the record's outlines are read.
  static std::vector<CPoint> CompactOutline(const std::vector<CPoint>& points);

  uint8_t m_doorId[8] = {};
  CRect m_openBounds{0, 0, 0, 0};
  CRect m_closedBounds{0, 0, 0, 0};
  int32_t m_cursor = 0;
  uint32_t m_doorFlags = 0;
  std::vector<CPoint> m_openOutline;
  std::vector<CPoint> m_closedOutline;
  std::vector<CPoint> m_openCells;
  std::vector<CPoint> m_closedCells;
  CPoint m_usePoints[2] = {{0, 0}, {0, 0}};
  uint8_t m_scriptName[8] = {};
  CWedDoorTileState m_tileState;
  uint8_t m_name[32] = {};
  uint8_t m_triggerName[32] = {};
  uint16_t m_value54 = 20;
  uint16_t m_value56 = 0;
  uint8_t m_openSound[8] = {};
  uint8_t m_closeSound[8] = {};
  uint16_t m_trapDetect = 0, m_trapRemove = 0, m_trapped = 0, m_detected = 0;
  CPoint m_launch{0, 0};
  uint8_t m_key[8] = {};
  uint32_t m_secretDifficulty = 0, m_lockDifficulty = 0;
  int16_t m_highlight = 0;
  CPoint m_openCentre{0, 0}, m_closedCentre{0, 0};
  uint32_t m_unlockText = 0;
  uint8_t m_bSoundPlaying = 0;  // the door's sound channel is busy (the audio seam answers it)
  const void* m_pTileLayout = nullptr;

 private:
  void MarkCells(bool open, bool mark);
  void MarkCellsOn(CGameArea* area, bool open, bool mark);
  void SwitchState(bool open);
  bool IsTrapDetected() const { return m_trapped != 0 && m_detected != 0; }
};
