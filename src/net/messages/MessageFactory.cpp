// The classes the dispatcher can make by subtype.
#include "net/messages/MessageFactory.h"

#include "game/ActionNetMessages.h"
#include "game/EffectNetMessages.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageAreaViewPoint.h"
#include "net/NetMessages.h"

namespace vortan {

namespace {
template <typename T>
std::unique_ptr<CNetMessage> Make() {
  return std::make_unique<T>();
}
}  // namespace

std::unique_ptr<CNetMessage> CreateGameMessage(uint8_t subtype) {
  switch (subtype) {
    case CNetMessageAddAction::kSubtype: return Make<CNetMessageAddAction>();
    case CNetMessageAddEffect::kSubtype: return Make<CNetMessageAddEffect>();
    case CNetMessageClearActionQueue::kSubtype: return Make<CNetMessageClearActionQueue>();
    case CNetMessageStopAttack::kSubtype: return Make<CNetMessageStopAttack>();
    case CNetMessageClearTriggers::kSubtype: return Make<CNetMessageClearTriggers>();
    case CNetMessageCreateProjectile::kSubtype: return Make<CNetMessageCreateProjectile>();
    case CNetMessageAppendAction::kSubtype: return Make<CNetMessageAppendAction>();
    case CNetMessageQueueResponse::kSubtype: return Make<CNetMessageQueueResponse>();
    case CNetMessageAttachVisualEffect::kSubtype: return Make<CNetMessageAttachVisualEffect>();
    case CNetMessageDetachVisualCell::kSubtype: return Make<CNetMessageDetachVisualCell>();
    case CNetMessageSetSpecialScript::kSubtype: return Make<CNetMessageSetSpecialScript>();
    case CNetMessageCastSpell::kSubtype: return Make<CNetMessageCastSpell>();
    case CNetMessageAreaViewPoint::kSubtype: return Make<CNetMessageAreaViewPoint>();
    case CNetMessageExpireEffects::kSubtype: return Make<CNetMessageExpireEffects>();
    case CNetMessageRemoveAreaVisuals::kSubtype: return Make<CNetMessageRemoveAreaVisuals>();
    case CNetMessageSetAreaScript::kSubtype: return Make<CNetMessageSetAreaScript>();
    case CNetMessageSetSpriteState::kSubtype: return Make<CNetMessageSetSpriteState>();
    case CNetMessageBlockScripts::kSubtype: return Make<CNetMessageBlockScripts>();
    case CNetMessageKeepAlive::kSubtype: return Make<CNetMessageKeepAlive>();
    default: return nullptr;
  }
}

}  // namespace vortan
