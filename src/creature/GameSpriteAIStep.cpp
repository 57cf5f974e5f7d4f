// The creature's take-an-effect, stop-all and AI-step operations as the creature core carries them.
#include "creature/GameSprite.h"
#include "effects/EffectSeams.h"
#include "game/MerGame.h"

using F = CCreatureFileHeader;

void CGameSprite::AddEffect(CActiveEffect* effect, uint8_t list, bool noSave, bool immediateRefresh) {
  (void)list, (void)noSave, (void)immediateRefresh;
  if (!effect) return;
  vortan::GetCreatureEffects().AddEffect(*this, effect);
}

void CGameSprite::StopAll(bool clearTriggers) {
  if (!clearTriggers) return;
  m_pendingTriggers.clear();
}

void CGameSprite::AIUpdate() {
  uint32_t state = m_baseStats.U32(F::kState);
  if (!(state & 0x80000)) return;
  // A creature the image marks unavailable leaves the scene unless the
  // party holds it.
  const CMerGame* game = vortan::GetGame();
  bool member = game && game->GetCharacterSlot(m_id) >= 0;
  if (!member && m_bAvailable) m_bVisible = 0;
  m_baseStats.SetU32(F::kState, state & ~0x80000u);
}
