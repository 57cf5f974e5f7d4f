// The options file of the user folder; the options store it fills is framework/core/Options.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "framework/core/Options.h"

struct lua_State;

// Runs "<base>.lua" of the user folder; when that fails, reads the older
// "<base>.ini" of the user folder.
void LoadOptionsFile(const char* baseName);
// When options changed: writes "Vortan.lua" through the Lua function printIni
// into a temporary file that replaces the old file only when all went well.
// Clears the changed flag.
void SaveOptionsIfChanged();

// Opens "<user folder>/<name>".
FILE* OpenUserFile(const char* name, const char* mode);
// Loads a chunk from an open file, named "=file pointer" ... as a file; skips
// a first line starting with '#'; always closes the file.
int luaL_loadfp(lua_State* L, FILE* file, const char* mode);

namespace vortan {

// One line of the older options file: 'section','key','value' with an
// optional trailing comma.
struct IniOptionLine {
  std::string section, key, value;
};
// Parses a line of the older options file without running it: three items,
// each a quoted text (single or double quotes, backslash escapes) or a bare
// number, separated by commas, an optional comma at the end, blanks and the
// line end around them. False for anything else.
bool ParseIniOptionLine(std::string_view line, IniOptionLine& out);

}  // namespace vortan
