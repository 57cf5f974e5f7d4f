// The character entry's first sub-tables: "attr", the summary blocks "AC", "HP", "THAC0", "damage", and "Stats".
#pragma once

#include "framework/core/CString.h"

class CGameSprite;
struct lua_State;

namespace vortan {

// Each writes into the character entry on top of the Lua stack and leaves
// the stack as it found it.

// Whether the creature fights with a weapon in its off hand: slot 9 holds
// an item that is not a shield, has a first ability and does not count as
// ranged for the selected weapon.
bool HasOffhandWeapon(CGameSprite& creature);
// "attr": the six ability scores (with the exceptional strength on "str").
void ExportAttributeEntries(lua_State* L, CGameSprite& creature);
// "AC", "HP", "THAC0", "damage" from the four record texts, each trimmed;
// the to-hit and damage texts split at their first blank line into the
// main-hand "details" and the off-hand "detailsOffhand".
void ExportCombatSummaries(lua_State* L, CGameSprite& creature, bool offhandWeapon, const CString& acText,
                           const CString& hpText, const CString& toHitText, const CString& damageText);
// The same, building the four texts first.
void ExportCombatSummaries(lua_State* L, CGameSprite& creature, bool offhandWeapon);
// "Stats": the personal record's figures and the shares of the party's kills.
void ExportStatisticsEntries(lua_State* L, CGameSprite& creature);

}  // namespace vortan
