// Checked access to the resident bytes of item and spell resources.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

class CResource;

namespace vortan::detail {

inline constexpr uint32_t kItmSplHeaderSize = 0x72;
inline constexpr uint32_t kItemAbilitySize = 56;
inline constexpr uint32_t kSpellAbilitySize = 40;
inline constexpr uint32_t kEffectRecordSize = 48;

// A resident item or spell image whose header, ability table and every
// effect record that a count names lie inside it.
struct RecordImage {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t abilitySize = 0;

  explicit operator bool() const { return data != nullptr; }
  uint8_t U8(uint32_t offset) const;
  uint16_t U16(uint32_t offset) const;
  uint32_t U32(uint32_t offset) const;
  CResRef Name(uint32_t offset) const;
  uint16_t AbilityCount() const { return U16(0x68); }
  // Ability i, or null outside 0..count-1.
  const uint8_t* Ability(int32_t i) const;
  // Effect record k of the effect table (checked by the image test).
  const uint8_t* Effect(uint32_t k) const;
};

// Makes the resource resident and answers its image, or an empty image when
// it is missing, does not parse, is shorter than its header, or has tables
// that run past its end: such a file behaves as a missing resource.
RecordImage DemandRecordImage(CResource* resource, uint32_t abilitySize);

inline uint16_t AbilityU16(const uint8_t* a, uint32_t offset) { return uint16_t(a[offset] | (a[offset + 1] << 8)); }
inline uint32_t AbilityU32(const uint8_t* a, uint32_t offset) {
  return uint32_t(a[offset]) | (uint32_t(a[offset + 1]) << 8) | (uint32_t(a[offset + 2]) << 16) |
         (uint32_t(a[offset + 3]) << 24);
}

}  // namespace vortan::detail
