// CNetMessageAddEffect: hands an effect to an object on the machine that controls it.
#pragma once

#include <cstdint>
#include <memory>

#include "net/NetMessages.h"

// The effect stays opaque here: only the world, which makes and receives
// effects, needs the whole type (and so defines this message's destructor
// wherever it makes one).
class CActiveEffect;

// Carries the target (twice, as the message format has it), the effect and
// a byte. Running it hands the effect to the target through the receiver
// the game installs (net does not know creatures); without one, or when the
// receiver leaves it, the message keeps and deletes its effect.
class CNetMessageAddEffect : public CLandedNetMessage {
 public:
  static constexpr char kKind = 'E';
  static constexpr uint8_t kSubtype = 'a';
  using Receiver = void (*)(int32_t target, std::unique_ptr<CActiveEffect>& effect, uint8_t flag);
  CNetMessageAddEffect(int32_t target, std::unique_ptr<CActiveEffect> effect, uint8_t flag)
      : CLandedNetMessage(kKind, kSubtype, 0), m_target(target), m_target2(target), m_pEffect(std::move(effect)),
        m_flag(flag) {}
  void Run() override {
    if (Installed() != nullptr && m_pEffect) Installed()(m_target, m_pEffect, m_flag);
  }
  static Receiver& Installed() {
    static Receiver receiver = nullptr;
    return receiver;
  }
  int32_t m_target;
  int32_t m_target2;
  std::unique_ptr<CActiveEffect> m_pEffect;
  uint8_t m_flag;
};
