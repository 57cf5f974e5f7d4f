// The game object's fields and start-area loader as the rule tables reach them.
#include "game/GameRulesSeam.h"

#include <cstdio>

#include "framework/core/C2DATable.h"
#include "framework/resources/TableResources.h"
#include "game/MerGame.h"

namespace vortan {

uint32_t GetExpansionFlag(const CMerGame* game) { return game ? game->m_bExpansionTables : 0; }
uint32_t GetArenaCampaignFlag(const CMerGame* game) { return game ? game->m_bArenaCampaign : 0; }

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
