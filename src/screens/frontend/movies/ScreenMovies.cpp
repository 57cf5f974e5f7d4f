// The movies list screen: its list, its buttons and its keys.
#include "screens/frontend/movies/ScreenMovies.h"

#include <lua.hpp>

#include "framework/core/AppHost.h"
#include "framework/core/C2DATable.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenStandIns.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"

namespace {

// Builds the list of watched movies as a Lua table for the "MOVIES" menu and answers that menu's
// buttons. Activation fills the table before pushing the menu. Selecting an item stores its name,
// which the play button checks against the watched names before handing it to the projector.
// Leaving clears the watched names, so nothing is playable until the next build.
constexpr int32_t kPrintScreenKey = 0x40000046;

const vortan::ScreenBaseLinks& Links() { return vortan::GetScreenBaseLinks(); }

void PlayMovie(const char* name) {
  if (CVortanProjector* projector = Links().projector) projector->PlayMovie(name);
}

// Names from the options file and from the table may differ in case.
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const char x = (a[i] >= 'a' && a[i] <= 'z') ? char(a[i] - 'a' + 'A') : a[i];
    const char y = (b[i] >= 'a' && b[i] <= 'z') ? char(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  // Both names must end together: "intro" matches "INTRO", but against "INTRO2" the loop stops at
  // i = 5 with '2' still left in b, so the result is false. Only a to z are folded.
  return i == a.size() && b[i] == '\0';
}

}  // namespace

CScreenMovies::CScreenMovies() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

void CScreenMovies::OnActivate() {
  if (CGameCursor* cursor = Links().cursor) {
    cursor->SetCursor(0, false, -1);
    cursor->SetVisible(true);
  }
  vortan::GetAppHost().CheckInterfaceSong();
  BuildMovieList(0);
  PushMenuByName("MOVIES");
}

void CScreenMovies::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  m_watched.clear();
  PopMenuByName("MOVIES");
}

void CScreenMovies::BuildMovieList(int32_t mode) {
  m_nMode = mode;
  m_watched = vortan::GetAppHost().WatchedMovies();
  m_nSelectedIndex = -1;
  m_selectedMovie = CString();
  lua_State* L = vortan::LuaState();
  // Without a Lua state the selection is already reset, but no list is published.
  if (L == nullptr) return;
  lua_newtable(L);
  CMerGame* game = Links().game;
  if (game != nullptr) {
    const C2DATable& table = game->m_rules.Table(RuleTable::MoviDesc);
    size_t added = 0;
    int index = 1;
    for (const CString& row : table.m_pNamesY) {
      // Ends the scan once there are as many rows as watched names; with nothing watched it ends
      // at the first row and the list stays empty.
      if (added >= m_watched.size()) break;
      bool watched = false;
      for (const std::string& name : m_watched) watched = watched || SameName(name, row.GetString());
      if (!watched) continue;
      CString description;
      game->m_rules.GetMovieDescription(row, description);
      if (description.IsEmpty()) continue;
      ++added;
      CString code = row;
      code.MakeUpper();
      lua_newtable(L);
      lua_pushstring(L, description.GetString());
      lua_setfield(L, -2, "description");
      lua_pushstring(L, code.GetString());
      lua_setfield(L, -2, "movieCode");
      // The index advances only for rows that are added, so skipped movies leave no gap in the Lua
      // array. The call also pops the row, leaving the list on top for the next one.
      lua_rawseti(L, -2, index++);
    }
  }
  // Runs without a game too, so an empty table replaces the list of an earlier visit.
  lua_setglobal(L, "list_GUIMOVIE_0_0");
}

void CScreenMovies::OnMovieItemSelect(const CString& movie) { m_selectedMovie = movie; }

bool CScreenMovies::IsPlayButtonClickable() {
  if (m_selectedMovie.IsEmpty()) return false;
  for (const std::string& name : m_watched)
    if (SameName(name, m_selectedMovie.GetString())) return true;
  return false;
}

void CScreenMovies::OnPlayButtonClick() {
  if (IsPlayButtonClickable()) PlayMovie(m_selectedMovie.GetString());
}

void CScreenMovies::OnCreditsButtonClick() {
  if (vortan::EngineMode() == 2) {
    PlayMovie("CREDITS");
    return;
  }
  // The expansion's text credits need both the game and the chapter screen; if either is absent,
  // the ENDCRDIT movie plays instead.
  CMerGame* game = Links().game;
  CScreenChapter* chapter = Links().chapter;
  if (game != nullptr && game->m_bExpansion != 0 && chapter != nullptr) {
    chapter->StartTextScreen("25ecredNORM");
    SwitchToEngine(chapter);
    return;
  }
  PlayMovie("ENDCRDIT");
}

void CScreenMovies::OnDoneButtonClick() {
  CScreenOptions* options = Links().options;
  if (options == nullptr) return;
  options->m_bFromStartScreen = 1;
  if (CMerGame* game = Links().game) game->ReadOptions();
  SwitchToEngine(options);
}

void CScreenMovies::OnLeftButtonDown(int32_t, int32_t) {
  if (CGameCursor* cursor = Links().cursor) cursor->SetPressed(true);
}

void CScreenMovies::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == 13 || key == 27) {
      // Enter and Escape both leave the screen, so the remaining keys are dropped.
      OnDoneButtonClick();
      return;
    }
    if (key == kPrintScreenKey) vortan::RequestScreenshot();
  }
}

void CScreenMovies::UpdateLogic() { SetCursorKind(0); }
