// The menus' host on the screens' side: the cursor, the action bar, the inventory counts, the maps, the frame times and the movie subtitles.
#pragma once

#include "ui/MenuInputHost.h"

namespace vortan {

// The application's screens host (one per process); the framework object
// installs it when it is built and takes it away when it goes.
ui::IMenuScreenHost& ApplicationMenuScreenHost();

}  // namespace vortan
