// The records under construction and what the rule actions make: generated Lua functions, values, colours, styles and slot templates.
#include "ui/MenuBuilder.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/Log.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// Collects the attributes of one menu, one item and one column at a time in shared builder
// records, which the rule actions fill. Attribute text becomes Lua functions with unique global
// names, kept as registry references in the records. Finishing copies a builder into a new record
// and resets it, so the next one starts from defaults. Inner parts finish first: items are handed
// to their column or menu, and columns to their list. FinishMenu comes last, names the compiled
// functions after the menu and adds it to the table.
UiMenu g_menuBuilder;
UiItem g_itemBuilder;
UiColumn g_columnBuilder;
std::string g_lastCompileError;
// Shared by compiled functions and list tables. ResetBuilders leaves it alone, because the globals
// named from earlier tags still exist in Lua and a repeated tag would overwrite them.
uint32_t g_functionTag = 0;
// The functions compiled since the menu under construction began: they get
// its name when it is finished, for the log lines of their calls.
std::vector<int32_t> g_menuRefs;

// The tag is written in hexadecimal: "action" with tag 26 gives "action1a".
std::string TagName(const char* prefix, uint32_t tag) {
  char hex[16];
  snprintf(hex, sizeof hex, "%x", tag);
  return std::string(prefix) + hex;
}

std::string Concat(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

}  // namespace

UiMenu& MenuUnderConstruction() { return g_menuBuilder; }
UiItem& ItemUnderConstruction() { return g_itemBuilder; }
UiColumn& ColumnUnderConstruction() { return g_columnBuilder; }

void ResetBuilders() {
  g_menuBuilder = UiMenu{};
  g_itemBuilder = UiItem{};
  g_columnBuilder = UiColumn{};
  g_menuRefs.clear();
}

// The view points into the token's own text and must not outlive it; CopyTokenText makes an owned
// string. A missing token or a length of 0 or less gives an empty view.
std::string_view TokenView(const MenuToken* token) {
  if (!token || !token->text || token->length <= 0) return {};
  return std::string_view(token->text, size_t(token->length));
}
std::string CopyTokenText(const MenuToken* token) { return std::string(TokenView(token)); }

uint32_t NextFunctionTag() { return ++g_functionTag; }
const std::string& LastCompileError() { return g_lastCompileError; }
void ClearCompileError() { g_lastCompileError.clear(); }

int32_t CompileLuaFunction(const char* prefix, std::string_view text, bool expression) {
  lua_State* L = MenuLua();
  if (!L) return LUA_REFNIL;
  const std::string name = TagName(prefix, NextFunctionTag());
  // Definitions are built in growing strings: no attribute is too long.
  std::string definition = "function " + name + (expression ? " () return " : " () ");
  definition.append(text).append(" end");
  int top = lua_gettop(L);
  // The definition doubles as the chunk name, so Lua's error messages quote the text that failed.
  if (luaL_loadbufferx(L, definition.data(), definition.size(), definition.c_str(), "t") == LUA_OK) {
    CallMenuLua(L, 0, 0, g_menuBuilder.name);  // only defines the function: runs none of the text
  } else {
    const char* message = lua_tostring(L, -1);
    g_lastCompileError = message ? message : "";
  }
  lua_settop(L, top);
  // If the definition did not compile, its fresh name is still unset, and luaL_ref turns that nil
  // into LUA_REFNIL. Callers therefore get a reference value in every case, and the error text
  // waits in LastCompileError.
  lua_getglobal(L, name.c_str());
  const int32_t ref = luaL_ref(L, LUA_REGISTRYINDEX);
  g_menuRefs.push_back(ref);
  return ref;
}

UiValue* MakeLuaExprValue(std::string_view expression, const char* prefix) {
  UiValue* v = NewValue();
  v->kind = kValueLua;
  // For a Lua value, number holds the registry reference of the compiled function, not a result;
  // the expression is not evaluated here.
  v->number = CompileLuaFunction(prefix, expression, true);
  return v;
}

UiValue* MakeTranslatedText(std::string_view key) {
  lua_State* L = MenuLua();
  if (!L) return StringValue(key);
  int top = lua_gettop(L);
  lua_getglobal(L, "t");
  lua_pushlstring(L, key.data(), key.size());
  UiValue* v;
  if (CallMenuLua(L, 1, 1, g_menuBuilder.name) == LUA_OK) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Built before the stack is restored, since the text belongs to the Lua string still on it. A
    // result that is neither string nor number gives an empty text.
    v = StringValue(text ? std::string_view(text, length) : std::string_view());
  } else {
    v = StringValue(key);  // the call logged why; the key is better than nothing
  }
  lua_settop(L, top);
  return v;
}

UiItem* NewMenuItemFromBuilder() {
  UiItem* item = NewItem();
  *item = g_itemBuilder;
  // Reset at once, so that no attribute leaks into the next item.
  g_itemBuilder = UiItem{};
  if (item->highlightGroup) {
    if (lua_State* L = MenuLua()) {
      lua_getglobal(L, item->highlightGroup);
      // The first item of a highlight group claims the group's global; later ones find it set and
      // leave it. The global stores the new item's address, which is why this follows the copy out
      // of the builder.
      bool unset = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (unset) {
        lua_pushlightuserdata(L, item);
        lua_setglobal(L, item->highlightGroup);
      }
    }
  }
  return item;
}

UiColumn* NewColumnFromBuilder() {
  UiColumn* column = NewColumn();
  *column = g_columnBuilder;
  g_columnBuilder = UiColumn{};
  return column;
}

int32_t ParseNumberToken(MenuToken* token) {
  int64_t n = 0;
  for (int32_t i = 0; token && i < token->length; ++i) {
    n = n * 10 + (token->text[i] - '0');
    // The 64-bit sum is checked after every digit, so it cannot overflow: "2147483648" returns
    // 2147483647. The token must hold digits only, as there is no handling of a sign. A null or
    // empty token gives 0.
    if (n > INT32_MAX) return INT32_MAX;
  }
  return int32_t(n);
}

UiValue* ColourFromValue(UiValue* value) {
  if (!value) return value;
  // A string is a colour name and is looked up now. An integer is an index into fontcolors and is
  // replaced in place below. Other kinds, such as Lua expressions, pass through unchanged.
  if (value->kind == kValueString) return IntValue(int32_t(LookupFontColor(value->text)));
  if (value->kind != kValueInt) return value;
  uint32_t colour = 0xFFFFFFFFu;
  if (lua_State* L = MenuLua()) {
    lua_getglobal(L, "fontcolors");
    if (lua_istable(L, -1)) {
      // The key is the number as a string, which Lua keeps distinct from the number: index 5 reads
      // fontcolors["5"]. The entry is read as hexadecimal text. If the table or entry is missing,
      // the colour stays 0xFFFFFFFF.
      lua_getfield(L, -1, std::to_string(value->number).c_str());
      if (lua_isstring(L, -1)) colour = uint32_t(strtoul(lua_tostring(L, -1), nullptr, 16));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  value->number = int32_t(colour);
  return value;
}

UiValue* ColourFromNumbers(int32_t r, int32_t g, int32_t b, int32_t a) {
  // Red takes the lowest byte and alpha the highest: 255, 128, 0, 255 packs to 0xFF0080FF. Each
  // part must be 0 to 255, as nothing masks it.
  uint32_t packed = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
  return IntValue(int32_t(packed));
}

void SetItemArea(MenuParseContext* ctx, const MenuToken* x, const MenuToken* y, const MenuToken* w,
                 const MenuToken* h) {
  UiItem& item = g_itemBuilder;
  item.x = x->value;
  item.y = y->value;
  item.width = w->value;
  item.height = h->value;
  // A negative x starts at its own minus sign, wherever blanks stand after it.
  const char* start = x->numberStart ? x->numberStart : x->text;
  // Offset and length mark where the four numbers stand in the source text, so the tokens must
  // point into ctx->text. For "10 20 30 40" starting at 100, the offset is 100 and the length 11.
  item.areaOffset = int32_t(start - ctx->text);
  item.areaLength = int32_t((h->text + h->length) - start);
  item.areaLine = ctx->line;
}

void ApplyTextStyle(std::string_view name) {
  lua_State* L = MenuLua();
  if (!L) return;
  int top = lua_gettop(L);
  lua_getglobal(L, "styles");
  if (lua_istable(L, -1)) {
    lua_pushlstring(L, name.data(), name.size());
    lua_gettable(L, -2);
  }
  // One test covers both a missing styles table and an unknown style name.
  if (!lua_istable(L, -1)) {
    LogWarn("Text style %.*s is not in styles: the item keeps its text settings", int(name.size()), name.data());
    lua_settop(L, top);
    return;
  }
  // An absolute index, because the field reads below keep pushing values and a relative one would
  // shift.
  int style = lua_gettop(L);
  UiItem& item = g_itemBuilder;
  // A missing or non-numeric field reads as 0, and values are held to the 32-bit range before the
  // cast. Apart from pad, a style overwrites these settings even where it lacks the field, so the
  // order of style and single attributes matters.
  auto number = [&](const char* field) {
    lua_getfield(L, style, field);
    double d = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : int32_t(d);
  };
  lua_getfield(L, style, "color");
  item.textColor = IntValue(int32_t(LookupFontColor(lua_tostring(L, -1))));
  lua_pop(L, 1);
  lua_getfield(L, style, "font");
  item.font = lua_isstring(L, -1) ? PoolText(lua_tostring(L, -1)) : nullptr;
  lua_pop(L, 1);
  item.point = number("point");
  item.useFontZoom = number("useFontZoom");
  lua_getfield(L, style, "halign");
  item.textAlignH = ParseAnchorName(lua_tostring(L, -1));
  lua_getfield(L, style, "valign");
  item.textAlignV = ParseAnchorName(lua_tostring(L, -1));
  lua_getfield(L, style, "upper");
  // Presence alone counts: even upper = false turns it on.
  item.upper = lua_isnil(L, -1) ? 0 : 1;
  lua_pop(L, 3);
  lua_getfield(L, style, "pad");
  // Without pad the item keeps its padding. With it, entries 1 to 4 are left, top, right and
  // bottom, and absent entries become 0.
  if (!lua_isnil(L, -1)) {
    int32_t* pads[4] = {&item.padLeft, &item.padTop, &item.padRight, &item.padBottom};
    for (int i = 0; i < 4; ++i) {
      lua_rawgeti(L, -1, i + 1);
      double d = lua_tonumber(L, -1);
      *pads[i] = d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : int32_t(d);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
}

// x is Lua source text, not a value: "slots[1]" yields the expression "slots[1].item.icon". Each
// attribute gets its own function, which reads the slot when called, so later changes to the slot
// show up.
void ApplySlotInfo(std::string_view x) {
  UiItem& item = g_itemBuilder;
  item.icon = MakeLuaExprValue(Concat(x, ".item.icon"), "variant_icon");
  item.count = MakeLuaExprValue(Concat(x, ".item.count"), "variant_count");
  item.usages = MakeLuaExprValue(Concat(x, ".item.usages"), "variant_usages");
  item.highlight = MakeLuaExprValue(Concat(x, ".highlight"), "variant_highlight");
  item.tint = MakeLuaExprValue(Concat(x, ".item.tint"), "variant_tint");
  item.tooltip = MakeLuaExprValue(Concat(x, ".tooltip"), "variant_tooltip");
  item.enabled = CompileLuaFunction("valid", Concat(x, ".valid"), true);
  item.action = CompileLuaFunction("action", Concat("Meridian_SwapSlot(", x, ".id)"), true);
  item.actionAlt = CompileLuaFunction("actionalt", Concat("showItemDescriptionInventory(", x, ".slotName)"), false);
  item.actionDbl = CompileLuaFunction("actiondbl", Concat("slotDoubleClick(", x, ".slotName)"), false);
}

void BuildSpellSlotAttributes(std::string_view x) {
  UiItem& item = g_itemBuilder;
  item.enabled = CompileLuaFunction("enabled", Concat(x, "~= nil"), true);
  item.icon = MakeLuaExprValue(Concat(x, ".icon"), "variant_icon");
  item.tooltip = MakeLuaExprValue(Concat("Meridian_FetchString(", x, ".name)"), "variant_tooltip");
  item.greyscale = MakeLuaExprValue(Concat(x, ".castable == 0"), "variant_greyscale");
  // The inner quotes make this a Lua string constant, so the compiled function returns the name
  // itself.
  item.bam = MakeLuaExprValue("'IVSLOT'", "variant_bam");
}

// Adds the click actions to the common spell attributes. For a memorized spell x, the action is
// "unmemorizeSpell(x)" and the details call receives true.
void ApplySpellInfo(std::string_view x, bool memorized) {
  BuildSpellSlotAttributes(x);
  UiItem& item = g_itemBuilder;
  item.action = CompileLuaFunction("action", Concat(memorized ? "unmemorizeSpell(" : "memorizeSpell(", x, ")"), true);
  item.actionAlt =
      CompileLuaFunction("actionalt", Concat("showSpellDetails(", x, memorized ? ", true)" : ", false)"), false);
}

// Returns true if at least one of the four values had to change; each is clamped regardless of the
// earlier ones.
bool HoldItemArea(UiItem& item) {
  bool held = false;
  for (int32_t* v : {&item.x, &item.y, &item.width, &item.height}) {
    const int32_t in = *v;
    *v = std::clamp(in, kMenuCoordinateMin, kMenuCoordinateMax);
    held = held || *v != in;
  }
  return held;
}

UiItem* FinishItem(int32_t kind, UiColumn* columns) {
  // Clamping and logging work on the builder, so they must come before NewMenuItemFromBuilder
  // empties it.
  if (HoldItemArea(g_itemBuilder)) {
    const UiItem& i = g_itemBuilder;
    LogWarn("Menu \"%s\", item \"%s\" of line %d: area held to the screen's range as %d %d %d %d",
            g_menuBuilder.name ? g_menuBuilder.name : "?", i.name ? i.name : "(unnamed)", int(i.areaLine), int(i.x),
            int(i.y), int(i.width), int(i.height));
  }
  UiItem* item = NewMenuItemFromBuilder();
  item->kind = kind;
  if (kind == kList) {
    item->columns = columns;
    // Each list gets its own empty global table: tag 31 makes "list1f". The item stores only the
    // tag, from which the name can be built again.
    item->listTag = NextFunctionTag();
    if (lua_State* L = MenuLua()) {
      lua_newtable(L);
      lua_setglobal(L, TagName("list", item->listTag).c_str());
    }
  }
  return item;
}

UiColumn* FinishColumn(UiItem* items) {
  g_columnBuilder.firstItem = items;
  return NewColumnFromBuilder();
}

void FinishMenu(UiItem* items, int32_t sourceOffset) {
  // The menu's own size and offset add to its items' positions like an area.
  UiMenu& m = g_menuBuilder;
  bool held = false;
  for (int32_t* v : {&m.offsetX, &m.offsetY, &m.width, &m.height}) {
    const int32_t in = *v;
    *v = std::clamp(in, kMenuCoordinateMin, kMenuCoordinateMax);
    held = held || *v != in;
  }
  if (held) {
    LogWarn("Menu \"%s\": size and offset held to the screen's range as %d %d, %d %d", m.name ? m.name : "?",
            int(m.width), int(m.height), int(m.offsetX), int(m.offsetY));
  }
  g_menuBuilder.firstItem = items;
  g_menuBuilder.sourceOffset = sourceOffset;
  // The functions receive the name here because only the finished menu is certain to have its
  // final one. The list is cleared afterwards so that the next menu does not rename them.
  for (int32_t ref : g_menuRefs) SetMenuOfLuaRef(ref, g_menuBuilder.name);
  g_menuRefs.clear();
  AddMenu(g_menuBuilder);
  g_menuBuilder = UiMenu{};
}

}  // namespace vortan::ui
