// The local runs of the messages that hand effects over and show their texts.
#include <memory>

#include "ai/ScriptedObject.h"
#include "area/objects/AreaObject.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "effects/CActiveEffect.h"
#include "framework/core/CTalkTable.h"
#include "game/ObjectRegistrySeam.h"
#include "game/RestScreensSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"

void vortan::InstallEffectMessageRuns() {
  CNetMessageAddEffect::Installed() = [](int32_t target, std::unique_ptr<CActiveEffect>& effect, uint8_t force) {
    // A target that is gone leaves the effect with the message, which
    // destroys it.
    CAreaObject* object = vortan::ResolveObject(target);
    if (object == nullptr || (object->GetObjectType() & CAreaObject::kTypeAnyScripted) == 0) return;
    auto* scripted = dynamic_cast<CScriptedObject*>(object);
    if (scripted == nullptr) return;
    scripted->TakeEffect(effect.release(), 1, force != 0, true);
  };
}
