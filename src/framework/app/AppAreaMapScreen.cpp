// The area-map screen of the screen base, as the areas ask for it.
#include "framework/app/AppAreaMapScreen.h"

#include "area/AreaMapScreenSeam.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "screens/ScreenStandIns.h"

namespace vortan {

namespace {

class AppAreaMapScreen final : public AreaMapScreenSeam {
 public:
  CScreenMap* map = nullptr;
  void LoadAreaMap(const char* areaName) override { map->LoadAreaMap(areaName); }
  bool WaitingForMapTarget() override { return map->m_bWaitingForMapTarget != 0; }
  void SetMapTarget(int32_t objectId, uint32_t value, uint8_t flag) override {
    map->m_nMapTargetObject = objectId;
    map->m_nMapTargetValue = value;
    map->m_nMapTargetFlag = flag;
  }
  void SwitchToMap() override {
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    if (active != nullptr) active->SwitchToEngine(map);
  }
  bool IsActiveScreen() override { return g_pKestra != nullptr && g_pKestra->m_pActiveEngine == map; }
  void RefreshPartyMarkers(uint32_t slots) override { map->m_nPartyMarkerRefresh |= slots; }
};

// The map screen the screen base was given, while it is one.
AreaMapScreenSeam* CurrentMap() {
  static AppAreaMapScreen screen;
  screen.map = dynamic_cast<CScreenMap*>(GetScreenBaseLinks().map);
  return screen.map != nullptr ? &screen : nullptr;
}

}  // namespace

void InstallAppAreaMapScreen() { SetAreaMapScreenSource(&CurrentMap); }
void UninstallAppAreaMapScreen() { SetAreaMapScreenSource(nullptr); }

}  // namespace vortan
