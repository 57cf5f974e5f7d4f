// Stand-in of the creature actions' hostility operation that the conversation break calls.
#include "creature/GameSprite.h"

// An enemy in all three identities.
void CGameSprite::TurnHostile() {
  m_liveTypeAI.m_EnemyAlly = 255;
  m_liveSpec.m_EnemyAlly = 255;
  m_fileSpec.m_EnemyAlly = 255;
}

