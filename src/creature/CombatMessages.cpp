// Running the swing's and the conversation break's messages on their creature.
#include "creature/CombatMessages.h"

#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

void CNetMessageSpriteFaceToward::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->SetFacing(c->GetDirectionTo(m_point));
}

void CNetMessageSpriteLastAttacker::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nLastAttackerId = m_attacker;
}

void CNetMessageSpriteDialogPair::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  c->SetDialogPair(m_flag, m_role);
  c->m_nHoldStill = 0;
  if (m_flag) c->CheckNoticed();
}

void CNetMessageSpriteInterruptConversation::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->InterruptConversation(m_flag);
}

