// CContingency and CContingencyList: spells a creature carries that are cast when a condition comes true or when their creating spell asks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptObjectSpec.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CGameSprite;

// One stored promise: up to three spells cast at the object the target
// names when the condition holds. The creating effect is kept by value; it
// names the creating spell and, for a single-use record, the effect that
// leaves the creature with it.
struct CContingency {
  static constexpr uint32_t kSingleUse = 0x1, kCastBySource = 0x2, kQuietCast = 0x4, kNoRangeTest = 0x8;

  CScriptTrigger m_condition;
  CResRef m_spells[3];
  CScriptObjectSpec m_target;
  uint32_t m_flags = 0;
  CActiveEffect m_effect;
  int32_t m_targetText = 0;
  int32_t m_conditionText = 0;
  uint32_t m_lastFired = 0;

  CContingency();
  CContingency(const CContingency& other);
  CContingency& operator=(const CContingency& other);
};

// The records of one kind (contingencies or sequencers) in the order their
// effects appended them; the statistics record empties the list at every
// rebuild and copies it with itself.
class CContingencyList {
 public:
  static constexpr uint32_t kCooldown = 100;
  static constexpr int32_t kCastText = 0xF000F5, kUsedUpText = 0xF000F6;

  CContingencyList() = default;
  CContingencyList(const CContingencyList& other) { Copy(other); }
  CContingencyList& operator=(const CContingencyList& other) {
    if (this != &other) Copy(other);
    return *this;
  }

  void Copy(const CContingencyList& other);
  void RemoveAll() {
    m_records.clear();
    ++m_generation;
  }
  void AddTail(const CContingency& record) { m_records.push_back(std::make_unique<CContingency>(record)); }
  int32_t GetCount() const { return int32_t(m_records.size()); }
  const std::vector<std::unique_ptr<CContingency>>& Records() const { return m_records; }

  // The periodic test of the status conditions: waits for the carrier's
  // cool-down and for the end of a cutscene, then restarts the cool-down
  // and fires every record whose status condition holds.
  void CheckTriggers(CGameSprite& carrier);
  // The test of one raised event trigger: not in a cutscene; a repeating
  // record fires at most once a game tick, and one waiting for the hit
  // trigger that names the carrier itself ends the walk.
  void Fire(CGameSprite& carrier, const CScriptTrigger& trigger);
  // Every record made by the spell fires at the object (none: the record
  // casts nothing) or at the point; single-use records go without a word.
  void FireByResourceAtObject(CGameSprite& carrier, const CResRef& spell, CAreaObject* target);
  void FireByResourceAtPoint(CGameSprite& carrier, const CResRef& spell, const CPoint& point);

 private:
  // Fires the record at `index` (with the message when single use).
  void FireRecord(CGameSprite& carrier, size_t index);
  void FireByResource(CGameSprite& carrier, const CResRef& spell, CAreaObject* target, const CPoint* point);
  // Takes a used-up record out, with its creating effect from both of the
  // carrier's lists.
  void UseUp(CGameSprite& carrier, const CActiveEffect& creating, const CContingency* record);

  std::vector<std::unique_ptr<CContingency>> m_records;
  // Counts the emptyings: a walk whose cast rebuilt the carrier (and so
  // this list) stops rather than fire the new records.
  uint32_t m_generation = 0;
};
