// Making 264-byte effect images from records and from effect objects.
#include "effects/EffectImage.h"

#include <cstring>

#include "effects/CActiveEffect.h"

namespace vortan {

namespace {

// Two builders fill the same fixed image of 264 bytes, one from the raw bytes of an effect record
// and one from a live effect object. Both first lay down the defaults and then write over them, so
// an offset that a builder leaves out keeps its default. Numbers are written byte by byte with the
// lowest first, whatever the byte order of the machine.
void Put32(uint8_t* p, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[off + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, size_t off, uint16_t v) { p[off] = uint8_t(v), p[off + 1] = uint8_t(v >> 8); }
uint16_t Get16(const uint8_t* p, size_t off) { return uint16_t(p[off] | (p[off + 1] << 8)); }

// A resource name normalised: a..z upper-cased, everything after the first zero zero.
void PutName(uint8_t* p, size_t off, const uint8_t* name) {
  // After the first zero the rest of the source is ignored, so stray bytes behind a short name
  // never reach the image. A name of eight letters has no closing zero.
  bool ended = false;
  for (size_t i = 0; i < 8; ++i) {
    uint8_t c = ended ? 0 : name[i];
    if (c == 0) ended = true;
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    p[off + i] = c;
  }
}

void PutResRef(uint8_t* p, size_t off, const CResRef& name) {
  uint8_t raw[8] = {};
  CString s = name.ToString();
  // At most eight bytes are copied, and the zeroed buffer pads a shorter name.
  std::memcpy(raw, s.GetString(), size_t(s.GetLength()) < 8 ? size_t(s.GetLength()) : 8);
  PutName(p, off, raw);
}

// Classes that read the record's dice pair as dice rather than levels.
bool UsesDice(uint32_t opcode, uint32_t param2) {
  switch (opcode) {
    case 12: case 17: case 18: case 331: case 333: return true;
    case 218: return param2 != 0;
    default: return false;
  }
}

}  // namespace

uint32_t EffectImageU32(const uint8_t* image, size_t offset) {
  return uint32_t(image[offset]) | (uint32_t(image[offset + 1]) << 8) | (uint32_t(image[offset + 2]) << 16) |
         (uint32_t(image[offset + 3]) << 24);
}

// Opcodes 346, 360 and 367 pass, while 347 to 359, 364 and everything from 368 up do not.
bool EffectOpcodeHasClass(uint32_t opcode) {
  return !(opcode >= 368 || (opcode >= 347 && opcode <= 359) || opcode == 364);
}

// This wipes the whole image, so it must run before any field is written. The four words from 0x78
// are the source and target points, where all ones is -1, and 0x24 is the first probability.
void InitEffectImage(uint8_t (&image)[kEffectImageSize]) {
  std::memset(image, 0, sizeof image);
  Put16(image, 0x24, 100);
  for (size_t off : {0x78, 0x7C, 0x80, 0x84, 0x9C}) Put32(image, off, 0xFFFFFFFFu);
  Put32(image, 0xC4, 1);
}

// The record must hold at least 48 bytes, as the last read is the word at 0x2C. On a refusal the
// image is left untouched.
bool EffectImageFromRecord(const uint8_t* r, uint32_t gameTime, uint8_t (&image)[kEffectImageSize]) {
  uint32_t opcode = Get16(r, 0x00);
  if (!EffectOpcodeHasClass(opcode)) return false;
  InitEffectImage(image);
  Put32(image, 0x08, opcode);
  Put32(image, 0x0C, r[0x02]);
  Put32(image, 0x10, r[0x03]);
  std::memcpy(image + 0x14, r + 0x04, 8);  // parameters 1 and 2
  uint16_t timing = Get16(r, 0x0C);
  // Two high bits of the timing move to the flags word: 0x201 becomes timing 1 with flags 2.
  uint32_t flags = ((timing & 0x100) ? 1u : 0u) | ((timing & 0x200) ? 2u : 0u);
  Put32(image, 0x1C, uint32_t(timing & ~0x300u));
  std::memcpy(image + 0x20, r + 0x0E, 4);  // duration
  Put16(image, 0x24, r[0x12]);
  Put16(image, 0x26, r[0x13]);
  PutName(image, 0x28, r + 0x14);
  uint32_t thrown = EffectImageU32(r, 0x1C), sides = EffectImageU32(r, 0x20);
  if (sides == 0xFFFFFFFFu) sides = 0;
  uint32_t special = EffectImageU32(r, 0x2C);
  // The same pair lands at 0x30 and 0x34 for opcode 17, but for an opcode without dice it goes to
  // 0x50 and 0x4C, the second word at the lower offset.
  if (UsesDice(opcode, EffectImageU32(r, 0x08))) {
    Put32(image, 0x30, thrown);
    Put32(image, 0x34, sides);
  } else {
    Put32(image, 0x50, thrown);
    Put32(image, 0x4C, sides);
  }
  if (opcode == 331) special |= 1;
  std::memcpy(image + 0x38, r + 0x24, 8);  // saving-throw type and bonus
  Put32(image, 0x40, special);
  Put32(image, 0x54, flags);
  Put32(image, 0x64, gameTime);
  return true;
}

// The words at 0x64 and 0x9C are not written here and keep their defaults.
void EffectImageFromEffect(const CActiveEffect& e, uint8_t (&image)[kEffectImageSize]) {
  InitEffectImage(image);
  Put32(image, 0x08, e.m_opcode);
  Put32(image, 0x0C, e.m_target);
  Put32(image, 0x10, e.m_power);
  Put32(image, 0x14, e.m_param1);
  Put32(image, 0x18, e.m_param2);
  Put32(image, 0x1C, e.m_timing);
  Put32(image, 0x20, e.m_duration);
  Put16(image, 0x24, uint16_t(e.m_probability1));
  Put16(image, 0x26, uint16_t(e.m_probability2));
  PutResRef(image, 0x28, e.m_resource);
  Put32(image, 0x30, e.m_diceCount);
  Put32(image, 0x34, e.m_diceSides);
  Put32(image, 0x38, e.m_savingThrowType);
  Put32(image, 0x3C, uint32_t(e.m_savingThrowBonus));
  // The stand-in effect keeps the stored-variable fields apart: the word
  // at 0x40, then the flags word and the two extra words.
  Put32(image, 0x40, e.m_special | e.m_imageWord64);
  Put32(image, 0x44, e.m_school);
  Put32(image, 0x54, e.m_flags | e.m_param3);
  Put32(image, 0x58, e.m_param4);
  Put32(image, 0x5C, e.m_param5);
  PutResRef(image, 0x68, e.m_resource2);
  PutResRef(image, 0x70, e.m_resource3);
  Put32(image, 0x78, uint32_t(e.m_sourcePoint.x));
  Put32(image, 0x7C, uint32_t(e.m_sourcePoint.y));
  Put32(image, 0x80, uint32_t(e.m_targetPoint.x));
  Put32(image, 0x84, uint32_t(e.m_targetPoint.y));
  Put32(image, 0x88, e.m_sourceType);
  PutResRef(image, 0x8C, e.m_sourceRes);
  Put32(image, 0x94, e.m_sourceFlags);
  // Exactly 32 bytes fill the space up to the caster level at 0xC0, with no closing zero added.
  std::memcpy(image + 0xA0, e.m_variableName, 32);
  Put32(image, 0xC0, e.m_casterLevel);
  Put32(image, 0xC8, e.m_secondaryType);
}

}  // namespace vortan
