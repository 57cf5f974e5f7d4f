// The action, response and script messages: payloads and runs.
#include "game/ActionNetMessages.h"

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

using vortan::payload::Reader;
using vortan::payload::TargetRule;
using vortan::payload::Writer;
using vortan::ResolveScripted;

namespace {

// Packs orders for scripted objects into payload bytes, reads them back and carries them out. A
// Marshal and its Unmarshal must agree on field order, with the target reference at the front. Run
// looks the target up again by its ID, so an order whose object has gone by then is dropped
// quietly. The area script message differs: its Run ignores the target and works on the script
// runner of the visible area. Add and append share the two helpers below, while a queued response
// carries a counted list of actions.
void MarshalAction(int32_t target, const CScriptAction& action, std::vector<uint8_t>& payload) {
  payload.clear();
  Writer w;
  // The payload was cleared above, so a target that cannot be written leaves it empty rather than
  // holding the bytes of an earlier call.
  if (!w.Reference(target)) return;
  w.Action(action);
  payload = w.Take();
}

bool UnmarshalAction(std::span<const uint8_t> packet, int32_t& target, CScriptAction& action) {
  Reader in(packet);
  // Both values are read into locals and handed over only after the two reads succeed, so a
  // refused packet leaves the caller's target and action as they were.
  int32_t t = -1;
  CScriptAction a;
  if (!in.Required(t) || !in.Action(a)) return false;
  target = t;
  action = a;
  return true;
}

}  // namespace

// ---- Add and append

void CNetMessageAddAction::Marshal(std::vector<uint8_t>& payload) const { MarshalAction(m_targetId, m_action, payload); }

bool CNetMessageAddAction::Unmarshal(std::span<const uint8_t> packet) {
  return UnmarshalAction(packet, m_targetId, m_action);
}

void CNetMessageAddAction::Run() {
  CScriptedObject* object = ResolveScripted(m_targetId);
  if (object == nullptr) return;
  // Creatures take their orders through the creature-orders service.
  if (auto* c = dynamic_cast<CGameSprite*>(object))
    vortan::CreatureOrders().InsertActionAtFront(*c, m_action);
  else
    object->InsertActionAtFront(m_action);
  // Set on both paths, for creatures as well as other objects, once the action is in.
  object->m_bResponseQueued = 1;
}

void CNetMessageAppendAction::Marshal(std::vector<uint8_t>& payload) const {
  MarshalAction(m_targetId, m_action, payload);
}

bool CNetMessageAppendAction::Unmarshal(std::span<const uint8_t> packet) {
  // Reset before the read, so it is zero even when the packet is then refused.
  m_flags = 0;
  return UnmarshalAction(packet, m_targetId, m_action);
}

void CNetMessageAppendAction::Run() {
  CScriptedObject* object = ResolveScripted(m_targetId);
  if (object == nullptr) return;
  auto* c = dynamic_cast<CGameSprite*>(object);
  // Bit 0 of the action's own flags asks for the queue to be cleared first: flags of 3 clear it,
  // flags of 2 do not. The clear has to run before the append, or it could reach the action just
  // added.
  const bool clear = (m_action.m_flags & 1) != 0;  // never set on a received action
  if (c != nullptr) {
    ICreatureOrders& orders = vortan::CreatureOrders();
    if (clear) orders.ClearUnmarkedActions(*c);
    orders.AppendAction(*c, m_action);
    // Only the creature path asks for an interrupt; other objects just have the action appended.
    orders.SetInterruptRequest(*c);
  } else {
    if (clear) object->ClearActions(1);
    object->AppendAction(m_action);
  }
  object->m_bResponseQueued = 1;
}

// ---- Queue response

CNetMessageQueueResponse::CNetMessageQueueResponse(const CScriptResponse& response, uint32_t skipIfRunning,
                                                   uint32_t clearFirst, int32_t caller, int32_t target)
    : CGameMessage(caller, target), m_bSkipIfRunning(skipIfRunning), m_bClearFirst(clearFirst) {
  m_response.m_weight = response.m_weight;
  m_response.m_responseNumber = response.m_responseNumber;
  m_response.m_blockNumber = response.m_blockNumber;
  m_response.m_scriptSlot = response.m_scriptSlot;
  // Actions go over one by one in list order, after the four header values above.
  for (const CScriptAction* a : response.m_actions) m_response.AddAction(*a);
}

void CNetMessageQueueResponse::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_bSkipIfRunning);
  w.U32(m_bClearFirst);
  w.U16(uint16_t(m_response.m_weight));
  w.U16(m_response.m_responseNumber);
  w.U16(m_response.m_blockNumber);
  w.U16(m_response.m_scriptSlot);
  // Null entries are left out of the count because the loop below skips them too. With three
  // entries of which one is null, the count is 2 and two records follow; if the two tests ever
  // differed, the reader would lose its place.
  size_t count = 0;
  for (const CScriptAction* a : m_response.m_actions) count += a != nullptr;
  // The count travels in 16 bits, so 65536 actions would be written as 0. Giving up here leaves
  // the payload empty, because the writer's bytes are taken only at the end.
  if (count > 0xFFFF) return;
  w.U16(uint16_t(count));
  for (const CScriptAction* a : m_response.m_actions)
    if (a != nullptr) w.Action(*a);
  payload = w.Take();
}

bool CNetMessageQueueResponse::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint32_t skip = 0, clear = 0;
  uint16_t weight = 0, number = 0, block = 0, slot = 0, count = 0;
  if (!in.Required(t) || !in.U32(skip) || !in.U32(clear) || !in.U16(weight) || !in.U16(number) || !in.U16(block) ||
      !in.U16(slot) || !in.U16(count))
    return false;
  // Each record is at least 92 bytes: a count the payload cannot hold is
  // refused before anything is built.
  if (count > in.Remaining() / vortan::payload::kActionFixedSize) return false;
  // Built apart from m_response, so a bad record halfway through the list does not leave the
  // message with half its actions.
  CScriptResponse response;
  for (uint16_t i = 0; i < count; ++i) {
    CScriptAction a;
    if (!in.Action(a)) return false;
    response.AddAction(a);
  }
  m_targetId = t, m_bSkipIfRunning = skip, m_bClearFirst = clear;
  // Without this, a message object that is read into twice would add the new actions behind the
  // old ones.
  m_response.m_actions.clear();
  m_response.m_weight = int16_t(weight);
  m_response.m_responseNumber = number;
  m_response.m_blockNumber = block;
  m_response.m_scriptSlot = slot;
  for (const CScriptAction* a : response.m_actions) m_response.AddAction(*a);
  return true;
}

void CNetMessageQueueResponse::Run() {
  if (CScriptedObject* o = ResolveScripted(m_targetId))
    o->QueueResponse(m_response, int32_t(m_bSkipIfRunning), int32_t(m_bClearFirst));
}

// ---- Target-only orders

void CNetMessageClearActionQueue::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}
bool CNetMessageClearActionQueue::Unmarshal(std::span<const uint8_t> packet) {
  // The target is required: a packet that names none is refused here and never reaches Run.
  return vortan::payload::ReadRefOnly(packet, TargetRule::kRequired, m_targetId);
}
void CNetMessageClearActionQueue::Run() {
  // Passes 0, where the clear in the append order passes 1, so the two are separate requests to
  // ClearActions.
  if (CScriptedObject* o = ResolveScripted(m_targetId)) o->ClearActions(0);
}

void CNetMessageStopAttack::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}
bool CNetMessageStopAttack::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefOnly(packet, TargetRule::kRequired, m_targetId);
}
void CNetMessageStopAttack::Run() {
  // Resolved as a creature because StopAttack is called on CGameSprite; an ID that gives no
  // creature is ignored.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->StopAttack();
}

void CNetMessageClearTriggers::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}
bool CNetMessageClearTriggers::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefOnly(packet, TargetRule::kRequired, m_targetId);
}
void CNetMessageClearTriggers::Run() {
  if (CScriptedObject* o = ResolveScripted(m_targetId)) o->ClearTriggers();
}

// ---- Script changes

void CNetMessageBlockScripts::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefByte(m_targetId, m_nValue, false);
}
bool CNetMessageBlockScripts::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefByte(packet, TargetRule::kRequired, m_targetId, m_nValue);
}
void CNetMessageBlockScripts::Run() {
  // The byte is stored as it came, so a later message with 0 lifts the block again.
  if (CScriptedObject* o = ResolveScripted(m_targetId)) o->m_bScriptsOff = m_nValue;
}

void CNetMessageSetSpecialScript::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefResName(m_targetId, m_script);
}
bool CNetMessageSetSpecialScript::Unmarshal(std::span<const uint8_t> packet) {
  // The target is optional here, unlike in the orders above. A packet without one can be read, and
  // the null check in Run deals with it.
  return vortan::payload::ReadRefResName(packet, TargetRule::kOptional, m_targetId, m_script);
}
void CNetMessageSetSpecialScript::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  // A fresh script object takes the place of the old one instead of changing it, so any other
  // holder of the old shared pointer keeps its script unchanged.
  c->m_pSpecialScript = std::make_shared<CScript>(m_script, false);
}

// Every level gives a slot, so callers need no error path: level 0 and level 9 both fall to slot
// 6. Slots 1 and 2 are never returned.
int32_t CNetMessageSetAreaScript::SlotForLevel(uint16_t level) {
  switch (level) {
    case 1: return 5;
    case 2: return 4;
    case 3: return 3;
    case 4: return 0;
    default: return 6;
  }
}

void CNetMessageSetAreaScript::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  // A missing target does not stop the writing, which matches the optional read below: the target
  // plays no part in Run.
  w.ReferenceOrNone(m_targetId);
  w.ResNameText(m_script);
  w.U16(m_nLevel);
  payload = w.Take();
}

bool CNetMessageSetAreaScript::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  CResRef script;
  uint16_t level = 0;
  if (!in.Optional(t) || !in.ResNameText(script) || !in.U16(level)) return false;
  m_targetId = t, m_script = script, m_nLevel = level;
  return true;
}

void CNetMessageSetAreaScript::Run() {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return;
  // The script belongs to an object that stands for the area, so both the area and its runner must
  // exist on this machine.
  CScriptedObject* runner = ResolveScripted(area->m_nScriptRunner);
  if (runner == nullptr) return;
  // The script is created only after all the early returns, so none of them leaves an allocation
  // behind.
  runner->ReplaceScript(SlotForLevel(m_nLevel), new CScript(m_script, false));
}
