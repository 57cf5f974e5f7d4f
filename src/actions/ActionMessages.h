// The game messages the creature's action code posts about the creature it runs on.
#pragma once

#include "game/FeedbackMessages.h"

#include <cstdint>

#include "creature/CreatureMessages.h"
#include "creature/AppearanceMessages.h"
#include "creature/RefreshMessages.h"
#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"

// The action the creature has announced to the other machines (the actions
// whose start they must see, or 0 once another action follows one of them).
// Running it stores the id; a creature that no longer resolves is left.
class CNetMessageSetAnnouncedAction : public CGameMessage<71, 2, CCreatureMessage> {
 public:
  CNetMessageSetAnnouncedAction() = default;
  CNetMessageSetAnnouncedAction(int32_t target, uint16_t action) : CGameMessage(target), m_action(action) {}
  void Marshal(std::vector<uint8_t>& payload) const override;
  bool Unmarshal(std::span<const uint8_t> packet) override;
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

// A creature's dialog counter: how many conversations it has had. It
// travels as the saved-value message (subtype 48).
class CNetMessageSetDialogCounter : public CNetMessageSetSpriteSavedValue {
 public:
  CNetMessageSetDialogCounter(int32_t creature, int32_t count)
      : CNetMessageSetSpriteSavedValue(creature, count), m_count(count) {}
  void Run() override;
  int32_t m_count = 0;
};
using CNetMessageSetTalkCount = CNetMessageSetDialogCounter;

// An on-hit spell: the creature casts it at an object on the machine that
// controls it, through the cast-spell message.
using CNetMessageCastSpellOnObject = CNetMessageCastSpell;

// The inline actions' names for messages the creature core and the game
// already carry: an inventory item destroyed (the slot emptied and its
// effects taken off where the creature is controlled), the effects aged
// with the morale reset, the selectable flag, the walk stopped and the
// animation replaced.
using CNetMessageDestroyInventoryItem = CNetMessageRemoveSlotItem;
using CNetMessageAgeEffects = CNetMessageExpireEffects;
using CNetMessageSetSelectable = CNetMessageSpriteSelectable;
using CNetMessageStopWalking = CNetMessageSpriteStop;
using CNetMessageSetAnimation = CNetMessageSpriteAnimation;
