// The saved character record of the game file filled from a creature.
#include "creature/GameCharacterRecord.h"

#include "creature/GameSprite.h"

namespace vortan {

void FillGameCharacterRecord(CGameSprite& c, CSavedCharacterRecord& r, uint8_t flag, bool selected, uint16_t portrait,
                             std::vector<uint8_t>& image) {
  uint8_t* bytes = nullptr;
  c.FillGameCharacterRecord(r, bytes, false);
  // The game's selection group and portrait list decide these two, not the
  // creature's own copies of them.
  r.m_flags = uint16_t((r.m_flags & ~0x0001u) | (selected ? 0x0001u : 0u) | (selected && flag == 1 ? 0x8000u : 0u));
  r.m_partyOrder = portrait;
  image.assign(bytes, bytes + (bytes ? r.m_imageSize : 0));
  delete[] bytes;
}

}  // namespace vortan
