// Palettes with colour ranges and their conversion to the screen format; the colour part shared by every image object, and indexed bitmap rows converted through it.
#pragma once

#include <cstdint>
#include <optional>

#include "framework/core/Geometry.h"

class CVidBitmap;
class CVidImage;

// Draw-flag bits that the palette conversion reads.
namespace vidflags {
inline constexpr uint32_t kTransparentKey = 0x1;
inline constexpr uint32_t kCallerAlpha = 0x2;
inline constexpr uint32_t kHalfShadow = 0x4;
inline constexpr uint32_t kBlendInvert = 0x8;
inline constexpr uint32_t kMirrorX = 0x10;
inline constexpr uint32_t kMirrorY = 0x20;
inline constexpr uint32_t kDecodeOnly = 0x40;
inline constexpr uint32_t kWriteTransparent = 0x100;
inline constexpr uint32_t kBlendMultiply = 0x200;
inline constexpr uint32_t kBorder = 0x4000;
inline constexpr uint32_t kStretch = 0x8000;
inline constexpr uint32_t kGlobalTint = 0x10000;
inline constexpr uint32_t kImageTint = 0x20000;
inline constexpr uint32_t kLighten = 0x40000;
inline constexpr uint32_t kGrey = 0x80000;
inline constexpr uint32_t kBoost = 0x200000;
inline constexpr uint32_t kGreenKeyOnly = 0x400000;
inline constexpr uint32_t kNoKeys = 0x800000;
inline constexpr uint32_t kKeepColor = 0x1000000;
inline constexpr uint32_t kSepia = 0x2000000;
inline constexpr uint32_t kKeepTileAlpha = 0x4000000;
inline constexpr uint32_t kNearest = 0x8000000;
inline constexpr uint32_t kColorEffects = 0x0FFF0000;
}  // namespace vidflags

// The colour table of one image object: either a view of 256 colours owned
// by a resource (type 0), or an own 256-entry palette (type 1) whose entries
// 4 to 87 are seven ranges of 12 shades taken from the gradient bitmap and
// whose entries 88 to 255 are the blends of every pair of ranges. Entries
// are stored as bytes blue, green, red and a fourth byte, as in the files;
// they are read and written bytewise, since a resource's table may sit at
// any offset of its file.
class CVidPalette {
 public:
  static constexpr int32_t kRangeCount = 7;
  static constexpr int32_t kRangeShades = 12;
  static constexpr int32_t kFirstRangeEntry = 4;
  static constexpr int32_t kFirstBlendEntry = 88;

  explicit CVidPalette(uint16_t type = 0);
  ~CVidPalette();
  CVidPalette(const CVidPalette&) = delete;
  CVidPalette& operator=(const CVidPalette&) = delete;

  void SetType(uint16_t type);
  // Points at a table owned elsewhere; the ownership mark is untouched.
  void SetEntries(uint8_t* entries, int32_t count, uint16_t type);
  // Shares the other palette's table (never owning it) and range colours.
  void CopyFrom(const CVidPalette& other);
  // Writes red, green and blue of a colour word (red in the low byte) into
  // entry `index`, keeping its fourth byte; answers the old entry. An index
  // outside the table is ignored (answer 0).
  uint32_t SetEntry(uint16_t index, uint32_t color);
  // Entry `index` as blue | green << 8 | red << 16 | fourth << 24; 0 outside.
  uint32_t GetEntry(int32_t index) const;
  // Fills range r with the 12 shades of the gradient's row `colorNumber`.
  // Ranges past 6 and palettes without ranges are ignored; a gradient that
  // cannot be read leaves the shades as they were.
  void SetRange(uint16_t range, uint16_t colorNumber, CVidBitmap& gradient);
  void BuildBlendEntries();
  uint32_t RefreshPhase();
  int32_t GetKeyEntryCount(uint32_t flags) const;
  // Converts into `out` (256 screen pixels). `image` may be null.
  void Convert(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha);

  uint32_t m_phaseTime = 0;
  uint32_t m_randomPhase = 0;
  uint8_t* m_entries = nullptr;
  int32_t m_count = -1;
  uint16_t m_type = 0;
  uint8_t m_owns = 0;
  uint32_t m_blendReady = 0;
  uint8_t m_rangeColors[kRangeCount] = {};

 private:
  void FreeOwned();
  void ConvertRanged(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha);
  void ConvertPlain(uint32_t* out, uint32_t flags, const CVidImage* image, uint8_t alpha);
};

// One colour-effect slot: a colour word and a strength (>= 2 pulses).
struct CVidEffect {
  std::optional<uint32_t> value;
  uint8_t strength = 0;
};

// The colour part every image object begins with: its palette, the tint,
// lighten and boost colours, and the per-range effects of three kinds
// (multiply, screen, boost). Slot r belongs to range r; without ranges
// slot 0 acts on the whole image.
class CVidImage {
 public:
  enum EffectKind : uint16_t { kMultiply = 0, kScreen = 1, kBoost = 2 };
  static constexpr uint8_t kRangeMasks[7] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

  CVidImage() = default;
  CVidImage(const CVidImage&) = delete;
  CVidImage& operator=(const CVidImage&) = delete;

  uint32_t GetTintColor() const { return m_tintColor; }
  // Kinds 0 (multiply), 1 and 3 (screen), 2 (boost); other kinds and slots
  // past 6 are ignored.
  void SetEffect(uint16_t kind, uint16_t slot, uint32_t color, uint8_t strength);
  void ClearSlot(uint16_t slot);
  void ClearAllSlotZero();
  void SetRangeFlag(uint16_t range);
  void ClearRangeFlag(uint16_t range);

  CVidPalette m_palette;
  uint32_t m_tintColor = 0xFFFFFF;
  uint32_t m_lightenColor = 0;
  uint32_t m_boostColor = 0x080808;
  CVidEffect m_effects[3][7];
  uint8_t m_rangeMask = 0;
};

// Indexed bitmap rows, bottom-up (`dst` is the last row; `size` holds the
// width in x and the height in y; `padding` bytes end each source row).
// `palette` is 256 entries of blue, green, red, unused bytes; it fills the
// shared table with alpha 255 before the indices are converted.
bool ConvertIndexedToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding,
                            uint32_t flags, const uint8_t* palette);
