// The game messages of a swing and of a conversation break: facing, last attacker, projectile launch, dialog pair, interruption.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "creature/CreatureMessages.h"
#include "framework/core/Geometry.h"

// Turns the creature toward a point.
class CNetMessageSpriteFaceToward : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 40;
  CNetMessageSpriteFaceToward(int32_t target, const CPoint& point) : CCreatureMessage(kSubtype, target), m_point(point) {}
  void Run() override;
  CPoint m_point;
};

// The target remembers who attacked it last (its last-attacker object).
class CNetMessageSpriteLastAttacker : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 41;
  CNetMessageSpriteLastAttacker(int32_t target, int32_t attacker)
      : CCreatureMessage(kSubtype, target), m_attacker(attacker) {
    m_source = attacker;
  }
  void Run() override;
  int32_t m_attacker;
};

// The dialog pair: in-dialog flag and role. Running it also ends any
// holding still and, with the flag set, runs the notice check.
class CNetMessageSpriteDialogPair : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 42;
  CNetMessageSpriteDialogPair(int32_t target, uint8_t flag, int32_t role)
      : CCreatureMessage(kSubtype, target), m_flag(flag), m_role(role) {}
  void Run() override;
  uint8_t m_flag;
  int32_t m_role;
};

// Breaks the creature's conversation (flag 0 provoked, 1 a dialog starts).
class CNetMessageSpriteInterruptConversation : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 43;
  CNetMessageSpriteInterruptConversation(int32_t target, uint8_t flag) : CCreatureMessage(kSubtype, target), m_flag(flag) {}
  void Run() override;
  uint8_t m_flag;
};

// A good-side source acted against the target: the target reacts as to
// being attacked (its conversation breaks) with the flag.
class CNetMessageAttackedNotice : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 92;
  CNetMessageAttackedNotice(int32_t target, int32_t source, uint8_t flag) : CCreatureMessage(kSubtype, target), m_flag(flag) {
    m_source = source;
  }
  void Run() override;
  uint8_t m_flag;
};

// Tells the other machines a projectile was launched; the launching machine
// fires its own.
class CNetMessageCreateProjectile : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 44;
  CNetMessageCreateProjectile(uint16_t type, int32_t targetId, const CPoint& point, int32_t distance, int32_t attacker)
      : CCreatureMessage(kSubtype, attacker), m_type(type), m_targetId(targetId), m_point(point), m_distance(distance) {}
  uint16_t m_type;
  int32_t m_targetId;
  CPoint m_point;
  int32_t m_distance;
};

