// The host's delayed party move and the gathering it runs.
#include "game/PartyMove.h"

#include <memory>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "net/messages/NetMessageQueue.h"

namespace vortan {

namespace {
// The feedback line of a member the party's gathering sends away.
constexpr int32_t kGatherFeedback = 38;
}  // namespace

int32_t GatherPartyInArea(CMerGame& game, int32_t x, int32_t y, uint16_t facing, const std::string& area,
                          const std::string& second) {
  (void)second;
  (void)facing;  // the travel action faces the member as its arrival does
  CString target(area.c_str());
  CPoint point(x, y);
  const CGameSprite* leader = ResolveCreature(game.GetGroupLeaderId());
  if (leader != nullptr && leader->m_pArea != nullptr &&
      leader->m_pArea->m_resRef.ToString().CompareNoCase(target) != 0) {
    target = leader->m_pArea->m_resRef.ToString();
    point = leader->m_pos;
  }
  const GameServices s = CurrentGameServices();
  const bool session = SessionActive(s);
  const int32_t local = LocalPlayerId(s);
  int32_t moved = 0;
  for (int32_t p = 0; p < CMerGame::kPartySlots; ++p) {
    CGameSprite* c = ResolveCreature(game.GetPartyMemberId(p));
    if (c == nullptr || !c->IsAlive() || c->m_pArea == nullptr) continue;
    if (c->m_pArea->m_resRef.ToString().CompareNoCase(target) == 0) continue;
    // The host walks the member over, so the host's player holds it.
    const int32_t slot = game.GetCharacterSlot(c->m_id);
    if (session && slot >= 0 && game.m_sessionSettings.GetCharacterSlotOwner(slot) != local)
      game.m_sessionSettings.SetCharacterSlotOwner(slot, local);
    c->BuildFeedbackText(kGatherFeedback, 0, 0, 0, -1, 0, CString());
    if (s.queue != nullptr)
      s.queue->Add(std::make_unique<CNetMessageAddAction>(
          c->m_id, CScriptAction::CScriptActionWithString(CGameSprite::kTravelAction, &target, point.x, point.y, 0)));
    ++moved;
    // With nobody of the party left on the visible area, the view goes
    // where this member stands.
    CGameArea* visible = game.GetVisibleArea();
    if (visible != nullptr && visible->m_nPartyPresence == 0 && c->m_pArea != visible) {
      game.RefreshSelection();
      game.SwitchVisibleAreaTo(*c->m_pArea);
    }
  }
  LogInfo("Party: %d members sent to %s", int(moved), target.GetString());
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
