// Font manager tests on DejaVu Sans: glyph hash, sizes, measuring, kerning, sheets, reloading and refused fonts.
#include <cstring>

#include "FontTestSupport.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
// Offset of a table's directory record in a font file.
size_t TableRecord(const Bytes& font, const char* tag) {
  for (size_t i = 0; i < Be16(font.data() + 4); ++i) {
    if (std::memcmp(font.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
  }
  return 0;
}

TEST_F(FontTest, LoadingLogsAndGlyphHashFindsCodePointsThatShareABucket) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Logged("Font: loaded font DEJAVU"));
  EXPECT_EQ(FontList().size(), 1u);
  // 0 and 32749 land in bucket 0; the second probes on to bucket 1.
  for (uint32_t cp : {0u, 32749u, uint32_t('A'), 0x263Au}) {
    EXPECT_EQ(FontLookupGlyph(f, cp), stbtt_FindGlyphIndex(&f->info, int(cp))) << cp;
  }
  EXPECT_EQ(f->hash[0].codePoint, 0u);
  EXPECT_EQ(f->hash[1].codePoint, 32749u);
  const int32_t count = f->hashCount;
  EXPECT_EQ(FontLookupGlyph(f, 32749), stbtt_FindGlyphIndex(&f->info, 32749));
  EXPECT_EQ(f->hashCount, count);  // cached, not added again
  EXPECT_EQ(f->spaceGlyph, stbtt_FindGlyphIndex(&f->info, 32));
  // A full hash still answers, uncached, with the log line.
  for (uint32_t cp = 0x10000; f->hashCount < CFontObject::kHashSize; ++cp) FontLookupGlyph(f, cp);
  EXPECT_FALSE(Logged("Font: ERROR: number of glyphs has exceeded hash table size!"));
  EXPECT_EQ(FontLookupGlyph(f, 'B'), stbtt_FindGlyphIndex(&f->info, 'B'));
  EXPECT_TRUE(Logged("Font: ERROR: number of glyphs has exceeded hash table size!"));
}

TEST_F(FontTest, PointSizesAreAddedOnDemandAndLimited) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FontGetGlyphRecords(f, 0), nullptr);
  EXPECT_TRUE(Logged("Font: Cray Cray zero point size."));
  EXPECT_EQ(f->sizeCount, 0);
  CFontGlyph* r20 = FontGetGlyphRecords(f, 20);
  ASSERT_NE(r20, nullptr);
  EXPECT_TRUE(Logged("Font: Added point size (20) for font DEJAVU"));
  EXPECT_EQ(FontGetGlyphRecords(f, 20), r20);
  EXPECT_EQ(f->records.size(), 1u);  // one size used, one table of records
  for (int32_t i = 1; i < f->sizeCapacity; ++i) EXPECT_TRUE(AddFontPointSize(f, 100 + i));
  EXPECT_FALSE(AddFontPointSize(f, 7));
  EXPECT_TRUE(Logged("Font: Could not add another point size (7) to font DEJAVU, as we have reached the maximum "
                     "number of supported point sizes (80)"));
  EXPECT_EQ(FontGetGlyphRecords(f, 80), nullptr);  // past the metrics table
}

TEST_F(FontTest, SpaceTabAndMissingGlyphsMeasureAsDesigned) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  CFontGlyph* r = FontGetGlyphRecords(f, 20);
  for (uint32_t cp : {32u, 9u}) {
    AddFontSheet(f, cp, 20);
    const CFontGlyph& g = r[f->spaceGlyph];
    EXPECT_EQ(g.advance, 8) << cp;  // 2 x 20 / 5
    EXPECT_EQ(g.hasBitmap, 0);
    EXPECT_EQ(g.rasterised, 1);
  }
  // A private-use code point the font lacks becomes the hollow box.
  AddFontSheet(f, 0xE000, 20);
  const CFontGlyph& box = r[0];
  const int32_t h = int32_t(std::lround(f->metrics[20].ascent));
  EXPECT_EQ(box.height, h);
  EXPECT_EQ(box.width, h / 2);
  EXPECT_EQ(box.advance, h / 2);
  EXPECT_EQ(box.xOffset, 1);
  EXPECT_EQ(box.yOffset, -h);
  // An ordinary glyph: metrics from the font at the size's scale.
  const int32_t a = FontLookupGlyph(f, 'A');
  FontMeasureGlyph(f, 'A', 20, r);
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&f->info, a, &adv, &lsb);
  EXPECT_EQ(r[a].advance, int32_t(std::lround(adv * f->metrics[20].scale)));
  EXPECT_EQ(r[a].rasterised, 0);
}

TEST_F(FontTest, MetricsFollowTheFontsVerticalMetrics) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info, &asc, &desc, &gap);
  for (int p : {1, 20, 79}) {
    const float scale = float(4 * p / 3) / float(asc - desc);
    EXPECT_FLOAT_EQ(f->metrics[p].scale, scale) << p;
    EXPECT_FLOAT_EQ(f->metrics[p].ascent, float(asc) * scale) << p;
  }
  // The line height is ceil(ascent - descent + gap), 1:1 without a video object.
  const CFontMetrics& m = f->metrics[20];
  EXPECT_EQ(FontLineHeight(f, 20), int32_t(std::ceil(m.ascent - m.descent + m.lineGap)));
}

TEST_F(FontTest, KerningComesFromTheKernTable) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  ASSERT_GT(f->kernPairCount, 0u);
  const int32_t a = FontLookupGlyph(f, 'A'), v = FontLookupGlyph(f, 'V'), x = FontLookupGlyph(f, 'x');
  // The font pulls "AV" together and pushes "AA" apart.
  EXPECT_LT(FontKerning(f, a, v), 0);
  EXPECT_GT(FontKerning(f, a, a), 0);
  EXPECT_EQ(FontKerning(f, a, f->spaceGlyph), 0);  // no pair
  EXPECT_EQ(f->kerning[size_t(a)].length, f->glyphCount);
  // A left glyph without pairs is marked empty once.
  const int32_t space = f->spaceGlyph;
  EXPECT_EQ(FontKerning(f, space, x), 0);
  EXPECT_EQ(f->kerning[size_t(space)].length, 0);
  EXPECT_EQ(FontKerning(f, -1, a), 0);
  EXPECT_EQ(FontKerning(f, a, f->glyphCount), 0);
}

TEST_F(FontTest, GlyphsAtTheLargestSizeOpenASecondSheet) {
  CFontObject* f = Dejavu();
  ASSERT_NE(f, nullptr);
  CFontGlyph* r = FontGetGlyphRecords(f, 79);
  for (uint32_t cp = 0x21; cp < 0x250 && f->currentSheet == 0; ++cp) AddFontSheet(f, cp, 79);
  EXPECT_EQ(f->currentSheet, 1);
  EXPECT_TRUE(Logged("Font: Added sheet#2 for font DEJAVU"));
  const CFontGlyph& first = r[FontLookupGlyph(f, 'A')];
  EXPECT_EQ(first.sheet, 0);
  EXPECT_EQ(first.hasBitmap, 1);
  // Placed glyphs never overlap on a sheet.
  std::vector<const CFontGlyph*> placed;
  for (int32_t g = 0; g < f->glyphCount; ++g) {
    if (r[g].hasBitmap && r[g].sheet == 0) placed.push_back(&r[g]);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const CFontGlyph &p = *placed[i], &q = *placed[j];
      const bool apart = p.sheetX + p.width <= q.sheetX || q.sheetX + q.width <= p.sheetX ||
                         p.sheetY + p.height <= q.sheetY || q.sheetY + q.height <= p.sheetY;
      ASSERT_TRUE(apart) << i << " " << j;
    }
  }
}

TEST_F(FontTest, ReloadAllKeepsNamesAndOrderAndStartsOver) {
  CFontObject* a = Dejavu("FONTA");
  CFontObject* b = Dejavu("FONTB");
  ASSERT_TRUE(a && b);
  AddFontSheet(a, 'A', 20);
  ASSERT_EQ(a->sizeCount, 1);
  FontReloadAll();
  ASSERT_EQ(FontList().size(), 2u);
  EXPECT_EQ(FontList()[0], a);
  EXPECT_EQ(FontList()[1], b);
  EXPECT_STREQ(a->name, "FONTA");
  EXPECT_EQ(a->sizeCount, 0);
  EXPECT_EQ(a->hashCount, 1);  // only the space glyph again
  CFontGlyph* r = FontGetGlyphRecords(a, 20);
  EXPECT_EQ(r[FontLookupGlyph(a, 'A')].glyph, -1);
  // Destroying the first moves the second up.
  dimmUnloadResource(dimmFindResource(CResRef("FONTA"), 1034, false));
  ASSERT_EQ(FontList().size(), 1u);
  EXPECT_EQ(FontList()[0], b);
}

// Fonts whose tables point outside themselves never reach the rasteriser.
TEST_F(FontTest, BrokenFontsAreRefusedWithALogLine) {
  const Bytes good = FontFixture("dejavu.ttf");
  ASSERT_GT(good.size(), 1000u);
  const size_t loca = TableRecord(good, "loca"), glyf = TableRecord(good, "glyf"), hhea = TableRecord(good, "hhea");
  ASSERT_TRUE(loca && glyf && hhea);
  struct Case {
    const char* what;
    void (*change)(Bytes&, size_t loca, size_t glyf, size_t hhea);
  } cases[] = {
      {"glyph location past the glyph table",
       [](Bytes& b, size_t l, size_t, size_t) {
         uint8_t* p = b.data() + Be32(b.data() + l + 8) + 4 * 10;  // long offsets: glyph 10
         Put32(p, 0x7FFFFFF0);
       }},
      {"glyph table cut short",
       [](Bytes& b, size_t, size_t g, size_t) { Put32(b.data() + g + 12, 16); }},
      {"too many long metrics",
       [](Bytes& b, size_t, size_t, size_t h) {
         uint8_t* p = b.data() + Be32(b.data() + h + 8) + 34;
         p[0] = 0xFF, p[1] = 0xFF;
       }},
      {"table past the end", [](Bytes& b, size_t l, size_t, size_t) { Put32(b.data() + l + 12, 0x7FFFFFFF); }},
      {"not a font", [](Bytes& b, size_t, size_t, size_t) { b[0] = 'X'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.change(bad, loca, glyf, hhea);
    Logs().clear();
    EXPECT_EQ(LoadFont("BROKEN", bad.data(), uint32_t(bad.size())), nullptr);
    bool refused = false;
    for (const std::string& line : Logs()) refused = refused || line.rfind("Font: BROKEN is refused: ", 0) == 0;
    EXPECT_TRUE(refused);
  }
  EXPECT_TRUE(FontList().empty());
  // A glyph whose outline runs past its own data draws as the missing box.
  Bytes bad = good;
  CFontObject* f = LoadFont("OUTLINE", good.data(), uint32_t(good.size()));
  ASSERT_NE(f, nullptr);
  const int32_t a = FontLookupGlyph(f, 'A');
  const uint32_t locaAt = Be32(good.data() + loca + 8), glyfAt = Be32(good.data() + glyf + 8);
  const uint32_t g1 = Be32(good.data() + locaAt + 4 * uint32_t(a));
  FontDestroy(f);
  bad[glyfAt + g1 + 10] = 0xFF;  // the last end point: 0xFFxx points in a small glyph
  bad[glyfAt + g1 + 11] = 0xFF;
  uint8_t* contours = bad.data() + glyfAt + g1;
  contours[0] = 0, contours[1] = 1;
  f = LoadFont("OUTLINE", bad.data(), uint32_t(bad.size()));
  ASSERT_NE(f, nullptr);
  AddFontSheet(f, 'A', 20);
  const CFontGlyph& g = FontGetGlyphRecords(f, 20)[a];
  EXPECT_EQ(g.rasterised, 1);
  EXPECT_EQ(g.xOffset, 1);  // the box's offsets
  FontDestroy(f);
  // Outlines whose contour starts the rasteriser would step past: a contour
  // made of the glyph's last point alone, off the curve, and contour ends
  // that fall (the first contour then starts on the last point).
  struct Outline {
    const char* what;
    std::vector<uint8_t> bytes;  // from the contour count on; bounds follow unchanged
  } outlines[] = {
      {"one off-curve point", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, /*ends*/ 0, 0, /*no code*/ 0, 0, /*flag*/ 0, 0, 5, 0, 5}},
      {"falling contour ends",
       {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, /*ends*/ 0, 3, 0, 0, /*no code*/ 0, 0, /*flag*/ 0, 0, 5, 0, 5}},
  };
  for (const Outline& o : outlines) {
    SCOPED_TRACE(o.what);
    Bytes shape = good;
    for (size_t i = 0; i < o.bytes.size(); ++i) {
      if (i < 2 || i >= 10) shape[glyfAt + g1 + i] = o.bytes[i];  // keep the glyph's bounding box
    }
    f = LoadFont("OUTLINE", shape.data(), uint32_t(shape.size()));
    ASSERT_NE(f, nullptr);
    AddFontSheet(f, 'A', 20);
    EXPECT_EQ(FontGetGlyphRecords(f, 20)[a].xOffset, 1);
    FontDestroy(f);
  }
}

}  // namespace
