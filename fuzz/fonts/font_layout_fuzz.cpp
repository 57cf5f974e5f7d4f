// Fuzz target: layout, fitting, hit testing and measuring of random UTF-8 with colour codes. The first two bytes
// choose the width and the point size; the rest is the text.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFont.h"
#include "framework/core/ProcessContext.h"
#include "render/font/FontManager.h"
#include "render/font/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFontObject* font = [] {
    // A plain state is enough for the colour table the layout reads.
    lua_State* L = luaL_newstate();
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    vortan::SetLuaState(L, lua_close);
    luaL_dostring(vortan::LuaState(), "fontcolors = { R = '0000FF', G = 'FF00FF00', ['0'] = '123456' }");
    const std::vector<uint8_t>& bytes = FuzzBaseFont();
    return LoadFont("FUZZ", bytes.data(), uint32_t(bytes.size()));
  }();
  if (!font || size < 2) return 0;
  const int32_t width = data[0] * 4;
  const int32_t point = data[1] % 90;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  int32_t count = 0;
  FontLayout(FontLayoutItems(), kFontLayoutCapacity, text.c_str(), width, font, point, data[0] & 3, nullptr,
             (data[1] & 1) != 0, &count);
  const CFontBox box{0, 0, width, data[1]}, clip{0, 0, 640, 480};
  FontLayoutQuery(text.c_str(), box, clip, data[0] & 0xF, data[1] & 0xF, font, point, false);
  FontHitTest(text.c_str(), box, clip, 0, 2, font, point, CPoint(width / 2, data[1] / 2), true);
  FontMeasureTextWidth(font, width, text.c_str(), point, false);
  return 0;
}
