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
  CNetMessageDisplayTextRef::Installed() = [](const CNetMessageDisplayTextRef& m) {
    // The line goes where the display-text message's own lines go: the
    // world screen's message box.
    vortan::TalkEntry name, text;
    if (CTalkTable* table = vortan::ApplicationTalkTable()) {
      if (m.m_speaker != 0xFFFFFFFFu) table->Lookup(m.m_speaker, name);
      table->Lookup(m.m_text, text);
    }
    CString speaker = name.text;
    if (CGameSprite* creature = vortan::ResolveCreature(m.m_target))
      if (int32_t(m.m_speaker) == creature->GetNameStrRef()) speaker = creature->GetNameText();
    if (text.text.IsEmpty()) return;
    vortan::GetAppHost().DisplayWorldText(speaker.GetString(), text.text.GetString(), m.m_flags[2]);
  };
}
