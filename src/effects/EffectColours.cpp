// The colour effects: a colour range set to a palette colour (opcode 7) and the tints over a colour location (8 and 9).
#include <cstdint>

#include "animation/CreatureAnimation.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"

namespace {

constexpr uint32_t kAllLocations = 255;
constexpr uint8_t kTintKind = 1;

// A location names one of four groups (high nibble 0..3) and one of seven
// colour ranges in it (low nibble 0..6). Others are kept in the records as
// they came, but never reach the animation, whose range tables end there.
bool ValidLocation(uint8_t location) { return (location & 0x0F) <= 6 && (location >> 4) <= 3; }

// The 28 locations in their order.
template <class F>
void ForEachLocation(F f) {
  for (uint8_t group = 0; group < 4; ++group)
    for (uint8_t range = 0; range < 7; ++range) f(uint8_t(group << 4 | range));
}

// An effect image whose word 0x9C is 9 takes the second group for the third.
uint8_t Remap(const CActiveEffect& e, uint8_t location) {
  if (e.m_reserved9C == 9 && (location & 0xF0) == 0x10) return uint8_t(0x20 | (location & 0x0F));
  return location;
}

CColourEntry TintRecord(uint8_t location, uint32_t colour, uint32_t speed) {
  CColourEntry entry;
  entry.words[0] = uint32_t(kTintKind) | uint32_t(location) << 8;
  entry.words[1] = colour;
  entry.words[2] = speed & 0xFF;
  return entry;
}

}  // namespace

uint32_t CEffectColour::ApplyEffect(CGameSprite& c) {
  CCreatureStats& d = c.m_derivedStats;
  CCreatureAnimation* animation = c.m_pAnimation;
  if (m_opcode == 7) {
    c.m_bColoursChanged = 1;
    const uint8_t colour = uint8_t(m_param1);
    if (m_param2 == kAllLocations) {
      if (animation != nullptr) animation->SetColorRangeAll(colour);
      ForEachLocation([&](uint8_t location) { d.m_byteEntries.push_back(CByteEntry{location, colour}); });
      return 1;
    }
    const uint8_t location = Remap(*this, uint8_t(m_param2));
    d.m_byteEntries.push_back(CByteEntry{location, colour});
    if (animation != nullptr && ValidLocation(location)) animation->SetColorRange(location, colour);
    return 1;
  }
  c.m_bColourEffectsChanged = 1;
  const uint32_t colour = uint32_t(int32_t(m_param1) >> 8);
  // The steady tint compares all of its second parameter with the value
  // for every location; the pulsing one only its low half, the high half
  // being its speed.
  const uint32_t where = m_opcode == 8 ? m_param2 : m_param2 & 0xFFFF;
  const uint32_t speed = m_opcode == 8 ? 1 : m_param2 >> 16;
  if (where == kAllLocations) {
    if (animation != nullptr) animation->SetColorEffectAll(kTintKind, colour, int32_t(speed));
    ForEachLocation([&](uint8_t location) { d.m_colourEntries.push_back(TintRecord(location, colour, speed)); });
    return 1;
  }
  const uint8_t location = Remap(*this, uint8_t(where));
  if (animation != nullptr && ValidLocation(location))
    animation->SetColorEffect(kTintKind, location, colour, int32_t(speed));
  d.m_colourEntries.push_back(TintRecord(location, colour, speed));
  return 1;
}

void CEffectColour::OnRemove(CGameSprite& c) {
  if (m_opcode == 8) c.m_bColourEffectsChanged = 1;
}
