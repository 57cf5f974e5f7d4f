// What a held item would be worth to a party member: the weighted score of a creature and the what-if evaluation on a throw-away copy.
#pragma once

#include <cstdint>

class CGameSprite;

namespace vortan {

// The weighted sum over the creature's 255 live statistics (weights from
// STATVAL by the STATS names), its main-hand damage range, whether its
// equipment averts critical hits and its movement scale above the base.
// Each product is rounded to single precision and added in that order.
// Reads only.
float ComputeStatValueScore(CGameSprite& creature);

// How much the creature gains when the item held on the inventory cursor
// goes into equipment slot `slot`: `score` = score of a copy wearing it
// minus the creature's own. True when the item could be evaluated; false
// for slot -1 (score 0), nothing held, an item the member may not use or a
// slot that refuses it (score then untouched). Ammunition answers whether
// the member carries its launcher (1 or 0) and a scroll whether the member
// can learn its spell, without equipping anything. Unless the engine mode
// is 2 the copy's figures and both item names go into tempStats[id].
// The creature, the held item and the game are left as they were: every
// copy made here is released before the call returns.
bool ExportCombatStats(CGameSprite& creature, float& score, int32_t slot);
// The item comparison of the inventory's portraits, by the name its menus use.
inline bool ExportItemComparison(CGameSprite& member, float& score, int32_t slot) {
  return ExportCombatStats(member, score, slot);
}

}  // namespace vortan
