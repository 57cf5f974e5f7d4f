// The base actions that switch spawn points and static animations: each decides and posts the message that makes the change.
#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "ai/WorldObjectActions.h"
#include "area/SpawnAnimationMessages.h"
#include "area/objects/AreaAnimation.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "framework/core/CResRef.h"

namespace vortan::world {
namespace {

// Both codes come back from every action below: kFailed means the target was missing or of another
// type, while a target already in the wanted state still gives kDone.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;

// The object is not changed here; the change travels in the posted message. A null target fails as
// well, because dynamic_cast of null gives null.
uint16_t SetSpawnPointEnabled(CScriptedObject& self, CAreaObject* target, bool enable) {
  auto* point = dynamic_cast<CAreaSpawnPoint*>(target);
  if (point == nullptr) return kFailed;
  // Any non-zero record value counts as enabled, so repeating the action on a point already in
  // that state posts nothing.
  if ((point->GetRecord().enabled != 0) != enable)
    self.PostObjectMessage(std::make_unique<CNetMessageSpawnPointEnable>(uint16_t(enable ? 1 : 0), self.m_id, point->m_id));
  return kDone;
}

}  // namespace

uint16_t EnableSpawnPoint(CScriptedObject& self, CAreaObject* target) { return SetSpawnPointEnabled(self, target, true); }

uint16_t DisableSpawnPoint(CScriptedObject& self, CAreaObject* target) {
  return SetSpawnPointEnabled(self, target, false);
}

// A disabled point spawns nothing yet still returns kDone, so the result does not tell the two
// cases apart.
uint16_t SpawnNow(CScriptedObject& self, CAreaObject* target) {
  auto* point = dynamic_cast<CAreaSpawnPoint*>(target);
  if (point == nullptr) return kFailed;
  if (point->GetRecord().enabled != 0)
    self.PostObjectMessage(std::make_unique<CNetMessageSpawnPointSpawn>(int16_t(self.m_pos.x), int16_t(self.m_pos.y),
                                                                        self.m_id, point->m_id));
  return kDone;
}

uint16_t SetAnimationShown(CScriptedObject& self, CAreaObject* target) {
  auto* animation = dynamic_cast<CAreaAnimation*>(target);
  if (animation == nullptr) return kFailed;
  // Action 213 asks for 1 and any other id for 0. With 213 on an animation whose kFrozen bit is
  // set, wanted is 1 and current 0, so a message carrying 1 goes out.
  const uint32_t wanted = self.m_curAction.m_id == 213 ? 1 : 0;
  const uint32_t current = (animation->GetRecord().flags & CAreaAnimation::kFrozen) == 0 ? 1 : 0;
  if (wanted != current) self.PostObjectMessage(std::make_unique<CNetMessageAnimationFlag>(wanted, self.m_id, animation->m_id));
  return kDone;
}

uint16_t SetAnimationSequence(CScriptedObject& self, CAreaObject* target) {
  auto* animation = dynamic_cast<CAreaAnimation*>(target);
  if (animation == nullptr) return kFailed;
  // Narrowed before the comparison, so the test and the message use the same 16-bit value: 65537
  // becomes 1.
  const uint16_t sequence = uint16_t(self.m_curAction.m_number1);
  if (animation->GetRecord().sequence != sequence)
    self.PostObjectMessage(std::make_unique<CNetMessageAnimationSequence>(sequence, self.m_id, animation->m_id));
  return kDone;
}

uint16_t SetAnimationPalette(CScriptedObject& self, CAreaObject* target) {
  auto* animation = dynamic_cast<CAreaAnimation*>(target);
  if (animation == nullptr) return kFailed;
  // Both names pass through CResRef, so they are compared in the same form.
  const CResRef wanted(self.m_curAction.m_string1.GetString());
  if (!(CResRef(animation->GetRecord().palette.c_str()) == wanted))
    self.PostObjectMessage(std::make_unique<CNetMessageAnimationPalette>(wanted, self.m_id, animation->m_id));
  return kDone;
}

}  // namespace vortan::world
