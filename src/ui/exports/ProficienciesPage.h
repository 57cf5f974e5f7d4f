// The character record's second page: "proficiencies" (combat lines, class skills, script, saves, proficiencies, abilities, resistances) and its "details" text.
#pragma once

#include <cstdint>
#include <string>

class CGameSprite;
struct lua_State;

namespace vortan {

// The translation function `t` of the menus: the text for a key. The call is
// protected; a missing or failing `t` gives an empty text and keeps the
// first error in `error` for the caller to log.
std::string TranslateLabel(lua_State* L, const char* key, std::string& error);

// Whether the creature fights with two weapons for the page's to-hit lines:
// an off-hand item that is not a shield with an ability at the selected
// ability's index, and a selected weapon without flag 0x2000.
bool FightsWithTwoWeapons(CGameSprite& creature);
// The to-hit bonus of the live state (0x2, and 0x10 unless the selected
// ability is ranged) and live statistic 151. An empty selected weapon slot
// counts as a melee ability.
int32_t PageToHitBonus(CGameSprite& creature);

// With the character entry on top of the stack: starts the details text
// (which writes "classlevel" and "level" into the entry), then builds
// "proficiencies" whole, "details" last. The stack is as before on return.
void ExportProficiencies(lua_State* L, CGameSprite& creature, std::string& error);

}  // namespace vortan
