// The start and splash screens over a game object, recorded menus, a test host and stand-in screens of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenStandIns.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/LuaScope.h"
#include "support/TestAppHost.h"
#include "screens/frontend/SwitchingHost.h"

namespace vortan::testing {

// The options the screens write, put back as they were.
class FrontDoorOptions {
 public:
  ~FrontDoorOptions() {
    for (const char* key : {"Active Campaign", "Never Show Nuisance TRN"}) RemoveOption("Program Options", key);
    for (const char* key : {"One Time Popup", "Over Confirm Everything", "Last Save KMR", "Last Save FEN",
                            "Last Save Other"})
      RemoveOption("Game Options", key);
  }
};

// The movie player as the start screen's tests see it: the movies it is
// asked for, as resource names.
class RecordingProjector : public CVortanProjector {
 public:
  void PlayMovie(const char* movie) override { m_playedMovies.push_back(CResRef(movie).ToString().GetString()); }
  void QueueMovie(const char* movie) override { m_queuedMovies.push_back(CResRef(movie).ToString().GetString()); }
  std::vector<std::string> m_playedMovies;
  std::vector<std::string> m_queuedMovies;
};

struct FrontDoor {
  FrontDoor() {
    SetMenuEngine(&menus);
    game = std::make_unique<CMerGame>();
    ScreenBaseLinks links;
    links.cursor = &cursor;
    links.game = game.get();
    links.start = &start;
    links.projector = &projector;
    links.createChar = &createChar;
    links.createParty = &createParty;
    links.load = &load;
    links.connection = &connection;
    links.options = &options;
    links.chapter = &chapter;
    links.splash = &splash;
    SetScreenBaseLinks(links);
    host.active = &start;
    // This game's variant; its keys and movies are the ones tested.
    SetEngineMode(2);
  }
  ~FrontDoor() {
    SetEngineMode(previousMode);
    SetScreenBaseLinks({});
    game.reset();
    SetMenuEngine(nullptr);
  }
  FrontDoorOptions restore;
  const int32_t previousMode = EngineMode();
  ScopedLuaState lua;
  TestAppHost app;
  SwitchingHost host;
  RecordingMenus menus;
  CGameCursor cursor;
  RecordingProjector projector;
  CScreenCreateChar createChar;
  CScreenCreateParty createParty;
  CScreenLoad load;
  CScreenConnection connection;
  CScreenOptions options;
  CScreenChapter chapter;
  CVortanEngine splash;
  CScreenStart start;
  std::unique_ptr<CMerGame> game;
};

}  // namespace vortan::testing
