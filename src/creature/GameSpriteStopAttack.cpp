// CGameSprite::StopAttack: an attack-like current action ends on request.
#include "creature/GameSprite.h"

#include <algorithm>
#include <iterator>

#include "game/ActionNetMessages.h"

// Only a current action whose id is in this fixed list is stopped: StopAttack overwrites it with a
// default action, then posts itself the message that clears the action queue.
bool CGameSprite::IsStoppableAttack(uint16_t id) {
  static constexpr uint16_t kAttacks[] = {8, 137, 139, 198, 265, 266, 267, 293, 294, 334};
  return std::find(std::begin(kAttacks), std::end(kAttacks), id) != std::end(kAttacks);
}

void CGameSprite::StopAttack() {
  if (!IsStoppableAttack(uint16_t(GetCurrentActionId()))) return;
  SetCurrentAction(CScriptAction());
  PostMessage(std::make_unique<CNetMessageClearActionQueue>(m_id, m_id));
}
