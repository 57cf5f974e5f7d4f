// Automation-only hooks of the game state: scripts of the automation mode drive the world clock through them.
#pragma once

struct lua_State;

namespace vortan {

// Registers the game's test hooks; the application calls it only in the
// automation mode, so no other script ever sees them.
//   TestHook_StartWorldTimer()      starts the game's clock
//   TestHook_ShowWorld()            makes the world screen the active one
//   TestHook_UpdateWorldTimer()     the world update's clock step (one call a frame)
//   TestHook_LogWorldTime(strref)   logs the game time and that format's date text
//   TestHook_AdvanceWorldTime(ticks) moves the game clock on (CTimerWorld::AdvanceTime)
//   TestHook_LogPartyRoster()       logs each member's name and voice and loop channels
//                                   ("Party roster: ...")
//   TestHook_LogAreaCreatures()     logs the visible area's creatures ("Area creatures: ...")
//   TestHook_LogSaveSlots()         logs each save of the save root with its slot description
//   TestHook_ReadWorldMap(name)     reads that world map into the game, logs map 0's areas and
//                                   the route from its first area to its last; -> area count
// and the area's (area/AreaTestHooks.h) and the scripted objects' (ai/ScriptTestHooks.h).
void RegisterGameTestHooks(lua_State* L);

// Logs the calendar's first day (game time 0) when the installation has a
// calendar; start-up calls it once the talk table is open.
void LogCalendarStart();

}  // namespace vortan
