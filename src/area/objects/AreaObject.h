// CAreaObject: the base of every object placed on an area, its kind codes, frame scheduling, placement, clicks and cursors.
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CGameArea;
struct CAreaRecordBlocks;

// Base of every object that lives in the game world. The registry asks it
// for its type byte and hands it back its identity with the instance ID
// written in; in a session it also records the owner and the remote ID.
// The area keeps it in one of its four draw layers by ID; the object
// remembers its layer (draw-list kind) and its node there. The virtual
// operations are the kinds' hooks; their order carries no meaning.
class CAreaObject {
 public:
  // Kind codes (type bytes). Bit 0x01 marks the kinds that run scripts;
  // 0x01 alone is only a search key meaning "any scripted kind".
  static constexpr uint8_t kTypeNone = 0x00;
  static constexpr uint8_t kTypeAnyScripted = 0x01;
  static constexpr uint8_t kTypeAmbientSound = 0x10;
  static constexpr uint8_t kTypeContainer = 0x11;
  static constexpr uint8_t kTypeSpawnPoint = 0x20;
  static constexpr uint8_t kTypeDoor = 0x21;
  static constexpr uint8_t kTypeAnimation = 0x30;
  static constexpr uint8_t kTypeCreature = 0x31;
  static constexpr uint8_t kTypeOverlayRenderer = 0x40;
  static constexpr uint8_t kTypeTrigger = 0x41;
  static constexpr uint8_t kTypeProjectile = 0x50;
  static constexpr uint8_t kTypeTiledObject = 0x51;
  static constexpr uint8_t kTypePolygon = 0x51;
  static constexpr uint8_t kTypeVisualEffect = 0x60;
  static constexpr uint8_t kTypeAreaScriptRunner = 0x61;
  static constexpr uint8_t kTypeAreaBurst = 0x70;
  static constexpr uint8_t kTypeGameScriptRunner = 0x71;
  static bool IsScriptedKind(uint8_t type) { return (type & 0x01) != 0; }

  // The refusal an object gives when it does not say otherwise: "you cannot
  // save now".
  static constexpr uint32_t kCannotSaveStrref = 0xF00378;
  // Update masks in use.
  static constexpr uint32_t kEveryFrame = 0x00, kEverySecondFrame = 0x01, kEveryFourthFrame = 0x03,
                            kEveryThirtySecondFrame = 0x1F;

  CAreaObject() = default;
  explicit CAreaObject(uint8_t type) : m_objectType(type) {}
  // Takes a registered object off its area first (the base removal,
  // whatever a kind made of RemoveFromArea).
  virtual ~CAreaObject();
  CAreaObject(const CAreaObject&) = default;
  CAreaObject& operator=(const CAreaObject&) = default;

  virtual uint8_t GetObjectType() const { return m_objectType; }
  // Places the object: only when it is in no area and has no layer node.
  virtual void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind);
  virtual void Update() {}
  virtual const CScriptObjectSpec& GetObjectSpec() const { return m_objectSpec; }
  virtual int32_t GetLinkedObjectId() const { return -1; }
  virtual CPoint GetPosition() const { return m_pos; }
  virtual POSITION GetDrawListPos() const { return m_drawListPos; }
  virtual uint8_t GetDrawListKind() const { return m_drawListKind; }
  virtual void SetDrawListKind(uint8_t kind) { m_drawListKind = kind; }
  // Whether the game may be saved (or the party rest) with this object on
  // an area; a refusal writes its strref. The base refuses.
  virtual bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles);
  bool CanRestOrSave(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
    return CanSaveGame(outStrref, forRest, checkBattles);
  }
  // Catches up on a jump of game time; true while the object keeps its
  // place. The base has no time-keeping of its own: it leaves its area.
  virtual bool AdvanceTime(uint32_t ticks);
  virtual void DebugDump(const CString& text, uint8_t show) { (void)text, (void)show; }
  virtual bool IsOver(const CPoint& point) const {
    (void)point;
    return false;
  }
  // Drag selection: never takes the base.
  virtual bool IsInRect(const CRect& rect) const {
    (void)rect;
    return false;
  }
  virtual bool IsInArea() const { return m_pArea != nullptr && m_pos.x >= 0 && m_pos.y >= 0; }
  // A click the kind does not handle acts on the ground under the object.
  virtual void OnLeftButtonClick(const CPoint& point);
  virtual void OnRightButtonClick(const CPoint& point);
  // Takes the object out of its area's lists (when it has a node there).
  virtual void RemoveFromArea();
  virtual void Render(CGameArea* area, void* target) { (void)area, (void)target; }
  // The base turn rule: never while time stands still, otherwise on the
  // frames whose low bits (under the update mask) equal the ID's.
  virtual bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
    if (!timeRunning) return false;
    return (frameCounter & m_updateMask) == (static_cast<uint32_t>(m_id) & m_updateMask);
  }
  // The flag is the creature's allegiance switch; the base ignores it.
  virtual void SetObjectSpec(const CScriptObjectSpec& spec, int32_t flag = 0) {
    (void)flag;
    m_objectSpec = spec;
  }
  // The pointer rests over the object: the cursor of the input mode.
  virtual void SetCursor(int32_t hoverTime);
  // An operation every kind keeps empty; nothing calls it.
  virtual void Unused(int32_t a, int32_t b, int32_t c) { (void)a, (void)b, (void)c; }
  virtual void SetDrawListPos(POSITION pos) { m_drawListPos = pos; }
  // The announcement data a container sends when it is registered in a
  // session: a block the caller frees with delete[], and its size. Only
  // containers have one; the area subsystem fills it in.
  virtual uint8_t* BuildAnnouncement(uint32_t& size) const {
    size = 0;
    return nullptr;
  }
  // Fills the object's record of the area file (and its data blocks) for
  // the area's writer; false writes nothing for the object. Kinds that are
  // saved with their area override it.
  virtual bool WriteAreaRecord(CAreaRecordBlocks& out) {
    (void)out;
    return false;
  }

  // Outside a session every object is controlled here.
  bool IsControlledHere() const;
  // The removal of the kinds that belong to their area alone: the base
  // removal, then out of the registry and, when that worked, deleted. The
  // caller must not touch the object afterwards.
  void RemoveAndDestroy();
  void RemoveFromAreaAndDelete() { RemoveAndDestroy(); }

  uint8_t m_objectType = kTypeNone;
  int32_t m_id = -1;
  int32_t m_remotePlayerId = 0;  // the player that owns the object in a session
  int32_t m_remoteObjectId = -1;
  // While non-zero the object's owner-broadcast messages (categories 2 and
  // 3) are applied here but not broadcast.
  uint8_t m_bBroadcastHold = 0;
  // Every object starts with the identity of a plain area object (the
  // bytes of CScriptObjectSpec::AREA_OBJECT, written out so that no static
  // order matters), which patterns for creatures leave alone; creatures
  // answer with an identity of their own.
  CScriptObjectSpec m_objectSpec{127, 255, 255, 255, 255, 255, 255, INT32_MIN};
  CPoint m_pos{-1, -1};
  int32_t m_posZ = 0;
  CGameArea* m_pArea = nullptr;
  POSITION m_drawListPos = nullptr;  // null while only queued
  uint8_t m_drawListKind = 0;
  uint32_t m_updateMask = kEverySecondFrame;
  // Creatures' counter (their reveal countdown); nothing of the base reads it.
  int16_t m_revealCountdown = 0;
  int16_t& CreatureCounter() { return m_revealCountdown; }
  uint8_t m_nFrameStep = 0;  // creatures count their frame steps here
};
