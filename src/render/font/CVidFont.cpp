// CVidFont: choosing TrueType or bitmap, colours from the options and Lua, sizes and drawing.
#include "render/font/CVidFont.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/FontResource.h"
#include "framework/resources/ResourceSources.h"
#include "render/draw/DrawInterface.h"
#include "render/font/TextLayout.h"
#include "render/image/CVidCell.h"

namespace {

// A parsed TrueType resource of that name, or null.
CResource* FindTrueType(const CResRef& name) {
  if (!name.IsValid()) return nullptr;
  CResource* res = dimmFindResource(name, 1034, false);
  if (!res || !res->GetBody()) return nullptr;
  return res;
}

// Copies font_colors[name] out before the pops, because the pointer from lua_tostring holds only
// while its value is on the Lua stack. Each push is matched by a pop, so the stack is left as it
// was found. An entry stored as a number does not count.
bool LuaFontColor(const char* name, char* out, size_t size) {
  lua_State* L = vortan::LuaState();
  if (!L) return false;
  bool found = false;
  lua_getglobal(L, "font_colors");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::snprintf(out, size, "%s", lua_tostring(L, -1));
      found = true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

}  // namespace

namespace vortan {

// The words are already in m_nColor's byte order, the reverse of the hex text SetResRef parses:
// 0x0EADE2 here equals the option text E2AD0E.
uint32_t DefaultFontColor(const char* name) {
  if (std::strcmp(name, "TALMIR") == 0) return 0x0EADE2;
  if (std::strcmp(name, "STONESML") == 0) return 0xCECECE;
  if (std::strcmp(name, "STONEBIG") == 0) return 0xBCBCBC;
  if (std::strcmp(name, "INITIALS") == 0) return 0x008CB9;
  return 0xFFFFFF;
}

int32_t CellStringWidth(CVidCell& cell, const char* text) {
  if (!text) return 0;
  int32_t sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Reading the text as unsigned bytes keeps values above 127 positive: 0xE9 selects sequence
    // 232, and 'A' (65) selects 64.
    cell.SequenceSet(uint16_t((*p - 1) & 0xFF));
    cell.FrameSet(0);
    CPoint size;
    if (cell.GetFrameSizeAt(65535, 65535, size)) sum += size.x;
  }
  return sum;
}

}  // namespace vortan

CVidFont::~CVidFont() {
  delete m_pCell;
  m_pCell = nullptr;
}

// The holder's body is the CFontObject that the load hook built. The const is cast away because
// measuring and drawing add glyph records and sheets to it.
CFontObject* CVidFont::TrueTypeFont() {
  CResource* res = m_ttf.GetResource();
  return res ? static_cast<CFontObject*>(const_cast<void*>(res->GetBody())) : nullptr;
}

void CVidFont::SetResRef(const CResRef& name) {
  m_name = name;
  // Emptied first, so that TrueTypeFont() does not answer with the previous font when no candidate
  // below loads.
  m_ttf.SetResRef(CResRef());
  // A language may replace every font by one TrueType font.
  char replacement[17] = {};
  GetOptionString("Fonts", dimmGetLanguage(), "", replacement, sizeof replacement);
  CResRef chosen;
  // A replacement that does not load falls through to the font's own name, and failing that to
  // animation cells.
  if (replacement[0] && FindTrueType(CResRef(replacement))) chosen = CResRef(replacement);
  if (!chosen.IsValid() && FindTrueType(name)) chosen = name;
  if (chosen.IsValid()) m_ttf.SetResRef(chosen);

  const CString own = name.ToString();
  // These two names get a cell even beside a loaded TrueType font, so a non-null m_pCell does not
  // prove that this is a bitmap font.
  const bool picture = own == "STATES2" || own == "INITIALS";
  if (!TrueTypeFont() || picture) {
    delete m_pCell;
    m_pCell = new CVidCell(name);
    m_pCell->GetResource();
  } else {
    delete m_pCell;
    m_pCell = nullptr;
  }

  char text[8] = {};
  GetOptionString("Font Color", own.GetString(), "", text, sizeof text);
  char lua[64] = {};
  // The options win over Lua, and Lua over the built-in default.
  const char* colour = text[0] ? text : (LuaFontColor(own.GetString(), lua, sizeof lua) ? lua : nullptr);
  if (colour) {
    const uint32_t rgb = uint32_t(std::strtoul(colour, nullptr, 16));
    // Swaps the outer bytes: "FF8000" parses to 0xFF8000 and is stored as 0x0080FF. Text that is
    // not hex parses to 0, black.
    m_nColor = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  } else {
    m_nColor = vortan::DefaultFontColor(own.GetString());
  }
  if (TrueTypeFont()) {
    // The size is looked up under the chosen name, so a replacement font brings its own point
    // size.
    m_nPointSize = GetOptionInt("Fonts", chosen.ToString().GetString(), 10);
  }
}

int32_t CVidFont::GetLineHeight() {
  if (CFontObject* font = TrueTypeFont()) return FontLineHeight(font, std::min(ScaledSize(), 79));
  if (!m_pCell) return 0;
  CPoint size;
  m_pCell->GetFrameSizeAt(65, 0, size);
  return size.y;
}

int32_t CVidFont::GetTextHeight(const char* text, int32_t width) {
  if (CFontObject* font = TrueTypeFont()) return FontMeasureTextHeight(font, width, text, ScaledSize(), false);
  if (!m_pCell) return 0;
  CPoint size;
  m_pCell->GetFrameSizeAt(65, 0, size);
  return size.y;
}

int32_t CVidFont::GetStringWidth(const char* text, int32_t widthLimit) {
  // The limit is a wrap width and the result is the widest line. A bitmap font ignores the limit
  // and sums the whole text as one line.
  if (CFontObject* font = TrueTypeFont()) return FontMeasureTextWidth(font, widthLimit, text, ScaledSize(), false);
  return m_pCell ? vortan::CellStringWidth(*m_pCell, text) : 0;
}

int32_t CVidFont::RenderText(const char* text, int32_t x, int32_t y, int32_t width, int32_t height, const CRect& clip,
                             uint32_t hflags, uint32_t vflags, bool shadow, bool frame) {
  CFontObject* font = TrueTypeFont();
  if (!font) return 0;
  DrawEnable(kDrawBlend);
  DrawBlendFunc(1, 7);
  // DrawSetColor returns the colour it replaces, so setting white and putting the old one back
  // reads the current colour for the restore at the end.
  const uint32_t previous = DrawSetColor(0xFFFFFFFF);
  DrawSetColor(previous);
  DrawSetModulatedColor(m_nColor, m_nTint);
  CFontBox box{x, y, width, height};
  CFontBox clipBox{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
  // Both shrink flags are forced on, so text too large for the box is laid out again at smaller
  // sizes until it fits.
  const int32_t h = FontDrawText(text, box, clipBox, hflags | kFontShrinkToBox, vflags | kFontShrinkToBox, font,
                                 CFontCaret(), shadow, ScaledSize(), frame, false, nullptr, false);
  DrawSetColor(previous);
  return h;
}

void DrawSetModulatedColor(uint32_t a, uint32_t b) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // The loop stops below bit 24, so the top byte of either colour has no effect. Products are
    // cut, not rounded: 0x80 by 0x80 gives 64.
    const float ca = float(a >> shift & 0xFF) / 255.0f, cb = float(b >> shift & 0xFF) / 255.0f;
    out |= uint32_t(ca * cb * 255.0f) << shift;
  }
  DrawSetColor(out);
}
