// Contingencies: the record's copy, the periodic status test, the raised-trigger test, firing by the creating spell, and using a single-use record up.
#include "effects/CContingency.h"

#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/AreaObjectMessages.h"

namespace {

constexpr uint32_t kTextColour = 0xBED7D7;
constexpr uint16_t kTriggerHit = 0x0020;

// With no game object the answer is false, so callers go on as if no cutscene ran.
bool InCutscene() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && (game->m_nInteractionMode == CMerGame::kModeCutscene ||
                             game->m_nInteractionMode == CMerGame::kModeCutscene2);
}

uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }

// The creating effect's source casts when the record asks for it and it is
// still there; otherwise the carrier.
CScriptedObject& CasterOf(const CContingency& record, CGameSprite& carrier) {
  // A source that has left, or that resolves to something other than a scripted object, falls
  // through to the carrier, so a caster is always returned.
  if (record.m_flags & CContingency::kCastBySource)
    if (auto* source = dynamic_cast<CScriptedObject*>(vortan::ResolveObject(record.m_effect.m_sourceId)))
      return *source;
  return carrier;
}

// The record's spells, 1 always and 2 and 3 when named, at the object or
// the point.
void CastSpells(const CContingency& record, CScriptedObject& caster, CAreaObject* target, const CPoint* point) {
  const bool rangeTest = (record.m_flags & CContingency::kNoRangeTest) == 0;
  const bool quiet = (record.m_flags & CContingency::kQuietCast) != 0;
  // The first spell is cast without a validity test. The other two are tested separately, so an
  // empty second slot does not keep the third from being cast.
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && !record.m_spells[k].IsValid()) continue;
    // A point takes precedence over the target. The last two arguments are always opposites: a
    // quiet record passes false then true, any other record true then false.
    if (point != nullptr)
      caster.CastSpellAtPoint(record.m_spells[k], *point, rangeTest, CContingencyList::kCastText, nullptr, !quiet,
                              quiet);
    else
      caster.CastSpellOnObject(record.m_spells[k], target, rangeTest, CContingencyList::kCastText, nullptr, !quiet,
                               quiet);
  }
}

}  // namespace

CContingency::CContingency() = default;

// The array is filled in the body, the other fields in the initialiser list. A field added to the
// record must be added both here and in the assignment operator, or copied lists lose it.
CContingency::CContingency(const CContingency& other)
    : m_condition(other.m_condition), m_target(other.m_target), m_flags(other.m_flags),
      m_effect(other.m_effect), m_targetText(other.m_targetText), m_conditionText(other.m_conditionText),
      m_lastFired(other.m_lastFired) {
  for (int k = 0; k < 3; ++k) m_spells[k] = other.m_spells[k];
}

CContingency& CContingency::operator=(const CContingency& other) {
  if (this == &other) return *this;
  m_condition = other.m_condition;
  for (int k = 0; k < 3; ++k) m_spells[k] = other.m_spells[k];
  m_target = other.m_target;
  m_flags = other.m_flags;
  m_effect = other.m_effect;
  m_targetText = other.m_targetText;
  m_conditionText = other.m_conditionText;
  m_lastFired = other.m_lastFired;
  return *this;
}

// Each record is cloned, so the two lists share no pointers. The generation is not taken over:
// RemoveAll raises this list's own count, which tells a walk in progress that its records are
// gone. The list must not be handed itself, since it is emptied before the other is read.
void CContingencyList::Copy(const CContingencyList& other) {
  RemoveAll();
  for (const auto& r : other.m_records) m_records.push_back(std::make_unique<CContingency>(*r));
}

// Strict matching also compares the source, and each of the two lists gives up at most one effect.
// `creating` must not live inside the record being erased; the callers pass the effect of their
// local copy.
void CContingencyList::UseUp(CGameSprite& carrier, const CActiveEffect& creating, const CContingency* record) {
  // The record is only compared: the removals may have emptied the list.
  carrier.m_equippedEffects.RemoveMatching(creating, carrier, 1);
  carrier.m_timedEffects.RemoveMatching(creating, carrier, 1);
  for (auto it = m_records.begin(); it != m_records.end(); ++it)
    if (it->get() == record) {
      m_records.erase(it);
      return;
    }
}

// Resolves the stored target against the carrier, casts at the object found, and then uses up a
// single-use record. The index must be within the list.
void CContingencyList::FireRecord(CGameSprite& carrier, size_t index) {
  // A copy casts: a cast may refresh the carrier, which empties this list.
  const CContingency* held = m_records[index].get();
  const CContingency record = *held;
  CScriptObjectSpec spec = record.m_target;
  vortan::Resolve(spec, carrier);
  CAreaObject* object = carrier.GetObjectOfType(spec, 0x01);
  vortan::LogInfo("Creature %d: contingency casts %s at %d", carrier.m_id, record.m_spells[0].ToString().GetString(),
                  object != nullptr ? object->m_id : -1);
  if (object != nullptr) CastSpells(record, CasterOf(record, carrier), object, nullptr);
  // This comes after the cast whether or not an object was found, so a single-use record without a
  // target is spent too.
  if ((record.m_flags & CContingency::kSingleUse) == 0) return;
  carrier.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(
      uint32_t(carrier.GetNameStrRef()), uint32_t(kUsedUpText), vortan::NameColor(carrier.m_colors[2]), kTextColour,
      -1, carrier.m_id, carrier.m_id));
  // `held` may point at a freed record by now; UseUp compares the address and does not read
  // through it.
  UseUp(carrier, record.m_effect, held);
}

void CContingencyList::CheckTriggers(CGameSprite& carrier) {
  if (carrier.m_nContingencyDelay > 0 || InCutscene()) return;
  // The cool-down restarts before any record is tested, so a pass in which nothing fires costs the
  // full 100 as well.
  carrier.m_nContingencyDelay = int32_t(kCooldown);
  for (size_t i = 0; i < m_records.size();) {
    const CContingency* record = m_records[i].get();
    // The carrier is asked only about status conditions; event conditions are left to Fire.
    if (!record->m_condition.IsStatus() || carrier.TestStatusTrigger(record->m_condition) == 0) {
      ++i;
      continue;
    }
    // Taken before the cast so that an emptying during it shows as a different number. Comparing
    // sizes would not do, because a rebuilt list can hold as many records as before.
    const uint32_t generation = m_generation;
    FireRecord(carrier, i);
    if (generation != m_generation) return;
    // A used-up record has left; the next one moved into its place.
    if (i < m_records.size() && m_records[i].get() == record) ++i;
  }
}

void CContingencyList::Fire(CGameSprite& carrier, const CScriptTrigger& trigger) {
  if (InCutscene()) return;
  const uint32_t now = Now();
  for (size_t i = 0; i < m_records.size();) {
    CContingency* record = m_records[i].get();
    // A record stamped with the current tick is passed over before its condition is compared.
    if (record->m_lastFired == now || !trigger.Match(record->m_condition)) {
      ++i;
      continue;
    }
    const bool repeating = (record->m_flags & CContingency::kSingleUse) == 0;
    // Only repeating records are held back here. A single-use record with the same condition still
    // fires.
    if (repeating && trigger.m_id == kTriggerHit && trigger.m_object.m_Instance == carrier.m_id) return;
    // Stamped before the cast, and on the list's own record, so a trigger raised by the cast
    // within the same tick finds the record already fired and cannot loop.
    if (repeating) record->m_lastFired = now;
    const uint32_t generation = m_generation;
    FireRecord(carrier, i);
    if (generation != m_generation) return;
    if (i < m_records.size() && m_records[i].get() == record) ++i;
  }
}

void CContingencyList::FireByResource(CGameSprite& carrier, const CResRef& spell, CAreaObject* target,
                                      const CPoint* point) {
  // Selection is by the creating effect's source alone: the condition, the cool-down, the tick
  // stamp and cutscenes play no part here.
  for (size_t i = 0; i < m_records.size();) {
    const CContingency* held = m_records[i].get();
    if (!(held->m_effect.m_sourceRes == spell)) {
      ++i;
      continue;
    }
    const CContingency record = *held;
    const uint32_t generation = m_generation;
    // Without an object or a point nothing is cast, yet a single-use record is still used up
    // below.
    if (point != nullptr || target != nullptr) CastSpells(record, CasterOf(record, carrier), target, point);
    if (generation != m_generation) return;
    if (record.m_flags & CContingency::kSingleUse) UseUp(carrier, record.m_effect, held);
    // Asked a second time because UseUp runs the removal code of the creating effects, and that
    // may rebuild the carrier as a cast may.
    if (generation != m_generation) return;
    if (i < m_records.size() && m_records[i].get() == held) ++i;
  }
}

void CContingencyList::FireByResourceAtObject(CGameSprite& carrier, const CResRef& spell, CAreaObject* target) {
  FireByResource(carrier, spell, target, nullptr);
}

// The address of a reference is never null, so this path always casts at the point.
void CContingencyList::FireByResourceAtPoint(CGameSprite& carrier, const CResRef& spell, const CPoint& point) {
  FireByResource(carrier, spell, nullptr, &point);
}
