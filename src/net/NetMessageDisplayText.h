// CNetMessageDisplayText: a line of text for the world screen's message box on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/NetMessages.h"

// The speaker's name and the line with their colours, the speaker, target
// and caller (-1 each for a plain line) and three flag bytes; the third
// shows the line in every interaction mode. It runs on the machine that
// posts it (the line goes to its world screen's message box) and, once the
// transport carries it, on every other machine.
class CNetMessageDisplayText : public CGameMessage<16, 4> {
 public:
  CNetMessageDisplayText() = default;
  CNetMessageDisplayText(std::string name, std::string text, uint32_t nameColour, uint32_t textColour,
                         int32_t speaker = -1, int32_t target = -1, int32_t caller = -1)
      : CGameMessage(caller, target), m_name(std::move(name)), m_text(std::move(text)),
        m_nameColour(nameColour), m_textColour(textColour), m_speaker(speaker), m_target(target),
        m_caller(caller) {}
  // Target reference ((0, -1) when unknown), the name and the text as
  // string texts, the two colours, the marker and the three flag bytes.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  std::string m_name;
  std::string m_text;
  uint32_t m_nameColour;
  uint32_t m_textColour;
  int32_t m_speaker;
  int32_t m_target;
  int32_t m_caller;
  uint8_t m_flags[3] = {};
};
