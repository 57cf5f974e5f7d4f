// What a creature does for its area: its display name, its move into a loaded area and its record in the area file.
#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"

CString CGameSprite::GetNameText() const {
  const uint32_t strref = m_fileHeader.U32(CCreatureFileHeader::kLongName);
  if (CTalkTable* talk = vortan::ApplicationTalkTable(); talk != nullptr && strref != 0xFFFFFFFFu) {
    vortan::TalkEntry entry;
    if (talk->Lookup(strref, entry) && !entry.text.IsEmpty()) return entry.text;
  }
  return CString(reinterpret_cast<const char*>(m_scriptName), int(strnlen(reinterpret_cast<const char*>(m_scriptName), sizeof m_scriptName)));
}

// The creature leaves the area it stands in (if any) and is placed again;
// the creature actions' own arrival (animation, sounds, search map claims)
// replaces this when they land.
void CGameSprite::MoveIntoArea(CGameArea* area, const CPoint& point, int16_t facing) {
  if (area == nullptr) return;
  if (m_pArea != nullptr) CAreaObject::RemoveFromArea();
  m_nDirection = int16_t(((facing % 16) + 16) % 16);
  if (m_pArea == nullptr && m_drawListPos == nullptr) AddToArea(area, point, 0, 0);
}

bool CGameSprite::WriteAreaActorRecord(CAreaRecordBlocks& out) {
  CAreaActorRecord rec;
  std::memcpy(rec.m_scriptName, m_scriptName, sizeof rec.m_scriptName);
  rec.m_x = int16_t(m_pos.x);
  rec.m_y = int16_t(m_pos.y);
  rec.m_destX = rec.m_x;
  rec.m_destY = rec.m_y;
  rec.m_facing = uint16_t(m_nDirection);
  rec.m_schedule = vortan::StoreSchedule(0xFFFFFF);
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = m_nDirection;
  Marshal(image, size, facing, true);
  if (image != nullptr) {
    out.blocks[0].assign(image, image + size);
    delete[] image;
  }
  rec.m_imageSize = uint32_t(out.blocks[0].size());
  out.record = rec.Write();
  return true;
}
