// The menu loader: one pass of scanner and parser over a text, reload and save of the menu resource, and Lua resources.
#include "ui/MenuLoader.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/core/MessageBox.h"
#include "framework/core/Options.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CResRef.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/TextResource.h"
#include "ui/MenuBuilder.h"
#include "ui/MenuLexer.h"
#include "ui/MenuParser.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// Carries menu text from a resource through scanner and parser into the menu table, and writes
// changed item areas back. LoadMenuFile remembers the resource and hands its text to LoadMenuText,
// which makes the given Lua state current for the length of the load and rebuilds the name table
// and sizes at the end. ReloadMenuResource and SaveMenuText both work on the remembered resource,
// so they do nothing before a file load has set it. RunLuaFile stands apart and only executes a
// Lua resource in the state passed to it.
constexpr int32_t kLuaType = 1033;

CResource* g_loadedResource = nullptr;
size_t g_loadedLength = 0;
bool g_debugMode = false;
UiMenu* g_background = nullptr;
UiMenu* g_overlay = nullptr;
std::unique_ptr<CSound> g_tooltipSound;

// Writes the bytes to `path` through "<path>.tmp" renamed over it, so a
// failed write never leaves a half-written file.
bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) {
    LogError("%s: cannot write the menu text", temporary.c_str());
    return false;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands left of && so that flushing and closing also happen after a short write; a
  // failure at any step keeps ok false.
  ok = fflush(f) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  // The old file is replaced only when every byte was written and the stream closed without error.
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    LogError("%s: cannot write the menu text", path.c_str());
    remove(temporary.c_str());
  }
  return ok;
}

}  // namespace

void SetMenuDebugMode(bool on) { g_debugMode = on; }
bool MenuDebugMode() { return g_debugMode; }
CResource* LoadedMenuResource() { return g_loadedResource; }
// Returned by reference, so callers set the menu through the same function that reads it.
UiMenu*& BackgroundMenu() { return g_background; }
UiMenu*& OverlayMenu() { return g_overlay; }
CSound* TooltipSound() { return g_tooltipSound.get(); }

bool LoadMenuText(lua_State* L, const char* text, size_t length) {
  // A missing state, or a null text with a length, counts as nothing to load: the answer is true
  // and nothing is pushed on a Lua stack.
  if (!L || (!text && length != 0)) return true;
  // The text's Lua runs in the state given; menus already in the table
  // must belong to it.
  lua_State* previous = SetMenuLua(L);
  ForgetMenusOfAnotherLua();
  // FindMenuKeyword searches by halves, so the table has to be in order before the first word is
  // scanned.
  SortMenuKeywords();
  g_background = nullptr;
  g_overlay = nullptr;
  // The assignment destroys the sound of the previous load, so a pointer obtained from
  // TooltipSound() does not survive a new load.
  g_tooltipSound = std::make_unique<CSound>("PAPER", 0, 5, 0, 0x7fffffff, 0);
  SetMenuDebugMode(GetOptionInt("Program Options", "Debug Mode", 0) != 0);
  // The result below depends on the last compile error being empty, so an error left by an earlier
  // load has to go first.
  ClearCompileError();

  MenuParseContext ctx;
  ctx.text = text ? text : "";
  ctx.length = length;
  ctx.debugMode = g_debugMode;
  MenuParser* parser = MenuParserAlloc(malloc);
  size_t offset = 0;
  // The scanner's advance is at least 1, even for characters it skips, so the loop ends. It may
  // step one past the end.
  while (offset < length) {
    int32_t start = 0, tokenLength = 0, advance = 0;
    int32_t code = MenuLexNextToken(ctx.text + offset, length - offset, start, tokenLength, advance, ctx.line);
    // Comments, inline Lua and unknown characters come back as code 0. To the parser 0 means the
    // end of input, so they must not be passed on here.
    if (code != kTokenEnd) {
      MenuToken& token = ctx.tokens.emplace_back();
      token.code = code;
      // The token points into the caller's text without copying it, so that text has to stay in
      // place until the parser is done.
      token.text = ctx.text + offset + size_t(start);
      token.length = tokenLength;
      MenuParse(parser, code, &token, &ctx);
    }
    offset += size_t(advance);
  }
  g_loadedLength = length;
  // Code 0 with no token tells the parser that the input is complete, which lets it finish its
  // last rule.
  MenuParse(parser, kTokenEnd, nullptr, &ctx);
  MenuParserFree(parser, free);
  // Both rebuilds come after the parser has delivered its last menu and before the previous Lua
  // state is put back.
  BuildNameToItem();
  ComputeMenuSizes();
  SetMenuLua(previous);
  if (LastCompileError().empty()) return true;
  // Exactly one value is pushed, on the state passed in; the caller pops it, as ReloadMenuResource
  // does.
  lua_pushstring(L, LastCompileError().c_str());
  return false;
}

bool LoadMenuFile(lua_State* L, CResource* menu) {
  std::string text;
  if (!menu || !ReadResourceText(menu, text)) {
    if (L) lua_pushfstring(L, "menu resource %s cannot be read", menu ? menu->m_name : "(none)");
    return false;
  }
  // Set before the load, so a text with a compile error can still be reloaded once corrected. A
  // resource that cannot be read leaves the earlier one in place.
  g_loadedResource = menu;
  return LoadMenuText(L, text.data(), text.size());
}

void ReloadMenuResource() {
  CResource* menu = g_loadedResource;
  lua_State* L = MenuLua();
  if (!menu || !L) return;
  // The open menus are recorded before ClearMenus removes them, and the resource is unloaded so
  // that the load reads it afresh.
  SaveMenuStackToLua();
  ClearMenus();
  dimmUnloadResource(menu);
  if (!LoadMenuFile(L, menu)) {
    LogError("Error loading menu: %s", lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
    lua_pop(L, 1);
  }
  // Runs after a failed load too, so the stack is rebuilt from whatever menus the load produced.
  RestoreMenuStackFromLua();
}

size_t RewriteMenuAreas(std::string& out, const char* text, size_t length) {
  // The menus in text order; the table itself keeps its sorted order, so
  // stacked pointers stay on their records.
  std::vector<UiMenu*> order;
  for (int32_t i = 0; i < MenuCount(); ++i) order.push_back(MenuAt(i));
  // The text is copied strictly forwards, so menus must be visited by their place in it; the guard
  // below passes over an area behind the copy point.
  std::stable_sort(order.begin(), order.end(),
                   [](const UiMenu* a, const UiMenu* b) { return a->sourceOffset < b->sourceOffset; });
  out.clear();
  out.reserve(length + 256);
  size_t copied = 0;
  for (UiMenu* menu : order) {
    for (UiItem* item = menu->firstItem; item; item = item->next) {
      // Offset 0 marks an item without an area in the text. Items carrying a templateName are left
      // out as well.
      if (item->areaOffset == 0 || item->templateName) continue;
      size_t at = size_t(item->areaOffset);
      size_t end = at + size_t(std::max(item->areaLength, 0));
      // An area that does not lie after the copy point within the text
      // belongs to another text: it is left alone.
      if (item->areaOffset < 0 || at < copied || end > length) continue;
      // Copies the untouched text up to the area, then writes the new numbers. In "area 1 2 3 4"
      // the area has offset 5 and length 7; with x now 10, "10 2 3 4" is written, the length
      // becomes 8 and copying resumes at 12.
      out.append(text + copied, at - copied);
      // Four 32-bit numbers of up to 11 characters, three spaces and the terminator need 48 bytes
      // at most.
      char numbers[64];
      int n = snprintf(numbers, sizeof numbers, "%d %d %d %d", item->x, item->y, item->width, item->height);
      // The item now describes its place in the new text, so a later rewrite has to start from
      // that text and not from the old one.
      item->areaOffset = int32_t(out.size());
      item->areaLength = n;
      out.append(numbers, size_t(n));
      copied = end;
    }
  }
  out.append(text + copied, length - copied);
  return out.size();
}

bool SaveMenuText() {
  CResource* menu = g_loadedResource;
  if (!menu) return false;
  dimmUnloadResource(menu);
  std::string stored;
  if (!ReadResourceText(menu, stored)) {
    LogError("menu resource %s cannot be read for saving", menu->m_name);
    return false;
  }
  std::string folder = "install:/override";
  // A negative folder index or an empty search path leaves the override folder as the target.
  if (menu->m_folderIndex >= 0) {
    CResourceFolder found = dimmGetSearchFolder(menu->m_folderIndex);
    if (!found.path.IsEmpty()) folder = found.path.GetString();
  }
  // Rewriting moves every item's area position; they are put back when the
  // file cannot be written, so the items still describe the text kept.
  struct Saved {
    UiItem* item;
    int32_t offset, length;
  };
  std::vector<Saved> saved;
  for (int32_t i = 0; i < MenuCount(); ++i) {
    for (UiItem* item = MenuAt(i)->firstItem; item; item = item->next) {
      saved.push_back({item, item->areaOffset, item->areaLength});
    }
  }
  std::string out;
  RewriteMenuAreas(out, stored.data(), stored.size());

  std::string resolvedFolder = ResolvePath(dimmResolvePath(folder.c_str()));
  std::error_code ec;
  std::filesystem::create_directories(resolvedFolder, ec);
  std::string path = ResolvePath(resolvedFolder + "/" + menu->m_name + ".menu");
  // A folder that already exists is no error for create_directories; ec reports only a real
  // failure. In that case nothing is written and the saved positions go back.
  if (ec || !WriteFileReplacing(path, out)) {
    for (const Saved& s : saved) {
      s.item->areaOffset = s.offset;
      s.item->areaLength = s.length;
    }
    return false;
  }
  dimmAttachData(menu, reinterpret_cast<uint8_t*>(out.data()), uint32_t(out.size()), false, true);
  g_loadedLength = out.size();
  dimmScanFolder(menu->m_name, "menu");
  return true;
}

}  // namespace vortan::ui

void RunLuaFile(lua_State* L, const char* name) {
  if (!L || !name) return;
  CResource* resource = dimmFindResource(CResRef(name), vortan::ui::kLuaType, false);
  if (!resource) return;
  std::string text;
  if (!vortan::ReadResourceText(resource, text)) return;
  const std::string chunk = std::string(name) + ".lua";
  const char* title = vortan::ApplicationName();
  int top = lua_gettop(L);
  if (luaL_loadbufferx(L, text.data(), text.size(), chunk.c_str(), "t") != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    std::string m = message ? message : "";
    vortan::ShowMessageBox(title, m.c_str());
    vortan::LogError("Err: %s", m.c_str());
  } else if (vortan::CallProtected(L, 0, LUA_MULTRET, nullptr, true) != LUA_OK && lua_isstring(L, -1)) {
    // The message belongs to Lua and goes away with lua_settop, so it is copied first. An error
    // value that is neither string nor number is passed over without a report.
    std::string m = lua_tostring(L, -1);
    vortan::ShowMessageBox(title, m.c_str());
    vortan::LogError("Error [%s] in %s", m.c_str(), chunk.c_str());
  }
  lua_settop(L, top);
  resource->OnUnload();
}
