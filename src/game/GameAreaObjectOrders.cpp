// The area objects' orders carried out on the game object, its selection group and its action bar.
#include "game/GameAreaObjectOrders.h"

#include "area/GameArea.h"
#include "game/ButtonArray.h"
#include "game/MerGame.h"

namespace vortan {

void GameAreaObjectOrders::StopMembers() {
  if (CMerGame* game = GetGame()) game->m_selectionGroup.StopMembers();
}

void GameAreaObjectOrders::MoveToPoint(const CPoint& p, bool append, uint16_t formation, const CPoint& facing) {
  if (CMerGame* game = GetGame()) game->m_selectionGroup.GroupMove(p.x, p.y, append, int16_t(formation), facing.x, facing.y);
}

// The formation's facing shown at the point before the move that follows.
void GameAreaObjectOrders::SetDragFacing(const CPoint& p, uint16_t formation, const CPoint& facing) {
  if (CMerGame* game = GetGame()) game->m_selectionGroup.PreviewFormation(p.x, p.y, int16_t(formation), facing.x, facing.y);
}

// The move of the facing mode: to the point, in the formation, queued
// behind the members' orders when the flag asks for it.
void GameAreaObjectOrders::MoveToPointFacing(const CPoint& p, uint16_t formation, const CPoint& facing, int32_t flag) {
  if (CMerGame* game = GetGame())
    game->m_selectionGroup.GroupMove(p.x, p.y, flag != 0, int16_t(formation), facing.x, facing.y);
}

void GameAreaObjectOrders::SetInputMode(uint16_t mode, uint32_t parameter) {
  CMerGame* game = GetGame();
  if (game == nullptr) return;
  game->SetInputMode(mode, 0);
  game->m_nInputModeParameter = parameter;
  game->m_pickedTargetIds.RemoveAll();
}

void GameAreaObjectOrders::SetPressedButtonAndRefresh(int32_t button) {
  CMerGame* game = GetGame();
  if (game == nullptr) return;
  CMerButtonArray& bar = game->GetButtonArray();
  bar.m_nSelectedButtonType = button;
  bar.RefreshState();
}

void GameAreaObjectOrders::OnClickGround(CGameArea* area, const CPoint& p) {
  if (area != nullptr) area->OnClickGround(p);
}

GameAreaObjectOrders& GameAreaObjectOrdersInstance() {
  static GameAreaObjectOrders orders;
  return orders;
}

}  // namespace vortan
