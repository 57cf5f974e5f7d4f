// CGameTrigger: a trigger region of an area (proximity, info, travel): its 196-byte record, proximity test, clicks, effects, dump and writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ai/ScriptedObject.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CActiveEffect;
class CGameArea;

// The region record of the area file, field by field; names keep their raw
// bytes.
struct RegionRecord {
  static constexpr size_t kSize = 196;
  static constexpr size_t kName = 0x00, kType = 0x20, kBox = 0x22, kVertexCount = 0x2A, kFirstVertex = 0x2C,
                          kZero30 = 0x30, kCursor = 0x34, kDestArea = 0x38, kEntryName = 0x40, kFlags = 0x60,
                          kInfoText = 0x64, kTrapDetect = 0x68, kTrapRemove = 0x6A, kTrapped = 0x6C,
                          kDetected = 0x6E, kLaunchX = 0x70, kLaunchY = 0x72, kKey = 0x74, kScript = 0x7C,
                          kPointX = 0x84, kPointY = 0x86, kZero88 = 0x88;
  static_assert(kName + 32 == kType && kType + 2 == kBox && kBox + 8 == kVertexCount &&
                kVertexCount + 2 == kFirstVertex && kFirstVertex + 4 == kZero30 && kZero30 + 4 == kCursor);
  static_assert(kCursor + 4 == kDestArea && kDestArea + 8 == kEntryName && kEntryName + 32 == kFlags &&
                kFlags + 4 == kInfoText && kInfoText + 4 == kTrapDetect && kTrapDetect + 2 == kTrapRemove);
  static_assert(kTrapRemove + 2 == kTrapped && kTrapped + 2 == kDetected && kDetected + 2 == kLaunchX &&
                kLaunchX + 2 == kLaunchY && kLaunchY + 2 == kKey && kKey + 8 == kScript && kScript + 8 == kPointX &&
                kPointX + 2 == kPointY && kPointY + 2 == kZero88 && kZero88 + 60 == kSize);

  uint8_t name[32] = {};
  uint16_t type = 0;
  uint16_t box[4] = {};  // left, top, right, bottom (inclusive)
  uint16_t vertexCount = 0;
  uint32_t firstVertex = 0;
  int32_t cursor = 0;
  uint8_t destArea[8] = {};
  uint8_t entryName[32] = {};
  uint32_t flags = 0;
  uint32_t infoText = 0;
  uint16_t trapDetect = 0, trapRemove = 0, trapped = 0, detected = 0, launchX = 0, launchY = 0;
  uint8_t key[8] = {}, script[8] = {};
  uint16_t pointX = 0, pointY = 0;

  bool Read(std::span<const uint8_t> bytes);
  std::array<uint8_t, kSize> Write() const;
};

// A region of an area: a proximity region (a trap or a script that reacts
// when a creature steps in), an info region (a spot that shows a text) or a
// travel region (an exit to another area). Type byte 0x41; proximity
// regions live in layer 0, the others in layer 1.
class CGameTrigger : public CScriptedObject {
 public:
  static constexpr uint16_t kProximity = 0, kInfo = 1, kTravel = 2;
  static constexpr uint32_t kTrapResets = 0x2, kPartyRequired = 0x4, kTrapFindable = 0x8, kTutorial = 0x20,
                            kAnyCreature = 0x40, kDeactivated = 0x100, kUseAltPoint = 0x400, kClosedByDoor = 0x800,
                            kOutlineOnHover = 0x1000;
  // The travel search's "party only" bit as the area's queries read it.
  static constexpr uint32_t kFlagPartyOnly = 0x200;
  static constexpr uint16_t kTriggerEntered = 0x4C, kTriggerClicked = 0x70, kTriggerSeen = 0x87;

  CGameTrigger() : CScriptedObject(kTypeTrigger) {}
  // A region from its record and the area file's vertex list; a vertex
  // range past the list is empty. Not yet on an area (see Create).
  CGameTrigger(const RegionRecord& record, std::span<const uint8_t> vertices, uint16_t vertexCount);
  // Registered, placed by its type and named in the area's object-name
  // table; null when it cannot be registered.
  static CGameTrigger* Create(CGameArea* area, const RegionRecord& record, std::span<const uint8_t> vertices,
                              uint16_t vertexCount);

  bool IsInactive() const { return (m_triggerFlags & (kDeactivated | kClosedByDoor)) != 0; }
  // A region answers clicks when it has a target and neither flag 0x100
  // nor 0x800.
  bool IsClickable() const { return m_bTargetSet != 0 && !IsInactive(); }

  void Update() override;
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  bool AdvanceTime(uint32_t ticks) override;
  void DebugDump(const CString& text, uint8_t show) override;
  bool IsOver(const CPoint& point) const override;
  void OnLeftButtonClick(const CPoint& point) override;
  void RemoveFromArea() override { RemoveAndDestroy(); }
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override;
  void SetCursor(int32_t hoverTime) override;
  void Render(CGameArea* area, void* target) override;
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  void AddEffect(CActiveEffect* effect, int nesting = 0);
  void TakeEffect(CActiveEffect* effect, uint8_t, bool, bool) override { AddEffect(effect); }
  void GetBox(CRect& out) const { out = m_bounds; }
  bool GetBoundingRect(CRect& out) const override {
    GetBox(out);
    return true;
  }
  // In the box (right and bottom exclusive) and inside the outline, or in
  // the box when there is none.
  virtual bool IsPointInRegion(const CPoint& p) const;
  bool ContainsPoint(const CPoint& p) const { return IsPointInRegion(p); }
  void SetHighlightTimer(int16_t value);
  // Trapped and not disarmed (flag bits 0x100 and 0x800).
  bool IsTrapArmed() const { return m_trapped != 0 && (m_triggerFlags & (0x100 | 0x800)) == 0; }
  RegionRecord MakeRecord() const;

  uint16_t m_triggerType = 0;
  CRect m_bounds{0, 0, 0, 0};
  int32_t m_cursor = 0;
  CResRef m_destArea;
  uint8_t m_destAreaRaw[8] = {};
  CString m_destEntrance;
  uint8_t m_entryName[32] = {};
  uint32_t m_triggerFlags = 0;
  uint32_t m_infoText = 0;
  std::vector<CPoint> m_outline;
  uint16_t m_radius = 0;
  uint8_t m_scriptName[8] = {};
  uint8_t m_name[32] = {};
  uint16_t m_trapDetect = 0, m_trapRemove = 0, m_trapped = 0, m_detected = 0;
  CPoint m_launch{0, 0};
  uint8_t m_key[8] = {};
  int16_t m_highlight = 0;
  CPoint m_altPoint{0, 0};
  uint8_t m_bTargetSet = 0;  // the travel queries' "has a destination"

 private:
  // The proximity test's trap step; mutable state of a const test.
  bool SpringOnEntrants() const;
  bool IsTrapDetected() const { return m_trapped != 0 && m_detected != 0; }
};
