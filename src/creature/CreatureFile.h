// The creature file image (type 1009, "CRE V1.0"): its records, the checked reader and the canonical writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CString.h"

// The creature file header's bytes 0x008..0x26F, kept as they stand so that
// fields no one names yet go back to the file unchanged. The accessors take
// the field's offset in the image (0x008 and up), so a table of offsets
// reads the same as the file layout.
struct CCreatureFileHeader {
  static constexpr size_t kImageOffset = 0x008;
  static constexpr size_t kSize = 616;

  // Field offsets in the image.
  enum Field : uint16_t {
    kLongName = 0x008,
    kShortName = 0x00C,
    kFlags = 0x010,
    kXPValue = 0x014,
    kXP = 0x018,
    kGold = 0x01C,
    kState = 0x020,
    kHitPoints = 0x024,
    kMaxHitPoints = 0x026,
    kAnimationID = 0x028,
    kColors = 0x02C,
    kEffectFormat = 0x033,
    kPortraitSmall = 0x034,
    kPortraitLarge = 0x03C,
    kArmorClassNatural = 0x046,
    kArmorClass = 0x048,
    kTHAC0 = 0x052,
    kAttacks = 0x053,
    kSaves = 0x054,  // five bytes
    kStrengthened = 0x07D,
    kSoundSet = 0x0A4,  // 100 strrefs
    kLevels = 0x234,    // three bytes
    kMorale = 0x23F,
    kKit = 0x244,
    kScripts = 0x248,  // five 8-byte names: override, class, race, general, default
  };

  uint8_t m_bytes[kSize] = {};

  uint8_t U8(size_t field) const { return m_bytes[field - kImageOffset]; }
  uint16_t U16(size_t field) const;
  uint32_t U32(size_t field) const;
  void SetU8(size_t field, uint8_t v) { m_bytes[field - kImageOffset] = v; }
  void SetU16(size_t field, uint16_t v);
  void SetU32(size_t field, uint32_t v);
  // An 8-byte resource name field, upper-cased, at most 8 characters.
  CString ResRef(size_t field) const;
};
static_assert(sizeof(CCreatureFileHeader) == 616);

// A known spell (12 bytes): name, level counted from 0, type 0 priest, 1 wizard, 2 innate.
struct CCreatureFileKnownSpell {
  static constexpr size_t kSize = 12;
  uint8_t m_spell[8] = {};
  uint16_t m_level = 0;
  uint16_t m_type = 0;
};

// A memorised spell (12 bytes); flag bit 0 = still available, bit 1 = shown but not usable.
struct CCreatureFileMemorizedSpell {
  static constexpr size_t kSize = 12;
  uint8_t m_spell[8] = {};
  uint32_t m_flags = 0;
};

// A memorisation record (16 bytes): how many spells a level holds and where its memorised entries are.
struct CCreatureFileMemorizedSpellLevel {
  static constexpr size_t kSize = 16;
  uint16_t m_level = 0;
  uint16_t m_count = 0;
  uint16_t m_countEffective = 0;
  uint16_t m_type = 0;
  uint32_t m_first = 0;
  uint32_t m_memorizedCount = 0;
  // Not part of the record: its memorised spells, gathered by the reader
  // from the section and written back in record order.
  std::vector<CCreatureFileMemorizedSpell> m_spells;
};

// The item slot table (80 bytes): words 0..37 index the item section
// (0xFFFF empty), word 38 the selected weapon, word 39 its ability.
struct CCreatureFileItemSlots {
  static constexpr size_t kSize = 80;
  static constexpr uint16_t kEmpty = 0xFFFF;
  static constexpr uint16_t kFist = 1000;
  uint16_t m_words[40] = {};
};

// An item of the item section (20 bytes).
struct CCreatureFileItem {
  static constexpr size_t kSize = 20;
  uint8_t m_item[8] = {};
  uint16_t m_wear = 0;
  uint16_t m_usage[3] = {};
  uint32_t m_flags = 0;
};

// One creature image, read into its parts. Effects stay opaque bytes of
// their format (264-byte images, or 48-byte records when m_effectFormat48).
struct CCreatureFile {
  static constexpr size_t kHeaderSize = 0x2D4;
  static constexpr size_t kEffectImageSize = 264;
  static constexpr size_t kEffectRecordSize = 48;

  CCreatureFileHeader m_header;
  // 0x270..0x27F: EA, General, Race, Class, Specific, Gender, five
  // identifiers, Alignment and the instance identifier.
  uint8_t m_identity[16] = {};
  uint8_t m_scriptName[32] = {};
  uint8_t m_dialog[8] = {};
  std::vector<CCreatureFileKnownSpell> m_knownSpells;
  std::vector<CCreatureFileMemorizedSpellLevel> m_memorization;
  CCreatureFileItemSlots m_slots;
  std::vector<CCreatureFileItem> m_items;
  bool m_effectFormat48 = false;
  uint32_t m_effectCount = 0;
  std::vector<uint8_t> m_effects;

  // The slot table an empty creature writes: every slot empty, the fist selected.
  void ResetSlots();
};

namespace vortan {

// Reads an image. An image shorter than the 724-byte header gives an empty
// creature file (zero header, no sections) and false with a logged error.
// A section whose offset or size does not fit the image is dropped whole,
// logged with `resource` named; the rest of the image is still read. Known
// spells and memorisation records of another type or of a level outside
// 0..6 (priest), 0..8 (wizard) or 0 (innate) are skipped, and so are
// memorised-spell indices outside their section.
bool ReadCreatureFile(std::span<const uint8_t> image, const char* resource, CCreatureFile& out);

// Writes the image in canonical order: known spells at 0x2D4 (priest levels
// 0..6, wizard 0..8, innate, each in list order), memorisation records in
// the same order, memorised spells, slot table, items, effects. Offsets and counts
// of empty sections stay 0; the slot table's offset is always written.
// Memorisation records get their first index and count from the running
// total, so the memorised section is written in record order.
std::vector<uint8_t> WriteCreatureFile(const CCreatureFile& file);

// The strengthening mode's raising and lowering of the header fields.
void StrengthenHeader(CCreatureFileHeader& header, uint8_t ea, bool experience, bool gold);
void WeakenHeader(CCreatureFileHeader& header, uint8_t ea, bool experience, bool gold);
// Whether the mode counts as off for this creature whatever the game's flag.
bool StrengtheningExempt(const CCreatureFileHeader& header, uint8_t ea);

}  // namespace vortan
