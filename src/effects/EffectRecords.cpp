// Reading and writing the 48-byte effect record and the 264-byte effect image field by field.
#include "effects/EffectRecords.h"

#include <cstring>
#include <type_traits>

#include "framework/core/ByteReader.h"

// Converts the two stored forms of an effect between raw little-endian bytes and structs, one
// field at a time and in storage order. Each Read fills a local record through a bounds-limited
// reader and assigns it to the object once the whole length has been consumed, so a failed read
// changes nothing. Each Write must list the same fields in the same order and widths as its Read,
// or a stored effect comes back shifted. The init functions reset a record to its declared
// defaults.
static_assert(std::is_trivially_copyable_v<CResRef>);

namespace {

// A name field taken byte for byte: images keep what they were given.
void ReadName(vortan::ByteReader& r, CResRef& name) {
  uint8_t raw[CResRef::kSize];
  r.bytes(raw, sizeof raw);
  // Copying over the whole object bypasses any case folding or cleanup of the name; this is valid
  // because CResRef is asserted trivially copyable above.
  std::memcpy(&name, raw, sizeof raw);
}

void WriteName(vortan::ByteWriter& w, const CResRef& name) { w.bytes(name.GetResRef(), CResRef::kSize); }

void ReadPoint(vortan::ByteReader& r, CPoint& p) {
  r.i32le(p.x);
  r.i32le(p.y);
}

}  // namespace

bool ItemEffectRecord::Read(const uint8_t* bytes, uint32_t size) {
  if (!bytes || size < kSize) return false;
  // The reader is bound to kSize rather than size, so bytes after the record are ignored: a
  // 60-byte buffer yields its first 48.
  vortan::ByteReader r(bytes, kSize);
  ItemEffectRecord e;
  r.u16le(e.opcode);
  r.u8(e.target);
  r.u8(e.power);
  r.u32le(e.param1);
  r.u32le(e.param2);
  r.u8(e.timing);
  r.u8(e.dispelResist);
  r.u32le(e.duration);
  r.u8(e.probability1);
  r.u8(e.probability2);
  r.bytes(e.resource, sizeof e.resource);
  r.u32le(e.diceCount);
  r.u32le(e.diceSides);
  r.u32le(e.savingThrowType);
  r.i32le(e.savingThrowBonus);
  r.u32le(e.special);
  // The position check catches a field list that no longer adds up to the record: leaving out one
  // 32-bit field would end at 44, not 48.
  if (!r.ok() || r.pos() != kSize) return false;
  *this = e;
  return true;
}

void ItemEffectRecord::Write(vortan::ByteWriter& w) const {
  w.u16le(opcode);
  w.u8(target);
  w.u8(power);
  w.u32le(param1);
  w.u32le(param2);
  w.u8(timing);
  w.u8(dispelResist);
  w.u32le(duration);
  w.u8(probability1);
  w.u8(probability2);
  w.bytes(resource, sizeof resource);
  w.u32le(diceCount);
  w.u32le(diceSides);
  w.u32le(savingThrowType);
  w.i32le(savingThrowBonus);
  w.u32le(special);
}

void InitItemEffectRecord(ItemEffectRecord& record, uint16_t opcode) {
  record = ItemEffectRecord();
  record.opcode = opcode;
  // Needed because this record's own default is 0, whereas the 264-byte image already defaults to
  // 100.
  record.probability1 = 100;
}

void InitEffectFileRecord(EffectFileRecord& image) { image = EffectFileRecord(); }

// Read leaves names as stored, so a caller that needs the upper-case form has to ask for it here.
void NormalizeResName(CResRef& name) { name.Normalize(); }

bool EffectFileRecord::Read(const uint8_t* bytes, uint32_t size) {
  if (!bytes || size < kSize) return false;
  vortan::ByteReader r(bytes, kSize);
  EffectFileRecord e;
  r.bytes(e.m_signature, sizeof e.m_signature);
  r.u32le(e.m_opcode);
  r.u32le(e.m_target);
  r.u32le(e.m_power);
  r.u32le(e.m_param1);
  r.u32le(e.m_param2);
  r.u32le(e.m_timing);
  r.u32le(e.m_duration);
  // Two 16-bit halves here, where the 48-byte record has single bytes; together they fill 0x24 to
  // 0x27 and put the resource name at 0x28.
  r.u16le(e.m_probability1);
  r.u16le(e.m_probability2);
  ReadName(r, e.m_resource);
  r.u32le(e.m_diceCount);
  r.u32le(e.m_diceSides);
  r.u32le(e.m_savingThrowType);
  r.i32le(e.m_savingThrowBonus);
  r.u32le(e.m_special);
  r.u32le(e.m_school);
  r.u32le(e.m_deliveryRole);
  r.u32le(e.m_minLevel);
  r.u32le(e.m_maxLevel);
  r.u32le(e.m_flags);
  r.u32le(e.m_extraWord1);
  r.u32le(e.m_extraWord2);
  r.u32le(e.m_extraWord3);
  r.u32le(e.m_creationTime);
  ReadName(r, e.m_resource2);
  ReadName(r, e.m_resource3);
  ReadPoint(r, e.m_sourcePoint);
  ReadPoint(r, e.m_targetPoint);
  r.u32le(e.m_sourceType);
  ReadName(r, e.m_sourceRes);
  r.u32le(e.m_sourceFlags);
  r.u32le(e.m_projectileType);
  r.i32le(e.m_reserved9C);
  // Copied as 32 raw bytes, so a name that fills the field has no terminating zero.
  r.bytes(e.m_variableName, sizeof e.m_variableName);
  r.u32le(e.m_casterLevel);
  r.u32le(e.m_firstApplication);
  r.u32le(e.m_secondaryType);
  r.bytes(e.m_reserved, sizeof e.m_reserved);
  if (!r.ok() || r.pos() != kSize) return false;
  *this = e;
  return true;
}

void EffectFileRecord::Write(vortan::ByteWriter& w) const {
  w.bytes(m_signature, sizeof m_signature);
  w.u32le(m_opcode);
  w.u32le(m_target);
  w.u32le(m_power);
  w.u32le(m_param1);
  w.u32le(m_param2);
  w.u32le(m_timing);
  w.u32le(m_duration);
  w.u16le(m_probability1);
  w.u16le(m_probability2);
  WriteName(w, m_resource);
  w.u32le(m_diceCount);
  w.u32le(m_diceSides);
  w.u32le(m_savingThrowType);
  w.i32le(m_savingThrowBonus);
  w.u32le(m_special);
  w.u32le(m_school);
  w.u32le(m_deliveryRole);
  w.u32le(m_minLevel);
  w.u32le(m_maxLevel);
  w.u32le(m_flags);
  w.u32le(m_extraWord1);
  w.u32le(m_extraWord2);
  w.u32le(m_extraWord3);
  w.u32le(m_creationTime);
  WriteName(w, m_resource2);
  WriteName(w, m_resource3);
  w.i32le(m_sourcePoint.x);
  w.i32le(m_sourcePoint.y);
  w.i32le(m_targetPoint.x);
  w.i32le(m_targetPoint.y);
  w.u32le(m_sourceType);
  WriteName(w, m_sourceRes);
  w.u32le(m_sourceFlags);
  w.u32le(m_projectileType);
  w.i32le(m_reserved9C);
  w.bytes(m_variableName, sizeof m_variableName);
  w.u32le(m_casterLevel);
  w.u32le(m_firstApplication);
  w.u32le(m_secondaryType);
  w.bytes(m_reserved, sizeof m_reserved);
}
