// Automation-only hooks of the navigation maps: the shown area's explored bits and overlays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/Geometry.h"

struct lua_State;
class CAreaVisionMap;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_ShowExplored(name, width, height)  the search map "<name>SR"
//       and the explored bits of the area file <name> on a vision map of
//       an area of width x height pixels, drawn over the shown area; answers
//       the count of explored cells, or false when the area file is missing
//       or holds no readable bits
//   TestHook_HideExplored()  drops them
void RegisterNavigationTestHooks(lua_State* L);

// Draws the search map's overlays and the fog of unexplored cells for the
// shown area (view position `origin`, screen rectangle `clip`); nothing
// before TestHook_ShowExplored.
void DrawShownAreaNavigation(const CRect& clip, const CPoint& origin);

// The explored bitmask of an area file ("AREA" "V1.0" header: size at
// 0x09C, offset at 0x0A0) applied to the map; false when the header is
// short, of another kind, or the bitmask lies outside the file.
bool ApplyAreaFileExploredBits(const uint8_t* data, size_t size, CAreaVisionMap& map);

}  // namespace vortan
