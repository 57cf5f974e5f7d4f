// The messages the party roster posts: the first portrait's sound after a swap.
#pragma once

#include <cstdint>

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
