// Stand-in bodies of the in-game and front-end screens' services.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "game/CharacterTableSeam.h"
#include "game/MerGame.h"
#include "screens/BlankEngine.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/WorldGuiSeam.h"
#include "ui/exports/ItemComparison.h"


// Startup loads the shared game cursor, and activation hands control straight on to the linked
// start engine, so this engine is only a stepping stone. Either link may be null; its step is then
// skipped, and without a start engine no switch takes place.
void CBlankEngine::OnStartup() {
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->Load();
}

void CBlankEngine::OnActivate() {
  if (CVortanEngine* start = vortan::GetScreenBaseLinks().start) SwitchToEngine(start);
}

// ---- the panels' stand-in behaviour ----



