// Running the action code's creature messages.
#include "actions/ActionMessages.h"

#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

void CNetMessageSetAnnouncedAction::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->m_nLastAnnouncedAction = m_action;
}

void CNetMessageCancelTalkAction::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_target)) c->CancelTalkAction();
}
