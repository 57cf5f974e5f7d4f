// CAreaObject: what the game object and its registry use of an object placed on an area.
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"

// Base of every object that lives in the game world. The registry asks it
// for its type byte and hands it back its identity with the instance ID
// written in; in a session it also records the owner and the remote ID.
// The area subsystem gives it position, layers, drawing and update; until
// then an object is its type byte, its identity and these IDs.
class CAreaObject {
 public:
  // Type bytes the game state tests for.
  static constexpr uint8_t kTypeNone = 0x00;
  static constexpr uint8_t kTypeContainer = 0x11;
  static constexpr uint8_t kTypeCreature = 0x31;
  static constexpr uint8_t kTypeVisualEffect = 0x60;

  CAreaObject() = default;
  explicit CAreaObject(uint8_t type) : m_objectType(type) {}
  virtual ~CAreaObject() = default;
  CAreaObject(const CAreaObject&) = default;
  CAreaObject& operator=(const CAreaObject&) = default;

  virtual uint8_t GetObjectType() const { return m_objectType; }
  virtual const CScriptObjectSpec& GetObjectSpec() const { return m_objectSpec; }
  // The flag is the creature's allegiance switch; the base ignores it.
  virtual void SetObjectSpec(const CScriptObjectSpec& spec, int32_t flag) {
    (void)flag;
    m_objectSpec = spec;
  }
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
};
