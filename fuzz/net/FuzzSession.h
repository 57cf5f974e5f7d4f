// The session of the session-packet fuzzers: three players, nothing sent anywhere.
#pragma once

#include <cstdint>
#include <string>

#include "net/MultiplayerSession.h"

// Three players: the host "Hal" (slot 0, ID 1), "Ann" (2) and "Bo" (3).
class FuzzSession : public CMultiplayerSession {
 public:
  static constexpr const char* kNames[3] = {"Hal", "Ann", "Bo"};
  int32_t GetPlayerId(int32_t slot) const override { return slot >= 0 && slot < 3 ? slot + 1 : 0; }
  std::string GetPlayerName(int32_t slot) const override { return slot >= 0 && slot < 3 ? kNames[slot] : ""; }
  int32_t FindPlayerSlot(int32_t player, bool) const override { return player >= 1 && player <= 3 ? player - 1 : -1; }
  int32_t FindPlayerByName(const std::string& name) const override {
    for (int32_t i = 0; i < 3; ++i)
      if (name == kNames[i]) return i;
    return -1;
  }
  // Every input starts in a session (a refusal or a drop ends it): bit 7 of
  // the role byte makes this machine the host (else it is "Ann"), the bits
  // of `slotBits` pick the sending slot (-1..5), which is answered.
  int32_t TakeRole(uint8_t role, uint8_t slotBits) {
    m_bSessionActive = 1;
    m_nHostPlayerId = 1;
    m_bHosting = (role & 0x80) != 0 ? 1 : 0;
    m_nLocalPlayerId = m_bHosting ? 1 : 2;
    return int32_t(role & slotBits) % 7 - 1;
  }
  // Nothing leaves the process.
  bool SendMessage(const std::string&, uint32_t, uint8_t, uint8_t, const uint8_t*, uint32_t) override { return true; }
};
