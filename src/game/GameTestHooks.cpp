// The automation mode's hooks into the world clock, the save list and the world map, and the start-up's calendar line.
#include "game/GameTestHooks.h"
#include "game/LoadAreaTestHooks.h"
#include "game/PartyTestHooks.h"
#include "game/ItemTestHooks.h"
#include "game/RestTestHooks.h"
#include "game/WorldEventTestHooks.h"
#include "game/MapTravelTestHooks.h"
#include "game/TransitionsTestHooks.h"
#include "game/SaveGameTestHooks.h"
#include "game/SessionJoinTestHooks.h"
#include "game/SessionDialogTestHooks.h"
#include "game/WorldStateTestHooks.h"
#include "game/GameServices.h"

#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "ai/ScriptTestHooks.h"
#include "area/AreaFileTestHooks.h"
#include "area/AreaTestHooks.h"
#include "area/objects/ObjectTestHooks.h"
#include "creature/CreatureTestHooks.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldMap.h"

namespace {

int StartWorldTimer(lua_State*) {
  if (CMerGame* game = vortan::GetGame()) game->m_worldTimer.StartTime();
  return 0;
}

// Makes the world screen the active one, as the load screen does in play.
int ShowWorld(lua_State*) {
  vortan::ScreenHooks(vortan::CurrentGameServices()).SelectWorldScreen();
  return 0;
}

// The one random generator from a fixed seed, so that a scene whose outcome
// rests on its draws runs alike every time.
int UpdateWorldTimer(lua_State*) {
  if (CMerGame* game = vortan::GetGame()) game->m_worldTimer.UpdateTime(false);
  return 0;
}

// Moves the game clock on by whole ticks, as resting and travel do.
int AdvanceWorldTime(lua_State* L) {
  const lua_Integer ticks = luaL_checkinteger(L, 1);
  if (CMerGame* game = vortan::GetGame(); game != nullptr && ticks > 0)
    game->m_worldTimer.AdvanceTime(uint32_t(ticks));
  return 0;
}

// "Party roster: NAME voice CH loop CH; ..." over the portrait order: the
// name and sound channels that joining gave each member.
int LogPartyRoster(lua_State*) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  std::string text;
  for (int i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    const CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
    if (c == nullptr) continue;
    // Appended piece by piece: GCC 12 misreads chains of operator+ here.
    if (!text.empty()) text += "; ";
    text += c->m_sName.IsEmpty() ? "-" : c->m_sName.GetString();
    text += " voice ";
    text += std::to_string(c->m_voiceSound.GetChannel());
    text += " loop ";
    text += std::to_string(c->m_loopSound.GetChannel());
  }
  vortan::LogInfo("Party roster: %s", text.c_str());
  return 0;
}

// "Area creatures: RESREF(x,y) ..." over the visible area's object layers.
int LogAreaCreatures(lua_State*) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return 0;
  std::string text;
  for (CObjectIdList& layer : area->m_layers)
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) {
      const CGameSprite* c = vortan::ResolveCreature(layer.GetNext(p));
      if (c == nullptr || c->m_pArea != area) continue;
      text += ' ';
      text += c->m_resRef.ToString().GetString();
      text += '(';
      text += std::to_string(c->m_pos.x);
      text += ',';
      text += std::to_string(c->m_pos.y);
      text += ')';
    }
  vortan::LogInfo("Area creatures:%s", text.c_str());
  return 0;
}

int LogWorldTime(lua_State* L) {
  const uint32_t format = uint32_t(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  CString text;
  CTimerWorld::FormatDateTime(game->m_worldTimer.m_gameTime, format, text);
  vortan::LogInfo("World time: %u ticks, %s", game->m_worldTimer.m_gameTime, text.GetString());
  return 0;
}

int LogSaveSlots(lua_State*) {
  if (CMerGame* game = vortan::GetGame()) game->LogSaveList(true);
  return 0;
}

// Reads the named world map into the game and logs map 0: its areas and
// the route from its first area to its last. Answers map 0's area count.
int ReadWorldMap(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  CWorldMapData& map = game->m_worldMap;
  map.Read(CResRef(name));
  const uint32_t areas = map.GetMapCount() > 0 ? map.GetAreaCount(0) : 0;
  std::string names;
  for (uint32_t i = 0; i < areas; ++i) {
    const CWorldMapArea* area = map.GetArea(0, i);
    names += std::string(i == 0 ? "" : " ") + CResRef(area->m_name).ToString().GetString();
  }
  vortan::LogInfo("World map %s: %u maps, %u areas on map 0: %s", name, map.GetMapCount(), areas, names.c_str());
  if (areas > 1) {
    const std::optional<std::vector<uint32_t>> route = map.FindPath(0, 0, areas - 1);
    std::string links;
    if (route)
      for (uint32_t link : *route) links.append(" ").append(std::to_string(link));  // GCC 12 -Wrestrict false positive on " " + string
    vortan::LogInfo("World map %s: route from area 0 to area %u:%s", name, areas - 1,
                    route ? links.c_str() : " none");
  }
  lua_pushinteger(L, lua_Integer(areas));
  return 1;
}

}  // namespace

namespace vortan {

void RegisterGameTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_StartWorldTimer", StartWorldTimer);
  lua_register(L, "TestHook_ShowWorld", ShowWorld);
  lua_register(L, "TestHook_UpdateWorldTimer", UpdateWorldTimer);
  lua_register(L, "TestHook_LogWorldTime", LogWorldTime);
  lua_register(L, "TestHook_AdvanceWorldTime", AdvanceWorldTime);
  lua_register(L, "TestHook_LogPartyRoster", LogPartyRoster);
  lua_register(L, "TestHook_LogAreaCreatures", LogAreaCreatures);
  lua_register(L, "TestHook_LogSaveSlots", LogSaveSlots);
  lua_register(L, "TestHook_ReadWorldMap", ReadWorldMap);
  RegisterAreaTestHooks(L);
  RegisterPartyTestHooks(L);
  RegisterAreaFileTestHooks(L);
  RegisterLoadAreaTestHooks(L);
  RegisterAreaObjectTestHooks(L);
  RegisterCreatureTestHooks(L);
  RegisterSaveGameTestHooks(L);
  RegisterSessionJoinTestHooks(L);
  RegisterWorldStateTestHooks(L);
  RegisterItemTestHooks(L);
  RegisterRestTestHooks(L);
  RegisterWorldEventTestHooks(L);
  RegisterTransitionTestHooks(L);
  RegisterSessionDialogTestHooks(L);
  RegisterMapTravelTestHooks(L);
  RegisterScriptTestHooks(L);
}

void LogCalendarStart() {
  if (!CTimerWorld::HasCalendar()) return;
  CString ignored;
  CTimerWorld::FormatDateTime(0, 0, ignored);
  CTalkTable* talk = ApplicationTalkTable();
  if (talk == nullptr) return;
  CString dayAndMonth, year;
  talk->m_tokens.Lookup("DAYANDMONTH", dayAndMonth);
  talk->m_tokens.Lookup("YEAR", year);
  LogInfo("Calendar start: %s, year %s", dayAndMonth.GetString(), year.GetString());
}

}  // namespace vortan
