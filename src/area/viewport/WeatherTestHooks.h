// The world screen's weather on the area the viewport hook shows, and the automation mode's calls that start it.
#pragma once

#include <cstdint>

#include "area/weather/AreaWeather.h"
#include "area/weather/WeatherDisplay.h"

struct lua_State;
class CMeridian;
class CVideo;

namespace vortan {

// The one weather of the world screen with the shown viewport's display,
// until the world screen holds them: the area it shows counts as a weather
// area (header flag 0x04) with the lightning probability last asked for,
// and its clock moves one tick a logic step.
struct ShownAreaWeather {
  ShownAreaWeather();
  ~ShownAreaWeather();
  CAreaWeather weather;
  CWeatherDisplay display;
  WeatherAreaFacts facts;
  uint32_t now = 1;
};
ShownAreaWeather& TheShownAreaWeather();

// The logic step (none while the world screen's game stands still): the
// weather's tick over the view, the display's lightning, and the light cap,
// flash and rain level handed to the viewport.
void StepShownAreaWeather(CMeridian& view);
// After the area's objects: the weather drawn over the view.
void DrawShownAreaWeather(CMeridian& view, CVideo* target);
// The same weather over any area's view (the area's draw pass); the fog
// shows only over a weather area.
void DrawAreaWeather(CMeridian& view, CVideo* target, bool weatherArea);

// Registers, in the automation mode only:
//   TestHook_StartWeather(kind [, lightning]) -> packed word: starts rain
//     (1), snow (2) or fog (3) as a script would, or ends it (0); lightning
//     is the area's lightning probability (default 0)
//   TestHook_SetWeatherState(word) -> packed word: applies a packed weather
//     word as a client receives it (0x0D is rain at its full level)
//   TestHook_StrikeLightning(x, y): a bolt at a world point
void RegisterWeatherTestHooks(lua_State* L);

}  // namespace vortan
