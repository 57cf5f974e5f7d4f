// The screens the application creates that the framework reaches only as screens.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/StandInCalls.h"
#include "screens/Engine.h"
#include "framework/core/Geometry.h"
#include "game/StoreScreenSeam.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/party/ScreenCreateParty.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/frontend/saves/ScreenSave.h"
#include "screens/frontend/start/ScreenSplash.h"
#include "screens/frontend/start/ScreenStart.h"
#include "screens/frontend/movies/Projector.h"
#include "screens/frontend/movies/ScreenMovies.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/ingame/journal/ScreenJournal.h"
#include "screens/ingame/InGameSteps.h"

// Each of these is a screen of its own in the finished game; until the
// in-game and front-end screens land they are plain screens, so the
// application can create and register every one in its fixed order.
#include "screens/ingame/record/ScreenCharacter.h"
#include "screens/ingame/areamap/ScreenMap.h"
#include "screens/ingame/spellbook/ScreenSpellbooks.h"
#include "screens/ingame/store/ScreenStore.h"
#include "screens/ingame/worldmap/ScreenWorldMap.h"
