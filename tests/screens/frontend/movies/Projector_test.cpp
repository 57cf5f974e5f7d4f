// The movie player: replacement and watched records, the queue, input, frame pacing and the letterbox.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <numeric>

#include "MoviesTestSupport.h"
#include "framework/core/ScreenMetrics.h"
#include "scripting/ScriptApi.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

// The replacement row plays its movie and sound, while the watched record
// keeps the asked name; the credits are never recorded, and "QULOGO" also
// records "MERELOGO".
TEST(Projector, TheWatchedRecordKeepsTheAskedNameAndSkipsTheCredits) {
  struct Case {
    const char* asked;
    const char* played;
    Strings watched;
  };
  const Case cases[] = {
      {"ASKED", "PLAYED", {"ASKED"}},
      {"intro", "INTRO", {"INTRO"}},
      {"CREDITS", "CREDITS", {}},
      {"ENDCRDIT", "ENDCRDIT", {}},
      {"TOEND", "ENDCRDIT", {}},  // the played name decides
      {"QULOGO", "QULOGO", {"QULOGO", "MERELOGO"}},
  };
  for (const Case& c : cases) {
    Movies m;
    m.game->m_rules.Table(RuleTable::MVESND)
        .LoadText("2DA V1.0\n*\n       OVERRIDE SOUND_OVERRIDE\nASKED  PLAYED   ASKSND\nTOEND  ENDCRDIT *\n");
    m.AddMovie(c.played, 2);
    RegisterResource("ASKSND", 4, SquareToneWav(50, 20, 1000));
    m.projector.PlayMovie(c.asked);
    ASSERT_EQ(m.host.active, &m.projector) << c.asked;
    EXPECT_STREQ(m.projector.m_pMovie->m_name, c.played);
    EXPECT_EQ(m.app.watched, c.watched) << c.asked;
    EXPECT_EQ(m.projector.m_currentMovie, CResRef(c.asked).ToString());
    const bool sound = std::string(c.asked) == "ASKED";
    EXPECT_EQ(m.projector.m_sound.GetResRef(), CResRef(sound ? "ASKSND" : ""));
    EXPECT_EQ(m.projector.m_pPreviousEngine, &m.world);
    EXPECT_TRUE(m.app.moviePlaying);
    EXPECT_FALSE(m.cursor.m_bVisible);
  }
}

// Nothing starts with "Disable Movies", an empty name or a missing movie:
// the screen before stays.
TEST(Projector, ADisabledEmptyOrMissingMovieLeavesThePreviousScreen) {
  Movies m;
  m.AddMovie("INTRO", 2);
  SetOptionString("Program Options", "Disable Movies", "1");
  m.projector.PlayMovie("INTRO");
  EXPECT_EQ(m.host.active, &m.world);
  RemoveOption("Program Options", "Disable Movies");
  m.projector.PlayMovie("");
  LogCapture log;
  m.projector.PlayMovie("NOSUCH");
  EXPECT_EQ(m.host.active, &m.world);
  EXPECT_TRUE(log.Has("movie NOSUCH not found"));  // a plain line: no fault of the run
  EXPECT_TRUE(m.app.watched.empty());
  m.projector.PlayMovie("INTRO");
  EXPECT_EQ(m.host.active, &m.projector);
}

// Escape in the first of two chained movies starts the second; Escape
// again hands back to the screen before. A chain keeps its later movies,
// and a missing one in the chain ends like a played one.
TEST(Projector, EscapeWalksTheQueueAndTheLastEndReturnsToThePreviousScreen) {
  Movies m;
  m.AddMovie("FIRST", 30);
  m.AddMovie("SECOND", 30);
  m.AddMovie("THIRD", 2);
  m.projector.PlayMovie("FIRST");
  m.projector.QueueMovie("SECOND");
  m.projector.QueueMovie("GONE");
  m.projector.QueueMovie("THIRD");
  m.projector.UpdateLogic();
  m.Key(27);
  m.projector.Draw();
  EXPECT_EQ(m.host.active, &m.projector);
  EXPECT_STREQ(m.projector.m_pMovie->m_name, "SECOND");
  EXPECT_EQ(m.projector.m_currentMovie, CString("SECOND"));
  // Still the world that the chain returns to.
  EXPECT_EQ(m.projector.m_pPreviousEngine, &m.world);
  m.Key(32);
  m.projector.Draw();  // GONE is missing: the next draw goes on
  EXPECT_EQ(m.projector.m_pMovie, nullptr);
  m.projector.Draw();
  EXPECT_STREQ(m.projector.m_pMovie->m_name, "THIRD");
  // THIRD plays to its end, then the player leaves.
  EXPECT_GT(m.RunUntilLeft(200), 2);
  EXPECT_EQ(m.host.active, &m.world);
  EXPECT_EQ(m.projector.m_pMovie, nullptr);
  EXPECT_FALSE(m.app.moviePlaying);
  EXPECT_TRUE(m.cursor.m_bVisible);
  EXPECT_EQ(m.app.watched, (Strings{"FIRST", "SECOND", "THIRD"}));

  // PlayMovie empties what was queued before.
  m.AddMovie("FIRST", 30);
  m.projector.QueueMovie("SECOND");
  m.projector.PlayMovie("FIRST");
  EXPECT_TRUE(m.projector.m_queue.empty());
  m.Key(13);
  EXPECT_EQ(m.RunUntilLeft(3), 2);  // the stop is taken when drawn, the hand-back on the next tick
}

// The events the player takes before the menus, and what it passes on.
TEST(Projector, InputStopsTheMovieAsItsTableSays) {
  struct Case {
    uint32_t type;
    int32_t key;
    bool touch;
    bool stops;
    bool taken;
  };
  const Case cases[] = {
      {SDL_QUIT, 0, false, true, false},       {SDL_KEYDOWN, 13, false, true, true},
      {SDL_KEYDOWN, 27, false, true, true},    {SDL_KEYDOWN, 32, false, true, true},
      {SDL_KEYDOWN, 'a', false, false, false}, {SDL_MOUSEBUTTONDOWN, 0, false, false, true},
      {SDL_MOUSEBUTTONUP, 0, false, true, true}, {SDL_MOUSEBUTTONUP, 0, true, false, true},
      {0x805, 0, false, true, true},
  };
  for (const Case& c : cases) {
    Movies m;
    m.app.touchUI = c.touch;
    m.projector.QueueMovie("NEXT");
    SDL_Event e{};
    e.type = c.type;
    e.key.keysym.sym = c.key;
    EXPECT_EQ(m.projector.SendEventToMenus(e, true), c.taken) << std::hex << c.type << " " << c.key;
    EXPECT_EQ(m.projector.m_nStopRequest, c.stops ? 1 : 0) << std::hex << c.type << " " << c.key;
    EXPECT_EQ(m.projector.m_queue.empty(), c.type == SDL_QUIT);
  }
  Movies m;
  m.projector.OnLeftButtonUp(1, 1);
  EXPECT_EQ(m.projector.m_nStopRequest, 1);
}

// The wait for the next frame is slept 100 ms at a time: one frame a
// second takes ten ticks of 100 ms, and no new frame is decoded before the
// whole wait has passed.
TEST(Projector, TheWaitForTheNextFrameIsSleptInSlicesOfAtMost100Ms) {
  Movies m;
  m.AddMovie("SLOW", 3, 1);
  m.projector.PlayMovie("SLOW");
  m.projector.UpdateLogic();  // the first frame is due at once
  EXPECT_TRUE(m.clock.sleeps.empty());
  EXPECT_EQ(m.projector.m_pMovie->GetReadyFrameCount(), 1);
  for (int tick = 0; tick < 10; ++tick) {
    m.projector.UpdateLogic();
    EXPECT_EQ(m.projector.m_pMovie->GetReadyFrameCount(), 2) << tick;
  }
  EXPECT_EQ(m.clock.sleeps, std::vector<uint32_t>(10, 100));
  EXPECT_EQ(m.clock.now, 6000u);
  m.projector.UpdateLogic();
  EXPECT_EQ(m.projector.m_pMovie->GetReadyFrameCount(), 3);
}

// The frame fills the screen's width, or its height when the picture is
// taller than the screen allows; it is centred either way.
TEST(Projector, TheFrameIsFittedAndCentred) {
  struct Case {
    const char* size;
    int32_t left, top, right, bottom;
  };
  // The virtual screen of the tests is g_nVirtualWidth x g_nVirtualHeight.
  const int32_t w = g_nVirtualWidth, h = g_nVirtualHeight;
  const Case cases[] = {
      {"64x16", 0, (h - w / 4) / 2, w, (h - w / 4) / 2 + w / 4},  // bands above and below
      {"16x64", (w - h / 4) / 2, 0, (w - h / 4) / 2 + h / 4, h},  // bands at the sides
  };
  for (const Case& c : cases) {
    Movies m;
    m.AddMovie("FIT", 2, 30, c.size);
    m.projector.PlayMovie("FIT");
    m.projector.UpdateLogic();
    const MovieQuad& q = m.target.lastQuad;
    EXPECT_EQ(m.target.quadCount, 1) << c.size;
    EXPECT_EQ(q.left, c.left) << c.size;
    EXPECT_EQ(q.top, c.top) << c.size;
    EXPECT_EQ(q.right, c.right) << c.size;
    EXPECT_EQ(q.bottom, c.bottom) << c.size;
  }
}

// The subtitles of the current movie's ready frame, drawn unless
// "Display Subtitles" is off.
TEST(Projector, SubtitlesFollowTheCurrentMovieAndTheirOption) {
  Movies m;
  m.AddMovie("INTRO", 3);
  lua_State* L = LuaState();
  ASSERT_EQ(luaL_dostring(L, "movies = { { 'intro', 1, 1, 11, 2, 0 }, { 'intro', 2, 3, 12, 0, 1 },"
                             " { 'other', 1, 3, 13, 0, 0 }, { 'intro', 1, 3, 0, 0, 0 } }"),
            0);
  m.projector.PlayMovie("INTRO");
  m.projector.UpdateLogic();
  EXPECT_EQ(m.projector.m_lastSubtitles, (std::vector<MovieSubtitle>{{11, 2, 0}}));
  m.projector.UpdateLogic();
  EXPECT_EQ(m.projector.m_lastSubtitles, (std::vector<MovieSubtitle>{{12, 0, 1}}));
  SetOptionString("Program Options", "Display Subtitles", "0");
  m.projector.m_lastSubtitles.clear();
  m.projector.UpdateLogic();
  EXPECT_TRUE(m.projector.m_lastSubtitles.empty());
  lua_pushnil(L);
  lua_setglobal(L, "movies");
}

// Menu Lua asks for the movie being shown: the resource name the player
// holds (the replacement's where the table replaces the asked one), nil
// before it starts and once it has ended.
TEST(Projector, MenusAskTheNameOfTheMovieShown) {
  Movies m;
  m.game->m_rules.Table(RuleTable::MVESND).LoadText("2DA V1.0\n*\n       OVERRIDE SOUND_OVERRIDE\nASKED  PLAYED   *\n");
  m.AddMovie("PLAYED", 2);
  lua_State* L = LuaState();
  RegisterMeridianApi(L);
  auto shown = [L] {
    if (luaL_dostring(L, "return tostring(Meridian_GetCurrentMovie())") != LUA_OK) return std::string("error");
    std::string name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
  };
  m.app.activeScreen = ScreenKind::World;
  EXPECT_EQ(shown(), "nil");
  m.projector.PlayMovie("asked");
  ASSERT_EQ(m.host.active, &m.projector);
  m.app.activeScreen = ScreenKind::Projector;
  EXPECT_EQ(shown(), "PLAYED");
  ASSERT_GT(m.RunUntilLeft(100), 0);
  EXPECT_EQ(shown(), "nil");
}

}  // namespace
}  // namespace vortan::testing
