// The application's side of the area-map screen an area opens: its map screen behind the area's seam.
#pragma once

namespace vortan {

// Installs the application's map screen as the areas' source
// (area/AreaMapScreenSeam.h); UninstallAppAreaMapScreen takes it away again.
void InstallAppAreaMapScreen();
void UninstallAppAreaMapScreen();

}  // namespace vortan
