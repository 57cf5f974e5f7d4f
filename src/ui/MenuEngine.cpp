// The installed menu engine, the null engine and the design's forwarding functions.
#include "ui/MenuEngine.h"

#include "framework/core/Log.h"

namespace vortan {

namespace {
NullMenuEngine g_nullMenuEngine;
IMenuEngine* g_menuEngine = &g_nullMenuEngine;
}  // namespace

void NullMenuEngine::PushMenuByName(const char* name) {
  LogWarn("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: %s", name ? name : "(null)");
}

IMenuEngine& MenuEngine() { return *g_menuEngine; }

void SetMenuEngine(IMenuEngine* engine) { g_menuEngine = engine ? engine : &g_nullMenuEngine; }

}  // namespace vortan

void PushMenuByName(const char* name) { vortan::MenuEngine().PushMenuByName(name); }
void PopMenuByName(const char* name) { vortan::MenuEngine().PopMenuByName(name); }
bool IsMenuOnStack(const char* name) { return vortan::MenuEngine().IsMenuOnStack(name); }
bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect) {
  return vortan::MenuEngine().DispatchMouseToMenus(event, rect);
}
const char* GetOverlayMenuName() { return vortan::MenuEngine().GetOverlayMenuName(); }
void DrawMenus() { vortan::MenuEngine().DrawMenus(); }
bool LoadMenuFile(lua_State* L, const char* text, size_t length) {
  return vortan::MenuEngine().LoadMenuFile(L, text, length);
}
int32_t DrawBorderBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha, int32_t clipX,
                      int32_t clipY, int32_t clipWidth, int32_t clipHeight) {
  return vortan::MenuEngine().DrawBorderBox(style, x, y, width, height, alpha, clipX, clipY, clipWidth, clipHeight);
}
