// Whether a loaded area may be given up: the rule the host's area poll and every client's answer to it share.
#pragma once

class CGameArea;
class CMerGame;

namespace vortan {

// An area may go when no party member stands in it, it is neither the
// master area, the area kept by name nor the shown one, and the game's
// saved locations do not name it.
bool AreaMayBeUnloaded(const CMerGame& game, const CGameArea& area);

}  // namespace vortan
