// What the areas ask of the area map screen through the world screen's side: whether it shows, its explored-map view and loading an area's map.
#include "framework/screen/ScreenHost.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/areamap/ScreenMap.h"

namespace {

CScreenMap* MapScreen() { return dynamic_cast<CScreenMap*>(vortan::GetScreenBaseLinks().map); }

}  // namespace

bool CScreenWorld::AreaScreensSide::IsAreaMapActive() const {
  CScreenMap* map = MapScreen();
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return map != nullptr && host != nullptr && host->ActiveEngine() == map;
}

bool CScreenWorld::AreaScreensSide::DisplayExploredMap() const {
  CScreenMap* map = MapScreen();
  return map != nullptr && map->DisplayExploredMap();
}

void CScreenWorld::AreaScreensSide::LoadAreaMap(CGameArea* area) {
  ++m_nAreaMapLoads;
  if (CScreenMap* map = MapScreen()) map->LoadAreaMap(area);
}
