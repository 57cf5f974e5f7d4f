// The saved character record of the game file filled from a creature.
#include "creature/GameCharacterRecord.h"

#include <cstring>

#include "area/GameArea.h"
#include "creature/GameSprite.h"

namespace vortan {

void FillGameCharacterRecord(CGameSprite& c, CSavedCharacterRecord& r, uint8_t flag, bool selected, uint16_t portrait,
                             std::vector<uint8_t>& image) {
  r = CSavedCharacterRecord{};
  r.m_flags = uint16_t((selected ? 0x0001 : 0) | (selected && flag == 1 ? 0x8000 : 0));
  r.m_partyOrder = portrait;
  std::memset(r.m_resRef, 0, sizeof r.m_resRef);
  r.m_resRef[0] = '*';
  if (c.m_pArea != nullptr) c.m_pArea->m_resRef.CopyTo(r.m_area);
  r.m_x = int16_t(c.m_pos.x);
  r.m_y = int16_t(c.m_pos.y);
  c.m_characterStats.WriteTo(r);
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  c.Marshal(bytes, size, facing, false);
  r.m_facing = uint32_t(facing);
  image.assign(bytes, bytes + (bytes ? size : 0));
  delete[] bytes;
}

}  // namespace vortan
