// Choosing whom a creature acts against: the target finder with its targeted-by counts (14, 47), the attack on a visible target (94), the frenzy (124) and the shout every object in hearing range receives (17).
#include <memory>

#include "ai/ScriptResolve.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/SharedHelpers.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"

namespace {

// Statuses an action method returns: kDone ends it, and kStillRunning asks to be called again.
constexpr uint16_t kDone = 0xFFFF, kStillRunning = 1;
constexpr uint16_t kAttack = 3, kWait = 63, kNoAction = 0;
constexpr int16_t kTriggerHeardShout = 3;
constexpr int32_t kFrenzyWaitSeconds = 6;
// Below this roll (of 100) a frenzied creature strikes at anything near.
constexpr int kAnyTargetBelow = 25;

// A specifier that names one object by its ID alone.
CScriptObjectSpec OnlyInstance(int32_t id) {
  // The spec is a copy of ANYONE, so setting the instance leaves the shared constant untouched.
  CScriptObjectSpec spec = CScriptObjectSpec::ANYONE;
  spec.m_Instance = id;
  return spec;
}

}  // namespace

// m_bNotTargeted mirrors a zero count. The two methods that change the count also keep the flag in
// step, so change them together.
void CGameSprite::AddTargeter() {
  ++m_nTargeterCount;
  m_bNotTargeted = 0;
}

void CGameSprite::RemoveTargeter() {
  // A count already at 0 stays there (a targeter removed twice).
  if (m_nTargeterCount > 0) --m_nTargeterCount;
  if (m_nTargeterCount == 0) m_bNotTargeted = 1;
}

// Finds the object the current action aims at and moves the targeted-by count from the previous
// target to the new one. m_nLastFoundTargetId remembers whom this creature found last, with -1 for
// nobody, so repeated calls on the same target count it once.
CAreaObject* CGameSprite::FindActionTarget() {
  CAreaObject* t = vortan::FindNearest(m_curAction.m_target, *this, false);
  // Counts move only for a selected creature that can be controlled; others still record the last
  // target's ID.
  const bool counts = m_bSelected && CanBeControlled(0);
  if (t == nullptr) {
    if (m_nLastFoundTargetId == -1) return nullptr;
    if (counts) {
      CAreaObject* last = vortan::ResolveObject(m_nLastFoundTargetId);
      if (last == nullptr) return nullptr;
      if (auto* creature = dynamic_cast<CGameSprite*>(last)) creature->RemoveTargeter();
    }
    m_nLastFoundTargetId = -1;
    return nullptr;
  }
  // An open specifier is tied to the object just found, so the action now names that one object.
  if (m_curAction.m_target.m_Instance == -1) m_curAction.m_target.m_Instance = t->m_id;
  if (m_nLastFoundTargetId != t->m_id) {
    bool oldGone = false;
    if (m_nLastFoundTargetId != -1) {
      CAreaObject* old = vortan::ResolveObject(m_nLastFoundTargetId);
      oldGone = old == nullptr;
      if (!oldGone && counts)
        if (auto* creature = dynamic_cast<CGameSprite*>(old)) creature->RemoveTargeter();
    }
    if (!oldGone) {
      if (counts)
        if (auto* creature = dynamic_cast<CGameSprite*>(t)) creature->AddTargeter();
      m_nLastFoundTargetId = t->m_id;
    }
  }
  // These refusals come after the bookkeeping, so a target refused here is still remembered and
  // may already be counted.
  if (auto* creature = dynamic_cast<CGameSprite*>(t)) {
    if (vortan::ObjectSpecListContains(creature->GetLiveStats().m_specifierList100, GetObjectSpec())) return nullptr;
    if (creature->m_bActive == 0) return nullptr;
  }
  return t;
}

uint16_t CGameSprite::AttackIfVisibleAction(CGameSprite* target) {
  // An absent target ends the action without queuing anything.
  if (target == nullptr || !target->IsPresentHere()) return kDone;
  if (m_bResponseQueued) return kStillRunning;
  // Name and instance are cleared before both insertions, so neither queued action is tied to the
  // target passed in.
  m_curAction.m_target.m_name = "";
  m_curAction.m_target.m_Instance = -1;
  InsertActionAtFront(m_curAction);
  // Inserted last, the attack stands in front of the repeated action and runs before it.
  InsertActionAtFront(CScriptAction(kAttack, m_curAction.m_target, 0, 0, 0));
  return kDone;
}

uint16_t CGameSprite::RampageAction() {
  // The count drops before the action is queued again, so the copy carries the lower number.
  // Starting from 3, two calls act (at 2 and 1) and the third ends at 0.
  --m_curAction.m_number1;
  if (m_bFrenzyFlag == 0 || m_curAction.m_number1 <= 0) return kDone;
  const int roll = RandomRange(100);
  const uint8_t seesInvisible = CanSeeInvisible() ? 1 : 0;
  // Without an area the search gives -1, the same as finding nobody.
  auto nearest = [&](const CScriptObjectSpec& pattern) {
    return m_pArea != nullptr
               ? m_pArea->GetNthNearestObject(m_id, pattern, GetSightRadius(), GetTerrainTable(), 1, seesInvisible, 0,
                                              0, 1)
               : -1;
  };
  // A roll of 25 or more looks for enemies alone, while 24 or less, or a set
  // m_bFrenzyEnemyBlocked, accepts anyone.
  if (roll >= kAnyTargetBelow && GetLiveStats().m_bFrenzyEnemyBlocked == 0) {
    CScriptObjectSpec enemy;
    m_liveTypeAI.GetEnemySpec(enemy);
    const int32_t id = nearest(enemy);
    // The frenzy goes in first so that the attack or the wait lands ahead of it. With no enemy
    // near, the creature waits and then tries again.
    InsertActionAtFront(m_curAction);
    if (id != -1)
      InsertActionAtFront(CScriptAction(kAttack, OnlyInstance(id), 0, 0, 0));
    else
      InsertActionAtFront(CScriptAction(kWait, CScriptObjectSpec::ANYONE, kFrenzyWaitSeconds, 0, 0));
    return kDone;
  }
  const int32_t id = nearest(CScriptObjectSpec::ANYONE);
  if (id != -1) {
    InsertActionAtFront(m_curAction);
    InsertActionAtFront(CScriptAction(kAttack, OnlyInstance(id), 0, 0, 0));
  } else {
    // Nothing at all near: the frenzy ends.
    InsertActionAtFront(CScriptAction(kNoAction, CScriptObjectSpec::ANYONE, 0, 0, 0));
  }
  return kDone;
}

uint16_t CGameSprite::ShoutAction() {
  if (m_pArea == nullptr) return kDone;
  const int16_t range = GetAudibleRange();
  // Creatures and doors share one list of the area, containers another;
  // the shout reaches both.
  CObjectIdList heard(10);
  m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, range, GetTerrainTable(), heard, 0, 1);
  m_pArea->GetObjectsInRange(m_pos, CScriptObjectSpec::ANYONE, range, GetTerrainTable(), heard, 0, 1, 1);
  // GetNext returns the ID at p and moves p on, which is why the loop header has no step of its
  // own.
  for (POSITION p = heard.GetHeadPosition(); p != nullptr;) {
    const int32_t id = heard.GetNext(p);
    PostMessage(std::make_unique<CNetMessageAddTrigger>(id, m_id, kTriggerHeardShout, 0, m_id));
  }
  return kDone;
}
