// The options store (the Lua table `options`) and the options file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct lua_State;

// All option values are texts in options[section][key]; section and key
// names are case-sensitive. Every write sets the changed flag; the file is
// rewritten after the next drawn frame and at exit.

// The value as a decimal number (leading digits, like atoi; 0 when there are
// none), or `def` when section or key is missing.
int32_t GetOptionInt(const char* section, const char* key, int32_t def);
// Copies the value (or `def`) into buffer, cut to size - 1 bytes and always
// terminated; answers buffer.
char* GetOptionString(const char* section, const char* key, const char* def, char* buffer, size_t size);
// The value's text in a scratch buffer that the next lookup overwrites, or
// null when options[section] is not a table or the key is nil.
const char* GetOptionRaw(const char* section, const char* key);
void SetOptionString(const char* section, const char* key, const char* value);
// Only when the section exists: removes the key and sets the changed flag.
void RemoveOption(const char* section, const char* key);
// Calls callback(key, value, context) for every text key and value of the
// section, through the Lua function getOptionsSection.
void EnumOptionsSection(const char* section, void (*callback)(const char* key, const char* value, void* context),
                        void* context);
// The current value when there is one; otherwise stores `def` (setting the
// changed flag) and answers null.
const char* EnsureOptionDefault(const char* section, const char* key, const char* def);

// Table walks for options-like globals: the callback finds the key at -2 and
// the value at -1 of the Lua stack and must leave the stack as it found it.
using LuaTableEntryCallback = void (*)(lua_State* L, void* context);
void ForEachLuaTableEntry(const char* globalName, LuaTableEntryCallback callback, void* context);
// Walks the table on top of the stack (logs when it is not a table).
void parseTableObj(LuaTableEntryCallback callback, void* context);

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

bool OptionsChanged();
void SetOptionsChanged(bool changed);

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
