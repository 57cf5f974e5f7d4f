// The saved character record (352 bytes) and the area actor record (272 bytes), read and written field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the game file keeps beside a creature image: where it stands, its
// quick slots, its party statistics and its custom name.
struct CSavedCharacterRecord {
  static constexpr size_t kSize = 352;
  uint16_t m_flags = 0;  // 0x0001 selected, 0x8000 in no area
  uint16_t m_partyOrder = 0xFFFF;
  uint32_t m_imageOffset = 0;
  uint32_t m_imageSize = 0;
  uint8_t m_resRef[8] = {};
  uint32_t m_facing = 0;
  uint8_t m_area[8] = {};
  int16_t m_x = 0, m_y = 0;
  int16_t m_viewX = 0, m_viewY = 0;
  uint16_t m_modalState = 0;
  int16_t m_triggerValue = 0;
  int32_t m_triggerCounters[24] = {};
  uint16_t m_quickWeaponSlots[4] = {};
  uint16_t m_quickWeaponAbilities[4] = {};
  uint8_t m_quickSpells[3][8] = {};
  uint16_t m_quickItemSlots[3] = {};
  uint16_t m_quickItemAbilities[3] = {};
  uint8_t m_name[32] = {};
  uint32_t m_timesTalkedTo = 0;
  int32_t m_strongestKillName = -1;
  uint32_t m_strongestKillXP = 0;
  uint32_t m_timeInParty = 0;
  uint32_t m_joinTime = 0;
  uint8_t m_inParty = 0;
  uint8_t m_zero[2] = {};
  uint8_t m_firstLetter = 0;
  uint32_t m_chapterKillsXP = 0, m_chapterKills = 0;
  uint32_t m_gameKillsXP = 0, m_gameKills = 0;
  uint8_t m_favouriteSpells[4][8] = {};
  uint16_t m_favouriteSpellCounts[4] = {};
  uint8_t m_favouriteWeapons[4][8] = {};
  uint16_t m_favouriteWeaponCounts[4] = {};
  uint8_t m_soundSetPrefix[8] = {};

  // False (the record left as it was) when fewer than 352 bytes are there.
  bool Read(std::span<const uint8_t> data);
  std::vector<uint8_t> Write() const;
};

// What an area file keeps beside each creature placed on it.
struct CAreaActorRecord {
  static constexpr size_t kSize = 272;
  uint8_t m_scriptName[32] = {};
  int16_t m_x = 0, m_y = 0;
  int16_t m_destX = 0, m_destY = 0;
  uint32_t m_flags = 0;  // 0x08: the script name comes from this record
  uint16_t m_spawned = 0;
  uint8_t m_firstLetter = 0;
  uint8_t m_zero2F = 0;
  uint32_t m_zero30 = 0;
  uint16_t m_facing = 0;
  uint16_t m_zero36 = 0;
  uint32_t m_removalSeconds = 0xFFFFFFFF;
  uint16_t m_restrictDistance = 0;
  uint16_t m_restrictDistanceToObject = 0;
  uint32_t m_schedule = 0;  // as stored: rotated right by 1 within 24 bits
  uint32_t m_timesTalkedTo = 0;
  uint8_t m_dialog[8] = {};
  uint8_t m_scripts[6][8] = {};  // override, general, class, race, default, specific
  uint8_t m_resRef[8] = {};
  uint32_t m_imageOffset = 0;
  uint32_t m_imageSize = 0;
  uint8_t m_name[32] = {};
  uint8_t m_tail[96] = {};

  bool Read(std::span<const uint8_t> data);
  std::vector<uint8_t> Write() const;
};

namespace vortan {
// The schedule of 24 hour bits as an area file stores it, and back.
uint32_t StoreSchedule(uint32_t schedule);
uint32_t LoadSchedule(uint32_t stored);
}  // namespace vortan
