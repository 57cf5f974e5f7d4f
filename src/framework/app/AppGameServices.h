// The application's side of the world's services: its live session, handler, queue, screens, cursor, game object and progress record.
#pragma once

namespace vortan {

// Installs the application's services as the world's source
// (game/GameServices.h); UninstallAppGameServices takes them away again.
void InstallAppGameServices();
void UninstallAppGameServices();

}  // namespace vortan
