// Palette tables, colour ranges, range blends, the conversion of a palette into screen pixels and indexed bitmap rows through it.
#include "render/image/CVidPalette.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Random.h"
#include "render/draw/Video.h"
#include "render/image/CVidBitmap.h"
#include "render/image/ImageEnv.h"

using namespace vidflags;

namespace {

// Turns palettes of blue, green, red entries into screen pixels, applying tone, tint, lighten,
// boost and pulsing effects on the way. Convert chooses by type: the ranged route treats every
// range with its own effect slot and then settles the pair blends, while the plain route folds
// slot 0 into factors shared by the whole table. Both read the screen's colour settings and take a
// new phase at each call, so a pulse moves only when the palette is converted again. Changing a
// range marks the stored blends stale until they are rebuilt. Indexed bitmap rows take the plain
// route through the shared conversion table.
constexpr uint32_t kPureGreen = 0x00FF00;  // as an entry: blue 0, green 255, red 0

// Channels are worked on in the order red, green, blue.
struct Rgb {
  uint64_t c[3];
};

// Colour words hold red in the low byte but entries hold blue there, so reading one with the
// other's helper swaps red and blue.
uint32_t Channel(uint32_t word, int i) { return (word >> (8 * i)) & 0xFF; }  // colour word: red first
Rgb FromWord(uint32_t word) { return {{Channel(word, 0), Channel(word, 1), Channel(word, 2)}}; }

// Entry layout (blue low) to channels and back.
Rgb FromEntry(uint32_t e) { return {{(e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF}}; }
uint32_t ToEntry(const Rgb& v) { return uint32_t(v.c[2]) | uint32_t(v.c[1]) << 8 | uint32_t(v.c[0]) << 16; }

// A triangle wave from 0 up to strength and back: with strength 10, phase 13 gives 20 - 13 = 7.
// Strength must not be 0, since the period is a divisor; Terms calls this only from 2 upwards.
uint32_t Fold(uint32_t t, uint32_t strength) {
  uint32_t period = 2 * strength;
  t %= period;
  return t > strength ? period - t : t;
}

// The factors of one conversion: tint (f, sf, fm), lighten (d, sd), boost (e).
struct Factors {
  // The defaults leave a channel unchanged: factor 1 with shift 0 for tint and lighten, and 8 for
  // boost, which counts in eighths. fm is the value f has for a white tint, the goal LiftedTint
  // moves towards.
  Rgb f{{1, 1, 1}};
  uint32_t sf = 0;
  uint64_t fm = 1;
  Rgb d{{1, 1, 1}};
  uint32_t sd = 0;
  Rgb e{{8, 8, 8}};
};

Factors BaseFactors(uint32_t flags, const CVidImage* image, const vortan::ScreenColors& screen) {
  Factors x;
  const Rgb tint = FromWord(image ? image->m_tintColor : 0xFFFFFF);
  const Rgb global = FromWord(screen.globalColor);
  const bool own = flags & kImageTint, video = flags & kGlobalTint;
  for (int i = 0; i < 3; ++i) {
    if (own && video) x.f.c[i] = tint.c[i] * global.c[i];
    else if (own) x.f.c[i] = tint.c[i];
    else if (video) x.f.c[i] = global.c[i];
  }
  // The shift matches the number of factors multiplied: two tints reach 255 * 255 = 65025 and need
  // 16 bits, one needs 8. Shifting divides by 256 rather than 255, so white under one white tint
  // comes out as 254.
  if (own && video) x.sf = 16, x.fm = 65025;
  else if (own || video) x.sf = 8, x.fm = 255;

  const uint64_t b = screen.brightness;
  const Rgb lighten = FromWord(image ? image->m_lightenColor : 0);
  if (!(flags & kLighten)) {
    if (b) x.d = {{255 - b, 255 - b, 255 - b}}, x.sd = 8;
  } else {
    // Lightening scales the distance to 255, so the image's colour and the screen brightness
    // combine by multiplying what each leaves of that distance.
    for (int i = 0; i < 3; ++i) x.d.c[i] = b ? (255 - lighten.c[i]) * (255 - b) : 255 - lighten.c[i];
    x.sd = b ? 16 : 8;
  }

  const uint64_t k = screen.contrast;
  const Rgb boost = FromWord(image ? image->m_boostColor : 0x080808);
  for (int i = 0; i < 3; ++i) {
    // Contrast adds eighths: contrast 4 gives 12/8, or 1.5 times. With kBoost the default boost
    // colour of 8 already gives 16/8, a doubling.
    if (!(flags & kBoost)) x.e.c[i] = k ? k + 8 : 8;
    else x.e.c[i] = boost.c[i] + 8 + k;
  }
  return x;
}

// Grey and sepia modes, on channels.
void Tone(Rgb& v, uint32_t flags) {
  if (flags & kGrey) {
    // The sum is divided by 4, not 3, so white becomes grey 191. With both flags set, sepia works
    // on the grey result and darkens it again.
    uint64_t g = (v.c[0] + v.c[1] + v.c[2]) >> 2;
    v = {{g, g, g}};
  }
  if (flags & kSepia) {
    uint64_t i = (v.c[0] + v.c[1] + v.c[2]) >> 2;
    v = {{std::min<uint64_t>(i + 21, 255), i, i - std::min<uint64_t>(i, 32)}};
  }
}

// Tint, lighten and boost factors, in that order.
void Finish(Rgb& v, const Rgb& f, const Factors& x) {
  for (int i = 0; i < 3; ++i) {
    // The clamp comes before the subtraction because the channels are unsigned and 255 - c would
    // wrap. Example: 100 with tint 128 (shift 8) gives 50, lighten 204 (shift 8) raises it to 92,
    // and boost 12 makes it 138.
    uint64_t c = v.c[i] * f.c[i] >> x.sf;
    c = 255 - ((255 - std::min<uint64_t>(c, 255)) * x.d.c[i] >> x.sd);
    v.c[i] = std::min<uint64_t>(255, c * x.e.c[i] >> 3);
  }
}

// The effect terms of one slot at this phase.
struct SlotTerms {
  bool mult = false, screen = false, boost = false;
  Rgb m{}, n{}, g{};
  uint32_t t1 = 0, s1 = 0, t2 = 0, s2 = 0;
};

SlotTerms Terms(const CVidImage* image, int slot, uint32_t phase) {
  SlotTerms x;
  if (!image) return x;
  const CVidEffect& em = image->m_effects[CVidImage::kMultiply][slot];
  const CVidEffect& es = image->m_effects[CVidImage::kScreen][slot];
  const CVidEffect& eb = image->m_effects[CVidImage::kBoost][slot];
  // A slot takes part only while it holds a colour. Strength below 2 applies the colour steadily;
  // a pulsing multiply swings between 255 and the colour, so colour 55 at half swing gives 155.
  if (em.value) {
    x.mult = true;
    Rgb k = FromWord(*em.value);
    uint32_t s = em.strength;
    for (int i = 0; i < 3; ++i) x.m.c[i] = s < 2 ? k.c[i] : 255 - (255 - k.c[i]) * Fold(phase, s) / s;
  }
  if (es.value) {
    x.screen = true;
    Rgb k = FromWord(*es.value);
    uint32_t s = es.strength, t = s < 2 ? s : Fold(phase, s);
    for (int i = 0; i < 3; ++i) x.n.c[i] = s < 2 ? 255 - k.c[i] : 255 - k.c[i] * t / s;
    x.t1 = t, x.s1 = s;
  }
  if (eb.value) {
    x.boost = true;
    Rgb k = FromWord(*eb.value);
    uint32_t s = eb.strength, t = s < 2 ? s : Fold(phase, s);
    // The pulsing term includes the neutral 8, so it rests at no boost when t is 0; the steady
    // term is the bare colour.
    for (int i = 0; i < 3; ++i) x.g.c[i] = s < 2 ? k.c[i] : k.c[i] * t / s + 8;
    x.t2 = t, x.s2 = s;
  }
  return x;
}

// The tint a flagged range shows while its effect pulses.
Rgb LiftedTint(const CVidImage* image, int range, const SlotTerms& terms, const Factors& x) {
  // The lift needs the range's flag and a screen or boost effect with a nonzero t; multiply alone
  // never lifts. The larger t decides, and the tint moves t/s of the way to white: 55 at 5/10
  // becomes 155.
  if (!image || !(image->m_rangeMask & CVidImage::kRangeMasks[range]) || (terms.t1 == 0 && terms.t2 == 0)) return x.f;
  uint32_t t = terms.t1, s = terms.s1;
  if (terms.t2 > terms.t1 && terms.s2 != 0) t = terms.t2, s = terms.s2;
  if (s == 0) return x.f;
  Rgb f;
  for (int i = 0; i < 3; ++i) f.c[i] = x.f.c[i] + (x.fm - x.f.c[i]) * t / s;
  return f;
}

uint32_t Screen(const vortan::ScreenColors& s, const Rgb& v) {
  return vortan::ToScreen(s, uint32_t(v.c[0]), uint32_t(v.c[1]), uint32_t(v.c[2]));
}

}  // namespace

CVidPalette::CVidPalette(uint16_t type) { SetType(type); }

CVidPalette::~CVidPalette() { FreeOwned(); }

// Only an owned table is deleted, but the pointer is dropped either way. m_count stays as it was,
// so readers must test m_entries too.
void CVidPalette::FreeOwned() {
  if (m_owns && m_entries) delete[] m_entries;
  m_entries = nullptr;
  m_owns = 0;
}

void CVidPalette::SetType(uint16_t type) {
  m_type = type;
  m_blendReady = 0;
  // The old table goes before the new one is made, so even setting type 1 again discards its
  // colours. The new table is all zero except for the pure green key in entry 0.
  FreeOwned();
  if (type == 1) {
    m_count = 256;
    m_entries = new uint8_t[256 * 4]();
    m_owns = 1;
    const uint32_t green = kPureGreen;
    std::memcpy(m_entries, &green, 4);
  } else {
    m_count = -1;
  }
}

void CVidPalette::SetEntries(uint8_t* entries, int32_t count, uint16_t type) {
  // An owned table is freed before another replaces it; passing the owned table itself keeps it
  // alive and still owned.
  if (m_owns && m_entries && m_entries != entries) FreeOwned();
  m_entries = entries;
  m_count = entries ? count : -1;
  m_type = type;
}

void CVidPalette::CopyFrom(const CVidPalette& other) {
  // Copying onto itself must stop here, or FreeOwned would delete the very table to be shared. The
  // source must keep its table alive while this palette uses it.
  if (&other == this) return;
  FreeOwned();
  m_entries = other.m_entries;
  m_count = other.m_count;
  m_type = other.m_type;
  m_blendReady = other.m_blendReady;
  std::memcpy(m_rangeColors, other.m_rangeColors, sizeof m_rangeColors);
}

uint32_t CVidPalette::GetEntry(int32_t index) const {
  if (!m_entries || index < 0 || index >= m_count) return 0;
  uint32_t e;
  std::memcpy(&e, m_entries + size_t(index) * 4, 4);
  return e;
}

uint32_t CVidPalette::SetEntry(uint16_t index, uint32_t color) {
  if (!m_entries || index >= m_count) return 0;
  uint32_t old = GetEntry(index);
  uint8_t* p = m_entries + size_t(index) * 4;
  p[0] = uint8_t(color >> 16);
  p[1] = uint8_t(color >> 8);
  p[2] = uint8_t(color);
  return old;
}

void CVidPalette::SetRange(uint16_t range, uint16_t colorNumber, CVidBitmap& gradient) {
  // The count check covers the last range entry, 4 + 12 * 6 + 11 = 87.
  if (range >= kRangeCount || m_type != 1 || !m_entries || m_count < kFirstBlendEntry) return;
  m_rangeColors[range] = uint8_t(colorNumber);
  for (int k = 0; k < kRangeShades; ++k) {
    uint32_t pixel = 0;
    if (!gradient.GetPixelColor(pixel, k, colorNumber)) continue;
    std::memcpy(m_entries + size_t(kFirstRangeEntry + kRangeShades * range + k) * 4, &pixel, 4);
  }
  // The stored blends were mixed from the old shades, so conversion must not reuse them.
  m_blendReady = 0;
}

namespace {
// Writes the 21 pair blends of the ranges held in `e` (256 entries).
void Blends(uint32_t* e) {
  // Each pair mixes shades 2 to 9 of both ranges, 21 * 8 = 168 entries that fill 88 to 255
  // exactly. The first averages entries 6 and 18 into 88, the last 73 and 85 into 255. The fourth
  // byte becomes 0.
  int at = CVidPalette::kFirstBlendEntry;
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b)
      for (int k = 0; k < 8; ++k) {
        uint32_t x = e[4 + 12 * a + 2 + k], y = e[4 + 12 * b + 2 + k], v = 0;
        for (int s = 0; s < 24; s += 8) v |= ((((x >> s) & 0xFF) + ((y >> s) & 0xFF)) >> 1) << s;
        e[at++] = v;
      }
}
}  // namespace

void CVidPalette::BuildBlendEntries() {
  if (m_type != 1 || !m_entries || m_count < 256) return;
  uint32_t e[256];
  std::memcpy(e, m_entries, sizeof e);
  Blends(e);
  std::memcpy(m_entries, e, sizeof e);
  m_blendReady = 1;
}

uint32_t CVidPalette::RefreshPhase() {
  // The offset is drawn once and kept, so palettes pulse out of step with each other while each
  // runs smoothly. A drawn 0 counts as unset and is drawn again next time.
  if (m_randomPhase == 0) m_randomPhase = (uint32_t(vortan::Rand15() & 0x7FFF) * 32767u) >> 15;
  m_phaseTime = vortan::ImageTickCount() + m_randomPhase;
  return m_phaseTime;
}

int32_t CVidPalette::GetKeyEntryCount(uint32_t flags) const {
  if (flags & kGreenKeyOnly) return (GetEntry(0) & 0xFFFFFF) == kPureGreen ? 1 : 0;
  if (flags & kNoKeys) return 0;
  // Without either flag entry 0 is a key whatever its colour, and entry 1 joins it only if all
  // four bytes are 0.
  return GetEntry(1) == 0 ? 2 : 1;
}

void CVidPalette::Convert(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha) {
  if (!out) return;
  if (m_type == 1) ConvertRanged(out, flags, image, alpha);
  else if (m_type == 0) ConvertPlain(out, flags, image, alpha);
}

void CVidPalette::ConvertRanged(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha) {
  if (!m_entries || m_count < 256) return;
  const uint32_t phase = RefreshPhase();
  const vortan::ScreenColors screen = vortan::CurrentScreenColors();
  const uint32_t alphaBase = (flags & kCallerAlpha) ? uint32_t(alpha) << 24 : 0xFF000000u;
  const Factors x = BaseFactors(flags, image, screen);

  uint32_t scratch[256];
  // All work happens on a copy, so effects never build up in the stored palette from one
  // conversion to the next.
  std::memcpy(scratch, m_entries, sizeof scratch);
  const uint32_t black = vortan::BrightnessContrast(0, screen.brightness, screen.contrast);
  const Rgb blackRgb = FromWord(black);
  out[0] = Screen(screen, FromEntry(scratch[0])) | ((flags & kTransparentKey) ? 0 : alphaBase);
  out[1] = Screen(screen, blackRgb) | alphaBase;
  out[2] = Screen(screen, FromEntry(scratch[2])) | alphaBase;
  out[3] = Screen(screen, FromEntry(scratch[3])) | alphaBase;

  for (int r = 0; r < kRangeCount; ++r) {
    // Adding 1, 2, 4 up to 64 to the phase shifts the ranges' pulses against each other.
    const SlotTerms t = Terms(image, r, (1u << r) + phase);
    const Rgb f = LiftedTint(image, r, t, x);
    for (int k = 0; k < kRangeShades; ++k) {
      const int i = kFirstRangeEntry + kRangeShades * r + k;
      Rgb v = FromEntry(scratch[i]);
      Tone(v, flags);
      for (int c = 0; c < 3; ++c) {
        if (t.mult) v.c[c] = v.c[c] * t.m.c[c] >> 8;
        if (t.screen) v.c[c] = 255 - ((255 - v.c[c]) * t.n.c[c] >> 8);
        if (t.boost) v.c[c] = std::min<uint64_t>(255, v.c[c] * t.g.c[c] >> 3);
      }
      Finish(v, f, x);
      scratch[i] = ToEntry(v);
    }
  }

  // Any flag in kColorEffects forces new blends from the converted shades, so that they follow the
  // colour change; so do stale stored blends.
  if (!(flags & kColorEffects) && m_blendReady)
    std::memcpy(scratch + kFirstBlendEntry, m_entries + kFirstBlendEntry * 4, (256 - kFirstBlendEntry) * 4);
  else
    Blends(scratch);

  for (int i = kFirstRangeEntry; i < 256; ++i) {
    Rgb v = FromEntry(scratch[i]);
    // A converted shade that lands on pure green is moved to 254, so it cannot be mistaken for the
    // key colour.
    if (v.c[0] == 0 && v.c[1] == 255 && v.c[2] == 0) v.c[1] = 254;
    out[i] = Screen(screen, v) | alphaBase;
  }
  // Entry 1 gets about half the caller's alpha whatever the flags say: 255 gives 128, 100 gives
  // 50.
  out[1] = (out[1] & 0x00FFFFFF) | ((uint32_t(alpha) * 128 / 255) << 24);
}

void CVidPalette::ConvertPlain(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha) {
  if (!m_entries || m_count <= 0) return;
  const int32_t count = std::min<int32_t>(m_count, 256);
  const uint32_t phase = RefreshPhase();
  const vortan::ScreenColors screen = vortan::CurrentScreenColors();
  const uint32_t alphaBase = (flags & kCallerAlpha) ? uint32_t(alpha) << 24 : 0xFF000000u;
  Factors x = BaseFactors(flags, image, screen);

  const SlotTerms t = Terms(image, 0, phase);
  // Slot 0 covers the whole table, so its terms are multiplied into the factors once instead of
  // being applied per entry. Each extra factor adds 8 to its shift, and fm grows by 255 to stay
  // the white value of f.
  if (t.mult) {
    for (int c = 0; c < 3; ++c) x.f.c[c] *= t.m.c[c];
    x.sf += 8;
    x.fm *= 255;
  }
  if (t.screen) {
    for (int c = 0; c < 3; ++c) x.d.c[c] *= t.n.c[c];
    x.sd += 8;
  }
  if (t.boost) {
    // The boost term of a pulsing effect carries 8 for its own use; the
    // folded factor already holds its 8.
    const CVidEffect& eb = image->m_effects[CVidImage::kBoost][0];
    for (int c = 0; c < 3; ++c) x.e.c[c] += eb.strength < 2 ? t.g.c[c] : t.g.c[c] - 8;
  }
  // This must follow the multiply step, because f and fm have to be on the same scale.
  const Rgb f = LiftedTint(image, 0, t, x);

  // GetEntry answers 0 outside the table, so a one-entry palette can report two keys; the cap
  // keeps the count within the table.
  const int32_t keys = std::min(GetKeyEntryCount(flags), count);
  const uint32_t black = vortan::BrightnessContrast(0, screen.brightness, screen.contrast);
  for (int i = 0; i < count; ++i) {
    const uint32_t e = GetEntry(i);
    if (i < keys) {
      // Keys skip tone, tint and effects: entry 0 keeps its colour and entry 1 becomes black
      // adjusted for brightness and contrast.
      out[i] = (i == 0 ? Screen(screen, FromEntry(e)) : Screen(screen, FromWord(black))) | 0xFF000000u;
      continue;
    }
    Rgb v = FromEntry(e);
    Tone(v, flags);
    Finish(v, f, x);
    const uint32_t own = e >> 24;
    // A fourth byte from 1 to 254 is the entry's own alpha and beats the caller's; 0 and 255 both
    // mean that the common alpha applies.
    out[i] = Screen(screen, v) | ((own != 0 && own != 255) ? own << 24 : alphaBase);
  }
  if ((flags & kTransparentKey) && (GetEntry(0) & 0xFFFFFF) == kPureGreen) out[0] &= 0x00FFFFFF;
  // Runs last to override the alpha set above: 127 by default, or with a caller alpha of 200, 200
  // * 128 / 255 = 100.
  if ((flags & kHalfShadow) && count > 1)
    out[1] = (out[1] & 0x00FFFFFF) | (((flags & kCallerAlpha) ? uint32_t(alpha) * 128 / 255 : 0x7Fu) << 24);
}

void CVidImage::SetEffect(uint16_t kind, uint16_t slot, uint32_t color, uint8_t strength) {
  if (slot >= 7) return;
  // Kinds 1 and 3 share one table, so setting either replaces the other's effect in that slot.
  int table = kind == 0 ? kMultiply : (kind == 1 || kind == 3) ? kScreen : kind == 2 ? kBoost : -1;
  if (table < 0) return;
  m_effects[table][slot].value = color;
  m_effects[table][slot].strength = strength;
}

void CVidImage::ClearSlot(uint16_t slot) {
  if (slot >= 7) return;
  // Dropping the colour is enough to stop the effect, as Terms ignores the strength of an empty
  // slot.
  for (auto& kind : m_effects) kind[slot].value.reset();
}

void CVidImage::ClearAllSlotZero() {
  for (auto& kind : m_effects) {
    kind[0].value.reset();
    kind[0].strength = 0;
  }
}

void CVidImage::SetRangeFlag(uint16_t range) {
  // The flag only lets the tint lift during a pulse; the range's effects run without it.
  if (range < 7) m_rangeMask |= kRangeMasks[range];
}
void CVidImage::ClearRangeFlag(uint16_t range) {
  if (range < 7) m_rangeMask &= uint8_t(~kRangeMasks[range]);
}

bool ConvertIndexedToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding,
                            uint32_t flags, const uint8_t* palette) {
  if (!dst || !src || !palette || size.x < 0 || size.y < 0 || padding < 0) return false;
  // The palette goes through the image layer's conversion like any other,
  // so the grey, sepia, tint and brightness flags act on it; no entry is a
  // key colour here and every entry is opaque.
  CVidPalette converted;
  // The cast is harmless to the caller's table: conversion only reads it, and the local palette
  // never owns it, so its destructor does not free it.
  converted.SetEntries(const_cast<uint8_t*>(palette), 256, 0);
  converted.Convert(g_colorConversion, flags | vidflags::kNoKeys, nullptr, 255);
  for (int32_t y = 0; y < size.y; ++y) {
    // Forcing alpha here matters because an entry's fourth byte, if between 1 and 254, was
    // converted into its alpha.
    for (int32_t x = 0; x < size.x; ++x) dst[x] = g_colorConversion[*src++] | 0xFF000000u;
    src += padding;
    // Pitch is in bytes and dst counts 4-byte pixels; stepping back puts each following source row
    // one row higher.
    dst -= pitch / 4;
  }
  return true;
}
