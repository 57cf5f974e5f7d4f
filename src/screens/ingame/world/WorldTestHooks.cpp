// Automation-only calls of the world screen: what its update did to the loaded areas, where a named creature stands on the screen, its weather, and a party member's death.
#include "screens/WorldTestHooks.h"

#include <lua.hpp>

#include <memory>
#include <string>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptWorld.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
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

// The world screen's weather: its kind (0 none, 1 rain, 2 snow, 3 fog) and
// its level.
int WorldWeather(lua_State* L) {
  const CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  lua_pushinteger(L, world != nullptr ? world->m_weather.m_kind : 0);
  lua_pushinteger(L, world != nullptr ? world->m_weather.m_level : 0);
  return 2;
}

// The virtual-screen point of a creature's foot point on the shown area:
// the way back of the world screen's input (zoom, then the view), so a
// click there reaches the area at that world point. Nothing when the
// creature is elsewhere or out of the viewport.
int ScreenPointOf(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  const CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  int32_t id = -1;
  if (view == nullptr || !vortan::GetScriptWorld().FindAreaNamedObject(*area, vortan::NormalizeScriptName(name), id))
    return 0;
  const CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr || c->m_pArea != area) return 0;
  const CRect& r = view->m_viewportRect;
  CPoint p(r.left - view->m_viewPosition.x + c->m_pos.x, r.top - view->m_viewPosition.y + c->m_pos.y);
  if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) return 0;
  const CRect& b = view->m_baseRect;
  if (view->m_bDrawReady != 0 && RectW(b) != 0 && RectH(b) != 0 && RectW(r) != 0 && RectH(r) != 0) {
    p.x = int32_t(int64_t(p.x - r.left) * RectW(b) / RectW(r) + b.left);
    p.y = int32_t(int64_t(p.y - r.top) * RectH(b) / RectH(r) + b.top);
  }
  lua_pushinteger(L, p.x);
  lua_pushinteger(L, p.y);
  return 2;
}

// "scroll S paused P input I cursor C tooltip T": the keyboard scroll of the
// shown area, the pause, the game's input mode, the game cursor's number
// and whether the video object shows the tooltip box.
int WorldKeyState(lua_State* L) {
  const CMerGame* game = vortan::GetGame();
  const CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  const CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor;
  const CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  const CVideo* video = vortan::ProcessVideo();
  std::string s = "scroll " + std::to_string(area != nullptr ? area->m_nKeyboardScroll : -1) + " paused " +
                  std::to_string(world != nullptr && world->m_bPaused ? 1 : 0) + " input " +
                  std::to_string(game != nullptr ? int(game->m_nInputMode) : -1) + " cursor " +
                  std::to_string(cursor != nullptr ? cursor->m_nCursor : -1) + " tooltip " +
                  std::to_string(video != nullptr && video->m_pToolTipCell != nullptr ? 1 : 0);
  lua_pushstring(L, s.c_str());
  return 1;
}

// The party member of portrait i dies: a death effect handed to it.
int KillPortrait(lua_State* L) {
  const auto i = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr && i >= 0 && i < CMerGame::kPartySlots
                       ? vortan::ResolveCreature(game->GetCharacterSlotId(i))
                       : nullptr;
  CActiveEffect* e = c != nullptr ? vortan::NewEffect(13) : nullptr;
  lua_pushboolean(L, e != nullptr);
  if (e == nullptr) return 1;
  e->m_timing = CActiveEffect::kTimingPermanent;
  e->m_target = 1;
  c->PostMessage(std::make_unique<CNetMessageAddEffect>(c->m_id, std::unique_ptr<CActiveEffect>(e), uint8_t(0)));
  return 1;
}

}  // namespace

namespace vortan {

void RegisterWorldScreenTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_LogWorldAreas", LogWorldAreas);
  lua_register(L, "TestHook_ScreenPointOf", ScreenPointOf);
  lua_register(L, "TestHook_WorldKeyState", WorldKeyState);
  lua_register(L, "TestHook_WorldWeather", WorldWeather);
  lua_register(L, "TestHook_KillPortrait", KillPortrait);
}

}  // namespace vortan
