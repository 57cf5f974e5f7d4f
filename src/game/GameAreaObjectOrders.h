// The game's side of the orders that clicks on area objects give: the selection group's moves, the input mode, the action bar, the ground click.
#pragma once

#include "area/objects/AreaObjectOrders.h"

namespace vortan {

// Carries the area objects' orders out on the game object: the selection
// group stops and walks (its formation moves and preview), the game's
// input-mode switch, the action bar's pressed button with the bar rebuilt
// in its state, and the area's own ground click. Without a game object
// each order does nothing.
class GameAreaObjectOrders final : public IAreaObjectOrders {
 public:
  void StopMembers() override;
  void MoveToPoint(const CPoint& p, bool append, uint16_t formation, const CPoint& facing) override;
  void SetDragFacing(const CPoint& p, uint16_t formation, const CPoint& facing) override;
  void MoveToPointFacing(const CPoint& p, uint16_t formation, const CPoint& facing, int32_t flag) override;
  void SetInputMode(uint16_t mode, uint32_t parameter) override;
  void SetPressedButtonAndRefresh(int32_t button) override;
  void OnClickGround(CGameArea* area, const CPoint& p) override;
};

// The process's one game-side implementation (installed by the application).
GameAreaObjectOrders& GameAreaObjectOrdersInstance();

}  // namespace vortan
