// The creature's take-an-effect operation as the creature core carries it (stopping and the AI step are the actions' stand-ins).
#include "creature/GameSprite.h"
#include "effects/EffectSeams.h"
#include "game/MerGame.h"


void CGameSprite::AddEffect(CActiveEffect* effect, uint8_t list, bool noSave, bool immediateRefresh) {
  (void)list, (void)noSave, (void)immediateRefresh;
  if (!effect) return;
  vortan::GetCreatureEffects().AddEffect(*this, effect);
}
