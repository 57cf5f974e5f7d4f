// The menus' view of the body colour choices: counts, entries and representative colours.
#pragma once

#include <cstdint>

#include "creature/BodyColors.h"

// Kinds 1 and 2 offer the 126 clothing colours, 3 the 52 skin colours, 6
// the 33 hair colours (sorted by hue at start-up); other kinds none.
inline int32_t ColorChoiceCount(int32_t kind) {
  const int32_t n = vortan::GetColorChoiceCount(kind);
  return n < 0 ? 0 : n;
}
inline uint8_t ColorChoiceAt(int32_t kind, int32_t i) {
  const int32_t* list = vortan::GetColorChoiceList(kind);
  return list != nullptr && i >= 0 && i < ColorChoiceCount(kind) ? uint8_t(list[i]) : uint8_t(0);
}
// The representative colour of a colour number (red in the low byte).
inline uint32_t RepresentativeColor(uint8_t number) { return vortan::BodyColorTableEntry(number); }
