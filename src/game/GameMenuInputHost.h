// The menu input's host on the game side: the party member behind a portrait, the creature the character items show, the paper doll and the visible area.
#pragma once

#include <cstdint>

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

// Makes the game's host the program's menu input host (idempotent; the game
// object calls it when it is built). Without a game object its answers are
// those of the menus' own host.
void InstallGameMenuInputHost();
// Puts the menus' default host back (the game object's end).
void RemoveGameMenuInputHost();

}  // namespace vortan
