// CVidFont tests: TrueType or bitmap choice, the language's replacement font, colours, sizes and refused fonts.
#include "FontTestSupport.h"
#include "render/font/CVidFont.h"
#include "render/image/CVidCell.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

TEST_F(FontTest, LanguageFontReplacesEveryFontButPictureFontsKeepTheirCells) {
  ASSERT_NE(Dejavu(), nullptr);
  RegisterResource("STATES2", 1000, FontFixture("bmfont.bam"));
  // The two options chain: the language entry names the replacement font, and the entry under that
  // font's own name gives the point size 12 checked below. NORMAL has no resource registered here,
  // so its TrueType font can come only from this replacement.
  SetOptionString("Fonts", "en_US", "DEJAVU");
  SetOptionString("Fonts", "DEJAVU", "12");
  CVidFont normal;
  normal.SetResRef("NORMAL");
  EXPECT_NE(normal.TrueTypeFont(), nullptr);
  EXPECT_EQ(normal.m_pCell, nullptr);
  EXPECT_EQ(normal.m_nPointSize, 12);
  normal.SetScale(150);
  // The percentage applies to the point size: 12 * 150 / 100 = 18.
  EXPECT_EQ(normal.ScaledSize(), 18);
  EXPECT_GT(normal.GetLineHeight(), 0);
  CVidFont states;
  states.SetResRef("STATES2");
  EXPECT_NE(states.TrueTypeFont(), nullptr);
  ASSERT_NE(states.m_pCell, nullptr);
  // A cell can exist without a resource behind it, so the pointer check alone would not prove that
  // the pictures were loaded.
  EXPECT_NE(states.m_pCell->GetResource(), nullptr);
}

TEST_F(FontTest, ColoursComeFromTheOptionsThenLuaThenTheDefaults) {
  RunLua("font_colors = { NORMAL = '00FF00', TALMIR = '123456' }");
  struct Case {
    const char* font;
    const char* option;  // "Font Color" value or null
    // Expected values hold blue in the high byte and red in the low one, so the text '123456'
    // becomes 0x563412.
    uint32_t want;
  } cases[] = {
      {"NORMAL", "FF0000", 0x0000FF},  // red, swapped into the game's order
      {"NORMAL", nullptr, 0x00FF00},
      {"TALMIR", nullptr, 0x563412},
      {"STONESML", nullptr, 0xCECECE},
      {"STONEBIG", nullptr, 0xBCBCBC},
      {"INITIALS", nullptr, 0x008CB9},
      {"OTHER", nullptr, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    if (c.option) SetOptionString("Font Color", c.font, c.option);
    else RemoveOption("Font Color", c.font);
    CVidFont f;
    f.SetResRef(c.font);
    EXPECT_EQ(f.m_nColor, c.want) << c.font << " " << (c.option ? c.option : "-");
  }
  RunLua("font_colors = nil");
  CVidFont f;
  f.SetResRef("TALMIR");
  // With the table gone, TALMIR gets its built-in colour instead of the 0x563412 seen above.
  EXPECT_EQ(f.m_nColor, 0x0EADE2u);
}

TEST_F(FontTest, ABrokenTrueTypeFontFallsBackToTheBitmapFont) {
  Bytes bad = FontFixture("dejavu.ttf");
  bad.resize(bad.size() / 2);  // tables past the end
  // Both resources share one name and differ only in type, so the lookup can drop from the damaged
  // TrueType data to the bitmap font.
  RegisterResource("BMFONT", 1034, bad);
  RegisterResource("BMFONT", 1000, FontFixture("bmfont.bam"));
  CVidFont f;
  f.SetResRef("BMFONT");
  EXPECT_EQ(f.TrueTypeFont(), nullptr);
  ASSERT_NE(f.m_pCell, nullptr);
  EXPECT_EQ(f.GetStringWidth("AB", 1000), 4 + 5);
  EXPECT_EQ(f.GetStringWidth("", 1000), 0);
  EXPECT_EQ(f.GetStringWidth("Z", 1000), 2);  // the shared blank frame
  EXPECT_EQ(f.GetLineHeight(), 7);
  EXPECT_EQ(f.GetTextHeight("AB", 10), 7);
  EXPECT_EQ(f.RenderText("AB", 0, 0, 100, 100, CRect(0, 0, 100, 100), 0, 0, false, false), 0);
  // Neither resource: a cell without a resource, every size 0.
  CVidFont none;
  none.SetResRef("NOSUCH");
  ASSERT_NE(none.m_pCell, nullptr);
  EXPECT_EQ(none.GetLineHeight(), 0);
  EXPECT_EQ(none.GetStringWidth("AB", 100), 0);
}

TEST_F(FontTest, TrueTypeSizesScaleWithThePercent) {
  ASSERT_NE(Dejavu("NORMAL"), nullptr);
  CVidFont f;
  f.SetResRef("NORMAL");
  ASSERT_NE(f.TrueTypeFont(), nullptr);
  EXPECT_EQ(f.m_nPointSize, 10);
  const int32_t w10 = f.GetStringWidth("Hello", 1000);
  f.SetScale(200);
  const int32_t w20 = f.GetStringWidth("Hello", 1000);
  // Doubling the size need not double the width exactly, so the bound is only one and a half
  // times.
  EXPECT_GT(w20, w10 * 3 / 2);
  EXPECT_EQ(f.GetLineHeight(), FontLineHeight(f.TrueTypeFont(), 20));
  EXPECT_EQ(f.GetTextHeight("Hello", 1000), FontLineHeight(f.TrueTypeFont(), 20));
}

TEST(FontModulate, ChannelsMultiply) {
  DrawSetModulatedColor(0x00FF8040, 0x00808080);
  // Setting a colour returns the previous one, which is how the modulated value is read back. Each
  // channel is a * b / 255: 0xFF, 0x80 and 0x40 times 0x80 give 0x80, 0x40 and 0x20, while alpha
  // comes out opaque although both inputs have zero there.
  const uint32_t got = DrawSetColor(0);
  EXPECT_EQ(got, 0xFF000000u | 0x80u << 16 | 0x40u << 8 | 0x20u);
}

}  // namespace
