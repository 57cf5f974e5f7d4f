// Running the action code's creature messages.
#include "actions/ActionMessages.h"

#include "creature/GameSprite.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"

// Running a message resolves its target creature first, then stores the announced action or
// cancels the talk; the announced action travels as the target id followed by one 16-bit word.
void CNetMessageSetAnnouncedAction::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nLastAnnouncedAction = m_action;
}

void CNetMessageCancelTalkAction::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->CancelTalkAction();
}

// ---- 71 announced action

void CNetMessageSetAnnouncedAction::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefWord(m_targetId, m_action);
}

bool CNetMessageSetAnnouncedAction::Unmarshal(std::span<const uint8_t> packet) {
  using vortan::payload::TargetRule;
  // The target is mandatory in the packet, and the read's outcome passes through Received.
  return Received(vortan::payload::ReadRefWord(packet, TargetRule::kRequired, m_targetId, m_action));
}
