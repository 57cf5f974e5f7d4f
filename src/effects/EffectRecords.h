// The two stored forms of an effect: the 48-byte item-effect record and the 264-byte effect image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

namespace vortan {
class ByteWriter;
}

// The effect record of item and spell abilities, as stored: 48 bytes,
// little-endian, read and written field by field (never cast onto the
// bytes). The timing word is kept as its two bytes: the low one is the
// timing mode, the high one carries the dispellable (0x01) and
// bypass-resistance (0x02) bits and any further timing bits.
struct ItemEffectRecord {
  static constexpr uint32_t kSize = 48;

  uint16_t opcode = 0;
  uint8_t target = 0;
  uint8_t power = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  uint8_t timing = 0;
  uint8_t dispelResist = 0;
  uint32_t duration = 0;
  uint8_t probability1 = 0;
  uint8_t probability2 = 0;
  uint8_t resource[8] = {};
  uint32_t diceCount = 0;
  uint32_t diceSides = 0;
  uint32_t savingThrowType = 0;
  int32_t savingThrowBonus = 0;
  uint32_t special = 0;

  uint16_t TimingWord() const { return uint16_t(timing | (dispelResist << 8)); }
  void SetTimingWord(uint16_t word) { timing = uint8_t(word), dispelResist = uint8_t(word >> 8); }

  // Reads the record from `size` bytes; false (record untouched) when fewer
  // than 48 are there.
  bool Read(const uint8_t* bytes, uint32_t size);
  // Appends the 48 bytes.
  void Write(vortan::ByteWriter& out) const;
};

// Clears a record for an effect built in code: the opcode, probability 1
// 100, every other byte zero.
void InitItemEffectRecord(ItemEffectRecord& record, uint16_t opcode);

// The 264-byte effect image: the body of an EFF resource, the stored form
// of a creature's and a projectile's effects, and the persistent part of
// every effect object. The declaration is the layout (naturally aligned,
// pinned below), but bytes still go through Read and Write field by field.
// A default-made image holds the defaults: zero, probability 1 100, the
// four point coordinates and the word at 0x9C -1, first application 1.
struct EffectFileRecord {
  static constexpr uint32_t kSize = 264;

  uint8_t m_signature[8] = {};
  uint32_t m_opcode = 0;
  uint32_t m_target = 0;  // target type
  uint32_t m_power = 0;
  // Parameters are kept as unsigned words so that the opcodes' arithmetic
  // wraps; the opcodes read them signed where they mean amounts.
  uint32_t m_param1 = 0;
  uint32_t m_param2 = 0;
  uint32_t m_timing = 0;  // timing mode
  uint32_t m_duration = 0;
  uint16_t m_probability1 = 100;
  uint16_t m_probability2 = 0;
  CResRef m_resource;
  uint32_t m_diceCount = 0;
  uint32_t m_diceSides = 0;
  uint32_t m_savingThrowType = 0;
  int32_t m_savingThrowBonus = 0;
  uint32_t m_special = 0;
  uint32_t m_school = 0;
  // 1 on the copy a ray hands its first target, 2 on one its sweep hits;
  // never copied between images.
  uint32_t m_deliveryRole = 0;
  uint32_t m_minLevel = 0;
  uint32_t m_maxLevel = 0;
  // Bit 0 dispellable and subject to resistance, bit 1 bypasses
  // resistance, bit 2 ignores the level protections; bit 31 is the mark the
  // item code puts on the effects of a hit.
  uint32_t m_flags = 0;
  uint32_t m_extraWord1 = 0;
  uint32_t m_extraWord2 = 0;
  uint32_t m_extraWord3 = 0;
  uint32_t m_creationTime = 0;
  CResRef m_resource2;
  CResRef m_resource3;
  CPoint m_sourcePoint{-1, -1};
  CPoint m_targetPoint{-1, -1};
  uint32_t m_sourceType = 0;  // source kind: 1 spell, 2 item, 0 other
  // The parent resource keeps its bytes as stored (no upper-casing), so
  // names read from files compare as they were written.
  CResRef m_sourceRes;
  uint32_t m_sourceFlags = 0;
  uint32_t m_projectileType = 0;
  int32_t m_reserved9C = -1;
  // Eight words no shared operation reads; the stored-variable opcode keeps
  // the 32-character variable name here.
  char m_variableName[32] = {};
  uint32_t m_casterLevel = 0;
  uint32_t m_firstApplication = 1;
  uint32_t m_secondaryType = 0;
  uint8_t m_reserved[60] = {};

  // Reads an image from `size` bytes; false (image untouched) when fewer
  // than 264 are there. Names are taken byte for byte.
  bool Read(const uint8_t* bytes, uint32_t size);
  // Appends the 264 bytes.
  void Write(vortan::ByteWriter& out) const;
};

// The image's constructor: every field at its default.
void InitEffectFileRecord(EffectFileRecord& image);
// Upper-cases a..z and zero-fills after the first zero byte.
void NormalizeResName(CResRef& name);

static_assert(sizeof(EffectFileRecord) == EffectFileRecord::kSize);
static_assert(offsetof(EffectFileRecord, m_opcode) == 0x08);
static_assert(offsetof(EffectFileRecord, m_timing) == 0x1C);
static_assert(offsetof(EffectFileRecord, m_probability1) == 0x24);
static_assert(offsetof(EffectFileRecord, m_resource) == 0x28);
static_assert(offsetof(EffectFileRecord, m_special) == 0x40);
static_assert(offsetof(EffectFileRecord, m_deliveryRole) == 0x48);
static_assert(offsetof(EffectFileRecord, m_flags) == 0x54);
static_assert(offsetof(EffectFileRecord, m_creationTime) == 0x64);
static_assert(offsetof(EffectFileRecord, m_resource2) == 0x68);
static_assert(offsetof(EffectFileRecord, m_sourcePoint) == 0x78);
static_assert(offsetof(EffectFileRecord, m_targetPoint) == 0x80);
static_assert(offsetof(EffectFileRecord, m_sourceType) == 0x88);
static_assert(offsetof(EffectFileRecord, m_sourceRes) == 0x8C);
static_assert(offsetof(EffectFileRecord, m_reserved9C) == 0x9C);
static_assert(offsetof(EffectFileRecord, m_variableName) == 0xA0);
static_assert(offsetof(EffectFileRecord, m_casterLevel) == 0xC0);
static_assert(offsetof(EffectFileRecord, m_firstApplication) == 0xC4);
static_assert(offsetof(EffectFileRecord, m_secondaryType) == 0xC8);
static_assert(offsetof(EffectFileRecord, m_reserved) == 0xCC);
