// The rules' seams to the game object (its fields, its clock) and the start-area loader.
#include "rules/tables/GameRulesSeam.h"

#include <cstdio>

#include "framework/core/C2DATable.h"
#include "framework/resources/TableResources.h"
#include "rules/tables/ItemWorldSeam.h"

namespace vortan {

namespace {
GameRuleServices* g_gameServices = nullptr;
const ItemWorldClock* g_clock = nullptr;
}  // namespace

GameRuleServices& GetGameRuleServices() {
  static GameRuleServices null;
  return g_gameServices != nullptr ? *g_gameServices : null;
}

GameRuleServices* SetGameRuleServices(GameRuleServices* services) {
  GameRuleServices* before = g_gameServices;
  g_gameServices = services;
  return before;
}

const ItemWorldClock& GetItemWorldClock() {
  static const ItemWorldClock standing;
  return g_clock != nullptr ? *g_clock : standing;
}

const ItemWorldClock* SetItemWorldClock(const ItemWorldClock* clock) {
  const ItemWorldClock* before = g_clock;
  g_clock = clock;
  return before;
}

StartExperience& GetStartExperience() {
  static StartExperience values;
  return values;
}

void LoadStartAreaTable(C2DATable& startArea, const CResRef& name) {
  vortan::Load2DA(startArea, name);
  // A cell read as "%d": one that holds no number (a missing row answers
  // the table's default) leaves its value as it was.
  auto value = [&](const char* row, uint32_t& out) {
    int v = 0;
    if (std::sscanf(startArea.GetAt(CString("VALUE"), CString(row)).GetString(), "%d", &v) != 1) return false;
    out = uint32_t(v);
    return true;
  };
  StartExperience& s = GetStartExperience();
  value("START_XP", s.xp);
  value("START_XP_CAP", s.xpCap);
  uint32_t v = 0;
  if (value("START_MP_XP", v) && v != 0) s.mpXp = v;
  if (value("START_MP_XP_CAP", v) && v != 0) s.mpXpCap = v;
}

}  // namespace vortan
