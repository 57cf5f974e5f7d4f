// CVidFont: a font of the game's own texts, TrueType through the font manager or a bitmap font of animation cells.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"
#include "framework/resources/CResource.h"

class CVidCell;
struct CFontObject;

// The font the game's code draws floating texts, tooltips and labels with.
// Known by an 8-character name: a TrueType resource of that name (or the
// language's replacement font) is laid out by the font manager; otherwise,
// and always for the picture fonts "STATES2" and "INITIALS", sequence c - 1
// of an animation holds the picture of character c. It carries a colour, a
// tint that modulates it, a point size and a scale in percent.
class CVidFont {
 public:
  CVidFont() = default;
  ~CVidFont();
  CVidFont(const CVidFont&) = delete;
  CVidFont& operator=(const CVidFont&) = delete;

  void SetResRef(const CResRef& name);
  void SetColor(uint32_t color) { m_nColor = color; }
  void SetTintColor(uint32_t color) { m_nTint = color; }
  void SetScale(int32_t percent) { m_nScale = percent; }

  int32_t GetLineHeight();
  int32_t GetTextHeight(const char* text, int32_t width);
  int32_t GetStringWidth(const char* text, int32_t widthLimit);
  // TrueType fonts only; a bitmap font draws nothing.
  int32_t RenderText(const char* text, int32_t x, int32_t y, int32_t width, int32_t height, const CRect& clip,
                     uint32_t hflags, uint32_t vflags, bool shadow, bool frame);

  // The font manager's font, or null for a bitmap font.
  CFontObject* TrueTypeFont();
  // The point size the text is drawn at: point size x scale / 100.
  int32_t ScaledSize() const { return m_nPointSize * m_nScale / 100; }

  CResourceHolder<1034> m_ttf;
  CVidCell* m_pCell = nullptr;
  uint32_t m_nColor = 0;
  uint32_t m_nTint = 0xFFFFFFFF;
  int32_t m_nPointSize = 10;
  int32_t m_nScale = 100;
  CResRef m_name;
};

// The product per channel of two colours, alpha 255, as the draw colour.
void DrawSetModulatedColor(uint32_t a, uint32_t b);

namespace vortan {
// The bitmap font's width of a text: for each byte c, frame 0 of sequence
// (c - 1) & 0xFF. The cell keeps the last sequence it was set to.
int32_t CellStringWidth(CVidCell& cell, const char* text);
// The colour word of a font by name when neither the options nor the Lua
// table give one.
uint32_t DefaultFontColor(const char* name);
}  // namespace vortan
