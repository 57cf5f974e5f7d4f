// The dialog panel's messages to the other machines: the world screen's unpaused byte, the dialog mode and the end of the dialog.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/messages/NetMessage.h"

// A message whose run on a receiving machine belongs to the world screen,
// which installs it while it exists; without one a received message does
// nothing. The poster changes its own screen itself (category 5: broadcast,
// never run where it was made).
template <class Message>
class CWorldDialogReceiver {
 public:
  using Receiver = void (*)(const Message& message);
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
};

// The world screen's dialog byte: 1 while the running dialog lets the world
// go on. The target (required) is the dialog's player character.
class CNetMessageSetWorldDialogByte : public CGameMessage<103, 5>,
                                      public CWorldDialogReceiver<CNetMessageSetWorldDialogByte> {
 public:
  CNetMessageSetWorldDialogByte() = default;
  CNetMessageSetWorldDialogByte(uint8_t value, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_value(value) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_value = 0;
};

// A dialog started: the speaker (the target, optional on receipt) is the
// player character; its player's machine takes mode 1282, the others 386.
class CNetMessageStartDialogMode : public CGameMessage<22, 5>,
                                   public CWorldDialogReceiver<CNetMessageStartDialogMode> {
 public:
  CNetMessageStartDialogMode() = default;
  CNetMessageStartDialogMode(int32_t caller, int32_t target) : CGameMessage(caller, target) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
};

// The controlling machine ended the dialog; the byte (whether its player
// stepped the dialog) travels along but nothing reads it.
class CNetMessageEndDialog : public CGameMessage<24, 5>, public CWorldDialogReceiver<CNetMessageEndDialog> {
 public:
  CNetMessageEndDialog() = default;
  CNetMessageEndDialog(uint8_t stepped, int32_t caller, int32_t target)
      : CGameMessage(caller, target), m_stepped(stepped) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_stepped = 0;
};
