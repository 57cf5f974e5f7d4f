// The font manager: TrueType font objects, per-size metrics, the glyph hash, glyph records, kerning and the glyph sheets.
#pragma once

#include <cstdint>
#include <vector>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "framework/core/Geometry.h"

// One glyph at one pixel size: its metrics, and where its pixels sit once it
// has been rasterised onto a sheet.
struct CFontGlyph {
  int32_t packId = 0;
  uint16_t width = 0, height = 0;
  uint16_t sheetX = 0, sheetY = 0;
  int32_t packed = 0;
  int32_t glyph = -1;  // -1: not yet measured
  int32_t xOffset = 0, yOffset = 0;
  float leftBearing = 0;
  int32_t advance = 0;
  int32_t sheet = 0;
  uint8_t hasBitmap = 0;
  uint8_t rasterised = 0;
};

// Metrics of one pixel size; gap, ascent and descent already scaled.
struct CFontMetrics {
  float pixelSize = 0, lineGap = 0, ascent = 0, descent = 0, scale = 0;
};

// One layout item: header (kind -2), line record (-1) or glyph (its index).
struct CFontLayoutItem {
  int32_t kind;
  int32_t x;
  const char* text;
};

// One loaded TrueType font. It lives from LoadFont to FontDestroy; its sheets
// and glyph records grow while text is drawn and nothing is evicted, so each
// glyph is rasterised once per size.
struct CFontObject {
  static constexpr int32_t kSheetCount = 16;
  static constexpr int32_t kSheetSize = 1024;
  static constexpr int32_t kSizeCapacity = 80;
  static constexpr int32_t kHashSize = 32749;

  struct Sheet {
    int32_t texture = -1;
    int32_t width = 0, height = 0;
  };
  struct HashEntry {
    uint32_t codePoint = 0xFFFFFFFF;
    int32_t glyph = 0;
  };
  struct KernRow {
    int32_t length = -1;  // -1 not computed, 0 no pairs, else the glyph count
    std::vector<int32_t> advances;
  };

  char name[65] = {};
  int32_t spaceGlyph = 0;
  stbtt_fontinfo info = {};
  int32_t glyphCount = 0;
  Sheet sheets[kSheetCount];
  stbrp_context packer = {};
  std::vector<stbrp_node> nodes;
  int32_t currentSheet = 0;
  int32_t sizeCount = 0;
  int32_t sizeCapacity = kSizeCapacity;
  int32_t sizes[kSizeCapacity] = {};
  // Records of each added size, in the order of `sizes`; allocated only for
  // the sizes text actually uses.
  std::vector<std::vector<CFontGlyph>> records;
  CFontMetrics metrics[kSizeCapacity];
  // The resource's bytes as given, and the private copy the rasteriser reads:
  // zero-padded so that the small reads it makes past a table end stay inside.
  const uint8_t* source = nullptr;
  uint32_t dataSize = 0;
  std::vector<uint8_t> bytes;
  const uint8_t* data = nullptr;
  int32_t hashCount = 0;
  std::vector<HashEntry> hash;
  std::vector<KernRow> kerning;
  // The first horizontal format-0 subtable of "kern": offset of its pairs
  // and their count (0 when the font has none).
  uint32_t kernPairs = 0;
  uint32_t kernPairCount = 0;
};

// Creates a font over `data` (not copied: the caller keeps it alive) and adds
// it to the font list. Null, with a log line naming the font, when the bytes
// are not a sound TrueType font or the list is full.
CFontObject* LoadFont(const char* name, const uint8_t* data, uint32_t size);
void FontDestroy(CFontObject* font);
// After a device reset: every font rebuilt from its bytes, in list order.
void FontReloadAll();
int32_t FontLookupGlyph(CFontObject* font, uint32_t codePoint);
CFontGlyph* FontGetGlyphRecords(CFontObject* font, int32_t size);
bool AddFontPointSize(CFontObject* font, int32_t size);
void FontMeasureGlyph(CFontObject* font, uint32_t codePoint, int32_t size, CFontGlyph* records);
void AddFontSheet(CFontObject* font, uint32_t codePoint, int32_t size);
int32_t FontKerning(CFontObject* font, int32_t left, int32_t right);
// Line height in virtual units.
int32_t FontLineHeight(CFontObject* font, int32_t size);
void FontDrawGlyph(CFontObject* font, CFontGlyph* records, const CFontLayoutItem& item, int32_t x, int32_t y,
                   const CRect& clip);
void SetFontColorA(uint32_t color);
void SetFontColorB(uint32_t color);
uint32_t GetFontColorA();
uint32_t GetFontColorB();

namespace vortan {
// The loaded fonts in load order.
const std::vector<CFontObject*>& FontList();
// Installs LoadFont and FontDestroy as the TrueType resource's hooks.
void InstallFontHooks();
// True when the font's tables the rasteriser reads lie inside the bytes and
// agree with each other (glyph locations, metrics, character map).
bool CheckFontTables(const uint8_t* data, uint32_t size, const char* name);
// Window pixels <-> virtual units through the video object (1:1 without one).
float VirtualToWindowX(float v);
float VirtualToWindowY(float v);
float WindowToVirtualX(float w);
float WindowToVirtualY(float w);
}  // namespace vortan
