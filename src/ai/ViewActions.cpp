// Moving the view step by step, scripted clicks on the world screen at a point or an object, and the screen fades.
#include "ai/ViewActions.h"

#include <cstdlib>
#include <memory>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "net/messages/NetMessageQueue.h"
#include "net/messages/PendingMessages.h"

namespace vortan::view {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kMoving = 1;

enum Press { kLeftDown, kLeftUp, kLeftDouble, kRightDown, kRightUp, kRightDouble };

void PressButtons(std::initializer_list<Press> presses, const CPoint& at) {
  WorldScreenSeam* world = CurrentGameServices().world;
  if (world == nullptr) return;
  for (Press p : presses) {
    switch (p) {
      case kLeftDown: world->OnLeftButtonDown(at.x, at.y); break;
      case kLeftUp: world->OnLeftButtonUp(at.x, at.y); break;
      case kLeftDouble: world->OnLeftButtonDoubleClick(at.x, at.y); break;
      case kRightDown: world->OnRightButtonDown(at.x, at.y); break;
      case kRightUp: world->OnRightButtonUp(at.x, at.y); break;
      case kRightDouble: world->OnRightButtonDoubleClick(at.x, at.y); break;
    }
  }
}

CPoint ToScreen(CScriptedObject& self, const CPoint& p) {
  CMeridian* view = self.m_pArea != nullptr ? AreaMeridian(self.m_pArea) : nullptr;
  return view != nullptr ? view->WorldToScreen(p.x, p.y) : CPoint(-1, -1);
}

uint16_t ClickPoint(CScriptedObject& self, std::initializer_list<Press> presses) {
  const CScriptAction& a = self.m_curAction;
  const CPoint point = HeldViewPoint(a.m_point.x, a.m_point.y);
  const uint16_t moved = MoveViewTowards(self, point.x, point.y, a.m_number1);
  if (moved != kDone) return moved;
  PressButtons(presses, ToScreen(self, point));
  return kDone;
}

uint16_t ClickObject(CScriptedObject& self, CAreaObject* target, bool scroll, std::initializer_list<Press> presses) {
  if (target == nullptr) return kFailed;
  if (scroll) {
    const uint16_t moved = MoveViewTowards(self, target->m_pos.x, target->m_pos.y, self.m_curAction.m_number1);
    if (moved != kDone) return moved;
  }
  if (CGameArea* area = self.m_pArea) {
    area->m_nHoveredObject = target->m_id;
    area->m_nHoverTime = 0;
  }
  PressButtons(presses, ToScreen(self, target->m_pos));
  return kDone;
}

}  // namespace

uint16_t MoveViewTowards(CScriptedObject& self, int32_t x, int32_t y, int32_t speed) {
  CMeridian* view = self.m_pArea != nullptr ? AreaMeridian(self.m_pArea) : nullptr;
  if (view == nullptr) return kDone;
  // A negative speed steps by its magnitude: stepping against the
  // direction would never arrive.
  const int32_t s = std::abs(int32_t(int16_t(speed)));
  const int32_t stepA = 4 * s, stepB = 3 * s, stepC = 2 * s;
  const CPoint to = HeldViewPoint(x, y);
  x = to.x, y = to.y;
  int32_t vx = 0, vy = 0;
  view->GetViewPosition(vx, vy);
  const int32_t dx = x - vx, dy = y - vy;
  if (self.m_curAction.m_number1 == 0) {
    view->SetViewPosition(x, y, false);
    return kDone;
  }
  int32_t nx = vx, ny = vy;
  if (std::abs(dx) <= stepA) {
    if (std::abs(dy) <= stepB) return kDone;
    ny = dy > 0 ? vy + stepB : vy - stepB;
  } else if (-stepB <= dy && dy < 7) {
    nx = dx > 0 ? vx + stepA : vx - stepA;
  } else {
    nx = dx > 0 ? vx + stepB : vx - stepB;
    ny = dy > 0 ? vy + stepC : vy - stepC;
  }
  view->SetViewPosition(nx, ny, true);
  return kMoving;
}

uint16_t MoveViewToPoint(CScriptedObject& self, CAreaObject*) {
  return MoveViewTowards(self, self.m_curAction.m_point.x, self.m_curAction.m_point.y, self.m_curAction.m_number1);
}

uint16_t LeftClickPoint(CScriptedObject& self, CAreaObject*) { return ClickPoint(self, {kLeftDown, kLeftUp}); }
uint16_t RightClickPoint(CScriptedObject& self, CAreaObject*) { return ClickPoint(self, {kRightDown, kRightUp}); }
uint16_t LeftDoubleClickPoint(CScriptedObject& self, CAreaObject*) {
  return ClickPoint(self, {kLeftDown, kLeftUp, kLeftDouble, kLeftUp});
}
uint16_t RightDoubleClickPoint(CScriptedObject& self, CAreaObject*) {
  return ClickPoint(self, {kRightDown, kRightUp, kRightDouble, kRightUp});
}
uint16_t LeftClickObject(CScriptedObject& self, CAreaObject* t) { return ClickObject(self, t, false, {kLeftDown, kLeftUp}); }
uint16_t RightClickObject(CScriptedObject& self, CAreaObject* t) {
  return ClickObject(self, t, true, {kRightDown, kRightUp});
}
uint16_t LeftDoubleClickObject(CScriptedObject& self, CAreaObject* t) {
  return ClickObject(self, t, true, {kLeftDown, kLeftUp, kLeftDouble, kLeftUp});
}
uint16_t RightDoubleClickObject(CScriptedObject& self, CAreaObject* t) {
  return ClickObject(self, t, true, {kRightDown, kRightUp, kRightDouble, kRightUp});
}

uint16_t FadeAction(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  auto fade = std::make_unique<CNetMessageScreenFade>(uint8_t(a.m_id == 202 ? 1 : 0), uint8_t(a.m_point.x),
                                                       uint8_t(a.m_point.y), uint8_t(a.m_number1), self.m_id, self.m_id);
  self.PostObjectMessage(std::move(fade));
  return kDone;
}

}  // namespace vortan::view
