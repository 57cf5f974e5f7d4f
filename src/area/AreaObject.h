// CAreaObject: the base of every object placed on an area.
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CGameArea;

// Base of every object that lives in the game world. The registry asks it
// for its type byte and hands it back its identity with the instance ID
// written in; in a session it also records the owner and the remote ID.
// The area keeps it in one of its four draw layers by ID; the object
// remembers its layer (draw-list kind) and its node there.
class CAreaObject {
 public:
  // Type bytes the game state and the area test for.
  static constexpr uint8_t kTypeNone = 0x00;
  static constexpr uint8_t kTypeAmbientSound = 0x10;
  static constexpr uint8_t kTypeContainer = 0x11;
  static constexpr uint8_t kTypeSpawnPoint = 0x20;
  static constexpr uint8_t kTypeDoor = 0x21;
  static constexpr uint8_t kTypeAnimation = 0x30;
  static constexpr uint8_t kTypeCreature = 0x31;
  static constexpr uint8_t kTypeOverlayRenderer = 0x40;
  static constexpr uint8_t kTypeTrigger = 0x41;
  static constexpr uint8_t kTypePolygon = 0x51;
  static constexpr uint8_t kTypeVisualEffect = 0x60;

  CAreaObject() = default;
  explicit CAreaObject(uint8_t type) : m_objectType(type) {}
  virtual ~CAreaObject() = default;
  CAreaObject(const CAreaObject&) = default;
  CAreaObject& operator=(const CAreaObject&) = default;

  virtual uint8_t GetObjectType() const { return m_objectType; }
  // Places the object: only when it is in no area and has no layer node.
  virtual void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind);
  virtual void Update() {}
  // Catches up on game time; true while the object stays registered.
  virtual bool AdvanceTime(uint32_t ticks) {
    (void)ticks;
    return true;
  }
  // Outside a session every object is controlled here.
  bool IsControlledHere() const;
  virtual const CScriptObjectSpec& GetObjectSpec() const { return m_objectSpec; }
  virtual int32_t GetLinkedObjectId() const { return -1; }
  virtual CPoint GetPosition() const { return m_pos; }
  virtual POSITION GetDrawListPos() const { return m_drawListPos; }
  virtual uint8_t GetDrawListKind() const { return m_drawListKind; }
  virtual void SetDrawListKind(uint8_t kind) { m_drawListKind = kind; }
  virtual bool IsOver(const CPoint& point) const {
    (void)point;
    return false;
  }
  // Takes the object out of its area's lists (when it has a node there).
  virtual void RemoveFromArea();
  // The base turn rule: never while time stands still, otherwise on the
  // frames whose low bits (under the update mask) equal the ID's.
  virtual bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
    if (!timeRunning) return false;
    return (frameCounter & m_updateMask) == (static_cast<uint32_t>(m_id) & m_updateMask);
  }
  // The flag is the creature's allegiance switch; the base ignores it.
  virtual void SetObjectSpec(const CScriptObjectSpec& spec, int32_t flag) {
    (void)flag;
    m_objectSpec = spec;
  }
  virtual void SetCursor(int32_t hoverTime) { (void)hoverTime; }
  virtual void SetDrawListPos(POSITION pos) { m_drawListPos = pos; }
  // The announcement data a container sends when it is registered in a
  // session: a block the caller frees with delete[], and its size. Only
  // containers have one; the area subsystem fills it in.
  virtual uint8_t* BuildAnnouncement(uint32_t& size) const {
    size = 0;
    return nullptr;
  }

  uint8_t m_objectType = kTypeNone;
  int32_t m_id = -1;
  int32_t m_remotePlayerId = 0;  // the player that owns the object in a session
  int32_t m_remoteObjectId = -1;
  CScriptObjectSpec m_objectSpec;
  CPoint m_pos{-1, -1};
  int32_t m_posZ = 0;
  CGameArea* m_pArea = nullptr;
  POSITION m_drawListPos = nullptr;  // null while only queued
  uint8_t m_drawListKind = 0;
  uint32_t m_updateMask = 1;
  uint16_t m_revealCountdown = 0;
};
