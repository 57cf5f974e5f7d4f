// The creature's side of the rules' seams (rules/tables/RulesCreatureSeam.h) and of the identities' (ai/ScriptObjectSpec.h).
#pragma once

#include "ai/ScriptObjectSpec.h"
#include "rules/records/ItemSeams.h"
#include "rules/tables/RulesCreatureSeam.h"

namespace vortan {

// The creature's reader and identity lookup (process-wide objects).
const CreatureRuleReader& CreatureRulesReader();
const IdentityCreatureLookup& CreatureIdentityLookup();
// Puts both in place of the null objects. The creature library does so
// before the program's main runs (CreatureStats.cpp), so every process that
// can make a creature or a statistics set has them.
void InstallCreatureRules();

// The creature's side of the items' effect seam (creature/ItemEffectSeam.cpp),
// installed by InstallCreatureRules too.
ItemEffectSeam& CreatureItemEffectSeam();

// The creature's side of the character rules' services
// (creature/CreatureRuleServices.cpp): starting items go into the
// creature's own slots and backpack, the weapon is the creature's own
// selection. Installed by InstallCreatureRules too.
CharacterRuleServices& CreatureCharacterRuleServices();

}  // namespace vortan
