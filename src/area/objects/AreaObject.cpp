// The area object base: destruction, save refusal, time jumps, removal with destruction, clicks and cursors by input mode.
#include "area/objects/AreaObject.h"

#include "area/GameArea.h"
#include "area/objects/AreaObjectOrders.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan {
namespace {
IAreaObjectOrders* g_orders = nullptr;
}

IAreaObjectOrders& AreaObjectOrders() {
  static RecordingAreaObjectOrders* fallback = new RecordingAreaObjectOrders;
  return g_orders ? *g_orders : *fallback;
}
void SetAreaObjectOrders(IAreaObjectOrders* orders) { g_orders = orders; }

void RecordingAreaObjectOrders::SetInputMode(uint16_t mode, uint32_t parameter) {
  orders.push_back({"input-mode", {-1, -1}, {-1, -1}, mode});
  if (CMerGame* game = GetGame()) {
    game->m_nInputMode = mode;
    game->m_nInputModeParameter = parameter;
    game->m_pickedTargetIds.RemoveAll();
  }
}

}  // namespace vortan

namespace {
// The game's remembered order point: x, y and a third word.
void SetOrderPoint(CMerGame& game, int32_t x, int32_t y, int32_t z) {
  game.m_lastClick[0] = uint32_t(x);
  game.m_lastClick[1] = uint32_t(y);
  game.m_lastClick[2] = uint32_t(z);
}
vortan::CursorSeam* Cursor() { return vortan::CurrentGameServices().cursor; }
}  // namespace

// Only a registered object is sure to have a living area: an area lets go of
// the objects it can still resolve when it is destroyed, so one taken out of
// the registry may point at an area that is gone. It holds no node the area
// could still walk (the area skips IDs that no longer resolve).
CAreaObject::~CAreaObject() {
  if (m_pArea != nullptr && m_id != -1 && vortan::ResolveObject(m_id) == this) CAreaObject::RemoveFromArea();
}

bool CAreaObject::CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  (void)forRest, (void)checkBattles;
  outStrref = kCannotSaveStrref;
  return false;
}

bool CAreaObject::AdvanceTime(uint32_t ticks) {
  (void)ticks;
  RemoveFromArea();
  return false;
}

void CAreaObject::RemoveAndDestroy() {
  CAreaObject::RemoveFromArea();
  if (CObjectRegistry::Remove(m_id) == 0) delete this;
}

void CAreaObject::OnLeftButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  vortan::IAreaObjectOrders& orders = vortan::AreaObjectOrders();
  const int16_t mode = int16_t(game->m_nInputMode);
  if (mode == 2) {
    SetOrderPoint(*game, -1, -1, -1);
    return;
  }
  if (mode == 3) {
    SetOrderPoint(*game, -1, -1, -1);
    const CPoint press = m_pArea ? m_pArea->m_pressPoint : CPoint(-1, -1);
    orders.MoveToPointFacing(press, game->m_nCurrentFormation, CPoint(-1, -1), 0);
    if (m_pArea) m_pArea->m_nFacingDrag = 0;
    orders.SetInputMode(0, 0);
    orders.SetPressedButtonAndRefresh(100);
    return;
  }
  if (mode != 0) return;
  CSelectionGroup& group = game->m_selectionGroup;
  if (!group.m_bChanged && int32_t(game->m_lastClick[0]) == point.x && int32_t(game->m_lastClick[1]) == point.y)
    return;  // the same spot again gives no new order
  group.m_bChanged = 0;
  SetOrderPoint(*game, point.x, point.y, -1);
  const int members = group.m_members.GetCount();
  if (members == 0) return;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  const bool queue = world != nullptr && world->IsQueueModifierHeld();
  if (!queue) orders.StopMembers();
  if (members == 1) {
    orders.MoveToPoint(point, queue, 12, CPoint(-1, -1));
  } else if (m_pArea != nullptr && m_pArea->m_nFacingDrag != 0) {
    const CPoint press = m_pArea->m_pressPoint;
    const CPoint facing(2 * press.x - point.x, 2 * press.y - point.y);
    orders.SetDragFacing(press, game->m_nCurrentFormation, facing);
    orders.MoveToPoint(press, queue, game->m_nCurrentFormation, facing);
  } else {
    orders.MoveToPoint(point, queue, game->m_nCurrentFormation, CPoint(-1, -1));
  }
}

void CAreaObject::OnRightButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  vortan::IAreaObjectOrders& orders = vortan::AreaObjectOrders();
  const int16_t mode = int16_t(game->m_nInputMode);
  if (mode == 1 || mode == 2) {
    orders.SetInputMode(0, 0);
    orders.SetPressedButtonAndRefresh(100);
  } else if (mode == 0 && m_pArea != nullptr && m_pArea->m_nFacingDrag != 0) {
    orders.OnClickGround(m_pArea, point);
  }
}

void CAreaObject::SetCursor(int32_t hoverTime) {
  (void)hoverTime;
  CMerGame* game = vortan::GetGame();
  vortan::CursorSeam* cursor = Cursor();
  if (game == nullptr || cursor == nullptr) return;
  const uint8_t target = game->m_nTargetingCursor;
  const int32_t frame = game->m_nTargetingCursorFrame;
  switch (int16_t(game->m_nInputMode)) {
    case 0:
      cursor->SetCursor(game->m_selectionGroup.m_members.GetCount() > 0 ? 4 : 0, false, -1);
      break;
    case 1:
      cursor->SetCursor(target == 255 ? 20 : target, false, frame);
      break;
    case 2:
      if (target < 255) {
        cursor->SetCursor(target, false, frame);
        cursor->SetDimmed(true);
      } else {
        cursor->SetCursor(102, false, frame);
        cursor->SetCustomCursor(game->m_pendingAbility, false, frame);
      }
      break;
    case 3:
      cursor->SetCursor(16, false, -1);
      break;
    default:
      break;
  }
}
