// The quick-loot bar's items: the ground piles around a creature, as "loot".groundItems and as the creature's quick-loot list.
#pragma once

class CGameSprite;
class CSelectionGroup;

namespace vortan {

// Rebuilds the creature's quick-loot list from the ground piles (containers
// of type 4) in its sight radius and line of sight, items whose file has
// flag bit 0 at the head, then clamps its page to the records found. Writes
// loot.groundItems as a new table keyed 0, 1, ... in the order found, each
// {item = the item's table without description, containerId, slotId}.
// Without a "loot" table the failure is logged and the list stays rebuilt.
// The Lua stack is left as it was found.
void ExportLootTable(CGameSprite& creature);

// The world update's share of the quick-loot bar: while the bar is shown
// (`quickLootShown`) and the group's first member is a creature, its loot
// export; otherwise loot.groundItems becomes an empty table (nothing is
// written while "loot" is not a table: the bar that would read it is not
// there). The Lua stack is left as it was found.
void ExportSelectionLoot(const CSelectionGroup& group, bool quickLootShown);

}  // namespace vortan
