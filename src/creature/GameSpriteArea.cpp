// What a creature does for its area: its move into a loaded area and its record in the area file.
#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"

// The creature leaves the area it stands in (if any) and is placed again;
// the creature actions' own arrival (animation, sounds, search map claims)
// replaces this when they land.
void CGameSprite::MoveIntoArea(CGameArea* area, const CPoint& point, int16_t facing) {
  if (area == nullptr) return;
  if (m_pArea != nullptr) CAreaObject::RemoveFromArea();
  m_nDirection = int16_t(((facing % 16) + 16) % 16);
  if (m_pArea == nullptr && m_drawListPos == nullptr) AddToArea(area, point, 0, 0);
}

// The area file's actor record and the creature image beside it, from the
// record writer the creature's own saving uses.
bool CGameSprite::WriteAreaActorRecord(CAreaRecordBlocks& out) {
  CAreaActorRecord rec;
  uint8_t* image = nullptr;
  WriteAreaActorRecord(rec, image);
  out.blocks[0].clear();
  if (image != nullptr) {
    out.blocks[0].assign(image, image + rec.m_imageSize);
    delete[] image;
  }
  rec.m_imageSize = uint32_t(out.blocks[0].size());
  out.record = rec.Write();
  return true;
}
