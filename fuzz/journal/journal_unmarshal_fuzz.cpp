// Fuzzes filling the journal from game-file records and writing it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/ByteReader.h"
#include "game/GameFile.h"
#include "game/Journal.h"

// Reads whole records until too few bytes remain or a read fails, and fills a journal with them.
// Each record must become one entry, and whatever is written back must have a chapter of at most
// 29 and at least one owner.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 12 * 512) size = 12 * 512;
  vortan::ByteReader r(data, size);
  std::vector<CGameJournalRecord> records;
  CGameJournalRecord record;
  while (r.remaining() >= CGameJournalRecord::kSize && record.Read(r)) records.push_back(record);
  CQuestJournal journal;
  journal.Unmarshal(records.data(), uint32_t(records.size()));
  if (journal.GetEntryCount() != records.size()) __builtin_trap();
  std::vector<CGameJournalRecord> back = journal.Marshal();
  for (const CGameJournalRecord& b : back)
    if (b.m_chapter > 29 || b.m_owners == 0) __builtin_trap();
  return 0;
}
