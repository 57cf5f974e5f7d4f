// What the game file keeps of one creature: its saved character record and its creature image.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/CreatureRecords.h"

class CGameSprite;

namespace vortan {

// Fills the 352-byte saved character record of the game file from the
// creature and makes its creature image (Marshal, slot 34 not written).
// The record's name is "*" (saved games build creatures from the image);
// bit 0 of the flags says selected, bit 15 as well with `flag` 1; the
// portrait index goes to offset 2. The creature keeps no selection or
// portrait of its own yet, so the game passes both in.
void FillGameCharacterRecord(CGameSprite& creature, CSavedCharacterRecord& record, uint8_t flag, bool selected,
                             uint16_t portrait, std::vector<uint8_t>& image);

}  // namespace vortan
