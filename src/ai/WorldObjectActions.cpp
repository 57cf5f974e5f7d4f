// Signals, locks, doors, traps, regions and the cut-scene script start of the base actions.
#include "ai/WorldObjectActions.h"

#include <memory>

#include "ai/CScript.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "game/ActionNetMessages.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"

namespace vortan::world {
namespace {

// Runs script actions that signal objects, change doors, containers and regions, or start a
// cut-scene script, and answers each with kDone or kFailed. Handlers for a particular kind of
// object cast the target first and fail when the cast does. What they change is sent out as
// messages posted through the acting object, with Trigger and RequestPass building the two that
// several handlers share. An action that finds nothing to change still answers kDone. State
// messages carry whole flag words, so the new word must be worked out before its message is built.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr int16_t kTriggerSignal6 = 0x0006, kTriggerSignal36 = 0x0024, kTriggerShout = 0x002F,
                  kTriggerOpened = 0x0052, kTriggerDisarmed = 0x0056, kTriggerLockChanged = 0x0057;
constexpr uint32_t kDoorLocked = CGameDoor::kLocked;
constexpr uint32_t kContainerLocked = 0x1;
constexpr uint32_t kRegionDeactivated = 0x100;
// A region whose trap stays armed: the deactivated bit alone does not
// keep a trap from being disarmed.
constexpr uint32_t kRegionTrapKept = 0x800;
// The largest int16_t, the type Shout holds its range in.
constexpr int16_t kShoutAnyRange = 32767;
// A container's trap words: detection and removal difficulty, trapped,
// detected.
constexpr int kTrapped = 2, kDetected = 3;

// Takes an ID rather than a pointer, so Shout can pass the entries of its ID list straight in.
void Trigger(CScriptedObject& self, int32_t target, int16_t id, int32_t number) {
  self.PostObjectMessage(std::make_unique<CNetMessageAddTrigger>(target, self.m_id, id, number, self.m_id));
}

// The target is dereferenced, so callers must rule out null first; SetLock and DisarmObject do so
// through their casts.
void RequestPass(CScriptedObject& self, const CAreaObject& target) {
  self.PostObjectMessage(std::make_unique<CNetMessageRequestScriptPass>(target.m_id, self.m_id, uint8_t(1)));
}

// A null target makes both casts null and fails. The door branch returns on every path, so the
// code after it deals with a container only.
uint16_t SetLock(CScriptedObject& self, CAreaObject* target, bool lock) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  auto* container = dynamic_cast<CGameContainer*>(target);
  if (door == nullptr && container == nullptr) return kFailed;
  // Sent before the lock bit is compared, so it goes out even when the lock already stands as
  // asked.
  RequestPass(self, *target);
  if (door != nullptr) {
    if (((door->m_doorFlags & kDoorLocked) != 0) == lock) return kDone;
    Trigger(self, door->m_id, kTriggerLockChanged, 0);
    door->m_doorFlags = lock ? door->m_doorFlags | kDoorLocked : door->m_doorFlags & ~kDoorLocked;
    self.PostObjectMessage(std::make_unique<CNetMessageSetObjectFlags>(door->m_id, door->m_doorFlags));
    return kDone;
  }
  // With flags 0x5 and lock true, bit 0x1 is already set, the two sides are equal and neither
  // trigger nor flags message is sent.
  if (((container->m_flags & kContainerLocked) != 0) == lock) return kDone;
  Trigger(self, container->m_id, kTriggerLockChanged, 0);
  // Unlike the door's, the container's own flags are not written here; the new word travels in the
  // message only. Unlocking 0x5 sends 0x4.
  const uint32_t flags = lock ? container->m_flags | kContainerLocked : container->m_flags & ~kContainerLocked;
  self.PostObjectMessage(std::make_unique<CNetMessageSetObjectFlags>(container->m_id, flags));
  return kDone;
}

}  // namespace

// A lookup that reports found but yields a null object also counts as not live.
bool IsLive(int32_t id) {
  CAreaObject* object = nullptr;
  return id != -1 && CObjectRegistry::Lookup(id, object) == CObjectRegistry::kFound && object != nullptr;
}

uint16_t SendTrigger6(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  Trigger(self, target->m_id, kTriggerSignal6, self.m_curAction.m_number1);
  return kDone;
}

uint16_t SendTrigger36(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  Trigger(self, target->m_id, kTriggerSignal36, self.m_curAction.m_number1);
  return kDone;
}

uint16_t Shout(CScriptedObject& self, CAreaObject*) {
  if (self.m_pArea == nullptr) return kFailed;
  // Every action ID other than 212 uses the acting object's own audible range.
  const int16_t range = self.m_curAction.m_id == 212 ? kShoutAnyRange : self.GetAudibleRange();
  // The area keeps its objects in two lists; the shout reaches both, the
  // way a cast's triggers do.
  CObjectIdList heard(10);
  self.m_pArea->GetObjectsInRangeAll(self.m_pos, CScriptObjectSpec::ANYONE, range, self.GetTerrainTable(), heard, 0,
                                     1);
  self.m_pArea->GetObjectsInRange(self.m_pos, CScriptObjectSpec::ANYONE, range, self.GetTerrainTable(), heard, 0, 1,
                                  1);
  // GetNext also moves p on, so the loop advances only through this call's argument.
  for (POSITION p = heard.GetHeadPosition(); p != nullptr;)
    Trigger(self, heard.GetNext(p), kTriggerShout, self.m_curAction.m_number1);
  return kDone;
}

uint16_t LockObject(CScriptedObject& self, CAreaObject* target) { return SetLock(self, target, true); }
uint16_t UnlockObject(CScriptedObject& self, CAreaObject* target) { return SetLock(self, target, false); }

uint16_t OpenDoorAction(CScriptedObject& self, CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  if (door == nullptr) return kFailed;
  // An open door counts as success, without a trigger or a message.
  if (door->IsOpen()) return kDone;
  // On a machine that does not control the door, the toggle message replaces everything below: no
  // opened trigger is sent and the door is not changed here.
  if (SessionActive(CurrentGameServices()) && !door->IsControlledHere()) {
    self.PostObjectMessage(std::make_unique<CNetMessageDoorToggle>(door->m_id, self.m_id, uint8_t(1)));
    return kDone;
  }
  if (!IsLive(door->m_id)) return kFailed;
  Trigger(self, door->m_id, kTriggerOpened, 0);
  const bool byCreature = self.GetObjectType() == CAreaObject::kTypeCreature;
  door->SetDoorOpen(self.GetObjectSpec(), uint8_t(byCreature ? 0 : 1));
  return kDone;
}

// The three casts sort the target into one branch. A target of the right kind with no trap to
// remove gets the script-pass request and nothing else, and the answer is still kDone.
uint16_t DisarmObject(CScriptedObject& self, CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  auto* container = dynamic_cast<CGameContainer*>(target);
  auto* region = dynamic_cast<CGameTrigger*>(target);
  if (door == nullptr && container == nullptr && region == nullptr) return kFailed;
  RequestPass(self, *target);
  if (door != nullptr && door->m_trapped != 0) {
    Trigger(self, door->m_id, kTriggerDisarmed, 0);
    // Cleared before the state message is built, so that the message carries 0. The detected value
    // is sent as it stands.
    door->m_trapped = 0;
    door->m_highlight = 0;
    self.PostObjectMessage(std::make_unique<CNetMessageDoorState>(door->m_id, uint8_t(door->IsOpen()),
                                                                  door->m_doorFlags, door->m_trapped,
                                                                  door->m_detected));
  } else if (region != nullptr && region->m_trapped != 0 && (region->m_triggerFlags & kRegionTrapKept) == 0) {
    // Flags of 0x100 get past the test above, while 0x800 or 0x900 leave the trap armed and no
    // trigger sent.
    Trigger(self, region->m_id, kTriggerDisarmed, 0);
    region->m_trapped = 0;
    region->m_highlight = 0;
    self.PostObjectMessage(std::make_unique<CNetMessageRegionState>(region->m_id, region->m_triggerFlags,
                                                                    region->m_trapped, region->m_detected));
  } else if (container != nullptr && container->m_trap[kTrapped] != 0) {
    Trigger(self, container->m_id, kTriggerDisarmed, 0);
    container->m_nHighlightCountdown = 0;
    container->m_trap[kTrapped] = 0;
    container->m_trap[kDetected] = 0;
    // The two zeros match the trapped and detected words just cleared; a container loses both, a
    // door or region only the first.
    self.PostObjectMessage(std::make_unique<CNetMessageContainerState>(container->m_id, container->m_flags, 0, 0));
  }
  return kDone;
}

uint16_t SetRegionActive(CScriptedObject& self, CAreaObject* target) {
  auto* region = dynamic_cast<CGameTrigger*>(target);
  if (region == nullptr) return kFailed;
  if (self.m_curAction.m_number1 == 0) {
    region->m_triggerFlags |= kRegionDeactivated;
    region->m_highlight = 0;
  } else {
    region->m_triggerFlags &= ~kRegionDeactivated;
  }
  // Sent on every call, even when the bit already had the wanted value.
  self.PostObjectMessage(std::make_unique<CNetMessageRegionState>(region->m_id, region->m_triggerFlags,
                                                                  region->m_trapped, region->m_detected));
  return kDone;
}

uint16_t StartCutsceneScript(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  if (a.m_string1.IsEmpty()) return kFailed;
  CScript script(CResRef(a.m_string1.GetString()), false);
  // Only the low byte counts: 0 and 0x100 both take every block unconditionally, while 1 makes
  // each block's condition decide.
  const bool allBlocks = (a.m_number1 & 0xFF) == 0;
  // Conditions are evaluated against an empty trigger list.
  const vortan::ScriptList<CScriptTrigger> noTriggers;
  for (size_t b = 0; b < script.m_caConditionResponses.size(); ++b) {
    CScriptBlock& block = *script.m_caConditionResponses[b];
    if (block.m_responseSet.m_responses.empty()) continue;
    if (!allBlocks && !block.m_condition.Evaluate(noTriggers, &self)) continue;
    CScriptResponse response;
    // A copy, because the first action is about to be taken out and the script's own response must
    // stay whole.
    response.CopyFrom(*block.m_responseSet.m_responses[0]);
    if (response.m_actions.empty()) continue;
    // Removed from the response and freed at the end of this pass, so the actor receives only the
    // actions after it.
    std::unique_ptr<CScriptAction> first(response.m_actions.take_front());
    // Must come before the search below, which reads the action's actor.
    first->ResolveObjects(self);
    CAreaObject* actor = FindNearestOfType(first->m_actor, self, CAreaObject::kTypeAnyScripted, false);
    // A missing actor drops this block only; later blocks are still handed out.
    if (actor == nullptr) continue;
    self.PostObjectMessage(std::make_unique<CNetMessageQueueResponse>(response, 0u, 0u, self.m_id, actor->m_id));
    if (dynamic_cast<CScriptedObject*>(actor) != nullptr)
      self.PostObjectMessage(std::make_unique<CNetMessageSetCutsceneControl>(actor->m_id, self.m_id, 1));
  }
  return kDone;
}

}  // namespace vortan::world
