// The character rules' seam: the "Maximum HP" game option.
#include "creature/RulesCreatureSeam.h"
#include "framework/core/Options.h"
#include "game/MerGame.h"

bool vortan::CharacterRuleServices::MaximumHitPoints() {
  // The game's options record holds what the player chose; without a game
  // object the options store answers.
  if (const CMerGame* game = vortan::GetGame()) return game->m_options.m_bMaximumHP != 0;
  return GetOptionInt("Game Options", "Maximum HP", 0) != 0;
}
