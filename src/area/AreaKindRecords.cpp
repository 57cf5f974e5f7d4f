// The area-file records of the object kinds the area defines itself: containers and spawn points.
#include <cstring>

#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "game/MerGame.h"

namespace {
void FreeEntrant(AreaEntrant* rec) {
  for (uint8_t* block : rec->blocks) delete[] block;
  delete rec;
}
}  // namespace

// The ground-pile record carries every field a container keeps so far; the
// writer's preset word at 0x84 stays as the writer set it.
bool CGameContainer::WriteAreaRecord(CAreaRecordBlocks& out) {
  constexpr size_t kPreset = 0x84;
  AreaEntrant* rec = BuildGroundPileRecord();
  out.record.resize(kRecordSize, 0);
  uint8_t preset[4];
  std::memcpy(preset, out.record.data() + kPreset, sizeof preset);
  std::memcpy(out.record.data(), rec->blocks[0], kRecordSize);
  std::memcpy(out.record.data() + kPreset, preset, sizeof preset);
  const size_t name = m_scriptName.GetLength() < 32 ? size_t(m_scriptName.GetLength()) : 32;
  std::memcpy(out.record.data(), static_cast<const char*>(m_scriptName), name);
  out.blocks[0].assign(rec->blocks[1], rec->blocks[1] + m_items.size() * kItemRecordSize);
  out.blocks[1].assign(rec->blocks[2], rec->blocks[2] + m_outline.size() * 4);
  FreeEntrant(rec);
  return true;
}

bool CAreaSpawnPoint::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto record = m_record.Write();
  out.record.assign(record.begin(), record.end());
  return true;
}

