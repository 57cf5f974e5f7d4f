// The options store: the Lua table `options` of the program's Lua state.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// All option values are texts in options[section][key]; section and key
// names are case-sensitive. Every write sets the changed flag; the
// application rewrites the options file after the next drawn frame and at
// exit (framework/app/Options.h).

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

// The player's language code lives in option kLanguageSection/kLanguageKey.
// Options files written while the drawing code kept it under the section
// and key the other way round ("Text"/"Language") still count: that entry
// is read when the first is missing. Answers the text (in GetOptionRaw's
// scratch buffer) or null when neither is set.
inline constexpr const char* kLanguageSection = "Language";
inline constexpr const char* kLanguageKey = "Text";
const char* GetLanguageOption();

// Table walks for options-like globals: the callback finds the key at -2 and
// the value at -1 of the Lua stack and must leave the stack as it found it.
using LuaTableEntryCallback = void (*)(lua_State* L, void* context);
void ForEachLuaTableEntry(const char* globalName, LuaTableEntryCallback callback, void* context);
// Walks the table on top of the stack (logs when it is not a table).
void parseTableObj(LuaTableEntryCallback callback, void* context);

namespace vortan {

bool OptionsChanged();
void SetOptionsChanged(bool changed);

}  // namespace vortan
