// CNetMessageDisplayText: a line of text for the world screen's message box on every machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/NetMessages.h"

// The speaker's name and the line with their colours, the marker, target
// and caller (-1 each for a plain line) and three flag bytes: the window
// argument, the floating flag (the line also floats over the target) and
// the dialog flag (the line shows while this machine's player is in a
// dialog). It runs on the machine that posts it and on every other one.
// The full run is the game's (game/TextMessageRuns.cpp, installed with the
// game object); without it the line goes to the world screen as it is.
class CNetMessageDisplayText : public CGameMessage<16, 4> {
 public:
  CNetMessageDisplayText() = default;
  using Receiver = void (*)(const CNetMessageDisplayText& message);
  static constexpr int kWindowArg = 0, kFloating = 1, kDialog = 2;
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
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  std::string m_name;
  std::string m_text;
  uint32_t m_nameColour = 0;
  uint32_t m_textColour = 0;
  int32_t m_speaker = -1;  // the marker
  int32_t m_target = -1;
  int32_t m_caller = -1;
  uint8_t m_flags[3] = {};
};
