// The base status-trigger test of scripted objects (variables, timers, time of day, periods, draws) and variable scopes.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "ai/CScript.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/CResRef.h"
#include "framework/core/GlobalConstants.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"

namespace {

constexpr size_t kScopeLength = 6;

std::string_view View(const CString& s) { return {s.GetString(), size_t(s.GetLength())}; }

// --- Scopes.

CGameVariableTable* GlobalTable() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? &game->m_variables : nullptr;
}

// Only creatures keep variables of their own.
CGameVariableTable* LocalTable(CScriptedObject& self) {
  auto* creature = dynamic_cast<CGameSprite*>(&self);
  return creature != nullptr ? creature->m_pLocalVariables.get() : nullptr;
}

CGameVariableTable* LoadedAreaTable(const CResRef& name) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetLoadedArea(name) : nullptr;
  return area != nullptr ? &area->m_variables : nullptr;
}

// The table a scope names, compared with exact case. "MYAREA" is the
// object's own area: looked up among the loaded areas by its name, or with
// ownAreaDirect taken as it is.
CGameVariableTable* ScopeTable(CScriptedObject& self, std::string_view scope, bool ownAreaDirect) {
  if (scope == "GLOBAL") return GlobalTable();
  if (scope == "LOCALS") return LocalTable(self);
  if (scope == "MYAREA") {
    if (self.m_pArea == nullptr) return nullptr;
    return ownAreaDirect ? &self.m_pArea->m_variables : LoadedAreaTable(self.m_pArea->m_resRef);
  }
  // A scope longer than a resource name names no area: cut, it would find
  // one whose name merely starts the same way.
  if (scope.empty() || scope.size() > size_t(CResRef::kSize)) return nullptr;
  char text[CResRef::kSize + 1] = {};
  std::copy(scope.begin(), scope.end(), text);
  return LoadedAreaTable(CResRef(text));
}

// The first six characters of a text, upper-cased (ASCII).
struct UpperScope {
  explicit UpperScope(std::string_view text) {
    length = std::min(text.size(), kScopeLength);
    for (size_t i = 0; i < length; ++i) {
      const char c = text[i];
      chars[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
  }
  std::string_view View() const { return {chars, length}; }
  char chars[kScopeLength] = {};
  size_t length = 0;
};

vortan::TriggerVariable Read(CGameVariableTable* table, std::string_view name) {
  vortan::TriggerVariable v;
  v.table = table;
  if (table != nullptr) v.variable = table->FindVariable(name);
  return v;
}

// A compare-with-number trigger: false without a table, a missing variable
// counts 0.
int32_t CompareVariable(const vortan::TriggerVariable& v, int offset, int32_t argument) {
  return v.table != nullptr && vortan::CompareTriggerValue(offset, v.Value(), argument) ? 1 : 0;
}

// Timer triggers hold a moment of a clock in a variable: equal, run out
// (before now) and still running (after now), unsigned; a missing timer is
// false in all three.
int32_t CompareTimer(const vortan::TriggerVariable& v, int offset, uint32_t now) {
  if (v.variable == nullptr) return 0;
  const uint32_t value = uint32_t(v.variable->m_intValue);
  switch (offset) {
    case 0: return value == now ? 1 : 0;
    case 1: return value < now ? 1 : 0;
    case 2: return now < value ? 1 : 0;
    default: return 0;
  }
}

// The global death counter of a creature's script name.
vortan::TriggerVariable DeathCounter(const CString& scriptName) {
  CString name = g_deathVariablePrefix + scriptName;
  std::string_view view = View(name);
  return Read(GlobalTable(), view.substr(0, std::min<size_t>(view.size(), 32)));
}

// Two variables of one table compared; missing ones count 0.
int32_t CompareTwo(CGameVariableTable* table, const CScriptTrigger& t, int offset) {
  if (table == nullptr) return 0;
  const int32_t a = Read(table, View(t.m_string1)).Value();
  const int32_t b = Read(table, View(t.m_string2)).Value();
  return vortan::CompareTriggerValue(offset, a, b) ? 1 : 0;
}

// --- The clock: the world timer's rounded hour and parts of the day.

uint32_t GameTime() { return vortan::GetWorldTimer().m_gameTime; }
int32_t CurrentHour() { return vortan::GetWorldTimer().GetCurrentHour(); }

bool IsPartOfDay(int32_t part) {
  switch (part) {
    case 0: return vortan::GetWorldTimer().IsDay();
    case 1: return vortan::GetWorldTimer().IsDusk();
    case 2: return vortan::GetWorldTimer().IsNight();
    case 3: return vortan::GetWorldTimer().IsDawn();
    default: return false;
  }
}

// The first day is day 1; the count wraps as a 16-bit value.
int32_t DayNumber() { return uint16_t(GameTime() / CTimerWorld::kTicksPerDay + 1); }

// The real play-time clock, in the game clock's ticks.
uint32_t RealTime() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_nFrameCounter : 0;
}

}  // namespace

// --- The shared frame.

int32_t vortan::TriggerVariable::Value() const { return variable != nullptr ? variable->m_intValue : 0; }

vortan::TriggerVariable vortan::ReadJoinedVariable(CScriptedObject& self, const CString& joined) {
  const std::string_view text = View(joined);
  const UpperScope scope(text);
  // The table normalises the name itself (blanks removed, upper case).
  return Read(ScopeTable(self, scope.View(), false), text.substr(scope.length));
}

vortan::TriggerVariable vortan::ReadSplitVariable(CScriptedObject& self, const CString& name, const CString& scope) {
  const UpperScope upper(View(scope));
  return Read(ScopeTable(self, upper.View(), false), View(name));
}

CScriptObjectSpec vortan::ResolveTriggerObject(CScriptedObject& self, const CScriptTrigger& trigger) {
  CScriptObjectSpec spec = trigger.m_object;
  vortan::Resolve(spec, self);
  return spec;
}

CAreaObject* vortan::FindTriggerObject(CScriptedObject& self, const CScriptTrigger& trigger, TriggerLookup how) {
  // The object's own operation resolves a copy of the specifier itself; a
  // creature may answer it its own way.
  if (how == TriggerLookup::NamedCreature) {
    CGameSprite* creature = nullptr;
    self.GetSpecifiedCreature(trigger.m_object, creature);
    return creature;
  }
  const CScriptObjectSpec spec = ResolveTriggerObject(self, trigger);
  switch (how) {
    case TriggerLookup::NamedObject:
      return vortan::FindNearestOfType(spec, self, CAreaObject::kTypeAnyScripted, false);
    case TriggerLookup::NamedCreatureByType:
      return vortan::FindNearestOfType(spec, self, CAreaObject::kTypeCreature, false);
    case TriggerLookup::NearestMatch:
      return vortan::FindNearest(spec, self, false);
    case TriggerLookup::TargetedCreature:
      // As actions find their targets: inactive and protected creatures
      // are not found, a creature keeping to its personal space reaches
      // only so far, and the object is told what was found.
      return self.GetObjectOfType(spec, CAreaObject::kTypeCreature);
    case TriggerLookup::NamedCreature:
      break;
  }
  return nullptr;
}

// --- Variable lookup.

CGameVariable* CScriptedObject::FindVariable(const CString& scope, const CString& name) {
  return Read(ScopeTable(*this, View(scope), false), View(name)).variable;
}

CGameVariable* CScriptedObject::FindVariableRef(const CString& scope, const CString& name) {
  return Read(ScopeTable(*this, View(scope), true), View(name)).variable;
}

// --- The test: one branch on the id over the base range. An id without a
// case answers 0; the negation flag is never read here, the condition
// evaluator applies it, so a negated id without a case holds.

int32_t CScriptedObject::EvaluateStatusTrigger(const CScriptTrigger& t) {
  const int16_t id = int16_t(t.m_id);
  if (id < vortan::kFirstStatusTrigger || id > vortan::kLastStatusTrigger) return 0;
  switch (uint16_t(id)) {
    // A scoped variable compared with number 1.
    case 0x400F: return CompareVariable(vortan::ReadJoinedVariable(*this, t.m_string1), 0, t.m_param1);
    case 0x4034: return CompareVariable(vortan::ReadJoinedVariable(*this, t.m_string1), 1, t.m_param1);
    case 0x4035: return CompareVariable(vortan::ReadJoinedVariable(*this, t.m_string1), 2, t.m_param1);
    // The whole of string 1 names a global variable: it is not split.
    case 0x40C6:
    case 0x40C7:
    case 0x40C8:  // the table upper-cases the name itself
      return CompareVariable(Read(GlobalTable(), View(t.m_string1)), t.m_id - 0x40C6, t.m_param1);
    // Timers against the game clock and the real play-time clock.
    case 0x403F:
    case 0x4040:
    case 0x4041:
      return CompareTimer(vortan::ReadSplitVariable(*this, t.m_string1, t.m_string2), t.m_id - 0x403F, GameTime());
    case 0x40B5:
    case 0x40B6:
    case 0x40B7:
      return CompareTimer(vortan::ReadSplitVariable(*this, t.m_string1, t.m_string2), t.m_id - 0x40B5, RealTime());
    // A flag word: the scope and name are taken as written.
    case 0x40F7: {
      const CGameVariable* v = FindVariableRef(t.m_string2, t.m_string1);
      return v != nullptr && (v->m_intValue & t.m_param1) != 0 ? 1 : 0;
    }
    // Two variables of the global or the own local table.
    case 0x4098:
    case 0x4099:
    case 0x409A: return CompareTwo(GlobalTable(), t, t.m_id - 0x4098);
    case 0x409B:
    case 0x409C:
    case 0x409D: return CompareTwo(LocalTable(*this), t, t.m_id - 0x409B);
    // Always holds; the variable picks the response the next choice takes.
    case 0x40E5: m_nForcedResponse = vortan::ReadSplitVariable(*this, t.m_string1, t.m_string2).Value(); return 1;
    // A creature's death counter.
    case 0x4051: {
      const vortan::TriggerVariable v = DeathCounter(t.m_string1);
      return v.variable != nullptr && v.variable->m_intValue >= 1 ? 1 : 0;
    }
    case 0x4071:
    case 0x4072:
    case 0x4073: return CompareVariable(DeathCounter(t.m_string1), t.m_id - 0x4071, t.m_param1);
    // The clock.
    case 0x401E: return CurrentHour() == t.m_param1 ? 1 : 0;
    case 0x4068: return CurrentHour() > t.m_param1 ? 1 : 0;
    case 0x4069: return CurrentHour() < t.m_param1 ? 1 : 0;
    case 0x401F: return IsPartOfDay(t.m_param1) ? 1 : 0;
    case 0x40A2:
    case 0x40A3:
    case 0x40A4: return vortan::CompareTriggerValue(t.m_id - 0x40A2, DayNumber(), t.m_param1) ? 1 : 0;
    // About once per period of script passes, widened by the passes skipped
    // while an action ran. The pass counter is unsigned, so is the period.
    case 0x4027:
      if (t.m_param1 == 0) return 0;
      return m_nScriptPassCount % uint32_t(t.m_param1) <= m_nSkippedPasses ? 1 : 0;
    // The update's draw within a range; 64 bits keep an extreme draw or
    // range from overflowing.
    case 0x4047:
    case 0x4048:
    case 0x4049: {
      if (t.m_param1 == 0) return 0;
      const int64_t roll = int64_t(m_nRandom) % int64_t(t.m_param1) + 1;
      const int64_t value = t.m_param2;
      const int offset = t.m_id - 0x4047;
      return (offset == 0 ? roll == value : offset == 1 ? roll > value : roll < value) ? 1 : 0;
    }
    case 0x4023: return 1;
    default: return vortan::EvaluateIdentityTrigger(*this, t);
  }
}
