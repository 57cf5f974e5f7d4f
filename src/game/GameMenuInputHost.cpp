// The menu input's host on the game side: portraits resolve through the object registry, a tapped portrait becomes the visible area's hovered object.
#include "game/GameMenuInputHost.h"

#include <cstdint>
#include <limits>

#include "area/AreaObject.h"
#include "area/GameArea.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "ui/MenuInputHost.h"

namespace vortan {

namespace {

bool FitsId(int64_t id) {
  return id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
}

CGameArea* VisibleArea() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

// The rest (window, sound, text input, modifiers) stays the menus' own.
class GameMenuInputHost : public ui::IMenuInputHost {
 public:
  bool HoverPortraitObject(int64_t id) override {
    CAreaObject* object = FitsId(id) ? ResolveObject(int32_t(id)) : nullptr;
    if (object == nullptr) return false;
    object->SetCursor(0);
    return true;
  }
  bool HasVisibleArea() override { return VisibleArea() != nullptr; }
  void SetAreaHoveredObject(int64_t id) override {
    CGameArea* area = VisibleArea();
    if (area == nullptr || !FitsId(id)) return;
    area->m_nHoveredObject = int32_t(id);
    area->m_nHoveredLinked = 0;
  }
};

}  // namespace

namespace {
GameMenuInputHost g_menuInputHost;
}  // namespace

void InstallGameMenuInputHost() { ui::SetProgramMenuInputHost(&g_menuInputHost); }

void RemoveGameMenuInputHost() { ui::SetProgramMenuInputHost(nullptr); }

}  // namespace vortan
