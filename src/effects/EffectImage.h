// The 264-byte effect image: made from a 48-byte effect record or from an effect object, and its few fields by name.
#pragma once

#include <cstddef>
#include <cstdint>

class CActiveEffect;

namespace vortan {

inline constexpr size_t kEffectImageSize = 264;
inline constexpr size_t kEffectRecordSize = 48;

// Image field offsets the creature and the game read.
inline constexpr size_t kImageOpcode = 0x08;
inline constexpr size_t kImageTiming = 0x1C;

// The defaults of a new image: zero, probability 1 100, source and target
// points -1, the word at 0x9C -1, the first-application flag 1.
void InitEffectImage(uint8_t (&image)[kEffectImageSize]);
// The image a 48-byte record becomes as its effect object would hold it:
// the timing word's 0x100 and 0x200 bits become the dispellable and
// bypass-resistance flags, the dice pair lands on the dice or the level
// fields by the opcode's class, the resource is upper-cased and the
// creation time stamped. False for an opcode without an effect class (no
// effect is made of it).
bool EffectImageFromRecord(const uint8_t* record, uint32_t gameTime, uint8_t (&image)[kEffectImageSize]);
// The image of an effect object built in memory.
void EffectImageFromEffect(const CActiveEffect& effect, uint8_t (&image)[kEffectImageSize]);
// Whether an opcode has an effect class.
bool EffectOpcodeHasClass(uint32_t opcode);
uint32_t EffectImageU32(const uint8_t* image, size_t offset);

}  // namespace vortan
