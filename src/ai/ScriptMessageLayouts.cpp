// The wire forms of the script messages (use and action marks, trigger objects, added triggers, set script) and the set-script run.
#include "ai/CScript.h"
#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptedObject.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"

namespace pl = vortan::payload;
using pl::Reader;
using pl::TargetRule;
using pl::Writer;

// Turns script messages into payload bytes and back, and gives the target its new script when a
// set-script message runs. The two directions of a message must keep the same field order and
// widths, so a change to one needs the same change to the other. A message whose target reference
// cannot be written by the Writer leaves an empty payload. A packet is accepted only if its fields
// read in full; the message is then addressed to the target read, with source and caller set to
// -1.
CNetMessageSetTriggerObject::~CNetMessageSetTriggerObject() = default;
CNetMessageSetFirstTriggerObject::~CNetMessageSetFirstTriggerObject() = default;

void CNetMessageSetUseMark::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefByte(m_targetId, m_value, false);
}

bool CNetMessageSetUseMark::Unmarshal(std::span<const uint8_t> packet) {
  if (!pl::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_value)) return false;
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

void CNetMessageSetActionMark::Marshal(std::vector<uint8_t>& payload) const {
  payload = pl::WriteRefDword(m_targetId, uint32_t(m_value));
}

bool CNetMessageSetActionMark::Unmarshal(std::span<const uint8_t> packet) {
  uint32_t value = 0;
  if (!pl::ReadRefDword(packet, TargetRule::kRequired, m_targetId, value)) return false;
  // The value travels as unsigned 32 bits, so -1 goes out as 0xFFFFFFFF and this cast brings it
  // back as -1.
  m_value = int32_t(value);
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

void CNetMessageSetFirstTriggerObject::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  // The payload was cleared first, so without an object or a writable target the caller gets an
  // empty payload, not a partial one.
  if (m_pObject == nullptr || !w.Reference(m_targetId)) return;
  w.Specifier(*m_pObject);
  payload = w.Take();
}

bool CNetMessageSetFirstTriggerObject::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  // Filled aside and moved into the message only after the whole packet passes, so a rejected
  // packet leaves the earlier m_pObject in place.
  auto spec = std::make_unique<CScriptObjectSpec>();
  if (!r.Required(m_targetId) || !r.Specifier(*spec) || !r.AtEnd()) return false;
  m_pObject = std::move(spec);
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

void CNetMessageSetTriggerObject::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (m_pObject == nullptr || !w.Reference(m_targetId)) return;
  const CScriptObjectSpec& s = *m_pObject;
  w.StringText(s.m_name);
  // The wire order differs from the member order: m_Specifics, m_Gender and m_Alignment are
  // declared after the instance and identifiers, so copying the object's memory would not give
  // this layout.
  for (uint8_t b : {s.m_EnemyAlly, s.m_General, s.m_Race, s.m_Class, s.m_Specifics, s.m_Gender, s.m_Alignment})
    w.U8(b);
  w.U16(uint16_t(m_kind));
  w.ReferenceOrNone(s.m_Instance);
  w.Bytes(s.m_Identifiers, sizeof s.m_Identifiers);
  payload = w.Take();
}

bool CNetMessageSetTriggerObject::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  auto s = std::make_unique<CScriptObjectSpec>();
  uint16_t kind = 0;
  if (!r.Required(m_targetId) || !r.StringText(s->m_name) || !r.U8(s->m_EnemyAlly) || !r.U8(s->m_General) ||
      !r.U8(s->m_Race) || !r.U8(s->m_Class) || !r.U8(s->m_Specifics) || !r.U8(s->m_Gender) ||
      !r.U8(s->m_Alignment) || !r.U16(kind) || !r.NoneOrKnown(s->m_Instance) ||
      !r.Bytes(s->m_Identifiers, sizeof s->m_Identifiers) || !r.AtEnd())
    return false;
  m_pObject = std::move(s);
  m_kind = kind;
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

void CNetMessageAddTrigger::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U16(uint16_t(m_trigger));
  w.U32(uint32_t(m_number));
  // Without an object the specifier goes out as NOONE. An ID that does not resolve also keeps the
  // NOONE bytes but still carries the ID.
  CScriptObjectSpec object = CScriptObjectSpec::NOONE;
  if (m_object != -1) {
    if (const CAreaObject* named = vortan::ResolveObject(m_object)) object = named->GetObjectSpec();
    object.m_Instance = m_object;
  }
  w.Specifier(object);
  // These fields have fixed places in the layout. Unmarshal reads them too, and drops them,
  // because it must reach the last string and the packet's end.
  w.U32(0);  // flags
  w.U32(0);  // second number
  w.U32(0);  // third number
  w.StringText(m_string1);
  w.StringText(CString());
  payload = w.Take();
}

bool CNetMessageAddTrigger::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  uint16_t trigger = 0;
  uint32_t number = 0, flags = 0, second = 0, third = 0;
  CScriptObjectSpec object;
  CString first, last;
  if (!r.Required(m_targetId) || !r.U16(trigger) || !r.U32(number) || !r.Specifier(object) || !r.U32(flags) ||
      !r.U32(second) || !r.U32(third) || !r.StringText(first) || !r.StringText(last) || !r.AtEnd())
    return false;
  m_target = m_targetId;
  m_source = m_callerId = -1;
  // The cast restores the sign: a trigger of -2 is sent as 65534 and becomes -2 again.
  m_trigger = int16_t(trigger);
  m_number = int32_t(number);
  // Of the whole specifier just the instance ID is kept; the identity bytes are not stored in the
  // message.
  m_object = object.m_Instance;
  m_string1 = first;
  return true;
}

void CNetMessageSetScript::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.RawResName(m_script);
  w.U16(uint16_t(m_level));
  payload = w.Take();
}

bool CNetMessageSetScript::Unmarshal(std::span<const uint8_t> packet) {
  Reader r(packet);
  uint16_t level = 0;
  if (!r.Required(m_targetId) || !r.RawResName(m_script) || !r.U16(level) || !r.AtEnd()) return false;
  m_level = int16_t(level);
  m_target = m_targetId;
  m_source = m_callerId = -1;
  return true;
}

void CNetMessageSetScript::Run() {
  // The cast gives null both for an ID that resolves to nothing and for an object that is not
  // scripted, so one test covers both.
  auto* target = dynamic_cast<CScriptedObject*>(vortan::ResolveObject(m_targetId));
  if (target == nullptr || (target->GetObjectType() & CAreaObject::kTypeAnyScripted) == 0) return;
  // A level without a slot takes nothing (a creature would not own it).
  if (CScriptedObject::ScriptSlotOfLevel(m_level) < 0) return;
  // The slot test above runs before the allocation, so no script is created for a level that has
  // nowhere to keep it. An invalid name passes null instead of a script.
  target->SetScript(m_level, m_script.IsValid() ? new CScript(m_script, false) : nullptr);
}
