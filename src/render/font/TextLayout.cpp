// Text layout and drawing: the item buffer, wrapping, fitting, colour codes, caret, selection, fade and hit testing.
#include "render/font/TextLayout.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/core/ProcessContext.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/font/text/TextUtf8.h"

using namespace vortan;

namespace {
// Null until set; FontDrawText then leaves the frame out and still draws the text.
FontFrameDrawer g_frameDrawer = nullptr;
}  // namespace

void vortan::SetFontFrameDrawer(FontFrameDrawer drawer) { g_frameDrawer = drawer; }
FontFrameDrawer vortan::GetFontFrameDrawer() { return g_frameDrawer; }

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The value of "fontcolors"[c] as a string, or false.
bool FontColorString(char c, char* out, size_t size) {
  lua_State* L = LuaState();
  if (!L) return false;
  bool found = false;
  lua_getglobal(L, "fontcolors");
  if (lua_istable(L, -1)) {
    const char key[2] = {c, 0};
    lua_getfield(L, -1, key);
    // A number is accepted too, and its decimal digits are later read as hex: the entry 336699
    // means 0x336699.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
      std::snprintf(out, size, "%s", lua_tostring(L, -1));
      found = true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

struct SizeMetrics {
  float ascent, descent, gap, scale;
  // The descent is negative below the baseline, so it is subtracted: 10.4, -2.6 and a gap of 1.3
  // span 14.3, and the line height rounds that up to 15.
  float Span() const { return ascent - descent + gap; }
  int32_t LineHeight() const { return int32_t(std::ceil(Span())); }
};

SizeMetrics MetricsOf(const CFontObject* font, int32_t size) {
  const CFontMetrics& m = font->metrics[std::clamp(size, 0, CFontObject::kSizeCapacity - 1)];
  return SizeMetrics{m.ascent, m.descent, m.lineGap, m.scale};
}

int32_t CodePointAt(const char** p) {
  const int32_t cp = DecodeUtf8Char(p);
  // A failed decode becomes the replacement character, so it is laid out like any other and is not
  // taken for the zero that ends the text.
  return cp < 0 ? 0xFFFD : cp;
}

CFontBox ToWindow(const CFontBox& b) {
  CFontBox w;
  w.x = int32_t(VirtualToWindowX(float(b.x)));
  w.y = int32_t(VirtualToWindowY(float(b.y)));
  w.w = int32_t(VirtualToWindowX(float(b.w)));
  // The unbounded height is a marker, not a length, and must come through unscaled to be
  // recognised later.
  w.h = b.h == kFontUnboundedHeight ? b.h : int32_t(VirtualToWindowY(float(b.h)));
  return w;
}

CRect ClipRect(const CFontBox& c) { return CRect(c.x, c.y, c.x + c.w, c.y + c.h); }

// Where a fitted text starts vertically, below the box top.
int32_t VerticalOffset(uint32_t vflags, const CFontBox& box, CFontObject* font, int32_t size, int32_t textHeight,
                       const CFontExtents& ext) {
  const SizeMetrics m = MetricsOf(font, size);
  // The low two bits hold the alignment; the higher ones carry the shrink flags and the line
  // limit.
  switch (vflags & 3) {
    case kFontAlignBottom:
      return box.h - textHeight;
    case kFontAlignMiddle: {
      const int32_t e = ext.firstAbove;
      // Centres the text using the height of the first line's glyphs above the baseline. With line
      // height 15, box 100, text 15, ascent 10.4 and firstAbove 9: (15 + 76) >> 1 is 45, less 11,
      // plus 9, gives 43.
      return ((m.LineHeight() + (box.h - e - textHeight)) >> 1) - int32_t(std::ceil(m.ascent)) + e;
    }
    default:
      return int32_t(std::ceil(m.gap));
  }
}

// A line of 80 in a box of 200 starts at x + 120 when right-aligned and at x + 60 when centred.
// The 60 pixels of indent match what FontLayout holds back when it wraps later lines.
int32_t LineStart(int32_t x, int32_t boxWidth, int32_t lineWidth, uint32_t halign, bool indent, bool firstLine) {
  int32_t start = x;
  if ((halign & 3) == kFontAlignRight) start = x + boxWidth - lineWidth;
  else if ((halign & 3) == kFontAlignCenter) start = x + (boxWidth - lineWidth) / 2;
  if (indent && !firstLine) start += 60;
  return start;
}

}  // namespace

namespace vortan {

// Counts the characters after the '^' that belong to the code: 0 for plain text, 1 for a table
// code or '-', 10 for "0x" with eight hex digits. Layout and drawing both use it, so they skip the
// same characters.
int32_t FontColorCodeLength(const char* at) {
  if (!at || at[0] != '^' || at[1] == 0) return 0;
  if (at[1] == '0' && at[2] == 'x') {
    // Only a complete code counts: "^0x12" is plain text.
    for (int i = 3; i < 11; ++i) {
      // The terminating zero is not a hex digit, so the loop stops there and does not read past
      // the text. A broken long code may still count as the one-character code '0' if the table
      // has that entry.
      if (!IsHex(at[i])) return IsFontColorCode('0') ? 1 : 0;
    }
    return 10;
  }
  return IsFontColorCode(at[1]) ? 1 : 0;
}

}  // namespace vortan

bool IsFontColorCode(char c) {
  // '-' returns to the starting colour and needs no table entry.
  if (c == '-') return true;
  if (c == 0) return false;
  char value[64];
  return FontColorString(c, value, sizeof value);
}

uint32_t FontColorForCode(char c) {
  char value[64];
  if (!FontColorString(c, value, sizeof value)) return 0;
  return uint32_t(std::strtoul(value, nullptr, 16));
}

CFontLayoutItem* FontLayoutItems() {
  // Each layout overwrites this one buffer, so a caller must finish with its items before anything
  // else lays out or measures text.
  static CFontLayoutItem* items = new CFontLayoutItem[kFontLayoutCapacity];  // shared for the whole run
  return items;
}

int32_t FontPixelSize(int32_t pointSize, bool atLeast10) {
  // In a window twice the virtual height, size 10 becomes 20. The cap of 79 is the last entry of
  // the metrics table.
  int32_t p = int32_t(VirtualToWindowY(float(pointSize)));
  if (atLeast10) p = std::max(p, 10);
  return std::min(p, 79);
}

// Lays the text out in one pass. Item 0 is the header, and its x ends as the widest line; a line
// record's x is that line's width; a glyph's x is its pen position within the line. Returns the
// number of lines. Glyph items point into the text, which must outlive their use.
int32_t FontLayout(CFontLayoutItem* items, int32_t capacity, const char* text, int32_t maxWidth, CFontObject* font,
                   int32_t size, int32_t stopAfter, CFontExtents* extents, bool indent, int32_t* itemCount) {
  CFontExtents ext;
  if (itemCount) *itemCount = 0;
  if (extents) *extents = ext;
  if (!items || capacity < 2 || !font) return 0;
  CFontGlyph* records = FontGetGlyphRecords(font, size);
  items[0] = CFontLayoutItem{-2, 0, nullptr};
  int32_t n = 1;
  if (!records || !text) {
    if (itemCount) *itemCount = n;
    return 0;
  }
  const SizeMetrics m = MetricsOf(font, size);
  const int32_t lineHeight = m.LineHeight();
  // line is the index of the open line's record, breakAt that of its last space. A prevGlyph of -1
  // makes FontKerning return 0.
  int32_t lines = 0, line = -1, breakAt = -1, prevGlyph = -1, codeLeft = 0;
  bool open = false, anyWidth = false;
  const char* p = text;
  for (;;) {
    const char* at = p;
    const int32_t cp = CodePointAt(&p);
    // A line opens when the next character is read, even if that is the ending zero. Empty text
    // therefore counts as one line, and "a" followed by a newline as two.
    if (!open) {
      if (stopAfter > 0 && lines >= stopAfter) break;
      if (n >= capacity) break;
      items[n] = CFontLayoutItem{-1, 0, nullptr};
      line = n++;
      ++lines;
      open = true;
      breakAt = -1;
      prevGlyph = -1;
      anyWidth = false;
    }
    if (cp == 0) break;
    if (cp == 10) {
      // A newline gets no item of its own; the record of the line that follows takes its place in
      // the index count used for carets.
      items[0].x = std::max(items[0].x, items[line].x);
      open = false;
      continue;
    }
    if (n >= capacity) break;
    if (cp == 32) breakAt = n;
    const int32_t g = cp == 9 ? font->spaceGlyph : FontLookupGlyph(font, uint32_t(cp));
    CFontGlyph& r = records[g];
    if (r.glyph == -1) FontMeasureGlyph(font, uint32_t(cp), size, records);
    const int32_t self = n;
    // Stored at the current line width for now. Characters of a colour code keep this position;
    // visible ones get theirs below.
    items[n++] = CFontLayoutItem{g, items[line].x, at};
    // Code characters take no width and leave the kerning pair across them.
    if (codeLeft > 0) {
      --codeLeft;
      continue;
    }
    if (cp == '^') {
      codeLeft = FontColorCodeLength(at);
      if (codeLeft > 0) continue;
    }
    int32_t pen = items[line].x;
    const int32_t widthBefore = pen;
    if (!anyWidth) {
      // The first visible glyph of a line is pushed right until nothing sticks out of the box: an
      // xOffset of -3 adds 3 to the pen.
      pen = int32_t(std::max(r.leftBearing, 0.0f));
      if (r.xOffset < 0) pen += -r.xOffset;
    } else {
      // Kerning is in font units and must be scaled. The sum is cut toward zero: a bearing of 0.6
      // with -80 units at 0.013 gives -0.44, which moves the pen by nothing.
      pen += int32_t(r.leftBearing + float(FontKerning(font, prevGlyph, g)) * m.scale);
    }
    items[self].x = pen;
    pen += r.advance;
    items[line].x = pen;
    anyWidth = true;
    prevGlyph = g;
    ext.lowest = std::max(ext.lowest, lineHeight + r.height + r.yOffset);
    if (lines == 1) {
      // The first line's extent above the baseline, which VerticalOffset uses for middle
      // alignment.
      ext.firstAbove = std::max(ext.firstAbove, std::abs(r.yOffset));
      ext.firstBelow = std::min(ext.firstBelow, -(r.height + r.yOffset));
    }
    // Tested after the glyph has been placed, so the wrapping below moves the glyph that crossed
    // the limit as well.
    const bool over = pen > maxWidth || (indent && lines > 1 && pen > maxWidth - 60);
    if (!over) continue;
    if (breakAt > line) {
      // Wrap at the last space: it becomes the new line's record.
      items[line].x = items[breakAt].x;
      items[0].x = std::max(items[0].x, items[line].x);
      const int32_t first = breakAt + 1;
      if (first < n) {
        // Glyphs after the space move left together and keep their spacing: with no bearing and
        // the first at 88, one at 100 lands on 12.
        const int32_t shift = items[first].x - int32_t(r.leftBearing);
        for (int32_t i = first; i < n; ++i) items[i].x -= shift;
      }
      // The space's slot turns into the line record, so no item has to move and the index count
      // stays in step with the text.
      items[breakAt] = CFontLayoutItem{-1, 0, nullptr};
      line = breakAt;
      ++lines;
      breakAt = -1;
      if (first < n) {
        const CFontGlyph& last = records[items[n - 1].kind];
        items[line].x = items[n - 1].x + last.advance;
      } else {
        // The space itself crossed the limit, so the new line is still empty and the next glyph is
        // placed as its first.
        anyWidth = false;
      }
    } else if (cp > 0x2000 && self > line + 1 && n < capacity) {
      // Text without spaces (CJK) breaks before this character.
      items[line].x = widthBefore;
      items[0].x = std::max(items[0].x, widthBefore);
      // Unlike a wrap at a space, this needs an extra slot: the character moves up by one and the
      // line record takes its place. The test above keeps at least one item on the old line.
      items[n] = items[self];
      items[self] = CFontLayoutItem{-1, 0, nullptr};
      line = self;
      ++n;
      items[n - 1].x = 0;
      items[line].x = r.advance;
      ++lines;
    } else {
      continue;  // a Latin word longer than the line overflows
    }
    if (stopAfter > 0 && lines > stopAfter) {
      // Wrapping made one line too many. The items are cut at its record, and open is cleared so
      // that the width of the dropped line does not reach the header.
      n = line;
      --lines;
      open = false;
      break;
    }
  }
  // The last line was closed by neither a newline nor a wrap, so its width is added to the header
  // here.
  if (open && line > 0) items[0].x = std::max(items[0].x, items[line].x);
  if (itemCount) *itemCount = n;
  if (extents) *extents = ext;
  return lines;
}

// Changes its arguments: box and clip come back in window pixels and pointSize as the pixel size
// used, which the caller needs for drawing. The items stay in the shared buffer, and the returned
// height is in window pixels.
int32_t FontFitLayout(const char* text, CFontBox& box, CFontBox& clip, uint32_t hflags, uint32_t vflags,
                      CFontObject* font, int32_t& pointSize, int32_t* lines, int32_t* itemCount, CFontExtents* extents,
                      bool indent, bool atLeast10) {
  // Clearing the flags drops the height limit and also the line limit read from them below.
  if (box.h == kFontUnboundedHeight) vflags = 0;
  box = ToWindow(box);
  clip = ToWindow(clip);
  bool hasW = false, hasH = false;
  int32_t wLimit = 0, hLimit = 0;
  if (hflags & kFontShrinkToBox) hasW = true, wLimit = box.w;
  else if (hflags & kFontShrinkToClip) hasW = true, wLimit = clip.w;
  if (vflags & kFontShrinkToBox) hasH = true, hLimit = box.h;
  else if (vflags & kFontShrinkToClip) hasH = true, hLimit = clip.h;
  // Bits 16 to 27 hold the largest number of lines, 0 for no limit: 0x00020000 allows two.
  const int32_t stopAfter = int32_t((vflags >> 16) & 0xFFF);
  CFontLayoutItem* items = FontLayoutItems();
  int32_t size = FontPixelSize(pointSize, atLeast10);
  int32_t count = 0, n = 0;
  bool laidOut = false;
  if (font && (hasW || hasH)) {
    // Goes down one pixel size at a time, laying the text out anew because the wrapping changes
    // with the size. Each size laid out gets its own glyph records in the font.
    for (; size >= 2; --size) {
      const float span = float(int32_t(MetricsOf(font, size).Span()));
      // The fit uses the line span rounded down, 14 for 14.3, while the returned height uses it
      // rounded up. A size whose single line is already too high is passed over without a layout.
      if (hasH && span - 0.001f > float(hLimit)) continue;
      count = FontLayout(items, kFontLayoutCapacity, text, box.w, font, size, stopAfter, extents, indent, &n);
      laidOut = true;
      // The width needs its own test even though the layout wraps at box.w, because a long word
      // without a space runs past the limit.
      if ((!hasH || float(count) * (span - 0.001f) <= float(hLimit)) && (!hasW || items[0].x <= wLimit)) break;
      laidOut = false;
    }
    // Nothing fitted: the text is laid out at size 2 and may overflow.
    if (size < 2) {
      size = 2;
      laidOut = false;
    }
  }
  if (!laidOut) count = FontLayout(items, kFontLayoutCapacity, text, box.w, font, size, stopAfter, extents, indent, &n);
  pointSize = size;
  if (lines) *lines = count;
  if (itemCount) *itemCount = n;
  return font ? count * MetricsOf(font, size).LineHeight() : 0;
}

int32_t FontEdgeFadeAlpha(int32_t lineTop, int32_t lineBottom, const CFontBox& clip, int32_t alpha) {
  int32_t overflow = 0;
  if (lineTop < clip.y) overflow = clip.y - lineTop;
  // When a line passes both edges, the overflow at the bottom is the one that counts.
  if (lineBottom > clip.y + clip.h) overflow = lineBottom - (clip.y + clip.h);
  if (overflow <= 0) return alpha;
  const int32_t height = lineBottom - lineTop;
  if (height <= 0) return 0;
  // A line from 100 to 120 with the clip ending at 115 loses 5 of 20 pixels, so alpha 255 becomes
  // 191. A line wholly outside goes below zero and ends as 0.
  const int32_t out = int32_t(float(alpha) * (1.0f - float(overflow) / float(height)));
  return out < 0 || out > 255 ? 0 : out;
}

void FontDrawLayout(int32_t x, int32_t y, int32_t boxWidth, const CFontLayoutItem* items, int32_t itemCount,
                    uint32_t halign, CFontObject* font, int32_t size, const CFontCaret& caret, bool colorCodes,
                    bool indent, const CFontBox& clip) {
  CFontGlyph* records = FontGetGlyphRecords(font, size);
  if (!records || !items) return;
  const SizeMetrics m = MetricsOf(font, size);
  const int32_t lineHeight = m.LineHeight(), base = int32_t(std::lround(m.ascent));
  const CRect clipRect = ClipRect(clip);
  const uint32_t startColor = DrawSetColor(0xFFFFFFFF);
  DrawSetColor(startColor);
  uint32_t color = startColor;
  // index starts at -2, so the first line record gets -1 and the first character 0. Newlines and
  // wrapped spaces are counted through the line records that stand for them. Caret and selection
  // positions use this count.
  int32_t penY = y, lineTop = y, lineX = x, lineWidth = 0, index = -2, codeLeft = 0, lineNo = 0;
  int32_t prevLineEnd = x, prevLineTop = y;
  const bool hasSelection = caret.selectionStart >= 0 && caret.selectionEnd >= caret.selectionStart;

  auto drawCaret = [&](int32_t cx, int32_t top) {
    const int32_t g = FontLookupGlyph(font, caret.character);
    AddFontSheet(font, caret.character, size);
    DrawSetColor(GetFontColorA());
    FontDrawGlyph(font, records, CFontLayoutItem{g, 0, nullptr}, cx, top + base, clipRect);
    DrawSetColor(color);
  };
  for (int32_t i = 1; i < itemCount; ++i) {
    const CFontLayoutItem& it = items[i];
    ++index;
    if (it.kind < 0) {
      // A caret on a line break belongs to the end of the line before it. The first record has no
      // such line, hence the lineNo test.
      if (caret.index == index && lineNo > 0) drawCaret(prevLineEnd, prevLineTop);
      lineTop = penY;
      penY += lineHeight;
      lineWidth = it.x;
      lineX = LineStart(x, boxWidth, lineWidth, halign, indent, lineNo == 0);
      prevLineEnd = lineX + lineWidth;
      prevLineTop = lineTop;
      ++lineNo;
      continue;
    }
    if (codeLeft > 0) {
      --codeLeft;
      continue;
    }
    if (it.text && it.text[0] == '^') {
      const int32_t len = FontColorCodeLength(it.text);
      if (len > 0) {
        codeLeft = len;
        // Without colour codes, as in the shadow pass, the code characters are still skipped but
        // the colour stays as it is.
        if (colorCodes) {
          if (len == 10) {
            const uint32_t v = uint32_t(std::strtoul(std::string(it.text + 3, 8).c_str(), nullptr, 16));
            // The first two of the eight digits are ignored and the current alpha is kept:
            // "^0x11336699" at alpha 0x80 gives 0x80336699.
            color = (color & 0xFF000000u) | (v & 0x00FFFFFFu);
          } else if (it.text[1] == '-') {
            color = startColor;
          } else {
            char value[64] = {};
            FontColorString(it.text[1], value, sizeof value);
            const uint32_t v = FontColorForCode(it.text[1]);
            // Six digits or fewer name no alpha: the text keeps its own.
            color = std::strlen(value) <= 6 ? (color & 0xFF000000u) | (v & 0x00FFFFFFu) : v;
          }
          DrawSetColor(color);
        }
        continue;
      }
    }
    const uint32_t cp = [&] {
      const char* q = it.text;
      return q ? uint32_t(CodePointAt(&q)) : 0u;
    }();
    AddFontSheet(font, cp, size);
    if (hasSelection && index >= caret.selectionStart && index <= caret.selectionEnd) {
      int32_t right = lineX + lineWidth;
      // The fill runs to the next glyph's pen position, or to the line's end for the last one, so
      // neighbouring fills join without gaps. Both ends of the selection are included.
      if (i + 1 < itemCount && items[i + 1].kind >= 0) right = lineX + items[i + 1].x;
      DrawFillRect(CRect(lineX + it.x, lineTop, right, lineTop + lineHeight), clipRect, GetFontColorB());
      DrawSetColor(0xFF000000u);
    } else {
      const int32_t alpha = FontEdgeFadeAlpha(lineTop, lineTop + lineHeight, clip, int32_t(color >> 24));
      DrawSetColor((color & 0x00FFFFFFu) | uint32_t(alpha) << 24);
    }
    FontDrawGlyph(font, records, it, lineX, lineTop + base, clipRect);
    // Undoes the faded or selection colour, so that the next glyph's fade starts from the text's
    // full alpha again.
    DrawSetColor(color);
    if (caret.index == index) drawCaret(lineX + it.x, lineTop);
  }
  // A caret after the last character matches no item in the loop: with three characters the
  // indexes end at 2 and this caret is 3.
  if (caret.index == index + 1) drawCaret(prevLineEnd, prevLineTop);
  DrawSetColor(startColor);
}

int32_t FontDrawText(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                     CFontObject* font, const CFontCaret& caret, bool shadow, int32_t pointSize, bool frame,
                     bool indent, CFontScroll* scroll, bool atLeast10) {
  if (!font || !text) return 0;
  CFontBox wbox = box, wclip = clip;
  int32_t size = pointSize, lines = 0, count = 0;
  CFontExtents ext;
  const int32_t textHeight =
      FontFitLayout(text, wbox, wclip, hflags, vflags, font, size, &lines, &count, &ext, indent, atLeast10);
  // FontFitLayout cleared its own copy of the flags; the same must happen here, or the offset
  // would be worked out from the unbounded marker.
  if (box.h == kFontUnboundedHeight) vflags = 0;
  if (scroll) {
    scroll->offset += wbox.y - box.y;
    scroll->base = box.y;
  }
  const int32_t dy = VerticalOffset(vflags, wbox, font, size, textHeight, ext);
  const CFontLayoutItem* items = FontLayoutItems();
  // All positions from here on are window pixels, so the drawing must stay between this call and
  // DrawEndWindowCoords.
  DrawBeginWindowCoords();
  if (frame) {
    // The frame is centred in the box whatever the alignment, with 8 pixels to spare on each side:
    // a widest line of 100 in a box of 200 at 0 gives x 42 and width 116. The drawer runs between
    // layout and drawing, so it must not lay out text in the shared buffer.
    const int32_t widest = items[0].x;
    if (FontFrameDrawer drawer = GetFontFrameDrawer())
      drawer(1, wbox.x + wbox.w / 2 - widest / 2 - 8, wbox.y + dy - 8, widest + 16, textHeight + 16, 150, wclip.x,
             wclip.y, wclip.w, wclip.h);
  }
  if (shadow) {
    const uint32_t color = DrawSetColor(0xFFFFFFFF);
    DrawSetColor(color & 0xFF000000u);
    const CFontCaret none;
    // Two black copies, 2 and then 1 pixel right and down, go under the text and keep its alpha.
    // The colour is restored afterwards because FontDrawLayout takes the current colour as its
    // starting one.
    for (int32_t d : {2, 1}) {
      FontDrawLayout(wbox.x + d, wbox.y + dy + d, wbox.w, items, count, hflags, font, size, none, false, indent,
                     wclip);
    }
    DrawSetColor(color);
  }
  FontDrawLayout(wbox.x, wbox.y + dy, wbox.w, items, count, hflags, font, size, caret, true, indent, wclip);
  DrawEndWindowCoords();
  return int32_t(WindowToVirtualY(float(textHeight)));
}

int32_t FontMeasureTextHeight(CFontObject* font, int32_t width, const char* text, int32_t pointSize, bool atLeast10) {
  if (!font) return 0;
  const int32_t size = FontPixelSize(pointSize, atLeast10);
  // Wraps at the given width without shrinking. Empty text still measures one line, while null
  // text measures 0.
  const int32_t lines = FontLayout(FontLayoutItems(), kFontLayoutCapacity, text,
                                   int32_t(VirtualToWindowX(float(width))), font, size, 0, nullptr, false, nullptr);
  return int32_t(WindowToVirtualY(float(lines * MetricsOf(font, size).LineHeight())));
}

int32_t FontMeasureTextWidth(CFontObject* font, int32_t width, const char* text, int32_t pointSize, bool atLeast10) {
  if (!font) return 0;
  const int32_t size = FontPixelSize(pointSize, atLeast10);
  FontLayout(FontLayoutItems(), kFontLayoutCapacity, text, int32_t(VirtualToWindowX(float(width))), font, size, 0,
             nullptr, false, nullptr);
  // The header's x is the widest line, which can exceed the given width when a word cannot be
  // broken.
  return int32_t(WindowToVirtualX(float(FontLayoutItems()[0].x)));
}

int32_t FontLayoutQuery(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                        CFontObject* font, int32_t pointSize, bool atLeast10) {
  CFontBox wbox = box, wclip = clip;
  int32_t size = pointSize, lines = 0;
  // The line count is that of the size that finally fitted, which may be smaller than the one
  // passed in.
  FontFitLayout(text, wbox, wclip, hflags, vflags, font, size, &lines, nullptr, nullptr, false, atLeast10);
  return lines;
}

// Repeats the layout that drawing would use and counts items in the same way as FontDrawLayout, so
// the result can serve as a caret index. The point is in virtual units, and line positions are
// converted back to compare with it.
int32_t FontHitTest(const char* text, const CFontBox& box, const CFontBox& clip, uint32_t hflags, uint32_t vflags,
                    CFontObject* font, int32_t pointSize, const CPoint& point, bool atLeast10) {
  if (!font || !text) return 0;
  CFontBox wbox = box, wclip = clip;
  int32_t size = pointSize, lines = 0, count = 0;
  CFontExtents ext;
  const int32_t textHeight =
      FontFitLayout(text, wbox, wclip, hflags, vflags, font, size, &lines, &count, &ext, false, atLeast10);
  if (box.h == kFontUnboundedHeight) vflags = 0;
  const int32_t dy = VerticalOffset(vflags, wbox, font, size, textHeight, ext);
  const CFontLayoutItem* items = FontLayoutItems();
  const SizeMetrics m = MetricsOf(font, size);
  const float lineHeight = WindowToVirtualY(float(m.LineHeight()));
  const float px = float(point.x), py = float(point.y);
  float top = WindowToVirtualY(float(wbox.y + dy));
  if (py < top) return 0;
  int32_t index = -2, lastLineIndex = -1;
  float lineX = 0, lineEnd = 0;
  bool onLine = false;
  for (int32_t i = 1; i < count; ++i) {
    const CFontLayoutItem& it = items[i];
    ++index;
    if (it.kind < 0) {
      // The point's line has ended without a match. This record's index is the place of the line
      // break, and a point beyond the line's end gives one more.
      if (onLine) return index + (px > lineEnd ? 1 : 0);
      const float start = float(LineStart(wbox.x, wbox.w, it.x, hflags, false, true));
      lineX = WindowToVirtualX(start);
      lineEnd = WindowToVirtualX(start + float(it.x));
      // The lower edge is excluded, so a point on the border of two lines belongs to the lower
      // one.
      onLine = py >= top && py < top + lineHeight;
      top += lineHeight;
      lastLineIndex = index;
      continue;
    }
    // Compares pen positions, not glyph middles: the answer is the first glyph that starts to the
    // right of the point.
    if (onLine && lineX + WindowToVirtualX(float(it.x)) > px) return index;
  }
  (void)lastLineIndex;
  // Reached for a point on the last line or below the text: past the last line's end it gives the
  // place after the final character, otherwise that character's index.
  return index + (px >= lineEnd ? 1 : 0);
}
