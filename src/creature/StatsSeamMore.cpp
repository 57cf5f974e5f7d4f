// The character rules' seam: the "Maximum HP" game option.
#include "creature/RulesCreatureSeam.h"
#include "framework/app/Options.h"

bool vortan::CharacterRuleServices::MaximumHitPoints() {
  return GetOptionInt("Game Options", "Maximum HP", 0) != 0;
}
