// The game object's fields and start-area loader as the rule tables reach them.
#include "game/GameRulesSeam.h"

#include <cstdlib>

#include "framework/core/C2DATable.h"
#include "game/MerGame.h"

namespace vortan {

uint32_t GetExpansionFlag(const CMerGame* game) { return game ? game->m_bExpansionTables : 0; }
uint32_t GetArenaCampaignFlag(const CMerGame* game) { return game ? game->m_bArenaCampaign : 0; }

StartExperience& GetStartExperience() {
  static StartExperience values;
  return values;
}

void LoadStartAreaTable(C2DATable& startArea, const CResRef& name) {
  startArea.Load(name);
  auto value = [&](const char* row) {
    // Decimal, and 0 for a cell without digits, like every rule cell.
    return uint32_t(std::strtoll(startArea.GetAt(CString("VALUE"), CString(row)).GetString(), nullptr, 10));
  };
  StartExperience& s = GetStartExperience();
  s.xp = value("START_XP");
  s.xpCap = value("START_XP_CAP");
  if (uint32_t v = value("START_MP_XP")) s.mpXp = v;
  if (uint32_t v = value("START_MP_XP_CAP")) s.mpXpCap = v;
}

}  // namespace vortan
