// The menu input's host on the game side: the party member behind a portrait and the visible area's hovered object.
#pragma once

namespace vortan {

// Makes the game's host the program's menu input host (idempotent; the game
// object calls it when it is built). Without a game object its answers are
// those of the menus' own host.
void InstallGameMenuInputHost();
// Puts the menus' default host back (the game object's end).
void RemoveGameMenuInputHost();

}  // namespace vortan
