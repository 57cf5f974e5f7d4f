// The small creature actions the dispatcher runs itself: waits, flags, names, a few effects, kit changes, destroying items, gold, the game-held mark and the sequence.
#include "actions/InlineActions_local.h"

#include <algorithm>
#include <memory>

#include "actions/ActionMessages.h"
#include "creature/AppearanceMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetDialog.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

namespace vortan::actions_detail {
namespace {

using F = CCreatureFileHeader;
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;
constexpr uint16_t kRunning = CScriptedObject::kStatusRunning;
constexpr int32_t kSlots = 39, kFist = 10;
constexpr uint16_t kQuickButtonItemKind = 2;
constexpr uint16_t kKitNameFeedback = 16;

void SetFileFlags(CGameSprite& c, uint32_t set, uint32_t clear) {
  c.m_dwFlags = (c.m_dwFlags | set) & ~clear;
  c.m_baseStats.SetU32(F::kFlags, c.m_dwFlags);
}

// The derived statistics with every class level at 0, so that every level
// the creature holds counts as gained since the copy.
CCreatureStats LevelsZeroed(const CGameSprite& c) {
  CCreatureStats copy = c.m_derivedStats;
  copy.m_nLevel1 = 0;
  copy.m_nLevel2 = 0;
  copy.m_nLevel3 = 0;
  return copy;
}

// Opcode 23 made for the action: 102 number 1 with parameter 2 = 1, 103
// number 1, 104 its negation. The effect is addressed to the target
// creature; with none it is dropped and the action finishes.
uint16_t LuckEffect(CGameSprite& c, CAreaObject* target) {
  const CScriptAction& a = c.m_curAction;
  ItemEffectRecord record;
  InitItemEffectRecord(record, 23);
  record.timing = 1;
  record.param1 = uint32_t(a.m_id == 104 ? -a.m_number1 : a.m_number1);
  record.param2 = a.m_id == 102 ? 1 : 0;
  std::unique_ptr<CActiveEffect> effect(CActiveEffect::CreateFromRecord(
      record, EffectSourcePoint(c.m_pos), c.m_id, EffectTargetPoint(CPoint(-1, -1)), -1));
  if (effect == nullptr || target == nullptr) return kDone;
  auto message = std::make_unique<CNetMessageAddEffect>(target->m_id, std::move(effect), uint8_t(0));
  message->m_callerId = c.m_id;
  c.PostMessage(std::move(message));
  return kDone;
}

uint16_t MoraleBreakEffect(CGameSprite& c) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, 53);
  record.timing = 1;
  record.param1 = uint32_t(c.m_curAction.m_number1);
  std::unique_ptr<CActiveEffect> effect(CActiveEffect::CreateFromRecord(
      record, EffectSourcePoint(CPoint(-1, -1)), -1, EffectTargetPoint(CPoint(-1, -1)), -1));
  if (effect != nullptr)
    c.PostMessage(std::make_unique<CNetMessageAddEffect>(c.m_id, std::move(effect), uint8_t(0)));
  return kDone;
}

// 274 and 289: the new kit, with (274) or without (289) the old kit's
// abilities taken away first.
uint16_t ChangeKit(CGameSprite& c, bool removeFirst) {
  const CCreatureStats zero = LevelsZeroed(c);
  if (removeFirst) c.RemoveClassAbilitiesForLevels(zero);
  const uint32_t kit = uint32_t(c.m_curAction.m_number1);
  c.m_baseStats.SetU16(F::kKit, uint16_t(kit >> 16));
  c.m_baseStats.SetU16(F::kKit + 2, uint16_t(kit));
  c.m_kit = kit;
  c.AddClassAbilitiesForLevels(zero, true);
  return kDone;
}

// 281..284: a class mark set (281, 282) or cleared (283, 284) with the
// class abilities taken away and given again; the clearing pair first
// lifts a reputation below 10 to 10, 283 ending there, 284 carrying on at
// its next update.
uint16_t ChangeClassMark(CGameSprite& c) {
  const uint16_t id = c.m_curAction.m_id;
  const uint32_t bit = (id == 281 || id == 283) ? 0x200u : 0x400u;
  const bool set = id == 281 || id == 282;
  if (!set) {
    CMerGame* game = GetGame();
    if (game != nullptr && game->GetReputation() < 10) {
      game->ChangeReputation(100, 1);
      return id == 283 ? kDone : kRunning;
    }
  }
  int32_t name = -1;
  if (set)
    if (const CGameRules* rules = GetActiveRules())
      name = rules->GetKitNameStrRef(c.m_fileSpec.m_Class, c.GetKit(), c.m_dwFlags);
  const CCreatureStats zero = LevelsZeroed(c);
  c.RemoveClassAbilitiesForLevels(zero);
  SetFileFlags(c, set ? bit : 0, set ? 0 : bit);
  c.AddClassAbilitiesForLevels(zero, true);
  if (set) c.BuildFeedbackText(kKitNameFeedback, 0, 0, 0, name, 0, CString());
  return kDone;
}

// 223 every item but the fist; 280 only droppable items without flag 0x1
// that carry every bit of number 1.
uint16_t DestroyItems(CGameSprite& c) {
  const CScriptAction& a = c.m_curAction;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    CItemInstance* item = c.m_equipment[slot].get();
    if (slot == kFist || item == nullptr) continue;
    if (a.m_id == 280) {
      const uint32_t flags = item->GetItemFlags(), wanted = uint32_t(a.m_number1);
      if (!(flags & 0x4) || (flags & 0x1) || (flags & wanted) != wanted) continue;
    }
    c.PostMessage(std::make_unique<CNetMessageDestroyInventoryItem>(c.m_id, c.m_id, int16_t(slot)));
    for (uint16_t ability = 0; ability < 3; ++ability) {
      CButtonData key;
      key.m_kind = kQuickButtonItemKind;
      key.m_slot = uint16_t(slot);
      key.m_index = ability;
      c.UpdateQuickButtonUses(key, 0, true, false);
    }
  }
  c.UpdateActionBarIfSelected(0xFF);
  return kDone;
}

uint16_t TakeGold(CGameSprite& c) {
  const int32_t n = c.m_curAction.m_number1;
  const uint32_t gold = c.m_baseStats.U32(F::kGold);
  // The statistics' copy of the gold (statistic 45) changes alike.
  const int64_t stat = c.GetLiveStats().m_stat45;
  auto less = [n](int64_t v) { return n == 0 ? 0 : std::max<int64_t>(0, v - n); };
  c.m_baseStats.SetU32(F::kGold, uint32_t(less(gold)));
  c.GetLiveStats().m_stat45 = decltype(c.GetLiveStats().m_stat45)(less(stat));
  return kDone;
}

// 175: the post-dialog table's file for the script name, "MULTIG" for a
// name without a row.
uint16_t SetPostDialog(CGameSprite& c) {
  CString dialog("MULTIG");
  if (const CGameRules* rules = GetActiveRules()) {
    char name[33] = {};
    std::copy(c.m_scriptName, c.m_scriptName + 32, name);
    const CString answer = rules->GetPostDialogFile(CString(name));
    if (!(answer == rules->Table(RuleTable::PDIALOG).m_default)) dialog = answer;
  }
  c.SetDialogResRef(dialog);
  if (SessionActive(CurrentGameServices())) c.PostMessage(std::make_unique<CNetMessageSetDialogResRef>(c.m_id, dialog));
  return kDone;
}

}  // namespace

uint16_t RunInlineAction(CGameSprite& c, CAreaObject* target) {
  CScriptAction& a = c.m_curAction;
  switch (a.m_id) {
    case 5: return kRunning;  // the target was resolved (and recorded) by the dispatcher
    case 6:
    case 12: return kRunning;
    case 20:
    case 69:
    case 127: return kDone;
    case 470: return c.m_voiceSound.IsPlaying(false) ? kRunning : kDone;
    case 111: c.m_bStopRequested = 1; return kDone;
    case 324: SetFileFlags(c, 0x8000, 0); return kDone;
    case 179:
      c.m_bSelectable = uint8_t(a.m_number1);
      c.PostMessage(std::make_unique<CNetMessageSpriteSelectable>(c.m_id, uint8_t(a.m_number1)));
      return kDone;
    case 182:
      c.m_nUnselectableCountdown = a.m_number1 * 15;
      c.m_nUnselectableFlags = uint32_t(a.m_number2);
      return kDone;
    case 221: c.m_nScriptSetting = std::clamp(a.m_number1, 1, 5); return kDone;
    case 222: c.m_nScriptSetting = std::clamp(c.m_nScriptSetting + a.m_number1, 1, 5); return kDone;
    case 135:
      if (WorldScreenSeam* world = CurrentGameServices().world) world->m_nFollowObjectId = c.m_id;
      return kDone;
    case 166: c.PostMessage(std::make_unique<CNetMessageSetDialogCounter>(c.m_id, a.m_number1)); return kDone;
    case 152:
      c.SetObjectSpecs(a.m_target, false, false);
      c.m_liveSpec = a.m_target;
      c.m_fileSpec = a.m_target;
      return kDone;
    case 288:
      c.m_baseStats.SetU32(F::kLongName, uint32_t(a.m_number1));
      c.m_baseStats.SetU32(F::kShortName, uint32_t(a.m_number1));
      return kDone;
    case 175: return SetPostDialog(c);
    case 102:
    case 103:
    case 104: return LuckEffect(c, target);
    case 146: return MoraleBreakEffect(c);
    case 322:
      if (target != nullptr)
        c.PostMessage(std::make_unique<CNetMessageAgeEffects>(uint32_t(a.m_number1), c.m_id, target->m_id));
      return kDone;
    case 274: return ChangeKit(c, true);
    case 289: return ChangeKit(c, false);
    case 281:
    case 282:
    case 283:
    case 284: return ChangeClassMark(c);
    case 223:
    case 280: return DestroyItems(c);
    case 260: return TakeGold(c);
    case 279: c.AddKnownSpell(CResRef(a.m_string1), true); return kDone;
    case 336:
    case 383:
      if (!c.m_bGlobal) c.MakeGlobal(a.m_id == 383);
      return kDone;
    case 345: c.PostMessage(std::make_unique<CNetMessageSetSequence>(c.m_id, uint8_t(a.m_number1))); return kDone;
    default: return kFailed;
  }
}

}  // namespace vortan::actions_detail
