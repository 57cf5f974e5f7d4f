// The area-file record of the spawn points (containers write theirs in ContainerRecord.cpp).
#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "game/MerGame.h"

bool CAreaSpawnPoint::WriteAreaRecord(CAreaRecordBlocks& out) {
  const auto record = m_record.Write();
  out.record.assign(record.begin(), record.end());
  return true;
}

