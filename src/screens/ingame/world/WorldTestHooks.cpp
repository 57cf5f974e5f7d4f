// Automation-only calls of the world screen: what its update did to the loaded areas.
#include "screens/WorldTestHooks.h"

#include <lua.hpp>

#include <string>

#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"

namespace {

int LogWorldAreas(lua_State*) {
  const CMerGame* game = vortan::GetGame();
  const CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (game == nullptr || world == nullptr) return 0;
  std::string text;
  for (int32_t slot = 0; slot < CScreenWorld::kAreaSlots; ++slot) {
    const CGameArea* area = game->m_gameAreas[slot];
    if (area == nullptr) continue;
    if (!text.empty()) text += ", ";
    text += std::string(area->m_resRef.ToString().GetString()) + " updates " +
            std::to_string(world->m_areaUpdates[slot]);
  }
  vortan::LogInfo("World areas: %s", text.c_str());
  return 0;
}

}  // namespace

namespace vortan {

void RegisterWorldScreenTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_LogWorldAreas", LogWorldAreas);
}

}  // namespace vortan
