// The movies list: which watched movies it lists, the play and credits buttons and the way back to the options.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "MoviesTestSupport.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

// The Lua list's (movieCode, description) pairs.
std::vector<std::pair<std::string, std::string>> ListedMovies() {
  lua_State* L = LuaState();
  std::vector<std::pair<std::string, std::string>> listed;
  lua_getglobal(L, "list_GUIMOVIE_0_0");
  for (int i = 1; lua_istable(L, -1); ++i) {
    lua_rawgeti(L, -1, i);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    lua_getfield(L, -1, "movieCode");
    lua_getfield(L, -2, "description");
    listed.emplace_back(lua_tostring(L, -2), lua_tostring(L, -1));
    lua_pop(L, 3);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setglobal(L, "list_GUIMOVIE_0_0");
  return listed;
}

// Table order, watched and described only; the names compare without case.
TEST(ScreenMovies, TheListHoldsTheWatchedMoviesWithADescriptionInTableOrder) {
  Movies m;
  StoryTalk talk;
  m.game->m_rules.Table(RuleTable::MoviDesc).LoadText(StoryTable("MoviDesc"));
  m.app.watched = {"chap1", "NODESC", "NOTAROW", "INTRO"};
  m.movies.OnActivate();
  EXPECT_EQ(m.menus.stack, Strings{"MOVIES"});
  EXPECT_TRUE(m.cursor.m_bVisible);
  const std::vector<std::pair<std::string, std::string>> want{{"INTRO", "Text 1"}, {"CHAP1", "Text 2"}};
  EXPECT_EQ(ListedMovies(), want);
  m.movies.OnDeactivate();
  EXPECT_TRUE(m.menus.stack.empty());
  EXPECT_TRUE(m.movies.m_watched.empty());
}

// Play waits for a listed movie; it plays through the movie player, which
// returns to the list.
TEST(ScreenMovies, PlayNeedsAWatchedSelectionAndComesBackHere) {
  Movies m;
  m.AddMovie("CHAP1", 2);
  m.app.watched = {"chap1"};
  m.host.SelectEngine(&m.movies);
  EXPECT_FALSE(m.movies.IsPlayButtonClickable());
  m.movies.OnPlayButtonClick();
  EXPECT_EQ(m.host.active, &m.movies);
  m.movies.OnMovieItemSelect("UNSEEN");
  EXPECT_FALSE(m.movies.IsPlayButtonClickable());
  m.movies.OnMovieItemSelect("CHAP1");
  EXPECT_TRUE(m.movies.IsPlayButtonClickable());
  m.movies.OnPlayButtonClick();
  ASSERT_EQ(m.host.active, &m.projector);
  EXPECT_TRUE(m.menus.stack.empty());
  EXPECT_GT(m.RunUntilLeft(100), 0);
  EXPECT_EQ(m.host.active, &m.movies);
  EXPECT_EQ(m.menus.stack, Strings{"MOVIES"});
}

// The credits by engine mode and expansion; never recorded as watched.
TEST(ScreenMovies, TheCreditsButtonPicksTheCreditsOfTheGame) {
  struct Case {
    int32_t mode;
    uint32_t expansion;
    const char* movie;  // null: the chapter screen's credits
  };
  const Case cases[] = {{2, 1, "CREDITS"}, {0, 0, "ENDCRDIT"}, {1, 0, "ENDCRDIT"}, {0, 1, nullptr}};
  for (const Case& c : cases) {
    Movies m;
    SetEngineMode(c.mode);
    m.game->m_bExpansion = c.expansion;
    m.AddMovie("CREDITS", 2);
    m.AddMovie("ENDCRDIT", 2);
    m.host.SelectEngine(&m.movies);
    m.movies.OnCreditsButtonClick();
    if (c.movie != nullptr) {
      ASSERT_EQ(m.host.active, &m.projector) << c.mode;
      EXPECT_STREQ(m.projector.m_pMovie->m_name, c.movie);
      EXPECT_TRUE(m.app.watched.empty());
    } else {
      EXPECT_EQ(m.host.active, &m.chapter);
      EXPECT_EQ(m.chapter.m_nKind, 4);
    }
  }
}

// Done, Return and Escape go to the options screen as opened from the start.
TEST(ScreenMovies, DoneAndItsKeysGoBackToTheOptions) {
  for (int32_t key : {0, 13, 27}) {
    Movies m;
    m.host.SelectEngine(&m.movies);
    if (key == 0) {
      m.movies.OnDoneButtonClick();
    } else {
      m.movies.GetPressedKeyBuffer()[0] = key;
      m.movies.OnKeyDown(1);
    }
    EXPECT_EQ(m.host.active, &m.options) << key;
    EXPECT_EQ(m.options.m_bFromStartScreen, 1);
  }
}

}  // namespace
}  // namespace vortan::testing
