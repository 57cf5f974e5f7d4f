// What the generated binding module and its hand-written members share: the bound classes' headers and the defined number conversions.
#pragma once

#include <lua.hpp>
#include <tolua.h>

#include <cstdint>

#include "audio/SoundMixer.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/screen/Warp.h"
#include "game/ButtonArray.h"
#include "game/GameOptions.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"
#include "screens/Engine.h"
#include "screens/MerToolTip.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "scripting/console/LuaConsole.h"

namespace vortan::bind {

// Lua numbers into integers of a parameter's width, defined for every
// double (NaN and infinities included), as the bindings promise:
// - a 64-bit truncation toward zero; outside the 64-bit range (and NaN)
//   the most negative 64-bit value, the form every wider conversion starts
//   from;
// - 32-bit signed: truncated toward zero, and -2147483648 outside the
//   signed 32-bit range;
// - 32-bit unsigned: the low 32 bits of the 64-bit truncation (-1 gives
//   4294967295);
// - 16-bit and 8-bit: the low bits of the 32-bit signed conversion.
int64_t TruncToI64(double value);
int32_t TruncToI32(double value);
inline uint32_t TruncToU32(double value) { return static_cast<uint32_t>(TruncToI64(value)); }
inline uint16_t TruncToU16(double value) { return static_cast<uint16_t>(TruncToI32(value)); }

inline int32_t ToI32(lua_State* L, int index, double def) { return TruncToI32(tolua_tonumber(L, index, def)); }
inline uint32_t ToU32(lua_State* L, int index, double def) { return TruncToU32(tolua_tonumber(L, index, def)); }
inline int16_t ToI16(lua_State* L, int index, double def) {
  return static_cast<int16_t>(TruncToI32(tolua_tonumber(L, index, def)));
}
inline uint16_t ToU16(lua_State* L, int index, double def) { return TruncToU16(tolua_tonumber(L, index, def)); }
inline uint8_t ToU8(lua_State* L, int index, double def) {
  return static_cast<uint8_t>(TruncToI32(tolua_tonumber(L, index, def)));
}
inline double ToDouble(lua_State* L, int index, double def) { return tolua_tonumber(L, index, def); }
// A text argument as a screen or the game receives it: nil gives "", so no
// operation behind a menu sees a null text.
inline const char* ToText(lua_State* L, int index) {
  const char* text = tolua_tostring(L, index, nullptr);
  return text != nullptr ? text : "";
}

}  // namespace vortan::bind

// The module-level constants.
constexpr int CMERIDIAN_WEATHER_TYPE_NOWEATHER = 0;
constexpr int CMERIDIAN_WEATHER_TYPE_RAIN = 1;
constexpr int CMERIDIAN_WEATHER_TYPE_SNOW = 2;
// The GUI feedback levels; the highest is 6 (5 is no level of its own: the
// options reader puts 5 in place of any stored value outside 1 to 6).
constexpr int CGAMEOPTIONS_GUIFEEDBACK_LOWEST = 1;
constexpr int CGAMEOPTIONS_GUIFEEDBACK_LOW = 2;
constexpr int CGAMEOPTIONS_GUIFEEDBACK_MEDIUM = 3;
constexpr int CGAMEOPTIONS_GUIFEEDBACK_HIGH = 4;
constexpr int CGAMEOPTIONS_GUIFEEDBACK_HIGHEST = 6;

// The generated module's open function (VortanLUA.pkg through tolua).
int luaopen_VortanLUA(lua_State* L);
int tolua_VortanLUA_open(lua_State* L);
