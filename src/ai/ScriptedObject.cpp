// The scripted object's construction, queue, script slots, trigger recording, timers and ranges.
#include "ai/ScriptedObject.h"

#include "ai/ScriptHelpers.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptWorld.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

const uint8_t CScriptedObject::kVisibleTerrainTable[16] = {0xFF, 5, 5, 5, 5, 5, 5, 5,
                                                          5,    5, 0xFF, 5, 5, 0xFF, 5, 5};
const uint8_t CScriptedObject::kTerrainTable[16] = {0xFF, 5, 5,    5, 5,    5,    5,    5,
                                                   0xFF, 5, 0xFF, 5, 0xFF, 0xFF, 0xFF, 5};

namespace {

// An id of -1 is turned away before the slots are read, so a slot that itself reports -1 can never
// count as a match.
bool IsPartyMemberId(int32_t id) {
  if (id == -1) return false;
  CScriptWorld& world = vortan::GetScriptWorld();
  for (int32_t slot = 0; slot < 6; ++slot)
    if (world.GetCharacterSlotId(slot) == id) return true;
  return false;
}
}  // namespace

// The created trigger is added while the base is still being constructed, so the cast to
// CGameSprite inside AddTrigger gives null and no contingencies hear it, even when the object will
// become a creature.
CScriptedObject::CScriptedObject(uint8_t type) : CAreaObject(type) {
  for (int n = 1; n <= kRememberedObjects; ++n) {
    RememberedObject(n) = CScriptObjectSpec::NOONE;
    SentObject(n) = CScriptObjectSpec::NOONE;
  }
  m_curAction = NoAction();
  m_nSkippedPasses = uint16_t(vortan::RandomBelow(15));
  m_nRandom = vortan::RandomBelow(32767);
  // Every object sees its own creation at its first script pass.
  AddTrigger(CScriptTrigger(kTriggerCreated, 0));
}

// Each script pointer must sit in one slot only, because every slot is deleted here.
CScriptedObject::~CScriptedObject() {
  m_pendingTriggers.clear();
  m_actionQueue.clear();
  m_timers.clear();
  for (CScript*& s : m_scripts) {
    delete s;
    s = nullptr;
  }
}

// The record is built at the first call, so its use does not depend on the order in which static
// objects of other files are initialised.
const CScriptAction& CScriptedObject::NoAction() {
  static const CScriptAction none;
  return none;
}

// Level 5 gives slot 4, for example. Slot 7 is never answered, so SetScript cannot reach the
// triggerless slot; ReplaceScript takes slot numbers and can.
int CScriptedObject::ScriptSlotOfLevel(int level) {
  if (level >= 0 && level <= 2) return level;
  if (level >= 4 && level <= 7) return level - 1;
  return -1;
}

// The number is a position, not the number in the field's name: 1 gives m_recordedObject10. The
// constructor walks 1 to kRememberedObjects through this switch, so a new field needs both a case
// and a higher count.
CScriptObjectSpec& CScriptedObject::RememberedObject(int number) {
  switch (number) {
    case 1: return m_recordedObject10;
    case 2: return m_recordedObject13;
    case 3: return m_recordedObject8;
    case 4: return m_recordedObject9;
    case 5: return m_recordedObject11;
    case 6: return m_recordedObject15;
    case 7: return m_recordedObject16;
    case 8: return m_recordedObject17;
    case 9: return m_recordedObject18;
    case 10: return m_recordedObject19;
    case 11: return m_recordedObject20;
    case 12: return m_recordedObject49;
    case 13: return m_recordedObject94;
    default: break;
  }
  // One scratch serves all objects and is reset at each such call, so a value written through it
  // is lost and the reference should not be kept.
  static CScriptObjectSpec scratch;
  scratch = CScriptObjectSpec::NOONE;
  return scratch;
}

CScriptObjectSpec& CScriptedObject::SentObject(int number) {
  if (number >= 1 && number <= kRememberedObjects) return m_sentObjects[number - 1];
  static CScriptObjectSpec scratch;
  scratch = CScriptObjectSpec::NOONE;
  return scratch;
}

// --- Area-object operations.

bool CScriptedObject::AdvanceTime(uint32_t ticks) {
  // Whole division: 45 ticks take 3 units off each timer, 14 ticks take none, and the remainder is
  // not carried to the next call.
  UpdateTimers(int32_t(ticks / 15));
  m_nFloatingTextId = -1;
  return true;
}

void CScriptedObject::RemoveFromArea() {
  CAreaObject::RemoveFromArea();
  if (GetObjectType() == kTypeGameScriptRunner) return;
  // The delete must stay the last step, since no member may be touched after it. When the registry
  // does not answer kFound, the object stays allocated.
  if (CObjectRegistry::Remove(m_id) == CObjectRegistry::kFound) delete this;
}

// --- The queue.

void CScriptedObject::ClearActions(int32_t keepForwarded) {
  if (keepForwarded == 0)
    m_actionQueue.clear();
  else
    m_actionQueue.erase_if([](const CScriptAction& a) { return (a.m_flags & kActionForwarded) == 0; });
  // The markers are reset even when forwarded actions stay queued. The current action is not
  // touched here; StopAll replaces it separately.
  m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
}

void CScriptedObject::InsertActionAtFront(const CScriptAction& action) {
  m_actionQueue.push_front(new CScriptAction(action));
}

void CScriptedObject::AppendAction(const CScriptAction& action) { m_actionQueue.push_back(new CScriptAction(action)); }

void CScriptedObject::TakeEffect(CActiveEffect* effect, uint8_t list, bool force, bool immediate) {
  (void)list, (void)force, (void)immediate;
  delete effect;
}

void CScriptedObject::StopAll(int32_t flag) {
  (void)flag;
  ClearActions(0);
  // ClearTriggers records the triggers' objects before deleting them, so the remembered objects
  // survive a stop.
  ClearTriggers();
  // Through SetCurrentAction, so that an unfinished action is reported.
  SetCurrentAction(NoAction());
  // SetCurrentAction is virtual; this direct assignment makes the no-action record current
  // whatever an override did.
  m_curAction = NoAction();
}

// --- Script slots.

void CScriptedObject::SetScript(int16_t level, CScript* script) {
  // The name is taken first because the script may be deleted below, before the message that
  // carries the name is built.
  const CResRef name = script != nullptr ? script->m_cResRef : CResRef();
  const int slot = ScriptSlotOfLevel(level);
  if (slot >= 0) {
    // The new script must not be the one already held, as the old one is deleted before the
    // pointer is stored.
    delete m_scripts[slot];
    m_scripts[slot] = script;
  } else {
    delete script;  // no slot takes it: the object owns it all the same
  }
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionActive(s) && !IsControlledHere()) return;
  PostObjectMessage(std::make_unique<CNetMessageSetScript>(m_id, m_id, name, level));
}

// --- Ranges.

int16_t CScriptedObject::GetVisualRange() const {
  // With the default radius 14 and option value 32 this gives 448. The product has to fit in 16
  // signed bits.
  return int16_t(m_nSightRadius * GetOptionInt("Game Options", "Visual Range", 32));
}

int16_t CScriptedObject::GetAudibleRange() const {
  return int16_t(m_nSightRadius * GetOptionInt("Game Options", "Audible Range", 48));
}

int32_t CScriptedObject::GetSpecifiedCreature(const CScriptObjectSpec& spec, CGameSprite*& out) {
  // Resolving rewrites the specifier, so it works on a copy and the caller's stays as it was.
  CScriptObjectSpec resolved = spec;
  vortan::Resolve(resolved, *this);
  out = dynamic_cast<CGameSprite*>(vortan::FindNearestOfType(resolved, *this, kTypeCreature, false));
  // Since the return value is 0 in either case, callers must test out for null to learn that no
  // creature was found.
  if (out != nullptr && out->GetObjectSpec().IsSameIdentityBytes(CScriptObjectSpec::AREA_OBJECT)) out = nullptr;
  return 0;
}

// --- Triggers.

void CScriptedObject::AddTrigger(const CScriptTrigger& trigger) {
  // At 4096 pending triggers the first is erased before the new one joins, so the count stays at
  // 4096.
  if (m_pendingTriggers.size() >= kMaxPendingTriggers) {
    if (!m_bTriggerCapLogged) {
      vortan::LogWarn("Object %d: more than %zu pending triggers, the oldest are dropped", m_id, kMaxPendingTriggers);
      m_bTriggerCapLogged = true;
    }
    m_pendingTriggers.erase(0);
  }
  auto* copy = new CScriptTrigger(trigger);
  m_pendingTriggers.push_back(copy);
  m_bNewTrigger = 1;
  // A trigger copied from one that was already recorded arrives with the flag set, so its object
  // is not recorded again.
  if ((copy->m_flags & kTriggerRecorded) == 0) {
    copy->m_flags |= kTriggerRecorded;
    RecordTriggerObject(*copy, true);
  }
  // A creature's contingencies hear the trigger at once.
  if (auto* creature = dynamic_cast<CGameSprite*>(this)) creature->FireContingencies(trigger);
}

void CScriptedObject::RecordTriggerObject(CScriptTrigger& trigger, bool adding) {
  const CScriptObjectSpec& who = trigger.m_object;
  auto record = [&who](CScriptObjectSpec& into) {
    if (!into.IsSameIdentity(who)) into = who;
  };
  switch (trigger.m_id) {
    case kTriggerAttacked: {
      if (adding) {
        OnAutoPause(2);
        auto* attacker = dynamic_cast<CGameSprite*>(vortan::FindNearest(who, *this, false));
        // Only an attacker that is found and dead ends the call, after the auto-pause notice but
        // before the value, the object and the game's trigger table are handled. An attacker that
        // is not found is still recorded.
        if (attacker != nullptr && !attacker->IsAlive()) return;
        m_nLastTriggerValue = trigger.m_param1;
      } else {
        m_nLastTriggerValue = trigger.m_param1;
        OnAutoPause(2);
      }
      // Party members do not remember each other's blows.
      if (!m_recordedObject10.IsSameIdentity(who) && !(IsPartyMemberId(m_id) && IsPartyMemberId(who.m_Instance)))
        m_recordedObject10 = who;
      break;
    }
    case 3: record(m_recordedObject16); break;
    case 6: record(m_recordedObject13); break;
    case 7: record(m_recordedObject19); break;
    case 47: record(m_recordedObject20); break;
    case 151: record(m_recordedObject49); break;
    case kTriggerHit:
      m_nLastTriggerValue = trigger.m_param1;
      OnAutoPause(4);
      record(m_recordedObject15);
      break;
    case 76:
      if (!adding) break;
      if (auto* region = dynamic_cast<CGameTrigger*>(this); region != nullptr && (region->m_triggerFlags & 0x2) == 0)
        region->SetHighlightTimer(0);
      break;
    case 82:
      if (!adding) break;
      // A door whose flag is set also falls through to the container test, where the cast gives
      // null and nothing happens.
      if (auto* door = dynamic_cast<CGameDoor*>(this); door != nullptr && (door->m_doorFlags & 0x4) == 0)
        door->SetHighlightTimer(0);
      else if (auto* box = dynamic_cast<CGameContainer*>(this); box != nullptr && (box->m_flags & 0x8) == 0)
        box->SetHighlightTimer(0);
      break;
    default: break;
  }
  const CMerGame* game = vortan::GetGame();
  // This comes on top of the switch, so one trigger can fill both its own field and
  // m_recordedObject17.
  if (game != nullptr && game->m_triggerObjects.Find(trigger.m_id) != nullptr) record(m_recordedObject17);
}

void CScriptedObject::RecordTriggerObjects() {
  const CMerGame* game = vortan::GetGame();
  // Dividing by 4 first makes the test hold for four game times in a row: 3600 to 3603 all give
  // 900, and 3604 gives 901. Each call made in that span posts the message, even with no trigger
  // pending.
  if (game != nullptr && (game->m_worldTimer.m_gameTime / 4) % 900 == 0 && GetObjectType() == kTypeCreature)
    PostObjectMessage(std::make_unique<CNetMessageSetReactionBase>(m_id, m_id, uint8_t(11)));
  for (CScriptTrigger* t : m_pendingTriggers) {
    // Triggers that came through AddTrigger already carry the flag, so this loop handles only
    // those that joined the list without it.
    if (t->m_flags & kTriggerRecorded) continue;
    t->m_flags |= kTriggerRecorded;
    RecordTriggerObject(*t, false);
  }
}

void CScriptedObject::ClearTriggers() {
  RecordTriggerObjects();
  m_pendingTriggers.clear();
}

void CScriptedObject::UpdateTimers(int32_t n) {
  // The index moves on only when a timer stays, because an erase brings the next timer into the
  // same position. With n = 3, a timer at 2 drops to -1 and expires, while one at 5 stays with 2.
  for (size_t i = 0; i < m_timers.size();) {
    CScriptTimer& t = *m_timers[i];
    t.m_nRemaining -= n;
    if (t.m_nRemaining > 0) {
      ++i;
      continue;
    }
    // The id is copied out because t must not be used once its timer is erased.
    const uint8_t id = t.m_nId;
    m_timers.erase(i);
    AddTrigger(CScriptTrigger(kTriggerTimerExpired, id));
  }
}

// --- Messages.

CNetMessageQueue* CScriptedObject::ObjectMessageQueue() const {
  if (m_pArea != nullptr && m_pArea->m_pMessageQueue != nullptr) return m_pArea->m_pMessageQueue;
  return vortan::CurrentGameServices().queue;
}

void CScriptedObject::PostObjectMessage(std::unique_ptr<CNetMessage> message) const {
  // Without a queue the message is destroyed when this call returns, since the pointer was passed
  // by value.
  if (CNetMessageQueue* q = ObjectMessageQueue()) q->Add(std::move(message));
}

void vortan::InstallScriptMessageRuns() {
  CNetMessageAddTrigger::Installed() = [](const CNetMessageAddTrigger& m) {
    auto* target = dynamic_cast<CScriptedObject*>(vortan::ResolveObject(m.m_target));
    // An id that resolves to nothing, or to an object that runs no scripts, drops the message
    // silently.
    if (target == nullptr) return;
    CScriptTrigger trigger(uint16_t(m.m_trigger), m.m_number);
    trigger.m_string1 = m.m_string1;
    if (m.m_object != -1) {
      if (CAreaObject* named = vortan::ResolveObject(m.m_object)) trigger.m_object = named->GetObjectSpec();
      // The id is written after the specifier is copied, so the trigger carries it even when the
      // named object cannot be resolved.
      trigger.m_object.m_Instance = m.m_object;
    }
    target->AddTrigger(trigger);
  };
  CNetMessageSetReactionBase::Installed() = [](const CNetMessageSetReactionBase& m) {
    if (auto* creature = dynamic_cast<CGameSprite*>(vortan::ResolveObject(m.m_target))) {
      // The old base must be saved before the next line overwrites it. The changed mark is set
      // even when the new value equals the old one.
      creature->m_nPrevReactionBase = creature->m_nReactionBase;
      creature->m_nReactionBase = uint8_t(m.m_value);
      creature->m_bReactionChanged = 1;
    }
  };
}

void vortan::RemoveScriptMessageRuns() {
  CNetMessageAddTrigger::Installed() = nullptr;
  CNetMessageSetReactionBase::Installed() = nullptr;
}
