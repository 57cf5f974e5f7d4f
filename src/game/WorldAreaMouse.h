// The world screen's mouse handed to the game's visible area.
#pragma once

namespace vortan {

// Makes the visible area the world screen's mouse target (idempotent; the
// game object calls it when it is built; one a test installed stays).
// Without a game object or a visible area the events go nowhere.
void InstallWorldAreaMouse();
// Takes it away again when it is the installed one (the game object's end).
void RemoveWorldAreaMouse();

}  // namespace vortan
