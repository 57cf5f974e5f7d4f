// The messages the party's purse, reputation and feedback post: gold, reputation, happiness and the message-box lines.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessages.h"

// The message-box line itself is net/NetMessageDisplayText.h.

// A name strref and a talk-table text for an object, with the text's sound
// played at the object, a message-box line and, with the floating flag, a
// floating text over it (game/TextMessageRuns.cpp). Category 1: it runs on
// the machine that controls the object, which sends it there.
class CNetMessageDisplayStringSound : public CGameMessage<70, 1> {
 public:
  CNetMessageDisplayStringSound() = default;
  CNetMessageDisplayStringSound(uint32_t name, uint32_t text, uint32_t nameColour, uint32_t textColour,
                                  int32_t object)
      : CGameMessage(object, object), m_name(name),
        m_text(text), m_nameColour(nameColour), m_textColour(textColour), m_target(object), m_caller(object) {}
  // Target reference ((0, -1) when unknown), the name and text strrefs, the
  // two colours, the marker, the window argument and the floating flag.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_name = 0, m_text = 0;
  uint32_t m_nameColour = 0, m_textColour = 0;
  int32_t m_target = -1, m_caller = -1;
  int32_t m_marker = -1;
  uint8_t m_windowArg = 0;
  uint8_t m_bFloating = 0;
};
using CNetMessageDisplayObjectTextRef = CNetMessageDisplayStringSound;

// The party's gold on every machine: the amount added (floored at 0) or, with
// the add flag 0, the new gold; with the feedback flag the host (or a game
// without a session) shows the change.
class CNetMessagePartyGold : public CGameMessage<31, 4> {
 public:
  CNetMessagePartyGold() = default;
  CNetMessagePartyGold(int32_t amount, uint8_t add, uint8_t feedback)
      : CGameMessage(-1, -1), m_amount(amount),
        m_bAdd(add), m_bFeedback(feedback) {}
  // Everyone's gold is the host's to announce, unless the session lets each
  // machine keep its own (the permission override): then only here.
  int32_t GetCategory() const override;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = -1, m_caller = -1;
  int32_t m_amount = 0;
  uint8_t m_bAdd = 0, m_bFeedback = 0;  // mode: 1 adds, anything else sets
};

// A reputation change made on one machine, applied on the others without
// being announced again.
class CNetMessageChangeReputation : public CGameMessage<36, 5> {
 public:
  CNetMessageChangeReputation() = default;
  CNetMessageChangeReputation(int32_t leader, int16_t change)
      : CGameMessage(leader, leader), m_target(leader),
        m_caller(leader), m_change(change) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0, m_caller = 0;
  int16_t m_change = 0;
};
using CNetMessageReputation = CNetMessageChangeReputation;

// A creature's saved action value on every machine (the party's
// "HAPPY" value and the dialog counter travel as it).
class CNetMessageSetSpriteSavedValue : public CGameMessage<48, 4> {
 public:
  CNetMessageSetSpriteSavedValue() = default;
  CNetMessageSetSpriteSavedValue(int32_t member, int32_t value)
      : CGameMessage(member, member), m_target(member),
        m_caller(member), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t m_target = 0, m_caller = 0;
  int32_t m_value = 0;
};
using CNetMessageHappiness = CNetMessageSetSpriteSavedValue;
