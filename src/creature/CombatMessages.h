// The game messages of a swing and of a conversation break: facing, last attacker, projectile launch, dialog pair, interruption.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "creature/CreatureMessages.h"
#include "framework/core/Geometry.h"

// Turns the creature toward a point.
class CNetMessageFacePoint : public CGameMessage<41, 2, CCreatureMessage> {
 public:
  CNetMessageFacePoint() = default;
  CNetMessageFacePoint(int32_t target, const CPoint& point) : CGameMessage(target), m_point(point) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  CPoint m_point;
};
using CNetMessageSpriteFaceToward = CNetMessageFacePoint;

// The creature's pending interaction: its kind and the partner (-1 none).
class CNetMessageSetSpriteInteraction : public CGameMessage<40, 1, CCreatureMessage> {
 public:
  CNetMessageSetSpriteInteraction() = default;
  CNetMessageSetSpriteInteraction(int32_t target, int32_t partner, uint32_t kind = 0)
      : CGameMessage(target), m_nKind(kind), m_attacker(partner) {
    m_source = partner;
    m_callerId = partner;
  }
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint32_t m_nKind = 0;
  int32_t m_attacker = -1;  // the partner
};

// The swing's form: run where it was posted, the target remembers who
// attacked it last; the other machines receive the interaction above.
class CNetMessageSpriteLastAttacker : public CNetMessageSetSpriteInteraction {
 public:
  using CNetMessageSetSpriteInteraction::CNetMessageSetSpriteInteraction;
  void Run() override;
};

// The dialog pair: in-dialog flag and role. Running it also ends any
// holding still and, with the flag set, runs the notice check.
class CNetMessageSetDialogMark : public CGameMessage<91, 4, CCreatureMessage> {
 public:
  CNetMessageSetDialogMark() = default;
  CNetMessageSetDialogMark(int32_t target, uint8_t flag, int32_t role)
      : CGameMessage(target), m_flag(flag), m_role(role) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_flag = 0;
  int32_t m_role = 0;
};
using CNetMessageSpriteDialogPair = CNetMessageSetDialogMark;

// Breaks the creature's conversation (flag 0 provoked, 1 a dialog starts).
class CNetMessageInterruptDialog : public CGameMessage<92, 4, CCreatureMessage> {
 public:
  CNetMessageInterruptDialog() = default;
  CNetMessageInterruptDialog(int32_t target, uint8_t flag) : CGameMessage(target), m_flag(flag) {}
  CNetMessageInterruptDialog(int32_t target, int32_t source, uint8_t flag) : CGameMessage(target), m_flag(flag) {
    m_source = source;
    m_callerId = source;
  }
  // RefByte: the creature (gives up when unknown), the end flag.
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
  void Run() override;
  uint8_t m_flag = 0;
};
using CNetMessageSpriteInterruptConversation = CNetMessageInterruptDialog;

// A good-side source acted against the target (an effect's arrival): the
// same break, posted with the source as caller.
using CNetMessageAttackedNotice = CNetMessageInterruptDialog;

// The projectile launch message is game/EffectNetMessages.h.

