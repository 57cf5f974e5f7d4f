// The message of a death on the other machines.
#pragma once

#include <cstdint>

#include "net/NetMessages.h"

// A creature died on the machine that controls it: the death body runs for
// the creature here with the same kind.
class CNetMessageSpriteDeath : public CNetMessage {
 public:
  static constexpr char kKind = 'S';
  static constexpr uint8_t kSubtype = 140;
  CNetMessageSpriteDeath(int32_t creature, uint32_t kind)
      : CNetMessage(kKind, kSubtype, 3), m_target(creature), m_caller(creature), m_kind(kind) {}
  void Run() override;
  int32_t m_target;
  int32_t m_caller;
  uint32_t m_kind;
};
