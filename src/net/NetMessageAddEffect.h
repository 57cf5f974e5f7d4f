// CNetMessageAddEffect: hands an effect to an object on the machine that controls it.
#pragma once

#include <cstdint>
#include <memory>

#include "net/messages/NetMessage.h"

// The effect stays opaque here: only the world, which makes and receives
// effects, needs the whole type; the message's operations and destructor
// live with it (game/EffectNetMessages.cpp).
class CActiveEffect;

// The target, the effect (owned until a run hands it over) and the keep
// flag. On the wire the effect travels as its 48-byte record and the fields
// the record lacks; the receiver rebuilds it through the effect factory.
// An effect whose opcode the factory does not serve is never applied: the
// receiver drops the message.
class CNetMessageAddEffect : public CGameMessage<1, 1> {
 public:
  // Payload size without the resource name's characters.
  static constexpr uint32_t kFixedSize = 102;
  CNetMessageAddEffect();
  CNetMessageAddEffect(int32_t target, std::unique_ptr<CActiveEffect> effect, uint8_t flag);
  ~CNetMessageAddEffect() override;
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  int32_t& m_target = m_targetId;  // the posters' name of the target
  std::unique_ptr<CActiveEffect> m_pEffect;
  uint8_t m_flag = 0;  // keep flag: every poster passes 0
};
