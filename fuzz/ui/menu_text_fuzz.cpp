// Fuzz target: scanner, parser and builder over any text, inline and generated Lua under memory and instruction caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MenuFuzzLua.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

using namespace vortan::ui;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  SDL_LogSetOutputFunction(vortan::fuzzing::QuietLog, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzzing::CappedLua cap;
  lua_State* L = vortan::fuzzing::NewCappedLua(cap);
  if (!L) return 0;
  SetMenuLua(L);
  ClearMenus();
  bool ok = LoadMenuText(L, reinterpret_cast<const char*>(data), size);
  // A failed load leaves exactly its message; a good one leaves nothing.
  if (lua_gettop(L) != (ok ? 0 : 1)) __builtin_trap();
  if (MenuCount() > kMaxMenus) __builtin_trap();
  for (int32_t i = 0; i < MenuCount(); ++i) {
    if (i > 0 && CompareMenuRecords(*MenuAt(i - 1), *MenuAt(i)) > 0) __builtin_trap();
    for (UiItem* item = MenuAt(i)->firstItem; item; item = item->next) {
      if (item->areaOffset < 0 || size_t(item->areaOffset) + size_t(item->areaLength) > size) __builtin_trap();
      GetItemIntAttr(item->text);
      GetItemStringAttr(item->tooltip);
    }
  }
  // Writing the areas back reads only inside the text.
  std::string out;
  RewriteMenuAreas(out, reinterpret_cast<const char*>(data), size);
  PushMenuByName(MenuCount() > 0 ? MenuAt(0)->name : nullptr);
  SaveMenuStackToLua();
  ClearMenus();
  RestoreMenuStackFromLua();
  ClearMenus();
  ReleaseMenuPool();
  SetMenuLua(nullptr);
  lua_close(L);
  return 0;
}
