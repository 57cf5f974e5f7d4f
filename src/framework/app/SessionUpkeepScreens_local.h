// The application's screens as the session upkeep and the sync waits see them.
#pragma once

class CVortanKestra;

namespace vortan {
// Installs the screens into the queue's upkeep and the waits' music and
// redraw into the handler.
void InstallSessionUpkeep(CVortanKestra& app);
}  // namespace vortan
