// Text on the pixels of a real window: kerning, the missing-glyph box, spaces, wrapping, colour codes, fitting, fading, carets and the bitmap font.
#include <fstream>
#include <sstream>

#include "FontTestSupport.h"
#include "render/draw/Shapes.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "render/image/CVidCell.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

const CFontBox kScreen{0, 0, 640, 480};

class TextScreen : public FontScreenTest {
 protected:
  void SetUp() override {
    FontScreenTest::SetUp();
    if (IsSkipped()) return;
    font = Dejavu();
    ASSERT_NE(font, nullptr);
  }
  // White text, unbounded box at (x, y).
  void Draw(const char* text, int x, int y, int32_t size, CFontBox clip = kScreen, int32_t width = 600) {
    DrawSetColor(0xFFFFFFFF);
    FontDrawText(text, CFontBox{x, y, width, kFontUnboundedHeight}, clip, 0, 0, font, CFontCaret(), false, size,
                 false, false, nullptr, false);
  }
  // Rows of a region holding ink.
  static std::vector<int> InkRows(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1) {
    std::vector<int> rows;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if ((At(px, x, y) & 0xFF) > 100) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }
  CFontObject* font = nullptr;
};

TEST_F(TextScreen, KerningSpacesAndTheMissingGlyphBox) {
  Open();
  Draw("AV", 10, 10, 40);
  Draw("AA", 10, 80, 40);
  Draw("I I", 10, 150, 20);
  Draw("II", 10, 200, 20);
  Draw("\xee\x80\x80", 200, 150, 40);  // U+E000: the font has no glyph
  const auto px = Read();
  const auto av = InkColumns(px, 0, 10, 300, 70), aa = InkColumns(px, 0, 80, 300, 140);
  ASSERT_FALSE(av.empty());
  ASSERT_FALSE(aa.empty());
  EXPECT_LT(av.back() - av.front(), aa.back() - aa.front() - 2);  // "AV" is pulled together
  // The space advances by 2 x 20 / 5 = 8 pixels.
  const auto spaced = InkColumns(px, 0, 150, 150, 190), tight = InkColumns(px, 0, 200, 150, 240);
  ASSERT_GE(spaced.size(), 2u);
  ASSERT_GE(tight.size(), 2u);
  EXPECT_EQ(spaced.back() - tight.back(), 8);
  // The box: a hollow outline half as wide as it is high.
  const auto cols = InkColumns(px, 200, 150, 300, 220), rows = InkRows(px, 200, 150, 300, 220);
  ASSERT_GE(cols.size(), 3u);
  ASSERT_GE(rows.size(), 3u);
  const int w = cols.back() - cols.front() + 1, h = rows.back() - rows.front() + 1;
  EXPECT_EQ(w, h / 2);
  EXPECT_EQ(At(px, (cols.front() + cols.back()) / 2, (rows.front() + rows.back()) / 2), 0u);
  EXPECT_EQ(At(px, cols.front(), (rows.front() + rows.back()) / 2) & 0xFF, 255u);
}

TEST_F(TextScreen, CjkWrapsBetweenCharactersAndLatinWordsDoNot) {
  Open();
  const char* cjk = "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87";
  Draw(cjk, 10, 10, 20, kScreen, 30);
  Draw("Incomprehensibilities", 10, 300, 20, kScreen, 30);
  const auto px = Read();
  // Separate bands of ink, one per line.
  auto bands = [&](int y0, int y1) {
    const auto rows = InkRows(px, 0, y0, 640, y1);
    int n = rows.empty() ? 0 : 1;
    for (size_t i = 1; i < rows.size(); ++i) n += rows[i] > rows[i - 1] + 1;
    return n;
  };
  EXPECT_GE(bands(0, 290), 3);
  EXPECT_EQ(bands(290, 400), 1);
  EXPECT_GT(InkColumns(px, 0, 300, 640, 340).back(), 100);  // overflows the box
}

TEST_F(TextScreen, ColourCodesDrawTheirColourAndReturnToTheStart) {
  Open();
  RunLua("fontcolors = { R = '0000FF' }");
  Draw("^Rred^- plain", 10, 10, 30);
  const auto px = Read();
  const int wRed = FontMeasureTextWidth(font, 1000, "red", 30, false);
  int red = 0, white = 0, other = 0;
  for (int y = 10; y < 60; ++y) {
    for (int x = 0; x < 300; ++x) {
      const uint32_t p = At(px, x, y);
      if ((p & 0xFF) <= 200) continue;
      const bool isWhite = (p >> 8 & 0xFF) > 200 && (p >> 16 & 0xFF) > 200;
      const bool isRed = (p >> 8 & 0xFF) < 40 && (p >> 16 & 0xFF) < 40;
      if (isRed && x < 10 + wRed + 2) ++red;
      else if (isWhite && x > 10 + wRed) ++white;
      else ++other;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 20);
  EXPECT_EQ(other, 0);
}

// A framed text stands on the box of the installed frame drawer (the menu
// engine's border box in the program), centred on the text's lines with a
// margin of 8 and inside the clip; without a drawer the text is drawn alone.
struct FrameCall {
  int calls = 0;
  int32_t style = 0, x = 0, y = 0, w = 0, h = 0, alpha = 0, clipX = 0, clipW = 0;
};
FrameCall g_frame;
int32_t RecordFrame(int32_t style, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha, int32_t clipX, int32_t,
                    int32_t clipW, int32_t) {
  g_frame = {g_frame.calls + 1, style, x, y, w, h, alpha, clipX, clipW};
  return 1;
}

TEST_F(TextScreen, AFramedTextStandsOnTheInstalledFrame) {
  auto framed = [&] {
    DrawSetColor(0xFFFFFFFF);
    FontDrawText("framed", CFontBox{100, 50, 400, kFontUnboundedHeight}, kScreen, kFontAlignCenter, 0, font,
                 CFontCaret(), false, 20, true, false, nullptr, false);
  };
  g_frame = FrameCall();
  framed();  // nothing installed: no frame, and no fault
  EXPECT_EQ(g_frame.calls, 0);
  SetFontFrameDrawer(&RecordFrame);
  framed();
  SetFontFrameDrawer(nullptr);
  ASSERT_EQ(g_frame.calls, 1);
  EXPECT_EQ(g_frame.style, 1);
  EXPECT_EQ(g_frame.alpha, 150);
  EXPECT_GT(g_frame.w, 16);
  EXPECT_GT(g_frame.h, 16);
  // Centred on the box's middle in window units, whatever the scale.
  EXPECT_NEAR(g_frame.x + g_frame.w / 2.0, g_frame.clipX + g_frame.clipW * (300.0 / 640.0), 2.0);
  framed();
  EXPECT_EQ(g_frame.calls, 1);
}

TEST_F(TextScreen, ShrinkToFitKeepsTheTextInsideTheBox) {
  Open();
  DrawSetColor(0xFFFFFFFF);
  const CFontBox box{10, 10, 200, 40};
  FontDrawText("one two three four five six seven eight nine ten", box, kScreen, 0, kFontShrinkToBox, font,
               CFontCaret(), false, 40, false, false, nullptr, false);
  const auto px = Read();
  const auto rows = InkRows(px, 0, 0, 640, 480);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 10);
  EXPECT_LE(rows.back(), 10 + 40 + 4);  // descenders may reach past the last line's box
  EXPECT_LE(InkColumns(px, 0, 0, 640, 480).back(), 10 + 200);
}

TEST_F(TextScreen, AHalfClippedLineIsDrawnAtHalfAlpha) {
  Open();
  const CFontMetrics& m = font->metrics[40];
  const int lineHeight = int(std::ceil(m.ascent - m.descent + m.lineGap));
  const int top = 100 + int(std::ceil(m.lineGap));  // the first line's top
  Draw("I", 10, 100, 40);
  Draw("I", 200, 100, 40, CFontBox{0, top + lineHeight / 2, 640, 400});
  const auto px = Read();
  uint32_t full = 0, faded = 0;
  for (int y = top + lineHeight / 2; y < top + lineHeight; ++y) {
    for (int x = 0; x < 100; ++x) full = std::max(full, At(px, x, y) & 0xFF);
    for (int x = 190; x < 300; ++x) faded = std::max(faded, At(px, x, y) & 0xFF);
  }
  EXPECT_EQ(full, 255u);
  EXPECT_NEAR(int(faded), 255 * (lineHeight - lineHeight / 2) / lineHeight, 3);
  // Nothing is drawn above the clip.
  EXPECT_TRUE(InkRows(px, 190, 0, 300, top + lineHeight / 2).empty());
}

TEST_F(TextScreen, CaretSitsBeforeTheFirstAndAfterTheLastCharacter) {
  Open();
  SetFontColorA(0xFF0000FF);  // pure red
  for (int caret : {0, 2}) {
    CFontCaret c;
    c.index = caret;
    c.character = '|';
    DrawSetColor(0xFFFFFFFF);
    FontDrawText("AB", CFontBox{20, 10 + 80 * caret, 400, kFontUnboundedHeight}, kScreen, 0, 0, font, c, false, 30,
                 false, false, nullptr, false);
  }
  const auto px = Read();
  for (int caret : {0, 2}) {
    SCOPED_TRACE(caret);
    const int y0 = 10 + 80 * caret, y1 = y0 + 60;
    std::vector<int> redCols, whiteCols;
    for (int x = 0; x < 300; ++x) {
      for (int y = y0; y < y1; ++y) {
        const uint32_t p = At(px, x, y);
        if ((p & 0xFF) > 200 && (p >> 8 & 0xFF) < 60) {
          redCols.push_back(x);
          break;
        }
        if ((p & 0xFF) > 200 && (p >> 8 & 0xFF) > 200) {
          whiteCols.push_back(x);
          break;
        }
      }
    }
    ASSERT_FALSE(redCols.empty());
    ASSERT_FALSE(whiteCols.empty());
    // The bar sits at the pen of the first glyph, or past the last one.
    const int aWidth = FontMeasureTextWidth(font, 1000, "A", 30, false);
    if (caret == 0) {
      EXPECT_LT(redCols.back(), whiteCols.front() + aWidth / 2);
    } else {
      EXPECT_GT(redCols.front(), whiteCols.back());
    }
  }
}

TEST_F(TextScreen, SelectedGlyphsDrawBlackOnTheSelectionColour) {
  Open();
  SetFontColorB(0xFF00FF00);  // opaque green
  CFontCaret c;
  c.selectionStart = c.selectionEnd = 1;  // the "B" of "ABC"
  DrawSetColor(0xFFFFFFFF);
  FontDrawText("ABC", CFontBox{20, 10, 400, kFontUnboundedHeight}, kScreen, 0, 0, font, c, false, 30, false, false,
               nullptr, false);
  const auto px = Read();
  const int a = FontMeasureTextWidth(font, 1000, "A", 30, false), ab = FontMeasureTextWidth(font, 1000, "AB", 30, false);
  int green = 0, whiteInside = 0, blackInside = 0;
  for (int y = 10; y < 60; ++y) {
    for (int x = 20 + a + 2; x < 20 + ab - 2; ++x) {
      const uint32_t p = At(px, x, y);
      green += p == 0x00FF00u;
      whiteInside += (p & 0xFF) > 200;
      blackInside += p == 0u;
    }
  }
  EXPECT_GT(green, 100);
  EXPECT_EQ(whiteInside, 0);
  EXPECT_GT(blackInside, 20);  // the glyph itself, drawn in black
  // The unselected neighbours stay white on black.
  EXPECT_FALSE(InkColumns(px, 0, 10, 20 + a - 2, 60).empty());
}

// Without shaders the sheets still draw glyphs, not filled quads.
TEST_F(TextScreen, FixedFunctionPathDrawsGlyphsNotBoxes) {
  Open(false);
  ASSERT_FALSE(static_cast<GLBackend*>(TheDrawRecorder().Backend())->UseShaders());
  // On grey, so that a quad drawn as an opaque box would show.
  DrawFillRect(CRect(0, 0, 200, 200), CRect(0, 0, kW, kH), 0xFF808080);
  Draw("o", 10, 10, 60);
  const auto px = Read();
  const auto cols = InkColumns(px, 0, 0, 200, 200, 0, 0xC0), rows = [&] {
    std::vector<int> r;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        if ((At(px, x, y) & 0xFF) > 0xC0) {
          r.push_back(y);
          break;
        }
      }
    }
    return r;
  }();
  ASSERT_GE(cols.size(), 10u);
  // The hole of the "o" and the corners of its quad stay grey.
  const int cx = (cols.front() + cols.back()) / 2, cy = (rows.front() + rows.back()) / 2;
  EXPECT_EQ(At(px, cx, cy), 0x808080u);
  EXPECT_EQ(At(px, cols.front(), rows.front()), 0x808080u);
  EXPECT_EQ(At(px, cols.front(), cy) & 0xFF, 255u);
}

TEST_F(TextScreen, BitmapFontGlyphsMatchTheFixture) {
  Open();
  RegisterResource("BMFONT", 1000, FontFixture("bmfont.bam"));
  CVidFont f;
  f.SetResRef("BMFONT");
  ASSERT_EQ(f.TrueTypeFont(), nullptr);
  ASSERT_NE(f.m_pCell, nullptr);
  // The caller draws glyph by glyph: sequence c - 1, frame 0.
  const char* text = "ABI";
  int x = 20;
  for (const char* p = text; *p; ++p) {
    f.m_pCell->SequenceSet(uint16_t(*p - 1));
    f.m_pCell->FrameSet(0);
    ASSERT_TRUE(f.m_pCell->RenderFrame(x, 30, CRect(0, 0, kW, kH), 0, -1));
    CPoint size;
    f.m_pCell->GetFrameSizeAt(65535, 65535, size);
    x += size.x + 1;
  }
  EXPECT_EQ(f.GetStringWidth(text, 1000), 4 + 5 + 1);
  const auto px = Read();
  std::ifstream table(FontFixtureDir() / "bmfont.txt");
  int code = 0, w = 0, h = 0;
  std::string rows;
  x = 20;
  while (table >> code >> w >> h >> rows) {
    SCOPED_TRACE(code);
    std::stringstream split(rows);
    std::string row;
    for (int r = 0; std::getline(split, row, '/'); ++r) {
      for (int c = 0; c < w; ++c) {
        const uint32_t want = row[size_t(c)] == '#' ? 0xFFFFFFu : 0u;
        EXPECT_EQ(At(px, x + c, 30 + r), want) << c << "," << r;
      }
    }
    x += w + 1;
  }
  EXPECT_EQ(x, 20 + 5 + 6 + 2);
}

}  // namespace
