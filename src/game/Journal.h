// CQuestJournal, the party's journal of 30 chapters, and the 'j' packets that keep it in step between machines.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/CString.h"
#include "game/GameFile.h"

class CMerGame;

// One journal entry: a talk-table text (an override string for the entries
// players write), when it was added, its type (0 plain, 1 open quest,
// 2 quest done; others kept as they are), which portrait positions see it
// and a flags byte kept through saving.
struct CQuestJournalEntry {
  uint32_t strref = 0;
  uint32_t time = 0;
  uint16_t type = 0;
  uint8_t ownerMask = 0xFF;
  uint8_t flags = 0xFF;
};

// The party's journal. It keeps references, times, types and owners; the
// journal screen's Lua side builds the texts and is told of every change.
// In a session every change is made on the host and broadcast; a client
// asks the host. `m_bApplyingReceived` marks a received change so that it
// is not sent on.
class CQuestJournal {
 public:
  static constexpr int32_t kChapters = 30;
  static constexpr uint32_t kDateFormat = 0xF0044C;
  static constexpr uint32_t kNewStrref = 0xFFFFFFFFu;

  explicit CQuestJournal(CMerGame* game = nullptr) : m_pGame(game) {}

  void AddEntry(uint32_t strref, uint16_t type);
  void AddEntryAt(uint32_t strref, int32_t chapter, uint32_t time, uint16_t type);
  void RemoveEntry(uint32_t strref);
  void SetQuestDone(uint32_t strref);
  void MarkEntryDone(uint32_t strref) { SetQuestDone(strref); }
  void AddUserEntry(const CString& text, int32_t index, uint16_t type);
  void InsertUserEntry(const CString& text, int32_t index, int32_t chapter, uint32_t time, uint8_t mask,
                       uint16_t type, uint32_t strref);
  void EditUserEntry(uint32_t strref, const CString& text);
  void ChangeUserEntry(int32_t index, const CString& text, int32_t chapter, uint8_t mask);
  void SortChapter(int32_t chapter);
  void Clear();

  uint16_t GetEntryCount() const;
  // One record per entry, chapters 0..29 in order, each in list order; `out`
  // holds GetEntryCount() records.
  void Marshal(CGameJournalRecord* out) const;
  std::vector<CGameJournalRecord> Marshal() const;
  // Appends every record's entry (a chapter above 29 files under 29, an
  // owner mask of 0 reads as 1), announces each and sorts every chapter.
  void Unmarshal(const CGameJournalRecord* records, uint32_t count);

  void CallUpdateJournalEntry(uint32_t strref, int64_t time, uint16_t type, int32_t chapter, const CString& date);

  const std::vector<CQuestJournalEntry>& Chapter(int32_t chapter) const { return m_chapters[chapter]; }

  uint8_t m_bApplyingReceived = 0;

 private:
  // The session step of a change: false when this machine is a client that
  // sent the request instead; on the host the broadcast goes out.
  bool Route(uint8_t request, uint8_t broadcast, const std::vector<uint8_t>& payload);
  bool Find(uint32_t strref, int32_t lastChapter, int32_t& chapter, size_t& index) const;
  CString Date(uint32_t time) const;
  uint32_t Now() const;

  CMerGame* m_pGame;
  std::vector<CQuestJournalEntry> m_chapters[kChapters];
};

namespace vortan {

// One 'j' payload as read: the fields its subtype carries.
struct JournalPacket {
  uint8_t subtype = 0;
  uint32_t strref = 0;
  uint32_t chapter = 0;
  uint32_t time = 0;
  uint16_t type = 0;
  uint8_t mask = 0;
  uint32_t index = 0;
  CString text;
};

// The payload of a subtype: 'E'/'A' add, 'r'/'R' remove, 'd'/'D' quest
// done, 'c'/'C' change a written entry, 'u'/'U' add a written entry.
std::vector<uint8_t> BuildJournalPayload(const JournalPacket& packet);
// Reads a payload through the checked reader: the subtype's exact size, a
// text length that fits what is there and holds no zero byte. False for
// anything else.
bool ParseJournalPayload(uint8_t subtype, std::span<const uint8_t> payload, JournalPacket& out);
// The receiver of a 'j' packet from player `sender`: requests are taken
// only on the host and from another player of the session, broadcasts only on a
// client and from the host. False when the packet was refused.
bool OnJournalPacket(CMerGame& game, int32_t sender, uint8_t subtype, std::span<const uint8_t> payload);

}  // namespace vortan
