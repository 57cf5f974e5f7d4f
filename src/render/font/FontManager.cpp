// The font manager: loading, metrics, the glyph hash, sizes, measuring, rasterising onto sheets, kerning and glyph drawing.
#include "render/font/FontManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Log.h"
#include "framework/resources/FontResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/font/detail/FontCheck_local.h"

namespace vortan {

namespace {

// Fonts the game loads number a handful; more than this fails cleanly.
constexpr size_t kFontListCapacity = 64;
// Reads the rasteriser makes past a table's end (character-map ranges,
// glyph headers) stay inside this much zero padding.
constexpr size_t kPadding = 256 * 1024;

// Held by a pointer that is not deleted, so a font destroyed while the program exits still finds a
// valid list to leave.
std::vector<CFontObject*>& List() {
  static std::vector<CFontObject*>* list = new std::vector<CFontObject*>();  // lives for the whole run
  return *list;
}

// Colour A draws the caret and colour B fills the selection behind text; FontDrawLayout reads both
// through the getters below.
uint32_t g_colorA = 0xFF1010FF;
uint32_t g_colorB = 0xA00000A0;

// TrueType numbers are big-endian: the bytes 01 02 read as 258.
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Walks the font's table directory, 16-byte records after a 12-byte header, to the "kern" entry.
// The counts are zeroed first, so any early return leaves kerning off, and FontKerning then
// answers 0.
void FindKernTable(CFontObject& f) {
  f.kernPairs = f.kernPairCount = 0;
  const uint8_t* d = f.data;
  const uint32_t count = Be16(d + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* rec = d + 12 + 16 * i;
    if (std::memcmp(rec, "kern", 4) != 0) continue;
    const uint32_t off = uint32_t(rec[8]) << 24 | uint32_t(rec[9]) << 16 | uint32_t(rec[10]) << 8 | rec[11];
    const uint32_t len = uint32_t(rec[12]) << 24 | uint32_t(rec[13]) << 16 | uint32_t(rec[14]) << 8 | rec[15];
    // Only the first subtable counts, and only a horizontal pair list.
    if (len < 4 + 14 || Be16(d + off + 2) < 1) return;
    const uint8_t* sub = d + off + 4;
    // The low bit of the coverage word marks horizontal kerning and its high byte is the subtable
    // format. Format 0 is the sorted pair list that FontKerning can search.
    const uint16_t coverage = Be16(sub + 4);
    if ((coverage & 1) == 0 || (coverage >> 8) != 0) return;
    const uint32_t pairs = Be16(sub + 6);
    // A pair takes 6 bytes after 18 bytes of headers, so 100 pairs need a table of at least 618
    // bytes.
    if (uint64_t(4) + 14 + uint64_t(6) * pairs > len) {
      LogWarn("Font: the kerning table of %s is short; kerning is off", f.name);
      return;
    }
    f.kernPairs = off + 4 + 14;
    f.kernPairCount = pairs;
    return;
  }
}

// Step 1-4 of building a font: sheets, packer, metrics, hash and kerning rows.
void InitFontData(CFontObject& f) {
  // Needs f.info, f.name and f.glyphCount to be set already. LoadFont and FontReloadAll both call
  // it, and both look up the space glyph afterwards because the hash starts empty here.
  for (auto& s : f.sheets) s = CFontObject::Sheet();
  f.currentSheet = 0;
  f.sizeCount = 0;
  f.sizeCapacity = CFontObject::kSizeCapacity;
  f.records.clear();
  // One node per pixel of sheet width lets the packer work at full resolution. It keeps a pointer
  // to these nodes, so the vector must not be resized while the packer is in use.
  f.nodes.assign(CFontObject::kSheetSize, stbrp_node());
  stbrp_init_target(&f.packer, CFontObject::kSheetSize, CFontObject::kSheetSize, f.nodes.data(),
                    int(f.nodes.size()));
  int ascent = 0, descent = 0, gap = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
  stbtt_GetFontBoundingBox(&f.info, &x0, &y0, &x1, &y1);
  // The scale is taken from the font's own ascent and descent, so the override below moves the
  // baseline and line height but not the glyph size.
  const int hheaAscent = ascent, hheaDescent = descent;
  // A non-zero gap is raised until the line covers the font's bounding box: with ascent 800,
  // descent -200 and a box 1200 high, the gap becomes at least 200. A zero gap stays zero.
  if (gap != 0) gap = std::max(gap, (y1 - y0) - ascent + descent);
  if (std::strcmp(f.name, "BOOKMANI") == 0) {
    ascent = 900;
    descent = -175;
  }
  gap = std::min(gap, 300);
  const int span = hheaAscent - hheaDescent;
  f.metrics[0] = CFontMetrics();
  for (int p = 1; p < CFontObject::kSizeCapacity; ++p) {
    // The pixel height is 4/3 of the size in whole numbers, so size 10 gives 13. With a span of
    // 1000 the scale is 0.013, and an ascent of 800 becomes 10.4. A zero span gives scale 0
    // instead of a division by zero.
    const float scale = span != 0 ? float(4 * p / 3) / float(span) : 0.0f;
    f.metrics[p] = CFontMetrics{float(p), float(gap) * scale, float(ascent) * scale, float(descent) * scale, scale};
  }
  f.hash.assign(CFontObject::kHashSize, CFontObject::HashEntry());
  f.hashCount = 0;
  f.kerning.assign(size_t(f.glyphCount), CFontObject::KernRow());
}

// Clearing the records invalidates every pointer FontGetGlyphRecords has handed out for this font.
// Texture numbers of 0 or below were never real textures and are not passed to the delete call.
void FreeFontData(CFontObject& f) {
  for (auto& s : f.sheets) {
    if (s.texture > 0) drawapi::DeleteTexture(s.texture);
    s = CFontObject::Sheet();
  }
  f.nodes.clear();
  f.kerning.clear();
  f.records.clear();
  f.sizeCount = 0;
}

// The position found here is also the index into f.records, because AddFontPointSize appends to
// both together.
int32_t SizeIndex(const CFontObject& f, int32_t size) {
  for (int32_t i = 0; i < f.sizeCount; ++i) {
    if (f.sizes[i] == size) return i;
  }
  return -1;
}

// Sizes outside the table take the nearest entry: 100 reads the metrics of 79.
const CFontMetrics& Metrics(const CFontObject& f, int32_t size) {
  return f.metrics[std::clamp(size, 0, CFontObject::kSizeCapacity - 1)];
}

CVideo* Video() { return vortan::ProcessVideo(); }

// A sheet's pixels are white with the coverage in alpha, so the vertex
// colour gives the text its colour in every path: a luminance sheet would
// leave the glyph's empty corners opaque and draw boxes.
void UploadGlyph(CFontObject& f, CFontGlyph& r, const std::vector<uint8_t>& coverage, int32_t pw, int32_t ph) {
  CFontObject::Sheet& sheet = f.sheets[r.sheet];
  // The texture is made when the first glyph lands on the sheet, and cleared to transparent white
  // so that unused texels stay invisible. A result of 0 is kept and not tried again; FontDrawGlyph
  // then skips the glyph.
  if (sheet.texture < 0) {
    sheet.texture = DrawCreateTexture(kDrawNearest, false, 0, false);
    sheet.width = sheet.height = CFontObject::kSheetSize;
    if (sheet.texture > 0) {
      DrawBindTexture(sheet.texture);
      std::vector<uint32_t> clear(size_t(CFontObject::kSheetSize) * CFontObject::kSheetSize, 0x00FFFFFFu);
      DrawTexImage2D(CFontObject::kSheetSize, CFontObject::kSheetSize, clear.data(), false);
    }
  }
  if (sheet.texture <= 0) return;
  std::vector<uint32_t> texels(coverage.size());
  // Half coverage, 128, becomes 0x80FFFFFF. The vector must hold exactly pw x ph values, since the
  // upload reads that many texels.
  for (size_t i = 0; i < coverage.size(); ++i) texels[i] = uint32_t(coverage[i]) << 24 | 0x00FFFFFFu;
  DrawBindTexture(sheet.texture);
  DrawTexSubImage2D(r.sheetX, r.sheetY, pw, ph, texels.data(), false);
}

}  // namespace

const std::vector<CFontObject*>& FontList() { return List(); }

// The resource code handles a font as a plain void pointer. What the load hook returns here is
// what CVidFont::TrueTypeFont casts back.
void InstallFontHooks() {
  FontHooks hooks;
  hooks.load = [](const char* name, const uint8_t* data, uint32_t size) -> void* {
    return LoadFont(name, data, size);
  };
  hooks.destroy = [](void* font) { FontDestroy(static_cast<CFontObject*>(font)); };
  SetFontHooks(hooks);
}

// With a window 1600 wide and a virtual width of 800, 10 becomes 20. Without a video object or a
// virtual size the value passes unchanged.
float VirtualToWindowX(float v) {
  CVideo* video = Video();
  return video && g_nVirtualWidth > 0 ? v * float(video->m_nWidth) / float(g_nVirtualWidth) : v;
}
float VirtualToWindowY(float v) {
  CVideo* video = Video();
  return video && g_nVirtualHeight > 0 ? v * float(video->m_nHeight) / float(g_nVirtualHeight) : v;
}
// The inverse of VirtualToWindowX. Here the window size is the divisor, so that is what must be
// above zero.
float WindowToVirtualX(float w) {
  CVideo* video = Video();
  return video && video->m_nWidth > 0 ? w * float(g_nVirtualWidth) / float(video->m_nWidth) : w;
}
float WindowToVirtualY(float w) {
  CVideo* video = Video();
  return video && video->m_nHeight > 0 ? w * float(g_nVirtualHeight) / float(video->m_nHeight) : w;
}

}  // namespace vortan

using namespace vortan;

CFontObject* LoadFont(const char* name, const uint8_t* data, uint32_t size) {
  const char* shown = name ? name : "";
  // Must come before stbtt_InitFont, because stb_truetype does not check table offsets against the
  // size of the data.
  if (!CheckFontTables(data, size, shown)) return nullptr;
  if (List().size() >= kFontListCapacity) {
    LogError("Font: cannot load %s: %zu fonts are already loaded", shown, kFontListCapacity);
    return nullptr;
  }
  auto* f = new CFontObject();
  std::snprintf(f->name, sizeof f->name, "%s", shown);
  f->source = data;
  f->dataSize = size;
  // The rasteriser and the kerning search read through f->data, which points into this vector. It
  // must not be resized after that pointer is taken.
  f->bytes.assign(data, data + size);
  f->bytes.resize(size_t(size) + kPadding, 0);
  f->data = f->bytes.data();
  if (!stbtt_InitFont(&f->info, f->data, 0)) {
    LogError("Font: %s is refused: the rasteriser cannot read it", shown);
    delete f;
    return nullptr;
  }
  f->glyphCount = f->info.numGlyphs;
  // The order matters: the kerning search needs f->data, InitFontData needs the parsed info and
  // the glyph count, and the space lookup needs the hash that InitFontData creates.
  FindKernTable(*f);
  InitFontData(*f);
  f->spaceGlyph = FontLookupGlyph(f, 32);
  // Listed last, so the list holds only fonts that are fully built, and the failure path above can
  // simply delete.
  List().push_back(f);
  LogInfo("Font: loaded font %s", f->name);
  return f;
}

void FontDestroy(CFontObject* font) {
  if (!font) return;
  // Textures go first, while the sheets still know their numbers; then the list entry, so that
  // FontReloadAll cannot reach a deleted font.
  FreeFontData(*font);
  auto& list = List();
  list.erase(std::remove(list.begin(), list.end(), font), list.end());
  delete font;
}

// The parsed info, the bytes and the object's address stay, so holders of a font pointer need no
// update. Glyph records and sheets start empty and fill again as text is drawn. Without a ready
// device nothing is touched.
void FontReloadAll() {
  if (!DrawIsDeviceReady()) return;
  for (CFontObject* f : List()) {
    FreeFontData(*f);
    InitFontData(*f);
    f->spaceGlyph = FontLookupGlyph(f, 32);
  }
}

int32_t FontLookupGlyph(CFontObject* font, uint32_t codePoint) {
  if (!font) return 0;
  // With no empty slot left, the probe loop below would not end for a code point that is absent,
  // so a full table goes straight to the font.
  if (font->hashCount >= CFontObject::kHashSize) {
    LogError("Font: ERROR: number of glyphs has exceeded hash table size!");
    return stbtt_FindGlyphIndex(&font->info, int(codePoint));
  }
  // Linear probing: 32 and 32781 both start at slot 32, and the second one stored moves to the
  // next free slot. Entries are not removed one by one, so an empty slot proves that the code
  // point is absent.
  uint32_t b = codePoint % uint32_t(CFontObject::kHashSize);
  for (;;) {
    CFontObject::HashEntry& e = font->hash[b];
    if (e.codePoint == codePoint) return e.glyph;
    if (e.codePoint == 0xFFFFFFFF) {
      e.codePoint = codePoint;
      e.glyph = stbtt_FindGlyphIndex(&font->info, int(codePoint));
      // An index outside the font becomes glyph 0, the missing glyph, so the stored result can
      // index a record array of glyphCount entries.
      if (e.glyph < 0 || e.glyph >= font->glyphCount) e.glyph = 0;
      ++font->hashCount;
      return e.glyph;
    }
    b = (b + 1) % uint32_t(CFontObject::kHashSize);
  }
}

bool AddFontPointSize(CFontObject* font, int32_t size) {
  if (size == 0) {
    LogError("Font: Cray Cray zero point size.");
    return false;
  }
  if (font->sizeCount >= font->sizeCapacity) {
    LogError("Font: Could not add another point size (%d) to font %s, as we have reached the maximum number of "
             "supported point sizes (%d)",
             size, font->name, font->sizeCapacity);
    return false;
  }
  // Does not look for duplicates; FontGetGlyphRecords calls it only after SizeIndex finds nothing.
  // Adding a size moves the outer vector's elements but not their buffers, so record pointers of
  // other sizes stay valid.
  font->sizes[font->sizeCount++] = size;
  font->records.emplace_back(size_t(font->glyphCount), CFontGlyph());
  LogInfo("Font: Added point size (%d) for font %s", size, font->name);
  return true;
}

CFontGlyph* FontGetGlyphRecords(CFontObject* font, int32_t size) {
  if (!font) return nullptr;
  // Records index the metrics table, whose sizes stop at 79.
  if (size < 0 || size >= CFontObject::kSizeCapacity) return nullptr;
  int32_t i = SizeIndex(*font, size);
  if (i < 0) {
    // Size 0 passes the range test above but is refused here, so usable sizes run from 1 to 79.
    if (!AddFontPointSize(font, size)) return nullptr;
    i = font->sizeCount - 1;
  }
  return font->records[size_t(i)].data();
}

void FontMeasureGlyph(CFontObject* font, uint32_t codePoint, int32_t size, CFontGlyph* records) {
  // A tab shares the record of the space glyph, so both have the same advance.
  const int32_t g = codePoint == 9 ? font->spaceGlyph : FontLookupGlyph(font, codePoint);
  CFontGlyph& r = records[g];
  // Measuring happens once per record. This also preserves the width, height and offsets that
  // AddFontSheet later writes from the real bitmap.
  if (r.glyph != -1) return;
  r.glyph = g;
  r.hasBitmap = 0;
  r.sheet = font->currentSheet;
  if (codePoint == 32 || codePoint == 9) {
    // A space is two fifths of the size in whole pixels, whatever the font says: size 20 gives 8.
    r.advance = 2 * size / 5;
    r.width = r.height = 0;
    return;
  }
  float scale = stbtt_ScaleForPixelHeight(&font->info, float(4 * size / 3));
  // A font whose ascent equals its descent gives an infinite scale, a nearly
  // equal one a huge scale; glyph boxes would then leave the integer range.
  // Such a font measures and draws its glyphs empty.
  if (!std::isfinite(scale) || !(scale > 0.0f) || scale > 1024.0f) scale = 0.0f;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (g != 0 && GlyphOutlineIsSound(*font, g)) stbtt_GetGlyphBitmapBox(&font->info, g, scale, scale, &x0, &y0, &x1, &y1);
  // One larger than the glyph box: -1 to 9 gives 11. AddFontSheet replaces it with the bitmap's
  // exact size. The clamp keeps the value inside 16 bits.
  r.width = uint16_t(std::clamp(x1 - x0 + 1, 0, 4096));
  r.height = uint16_t(std::clamp(y1 - y0 + 1, 0, 4096));
  r.xOffset = x0;
  r.yOffset = y0;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font->info, g, &advance, &bearing);
  r.leftBearing = float(bearing) * scale;
  // Advances are rounded to whole pixels, 9.6 to 10, while the bearing stays a fraction until
  // FontLayout adds the kerning to it.
  r.advance = int32_t(std::lround(float(advance) * scale));
}

// Makes sure a glyph's pixels are on a sheet; FontDrawLayout calls it before drawing a glyph. Once
// the record is reached, each way out marks it rasterised, so a glyph that is empty or finds no
// room is tried once per size, not on every draw.
void AddFontSheet(CFontObject* font, uint32_t codePoint, int32_t size) {
  CFontGlyph* records = FontGetGlyphRecords(font, size);
  if (!records) return;
  FontMeasureGlyph(font, codePoint, size, records);
  const int32_t g = codePoint == 9 ? font->spaceGlyph : FontLookupGlyph(font, codePoint);
  CFontGlyph& r = records[g];
  if (r.rasterised) return;
  if (codePoint == 32 || codePoint == 9) {
    r.hasBitmap = 0;
    r.rasterised = 1;
    r.advance = 2 * size / 5;
    return;
  }
  const CFontMetrics& m = Metrics(*font, size);
  int32_t w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<uint8_t> bitmap;
  if (g == 0 || !GlyphOutlineIsSound(*font, g)) {
    // The missing-glyph box: a hollow outline half as wide as it is high.
    // Held to the sheet like a drawn glyph: a font's own ascent can be any
    // size (or not a number), and the box is made from it.
    float ascent = m.ascent;
    // Written as a negated comparison so that a NaN ascent also ends up as 2.
    if (!(ascent >= 2.0f)) ascent = 2.0f;
    if (ascent > float(CFontObject::kSheetSize - 8)) ascent = float(CFontObject::kSheetSize - 8);
    h = int32_t(std::lround(ascent));
    w = std::max(h / 2, 2);
    bitmap.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) bitmap[size_t(y) * size_t(w) + size_t(x)] = 255;
      }
    }
    xoff = 1;
    // The negative offset stands the box on the baseline. An ascent of 13 gives a box 13 high and
    // 6 wide, and later layouts step by that width.
    yoff = -h;
    r.advance = w;
    r.leftBearing = 0;
  } else {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, g, m.scale, m.scale, &x0, &y0, &x1, &y1);
    // Eight pixels below the sheet size leaves room for the padding added further down: 1016
    // becomes 1020, which still fits in 1024.
    w = std::clamp(x1 - x0, 0, CFontObject::kSheetSize - 8);
    h = std::clamp(y1 - y0, 0, CFontObject::kSheetSize - 8);
    xoff = x0;
    yoff = y0;
    if (w > 0 && h > 0) {
      bitmap.assign(size_t(w) * size_t(h), 0);
      stbtt_MakeGlyphBitmap(&font->info, bitmap.data(), w, h, w, m.scale, m.scale, g);
    }
  }
  r.xOffset = xoff;
  r.yOffset = yoff;
  if (w <= 0 || h <= 0) {
    r.hasBitmap = 0;
    r.rasterised = 1;
    return;
  }
  if (font->currentSheet >= CFontObject::kSheetCount) {
    r.hasBitmap = 0;
    r.rasterised = 1;
    return;
  }
  // Leaves at least one blank column and row, then rounds up to a multiple of four: 7 becomes 8,
  // and 8 becomes 12. Neighbouring glyphs therefore do not touch.
  const int32_t pw = (w + 1 + 3) & ~3, ph = (h + 1 + 3) & ~3;
  std::vector<uint8_t> padded(size_t(pw) * size_t(ph), 0);
  for (int32_t y = 0; y < h; ++y) std::memcpy(&padded[size_t(y) * size_t(pw)], &bitmap[size_t(y) * size_t(w)], size_t(w));
  stbrp_rect rect = {};
  rect.id = g;
  rect.w = pw;
  rect.h = ph;
  stbrp_pack_rects(&font->packer, &rect, 1);
  if (!rect.was_packed) {
    // A glyph that does not fit closes the current sheet for good: the packer restarts on the next
    // one, and gaps left behind are not filled. At the last sheet the counter stays at
    // kSheetCount, which the test before packing recognises.
    ++font->currentSheet;
    if (font->currentSheet >= CFontObject::kSheetCount) {
      LogError("Font Error: Reached the limit of font sheets (%d) for font %s", CFontObject::kSheetCount, font->name);
      r.hasBitmap = 0;
      r.rasterised = 1;
      return;
    }
    stbrp_init_target(&font->packer, CFontObject::kSheetSize, CFontObject::kSheetSize, font->nodes.data(),
                      int(font->nodes.size()));
    LogInfo("Font: Added sheet#%d for font %s", font->currentSheet + 1, font->name);
    stbrp_pack_rects(&font->packer, &rect, 1);
    if (!rect.was_packed) {
      r.hasBitmap = 0;
      r.rasterised = 1;
      return;
    }
  }
  r.packId = rect.id;
  r.packed = 1;
  r.sheetX = uint16_t(rect.x);
  r.sheetY = uint16_t(rect.y);
  // Sheet and position must be set before UploadGlyph, which reads them from the record.
  r.sheet = font->currentSheet;
  r.hasBitmap = 1;
  UploadGlyph(*font, r, padded, pw, ph);
  // The size without the padding, so the drawn quad covers just the glyph's own pixels.
  r.width = uint16_t(w);
  r.height = uint16_t(h);
  r.rasterised = 1;
}

int32_t FontKerning(CFontObject* font, int32_t left, int32_t right) {
  if (!font || font->kernPairCount == 0 || left < 0 || right < 0 || left >= font->glyphCount ||
      right >= font->glyphCount) {
    return 0;
  }
  CFontObject::KernRow& row = font->kerning[size_t(left)];
  // The row for a left glyph is built when first asked for. If all its values are zero, length 0
  // is stored without an array, so the search is not repeated.
  if (row.length == -1) {
    const uint8_t* pairs = font->data + font->kernPairs;
    auto find = [&](uint32_t key) -> int32_t {
      uint32_t lo = 0, hi = font->kernPairCount;
      while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const uint8_t* p = pairs + 6 * mid;
        // Pairs are sorted by left glyph in the high half and right glyph in the low half: 36 and
        // 57 make 0x00240039. The value is signed, in font units: 0xFFB0 is -80.
        const uint32_t k = uint32_t(Be16(p)) << 16 | Be16(p + 2);
        if (k == key) return int16_t(Be16(p + 4));
        if (k < key) lo = mid + 1;
        else hi = mid;
      }
      return 0;
    };
    // A left glyph without pairs costs one scan of its own range.
    bool any = false;
    std::vector<int32_t> advances(size_t(font->glyphCount), 0);
    for (int32_t r = 0; r < font->glyphCount; ++r) {
      advances[size_t(r)] = find(uint32_t(left) << 16 | uint32_t(r));
      any = any || advances[size_t(r)] != 0;
    }
    if (any) {
      row.length = font->glyphCount;
      row.advances = std::move(advances);
    } else {
      row.length = 0;
    }
  }
  return row.length > 0 ? row.advances[size_t(right)] : 0;
}

int32_t FontLineHeight(CFontObject* font, int32_t size) {
  if (!font) return 0;
  const CFontMetrics& m = Metrics(*font, size);
  // The window height is rounded up before conversion and cut after it: 14.3 pixels become 15,
  // which is 7 virtual units when the window is twice the virtual height.
  return int32_t(WindowToVirtualY(std::ceil(m.ascent - m.descent + m.lineGap)));
}

void FontDrawGlyph(CFontObject* font, CFontGlyph* records, const CFontLayoutItem& item, int32_t x, int32_t y,
                   const CRect& clip) {
  // Header and line records have negative kinds and end here, so they do not index the record
  // array.
  if (!font || !records || item.kind < 0 || item.kind >= font->glyphCount) return;
  CFontGlyph& r = records[item.kind];
  if (!r.hasBitmap || r.sheet < 0 || r.sheet >= CFontObject::kSheetCount) return;
  const int32_t texture = font->sheets[r.sheet].texture;
  if (texture <= 0) return;
  DrawBindTexture(texture);
  // The pushed state confines the blend and program changes to this glyph; without the pop they
  // would reach whatever is drawn next.
  DrawPushState();
  DrawEnable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawSetProgram(6);
  // y is the baseline, so the usually negative yOffset lifts the glyph above it. A line at x 100
  // with an item at 24 and an xOffset of 1 draws from 125.
  const int32_t left = x + item.x + r.xOffset, top = y + r.yOffset;
  DrawTexturedQuadClipped(CRect(left, top, left + r.width, top + r.height),
                          CRect(r.sheetX, r.sheetY, r.sheetX + r.width, r.sheetY + r.height), 0, clip);
  DrawPopState();
}

void SetFontColorA(uint32_t color) { g_colorA = color; }
void SetFontColorB(uint32_t color) { g_colorB = color; }
uint32_t GetFontColorA() { return g_colorA; }
uint32_t GetFontColorB() { return g_colorB; }
