// The body colour choice lists, their hue sort, the representative colour table and the name-colour table.
#pragma once

#include <cstdint>

namespace vortan {

// The representative colour of a colour number (red in the low byte): the
// animation's table of the colour-gradient bitmap (entry 6 of each row).
uint32_t BodyColorTableEntry(uint8_t number);
// Tests give their own 256 colours (null returns to the gradient's).
void SetColorTableForTest(const uint32_t* table);
// The hue in degrees (0 <= h < 360) of a colour number's representative
// colour; a grey (no hue) answers -1.
double ColorHue(uint8_t number);

// The choice list of a body colour kind: kinds 1 and 2 share the clothing
// list (126), kind 3 the skin list (52), kind 6 the hair list (33); null and
// -1 for any other kind.
const int32_t* GetColorChoiceList(int32_t kind);
int32_t GetColorChoiceCount(int32_t kind);
// Sorts a list ascending by hue, greys first; equal hues keep their order.
void SortColorsByHue(int32_t* list, int32_t count);
// The one start-up sort of the three lists (hair, skin, clothing); later
// calls do nothing, so stored choice indices keep their meaning.
void SortColorTablesByHue();
// Restores the stored (unsorted) order; tests only.
void ResetColorTablesForTest();
// The position of a colour number in a kind's (sorted) list; -1 when absent.
int32_t FindColorChoice(int32_t kind, int32_t number);

// The name colour of a major colour number (red in the low byte).
uint32_t NameColor(uint8_t majorColor);

}  // namespace vortan
