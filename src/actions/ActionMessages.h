// The game messages the creature's action code posts about the creature it runs on.
#pragma once

#include <cstdint>

#include "creature/CreatureMessages.h"

// The action the creature has announced to the other machines (the actions
// whose start they must see, or 0 once another action follows one of them).
// Running it stores the id; a creature that no longer resolves is left.
class CNetMessageSetAnnouncedAction : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 71;
  // Run here and sent to every player when the creature is controlled here.
  static constexpr int32_t kCategory = 2;
  CNetMessageSetAnnouncedAction(int32_t target, uint16_t action)
      : CCreatureMessage(kSubtype, target), m_action(action) {
    m_category = kCategory;
  }
  void Run() override;
  uint16_t m_action;
};

// Asks the listener of a conversation that is starting to give up its own
// talking action: run on the machine that controls it
// (`CGameSprite::CancelTalkAction`).
class CNetMessageCancelTalkAction : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 72;
  static constexpr int32_t kCategory = 1;
  explicit CNetMessageCancelTalkAction(int32_t target) : CCreatureMessage(kSubtype, target) { m_category = kCategory; }
  void Run() override;
};

// Makes the creature cast a spell at an object on the machine that
// controls it (an on-hit spell): no range check, feedback on.
class CNetMessageCastSpellOnObject : public CCreatureMessage {
 public:
  static constexpr uint8_t kSubtype = 73;
  static constexpr int32_t kCategory = 1;
  CNetMessageCastSpellOnObject(int32_t caster, const CResRef& spell, int32_t targetId)
      : CCreatureMessage(kSubtype, caster), m_spell(spell), m_targetId(targetId) {
    m_category = kCategory;
  }
  void Run() override;
  CResRef m_spell;
  int32_t m_targetId;
};
