// A creature's item use: actions 34 at an object and 97 at a point, with the item found, the refusals, the walk, the turn, the casting period and use time, the release, the item's sequence and the charge.
#include <memory>

#include "actions/AttackActions_local.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/CItemInstance.h"

namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kRunning = 0, kYielding = 1;
constexpr int16_t kTriggerUnreachable = 0x0026;
constexpr int32_t kForbiddenItemText = 9382;
constexpr uint32_t kRefusalColour = 0xBED7D7;
constexpr uint32_t kUnseenTargetFlag = 0x4000000, kBreaksProtection = 0x600;
constexpr int32_t kUseTime = 20;
constexpr uint16_t kPotionType = 9;

uint16_t U16(const uint8_t* a, int at) { return uint16_t(a[at] | (a[at + 1] << 8)); }
uint32_t U32(const uint8_t* a, int at) {
  return uint32_t(a[at]) | uint32_t(a[at + 1]) << 8 | uint32_t(a[at + 2]) << 16 | uint32_t(a[at + 3]) << 24;
}

// The item of the action: by slot when the first string is empty (a slot
// outside the inventory fails like an empty one), else the lowest slot whose
// item has that name; with `named`, a slot's item must also be the one the
// second string names. The item, slot and ability are kept on the creature.
bool FindItemOfAction(CGameSprite& c, bool named) {
  const CScriptAction& a = c.m_curAction;
  int32_t slot = -1;
  if (a.m_string1.IsEmpty()) {
    slot = a.m_number1;
    if (slot < 0 || slot >= CGameSprite::kSlotCount || !c.m_equipment[slot]) return false;
    if (named && !a.m_string2.IsEmpty() && a.m_string2 != c.m_equipment[slot]->GetResRef().ToString()) return false;
  } else {
    const CResRef wanted(a.m_string1.GetString());
    for (int32_t s = 0; s < CGameSprite::kSlotCount && slot == -1; ++s)
      if (c.m_equipment[s] && c.m_equipment[s]->GetResRef() == wanted) slot = s;
    if (slot == -1) return false;
  }
  CItemInstance* item = c.m_equipment[slot].get();
  if (item->GetAbility(a.m_number2) == nullptr) return false;
  c.m_pItemInUse = item;
  c.m_nItemInUseSlot = int16_t(slot);
  c.m_nItemInUseAbility = int16_t(a.m_number2);
  return true;
}

// The kept item while its slot still holds it; a removed item is looked up
// again.
CItemInstance* KeptItem(CGameSprite& c, bool named) {
  const int16_t slot = c.m_nItemInUseSlot;
  const bool held = c.m_pItemInUse != nullptr && slot >= 0 && slot < CGameSprite::kSlotCount &&
                    c.m_equipment[slot].get() == c.m_pItemInUse;
  if (!held && !FindItemOfAction(c, named)) return nullptr;
  if (c.m_pItemInUse->GetAbility(c.m_curAction.m_number2) == nullptr) return nullptr;
  c.m_nItemInUseAbility = int16_t(c.m_curAction.m_number2);
  return c.m_pItemInUse;
}

// The quick buttons that show this item ability lose one use.
void LowerQuickButtons(CGameSprite& c) {
  CButtonData key;
  key.m_kind = 2;
  key.m_slot = uint16_t(c.m_nItemInUseSlot);
  key.m_index = uint16_t(c.m_nItemInUseAbility);
  c.UpdateQuickButtonUses(key, -1, false, false);
  c.UpdateActionBarIfSelected(0xFF);
}

// Refusals of an exhausted ability: depletion 3 with no uses and charges.
bool Exhausted(CGameSprite& c, CItemInstance& item, const uint8_t* ability) {
  if (!vortan::actions_detail::IsAbilityExhausted(item, c.m_nItemInUseAbility, ability)) return false;
  c.BuildFeedbackText(65, 0, 0, 0, -1, 0, CString());
  vortan::actions_detail::RaiseOutOfCharges(c, item.GetResRef().ToString());
  LowerQuickButtons(c);
  return true;
}

// The casting period: a new use waits for the counter a former one started.
void TakeCastingPeriod(CGameSprite& c) {
  if (c.m_nActionRunCount == 0 && c.m_nCastingCounter != -1) c.m_bCastingBegun = 0;
  if (c.m_nCastingCounter == -1) {
    c.m_bCastingBegun = 1;
    c.m_nCastingCounter = 0;
  }
}

uint8_t HalfSpace(const CGameSprite& c) { return uint8_t((c.GetPersonalSpace() - 1) >> 1); }

// Whether the user stands too far: cells between the positions against the
// ability's range widened by the personal spaces, one cell more once the
// place was reached.
bool OutOfRange(const CGameSprite& c, const CPoint& to, const uint8_t* ability, uint8_t spaces) {
  const int32_t dx = c.m_pos.x / 16 - to.x / 16, dy = c.m_pos.y / 12 - to.y / 12;
  const int32_t d = dx * dx + dy * dy;
  const int32_t reach = int32_t(U16(ability, 0x0E)) + 1 + spaces;
  return (d > reach * reach && !c.m_bUsePositionReached) || d > (reach + 1) * (reach + 1);
}

// The item's sequence from ITEMANIM: the cell's first character's code.
void PlayItemSequence(CGameSprite& c, const CItemInstance& item) {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const C2DATable& table = game->m_rules.Table(RuleTable::ITEMANIM);
  const CString& cell = table.GetAt(CString("SEQUENCE"), item.GetResRef().ToString());
  if (cell == table.m_default || cell.IsEmpty()) return;
  c.PostMessage(std::make_unique<CNetMessageSpriteSequence>(c.m_id, uint8_t(cell.GetString()[0])));
}

// The charge: one use fewer, the item emptied or removed when it ran dry,
// the quick buttons told of a charged ability.
void SpendCharge(CGameSprite& c, CItemInstance& item, const uint8_t* ability) {
  const int16_t index = c.m_nItemInUseAbility;
  const bool charged = U16(ability, 0x22) > 0;
  item.SetUsageCount(index, uint16_t(item.GetUsageCount(index) - 1));
  c.m_pItemInUse = nullptr;  // the charge may remove it
  c.UseItemCharge(c.m_nItemInUseSlot, index);
  if (charged) LowerQuickButtons(c);
}

}  // namespace

uint16_t CGameSprite::UseItemAction(CAreaObject* target) {
  m_nItemInUseAbility = 0;
  CGameSprite* creature = dynamic_cast<CGameSprite*>(target);
  if (target == nullptr || (creature != nullptr && !creature->IsPresentHere())) return kFailed;
  if (m_nActionRunCount == 0) {
    m_pItemInUse = nullptr;
    m_bUsePositionReached = 0;
  }
  CItemInstance* item = KeptItem(*this, true);
  if (item == nullptr) return kFailed;
  const uint8_t* ability = item->GetAbility(m_nItemInUseAbility);
  const uint32_t flags = U32(ability, 0x26);
  if (creature != nullptr && creature != this && (flags & kUnseenTargetFlag) && !CanSeeInvisible()) {
    const CCreatureStats& theirs = creature->GetLiveStats();
    if ((theirs.m_nState & 0x400010) || theirs.GetStat(63) != 0) {
      BuildFeedbackText(66, 0, 0, 0, -1, 0, CString());
      vortan::actions_detail::ForgetClickedCreature(creature->m_id);
      RequestAutoPause(0x20);
      PostMessage(std::make_unique<CNetMessageAddTrigger>(m_id, m_id, kTriggerUnreachable, 0, -1));
      return kFailed;
    }
  }
  if (vortan::FindIdEntry(GetLiveStats().m_valueEntries181, item->GetItemType())) {
    PostMessage(std::make_unique<CNetMessageDisplayTextRef>(
        int32_t(m_baseStats.U32(CCreatureFileHeader::kLongName)), kForbiddenItemText,
        vortan::NameColor(m_baseStats.U8(CCreatureFileHeader::kColors + 2)), kRefusalColour, -1, m_id, m_id));
    return kFailed;
  }
  if (Exhausted(*this, *item, ability)) return kFailed;
  const CPoint to = target->GetPosition();
  if (ability[0x0C] != 3) {
    const uint8_t spaces = creature != nullptr ? uint8_t(HalfSpace(*this) + HalfSpace(*creature) - 1) : HalfSpace(*this);
    bool walk = OutOfRange(*this, to, ability, spaces);
    if (!walk && creature != nullptr)
      walk = m_pArea == nullptr ||
             !m_pArea->CheckLineOfSight(to, m_pos, GetVisibleTerrainTable(), 0, GetSightRadius());
    if (walk) {
      const uint16_t status = MoveToObject(target);
      return status == kDone ? kYielding : status;
    }
  }
  if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  if (!m_bUsePositionReached && m_nDirection != GetDirectionTo(to)) {
    PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    return kRunning;
  }
  PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
  m_bUsePositionReached = 1;
  TakeCastingPeriod(*this);
  const int32_t useTime = item->GetItemType() == kPotionType ? 0 : kUseTime;
  if (m_nActionRunCount < useTime || !m_bCastingBegun) return kYielding;
  if (target != this) {
    RemoveInvisibility();
    if (flags & kBreaksProtection) RemoveStatProtection();
  }
  // The slot or the name may lead to another slot by now.
  if (!FindItemOfAction(*this, false)) return kFailed;
  item = m_pItemInUse;
  ability = item->GetAbility(m_nItemInUseAbility);
  const uint16_t type = ability[0x0C] == 3 ? 1 : U16(ability, 0x2A);
  ReleaseItemAbility(*item, m_nItemInUseAbility, target, to, type);
  if (!m_extraTargets.empty()) {
    m_extraTargets.pop_back();
    std::vector<int32_t> ids;
    ids.swap(m_extraTargets);
    for (int32_t id : ids)
      if (CAreaObject* object = vortan::ResolveObject(id)) UseItemOnObject(*item, m_nItemInUseAbility, object);
  }
  PlayItemSequence(*this, *item);
  SpendCharge(*this, *item, ability);
  RequestAutoPause(0x40);
  return kDone;
}

uint16_t CGameSprite::UseItemPointAction() {
  m_nItemInUseAbility = 0;
  const CPoint to = m_curAction.m_point;
  if (m_nActionRunCount == 0) {
    m_pItemInUse = nullptr;
    m_bUsePositionReached = 0;
  }
  CItemInstance* item = KeptItem(*this, false);
  if (item == nullptr) return kFailed;
  const uint8_t* ability = item->GetAbility(m_nItemInUseAbility);
  const uint32_t flags = U32(ability, 0x26);
  if (Exhausted(*this, *item, ability)) return kFailed;
  bool walk = OutOfRange(*this, to, ability, HalfSpace(*this));
  if (!walk)
    walk = m_pArea == nullptr || !m_pArea->CheckLineOfSight(to, m_pos, GetVisibleTerrainTable(), 0, GetSightRadius());
  if (walk) {
    const uint16_t status = MoveToPoint(to);
    return status == kDone ? kYielding : status;
  }
  if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  m_bUsePositionReached = 1;
  if (m_nDirection != GetDirectionTo(to)) {
    PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, to));
    return kRunning;
  }
  if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  TakeCastingPeriod(*this);
  if (m_nActionRunCount < kUseTime || !m_bCastingBegun) return kYielding;
  RemoveInvisibility();
  if (flags & kBreaksProtection) RemoveStatProtection();
  ReleaseItemAbility(*item, m_nItemInUseAbility, nullptr, to, U16(ability, 0x2A));
  if (!m_extraPoints.empty()) {
    m_extraPoints.pop_back();
    std::vector<CPoint> points;
    points.swap(m_extraPoints);
    for (const CPoint& p : points) UseItemAtPoint(*item, m_nItemInUseAbility, p);
  }
  PlayItemSequence(*this, *item);
  SpendCharge(*this, *item, ability);
  RequestAutoPause(0x40);
  return kDone;
}
