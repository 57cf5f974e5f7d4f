// The automation mode's call that shows an area on the world screen at a view position, before the game can load areas itself.
#pragma once

#include <functional>

#include "framework/core/Geometry.h"

struct lua_State;
class CMeridian;
class IAnimationViewport;

namespace vortan {

// Registers, in the automation mode only:
//   TestHook_ShowArea(name, x, y) -> true when shown
// which makes the area whose tile layout (WED) is `name` visible on the
// world screen with its view at (x, y), and switches to that screen. The
// world-screen stand-in then draws it every frame and scrolls it with the
// arrow keys and the screen edges. When the game's visible area owns a
// viewport without a layout yet (an area a test hook built), the layout
// goes into that viewport and the world screen draws the area itself
// (`CGameArea::Render`: tiles, objects, fog, weather, the drag shape).
void RegisterViewportTestHooks(lua_State* L);
// The viewport the hook shows (null before the first call).
CMeridian* ShownAreaViewport();
// An area's viewport going away stops being the shown one.
void ForgetShownAreaViewport(const CMeridian* view);
// What the shown area carries besides its tiles (the objects placed on it
// before the game holds areas): `update` runs after each view step, `draw`
// after the tiles, through the shown viewport's own blits.
void SetShownAreaLayer(std::function<void()> update, std::function<void(IAnimationViewport&)> draw);

}  // namespace vortan
