// The inventory screen's header for its includers; the class lives with the in-game screens.
#pragma once

#include "screens/ingame/inventory/ScreenInventory.h"
