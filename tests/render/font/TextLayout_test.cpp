// Layout tests without a window: wrapping, CJK breaks, colour codes, line limits, fitting, fading and hit testing.
#include "FontTestSupport.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

class LayoutTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    font = Dejavu();
    ASSERT_NE(font, nullptr);
  }
  // Lays out at size 20; answers the lines.
  int32_t Lay(const char* text, int32_t width = 100000, int32_t stop = 0, bool indent = false) {
    return FontLayout(FontLayoutItems(), kFontLayoutCapacity, text, width, font, 20, stop, nullptr, indent, &count);
  }
  int32_t Widest() const { return FontLayoutItems()[0].x; }
  const CFontLayoutItem& Item(int32_t i) const { return FontLayoutItems()[i]; }
  CFontObject* font = nullptr;
  int32_t count = 0;
};

TEST_F(LayoutTest, SpacesWrapAndTheNextLineStartsAtItsBearing) {
  ASSERT_EQ(Lay("a b"), 1);
  const int32_t full = Widest();
  ASSERT_EQ(Lay("a"), 1);
  const int32_t a = Widest();
  ASSERT_EQ(Lay("a b", (a + full) / 2), 2);
  // header, line, 'a', the space's line record, 'b'
  ASSERT_EQ(count, 5);
  EXPECT_EQ(Item(1).kind, -1);
  EXPECT_EQ(Item(3).kind, -1);
  const CFontGlyph& b = FontGetGlyphRecords(font, 20)[FontLookupGlyph(font, 'b')];
  EXPECT_EQ(Item(4).x, int32_t(b.leftBearing));
  EXPECT_EQ(Item(3).x, Item(4).x + b.advance);
  EXPECT_LE(Widest(), (a + full) / 2);
  // A line exactly as wide as the box stays whole; with indent, lines after
  // the first have 60 pixels less.
  const struct {
    const char* text;
    int32_t width;
    bool indent;
    int32_t lines;
  } edges[] = {
      {"a b", full, false, 1},         {"a b", full - 1, false, 2},     {"a b", full, true, 1},
      {"a\na b", full + 60, true, 2}, {"a\na b", full + 59, true, 3}, {"a\na b", full, false, 2},
  };
  for (const auto& e : edges)
    EXPECT_EQ(Lay(e.text, e.width, 0, e.indent), e.lines) << e.text << " in " << e.width << (e.indent ? " indented" : "");
  // A line feed closes a line; the widest line is kept.
  EXPECT_EQ(Lay("ab\na"), 2);
  EXPECT_EQ(Lay("a\n\nb"), 3);
}

TEST_F(LayoutTest, LatinWordsOverflowWhileCjkBreaksBetweenCharacters) {
  EXPECT_EQ(Lay("Incomprehensibilities", 40), 1);
  EXPECT_GT(Widest(), 40);
  // The font lacks these: each draws as the box and still breaks.
  const char* cjk = "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87";
  const int32_t lines = Lay(cjk, 25);
  EXPECT_GE(lines, 3);
  EXPECT_LE(Widest(), 25);
  // The broken-off character starts its line at 0.
  EXPECT_EQ(Item(1).kind, -1);
  for (int32_t i = 2; i < count; ++i) {
    if (Item(i - 1).kind == -1 && i > 2) {
      EXPECT_EQ(Item(i).x, 0) << i;
    }
  }
  // Only code points above 0x2000 break; a line's first glyph never does.
  EXPECT_EQ(Lay("\xe2\x80\x80\xe2\x80\x80\xe2\x80\x80\xe2\x80\x80", 1), 1);  // U+2000
  EXPECT_EQ(Lay("\xe2\x80\x81\xe2\x80\x81\xe2\x80\x81\xe2\x80\x81", 1), 4);  // U+2001
  EXPECT_EQ(Lay("\xe4\xb8\xad", 1), 1);
  // A full item buffer ends the layout without writing past it.
  std::vector<CFontLayoutItem> few(4);
  for (const char* text : {"abcdef", "ab\ncd", "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad"}) {
    FontLayout(few.data(), int32_t(few.size()), text, 25, font, 20, 0, nullptr, false, &count);
    EXPECT_EQ(count, 4) << text;
  }
  // A line limit stops the layout.
  EXPECT_EQ(Lay(cjk, 25, 2), 2);
  EXPECT_EQ(Lay("a\nb\nc", 1000, 1), 1);
}

TEST_F(LayoutTest, ColourCodesTakeNoWidth) {
  RunLua("fontcolors = { R = '0000FF' }");
  Lay("red plain");
  const int32_t plain = Widest();
  struct Case {
    const char* text;
    bool sameAsPlain;
  } cases[] = {
      {"^Rred^- plain", true},
      {"^0x000000FFred plain", true},
      {"^0x9afAF000red plain", true},  // every kind of hexadecimal digit
      {"red^0x12 plain", false},    // too few digits: plain text
      {"red^Q plain", false},       // Q is no key of fontcolors
      {"red^ plain", false},        // a lone caret sign is a glyph
  };
  for (const Case& c : cases) {
    Lay(c.text);
    if (c.sameAsPlain) EXPECT_EQ(Widest(), plain) << c.text;
    else EXPECT_GT(Widest(), plain) << c.text;
  }
  EXPECT_TRUE(IsFontColorCode('R'));
  EXPECT_TRUE(IsFontColorCode('-'));
  EXPECT_FALSE(IsFontColorCode('Q'));
  EXPECT_EQ(FontColorForCode('R'), 0x0000FFu);
  // Kerning reaches across a code: "A^-V" lays out as "AV".
  Lay("AV");
  const int32_t av = Widest();
  Lay("A^-V");
  EXPECT_EQ(Widest(), av);
}

TEST_F(LayoutTest, ShrinkToFitStopsAtTheLargestSizeThatFitsAndNeverBelowTwo) {
  const char* text = "one two three four five six seven eight";
  struct Case {
    int32_t boxH;
    uint32_t vflags;
    bool fits;
  } cases[] = {{40, kFontShrinkToBox, true}, {12, kFontShrinkToBox, true}, {1, kFontShrinkToBox, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxH);
    CFontBox box{0, 0, 120, c.boxH}, clip{0, 0, 640, 480};
    int32_t size = 30, lines = 0;
    FontFitLayout(text, box, clip, 0, c.vflags, font, size, &lines, nullptr, nullptr, false, false);
    auto span = [&](int32_t s) {
      const CFontMetrics& m = font->metrics[s];
      return float(int32_t(m.ascent - m.descent + m.lineGap)) - 0.001f;
    };
    if (!c.fits) {
      EXPECT_EQ(size, 2);
      continue;
    }
    EXPECT_LT(size, 30);
    EXPECT_LE(float(lines) * span(size), float(c.boxH));
    // One size larger does not fit.
    const int32_t more = FontLayout(FontLayoutItems(), kFontLayoutCapacity, text, 120, font, size + 1, 0, nullptr,
                                    false, nullptr);
    EXPECT_GT(float(more) * span(size + 1), float(c.boxH));
  }
  // An unbounded box never shrinks, and the clip rectangle gives the width
  // limit with bit 0x4.
  CFontBox box{0, 0, 120, kFontUnboundedHeight}, clip{0, 0, 640, 480};
  int32_t size = 30;
  FontFitLayout(text, box, clip, 0, kFontShrinkToBox, font, size, nullptr, nullptr, nullptr, false, false);
  EXPECT_EQ(size, 30);
  CFontBox wide{0, 0, 100000, 100}, narrow{0, 0, 50, 480};
  size = 30;
  FontFitLayout("wide words", wide, narrow, kFontShrinkToClip, 0, font, size, nullptr, nullptr, nullptr, false, false);
  EXPECT_LE(FontLayoutItems()[0].x, 50);
  EXPECT_LT(size, 30);
}

TEST(FontFade, LinesCutByTheClipFadeByTheCutShare) {
  const CFontBox clip{0, 100, 100, 100};
  struct Case {
    int32_t top, bottom, alpha, want;
  } cases[] = {
      {120, 140, 255, 255},  // inside
      {90, 110, 255, 127},   // half above the top
      {190, 210, 200, 100},  // half below the bottom
      {60, 80, 255, 0},      // wholly above: the result leaves 0..255
      {100, 200, 255, 255},  // exactly inside
  };
  for (const Case& c : cases) EXPECT_EQ(FontEdgeFadeAlpha(c.top, c.bottom, clip, c.alpha), c.want) << c.top;
}

TEST_F(LayoutTest, HitTestAnswersCaretIndices) {
  const CFontBox box{10, 10, 1000, 200}, clip{0, 0, 640, 480};
  auto hit = [&](int x, int y) { return FontHitTest("ab cd", box, clip, 0, 0, font, 20, CPoint(x, y), false); };
  EXPECT_EQ(hit(50, 0), 0);    // above the text
  EXPECT_EQ(hit(0, 20), 0);    // left of the first glyph
  EXPECT_EQ(hit(900, 20), 5);  // right of the line's end
  EXPECT_EQ(hit(900, 190), 5);  // below every line
  const int32_t middle = hit(10 + FontMeasureTextWidth(font, 1000, "ab", 20, false) + 1, 20);
  EXPECT_GE(middle, 2);
  EXPECT_LE(middle, 3);
}

}  // namespace
