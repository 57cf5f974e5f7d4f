// Closing and revealing doors, linking a door's region, polygon objects, a container's flag and a target's queue, for the base actions.
#include "ai/ObjectStateActions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/NewGameMessages.h"
#include "ai/WorldObjectActions.h"
#include "area/GameContainer.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/GameDoor.h"
#include "game/ActionNetMessages.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"

namespace vortan::objects {
namespace {

// Runs base actions that change the state of other objects, and one that swaps the acting object's
// own script. The functions that take a door, polygon object or container cast the target first
// and answer 0xFFFE when it is of another kind. Some changes are made directly on the object,
// others are posted as messages through the acting object. Work that is already done counts as
// success, so an action can be repeated without a second effect.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr int16_t kTriggerClosed = 0x0053;
constexpr uint32_t kContainerFlag = 0x20;
constexpr int16_t kRevealHighlight = 400;

}  // namespace

uint16_t CloseDoorAction(CScriptedObject& self, CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  if (door == nullptr) return kFailed;
  if (!door->IsOpen()) return kDone;
  // A door controlled elsewhere in a session is not touched here: the toggle request is posted and
  // the action ends, ahead of the live check, the trigger and the local change.
  if (SessionActive(CurrentGameServices()) && !door->IsControlledHere()) {
    self.PostObjectMessage(std::make_unique<CNetMessageDoorToggle>(door->m_id, self.m_id, uint8_t(0)));
    return kDone;
  }
  if (!world::IsLive(door->m_id)) return kFailed;
  self.PostObjectMessage(std::make_unique<CNetMessageAddTrigger>(door->m_id, self.m_id, kTriggerClosed, 0, self.m_id));
  const bool byCreature = self.GetObjectType() == CAreaObject::kTypeCreature;
  // The second argument tells who closes the door: 0 for a creature, 1 for an object of another
  // type.
  door->SetDoorOpen(self.GetObjectSpec(), uint8_t(byCreature ? 0 : 1));
  return kDone;
}

uint16_t RevealDoorAction(CScriptedObject& self, CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  if (door == nullptr || !world::IsLive(door->m_id)) return kFailed;
  if ((door->m_doorFlags & CGameDoor::kSecret) == 0) return kDone;
  // The highlight restarts on each run, even for a door already found. The flag and the state
  // message below belong to the first find alone.
  door->SetHighlightTimer(kRevealHighlight);
  if ((door->m_doorFlags & CGameDoor::kSecretFound) == 0) {
    door->m_doorFlags |= CGameDoor::kSecretFound;
    self.PostObjectMessage(std::make_unique<CNetMessageDoorState>(door->m_id, uint8_t(door->IsOpen()),
                                                                  door->m_doorFlags, door->m_trapped,
                                                                  door->m_detected));
  }
  return kDone;
}

uint16_t LinkDoorRegion(CScriptedObject& self, CAreaObject* target) {
  auto* door = dynamic_cast<CGameDoor*>(target);
  if (door == nullptr) return kFailed;
  const CString& name = self.m_curAction.m_string1;
  // The whole field is zeroed first, so a shorter name leaves no tail of the old one. A name as
  // long as the field fills it without a closing zero, so it has to be read by the field's size.
  std::memset(door->m_triggerName, 0, sizeof door->m_triggerName);
  std::memcpy(door->m_triggerName, name.GetString(),
              std::min<size_t>(size_t(name.GetLength()), sizeof door->m_triggerName));
  door->UpdateLinkedTrigger(uint8_t(door->IsOpen() ? 0 : 1));
  return kDone;
}

uint16_t SetPolygonObjectState(CScriptedObject& self, CAreaObject* target) {
  auto* polygon = dynamic_cast<CAreaTiledObject*>(target);
  if (polygon == nullptr) return kFailed;
  // Number 1 is 0 for closed and anything else for open. The object can only be toggled, so the
  // wanted state is compared with the present one first.
  const bool closed = self.m_curAction.m_number1 == 0;
  if (polygon->IsClosed() != closed) polygon->ToggleState();
  return kDone;
}

uint16_t SetContainerFlagAction(CScriptedObject& self, CAreaObject* target) {
  auto* container = dynamic_cast<CGameContainer*>(target);
  if (container == nullptr) return kFailed;
  // Number 1 works in reverse here: 0 sets the flag and any other value clears it.
  const bool set = self.m_curAction.m_number1 == 0;
  if (((container->m_flags & kContainerFlag) != 0) == set) return kDone;
  // The message carries the complete flag word, not just the changed bit. With flags 0x21 and
  // number 1 at 1 it sends 0x01; with number 1 at 0 the flag is already set and nothing is sent.
  const uint32_t flags = set ? container->m_flags | kContainerFlag : container->m_flags & ~kContainerFlag;
  self.PostObjectMessage(std::make_unique<CNetMessageSetObjectFlags>(container->m_id, flags));
  return kDone;
}

uint16_t ClearTargetActions(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  self.PostObjectMessage(std::make_unique<CNetMessageClearActionQueue>(self.m_id, target->m_id));
  return kDone;
}

namespace {

// The empty queue and then action 0 (point (-1, -1), numbers 0 and -1).
void ClearAndIdle(CScriptedObject& self, int32_t target) {
  // The clear is posted ahead of the new action, since a clear that ran second would empty the
  // queue of it again.
  self.PostObjectMessage(std::make_unique<CNetMessageClearActionQueue>(self.m_id, target));
  CScriptAction idle(0, CPoint(-1, -1), 0, -1);
  self.PostObjectMessage(std::make_unique<CNetMessageAddAction>(target, self.m_id, idle));
}

}  // namespace

uint16_t ClearTargetActionsAndIdle(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  ClearAndIdle(self, target->m_id);
  return kDone;
}

uint16_t ChangeScriptAction(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  // The script is handed over as a raw pointer and nothing here deletes it. Only the low half of
  // number 1 counts, so 0x10002 means level 2.
  self.SetScript(int16_t(a.m_number1 & 0xFFFF), new CScript(CResRef(a.m_string1.GetString()), false));
  return kDone;
}

uint16_t ClearAllActionsAction(CScriptedObject& self, CAreaObject*) {
  CGameArea* area = self.m_pArea;
  if (area == nullptr) return kDone;
  // The ids are gathered before any object is handled, so the layer lists are not being walked
  // while the calls below run. Each id is looked up again later, and one that no longer resolves
  // is skipped.
  std::vector<int32_t> ids;
  for (int layer = CGameArea::kLayers - 1; layer >= 0; --layer)
    for (POSITION pos = area->m_layers[layer].GetTailPosition(); pos != nullptr;)
      ids.push_back(area->m_layers[layer].GetPrev(pos));
  for (const int32_t id : ids) {
    if (id == self.m_id) continue;
    CAreaObject* object = ResolveObject(id);
    if (object == nullptr) continue;
    // A break leaves the switch and reaches the clearing below, while a continue passes on to the
    // next id. A type not named here therefore keeps its queue.
    switch (object->GetObjectType()) {
      case CAreaObject::kTypeAnyScripted:
      case CAreaObject::kTypeAreaScriptRunner:
      case CAreaObject::kTypeGameScriptRunner: break;
      case CAreaObject::kTypeCreature:
        if (auto* creature = dynamic_cast<CGameSprite*>(object); creature == nullptr || creature->UpdateDeadBody() != 0)
          continue;
        break;
      default: continue;
    }
    ClearAndIdle(self, id);
  }
  return kDone;
}

}  // namespace vortan::objects
