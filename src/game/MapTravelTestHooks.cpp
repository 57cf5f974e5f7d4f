// The automation mode's world-map travel hooks: a client's request, the map's state and the chooser's confirmation.
#include "game/MapTravelTestHooks.h"

#include <lua.hpp>

#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TravelScreensSeam.h"
#include "net/NetMessages.h"

namespace {

int RequestMapTravel(lua_State* L) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const auto value = static_cast<uint32_t>(luaL_checkinteger(L, 1));
  lua_pushboolean(L, s.handler != nullptr && vortan::SessionClient(s) && s.handler->RequestMapTravel(value));
  return 1;
}

int MapTravelState(lua_State* L) {
  const ITravelScreens& screens = vortan::TravelScreens();
  lua_pushboolean(L, screens.IsWorldMapActive());
  lua_pushinteger(L, screens.WorldMapMode());
  lua_pushinteger(L, lua_Integer(screens.MapChooser()));
  return 3;
}

int ChooseMapTravel(lua_State* L) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const char* area = luaL_checkstring(L, 1);
  const char* entry = luaL_checkstring(L, 2);
  const ITravelScreens& screens = vortan::TravelScreens();
  CMerGame* game = vortan::GetGame();
  bool sent = false;
  if (s.handler != nullptr && game != nullptr && vortan::SessionClient(s) && screens.IsWorldMapActive() &&
      screens.WorldMapMode() == 1 && int32_t(screens.MapChooser()) == vortan::LocalPlayerId(s))
    sent = s.handler->RequestMapTravelWithSave(area, uint32_t(game->m_nWorldMapLink), entry, 0, 0, 0);
  vortan::LogInfo("Test session: map travel to %s chosen, %s", area, sent ? "sent" : "not sent");
  lua_pushboolean(L, sent);
  return 1;
}

// Opens the world map for travel as a travel exit does (mode 1, the
// leaving direction, this machine choosing).
int StartMapTravelHere(lua_State* L) {
  const auto direction = static_cast<int32_t>(luaL_optinteger(L, 1, 8));
  vortan::ScreenHooks(vortan::CurrentGameServices()).StartWorldMap(1, direction, 1);
  return 0;
}

// The host's travel for every player, as a travel exit opens it: the
// others are told, the map opens with this machine's player choosing.
int StartSessionMapTravel(lua_State* L) {
  const auto direction = static_cast<uint32_t>(luaL_optinteger(L, 1, 8));
  const vortan::GameServices s = vortan::CurrentGameServices();
  const bool host = vortan::SessionHost(s);
  if (host) vortan::TravelScreens().StartMapTravel(uint32_t(vortan::LocalPlayerId(s)), direction);
  lua_pushboolean(L, host);
  return 1;
}

// Where the party stands on the world map: at that area.
int SetWorldMapArea(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  game->m_worldMapArea = CResRef(luaL_checkstring(L, 1));
  game->m_nWorldMapLink = -1;
  return 0;
}

// The party members (of the six character slots) that stand in the area.
int PartyInArea(lua_State* L) {
  const CString name(luaL_checkstring(L, 1));
  CMerGame* game = vortan::GetGame();
  int n = 0;
  for (int32_t slot = 0; game != nullptr && slot < CMerGame::kPartySlots; ++slot) {
    const CGameSprite* c = vortan::ResolveCreature(game->m_characterSlots[slot]);
    n += c != nullptr && c->m_pArea != nullptr && c->m_pArea->m_resRef.ToString().CompareNoCase(name) == 0;
  }
  lua_pushinteger(L, n);
  return 1;
}

// The visible area's click on its world-map exit at the world point, for
// the whole party: as a player's click with every member selected.
int ClickWorldMapExit(lua_State* L) {
  const auto x = static_cast<int32_t>(luaL_checkinteger(L, 1)), y = static_cast<int32_t>(luaL_checkinteger(L, 2));
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area != nullptr) {
    game->SelectAll(false);
    area->OnClickWorldMapEdge(CPoint(x, y));
  }
  lua_pushboolean(L, area != nullptr);
  return 1;
}

// "AREA view (x,y); id(x,y) AREA; ...": the visible area with its view
// position, then the party members of the portrait order, where they stand.
int PartyPlaces(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  std::string line;
  CGameArea* visible = game != nullptr ? game->GetVisibleArea() : nullptr;
  int32_t vx = 0, vy = 0;
  if (visible != nullptr) visible->m_pViewport->GetViewPosition(vx, vy);
  line = (visible != nullptr ? std::string(visible->m_resRef.ToString().GetString()) : std::string("-")) + " view (" +
         std::to_string(vx) + "," + std::to_string(vy) + ")";
  for (int32_t i = 0; game != nullptr && i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
    if (c == nullptr) continue;
    line += "; " + std::to_string(c->m_id) + "(" + std::to_string(c->m_pos.x) + "," + std::to_string(c->m_pos.y) +
            ") " + (c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-");
  }
  lua_pushstring(L, line.c_str());
  return 1;
}

}  // namespace

namespace vortan {

void RegisterMapTravelTestHooks(lua_State* L) {
  lua_register(L, "TestHook_RequestMapTravel", RequestMapTravel);
  lua_register(L, "TestHook_MapTravelState", MapTravelState);
  lua_register(L, "TestHook_ChooseMapTravel", ChooseMapTravel);
  lua_register(L, "TestHook_PartyInArea", PartyInArea);
  lua_register(L, "TestHook_OpenWorldMapTravel", StartMapTravelHere);
  lua_register(L, "TestHook_StartSessionMapTravel", StartSessionMapTravel);
  lua_register(L, "TestHook_SetWorldMapArea", SetWorldMapArea);
  lua_register(L, "TestHook_ClickWorldMapExit", ClickWorldMapExit);
  lua_register(L, "TestHook_PartyPlaces", PartyPlaces);
}

}  // namespace vortan
