// Stand-in bodies of the creature's rest healing until the spell side of the creature lands.
#include "creature/GameSprite.h"

bool CGameSprite::ReceiveRestHealing(int32_t healerId, int32_t extraHitPoints, bool eachSpellAsItself) {
  (void)healerId, (void)extraHitPoints, (void)eachSpellAsItself;
  return false;
}

int32_t CGameSprite::GetRestHealingCapacity(int32_t hitPoints) {
  (void)hitPoints;
  return 0;
}

void CGameSprite::RestoreMemorizedSpells() {}
