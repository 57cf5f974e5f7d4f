// The entry of the Lua table "characters" for one creature: built whole on every call, in the order the menus' sub-tables depend on.
#pragma once

class CGameSprite;

namespace vortan {

// Rebuilds characters[creature ID] from scratch on the program's Lua state
// and ends with a full garbage collection (unless told not to), so that the
// entries the screens discard are reclaimed at once. The whole build runs in
// one protected call: a "characters" that is not a table, or a failing `t`,
// is logged as "LUA ERROR: ..." and the stack is restored. Without a Lua
// state nothing happens.
void ExportCharacterTable(CGameSprite& creature, bool fullCollection = true);

// Makes the game's object-ID export (game/CharacterTableSeam.h) this one:
// an ID that does not resolve to a creature is skipped.
void InstallCharacterTableExport();

}  // namespace vortan
