// The recording stand-in of the creature's order services and the installed instance.
#include "creature/CreatureOrders.h"

#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

// Keeps per-creature order state in a map keyed by object ID, while the queue operations act on
// the creature itself. Voice, selection, ability targets and immediate casts do both: they are
// recorded first and then carried out. Callers reach the active implementation through
// CreatureOrders(). Looking up an ID without an entry creates one with default values, even from
// the const getters, so personal space reads 3 until something sets it.
CRecordingCreatureOrders::State& CRecordingCreatureOrders::Of(const CGameSprite& c) { return states_[c.m_id]; }

uint8_t CRecordingCreatureOrders::GetFacing(const CGameSprite& c) const { return states_[c.m_id].facing; }
int16_t CRecordingCreatureOrders::GetLoadState(const CGameSprite& c) const { return states_[c.m_id].loadState; }
int32_t CRecordingCreatureOrders::GetPersonalSpace(const CGameSprite& c) const {
  return states_[c.m_id].personalSpace;
}
int32_t CRecordingCreatureOrders::GetCurrentActionId(const CGameSprite& c) const {
  const int32_t id = c.GetCurrentActionId();
  // The creature reports 0 when it has no action, but callers of this interface expect -1.
  return id == 0 ? -1 : id;
}

ICreatureOrders::ChosenAbility CRecordingCreatureOrders::GetChosenAbility(const CGameSprite& c) const {
  return states_[c.m_id].ability;
}

// --- The creature's own queue.

void CRecordingCreatureOrders::InsertActionAtFront(CGameSprite& c, const CScriptAction& a) { c.InsertActionAtFront(a); }

void CRecordingCreatureOrders::AppendAction(CGameSprite& c, const CScriptAction& a) { c.AppendAction(a); }

bool CRecordingCreatureOrders::GetCurrentAction(const CGameSprite& c, CScriptAction& out) const {
  if (c.m_curAction.m_id == 0) return false;
  out = c.m_curAction;
  return true;
}

bool CRecordingCreatureOrders::GetQueueHead(const CGameSprite& c, CScriptAction& out) const {
  if (c.m_actionQueue.empty()) return false;
  // Copies the action out and leaves it queued; TakeNextAction is the call that removes it.
  out = *c.m_actionQueue[0];
  return true;
}

bool CRecordingCreatureOrders::TakeNextAction(CGameSprite& c) {
  // Testing first means an empty queue leaves the current action in place.
  if (c.m_actionQueue.empty()) return false;
  CScriptAction next;
  c.SetCurrentAction(c.GetNextAction(next));
  return true;
}

void CRecordingCreatureOrders::ClearActions(CGameSprite& c) {
  c.ClearActions(0);
  c.SetCurrentAction(CScriptedObject::NoAction());
}

void CRecordingCreatureOrders::ClearUnmarkedActions(CGameSprite& c) {
  // Only bit 0 counts: flags 3 gives 1 and stays, flags 2 gives 0 and is removed.
  c.m_actionQueue.erase_if([](const CScriptAction& a) { return (a.m_flags & 1) == 0; });
}

void CRecordingCreatureOrders::SetFormationMarker(CGameSprite& c, const CPoint& p, bool on) {
  State& s = Of(c);
  s.marker = p;
  s.markerOn = on;
}

void CRecordingCreatureOrders::PlaySoundSetEvent(CGameSprite& c, int32_t event) {
  Of(c).voices.push_back(event);
  c.PlaySoundSetEvent(event, true, true, false);
}

void CRecordingCreatureOrders::SetSelected(CGameSprite& c, bool on) {
  Of(c).selected = on;
  if (on)
    c.Select();
  else
    c.Deselect();
}

namespace vortan {
namespace {
// Borrowed and not deleted here, so an installed object must outlive its use.
ICreatureOrders* g_installed = nullptr;
}

CRecordingCreatureOrders& RecordingCreatureOrders() {
  static CRecordingCreatureOrders recording;
  return recording;
}

// The choice is made on each call, so a reference kept from earlier does not follow a later
// SetCreatureOrders.
ICreatureOrders& CreatureOrders() { return g_installed ? *g_installed : RecordingCreatureOrders(); }

void SetCreatureOrders(ICreatureOrders* orders) { g_installed = orders; }

}  // namespace vortan

void CRecordingCreatureOrders::SetAbilityTargets(CGameSprite& c, const std::vector<CPoint>& points,
                                                 const std::vector<int32_t>& objects) {
  // Both the record and the creature's lists are replaced whole, so empty vectors clear earlier
  // targets.
  Of(c).targetPoints = points;
  Of(c).targetObjects = objects;
  c.m_extraPoints = points;
  c.m_extraTargets = objects;
}

void CRecordingCreatureOrders::CastAtOnce(CGameSprite& c, const CResRef& spell, const CPoint& point,
                                          int32_t objectId) {
  // Counted before the target is looked up, so the count also includes casts whose object does not
  // resolve. Such a cast does not fall back to the point.
  ++Of(c).castsAtOnce;
  if (objectId != -1) {
    if (CAreaObject* target = vortan::ResolveObject(objectId))
      c.CastSpellOnObject(spell, target, false, -1, nullptr, true, false);
  } else {
    c.CastSpellAtPoint(spell, point, false, -1, nullptr, true, false);
  }
}
