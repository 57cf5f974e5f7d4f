// The game's side of what area objects ask of the world around them: ambient sounds and static animations, spawn points, spawn INIs.
#pragma once

class CMerGame;
class IAmbientWorld;

namespace vortan {

// Installs the game's worlds (the ambient world, the spawn-point world, the
// spawn-INI world and the creature's party hooks) over this game object, so
// that every area the game loads asks the game itself. The game object
// installs them when it starts and takes them back when it goes;
// uninstalling puts the stand-ins back only while this game's worlds are
// the installed ones.
void InstallGameWorlds(CMerGame* game);
void UninstallGameWorlds(CMerGame* game);

// The game's ambient world while a game object has it installed, else null
// (the automation mode's area runner answers through it).
IAmbientWorld* GameAmbientWorld();

}  // namespace vortan
