// The quick-loot bar's items: the ground piles around a creature, as "loot".groundItems and as the creature's quick-loot list.
#pragma once

class CGameSprite;

namespace vortan {

// Rebuilds the creature's quick-loot list from the ground piles (containers
// of type 4) in its sight radius and line of sight, items whose file has
// flag bit 0 at the head, then clamps its page to the records found. Writes
// loot.groundItems as a new table keyed 0, 1, ... in the order found, each
// {item = the item's table without description, containerId, slotId}.
// Without a "loot" table the failure is logged and the list stays rebuilt.
// The Lua stack is left as it was found.
void ExportLootTable(CGameSprite& creature);

}  // namespace vortan
