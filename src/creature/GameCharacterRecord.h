// What the game file keeps of one creature: its saved character record and its creature image.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/CreatureRecords.h"

class CGameSprite;

namespace vortan {

// Fills the 352-byte saved character record of the game file and the
// creature image through the creature's own FillGameCharacterRecord (its
// not-in-area flag 0); then bit 0 of the flags says `selected`,
// bit 15 as well with `flag` 1, and `portrait` goes to offset 2: the game's
// selection group and portrait list, not the creature's copies, are what
// the game file keeps.
void FillGameCharacterRecord(CGameSprite& creature, CSavedCharacterRecord& record, uint8_t flag, bool selected,
                             uint16_t portrait, std::vector<uint8_t>& image);

}  // namespace vortan
