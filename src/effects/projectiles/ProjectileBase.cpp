// CProjectileBase: construction, carried effects, the save test, arrival, delivery and the launch helpers.
#include <cmath>
#include <cstring>

#include "animation/CreatureAnimation.h"
#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/EffectRecords.h"
#include "effects/projectiles/Projectiles.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessages.h"

namespace {

constexpr int32_t kSoundChannel = 15;

// Terrain codes 0, 10 and 13 stop a projectile's line of sight; every other
// code costs the same.
void FillPassability(uint8_t* table) {
  for (int i = 0; i < 16; ++i) table[i] = (i == 0 || i == 10 || i == 13) ? 0xFF : 5;
}

}  // namespace

// Type none, id 0 and a filled passability table are the baseline, and the record constructor
// inherits it by delegating here.
CProjectileBase::CProjectileBase() : CAreaObject(kTypeNone) {
  m_nProjectileId = 0;
  FillPassability(m_passability);
}

// Unpacks a record into members, mostly bit by bit from pro.flags. The projectile id isn't among
// them: it stays 0 until someone sets it, which has to happen before AddEffect copies it into an
// effect.
CProjectileBase::CProjectileBase(const ProFileRecord& pro) : CProjectileBase() {
  if (pro.flags & 0x1) {
    m_bSparks = 1;
    m_sparkColour = pro.sparkColour;
  }
  m_bLaunchHeight = (pro.flags & 0x2) ? 1 : 0;
  m_bFireLoops = (pro.flags & 0x4) ? 1 : 0;
  m_fireSound = pro.fireSound;
  m_bImpactLoops = (pro.flags & 0x8) ? 1 : 0;
  m_impactSound = pro.impactSound;
  m_bSourceUnaffected = (pro.flags & 0x10) ? 1 : 0;
  m_visualName = pro.visual;
  m_nSpeed = int16_t(pro.speed);
  // Packs two record bits into one code: 0x20 becomes 1 and 0x100 becomes 2, so flags of 0x120
  // give 3.
  m_drawCode = uint8_t(((pro.flags & 0x20) ? 1 : 0) | ((pro.flags & 0x100) ? 2 : 0));
  m_extendedFlags = pro.extendedFlags;
  m_strref = pro.strref;
  m_glowColour = pro.glowColour;
  m_glowSpeed = pro.glowSpeed;
  m_screenShake = pro.screenShake;
  m_check1Value = pro.check1Value, m_check1Row = pro.check1Row;
  m_check2Value = pro.check2Value, m_check2Row = pro.check2Row;
  m_resource4 = pro.resource4, m_resource5 = pro.resource5;
  // Zero means "not given" here: a speed of 20 with a secondary speed of 0 gives 20 for both.
  m_secondarySpeed = int16_t(pro.secondarySpeed != 0 ? pro.secondarySpeed : pro.speed);
  // A count in the record wins. Without one, extended bit 0x1 stands for five bounces, and with
  // neither there are none.
  m_bounceCount = pro.bounceCount != 0 ? int32_t(pro.bounceCount) : ((pro.extendedFlags & 0x1) ? 5 : 0);
  m_flags = pro.flags;
}

// Effects still in the list belong to the projectile and die with it. Those already handed over
// are no longer listed, because DeliverEffects empties the list.
CProjectileBase::~CProjectileBase() {
  ClearEffects();
  m_travelSound.Stop();
}

// A projectile still carrying effects blocks saving, unless flag 0x40 exempts it. The string
// reference is written on both paths, with 0xFFFFFFFF when saving is allowed.
bool CProjectileBase::CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) {
  if (m_effects.IsEmpty() || (m_flags & 0x40) != 0) {
    outStrref = 0xFFFFFFFFu;
    return true;
  }
  outStrref = kCannotSave;
  return false;
}

bool CProjectileBase::AdvanceTime(uint32_t) { return true; }

CScriptObjectSpec CProjectileBase::GetTargetSpec() const { return CScriptObjectSpec::ANYONE; }

// Takes ownership of the effect and returns its list position, or null for a null effect. The
// projectile id is stamped once, at this moment, so changing m_nProjectileId later doesn't reach
// effects already added.
POSITION CProjectileBase::AddEffect(CActiveEffect* effect) {
  if (effect == nullptr) return nullptr;
  effect->m_projectileType = m_nProjectileId;
  return m_effects.AddTail(effect);
}

void CProjectileBase::ClearEffects() { m_effects.DeleteAll(); }

void CProjectileBase::Fire(CGameArea*, int32_t sourceId, int32_t targetId, int32_t, int32_t, int32_t, int32_t) {
  // The plain kind has no flight of its own; fired, it is done with.
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  // The object is gone when this returns, along with any effects it still carried, so a caller
  // can't use the pointer after Fire.
  delete this;
}

// Takes a snapshot of the launch. It reads the ids and the effect list, so it has to run after
// both ids are set and before delivery empties the list. Entry i of opcodes, durations and flags
// describes the same effect.
void CProjectileBase::NoteLaunch() const {
  vortan::ProjectileLaunch launch{m_type, m_nSourceId, m_nTargetId, size_t(m_effects.GetCount()), {}, {}, {}};
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
    launch.opcodes.push_back(e->m_opcode);
    launch.durations.push_back(e->m_duration);
    launch.flags.push_back(e->m_flags);
  }
  std::vector<vortan::ProjectileLaunch>& all = vortan::ProjectileLaunches();
  // The record is for looking at, not an archive: it keeps the latest.
  if (all.size() >= 4096) all.erase(all.begin(), all.begin() + 2048);
  all.push_back(std::move(launch));
}

// One list shared by all projectiles, created on the first call. The reference is to the live
// list, so entries can move or vanish at the next launch.
std::vector<vortan::ProjectileLaunch>& vortan::ProjectileLaunches() {
  static std::vector<ProjectileLaunch> launches;
  return launches;
}

void CProjectileBase::Post(std::unique_ptr<CNetMessage> message) const {
  // The area's own queue comes first and the game-wide one is the fallback. With neither, the
  // message is destroyed on return together with whatever it owns.
  CNetMessageQueue* queue = m_pArea != nullptr && m_pArea->m_pMessageQueue != nullptr
                                ? m_pArea->m_pMessageQueue
                                : vortan::CurrentGameServices().queue;
  if (queue != nullptr) queue->Add(std::move(message), 0);
}

void CProjectileBase::ArrivalCommon() {
  if (m_nParentId != -1) {
    auto* parent = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(m_nParentId));
    if (parent != nullptr) {
      parent->OnChildImpact();
    } else {
      // A launcher that went away waits for nothing: the arrival goes on
      // without it rather than hanging at the target.
      m_nParentId = -1;
    }
  }
  if (m_impactSound.IsValid()) PlaySoundAtSelf(m_impactSound, m_bImpactLoops != 0, true);
  if (m_visualId != -1) {
    if (CAreaObject* visual = vortan::ResolveObject(m_visualId)) visual->RemoveAndDestroy();
    // Forgetting the id keeps a second arrival from removing the visual again.
    m_visualId = -1;
  }
}

// The order matters: the sound and the messages need the area and the effects, while Dispose takes
// the object out of the area and can delete it, so nothing may follow it.
void CProjectileBase::OnImpact() {
  ArrivalCommon();
  DeliverEffects();
  Dispose();
}

// Leaves the area first, then the registry, then memory, so neither is left pointing at a freed
// object. With an id of -1 there is no registry entry and the object is deleted directly.
void CProjectileBase::Dispose() {
  if (m_pArea != nullptr) RemoveFromArea();
  if (m_id != -1) {
    if (CObjectRegistry::Remove(m_id) == CObjectRegistry::kFound) {
      m_id = -1;
      delete this;
    }
    // Reached whether or not the registry knew the id. It keeps the final delete from running on
    // an object just freed; an id the registry didn't find leaves the object alive.
    return;
  }
  delete this;
}

// Add reports failure by leaving the id at -1. A false result means the object has already been
// deleted, so the caller must return without touching a member.
bool CProjectileBase::RegisterOrDelete() {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) {
    delete this;
    return false;
  }
  m_id = id;
  return true;
}

// Only creatures can be protected; the test compares this projectile's id with the ids in the
// creature's live stats.
bool CProjectileBase::IsProtectedTarget(const CAreaObject& object) const {
  if (object.GetObjectType() != CAreaObject::kTypeCreature) return false;
  const auto* creature = dynamic_cast<const CGameSprite*>(&object);
  if (creature == nullptr) return false;
  // The protection list (83) spares the creature; the bounce list (197) is
  // the arrival test's, which turns the effects back to their source.
  for (uint32_t id : creature->GetLiveStats().m_projectileImmunities)
    if (id == m_nProjectileId) return true;
  return false;
}

// Unlike Dispose, this does nothing for a projectile that is in no area.
void CProjectileBase::RemoveAndDelete() {
  if (m_pArea == nullptr) return;
  RemoveFromArea();
  m_pArea = nullptr;
  if (CObjectRegistry::Remove(m_id) == CObjectRegistry::kFound) {
    m_id = -1;
    delete this;
  }
}

// Turns each carried effect into a message, with the source as caller. If the target no longer
// resolves, nothing is sent, not even the effects meant for the source, and the list stays as it
// was for the destructor to free.
void CProjectileBase::DeliverEffects() {
  CAreaObject* target = vortan::ResolveObject(m_nTargetId);
  if (target == nullptr) return;
  const bool full = CAreaObject::IsScriptedKind(target->GetObjectType()) && !IsProtectedTarget(*target);
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    // GetNext moves pos on before the effect changes hands. An effect that neither branch sends is
    // freed at the end of this pass.
    std::unique_ptr<CActiveEffect> effect(static_cast<CActiveEffect*>(m_effects.GetNext(pos)));
    // Effects with m_target 9 go to the source, even when the target is protected or not a
    // scripted kind.
    if (effect->m_target == 9) {
      auto message = std::make_unique<CNetMessageAddEffect>(m_nSourceId, std::move(effect), 0);
      message->m_callerId = m_nSourceId;
      Post(std::move(message));
    } else if (full) {
      auto message = std::make_unique<CNetMessageAddEffect>(m_nTargetId, std::move(effect), 0);
      message->m_callerId = m_nSourceId;
      Post(std::move(message));
    }
  }
  // The list still holds pointers to effects that were moved or freed. RemoveAll drops the entries
  // alone; deleting them here would free the effects twice.
  m_effects.RemoveAll();
  // Extended bit 0x800000 adds one more effect built from the glow fields, under the same
  // condition as the ordinary ones.
  if (full && (m_extendedFlags & 0x800000) != 0) {
    ItemEffectRecord record;
    InitItemEffectRecord(record, 61);
    record.param1 = m_glowColour << 8;
    // The speed sits in the upper half of the parameter: 3 becomes 0x30000.
    record.param2 = uint32_t(m_glowSpeed) << 16;
    CActiveEffect* glow = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
    if (glow != nullptr) {
      glow->m_sourcePoint = m_pos;
      glow->m_sourceId = m_nSourceId;
      glow->m_creatorId = -1;
      glow->m_targetPoint = m_targetPoint;
      auto message = std::make_unique<CNetMessageAddEffect>(m_nTargetId, std::unique_ptr<CActiveEffect>(glow), 0);
      message->m_callerId = m_nSourceId;
      Post(std::move(message));
    }
  }
}

// Returns 0 without the launch-height flag or without an object. Otherwise a creature gives its
// animation's height, or 35 if it has no animation, and other kinds give 32.
int32_t CProjectileBase::GetLaunchHeight(const CAreaObject* object) const {
  if (m_bLaunchHeight == 0 || object == nullptr) return 0;
  if (object->GetObjectType() == CAreaObject::kTypeCreature) {
    auto* creature = dynamic_cast<const CGameSprite*>(object);
    if (creature != nullptr && creature->m_pAnimation != nullptr) return creature->m_pAnimation->GetLaunchHeight();
    return 35;
  }
  return 32;
}

int32_t CProjectileBase::GetImpactDistance(int32_t objectId) const {
  return GetLaunchHeight(vortan::ResolveObject(objectId));
}

// Leaves the point untouched when the object is missing or its kind isn't listed, so the caller
// should pass in a usable starting value.
void CProjectileBase::GetLaunchPoint(int32_t objectId, CPoint& point, bool useAnimation) {
  CAreaObject* object = vortan::ResolveObject(objectId);
  if (object == nullptr) return;
  switch (object->GetObjectType()) {
    case CAreaObject::kTypeContainer:
      if (auto* c = dynamic_cast<CGameContainer*>(object)) point = c->m_launch;
      break;
    case CAreaObject::kTypeDoor:
      if (auto* d = dynamic_cast<CGameDoor*>(object)) point = d->m_launch;
      break;
    case CAreaObject::kTypeTrigger:
      if (auto* t = dynamic_cast<CGameTrigger*>(object)) point = t->m_launch;
      break;
    case 0x00: case 0x01: case 0x10: case 0x20: case 0x30: case 0x31:
    case 0x40: case 0x50: case 0x60: case 0x61: case 0x70: case 0x71:
      point = object->m_pos;
      break;
    default:
      return;
  }
  if (!useAnimation || object->GetObjectType() != CAreaObject::kTypeCreature) return;
  auto* creature = dynamic_cast<CGameSprite*>(object);
  if (creature == nullptr || creature->m_pAnimation == nullptr) return;
  CPoint offset(0, 0);
  creature->m_pAnimation->GetLaunchOffset(offset);
  point.x += offset.x, point.y += offset.y;
  // A zero offset added nothing above, so the fallback below still starts from the plain position.
  if (offset.x != 0 || offset.y != 0) return;
  // No offset of its own: the edge of the creature's ellipse by facing.
  const CRect box = creature->m_pAnimation->GetBoundingRect();
  const int32_t rx = box.right, ry = box.bottom;
  // The diagonal reach is sqrt(rx²·ry² / (rx² + ry²)) in 16-bit steps, so widening a type changes
  // results for large boxes. With rx 12 and ry 8: 144 · 64 = 9216, over 208 is 44, and the root is
  // cut to 6. The floor of 1 on the divisor covers an empty box.
  const uint16_t rx2 = uint16_t(rx * rx), ry2 = uint16_t(ry * ry);
  const uint16_t sum = uint16_t(rx2 + ry2);
  const uint16_t quotient = uint16_t(uint32_t(uint16_t(rx2 * ry2)) / (sum > 1 ? sum : 1));
  const int32_t r = int32_t(std::sqrt(float(quotient)));
  // Sixteen directions fold into eight by pairs: 4 and 5 both give case 2, straight left by twice
  // rx.
  switch ((creature->m_nDirection & 15) / 2) {
    case 0: point.y += ry >> 1; break;
    case 1: point.x -= 2 * r, point.y += 2 * r; break;
    case 2: point.x -= 2 * rx, point.y += 1; break;
    case 3: point.x -= 2 * r, point.y -= 2 * r; break;
    case 4: point.y -= 2 * ry; break;
    case 5: point.x += 2 * r, point.y -= 2 * r; break;
    case 6: point.x += 2 * rx, point.y += 1; break;
    default: point.x += 2 * r, point.y += 2 * r; break;
  }
}

// Rows are stretched by 4/3 before the angle is taken, undoing the flattened view. Multiplying
// first keeps precision: 10 becomes 13. The mask holds the result to 0-15.
uint16_t CProjectileBase::GetDirectionTo(const CPoint& to) const {
  const CPoint from(m_pos.x, m_pos.y * 4 / 3);
  const CPoint dest(to.x, to.y * 4 / 3);
  return uint16_t(CGameSprite::GetDirection(from, dest) & 15);
}

// All of a projectile's sounds share m_travelSound, so starting one cuts off the last. An invalid
// resource returns before the stop and leaves the current sound playing.
void CProjectileBase::PlaySoundAtSelf(const CResRef& resource, bool loop, bool releaseWhenDone) {
  if (!resource.IsValid()) return;
  m_travelSound.Stop();
  m_travelSound.SetResRef(resource);
  if (loop) m_travelSound.SetLooping(1);
  if (releaseWhenDone) m_travelSound.SetReleaseWhenDone(true);
  m_travelSound.SetChannel(kSoundChannel, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
  m_travelSound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
}

void CProjectileInstant::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t,
                              int32_t) {
  // Set so that Post and the impact sound use this area, though the projectile is never added to
  // it.
  m_pArea = area;
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  m_targetPoint = CPoint(x, y);
  NoteLaunch();
  // Nothing is placed: the arrival happens here and deletes it.
  OnImpact();
}
