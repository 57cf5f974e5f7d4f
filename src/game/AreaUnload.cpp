// The rule for giving up a loaded area in a session.
#include "game/AreaUnload.h"

#include "area/GameArea.h"
#include "game/MerGame.h"

namespace vortan {

bool AreaMayBeUnloaded(const CMerGame& game, const CGameArea& area) {
  const bool party =
      area.m_nPartyPresence > 0 && area.m_nPartyPresence != 0xFF && area.m_nPartyPresence <= game.m_nPartySize;
  if (party || &area == game.m_pMasterArea || &area == game.GetVisibleArea()) return false;
  if (game.m_keptAreaName.IsValid() && area.m_resRef == game.m_keptAreaName) return false;
  return !game.IsAreaInSavedLocations(area.m_resRef);
}

}  // namespace vortan
