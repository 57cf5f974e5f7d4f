// What the creature's game messages do when they run.
#include "creature/CreatureMessages.h"

#include "creature/RefreshMessages.h"

#include <cstring>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

void CNetMessageSpriteSequence::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  uint8_t sequence = m_sequence;
  c->AdjustAttackSequence(sequence);  // attack and shoot follow the weapon the creature holds here
  c->SetSequence(sequence);
  // The machine that controls the creature tells the others its new motion.
  if (c->IsControlledHere()) c->m_bSpriteUpdatePending = 1;
}

void CNetMessageSpriteClearActionFlag::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_bActionFlag = 0;
}

void CNetMessageSpriteCurrentArea::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_currentArea = m_area;
}

void CNetMessageSpritePathNotified::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_bPathNotified = 1;
}



CNetMessageClearActions::CNetMessageClearActions(int32_t caller, int32_t target, CScriptedObject* creature)
    : CGameMessage(target) {
  m_callerId = caller;
  m_source = caller;
  if (creature != nullptr) creature->ClearActions(0);
}
