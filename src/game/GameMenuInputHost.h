// The menu input's host on the game side: the party member behind a portrait, the creature the character items show, the paper doll and the visible area.
#pragma once

#include <cstdint>

#include "ui/MenuInputHost.h"

class CGameSprite;

namespace vortan {

// The party member at party slot `slot` (portrait order); null without a
// game, outside the party or when the registry does not find it.
CGameSprite* PartyMemberAt(int32_t slot);
// The creature the menus' character items show: while character creation
// is the active screen the creature it builds, else the party member at the
// active screen's selected party slot; null when there is none. With
// `fallback`, a missing member falls back to the creature being built.
CGameSprite* ShownCreature(bool fallback);

// The inventory's pick-up of an item slot into the cursor, as a drag from
// slot n starts: the member at the cursor's selected party slot gives the
// item of equipment slot n (0..38 but the fist), the whole of it or, for a
// stack larger than `count` (> 0), `count` of it with the rest left in the
// slot. Nothing is picked up while the cursor holds an item, from an empty
// slot or without a member. The answer describes the item now held (its
// icon, identified flag, stack size, first charges) for the drag icon.
ui::UiCursorItem PickUpSlot(int32_t slot, int32_t count);
// The drag icon's description of the item the cursor holds (none: nothing
// present).
ui::UiCursorItem DescribeCursorItem();

// Makes the game's host the program's menu input host (idempotent; the game
// object calls it when it is built). Without a game object its answers are
// those of the menus' own host.
void InstallGameMenuInputHost();
// Puts the menus' default host back (the game object's end).
void RemoveGameMenuInputHost();

}  // namespace vortan
