// The inline base actions on one object: killing and hurting through effects, switching objects on and off, speech, identity bytes, flags, containers emptied, morale and the non-party lists.
#include "ai/InlineObjectActions.h"

#include <algorithm>
#include <memory>

#include "ai/ObjectActionMessages.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/GameContainer.h"
#include "area/ViewportSeam.h"
#include "area/objects/AreaAmbientSound.h"
#include "area/objects/AreaAnimation.h"
#include "creature/CreatureStateMessages.h"
#include "creature/AppearanceMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "framework/core/AppHost.h"
#include "game/MessagePayload.h"
#include "game/ActionNetMessages.h"
#include "game/EffectNetMessages.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PartyMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/NetMessageTransformItem.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSpriteUpdate.h"
#include "rules/records/CItemInstance.h"

namespace vortan::inline_actions {
namespace {

// A missing or unsuitable target counts as done in the hurting, showing and speech cases, but as
// failed in 370, 379, 384 and 390. Keep that split when adding a case, as scripts can see the
// difference.
constexpr uint16_t kDone = 0xFFFF;
constexpr uint16_t kFailed = 0xFFFE;
constexpr uint16_t kOpcodeDamage = 12, kOpcodeDeath = 13, kOpcodeCure = 4, kOpcodeLuck = 104;
constexpr int16_t kTriggerNear = 0x00D6;

// The effect of a record made for the action, or null for an opcode
// without a class.
std::unique_ptr<CActiveEffect> MakeEffect(uint16_t opcode, uint32_t param1, uint32_t param2, uint8_t timing,
                                          const CPoint& source, int32_t sourceId, const CPoint& target,
                                          int32_t creatorId) {
  ItemEffectRecord record;
  // Has to come before the assignments below: it fills in the record for the opcode, and the
  // action's own values then replace what it put in those three fields.
  InitItemEffectRecord(record, opcode);
  record.param1 = param1;
  record.param2 = param2;
  record.timing = timing;
  // The pointer is owned from here on, and PostEffect moves it into the message, so an effect that
  // is not posted is freed.
  return std::unique_ptr<CActiveEffect>(CActiveEffect::CreateFromRecord(
      record, EffectSourcePoint(source), sourceId, EffectTargetPoint(target), creatorId));
}

// The message is addressed to the target but posted through the acting object. The effect is taken
// by value, so the caller gives it up even when nothing is posted.
void PostEffect(CScriptedObject& self, CAreaObject& target, std::unique_ptr<CActiveEffect> effect, uint8_t flag,
                int32_t caller) {
  // Covers the null MakeEffect gives for an opcode without a class; the action then still answers
  // done.
  if (!effect) return;
  auto message = std::make_unique<CNetMessageAddEffect>(target.m_id, std::move(effect), flag);
  // Set separately because the constructor does not take it, and before the message is moved away.
  message->m_callerId = caller;
  self.PostObjectMessage(std::move(message));
}

// Shows a point effect at the target's position, in the viewport of the acting object's area, and
// then posts the death effect. Without a viewport the death is posted all the same. The effect
// names no source, whereas Die makes the target its own source and creator.
uint16_t Kill(CScriptedObject& self, CGameSprite& target) {
  if (self.m_pArea != nullptr && self.m_pArea->m_pViewport != nullptr)
    self.m_pArea->m_pViewport->StartPointEffect(target.m_pos);
  PostEffect(self, target, MakeEffect(kOpcodeDeath, 0, 0x100, 0, CPoint(-1, -1), -1, CPoint(-1, -1), -1), 0, self.m_id);
  return kDone;
}

uint16_t Die(CScriptedObject& self, CGameSprite& target) {
  // A target that already has this state bit gets no further death effect, and the action still
  // counts as done.
  if (target.GetLiveStats().m_nState & 0x800) return kDone;
  PostEffect(self, target,
             MakeEffect(kOpcodeDeath, 0, 4, 0, CPoint(-1, -1), target.m_id, CPoint(-1, -1), target.m_id), 1,
             self.m_id);
  return kDone;
}

// 298 and 306: a damage effect aimed from the acting object.
uint16_t Damage(CScriptedObject& self, CGameSprite& target, int32_t amount, int32_t kind) {
  // The source id and position are the acting object's, while the creator id is the target's.
  // Amount and kind go through unsigned fields, so a negative amount keeps its bit pattern.
  PostEffect(self, target,
             MakeEffect(kOpcodeDamage, uint32_t(amount), uint32_t(kind), 0, CPoint(-1, -1), self.m_id, self.m_pos,
                        target.m_id),
             0, self.m_id);
  return kDone;
}

// 306: number 1 percent of the hit points (a signed 16-bit value), in 64
// bits held to the 32-bit range, truncated toward zero.
int32_t PercentOfHitPoints(CGameSprite& target, int32_t percent) {
  // The stored field is unsigned, so the cast is what makes a raw 0xFFFE read as -2. The 64-bit
  // type keeps the product below from overflowing.
  const int64_t hitPoints = int16_t(target.m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  // 45 hit points at 50 percent give 2250 / 100, which is 22; 7 points at -50 percent give -3.
  return int32_t(std::clamp<int64_t>(hitPoints * percent / 100, INT32_MIN, INT32_MAX));
}

// The default branch stands for 159, since ObjectAction sends only 153 to 159 here. Another id
// passed in would change the alignment.
void SetIdentityByte(CScriptObjectSpec& spec, uint16_t id, uint8_t value) {
  switch (id) {
    case 153: spec.m_EnemyAlly = value; break;
    case 154: spec.m_General = value; break;
    case 155: spec.m_Race = value; break;
    case 156: spec.m_Class = value; break;
    case 157: spec.m_Specifics = value; break;
    case 158: spec.m_Gender = value; break;
    default: spec.m_Alignment = value; break;
  }
}

// The object specifier and the live copy take the byte; the base copy
// becomes the old live copy with the new byte.
uint16_t SetIdentity(CScriptedObject& self, CGameSprite& target) {
  const CScriptAction& a = self.m_curAction;
  const uint8_t value = uint8_t(a.m_number1);
  // Copied before SetObjectSpecs is called, because that call may alter the live specifier and its
  // earlier state is needed below.
  CScriptObjectSpec oldLive = target.m_liveSpec;
  CScriptObjectSpec spec = target.GetObjectSpec();
  SetIdentityByte(spec, a.m_id, value);
  target.SetObjectSpecs(spec, true, false);
  SetIdentityByte(oldLive, a.m_id, value);
  // Written after SetObjectSpecs, so the earlier live specifier with its one new byte replaces
  // whatever that call left in both copies.
  target.m_liveSpec = oldLive;
  target.m_fileSpec = oldLive;
  // Only the machine that controls the target announces the change; the others alter their own
  // copy and stay quiet.
  if (target.IsControlledHere()) self.PostObjectMessage(std::make_unique<CNetMessageSpriteUpdate>(target.m_id));
  return kDone;
}

bool IsPartyMember(const CAreaObject& object) {
  CMerGame* game = GetGame();
  // A slot of -1 means the object is not a party character. Without a game nobody counts as a
  // member.
  return game != nullptr && game->GetCharacterSlot(object.m_id) != -1;
}

uint16_t NearRegion(CScriptedObject& self, CAreaObject* region) {
  if (region == nullptr) return kDone;
  // The distance matters only when a creature is acting; other scripted objects set off the
  // trigger from anywhere.
  if (dynamic_cast<CGameSprite*>(&self) != nullptr) {
    const CPoint at = self.m_pos, ref = region->GetPosition();
    // Compared in cells of 16 by 12, each axis on its own. From (100, 60) to (140, 84) the cells
    // are (6, 5) and (8, 7), so both differences are 2 and the region is near. An x of 144 would
    // be cell 9 and too far.
    const int32_t dx = std::abs(at.x / 16 - ref.x / 16), dy = std::abs(at.y / 12 - ref.y / 12);
    // Too far is not a failure: the action is done and no trigger is sent.
    if (std::max(dx, dy) > 2) return kDone;
  }
  // The trigger goes to the region, with the acting object as its cause.
  self.PostObjectMessage(std::make_unique<CNetMessageAddTrigger>(region->m_id, self.m_id, kTriggerNear, 0, self.m_id));
  return kDone;
}

// 223 empties every slot of the acting container; 280 only the slots whose
// item flags have 0x4, lack 0x1 and hold every bit of number 1.
uint16_t EmptyContainer(CScriptedObject& self) {
  auto* container = dynamic_cast<CGameContainer*>(&self);
  if (container == nullptr) return kFailed;
  const bool filtered = self.m_curAction.m_id == 280;
  const uint32_t wanted = uint32_t(self.m_curAction.m_number1);
  // Read once before the loop. Emptied slots stay in place until CompactItems, so the indexes
  // remain valid while items are taken out.
  const int32_t count = container->GetItemCount();
  for (int32_t i = 0; i < count; ++i) {
    CItemInstance* item = container->GetItem(int16_t(i));
    if (item == nullptr) continue;
    if (filtered) {
      const uint32_t flags = item->GetItemFlags();
      // With number 1 of 0x8, flags of 0xC pass, 0x8 fails for want of 0x4 and 0xD fails because
      // of 0x1. Number 1 of 0 asks for no further bits.
      if ((flags & 0x4) == 0 || (flags & 0x1) != 0 || (flags & wanted) != wanted) continue;
    }
    container->SetItem(int16_t(i), nullptr);
  }
  // Closes the gaps only after the loop; doing it inside would move items into indexes already
  // passed.
  container->CompactItems();
  return kDone;
}

}  // namespace

uint16_t ObjectAction(CScriptedObject& self, CAreaObject* target) {
  const CScriptAction& a = self.m_curAction;
  // A dynamic_cast of null gives null, so a missing target and one that is not a creature take the
  // same path in the cases below.
  auto* creature = dynamic_cast<CGameSprite*>(target);
  auto* actingCreature = dynamic_cast<CGameSprite*>(&self);
  switch (a.m_id) {
    case 68: return creature != nullptr ? Kill(self, *creature) : kDone;
    case 131: return creature != nullptr ? Die(self, *creature) : kDone;
    case 298: return creature != nullptr ? Damage(self, *creature, a.m_number1, a.m_number2) : kDone;
    case 306:
      return creature != nullptr ? Damage(self, *creature, PercentOfHitPoints(*creature, a.m_number1), a.m_number2)
                                 : kDone;
    case 241:
      if (creature != nullptr)
        PostEffect(self, *creature, MakeEffect(kOpcodeCure, 0, 0, 1, self.m_pos, self.m_id, CPoint(-1, -1), -1), 0,
                   self.m_id);
      return kDone;
    case 259:
      if (creature != nullptr) {
        // The caller recorded here is the creature itself, where the other effect cases record the
        // acting object.
        PostEffect(self, *creature,
                   MakeEffect(kOpcodeLuck, uint32_t(a.m_number1), 0, 1, CPoint(-1, -1), -1, CPoint(-1, -1), -1), 0,
                   creature->m_id);
        // Called directly and not through the message, so the text does not wait for the effect to
        // be applied.
        creature->BuildFeedbackText(50, a.m_number1, 0, 0, -1, 0, CString());
      }
      return kDone;
    case 125:
      // Party members cannot be hidden this way. Showing, in 126, has no such test.
      if (creature != nullptr && !IsPartyMember(*creature))
        self.PostObjectMessage(std::make_unique<CNetMessageSetObjectShown>(creature->m_id, 0u));
      return kDone;
    case 126:
      if (creature != nullptr) self.PostObjectMessage(std::make_unique<CNetMessageSetObjectShown>(creature->m_id, 1u));
      return kDone;
    case 301:
      if (auto* animation = dynamic_cast<CAreaAnimation*>(target)) {
        // Changed here at once and announced afterwards. Only the low 16 bits decide, so 65536
        // counts as off.
        animation->SetShownBit((a.m_number1 & 0xFFFF) != 0);
        self.PostObjectMessage(std::make_unique<CNetMessageSetObjectShown>(animation->m_id, uint32_t(a.m_number1)));
      }
      return kDone;
    case 316:
      if (auto* sound = dynamic_cast<CAreaAmbientSound*>(target)) {
        sound->SetActive((a.m_number1 & 0xFFFF) != 0);
        self.PostObjectMessage(std::make_unique<CNetMessageSetObjectShown>(sound->m_id, uint32_t(a.m_number1)));
      }
      return kDone;
    case 132:
    case 271:
      if (creature != nullptr) {
        // The condition groups as either 271 or a running cut-scene: 271 sends 1 in all cases,
        // while 132 sends 1 only during a cut-scene.
        const uint8_t flag = a.m_id == 271 || GetAppHost().IsInCutscene() ? 1 : 0;
        self.PostObjectMessage(
            std::make_unique<CNetMessageSpeakStrRef>(uint32_t(a.m_number1), flag, self.m_id, creature->m_id));
      }
      return kDone;
    case 320:
      // Number 2 picks the entry by its low byte and number 1 is the value put there. The answer
      // is 0xFFFE whether or not the message was posted.
      if (creature != nullptr)
        self.PostObjectMessage(std::make_unique<CNetMessageSetSoundSetEntry>(creature->m_id, uint8_t(a.m_number2),
                                                                             uint32_t(a.m_number1)));
      return kFailed;
    case 153: case 154: case 155: case 156: case 157: case 158: case 159:
      return creature != nullptr ? SetIdentity(self, *creature) : kDone;
    case 218:
      // Works on the acting creature and ignores the target, as 261 does.
      if (actingCreature == nullptr) return kFailed;
      actingCreature->OnAutoPause(0x100);
      return kDone;
    case 261:
      // Only the point is stored; no movement starts here.
      if (actingCreature != nullptr) actingCreature->m_ptRememberedDestination = a.m_point;
      return kDone;
    case 390: {
      auto* scripted = dynamic_cast<CScriptedObject*>(target);
      if (creature == nullptr || scripted == nullptr) return kFailed;
      // Set directly so that it holds on this machine before the message runs. The low byte
      // counts, so 256 turns the scripts back on.
      scripted->m_bScriptsOff = uint8_t(a.m_number1);
      self.PostObjectMessage(std::make_unique<CNetMessageBlockScripts>(uint8_t(a.m_number1), self.m_id, creature->m_id));
      return kDone;
    }
    case 370:
      // The status comes straight from SetBaseStat, so it can be other than done.
      return creature != nullptr ? creature->SetBaseStat(a.m_number1, a.m_number2, a.m_number3) : kFailed;
    case 384:
      if (creature == nullptr) return kFailed;
      // The experience is paid from the live stats before the base value is cleared, so the
      // clearing cannot touch this payment. With number 1 of 0 the base value stays and a repeat
      // pays again.
      if (CMerGame* game = GetGame()) game->AddPartyExperience(uint32_t(creature->GetLiveStats().GetStat(43)));
      if (a.m_number1 != 0) creature->m_baseStats.SetU32(CCreatureFileHeader::kXPValue, 0);
      return kDone;
    case 379: {
      if (creature == nullptr) return kFailed;
      // Only a container or a creature can hand over items; the other object types fail before
      // anything is posted.
      const uint8_t type = self.GetObjectType();
      if (type != CAreaObject::kTypeContainer && type != CAreaObject::kTypeCreature) return kFailed;
      self.PostObjectMessage(std::make_unique<CNetMessageTransferItems>(uint32_t(a.m_number1), self.m_id, creature->m_id));
      return kDone;
    }
    case 329: return NearRegion(self, target);
    case 223:
    case 280: return EmptyContainer(self);
    case 371:
      self.PostObjectMessage(
          std::make_unique<CNetMessageSetMoraleState>(uint32_t(a.m_number1), uint32_t(a.m_number2), self.m_id, self.m_id));
      return kDone;
    case 216:
    case 217:
      // 216 sends 1 and 217 sends 0, both for the acting object and not the target.
      self.PostObjectMessage(std::make_unique<CNetMessageSetNpcMember>(self.m_id, uint8_t(a.m_id == 216 ? 1 : 0)));
      return kDone;
    default: return kFailed;
  }
}

}  // namespace vortan::inline_actions

namespace {
// Shared by Marshal and Run, so that a line has the same colour on the sending machine and on the
// receiving ones.
uint32_t SpeechColour(const CGameSprite& creature) { return creature.GetEA() == 2 ? 0xD7C8A0 : 0xFFB4B4; }
}  // namespace

// Looks the speaker up on the sending machine and writes its name and colour as finished values.
// If the speaker is gone, the name goes out as 0xFFFFFFFF with the default colour, and the message
// is still written.
void CNetMessageSpeakStrRef::Marshal(std::vector<uint8_t>& payload) const {
  CGameSprite* creature = vortan::ResolveCreature(m_targetId);
  const uint32_t colour = creature != nullptr ? SpeechColour(*creature) : 0xFFB4B4;
  const uint32_t name =
      creature != nullptr ? creature->m_baseStats.U32(CCreatureFileHeader::kLongName) : 0xFFFFFFFFu;
  vortan::payload::Writer w;
  // The order and width of these writes are the message's layout, so a change here must be matched
  // wherever it is read.
  w.ReferenceOrNone(m_targetId);
  w.U32(name);
  w.U32(m_strref);
  w.U32(colour);
  w.U32(colour);
  w.U32(0xFFFFFFFFu);  // no marker
  w.U8(0);             // window argument
  w.U8(0);             // not floating
  payload = w.Take();
}

void CNetMessageSpeakStrRef::Run() {
  CGameSprite* creature = vortan::ResolveCreature(m_targetId);
  // A speaker that no longer exists when the message runs says nothing.
  if (creature == nullptr) return;
  const uint32_t colour = SpeechColour(*creature);
  // The name is read from the creature at this point, so a change made after posting shows. The
  // one colour fills both colour arguments, as Marshal writes it twice.
  creature->DisplayStringWithName(int32_t(creature->m_baseStats.U32(CCreatureFileHeader::kLongName)), int32_t(m_strref),
                                  colour, colour);
}
