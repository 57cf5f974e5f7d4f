// The action messages: an action put at the head of a creature's queue, or appended to it.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "net/NetMessages.h"

// Runs on the machine that controls the creature (the target, which is also
// the caller): the action goes to the head of its queue.
class CNetMessageAddAction : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'A';
  static constexpr uint8_t kSubtype = 'a';
  CNetMessageAddAction(int32_t target, const CScriptAction& action)
      : CLandedNetMessage(kKind, kSubtype, 0), m_target(target), m_caller(target), m_action(action) {}
  CNetMessageAddAction(int32_t target, int32_t caller, const CScriptAction& action)
      : CLandedNetMessage(kKind, kSubtype, 0), m_target(target), m_caller(caller), m_action(action) {}
  void Run() override;
  int32_t m_target;
  int32_t m_caller;
  CScriptAction m_action;
};

// The action is appended to the creature's queue and the creature is asked
// to take it up. With flag bit 0 the action carries the mark (bit 0 of its
// own flag word) and the queued actions without it are removed first, so
// that a run of such messages leaves exactly their actions queued.
class CNetMessageAppendAction : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'A';
  static constexpr uint8_t kSubtype = 'p';
  CNetMessageAppendAction(int32_t target, const CScriptAction& action, uint32_t flags)
      : CLandedNetMessage(kKind, kSubtype, 0), m_target(target), m_caller(target), m_action(action), m_flags(flags) {
    if ((flags & 1) != 0) m_action.m_flags |= 1;
  }
  void Run() override;
  int32_t m_target;
  int32_t m_caller;
  CScriptAction m_action;
  uint32_t m_flags;
};
