// Texts over objects, at points and with their speech, visual effects at a point or an object, the party's items by text and the party's export, for the base actions.
#include "ai/TextVisualExportActions.h"

#include <memory>
#include <string>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"

namespace vortan::texts {
namespace {

// Every action here answers with one of these codes; DisplayStringWaitAction alone returns
// kRunning, and it relies on being called again until it answers kDone.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr uint16_t kRunning = 0;
// DisplayStringOverObject gives the first colour to any creature, whereas DisplayStringWaitAction
// gives it only to creatures whose EA is 2.
constexpr uint32_t kMemberColour = 0xD7C8A0, kOtherColour = 0xFFB4B4;
constexpr uint32_t kNoName = 0xFFFFFFFFu;
constexpr uint32_t kExportingText = 0xF0006B;
constexpr int32_t kSpeechChannel = 6;
constexpr int32_t kWaitWithoutSound = 100;
constexpr uint32_t kExportFlag = 0x800;

// Without a talk table, or when the lookup fills nothing in, the caller gets a default entry, so
// callers test the text or the sound before using it.
TalkEntry LookUp(uint32_t strref) {
  TalkEntry entry;
  if (CTalkTable* table = ApplicationTalkTable()) table->Lookup(strref, entry);
  return entry;
}

// Trims a copy from the left, which is enough to make a string of nothing but blanks count as
// empty; the entry keeps its spacing.
bool HasText(const TalkEntry& entry) {
  CString text = entry.text;
  text.TrimLeft();
  return !text.IsEmpty();
}

// Fills in the three flags before the message is moved away, since ownership passes to the posting
// call and the pointer is empty afterwards.
void Post(CScriptedObject& self, uint32_t speaker, uint32_t text, uint32_t nameColour, uint32_t textColour,
          int32_t target, uint8_t mode, uint8_t keepInDialog, uint8_t sound) {
  auto m = std::make_unique<CNetMessageDisplayTextRef>(speaker, text, nameColour, textColour, -1, self.m_id, target);
  m->m_mode = mode;
  m->m_bDialog = keepInDialog;
  m->m_bSound = sound;
  self.PostObjectMessage(std::move(m));
}

// The area a visual effect of the object goes to: its own, or for the game
// runner the visible one.
CGameArea* EffectArea(const CScriptedObject& self) {
  if (self.GetObjectType() == CAreaObject::kTypeGameScriptRunner) {
    CMerGame* game = GetGame();
    return game != nullptr ? game->GetVisibleArea() : nullptr;
  }
  return self.m_pArea;
}

// Creates the effect here in shownIn and posts a message naming area, which may be a different
// one. The area must not be null, because its name is read; the answer is kDone whatever the
// creation yields.
uint16_t ShowVisualEffect(CScriptedObject& self, CGameArea* area, CGameArea* shownIn, const CPoint& at) {
  const std::string name = self.m_curAction.m_string1.GetString();
  CVEFComposite::Create(name, shownIn, at, -1, CPoint(-1, -1), 0, 0, 0);
  auto m = std::make_unique<CNetMessageCreateVisualEffect>(CResRef(name.c_str()), area->m_resRef, at.x, at.y, -1, -1,
                                                           int16_t(0), self.m_id, self.m_id);
  m->m_flags = 0x20;
  self.PostObjectMessage(std::move(m));
  return kDone;
}

}  // namespace

uint16_t DisplayStringOverObject(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  const CScriptAction& a = self.m_curAction;
  const uint16_t id = a.m_id;
  auto* creature = dynamic_cast<CGameSprite*>(target);
  uint32_t speaker = kNoName, nameColour = 0, textColour = kOtherColour;
  if (creature != nullptr) {
    speaker = uint32_t(creature->GetNameStrRef());
    nameColour = NameColor(creature->GetCircleColorIndex());
    textColour = kMemberColour;
    // For 292 an item's name replaces the creature's as speaker; with an empty string the
    // creature's own name stays.
    if (id == 292 && !a.m_string1.IsEmpty()) {
      CItemInstance item(CResRef(a.m_string1.GetString()), 0, 0, 0, 0, 0);
      speaker = item.GetName();
    }
    // Comes after the name has been chosen, so these actions drop it while the name colour is
    // kept.
    if (id == 262 || id == 346 || id == 376) speaker = kNoName;
  }
  // A blank line is a success with nothing posted; only a null target fails.
  if (!HasText(LookUp(uint32_t(a.m_number1)))) return kDone;
  const bool floats = id == 269 || id == 342 || id == 346;
  uint8_t mode = 0;
  // The order of the tests decides: a target with EA 2 is settled first, whoever acts. Action 342
  // over it gives mode 1 and action 262 gives 0. Over another creature, an acting creature follows
  // the same rule, but an acting object that is no creature gives 1 for either action.
  if (creature != nullptr && creature->GetEA() == 2)
    mode = floats ? 1 : 0;
  else if (target->GetObjectType() == CAreaObject::kTypeAreaScriptRunner)
    mode = 0;
  else if (dynamic_cast<CGameSprite*>(&self) != nullptr)
    mode = floats ? 1 : 0;
  else
    mode = 1;
  // Overrides whatever the chain above chose, so it has to stay after it.
  if (id == 388) mode = 2;
  Post(self, speaker, uint32_t(a.m_number1), nameColour, textColour, target->m_id, mode, id == 376 ? 1 : 0, 1);
  return kDone;
}

// Posts the line once for each member carrying the item, in party order, and ignores the target
// passed in. One carrier is enough for kDone; with none the action fails.
uint16_t DisplayStringOverCarriers(CScriptedObject& self, CAreaObject*) {
  CMerGame* game = GetGame();
  if (game == nullptr) return kFailed;
  const CResRef item(self.m_curAction.m_string1.GetString());
  uint16_t answer = kFailed;
  for (int index = 0; index < game->m_nPartySize; ++index) {
    CGameSprite* member = ResolveCreature(game->GetPartyMemberId(index));
    if (member == nullptr) continue;
    // Containers are searched only when no slot holds the item.
    const bool carries = member->FindItemSlot(item, 0, false, false) >= 0 ||
                         member->CountItemInContainers(item, 1, 0xFFFF) > 0;
    if (carries) answer = DisplayStringOverObject(self, member);
  }
  return answer;
}

uint16_t DisplayStringAtPoint(CScriptedObject& self, CAreaObject*) {
  const CScriptAction& a = self.m_curAction;
  CGameArea* area = self.m_pArea;
  // The text hangs on the area's script runner, so the action fails when that object cannot be
  // found.
  if (area == nullptr || area->m_nScriptRunner == -1 || ResolveObject(area->m_nScriptRunner) == nullptr)
    return kFailed;
  auto floating = std::make_unique<CNetMessageFloatingTextRef>(uint32_t(a.m_number1), kOtherColour,
                                                               area->m_nScriptRunner, false);
  floating->m_callerId = self.m_id;
  floating->m_point = a.m_point;
  self.PostObjectMessage(std::move(floating));
  // Action 408 also posts the line as a message aimed at the acting object itself, without sound.
  if (a.m_id == 408) Post(self, kNoName, uint32_t(a.m_number1), 0, kOtherColour, self.m_id, 0, 1, 0);
  return kDone;
}

uint16_t DisplayStringWaitAction(CScriptedObject& self, CAreaObject* target) {
  if (target == nullptr) return kFailed;
  CScriptAction& a = self.m_curAction;
  auto* actingCreature = dynamic_cast<CGameSprite*>(&self);
  // The first call starts sound and text and always answers kRunning, even for a blank line; later
  // calls only poll. This depends on the run count being raised between calls.
  if (self.m_nActionRunCount == 0) {
    auto* creature = dynamic_cast<CGameSprite*>(target);
    const uint32_t speaker = creature != nullptr ? uint32_t(creature->GetNameStrRef()) : kNoName;
    const uint32_t nameColour = creature != nullptr ? NameColor(creature->GetCircleColorIndex()) : 0;
    const uint32_t textColour = creature != nullptr && creature->GetEA() == 2 ? kMemberColour : kOtherColour;
    const TalkEntry entry = LookUp(uint32_t(a.m_number1));
    // Only a creature carries a speech sound of its own; another object's
    // line waits its 100 updates.
    if (entry.sound.resRef.IsValid() && actingCreature != nullptr) {
      CSound& speech = actingCreature->m_voiceSound;
      speech.SetResRef(entry.sound.resRef);
      speech.SetChannel(kSpeechChannel, target->m_pArea != nullptr ? target->m_pArea->m_nSlot : CSound::kNoArea);
      speech.Play(0);
      // Remembers in the action itself that speech was started, for the polling calls below to
      // read.
      a.m_number2 = 1;
      self.PostObjectMessage(std::make_unique<CNetMessagePlaySound>(entry.sound.resRef, self.m_id, kSpeechChannel));
    }
    if (HasText(entry)) Post(self, speaker, uint32_t(a.m_number1), nameColour, textColour, target->m_id, 1, 0, 0);
    return kRunning;
  }
  CMerGame* game = GetGame();
  const bool voices = game != nullptr && game->m_options.m_nVolumeVoices != 0;
  // With the voice volume at zero the sound's state is ignored and the count below ends the wait.
  if (voices && a.m_number2 != 0 && actingCreature != nullptr)
    return actingCreature->m_voiceSound.IsPlaying() ? kRunning : kDone;
  // The comparison is strict: a count of 100 still waits and 101 ends it.
  return self.m_nActionRunCount > kWaitWithoutSound ? kDone : kRunning;
}

uint16_t CreateVisualEffectAtPoint(CScriptedObject& self, CAreaObject*) {
  CGameArea* area = EffectArea(self);
  if (area == nullptr) return kFailed;
  return ShowVisualEffect(self, area, area, self.m_curAction.m_point);
}

uint16_t CreateVisualEffectOnObject(CScriptedObject& self, CAreaObject* target) {
  // The acting object needs an area of its own here; there is no fallback through EffectArea.
  if (target == nullptr || self.m_pArea == nullptr) return kFailed;
  CMerGame* game = GetGame();
  CGameArea* visible = game != nullptr ? game->GetVisibleArea() : nullptr;
  return ShowVisualEffect(self, self.m_pArea, visible != nullptr ? visible : self.m_pArea, target->m_pos);
}

uint16_t ExportPartyAction(CScriptedObject& self, CAreaObject*) {
  Post(self, kNoName, kExportingText, 0, 0xFFFF, -1, 0, 0, 1);
  CMerGame* game = GetGame();
  if (game == nullptr) return kDone;
  int32_t number = 0;
  for (int index = 0; index < game->m_nPartySize; ++index) {
    const int32_t id = game->GetPartyMemberId(index);
    CGameSprite* member = ResolveCreature(id);
    // Members that cannot be resolved or lack the flag are passed over before the number is
    // raised.
    if (member == nullptr || (member->m_baseStats.U32(CCreatureFileHeader::kFlags) & kExportFlag) == 0) continue;
    CString name;
    // Numbers follow the members exported, not their party positions: with the text "Hero" and
    // only the first and third members flagged, the names are Hero1 and Hero2.
    name.Format("%s%d", self.m_curAction.m_string1.GetString(), int(++number));
    // The game's export refuses a name that is not one plain component
    // (separators, "..", ':' or control characters): nothing is written.
    game->ExportCharacter(id, name, false);
  }
  return kDone;
}

}  // namespace vortan::texts
