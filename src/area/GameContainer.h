// CGameContainer: a chest, body, bag or ground pile of an area; its 192-byte area-file record, items, drawing, clicks and trap.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ai/ScriptedObject.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "render/image/CVidCell.h"
#include "rules/records/CItemInstance.h"

class CActiveEffect;
struct AreaEntrant;

// The container record of the area file, field by field. Names keep their
// raw bytes (files do not terminate 32-byte names); the box is inclusive.
struct ContainerRecord {
  static constexpr size_t kSize = 192;
  static constexpr size_t kName = 0x00, kX = 0x20, kY = 0x22, kType = 0x24, kLockDifficulty = 0x26, kFlags = 0x28,
                          kTrapDetect = 0x2C, kTrapRemove = 0x2E, kTrapped = 0x30, kDetected = 0x32, kLaunchX = 0x34,
                          kLaunchY = 0x36, kBox = 0x38, kFirstItem = 0x40, kItemCount = 0x44, kScript = 0x48,
                          kFirstVertex = 0x50, kVertexCount = 0x54, kValue56 = 0x56, kText58 = 0x58, kKey = 0x78,
                          kValue80 = 0x80, kValue84 = 0x84, kZero = 0x88;
  static_assert(kName + 32 == kX && kX + 2 == kY && kY + 2 == kType && kType + 2 == kLockDifficulty &&
                kLockDifficulty + 2 == kFlags && kFlags + 4 == kTrapDetect);
  static_assert(kTrapDetect + 2 == kTrapRemove && kTrapRemove + 2 == kTrapped && kTrapped + 2 == kDetected &&
                kDetected + 2 == kLaunchX && kLaunchX + 2 == kLaunchY && kLaunchY + 2 == kBox && kBox + 8 == kFirstItem);
  static_assert(kFirstItem + 4 == kItemCount && kItemCount + 4 == kScript && kScript + 8 == kFirstVertex &&
                kFirstVertex + 4 == kVertexCount && kVertexCount + 2 == kValue56 && kValue56 + 2 == kText58);
  static_assert(kText58 + 32 == kKey && kKey + 8 == kValue80 && kValue80 + 4 == kValue84 && kValue84 + 4 == kZero &&
                kZero + 56 == kSize);

  uint8_t name[32] = {};
  uint16_t x = 0, y = 0, type = 0, lockDifficulty = 0;
  uint32_t flags = 0;
  uint16_t trapDetect = 0, trapRemove = 0, trapped = 0, detected = 0, launchX = 0, launchY = 0;
  uint16_t box[4] = {};  // left, top, right, bottom (inclusive)
  uint32_t firstItem = 0, itemCount = 0;
  uint8_t script[8] = {};
  uint32_t firstVertex = 0;
  uint16_t vertexCount = 0;
  uint16_t value56 = 0;
  uint8_t text58[32] = {};
  uint8_t key[8] = {};
  uint32_t value80 = 0, value84 = 0;

  // False (record untouched) when fewer than 192 bytes are given.
  bool Read(std::span<const uint8_t> bytes);
  std::array<uint8_t, kSize> Write() const;
};

// A container of an area: an outline the player clicks, a list of items,
// an optional lock and trap; or a ground pile, which holds what was dropped
// on the ground and shows the icons of its first three items. Its type
// byte is 0x11 and it lives in layer 1; it belongs to its area alone (it
// leaves the registry and is deleted when it leaves the area).
class CGameContainer : public CScriptedObject {
 public:
  static constexpr uint16_t kGroundPile = 4;
  static constexpr uint32_t kFlagLocked = 0x1, kFlagTrapResets = 0x8, kFlagDisabled = 0x20, kFlagNoDecay = 0x40;
  static constexpr size_t kRecordSize = ContainerRecord::kSize;
  static constexpr size_t kItemRecordSize = ItemFileRecord::kSize;
  static constexpr size_t kRecX = ContainerRecord::kX, kRecY = ContainerRecord::kY, kRecType = ContainerRecord::kType,
                          kRecLaunchX = ContainerRecord::kLaunchX, kRecLaunchY = ContainerRecord::kLaunchY,
                          kRecLeft = ContainerRecord::kBox, kRecTop = ContainerRecord::kBox + 2,
                          kRecRight = ContainerRecord::kBox + 4, kRecBottom = ContainerRecord::kBox + 6,
                          kRecFirstItem = ContainerRecord::kFirstItem, kRecItemCount = ContainerRecord::kItemCount,
                          kRecFirstVertex = ContainerRecord::kFirstVertex,
                          kRecVertexCount = ContainerRecord::kVertexCount;
  static constexpr int16_t kHighlightTicks = 400;
  static constexpr uint32_t kGoldStack = 50000;
  static constexpr uint32_t kNotLockedText = 0xF0008E, kUnlockFailText = 0xF0008F, kTrapFoundText = 0xF000BE,
                            kTrapPauseText = 0xF0000B;
  static constexpr uint16_t kTriggerOpened = 0x52, kTriggerTrapFound = 0x54, kTriggerClicked = 0x70;
  // Outline colours (red in the low byte).
  static constexpr uint32_t kOutlineColour = 0xFFFF00, kTargetColour = 0x00FF00, kTrapColour = 0x0000FF;
  using ItemRecord = std::array<uint8_t, kItemRecordSize>;
  using ItemList = std::vector<std::unique_ptr<CItemInstance>>;

  CGameContainer() : CScriptedObject(kTypeContainer) {}
  ~CGameContainer() override;

  // --- The record and the marshalled form.
  ContainerRecord MakeRecord() const;
  // The record with its first-index fields 0, then block 0 the items (only
  // the non-empty entries) and block 1 the outline.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  // The form sent to the other players when the container is registered in
  // a session: area name, counts, record (first indices and values 0x80 and
  // 0x84 zero), outline, items. False, with a log line and nothing built,
  // when the outline or the items are more than the u16 counts can hold.
  bool Marshal(std::vector<uint8_t>& out) const;
  uint8_t* BuildAnnouncement(uint32_t& size) const override;
  // A ground-pile record of this container: block 0 the container record,
  // block 1 the item records, block 2 the outline. The caller owns it
  // (free each block with delete[]).
  AreaEntrant* BuildGroundPileRecord() const;
  // Takes the record's items out of the container (the first ones, as many
  // as the record counts).
  void EmptyOfRecord(const AreaEntrant& record);
  // A new container on the area from a ground-pile record, standing at the
  // record's point; null when it cannot be registered.
  static CGameContainer* CreateFromRecord(CGameArea* area, const AreaEntrant& record);

  // --- Items (an index counts every entry, empty ones included).
  CItemInstance* GetItem(int16_t index);
  int16_t FindItemByResRef(const CResRef& name) const;
  int16_t CountItemsByResRef(const CResRef& name) const;
  int32_t GetItemCount() const;
  bool HasItemOfType(uint16_t type) const;
  bool HasItemWithFlags(uint32_t mask, uint32_t skipFlagged) const;
  // With send 0 the item is appended and the container marked changed;
  // otherwise a set-item message carries a copy and the item is deleted.
  // Takes ownership either way.
  bool AddItem(CItemInstance* item, int32_t flag, int32_t slot, uint32_t send);
  // The pile moves' form: the item made from its saved record.
  void AddItem(const ItemRecord& item, int32_t count, int32_t limit, int32_t flag);
  // Puts the item at the index (appends past the end); takes ownership.
  void SetItem(int16_t index, CItemInstance* item);
  int32_t TakeGold();
  void SpawnGoldItem(int32_t amount);
  void UpdateGroundIcon();
  // Drops the emptied entries, recomputes the icons, tells the screen.
  void CompactItems();

  // --- State and trap.
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void SetTrapped(uint16_t trapped) { m_trap[2] = trapped; }
  void SetTrapDetected(uint16_t detected) { m_trap[3] = detected; }
  void SetHighlightTimer(int16_t value);
  void FireTrap(const CScriptObjectSpec& opener);
  bool IsLocked() const { return (m_flags & kFlagLocked) != 0; }
  bool IsTrapDetected() const { return m_trap[2] != 0 && m_trap[3] != 0; }
  // The box, right and bottom exclusive.
  void GetBox(int32_t out[4]) const {
    out[0] = m_bounds.left, out[1] = m_bounds.top, out[2] = m_bounds.right, out[3] = m_bounds.bottom;
  }
  bool GetBoundingRect(CRect& out) const override {
    out = m_bounds;
    return true;
  }
  const CPoint* GetOutline() const { return m_outline.empty() ? nullptr : m_outline.data(); }
  uint16_t GetOutlineCount() const { return uint16_t(std::min<size_t>(m_outline.size(), 0xFFFF)); }

  // --- Area object operations.
  bool IsOver(const CPoint& p) const override;
  void OnLeftButtonClick(const CPoint& point) override;
  void SetCursor(int32_t hoverTime) override;
  void Render(CGameArea* area, void* target) override;
  void DebugDump(const CString& text, uint8_t show) override;
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  // The container leaves the registry and deletes itself with its area.
  void RemoveFromArea() override;
  void Update() override;
  bool AdvanceTime(uint32_t ticks) override;
  // Takes ownership: the effect is deleted when handled.
  void AddEffect(CActiveEffect* effect, int nesting = 0);
  void TakeEffect(CActiveEffect* effect, uint8_t, bool, bool) override { AddEffect(effect); }

  uint16_t m_containerType = 0;
  uint8_t m_bDeleteRequested = 0;  // set by the ground-pile clean-up; the container's upkeep removes it
  uint32_t m_flags = 0;
  CString m_scriptName;
  uint8_t m_name[32] = {};
  CRect m_bounds;
  CPoint m_location{0, 0};  // where creatures walk to open it (the position of non-piles)
  CPoint m_launch{0, 0};
  ItemList m_items;  // an entry may be empty
  std::vector<CPoint> m_outline;
  CVidCell m_groundIcons[3];
  uint8_t m_nGroundIcons = 0;
  int16_t m_nHighlightCountdown = 0;
  uint8_t m_bDelete = 0;
  uint32_t m_bNew = 0;
  uint32_t m_bRebuild = 0;
  uint32_t m_bItemsChanged = 0;
  uint16_t m_nLockDifficulty = 0;
  CResRef m_keyItem;
  CResRef m_trapScript;
  uint32_t m_nLockpickString = 0xFFFFFFFF;  // value 0x84
  uint16_t m_trap[4] = {};  // detection and removal difficulty, trapped, detected
  uint16_t m_value56 = 0;
  uint8_t m_text58[32] = {};
  uint32_t m_value80 = 0;
};
