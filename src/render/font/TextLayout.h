// Text layout and drawing with TrueType fonts: wrapping, fitting, alignment, colour codes, caret, selection, fade and hit testing.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "render/font/FontManager.h"

// A box or clip rectangle as the text calls take it: position and size.
struct CFontBox {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// The box height that means "unbounded": vertical fitting and alignment off.
inline constexpr int32_t kFontUnboundedHeight = 0xFFFFFF;

// Horizontal and vertical flag words.
inline constexpr uint32_t kFontAlignLeft = 0, kFontAlignRight = 1, kFontAlignCenter = 2;
inline constexpr uint32_t kFontAlignTop = 0, kFontAlignBottom = 1, kFontAlignMiddle = 2;
inline constexpr uint32_t kFontShrinkToClip = 0x4, kFontShrinkToBox = 0x8;
constexpr uint32_t FontLineLimit(uint32_t lines) { return (lines & 0xFFFu) << 16; }

// What a layout found besides its items.
struct CFontExtents {
  int32_t lowest = 0;      // max over glyphs of (ceil line height + height + y offset)
  int32_t firstAbove = 0;  // tallest reach above the baseline on the first line
  int32_t firstBelow = 0;  // deepest reach below it (a negative number or 0)
};

// Caret and selection of an edit field; -1 switches each off.
struct CFontCaret {
  int32_t index = -1;
  uint32_t character = '|';
  int32_t selectionStart = -1;
  int32_t selectionEnd = -1;
};

// Scroll state of a scrolling box (see FontDrawText).
struct CFontScroll {
  int32_t offset = 0;
  int32_t base = 0;
};

// The one shared item buffer (262,144 items).
CFontLayoutItem* FontLayoutItems();
inline constexpr int32_t kFontLayoutCapacity = 262144;

// Lays `text` out at pixel size `size`; answers the line count. `itemCount`
// receives the items used (header included).
int32_t FontLayout(CFontLayoutItem* items, int32_t capacity, const char* text, int32_t maxWidth, CFontObject* font,
                   int32_t size, int32_t stopAfter, CFontExtents* extents, bool indent, int32_t* itemCount);
// Fits and lays out in the shared buffer. In: `pointSize` in virtual units;
// out: the pixel size chosen. `box` and `clip` come back in window pixels.
// Answers the text height in pixels.
int32_t FontFitLayout(const char* text, CFontBox& box, CFontBox& clip, uint32_t hflags, uint32_t vflags,
                      CFontObject* font, int32_t& pointSize, int32_t* lines, int32_t* itemCount, CFontExtents* extents,
                      bool indent, bool atLeast10);
// Draws; answers the text height in virtual units.
int32_t FontDrawText(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                     CFontObject* font, const CFontCaret& caret, bool shadow, int32_t pointSize, bool frame,
                     bool indent, CFontScroll* scroll, bool atLeast10);
void FontDrawLayout(int32_t x, int32_t y, int32_t boxWidth, const CFontLayoutItem* items, int32_t itemCount,
                    uint32_t halign, CFontObject* font, int32_t size, const CFontCaret& caret, bool colorCodes,
                    bool indent, const CFontBox& clip);
int32_t FontMeasureTextHeight(CFontObject* font, int32_t width, const char* text, int32_t pointSize, bool atLeast10);
int32_t FontMeasureTextWidth(CFontObject* font, int32_t width, const char* text, int32_t pointSize, bool atLeast10);
int32_t FontLayoutQuery(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                        CFontObject* font, int32_t pointSize, bool atLeast10);
// The caret index nearest to `point` (virtual units).
int32_t FontHitTest(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                    CFontObject* font, int32_t pointSize, const CPoint& point, bool atLeast10);
int32_t FontEdgeFadeAlpha(int32_t lineTop, int32_t lineBottom, const CFontBox& clip, int32_t alpha);
bool IsFontColorCode(char c);
uint32_t FontColorForCode(char c);
// The pixel size of a point size: window scale, at least 10 when asked, at most 79.
int32_t FontPixelSize(int32_t pointSize, bool atLeast10);

namespace vortan {
// The characters after a '^' at `at` that form a colour code: 10 for "0x"
// and eight hex digits, 1 for a key of "fontcolors" or '-', else 0.
int32_t FontColorCodeLength(const char* at);
}  // namespace vortan

namespace vortan {
// Draws the box a framed text stands on (FontDrawText's `frame`): border
// style, place, alpha and clip rectangle in window units; answers 0 when
// nothing was drawn.
using FontFrameDrawer = int32_t (*)(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t alpha, int32_t clipX, int32_t clipY, int32_t clipWidth,
                                    int32_t clipHeight);
// The border boxes belong to the menu engine, above the fonts: the program
// installs its drawing at start-up. Without one (null, the start value) a
// framed text is drawn without its box, as when the border picture is
// missing.
void SetFontFrameDrawer(FontFrameDrawer drawer);
FontFrameDrawer GetFontFrameDrawer();
}  // namespace vortan
