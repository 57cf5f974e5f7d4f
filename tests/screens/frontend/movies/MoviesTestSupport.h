// The movie player and the movies list over a game object, a screen host that activates as the framework does, a manual clock and generated WebM movies.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/resources/Movie_Fixtures.h"
#include "framework/core/Clock.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "framework/resources/MovieDraw.h"
#include "framework/screen/ScreenHost.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenStandIns.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/LuaScope.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/RulesText.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/TalkTableResources.h"
#include "rules/tables/RulesText.h"

namespace vortan::testing {

// The story tables' talk table (the generator's story.tlk) as the program's
// and the rules' talk table while it lives.
class StoryTalk {
 public:
  StoryTalk() {
    const std::string file = GeneratedFixtureDir("story-files") / "story.tlk";
    EXPECT_TRUE(OpenTalkFile(talk, 0, file.c_str()));
    SetApplicationTalkTable(&talk);
    SetRulesTalkTable(&talk);
  }
  ~StoryTalk() {
    SetRulesTalkTable(nullptr);
    SetApplicationTalkTable(nullptr);
  }
  CTalkTable talk;
};

// A table of the generator's story files, as text.
inline std::string StoryTable(const char* name) {
  const Bytes b = GeneratedFixture("story-files", std::string(name) + ".2da");
  return std::string(b.begin(), b.end());
}

// Switches as the framework object does: the screen left is deactivated,
// the new one learns it as its previous screen and is activated.
class ActivatingHost : public ScreenHost {
 public:
  ActivatingHost() { SetScreenHost(this); }
  ~ActivatingHost() override { SetScreenHost(nullptr); }
  CVortanEngine* ActiveEngine() override { return active; }
  void SelectEngine(CVortanEngine* engine) override {
    CVortanEngine* previous = active;
    if (previous != nullptr) previous->OnDeactivate();
    engine->m_pPreviousEngine = previous;
    active = engine;
    engine->OnActivate();
  }
  uint32_t LogicTicks() override { return 0; }
  CVortanEngine* active = nullptr;
};

// A manual clock that keeps each sleep.
class SleepClock : public ManualClock {
 public:
  // Not 0: a movie takes a start time of 0 for "not started yet".
  SleepClock() {
    now = 5000;
    SetClock(this);
  }
  ~SleepClock() override { SetClock(nullptr); }
  void Sleep(uint32_t ms) override {
    ManualClock::Sleep(ms);
    sleeps.push_back(ms);
  }
  std::vector<uint32_t> sleeps;
};

struct MovieOptions {
  ~MovieOptions() {
    for (const char* key : {"Disable Movies", "Display Subtitles", "Volume Movie"}) RemoveOption("Program Options", key);
  }
};

struct Movies {
  Movies() {
    SetMenuEngine(&menus);
    game = std::make_unique<CMerGame>();
    ScreenBaseLinks links;
    links.cursor = &cursor;
    links.game = game.get();
    links.projector = &projector;
    links.options = &options;
    links.chapter = &chapter;
    links.movies = &movies;
    SetScreenBaseLinks(links);
    SetMovieDrawTarget(&target);
    host.active = &world;
    SetEngineMode(2);
  }
  ~Movies() {
    // The player gives its movie back before the resources it came from go.
    if (host.active == &projector) projector.OnDeactivate();
    SetMovieDrawTarget(nullptr);
    SetEngineMode(previousMode);
    SetScreenBaseLinks({});
    game.reset();
    SetMenuEngine(nullptr);
  }
  // A movie resource of `frames` solid frames at `fps`, `w` x `h`.
  void AddMovie(const char* name, int frames, int fps = 30, const char* size = "64x32") {
    std::string args = std::string("--size ") + size + " --fps " + std::to_string(fps) + " --color ff0000ff:" +
                       std::to_string(frames);
    if (!files.count(args)) files[args] = WriteMovie(dir, std::to_string(files.size()) + ".webm", args);
    RegisterResource(name, 1023, files[args]);
  }
  // Ticks as the framework does (logic, then drawing) until the player is
  // no longer active or the limit; answers the ticks run.
  int RunUntilLeft(int limit) {
    for (int n = 1; n <= limit; ++n) {
      host.active->UpdateLogic();
      host.active->Draw();
      if (host.active != &projector) return n;
    }
    return -1;
  }
  void Key(int32_t key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    projector.SendEventToMenus(e, true);
  }

  MovieOptions restore;
  const int32_t previousMode = EngineMode();
  ScopedLuaState lua;
  TestAppHost app;
  ActivatingHost host;
  SleepClock clock;
  RecordingMenus menus;
  MovieBufferTarget target;
  CGameCursor cursor;
  CVortanProjector projector;
  CScreenOptions options;
  CScreenChapter chapter;
  CScreenMovies movies;
  CVortanEngine world;
  std::unique_ptr<CMerGame> game;
  TempDir dir;
  std::map<std::string, Bytes> files;
};

}  // namespace vortan::testing
