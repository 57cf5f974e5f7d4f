// What the creature's game messages do when they run.
#include "creature/CreatureMessages.h"

#include "creature/RefreshMessages.h"

#include <cstring>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

void CNetMessageSpritePath::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  const int16_t n = int16_t(m_cells.size() > 32767 ? 32767 : m_cells.size());
  int32_t* copy = n > 0 ? new int32_t[size_t(n)] : nullptr;
  for (int16_t i = 0; i < n; ++i) copy[i] = m_cells[size_t(i)];
  c->SetPath(copy, n);
}

void CNetMessageSpriteStopWalk::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  c->ClearPath();
  c->CancelPathSearch();
  if (c->m_nSequence == 10) c->SetSequence(7);
  c->m_bSpriteUpdatePending = 1;
}

void CNetMessageSpriteSequence::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  uint8_t sequence = m_sequence;
  c->AdjustAttackSequence(sequence);  // attack and shoot follow the weapon the creature holds here
  c->SetSequence(sequence);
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

void CNetMessageSpriteOverlay::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr || m_code != 2) return;
  c->m_bShimmer = m_on;
  if (m_on) c->m_derivedStats.m_nState |= 0x10;
  else c->m_derivedStats.m_nState &= ~0x10u;
}


CNetMessageClearActions::CNetMessageClearActions(int32_t caller, int32_t target, CScriptedObject* creature)
    : CGameMessage(target) {
  m_callerId = caller;
  m_source = caller;
  if (creature != nullptr) creature->ClearActions(0);
}
