// The game file's records (header, journal entry, familiar block, saved location) and its writer's layout pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "creature/CreatureRecords.h"
#include "framework/core/ByteReader.h"
#include "framework/core/CResRef.h"
#include "game/GameVariables.h"

// The 180-byte header of "VORTAN.gam". Offsets and counts of the sections
// are filled by the layout pass; the rest comes from the game.
struct CGameFileHeader {
  static constexpr size_t kSize = 180;
  enum : uint32_t {
    kPartyAIOff = 0x001,
    kInterfaceHidden = 0x010,  // honoured by the reader, never written
    kLeftSidebarHidden = 0x020,
    kRightSidebarHidden = 0x040,
    kNotesHidden = 0x080,
    kGroundItems = 0x100,
    kHighlight = 0x200,
  };
  uint8_t m_signature[4] = {'G', 'A', 'M', 'E'};
  uint8_t m_version[4] = {'V', '2', '.', '0'};
  uint32_t m_gameTime = 0;  // seconds
  uint16_t m_formationButton = 0;
  uint16_t m_formations[5] = {};
  uint32_t m_partyGold = 0;
  uint16_t m_visibleAreaSlot = 0;
  uint16_t m_weather = 0;
  uint32_t m_partyOffset = 0, m_partyCount = 0;
  uint32_t m_unused28 = 0, m_unused2C = 0;
  uint32_t m_nonPartyOffset = 0, m_nonPartyCount = 0;
  uint32_t m_variablesOffset = 0, m_variablesCount = 0;
  uint8_t m_worldMapArea[8] = {};
  int32_t m_worldMapLink = -1;
  uint32_t m_journalCount = 0, m_journalOffset = 0;
  uint32_t m_reputation = 0;
  uint8_t m_masterArea[8] = {};
  uint32_t m_interfaceFlags = 0;
  uint32_t m_expansionState = 0;
  uint32_t m_familiarOffset = 0;
  uint32_t m_locations1Offset = 0, m_locations1Count = 0;
  uint32_t m_playTime = 0;
  uint32_t m_locations2Offset = 0, m_locations2Count = 0;
  uint32_t m_zoomPercent = 0;
  uint8_t m_diversionArea[8] = {};
  uint8_t m_worldMap[8] = {};
  uint8_t m_campaign[8] = {};
  uint32_t m_familiarSummoner = 0;
  uint8_t m_diversionEntry[20] = {};

  // False (the header left as it was) when fewer than 180 bytes are there.
  bool Read(std::span<const uint8_t> data);
  void Write(uint8_t* out) const;  // exactly kSize bytes
};

// One journal entry of the game file (12 bytes).
struct CGameJournalRecord {
  static constexpr size_t kSize = 12;
  uint32_t m_strref = 0;
  uint32_t m_time = 0;
  uint8_t m_chapter = 0;
  uint8_t m_flags = 0;  // the entry's byte 15
  uint8_t m_type = 0;   // low byte of the entry's bytes 12-13
  uint8_t m_owners = 0; // the entry's byte 14
  bool Read(vortan::ByteReader& r);
  void Write(uint8_t* out) const;
};

// The familiar block (400 bytes): a default familiar per alignment, the
// offset of the names behind it and the count of each of the 81 lists.
struct CGameFamiliarBlock {
  static constexpr size_t kSize = 400;
  static constexpr int kAlignments = 9;
  static constexpr int kLists = 81;
  uint8_t m_defaults[kAlignments][8] = {};
  uint32_t m_namesOffset = 0;
  uint32_t m_counts[kLists] = {};
  bool Read(vortan::ByteReader& r);
  void Write(uint8_t* out) const;
};

// A saved party location (12 bytes): area name and point.
struct CGameLocationRecord {
  static constexpr size_t kSize = 12;
  uint8_t m_area[8] = {};
  uint16_t m_x = 0, m_y = 0;
  bool Read(vortan::ByteReader& r);
  void Write(uint8_t* out) const;
};

// Everything the writer lays out, gathered from the game first.
struct CGameFileContent {
  CGameFileHeader header;
  std::vector<CSavedCharacterRecord> party;
  std::vector<std::vector<uint8_t>> partyImages;
  std::vector<CSavedCharacterRecord> nonParty;
  std::vector<std::vector<uint8_t>> nonPartyImages;
  std::vector<CGameVariable> variables;
  std::vector<CGameJournalRecord> journal;
  uint8_t defaultFamiliars[CGameFamiliarBlock::kAlignments][8] = {};
  std::vector<std::vector<CResRef>> familiars = std::vector<std::vector<CResRef>>(CGameFamiliarBlock::kLists);
  std::vector<CGameLocationRecord> locations1, locations2;
};

namespace vortan {

// What the size of a game file depends on.
struct CGameFileCounts {
  uint64_t creatures = 0;  // party and non-party records
  uint64_t imageBytes = 0;
  uint64_t variables = 0;
  uint64_t journal = 0;
  uint64_t familiarNames = 0;
  uint64_t locations = 0;  // both lists
};
// The size summed in 64 bits; false when it does not fit the file's 32-bit
// offsets.
bool GameFileSize(const CGameFileCounts& counts, uint32_t& size);
bool GameFileSize(const CGameFileContent& content, uint32_t& size);
// Lays the sections out in their fixed order into one zero-filled buffer
// of exactly that size, setting the header's offsets and counts and each
// record's image offset and size. False (out empty) when the size does not
// fit 32 bits: no buffer is made then.
bool LayOutGameFile(CGameFileContent& content, std::vector<uint8_t>& out);
// The same into a zero-filled buffer of exactly GameFileSize bytes.
bool LayOutGameFileInto(CGameFileContent& content, uint8_t* buffer, uint32_t size);

}  // namespace vortan
