// CColorEffectList and CColorRangeList: a creature's colour effects and colour ranges as flat records for the wire.
#pragma once

#include <cstdint>
#include <vector>

class CGameSprite;

// One colour effect of a creature's animation: 12 bytes on the wire (kind,
// range, two bytes carried as they are, colour, strength).
struct CColorEffect {
  static constexpr uint32_t kSize = 12;
  uint8_t kind = 0xFF;
  uint8_t range = 0;
  uint8_t spare[2] = {};
  uint32_t color = 0;
  int32_t strength = 1;
};

// One colour range set over the creature's base colours: 2 bytes.
struct CColorRange {
  static constexpr uint32_t kSize = 2;
  uint8_t range = 0;
  uint8_t color = 0;
};

// The creature's colour effects. A flat part of a payload holds count x 12
// bytes; a remainder is ignored.
class CColorEffectList {
 public:
  CColorEffectList() = default;
  CColorEffectList(const CColorEffectList& other) { *this = other; }
  CColorEffectList& operator=(const CColorEffectList& other);
  // The records in list order; empty when the list is.
  std::vector<uint8_t> Flatten() const;
  // Appends size / 12 records.
  void Rebuild(const uint8_t* data, uint32_t size);
  // Clears the animation's colour effects, then gives it each record.
  void ApplyTo(CGameSprite& creature) const;
  std::vector<CColorEffect> m_records;
};

// The creature's colour ranges over its seven base colours.
class CColorRangeList {
 public:
  CColorRangeList() = default;
  CColorRangeList(const CColorRangeList& other) { *this = other; }
  CColorRangeList& operator=(const CColorRangeList& other);
  std::vector<uint8_t> Flatten() const;
  // Appends size / 2 records (none below 2 bytes).
  void Rebuild(const uint8_t* data, uint32_t size);
  // Sets ranges 0..6 from the base colours, then each record over them.
  void ApplyTo(CGameSprite& creature) const;
  std::vector<CColorRange> m_records;
};
