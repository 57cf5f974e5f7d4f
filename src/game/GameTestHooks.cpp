// The automation mode's hooks into the world clock, and the start-up's calendar line.
#include "game/GameTestHooks.h"
#include "game/LoadAreaTestHooks.h"
#include "game/PartyTestHooks.h"

#include <lua.hpp>

#include "area/AreaFileTestHooks.h"
#include "area/AreaTestHooks.h"
#include "creature/CreatureTestHooks.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"

namespace {

int StartWorldTimer(lua_State*) {
  if (CMerGame* game = vortan::GetGame()) game->m_worldTimer.StartTime();
  return 0;
}

int UpdateWorldTimer(lua_State*) {
  if (CMerGame* game = vortan::GetGame()) game->m_worldTimer.UpdateTime(false);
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

}  // namespace

namespace vortan {

void RegisterGameTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_StartWorldTimer", StartWorldTimer);
  lua_register(L, "TestHook_UpdateWorldTimer", UpdateWorldTimer);
  lua_register(L, "TestHook_LogWorldTime", LogWorldTime);
  RegisterAreaTestHooks(L);
  RegisterPartyTestHooks(L);
  RegisterAreaFileTestHooks(L);
  RegisterLoadAreaTestHooks(L);
  RegisterCreatureTestHooks(L);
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
