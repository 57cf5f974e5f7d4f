// Stand-ins of the creature actions' operations that the creature core calls: the AI step, stopping, jumping to a point.
#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "framework/core/SharedHelpers.h"
#include "rules/records/CItemInstance.h"

// The AI step as far as the creature's presence needs it: state bit
// 0x80000 of the base statistics takes a non-party creature that is
// available out of sight (m_bVisible cleared); every other creature only
// loses the bit. Scripts and actions run once the action subsystem lands.
void CGameSprite::AIUpdate() {
  const uint32_t state = m_baseStats.U32(CCreatureFileHeader::kState);
  if (!(state & 0x80000)) return;
  m_baseStats.SetU32(CCreatureFileHeader::kState, state & ~0x80000u);
  if (!IsPartyMember() && m_bAvailable) {
    m_bVisible = 0;
    m_bStateChanged = 1;
  }
}

// Clears the actions (the no-op action becomes current) and, when asked,
// the pending triggers.
void CGameSprite::StopAll(int32_t clearAll) {
  vortan::CreatureOrders().ClearActions(*this);
  if (clearAll) m_pendingTriggers.clear();
}

int32_t CGameSprite::GetCurrentActionId() const {
  const int32_t id = vortan::CreatureOrders().GetCurrentActionId(*this);
  return id < 0 ? 0 : id;
}

// Places the creature at a point: its footprint leaves and comes back, the
// path is dropped; with `findFree` it takes the nearest cell its footprint
// fits in.
void CGameSprite::JumpToPoint(const CPoint& point, bool findFree, bool, bool, bool) {
  ClearPath();
  if (m_pArea == nullptr) {
    m_pos = point;
    return;
  }
  const bool marked = m_bOnSearchMap != 0;
  if (marked) RemoveFromSearchMap(CurrentCell());
  CPoint at = point;
  if (findFree) {
    const CPoint cell = m_pArea->m_searchMap.FindNearestOpenPoint(point.x / 16, point.y / 12, GetTerrainTable(),
                                                                  GetPersonalSpace(), 0xFFFF);
    if (cell.x != point.x / 16 || cell.y != point.y / 12) at = CPoint(cell.x * 16 + 8, cell.y * 12 + 6);
  }
  m_pos = at;
  m_nFixedX = at.x * 1024;
  m_nFixedY = (at.y * 4096) / 3;
  m_ptBlurTrail = m_ptPreviousPosition = at;
  if (marked) AddToSearchMap(CurrentCell(), true);
}

// ---- The operations the swing, the conversation break and the rest call.

// An item whose charged ability ran dry and whose depletion word (ability
// bytes 0x24) says it goes (1 or 2) is removed, the fist selected: true.
bool CGameSprite::UseItemCharge(int16_t slot, int16_t ability) {
  if (slot < 0 || slot >= kSlotCount || !m_equipment[slot]) return false;
  CItemInstance& item = *m_equipment[slot];
  const uint8_t* a = item.GetAbility(ability);
  if (a == nullptr) return false;
  const uint16_t maxCharges = uint16_t(a[0x22] | (a[0x23] << 8));
  const uint16_t depletion = uint16_t(a[0x24] | (a[0x25] << 8));
  if (maxCharges == 0 || item.GetUsageCount(ability) != 0 || (depletion != 1 && depletion != 2)) return false;
  m_equipment[slot].reset();
  if (m_selectedWeapon == slot) SelectBestMeleeWeapon();
  return true;
}

// Kept for tests until the actions cast the critical entries' spells.
void CGameSprite::ApplyCriticalConsequences(CGameSprite&, int32_t, uint16_t, uint8_t, int32_t kind) {
  m_criticalConsequences.push_back(kind);
}

void CGameSprite::RemoveInvisibility() { ++m_nInvisibilityRemovals; }
void CGameSprite::RemoveStatProtection() { ++m_nStatProtectionRemovals; }

// An enemy in all three identities.
void CGameSprite::TurnHostile() {
  m_liveTypeAI.m_EnemyAlly = 255;
  m_liveSpec.m_EnemyAlly = 255;
  m_fileSpec.m_EnemyAlly = 255;
}

// The highest class level the derived statistics hold, at least 1.
int16_t CGameSprite::GetCasterLevel(const CResRef&, int32_t) const {
  const CCreatureStats& s = GetLiveStats();
  int32_t level = IntMax(IntMax(s.m_nLevel1, s.m_nLevel2), s.m_nLevel3);
  return int16_t(level < 1 ? 1 : level);
}
