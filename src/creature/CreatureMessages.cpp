// What the creature's game messages do when they run.
#include "creature/CreatureMessages.h"

#include "creature/RefreshMessages.h"

#include <cstring>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

// Each message carries an object ID and looks the object up only when it runs, so a target that is
// gone by then is skipped. The sprite messages set one piece of creature state, while the
// clear-actions message also accepts scripted objects that are not creatures. That message does
// part of its work in its constructor, then sends just the target and finishes in Run.
void CNetMessageSpriteSequence::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_target);
  if (c == nullptr) return;
  // The adjustment works on a local copy, so m_sequence stays as it was set or received.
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
  // The local object is cleared at construction, before the message runs; null skips this.
  if (creature != nullptr) creature->ClearActions(0);
}

void CNetMessageClearActions::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefOnly(m_targetId, false);
}

bool CNetMessageClearActions::Unmarshal(std::span<const uint8_t> packet) {
  return Received(vortan::payload::ReadRefOnly(packet, vortan::payload::TargetRule::kRequired, m_targetId));
}

void CNetMessageClearActions::Run() {
  CAreaObject* target = vortan::ResolveObject(m_targetId);
  if (auto* creature = dynamic_cast<CGameSprite*>(target)) {
    // Path and search go as well as the actions, so no walk outlives the orders behind it.
    creature->ClearPath();
    creature->CancelPathSearch();
    creature->ClearActions(0);
    creature->SetCurrentAction(CScriptedObject::NoAction());
    creature->SetSequence(7);
    return;
  }
  // A null target fails both casts and falls through to the end.
  if (auto* scripted = dynamic_cast<CScriptedObject*>(target)) {
    scripted->ClearActions(0);
    scripted->SetCurrentAction(CScriptedObject::NoAction());
  }
}
