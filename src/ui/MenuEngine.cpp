// The installed menu engine, the program's engine, the null engine and the global functions that forward to the installed one.
#include "ui/MenuEngine.h"

#include <string>

#include "framework/core/Log.h"
#include "framework/resources/TextResource.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEvents.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTooltip.h"

namespace vortan {

namespace {

// The program's engine over the menu table and stack: it draws the menus
// and their framed boxes and routes events to them.
class ProgramEngine : public IMenuEngine {
 public:
  // ForgetMenusOfAnotherLua runs before the stack is used, here and in the pop, the stack query,
  // the mouse dispatch and the drawing. A new method that works on the stack needs the same first
  // step. The ui:: prefix is needed as well: the bare name would find this method and recurse.
  bool PushMenuByName(const char* name) override {
    ui::ForgetMenusOfAnotherLua();
    return ui::PushMenuByName(name);
  }
  bool PopMenuByName(const char* name) override {
    ui::ForgetMenusOfAnotherLua();
    return ui::PopMenuByName(name);
  }
  bool IsMenuOnStack(const char* name) override {
    ui::ForgetMenusOfAnotherLua();
    return ui::IsMenuOnStack(name);
  }
  bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect) override {
    // A function-local static, so the event types are reserved once, at the first mouse dispatch,
    // however many events follow.
    static const bool reserved = ui::ReserveMenuEventTypes();
    (void)reserved;
    ui::ForgetMenusOfAnotherLua();
    return ui::DispatchMouseToMenus(event, rect);
  }
  // Null without an overlay menu. Otherwise the name is the menu's own, not a copy, so it should
  // not be kept beyond the menu.
  const char* GetOverlayMenuName() override { return ui::OverlayMenu() ? ui::OverlayMenu()->name : nullptr; }
  void DrawMenus() override {
    ui::ForgetMenusOfAnotherLua();
    ui::DrawMenus();
  }
  bool LoadMenuFile(lua_State* L, const char* text, size_t length) override {
    return ui::LoadMenuText(L, text, length);
  }
  // Replaces the base version, so the program's engine hands the resource itself to the loader
  // instead of reading its text first.
  bool LoadMenuResource(lua_State* L, CResource* menu) override { return ui::LoadMenuFile(L, menu); }
  int32_t DrawBorderBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha,
                        int32_t clipX, int32_t clipY, int32_t clipWidth, int32_t clipHeight) override {
    return ui::DrawFrameBox(style, x, y, width, height, alpha, clipX, clipY, clipWidth, clipHeight);
  }
};

ProgramEngine g_programEngine;
// Starts at the program's engine, so MenuEngine() has a target without any call to SetMenuEngine.
IMenuEngine* g_menuEngine = &g_programEngine;

}  // namespace

// Default for engines that only take text: reads the resource and passes it to the virtual
// LoadMenuFile. A resource that cannot be read yields true without that call. The text is local,
// so an override must not keep the pointer after returning.
bool IMenuEngine::LoadMenuResource(lua_State* L, CResource* menu) {
  std::string text;
  if (!ReadResourceText(menu, text)) return true;
  return LoadMenuFile(L, text.data(), text.size());
}

bool NullMenuEngine::PushMenuByName(const char* name) {
  // The substitute is needed because formatting a null pointer with %s is undefined.
  LogWarn("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: %s", name ? name : "(null)");
  return false;
}

// The program's engine even while another one is installed; MenuEngine() gives the installed one.
IMenuEngine& ProgramMenuEngine() { return g_programEngine; }
IMenuEngine& MenuEngine() { return *g_menuEngine; }

// The engine is not owned and must stay alive while installed. Null restores the program's engine,
// so the pointer is never null.
void SetMenuEngine(IMenuEngine* engine) { g_menuEngine = engine ? engine : &g_programEngine; }

}  // namespace vortan

// The global functions look the engine up on each call, so a newly installed engine takes effect
// with the next one.
bool PushMenuByName(const char* name) { return vortan::MenuEngine().PushMenuByName(name); }
bool PopMenuByName(const char* name) { return vortan::MenuEngine().PopMenuByName(name); }
bool IsMenuOnStack(const char* name) { return vortan::MenuEngine().IsMenuOnStack(name); }
bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect) {
  return vortan::MenuEngine().DispatchMouseToMenus(event, rect);
}
const char* GetOverlayMenuName() { return vortan::MenuEngine().GetOverlayMenuName(); }
void DrawMenus() { vortan::MenuEngine().DrawMenus(); }
bool LoadMenuFile(lua_State* L, const char* text, size_t length) {
  return vortan::MenuEngine().LoadMenuFile(L, text, length);
}
// The two LoadMenuFile overloads reach different virtual methods: text goes to LoadMenuFile, a
// resource to LoadMenuResource.
bool LoadMenuFile(lua_State* L, CResource* menu) { return vortan::MenuEngine().LoadMenuResource(L, menu); }
int32_t DrawBorderBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha, int32_t clipX,
                      int32_t clipY, int32_t clipWidth, int32_t clipHeight) {
  return vortan::MenuEngine().DrawBorderBox(style, x, y, width, height, alpha, clipX, clipY, clipWidth, clipHeight);
}
