// Three game-flow messages whose runs the game installs: the cut-scene mode, the screen fade and the save into a slot.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "net/ItemMessages.h"
#include "net/messages/DialogPanelMessages.h"
#include "net/messages/NetMessage.h"

// Each class keeps its number, category and wire form here; the code that
// acts on it installs its run (the cut-scene and save runs the game's, the
// fade the video object's), so the messages need none of them.
// The cut-scene mode on every machine: flag 1 enters it, 0 leaves it. Its
// run is the game's (installed; without one it does nothing). On the wire
// the target reference (nothing is sent when it is gone) and the flag; the
// reader takes only the flag.
class CNetMessageCutsceneMode : public CGameMessage<15, 4> {
 public:
  using Receiver = void (*)(const CNetMessageCutsceneMode& message);
  CNetMessageCutsceneMode() = default;
  CNetMessageCutsceneMode(uint8_t flag, int32_t caller, int32_t target) : CGameMessage(caller, target), m_flag(flag) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  uint8_t m_flag = 0;
};
// A screen fade: direction (1 out, 0 in), then the fade length (the point's
// x; 0 keeps the current one), the point's y and the action's number, each
// cut to 8 bits. Its run is the game's (installed; without one it does
// nothing): it sets the video object's fade, which the viewport steps and
// draws. On the wire the four bytes, no reference.
class CNetMessageScreenFade : public CGameMessage<73, 4> {
 public:
  using Receiver = void (*)(const CNetMessageScreenFade& message);
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  CNetMessageScreenFade() = default;
  CNetMessageScreenFade(uint8_t direction, uint8_t x, uint8_t y, uint8_t number, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_direction(direction), m_x(x), m_y(y), m_number(number) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  uint8_t m_direction = 0;
  uint8_t m_x = 0;
  uint8_t m_y = 0;
  uint8_t m_number = 0;
};
// A save into a numbered slot on every machine; the host (or a game
// without a session) writes it. Its run is the game's (installed). On the
// wire the slot kind's byte alone.
class CNetMessageSaveGame : public CGameMessage<90, 4> {
 public:
  using Receiver = void (*)(const CNetMessageSaveGame& message);
  CNetMessageSaveGame() = default;
  CNetMessageSaveGame(uint8_t slot, int32_t caller, int32_t target) : CGameMessage(caller, target), m_slot(slot) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override {
    if (Installed() != nullptr) Installed()(*this);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  uint8_t m_slot = 0;
};

