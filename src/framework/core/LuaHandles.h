// Checked Lua handles: the options store's section callback and the options file's writer.
#pragma once

#include <cstdio>

struct lua_State;

// A C callback that Lua may call back through Kestra_GetSectionCallback:
// it receives each key and value text of one options section.
using SectionCallback = void (*)(const char* key, const char* value, void* context);

// Lua C function Kestra_GetSectionCallback(handle, key, value, context):
// calls the callback held by `handle` with the texts of key and value.
// `handle` must be a section-callback handle made by PushSectionCallback
// and still open; anything else raises a Lua error, so a script cannot make
// the program jump to an address of its choice.
int Kestra_GetSectionCallback(lua_State* L);

// Lua C function Meridian_WriteINILine(file, text): writes the text into
// the file given by a handle of PushIniFile that is still open; anything
// else raises a Lua error.
int Meridian_WriteINILine(lua_State* L);

namespace vortan {

// Pushes a handle for Kestra_GetSectionCallback. CloseSectionCallback (the
// handle at stack index `index`) makes later calls through it errors.
void PushSectionCallback(lua_State* L, SectionCallback callback, void* context);
void CloseSectionCallback(lua_State* L, int index);

// Pushes a handle for Meridian_WriteINILine over an open file (not owned).
// CloseIniFile stops writes through it; the caller closes the file.
void PushIniFile(lua_State* L, FILE* file);
void CloseIniFile(lua_State* L, int index);

}  // namespace vortan
