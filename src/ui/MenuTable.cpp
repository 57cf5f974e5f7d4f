// The menu table, its evaluators and budgeted protected calls, slider positions, the Lua mirrors, sizes and translations.
#include "ui/MenuTable.h"

#include <lua.hpp>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <unordered_set>
#include <string>
#include <unordered_map>

#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Log.h"
#include "ui/MenuBuilder.h"
#include "ui/MenuStack.h"
#include "ui/detail/MenuInternal.h"

namespace vortan::ui {

namespace {

lua_State* g_testLua = nullptr;

struct Pool {
  std::deque<UiValue> values;
  std::deque<UiItem> items;
  std::deque<UiColumn> columns;
  std::deque<std::string> texts;
};
Pool& ThePool() {
  static Pool pool;
  return pool;
}

UiMenu g_menus[kMaxMenus];
int32_t g_menuCount = 0;
lua_State* g_tableLua = nullptr;  // the state the table's references belong to

// The text of one evaluation; valid until the next.
std::string& ScratchText() {
  static std::string text;
  return text;
}

// The menu each generated function belongs to, for the log lines of its calls.
std::unordered_map<int32_t, const char*>& RefMenus() {
  static std::unordered_map<int32_t, const char*> menus;
  return menus;
}

// The functions stopped by the time budget: called again each frame, one
// would take its whole budget every frame and the program would never get
// past it. They answer as a failed call until the menus are loaded again.
std::unordered_set<int32_t>& SpentRefs() {
  static std::unordered_set<int32_t> refs;
  return refs;
}

}  // namespace

// Once the time budget is spent every Lua instruction fails, so the debug
// library's traceback may fail too; the C one still tells where.
int LuaTracebackMessage(lua_State* L) {
  const char* error = lua_tostring(L, 1);
  std::string message = error ? error : std::string("(error object is a ") + luaL_typename(L, 1) + " value)";
  const int top = lua_gettop(L);
  std::string traceback;
  if (luaL_loadstring(L, "return debug.traceback()") == LUA_OK && lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK &&
      lua_gettop(L) > top && lua_isstring(L, top + 1)) {
    traceback = lua_tostring(L, top + 1);
  } else {
    lua_settop(L, top);
    luaL_traceback(L, L, nullptr, 1);
    traceback = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  message.append("\n").append(traceback);
  lua_pushlstring(L, message.data(), message.size());
  return 1;
}

namespace {

// Runs the function under its arguments with the traceback handler and
// raises the traced message again, so that the budgeted call, which takes
// no handler of its own, still reports where the error came from.
int TracedCall(lua_State* L) {
  lua_pushcfunction(L, LuaTracebackMessage);
  lua_insert(L, 1);
  if (lua_pcall(L, lua_gettop(L) - 2, LUA_MULTRET, 1) != LUA_OK) return lua_error(L);
  return lua_gettop(L) - 1;
}
// The same with the message handler in the closure's upvalue.
int HandledCall(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  if (lua_pcall(L, lua_gettop(L) - 2, LUA_MULTRET, 1) != LUA_OK) return lua_error(L);
  return lua_gettop(L) - 1;
}

// The function of `ref`, called without arguments; true with `results`
// values on the stack.
bool CallRef(lua_State* L, int32_t ref, int results) { return CallMenuRef(L, ref, results) == LUA_OK; }

int32_t TruncateToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);  // toward zero
}

// A text converted as Lua converts a string to a number; 0 when it is none.
double TextToNumber(lua_State* L, const char* text) {
  if (!L || !text) return 0.0;
  lua_pushstring(L, text);
  int isNumber = 0;
  double d = lua_tonumberx(L, -1, &isNumber);
  lua_pop(L, 1);
  return isNumber ? d : 0.0;
}

}  // namespace

lua_State* MenuLua() { return g_testLua ? g_testLua : LuaState(); }
lua_State* SetMenuLua(lua_State* L) {
  lua_State* previous = g_testLua;
  g_testLua = L;
  return previous;
}

UiValue* NewValue() { return &ThePool().values.emplace_back(); }
// Every item record the pool handed out, so an address that Lua hands back
// can be checked without reading through it.
std::unordered_set<const void*>& PooledItems() {
  static auto* set = new std::unordered_set<const void*>;
  return *set;
}
UiItem* NewItem() {
  UiItem* item = &ThePool().items.emplace_back();
  PooledItems().insert(item);
  return item;
}
bool IsPooledItem(const void* item) { return PooledItems().count(item) != 0; }
UiColumn* NewColumn() { return &ThePool().columns.emplace_back(); }
const char* PoolText(std::string_view text) { return ThePool().texts.emplace_back(text).c_str(); }
void ReleaseMenuPool() {
  ThePool() = Pool{};
  PooledItems().clear();
}
UiValue* IntValue(int32_t n) {
  UiValue* v = NewValue();
  v->kind = kValueInt;
  v->number = n;
  return v;
}
UiValue* StringValue(std::string_view text) {
  UiValue* v = NewValue();
  v->kind = kValueString;
  v->text = PoolText(text);
  return v;
}

const char* ItemKindName(int32_t kind) {
  static const char* const kNames[] = {"Label", "Text",   "Button", "List", "Edit", "Movie",
                                       "Slider", "Handle", nullptr,  "Slot", "Map",  "Template"};
  if (kind < 0 || kind > kTemplate || kNames[kind] == nullptr) return "Unnamed";
  return kNames[kind];
}

int32_t MenuCount() { return g_menuCount; }
UiMenu* MenuAt(int32_t index) { return index >= 0 && index < g_menuCount ? &g_menus[index] : nullptr; }

int CompareMenuRecords(const UiMenu& a, const UiMenu& b) {
  int c = strcasecmp(a.name ? a.name : "", b.name ? b.name : "");
  if (c != 0) return c;
  if (a.panel != b.panel) return a.panel < b.panel ? -1 : 1;
  if (a.state != b.state) return a.state < b.state ? -1 : 1;
  return 0;
}

bool AddMenu(const UiMenu& menu) {
  if (g_menuCount >= kMaxMenus) {
    LogError("Menu table full (%d menus): menu %s not loaded", kMaxMenus, menu.name ? menu.name : "(unnamed)");
    return false;
  }
  // Inserting after its equals is what sorting the appended table keeps;
  // stacked menus behind the insertion point move up with their records.
  UiMenu* end = g_menus + g_menuCount;
  UiMenu* at = std::upper_bound(g_menus, end, menu,
                                [](const UiMenu& a, const UiMenu& b) { return CompareMenuRecords(a, b) < 0; });
  std::move_backward(at, end, end + 1);
  *at = menu;
  if (g_menuCount++ == 0) g_tableLua = MenuLua();
  detail::MenusMovedUp(at, end);
  return true;
}

void SortMenus() {
  std::stable_sort(g_menus, g_menus + g_menuCount,
                   [](const UiMenu& a, const UiMenu& b) { return CompareMenuRecords(a, b) < 0; });
}

UiMenu* FindMenuByName(const char* name, int32_t panel, int32_t state) {
  UiMenu key;
  key.name = name;
  key.panel = panel;
  key.state = state;
  UiMenu* end = g_menus + g_menuCount;
  UiMenu* at = std::lower_bound(g_menus, end, key,
                                [](const UiMenu& a, const UiMenu& b) { return CompareMenuRecords(a, b) < 0; });
  return at != end && CompareMenuRecords(*at, key) == 0 ? at : nullptr;
}

int CallMenuLuaQuiet(lua_State* L, int nargs, int nresults) {
  lua_pushcfunction(L, TracedCall);
  lua_insert(L, -(nargs + 2));
  return CallProtected(L, nargs + 1, nresults, nullptr, true);
}

int LuaTracebackHandler(lua_State* L) {
  LuaTracebackMessage(L);
  LogError("%s\n", lua_tostring(L, -1));
  lua_pushvalue(L, 1);
  return 1;
}

int CallLuaBudgeted(lua_State* L, int nargs, int nresults, lua_CFunction handler) {
  lua_pushcfunction(L, handler);
  lua_pushcclosure(L, HandledCall, 1);
  lua_insert(L, -(nargs + 2));
  return CallProtected(L, nargs + 1, nresults, nullptr, true);
}

int CallMenuLua(lua_State* L, int nargs, int nresults, const char* menu) {
  const int status = CallMenuLuaQuiet(L, nargs, nresults);
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    if (menu) {
      LogError("Menu \"%s\": %s", menu, message ? message : "(error object is not a text)");
    } else {
      LogError("Menu Lua: %s", message ? message : "(error object is not a text)");
    }
    lua_pop(L, 1);
  }
  return status;
}

int CallMenuRef(lua_State* L, int32_t ref, int nresults) {
  if (SpentRefs().count(ref) != 0) return LUA_ERRRUN;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  const int status = CallMenuLua(L, 0, nresults, MenuOfLuaRef(ref));
  if (status != LUA_OK && LastCallRanOutOfBudget()) SpentRefs().insert(ref);
  return status;
}

const char* MenuOfLuaRef(int32_t ref) {
  auto at = RefMenus().find(ref);
  return at == RefMenus().end() ? nullptr : at->second;
}
void SetMenuOfLuaRef(int32_t ref, const char* menu) {
  if (ref == LUA_REFNIL || ref == LUA_NOREF) return;
  RefMenus()[ref] = menu;
}

namespace {

// Logs, the first time for the item, why its position cannot be used.
void ReportPosition(UiItem* item, const char* what) {
  if (item->positionReported) return;
  item->positionReported = true;
  const char* menu = item->menu && item->menu->name ? item->menu->name : "?";
  if (item->name) {
    LogError("Menu \"%s\", item \"%s\": position \"%s\" %s", menu, item->name, item->position, what);
  } else {
    LogError("Menu \"%s\", item of line %d: position \"%s\" %s", menu, int(item->areaLine), item->position, what);
  }
}

// Runs `code` built from the item's position; true when it answered exactly
// `results` values, which are left on the stack. Otherwise the stack is as
// before and the fault is reported once.
bool RunPositionText(UiItem* item, const std::string& code, int results) {
  lua_State* L = MenuLua();
  if (!L || !item->position) return false;
  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, code.data(), code.size(), "=position", "t") != LUA_OK) {
    const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_settop(L, top);
    ReportPosition(item, ("does not compile: " + message).c_str());
    return false;
  }
  if (CallMenuLuaQuiet(L, 0, LUA_MULTRET) != LUA_OK) {
    const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a text)";
    lua_settop(L, top);
    ReportPosition(item, ("fails: " + message).c_str());
    return false;
  }
  const int answered = lua_gettop(L) - top;
  if (answered != results) {
    lua_settop(L, top);
    ReportPosition(item, ("answers " + std::to_string(answered) + " values, not " + std::to_string(results)).c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ReadItemPosition(UiItem* item, int32_t& position) {
  lua_State* L = MenuLua();
  if (!L || !item || !item->position) return false;
  if (!RunPositionText(item, std::string("return ") + item->position, 1)) return false;
  // A text that reads as a number counts, as everywhere else in the menus;
  // a variable not set yet stands at 0, so the slider can set it.
  const bool number = lua_isnumber(L, -1) || lua_isnil(L, -1);
  if (number) position = TruncateToInt(lua_tonumber(L, -1));
  const std::string type = luaL_typename(L, -1);
  lua_pop(L, 1);
  if (!number) ReportPosition(item, ("answers a " + type + ", not a number").c_str());
  return number;
}

bool WriteItemPosition(UiItem* item, int32_t position) {
  if (!item || !item->position) return false;
  return RunPositionText(item, std::string(item->position) + " = " + std::to_string(position), 0);
}

void CallLuaRef(int32_t ref) {
  lua_State* L = MenuLua();
  if (!L) return;
  const int top = lua_gettop(L);
  CallRef(L, ref, 0);
  lua_settop(L, top);
}

int32_t CallLuaRefNumber(int32_t ref) {
  lua_State* L = MenuLua();
  if (!L) return 0;
  const int top = lua_gettop(L);
  int32_t result = 0;
  if (CallRef(L, ref, 1)) {
    if (lua_isboolean(L, -1)) {
      result = lua_toboolean(L, -1) ? 1 : 0;
    } else if (lua_isnumber(L, -1)) {
      result = TruncateToInt(lua_tonumber(L, -1));
    }
  }
  lua_settop(L, top);
  return result;
}

float CallLuaRefFloat(int32_t ref) {
  lua_State* L = MenuLua();
  if (!L) return 0.0f;
  const int top = lua_gettop(L);
  float result = 0.0f;
  if (CallRef(L, ref, 1)) result = static_cast<float>(lua_tonumber(L, -1));
  lua_settop(L, top);
  return result;
}

const char* CallLuaRefString(int32_t ref) {
  lua_State* L = MenuLua();
  if (!L) return "";
  const int top = lua_gettop(L);
  const char* result = "";
  if (CallRef(L, ref, 1)) {
    size_t length = 0;
    const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
    if (text) {
      ScratchText().assign(text, length);
      result = ScratchText().c_str();
    } else {
      result = nullptr;
    }
  }
  lua_settop(L, top);
  return result;
}

void* CallLuaRefUserdata(int32_t ref) {
  lua_State* L = MenuLua();
  if (!L) return nullptr;
  const int top = lua_gettop(L);
  void* result = nullptr;
  if (CallRef(L, ref, 1)) result = lua_touserdata(L, -1);
  lua_settop(L, top);
  return result;
}

void CallMenuOnOpen(const UiMenu* menu) {
  if (menu && menu->onOpen) CallLuaRef(menu->onOpen);
}
void CallMenuOnClose(const UiMenu* menu) {
  if (menu && menu->onClose) CallLuaRef(menu->onClose);
}

int32_t GetItemIntAttr(const UiValue* value) {
  if (!value) return 0;
  switch (value->kind) {
    case kValueInt: return value->number;
    case kValueLua: return CallLuaRefNumber(value->number);
    case kValueString: return TruncateToInt(TextToNumber(MenuLua(), value->text));
  }
  return 0;
}

const char* GetItemStringAttr(const UiValue* value) {
  if (!value) return "";
  switch (value->kind) {
    case kValueInt:
      ScratchText() = std::to_string(value->number);
      return ScratchText().c_str();
    case kValueLua: return CallLuaRefString(value->number);
    case kValueString: return value->text ? value->text : "";
  }
  return "";
}

double GetItemFloatAttr(const UiValue* value) {
  if (!value) return 0.0;
  switch (value->kind) {
    case kValueInt: return value->number;
    case kValueLua: return CallLuaRefFloat(value->number);
    case kValueString: return TextToNumber(MenuLua(), value->text);
  }
  return 0.0;
}

void BuildNameToItem() {
  lua_State* L = MenuLua();
  if (!L) return;
  lua_newtable(L);
  for (int32_t m = 0; m < g_menuCount; ++m) {
    for (UiItem* item = g_menus[m].firstItem; item; item = item->next) {
      item->menu = &g_menus[m];
      if (!item->name) continue;
      lua_pushlightuserdata(L, item);
      lua_setfield(L, -2, item->name);
    }
  }
  lua_setglobal(L, "nameToItem");
}

namespace {

// Areas come from menu text: sums are taken in 64 bits and held to 32, so a
// huge coordinate gives a huge size instead of undefined overflow.
int32_t Clamped32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void ComputeMenuSizes() {
  for (int32_t m = 0; m < g_menuCount; ++m) {
    UiMenu& menu = g_menus[m];
    if (menu.width != 0 && menu.height != 0) continue;
    bool any = false, empty = true;
    int64_t minX = 0, minY = 0, left = 0, top = 0, right = 0, bottom = 0;
    for (const UiItem* item = menu.firstItem; item; item = item->next) {
      minX = any ? std::min<int64_t>(minX, item->x) : item->x;
      minY = any ? std::min<int64_t>(minY, item->y) : item->y;
      any = true;
      if (item->width <= 0 || item->height <= 0) continue;
      const int64_t itemRight = int64_t(item->x) + item->width;
      const int64_t itemBottom = int64_t(item->y) + item->height;
      if (empty) {
        left = item->x, top = item->y, right = itemRight, bottom = itemBottom;
        empty = false;
      } else {
        left = std::min<int64_t>(left, item->x);
        top = std::min<int64_t>(top, item->y);
        right = std::max(right, itemRight);
        bottom = std::max(bottom, itemBottom);
      }
    }
    menu.width = Clamped32((right - left) + minX);
    menu.height = Clamped32(minY + (bottom - top));
  }
}

void TranslateMenuTexts() {
  for (int32_t m = 0; m < g_menuCount; ++m) {
    for (UiItem* item = g_menus[m].firstItem; item; item = item->next) {
      if (item->textKey) item->text = MakeTranslatedText(item->textKey);
    }
  }
}

void ClearMenus() {
  for (int32_t m = 0; m < kMaxMenus; ++m) g_menus[m] = UiMenu{};
  g_menuCount = 0;
  g_tableLua = nullptr;
  RefMenus().clear();
  SpentRefs().clear();
  ClearMenuStack();
  ResetBuilders();
}

void ForgetMenusOfAnotherLua() {
  if (g_menuCount > 0 && g_tableLua != MenuLua()) ClearMenus();
}

uint32_t LookupFontColor(const char* name) {
  lua_State* L = MenuLua();
  if (!L || !name) return 0xFFFFFFFFu;
  lua_getglobal(L, "fontcolors");
  uint32_t colour = 0xFFFFFFFFu;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
    if (lua_isstring(L, -1)) colour = static_cast<uint32_t>(strtoul(lua_tostring(L, -1), nullptr, 16));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return colour;
}

int32_t ParseAnchorName(const char* text) {
  if (!text) return 2;
  if (strcasecmp(text, "LEFT") == 0 || strcasecmp(text, "TOP") == 0) return 0;
  if (strcasecmp(text, "RIGHT") == 0 || strcasecmp(text, "BOTTOM") == 0) return 1;
  return 2;
}

}  // namespace vortan::ui
