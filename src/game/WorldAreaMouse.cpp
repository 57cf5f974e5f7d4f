// The game's side of the world screen's mouse: every event over the area view goes to the visible area.
#include "game/WorldAreaMouse.h"

#include "area/GameArea.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"

namespace {

class VisibleAreaMouse : public IWorldAreaMouse {
 public:
  void OnAreaMouse(Event event, int32_t x, int32_t y) override {
    CMerGame* game = vortan::GetGame();
    CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
    if (area == nullptr) return;
    const CPoint p{x, y};
    switch (event) {
      case kMove: area->OnMouseMove(p); break;
      case kLeftDown: area->OnLeftButtonDown(p); break;
      case kLeftUp: area->OnLeftButtonUp(p); break;
      case kLeftDouble: area->CenterViewOnPoint(p); break;
      case kRightDown: area->OnRightButtonDown(p); break;
      case kRightUp: area->OnRightButtonUp(p); break;
    }
  }
};

VisibleAreaMouse g_mouse;

}  // namespace

namespace vortan {

void InstallWorldAreaMouse() {
  if (WorldAreaMouse() == nullptr) SetWorldAreaMouse(&g_mouse);
}

void RemoveWorldAreaMouse() {
  if (WorldAreaMouse() == &g_mouse) SetWorldAreaMouse(nullptr);
}

}  // namespace vortan
