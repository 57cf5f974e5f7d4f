// The action messages: an action put at the head of an object's queue, or appended to it.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "net/messages/NetMessage.h"

// Runs on the machine that controls the object: the action goes to the head
// of its queue, so it is the next to run, and the object counts as running
// a response. The wire carries the target and the action record.
class CNetMessageAddAction : public CGameMessage<0, 1> {
 public:
  CNetMessageAddAction() = default;
  CNetMessageAddAction(int32_t target, const CScriptAction& action) : CGameMessage(target, target), m_action(action) {}
  CNetMessageAddAction(int32_t target, int32_t caller, const CScriptAction& action)
      : CGameMessage(caller, target), m_action(action) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t& m_target = m_targetId;
  int32_t& m_caller = m_callerId;
  CScriptAction m_action;
};

// The action is appended to the object's queue. With flag bit 0 the action
// carries the mark (bit 0 of its own flag word) and, where the message is
// posted, the queued actions without it are removed first, so that a run
// of such messages leaves exactly their actions queued. The flag word is
// not on the wire: a receiver appends without clearing.
class CNetMessageAppendAction : public CGameMessage<27, 1> {
 public:
  CNetMessageAppendAction() = default;
  CNetMessageAppendAction(int32_t target, const CScriptAction& action, uint32_t flags)
      : CGameMessage(target, target), m_action(action), m_flags(flags) {
    if ((flags & 1) != 0) m_action.m_flags |= 1;
  }
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t& m_target = m_targetId;
  int32_t& m_caller = m_callerId;
  CScriptAction m_action;
  uint32_t m_flags = 0;
};
