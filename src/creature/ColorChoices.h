// The colours a body colour may be chosen from and the representative screen colour of every colour number.
#pragma once

#include <cstdint>

// Colour kinds 1 and 2 (skin and hair shades of the character-creation
// menus) offer 126 colour numbers, kind 3 offers 52, kind 6 offers 33; other
// kinds offer none. Until the creature core supplies its lists, each list
// runs through the colour numbers from 0 in order.
inline int32_t ColorChoiceCount(int32_t kind) {
  switch (kind) {
    case 1:
    case 2: return 126;
    case 3: return 52;
    case 6: return 33;
    default: return 0;
  }
}
inline uint8_t ColorChoiceAt(int32_t kind, int32_t i) {
  return i >= 0 && i < ColorChoiceCount(kind) ? uint8_t(i) : uint8_t(0);
}

// The representative colour of a colour number (red in the low byte). The
// fixed numbers are those the menus name; the others are a ramp through the
// hues until the creature core supplies its table.
inline uint32_t RepresentativeColor(uint8_t number) {
  switch (number) {
    case 74: return 0xFFFFFF;
    case 76: return 0x0000FF;
    case 77: return 0x00FF00;
    case 78: return 0xFA0000;
    default: break;
  }
  const uint32_t n = number;
  return (n * 37 % 256) | (n * 91 % 256) << 8 | (n * 53 % 256) << 16;
}
