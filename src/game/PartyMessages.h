// The messages the party roster posts: the first portrait's sound after a swap.
#pragma once

#include <cstdint>
#include <vector>

#include "net/NetMessages.h"

// Makes the creature at portrait position 0 play a sound-set event on every
// machine. The creature's sound set answers it once creatures play sounds.
class CNetMessagePortraitSound : public CNetMessage {
 public:
  static constexpr char kKind = 'P';
  static constexpr uint8_t kSubtype = 's';
  CNetMessagePortraitSound(int32_t creature, int32_t event)
      : CNetMessage(kKind, kSubtype, 0), m_creature(creature), m_event(event) {}
  int32_t m_creature;
  int32_t m_event;
};

// The party's stored locations for the other machines: which list, a copy
// of its records and the first portrait's ID twice.
class CNetMessageSavedLocations : public CNetMessage {
 public:
  static constexpr char kKind = 'P';
  static constexpr uint8_t kSubtype = 'l';
  struct Record {
    uint8_t area[8] = {};
    uint16_t x = 0;
    uint16_t y = 0;
  };
  CNetMessageSavedLocations(uint8_t list, std::vector<Record> records, int32_t first)
      : CNetMessage(kKind, kSubtype, 0), m_list(list), m_records(std::move(records)), m_first(first), m_first2(first) {}
  uint8_t m_list;
  std::vector<Record> m_records;
  int32_t m_first;
  int32_t m_first2;
};
