// Checks of a TrueType font's tables and glyph outlines before the rasteriser reads them.
#include "render/font/detail/FontCheck_local.h"

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "render/font/FontManager.h"

namespace vortan {

namespace {

// Reads big-endian TrueType data in two stages and answers whether the rasteriser may use it.
// CheckFontTables looks at the whole file: it finds the tables, compares their lengths with the
// counts they hold, and logs the reason when it refuses. GlyphOutlineIsSound looks at one glyph
// and relies on that first stage, since it reads the glyph's locations without testing them
// against the table again. Neither stage changes the font.
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// `offset` and `length` may be filled in while `found` is false, so test `found` before using
// them.
struct Table {
  uint32_t offset = 0, length = 0;
  bool found = false;
};

// Takes the first directory record with this tag. A table whose range leaves the file comes back
// with `found` false, just like an absent one.
Table FindTable(const uint8_t* data, uint32_t size, const char* tag) {
  Table t;
  if (size < 12) return t;
  const uint16_t count = Be16(data + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t rec = 12 + 16 * i;
    // Written as a subtraction after the first test, so the sum cannot wrap.
    if (rec > size || 16 > size - rec) return Table();
    if (std::memcmp(data + rec, tag, 4) != 0) continue;
    t.offset = Be32(data + rec + 8);
    t.length = Be32(data + rec + 12);
    t.found = RangeInside(t.offset, t.length, size);
    return t;
  }
  return t;
}

bool Fail(const char* name, const char* what) {
  LogError("Font: %s is refused: %s", name, what);
  return false;
}

// One character-map subtable: its own length must stay inside the map.
bool CheckCmapSubtable(const uint8_t* cmap, uint32_t length, uint32_t offset) {
  // Eight bytes cover the furthest field read before a format's own size test, the two bytes at 6.
  if (offset > length || 8 > length - offset) return false;
  const uint8_t* p = cmap + offset;
  const uint32_t room = length - offset;
  switch (Be16(p)) {
    case 0:
      return room >= 262;
    case 4: {
      const uint32_t segs = Be16(p + 6) / 2u;
      // Four 2-byte arrays plus 16 fixed bytes: a stored count of 6 means 3 segments and needs 40
      // bytes.
      return Be16(p + 2) <= room && 16 + 8 * segs <= room;
    }
    case 6:
      return Be16(p + 2) <= room && 10 + 2u * Be16(p + 8) <= room;
    case 12:
    case 13: {
      if (room < 16) return false;
      // 64 bits, because 12 times a 32-bit count could wrap and pass the test.
      const uint64_t groups = Be32(p + 12);
      return 16 + 12 * groups <= room;
    }
    default:
      return true;  // the rasteriser ignores other formats
  }
}

}  // namespace

bool CheckFontTables(const uint8_t* data, uint32_t size, const char* name) {
  if (!data || !CheckFontDirectory(data, size)) return Fail(name, "its table directory does not fit the file");
  if (Be32(data) == 0x4F54544F) return Fail(name, "it has no TrueType outlines");
  const Table head = FindTable(data, size, "head"), maxp = FindTable(data, size, "maxp"),
              hhea = FindTable(data, size, "hhea"), hmtx = FindTable(data, size, "hmtx"),
              loca = FindTable(data, size, "loca"), glyf = FindTable(data, size, "glyf"),
              cmap = FindTable(data, size, "cmap");
  if (!head.found || !maxp.found || !hhea.found || !hmtx.found || !loca.found || !glyf.found || !cmap.found) {
    return Fail(name, "a required table is missing");
  }
  // These minimums cover the fixed fields read below, such as the two bytes at 34 in `hhea`.
  if (head.length < 54 || maxp.length < 6 || hhea.length < 36 || cmap.length < 4) {
    return Fail(name, "a table is too short");
  }
  const uint32_t glyphs = Be16(data + maxp.offset + 4);
  const uint32_t longMetrics = Be16(data + hhea.offset + 34);
  const bool longLoca = Be16(data + head.offset + 50) != 0;
  if (glyphs == 0 || longMetrics == 0 || longMetrics > glyphs) return Fail(name, "its glyph counts disagree");
  // Long metrics take 4 bytes and the remaining glyphs 2: 100 glyphs with 90 long ones need 380
  // bytes.
  if (uint64_t(4) * longMetrics + uint64_t(2) * (glyphs - longMetrics) > hmtx.length) {
    return Fail(name, "its horizontal metrics are short");
  }
  const uint32_t step = longLoca ? 4 : 2;
  // One entry more than there are glyphs, because each glyph ends where the next begins.
  if (uint64_t(step) * (glyphs + 1) > loca.length) return Fail(name, "its glyph locations are short");
  uint32_t previous = 0;
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const uint8_t* p = data + loca.offset + step * g;
    const uint32_t at = longLoca ? Be32(p) : uint32_t(Be16(p)) * 2u;
    // Locations may repeat (an empty glyph) but never fall; GlyphOutlineIsSound subtracts
    // neighbours unsigned and would wrap otherwise.
    if (at < previous || at > glyf.length) return Fail(name, "a glyph location lies outside the glyph table");
    previous = at;
  }
  const uint8_t* map = data + cmap.offset;
  const uint32_t subtables = Be16(map + 2);
  if (4 + uint64_t(8) * subtables > cmap.length) return Fail(name, "its character map is short");
  for (uint32_t i = 0; i < subtables; ++i) {
    if (!CheckCmapSubtable(map, cmap.length, Be32(map + 4 + 8 * i + 4))) {
      return Fail(name, "a character map subtable lies outside the map");
    }
  }
  return true;
}

// Walks the outline the way the rasteriser will, counting bytes, so that a
// glyph whose points run past its own data (or a composite that refers to
// itself) is never rasterised.
bool GlyphOutlineIsSound(const CFontObject& font, int32_t glyph, int32_t depth) {
  const stbtt_fontinfo& info = font.info;
  if (glyph < 0 || glyph >= font.glyphCount || depth > 8) return false;
  const uint8_t* d = font.data;
  const uint32_t loca = uint32_t(info.loca), glyf = uint32_t(info.glyf);
  uint32_t g1, g2;
  if (info.indexToLocFormat == 0) {
    g1 = glyf + Be16(d + loca + glyph * 2) * 2u;
    g2 = glyf + Be16(d + loca + glyph * 2 + 2) * 2u;
  } else {
    g1 = glyf + Be32(d + loca + glyph * 4);
    g2 = glyf + Be32(d + loca + glyph * 4 + 4);
  }
  if (g1 == g2) return true;  // no outline
  const uint32_t len = g2 - g1;
  if (len < 10) return false;
  const uint8_t* p = d + g1;
  const int16_t contours = int16_t(Be16(p));
  if (contours > 0) {
    // Offset of the instruction length, after the 10-byte header and the contour ends. With 2
    // contours it is 14, and the last end sits at 12.
    uint64_t at = 10 + 2u * uint32_t(contours);
    if (at + 2 > len) return false;
    const uint32_t points = uint32_t(Be16(p + at - 2)) + 1;
    // Contour ends must rise; the rasteriser finds each contour's start by
    // meeting it in order.
    for (int32_t c = 1; c < contours; ++c) {
      if (Be16(p + 10 + 2 * c) <= Be16(p + 10 + 2 * (c - 1))) return false;
    }
    // A contour that starts on the glyph's last point has no next point,
    // and the rasteriser reads one when that start lies off the curve.
    const bool lastPointStartsContour =
        contours == 1 ? points == 1 : uint32_t(Be16(p + 10 + 2 * (contours - 2))) + 2 == points;
    at += 2 + Be16(p + at);
    uint64_t xBytes = 0, yBytes = 0;
    uint8_t lastFlag = 0;
    for (uint32_t i = 0; i < points;) {
      if (at >= len) return false;
      const uint8_t flag = p[at++];
      uint32_t repeat = 1;
      if (flag & 8) {
        if (at >= len) return false;
        repeat += p[at++];
      }
      // Coordinate sizes follow from the flags: flag 0x0A with repeat byte 3 covers 4 points,
      // adding 4 x bytes and 8 y bytes.
      xBytes += uint64_t(repeat) * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
      yBytes += uint64_t(repeat) * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
      i += repeat;
      if (i >= points) lastFlag = flag;
    }
    // With contour ends 4 and 5 there are 6 points, and point 5 starts its own contour, so it must
    // be on the curve.
    if (lastPointStartsContour && !(lastFlag & 1)) return false;
    return at + xBytes + yBytes <= len;
  }
  if (contours == 0) return true;
  uint32_t at = 10;
  for (;;) {
    if (at + 4 > len) return false;
    const uint16_t flags = Be16(p + at), component = Be16(p + at + 2);
    // Flags and glyph index, then the arguments, then an optional scale: flags 0x29 give 4 + 4 + 2
    // = 10 bytes.
    at += 4 + ((flags & 1) ? 4 : 2);
    at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    if (at > len) return false;
    // A composite that reaches itself again is refused once `depth` passes 8.
    if (!GlyphOutlineIsSound(font, component, depth + 1)) return false;
    if (!(flags & 0x20)) return true;
  }
}

}  // namespace vortan
