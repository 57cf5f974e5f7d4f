// The menu table, the attribute evaluators, the protected Lua calls and the Lua mirrors of the menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/UiRecords.h"

struct lua_State;

namespace vortan::ui {

inline constexpr int32_t kMaxMenus = 256;

// The Lua state every menu call runs in: the program's one state unless a
// test set another (null puts the program's back). Setting answers the state
// set before (null for the program's).
lua_State* MenuLua();
lua_State* SetMenuLua(lua_State* L);

// Records, values and texts of the menus live for the whole run (items are
// held by Lua as light userdata), so they come from one pool that is only
// released when the process ends.
UiValue* NewValue();
UiItem* NewItem();
// Whether the address is an item record the pool handed out (never read
// through: any address may be asked about).
bool IsPooledItem(const void* item);
UiColumn* NewColumn();
const char* PoolText(std::string_view text);
UiValue* IntValue(int32_t n);
// Frees everything pooled. Only for fuzzing and benchmarks, after
// ClearMenus, when no item is held anywhere.
void ReleaseMenuPool();
UiValue* StringValue(std::string_view text);

// The table: at most 256 menus by value, sorted by CompareMenuRecords.
int32_t MenuCount();
UiMenu* MenuAt(int32_t index);
// Appends a copy and sorts the table again; false (logged) when it is full.
bool AddMenu(const UiMenu& menu);
void SortMenus();
void SortMenusBySourceOffset();
int CompareMenuRecords(const UiMenu& a, const UiMenu& b);
UiMenu* FindMenuByName(const char* name, int32_t panel, int32_t state);

// Evaluators: literals never touch Lua; a literal read by the evaluator of
// another kind converts as Lua would convert it. Failures are logged with a
// traceback and answer 0, 0.0 or "".
int32_t GetItemIntAttr(const UiValue* value);
// Null only when a function answered something that is neither a text nor a
// number. The text stays valid until the next evaluation.
const char* GetItemStringAttr(const UiValue* value);
double GetItemFloatAttr(const UiValue* value);

void CallLuaRef(int32_t ref);
int32_t CallLuaRefNumber(int32_t ref);
float CallLuaRefFloat(int32_t ref);
const char* CallLuaRefString(int32_t ref);
void* CallLuaRefUserdata(int32_t ref);
void CallMenuOnOpen(const UiMenu* menu);
void CallMenuOnClose(const UiMenu* menu);
// Every call of the menus into Lua goes through here: the function under
// its `nargs` arguments at the top of the stack runs protected and under the
// script time budget. A failure (an error, or the budget spent) is logged as
// one line naming `menu` (null: none is known), with the message and a
// traceback, and popped. Answers Lua's status; on success `nresults`
// results are left.
int CallMenuLua(lua_State* L, int nargs, int nresults, const char* menu);
// CallMenuLua of the generated function `ref` (registry reference), without
// arguments. A function that the time budget stopped is not called again
// until the menus are loaded again: it answers as a failed call (a status
// that is not LUA_OK, nothing left on the stack), so a menu drawn every
// frame shows without it instead of spending the budget every frame.
int CallMenuRef(lua_State* L, int32_t ref, int nresults);
// The same call for the loader's own Lua (inline blocks): `handler` is the
// message handler, and a failure leaves its message on the stack, unlogged.
int CallLuaBudgeted(lua_State* L, int nargs, int nresults, int (*handler)(lua_State*));
// Message handler that answers the error text followed by a traceback.
int LuaTracebackMessage(lua_State* L);
// Message handler of the inline blocks: logs "%s\n%s\n" (error, traceback)
// and answers the error value.
int LuaTracebackHandler(lua_State* L);
// The same call leaving a failure's message (with its traceback) on the
// stack, unlogged.
int CallMenuLuaQuiet(lua_State* L, int nargs, int nresults);
// The one way the engine evaluates a slider's position, a Lua expression of
// the menu text: read as "return <position>", set as "<position> = <n>",
// each through CallMenuLua. Reading answers true with the number (a text
// that reads as one counts, nil is 0); it is false when the text does not compile,
// raises an error, runs out of budget or answers anything but one number.
// Writing is true when the assignment ran. A failure is logged once for the
// item (naming the menu, the item and the text); the stack is as before.
bool ReadItemPosition(UiItem* item, int32_t& position);
bool WriteItemPosition(UiItem* item, int32_t position);
// The menu whose text compiled the function of registry reference `ref`
// (null when none did); ClearMenus forgets them.
const char* MenuOfLuaRef(int32_t ref);
void SetMenuOfLuaRef(int32_t ref, const char* menu);

void BuildNameToItem();
void ComputeMenuSizes();
void TranslateMenuTexts();
// Empties the table, the stack and the records under construction; what the
// records held stays in the pool.
void ClearMenus();

// Menus hold registry references of the Lua state they were loaded in: once
// the menu Lua state is another one (a test built the process again), the
// table, the stack and the builders are emptied.
void ForgetMenusOfAnotherLua();

uint32_t LookupFontColor(const char* name);
int32_t ParseAnchorName(const char* text);

}  // namespace vortan::ui
