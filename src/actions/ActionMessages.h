// The game messages the creature's action code posts about the creature it runs on.
#pragma once

#include <cstdint>

#include "creature/CreatureMessages.h"
#include "game/EffectNetMessages.h"

// The action the creature has announced to the other machines (the actions
// whose start they must see, or 0 once another action follows one of them).
// Running it stores the id; a creature that no longer resolves is left.
class CNetMessageSetAnnouncedAction : public CGameMessage<71, 2, CCreatureMessage> {
 public:
  CNetMessageSetAnnouncedAction() = default;
  CNetMessageSetAnnouncedAction(int32_t target, uint16_t action) : CGameMessage(target), m_action(action) {}
  void Run() override;
  uint16_t m_action = 0;
};

// Asks the listener of a conversation that is starting to give up its own
// talking action: run on the machine that controls it
// (`CGameSprite::CancelTalkAction`). It carries the stop-attack message's
// number and payload (the target only): a received 6 is rebuilt as
// `CNetMessageStopAttack`, whose run ends the same ten actions.
class CNetMessageCancelTalkAction : public CGameMessage<6, 1, CCreatureMessage> {
 public:
  CNetMessageCancelTalkAction() = default;
  explicit CNetMessageCancelTalkAction(int32_t target) : CGameMessage(target) {}
  void Run() override;
};

// An on-hit spell: the creature casts it at an object on the machine that
// controls it, through the cast-spell message.
using CNetMessageCastSpellOnObject = CNetMessageCastSpell;
