// The world screen's reads and writes of the menus' Lua globals and its calls of the interface's Lua functions.
#pragma once

#include <cstdint>
#include <string>

namespace vortan::world {

// Missing globals read as "" and 0; without a Lua state nothing is written.
std::string GetGlobalString(const char* name);
void SetGlobalString(const char* name, const std::string& value);
double GetGlobalNumber(const char* name);
void SetGlobalNumber(const char* name, double value);
void SetGlobalEmptyTable(const char* name);
// Calls a global function of the interface data (missing: nothing), with
// one string argument when `arg` is given.
void CallGlobal(const char* name, const char* arg = nullptr);
// Runs one statement of the screen's own; false (logged) when it failed.
bool RunStatement(const std::string& statement);
// The menus' information popup with an engine text (their popupInfo).
void ShowPopupInfo(uint32_t strref);
// The result of an expression as a number (0 when it fails).
double EvaluateNumber(const std::string& expression);

// The dialog panel's rules: the DAYNIGHT and DAYNIGHTALL engine strings of
// a game time, and whether a dialog of these DLG flags runs unpaused.
uint32_t DayNightStrref(uint32_t gameTime);
uint32_t DayNightAllStrref(uint32_t gameTime);
bool DialogRunsUnpaused(uint32_t dialogFlags, bool forcePause);

}  // namespace vortan::world
