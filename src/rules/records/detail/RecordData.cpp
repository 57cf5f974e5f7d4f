// The table checks of item and spell images.
#include "rules/records/detail/RecordData.h"

#include <algorithm>

#include "framework/core/ByteReader.h"
#include "framework/resources/CResource.h"

namespace vortan::detail {

// Reads item and spell images with offsets checked against the image size, so a bad one gives zero
// or null instead of a stray read. DemandRecordImage checks the tables as a whole before it hands
// out an image; the accessors still check the range of what they return.
uint8_t RecordImage::U8(uint32_t offset) const { return offset < size ? data[offset] : 0; }

uint16_t RecordImage::U16(uint32_t offset) const {
  ByteReader r(data, size);
  uint16_t v = 0;
  if (r.seek(offset)) r.u16le(v);
  return r.ok() ? v : 0;
}

uint32_t RecordImage::U32(uint32_t offset) const {
  ByteReader r(data, size);
  uint32_t v = 0;
  if (r.seek(offset)) r.u32le(v);
  return r.ok() ? v : 0;
}

CResRef RecordImage::Name(uint32_t offset) const {
  uint8_t field[CResRef::kSize] = {};
  if (RangeInside(offset, sizeof field, size)) std::copy(data + offset, data + offset + sizeof field, field);
  return CResRef(field);
}

const uint8_t* RecordImage::Ability(int32_t i) const {
  if (i < 0 || uint32_t(i) >= AbilityCount()) return nullptr;
  // Offset and product are taken in 64 bits, since a 32-bit sum could wrap round to a place inside
  // the image.
  uint64_t off = uint64_t(U32(0x64)) + uint64_t(i) * abilitySize;
  return RangeInside(off, abilitySize, size) ? data + off : nullptr;
}

const uint8_t* RecordImage::Effect(uint32_t k) const {
  uint64_t off = uint64_t(U32(0x6A)) + uint64_t(k) * kEffectRecordSize;
  return RangeInside(off, kEffectRecordSize, size) ? data + off : nullptr;
}

RecordImage DemandRecordImage(CResource* resource, uint32_t abilitySize) {
  RecordImage image;
  if (!resource) return image;
  uint8_t* data = resource->GetData();
  uint32_t size = resource->m_size;
  if (!data || size < kItmSplHeaderSize) return image;
  RecordImage probe{data, size, abilitySize};
  uint32_t abilities = probe.U32(0x64), count = probe.AbilityCount();
  if (count && !RangeInside(abilities, uint64_t(count) * abilitySize, size)) return image;
  // Every effect record that a count reaches: the equipping (or casting)
  // effects from the start of the table and each ability's own run.
  uint64_t needed = probe.U16(0x70);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* a = data + abilities + uint64_t(i) * abilitySize;
    // A run that starts at record 3 with 2 effects needs 5 records, or 240 bytes of table. The
    // largest need wins, as the runs share one table. The ability table's range check above covers
    // these direct reads.
    needed = std::max<uint64_t>(needed, uint64_t(AbilityU16(a, 0x20)) + AbilityU16(a, 0x1E));
  }
  if (needed && !RangeInside(probe.U32(0x6A), needed * kEffectRecordSize, size)) return image;
  return probe;
}

}  // namespace vortan::detail
