// CNetMessageAddEffect: hands an effect to an object on the machine that controls it.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/CActiveEffect.h"
#include "net/NetMessages.h"

// Carries the target (twice, as the message format has it), the effect and
// a byte. Until creatures keep effect lists, running it applies nothing;
// the message owns its effect either way.
class CNetMessageAddEffect : public CNetMessage {
 public:
  static constexpr char kKind = 'E';
  static constexpr uint8_t kSubtype = 'a';
  CNetMessageAddEffect(int32_t target, std::unique_ptr<CActiveEffect> effect, uint8_t flag)
      : CNetMessage(kKind, kSubtype, 0), m_target(target), m_target2(target), m_pEffect(std::move(effect)),
        m_flag(flag) {}
  int32_t m_target;
  int32_t m_target2;
  std::unique_ptr<CActiveEffect> m_pEffect;
  uint8_t m_flag;
};
