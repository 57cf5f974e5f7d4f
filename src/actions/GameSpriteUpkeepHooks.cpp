// The upkeep steps the creature's AI update calls around its scheduling; the upkeep, modal-state, forced-action and morale code fills them.
#include "creature/GameSprite.h"

// Status bit 0x80000 of the base statistics takes a non-party creature that
// is available out of its area's lists; any other creature only loses the
// bit. The player-one script joins this step with the upkeep code.
void CGameSprite::UpdatePlayerOneScript() {
  const uint32_t state = m_baseStats.U32(CCreatureFileHeader::kState);
  if (!(state & 0x80000)) return;
  m_baseStats.SetU32(CCreatureFileHeader::kState, state & ~0x80000u);
  if (!IsPartyMember() && m_bAvailable) {
    m_bVisible = 0;
    m_bStateChanged = 1;
  }
}

void CGameSprite::UpdateDeathmatchAllegiance() {}
void CGameSprite::UpdateControlLink() {}
void CGameSprite::UpdateSleepPose() {}
void CGameSprite::ShowHitPointText(uint8_t, int32_t) {}
void CGameSprite::ApplyEnemySurplusRule() {}
void CGameSprite::CheckContingencies() {}
