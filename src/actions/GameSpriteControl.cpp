// The creature's small queries: whether the player may order it, whether an effect may apply, the pointer's text (which is also the save check), a weapon that may not be put away; dropping a talking action and the shared-path lists.
#include "creature/CreatureMessages.h"
#include "creature/CreatureStateTypes.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"

namespace {

// The actions of a conversation: a cancelled talk drops them, and a
// creature that ran one last is busy.
bool IsTalkAction(uint16_t id) {
  switch (id) {
    case 8: case 137: case 139: case 198: case 265: case 266: case 267: case 293: case 294: case 334:
      return true;
    default:
      return false;
  }
}

bool IsPartyMemberId(int32_t id) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && id != -1 && game->GetCharacterSlot(id) != -1;
}

}  // namespace

bool CGameSprite::MayActOnOwn() const {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bCutscene != 0) return false;
  return m_bInDialog == 0 && (m_curAction.m_flags & 0x1) == 0;
}

bool CGameSprite::IsFrenzied() const {
  const uint32_t state = GetLiveStats().m_nState;
  return (state & (0x4 | 0x80000000u)) != 0 || ((state & 0x2) != 0 && m_bFrenzyFlag != 0);
}

bool CGameSprite::CanBeControlled(int32_t ignoreOwner) const {
  if (!m_bAvailable || !m_bActive) return false;
  if (!ignoreOwner && vortan::SessionActive(vortan::CurrentGameServices()) && !IsControlledHere()) return false;
  if (!IsAlive() || m_nSpecialCountdown >= 1) return false;
  const uint8_t ea = GetEA();
  if (ea > 30 || m_bMoraleBreak) return false;
  const uint32_t state = GetLiveStats().m_nState;
  if (state & (0x80 | 0x40 | 0x20 | 0x8 | 0x4 | 0x1)) return false;
  if ((state & 0x2) && m_bFrenzyFlag) return false;
  if ((state & 0x2000) && ea != 7 && ea != 5) return false;
  if (state & (0x100000 | 0x80000000u)) return false;
  // While one object holds the game, only creatures its hold leaves free
  // (statistic 197) may be ordered.
  const int32_t holder = vortan::GetCreatureRefreshFlags().exclusiveObject;
  if (holder != 0 && holder != m_id) return GetLiveStats().GetStat(197) != 0;
  return true;
}

bool CGameSprite::AcceptsEffect(const CActiveEffect& effect) const {
  const uint32_t opcode = effect.m_opcode;
  return (GetLiveStats().GetStat(83) < 1 || opcode != 13) && (m_bActive || opcode == 212);
}

void CGameSprite::CancelTalkAction() {
  if (!IsTalkAction(m_curAction.m_id)) return;
  SetCurrentAction(NoAction());
  PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
}

void CGameSprite::ClearPathLists() {
  m_sharedPaths.clear();
  m_sharedPathLengths.clear();
}

bool CGameSprite::IsSelectedWeaponFree() {
  if (m_selectedWeapon < 0 || m_selectedWeapon >= kSlotCount || !m_equipment[m_selectedWeapon]) return true;
  CItemInstance& item = *m_equipment[m_selectedWeapon];
  if ((item.GetItemFlags() & 0x10) == 0) return true;
  item.SetFlags(item.GetFlags() | 0x1);
  return false;
}

bool CGameSprite::CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t hostileCheck) {
  outStrref = 0xFFFFFFFF;
  if (!IsPresentHere()) return true;
  if (hostileCheck && GetEA() >= 200 && m_revealCountdown > 0 && IsAlive() && !IsPartyMember()) {
    outStrref = 0xF0037D;
    return false;
  }
  const uint16_t current = m_curAction.m_id, last = m_nLastActionId;
  // The control link's object (statistic 138; 0 and -1 name none).
  const int32_t linked = GetLiveStats().GetStat(138);
  const bool busy = !MayActOnOwn() || current == 8 || current == 137 || IsTalkAction(last) ||
                    (last == 108 && !m_curAction.m_string1.IsEmpty()) || current == 207 || last == 207 ||
                    m_bNotInterruptible != 0 || (linked != -1 && linked != 0 && !IsPartyMemberId(linked));
  if (busy) {
    outStrref = 0xF00378;
    return false;
  }
  if (IsPartyMember() && IsFrenzied()) {
    outStrref = 0xF0037E;
    return false;
  }
  return true;
}
