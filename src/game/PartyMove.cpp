// The host's delayed party move and the gathering it runs.
#include "game/PartyMove.h"

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace vortan {

int32_t GatherPartyInArea(CMerGame& game, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                          const std::string& second) {
  (void)second;
  CString target(area.c_str());
  CPoint point(x, y);
  int32_t toward = facing;
  const CGameSprite* leader = ResolveCreature(game.GetGroupLeaderId());
  if (leader != nullptr && leader->m_pArea != nullptr &&
      leader->m_pArea->m_resRef.ToString().CompareNoCase(target) != 0) {
    target = leader->m_pArea->m_resRef.ToString();
    point = leader->m_pos;
    toward = leader->m_nDirection;
  }
  int32_t moved = 0;
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    CGameSprite* c = ResolveCreature(game.GetCharacterSlotId(i));
    if (c == nullptr || !c->IsAlive()) continue;
    if (c->m_pArea != nullptr && c->m_pArea->m_resRef.ToString().CompareNoCase(target) == 0) continue;
    c->MoveToArea(target, point, toward, 0, 0, c->m_pos);
    ++moved;
  }
  LogInfo("Party: %d members gathered on %s", int(moved), target.GetString());
  return moved;
}

bool RunDuePartyMove(WorldScreenSeam& world, CMerGame& game, uint64_t nowMs) {
  WorldScreenSeam::PendingPartyMove& m = world.m_pendingPartyMove;
  if (!m.armed || m.due < 0 || nowMs < uint64_t(m.due)) return false;
  const WorldScreenSeam::PendingPartyMove run = m;
  m = WorldScreenSeam::PendingPartyMove();
  GatherPartyInArea(game, run.x, run.y, run.facing, run.area, run.second);
  return true;
}

}  // namespace vortan
