// The fog settings' key (the area or FOG_TYPE) and the FOGAREA and FOGPT rows.
#include "area/weather/FogSettings.h"

#include "area/weather/FogSolver.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "game/GameVariables.h"
#include "rules/tables/CGameRules.h"

// Picks the row name for an area's fog and reads that row from the rule tables. A FOG_TYPE
// variable replaces the area's name whenever it exists, even at value 0.
std::string FogSettingsKey(const std::string& areaName, CGameVariableTable* globals) {
  const CGameVariable* v = globals != nullptr ? globals->FindVariable("FOG_TYPE") : nullptr;
  const int32_t value = v != nullptr ? v->m_intValue : 0;
  return CFogSolver::SettingsKey(areaName, v != nullptr ? &value : nullptr);
}

FogSettings ReadFogSettings(const CGameRules& rules, const std::string& key) {
  FogSettings s;
  const CString k(key.c_str());
  rules.GetFogAreaSettings(k, s.contrast, s.dense, s.thin, s.opacity, s.preDisperseSeconds);
  CPoint p;
  // The position comes back through p and is copied whether or not this answers true.
  s.pointSource = rules.GetFogPointSettings(k, s.amount, s.duration, p, s.u, s.v);
  s.x = p.x;
  s.y = p.y;
  return s;
}
