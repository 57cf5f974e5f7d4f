// Running the swing's and the conversation break's messages on their creature.
#include "creature/CombatMessages.h"

#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

// Each Run looks up its target creature by ID and does nothing when none is found; otherwise it
// sets the creature's fields or calls its method.
void CNetMessageSpriteFaceToward::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->SetFacing(c->GetDirectionTo(m_point));
}

void CNetMessageSetSpriteInteraction::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  c->m_nDialogRequestCount = int32_t(m_nKind);
  c->m_nDialogPartnerId = m_attacker;
}

// Replaces the inherited Run, so the request count and the dialog partner stay untouched.
void CNetMessageSpriteLastAttacker::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nLastAttackerId = m_attacker;
}

void CNetMessageSpriteDialogPair::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  c->m_nDialogRequestCount = 0;  // the pending interaction is over
  c->SetDialogPair(m_flag, m_role);
  c->m_nHoldStill = 0;
  // Comes last, when the new pair is set and holding still has ended.
  if (m_flag) c->CheckNoticed();
}

void CNetMessageSpriteInterruptConversation::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->InterruptConversation(m_flag);
}

