// The Meridian_ functions for strings, tokens, script variables, the journal, rest, sounds, resource lists and the movie and cutscene state.
#include <lua.hpp>

#include <memory>

#include "framework/core/AppHost.h"
#include "framework/core/CString.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Containers.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceTypes.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/Journal.h"
#include "game/MerGame.h"
#include "game/TimerWorld.h"
#include "game/WorldScreenSeam.h"
#include "scripting/ApiArgs.h"
#include "scripting/MeridianApi_local.h"
#include "scripting/MovieNameSeam.h"

namespace vortan {

namespace {
// Null until SetCurrentMovieNameSource installs a source; GetCurrentMovie tests it before the
// call, so with no source set it answers nil.
CurrentMovieNameSource g_movieName = nullptr;
}  // namespace

void SetCurrentMovieNameSource(CurrentMovieNameSource source) { g_movieName = source; }

namespace api {

namespace {

// The GLOBAL variable's record, or null (no game, or no such variable).
CGameVariable* GlobalVariable(std::string_view name) {
  CMerGame* game = GetGame();
  return game ? game->m_variables.FindVariable(name) : nullptr;
}

}  // namespace

int FetchString(lua_State* L) {
  vortan::TalkEntry entry;
  // Without a talk table the entry keeps its default text, which is still pushed, so the script
  // gets a string either way. A negative reference wraps to a large unsigned one before the
  // lookup.
  if (CTalkTable* table = ApplicationTalkTable()) table->Lookup(uint32_t(Int(L, 1)), entry, 0);
  if (Int(L, 2) != 0) entry.text.MakeUpperUtf8();
  lua_pushlstring(L, entry.text.GetString(), size_t(entry.text.GetLength()));
  return 1;
}

int SetToken(lua_State* L) {
  const char* name = String(L, 1);
  CTalkTable* table = ApplicationTalkTable();
  // A missing name or table leaves the tokens unchanged; a missing text does not stop the call and
  // is stored as an empty token.
  if (!name || !table) return 0;
  const std::string text(StringOrEmpty(L, 2));
  table->m_tokens.SetAt(name, text.c_str());
  return 0;
}

int GetScriptVarInt(lua_State* L) {
  const CGameVariable* variable = GlobalVariable(StringOrEmpty(L, 1));
  // A missing variable and one that holds 0 give the same answer, so a script cannot tell them
  // apart here.
  PushInt(L, variable ? variable->m_intValue : 0);
  return 1;
}

int GetMaxChapterPage(lua_State* L) {
  const CGameVariable* chapter = GlobalVariable("CHAPTER");
  // Unlike GetScriptVarInt, this gives -1 when there is no game or no CHAPTER variable, which
  // keeps that case apart from chapter 0.
  PushInt(L, chapter ? chapter->m_intValue : -1);
  return 1;
}

int GetTimeString(lua_State* L) {
  CMerGame* game = GetGame();
  CString text;
  // With no game, time 0 is formatted, so the script receives a string and not nil.
  CTimerWorld::FormatDateTime(game ? game->GetWorldTimer().m_gameTime : 0, CQuestJournal::kDateFormat, text);
  lua_pushlstring(L, text.GetString(), size_t(text.GetLength()));
  return 1;
}

// The text is the call's last argument.
int DisplayString(lua_State* L) {
  WorldScreenSeam* world = CurrentGameServices().world;
  if (!world) return 0;
  const std::string text(StringOrEmpty(L, FromLast(L, 0)));
  world->DisplayText(CString(""), CString(text.c_str()), -1);
  return 0;
}

// The rest button's rest without asking; whatever the popup hands over is
// not read.
int OnRest(lua_State*) {
  // These are the same five arguments that the CMerGame RestParty binding passes; change both
  // together to keep the two ways of resting alike.
  if (CMerGame* game = GetGame()) game->RestParty(255, 1, false, true, 0);
  return 0;
}

int OnAddUserEntry(lua_State* L) {
  CMerGame* game = GetGame();
  if (!game) return 0;
  const std::string text(StringOrEmpty(L, 1));
  game->m_journal.AddUserEntry(CString(text.c_str()), -1, 0);
  return 0;
}

int OnEditUserEntry(lua_State* L) {
  CMerGame* game = GetGame();
  if (!game) return 0;
  // The text is argument 2 here, since argument 1 carries the entry's index; OnAddUserEntry takes
  // its text first.
  const std::string text(StringOrEmpty(L, 2));
  game->m_journal.EditUserEntry(uint32_t(Int(L, 1)), CString(text.c_str()));
  return 0;
}

int OnRemoveUserEntry(lua_State* L) {
  if (CMerGame* game = GetGame()) game->m_journal.RemoveEntry(uint32_t(Int(L, 1)));
  return 0;
}

int PlaySound(lua_State* L) {
  if (const char* name = String(L, 1)) GetAppHost().PlayInterfaceSound(name);
  return 0;
}

// { {name1}, {name2}, ... } of every registered resource of the type the
// last argument names as an extension.
int GetFilesOfType(lua_State* L) {
  const char* extension = String(L, FromLast(L, 0));
  const int32_t type = dimmTypeFromExtension(extension ? extension : "");
  // Type 0 counts as unknown: no list is made, and the script gets an empty table, which it can
  // loop over without a nil check.
  std::unique_ptr<CStringList> names(type != 0 ? dimmListResources(type, nullptr) : nullptr);
  lua_newtable(L);
  if (!names) return 1;
  int32_t n = 0;
  for (POSITION pos = names->GetHeadPosition(); pos;) {
    const CString& name = names->GetNext(pos);
    lua_createtable(L, 1, 0);
    lua_pushlstring(L, name.GetString(), size_t(name.GetLength()));
    // The first rawseti pops the name into its row, the second pops the row into the result, so
    // each pass leaves only the result table on the stack. Names A and B give { {"A"}, {"B"} }.
    lua_rawseti(L, -2, 1);
    lua_rawseti(L, -2, ++n);
  }
  return 1;
}

int GetInCutsceneMode(lua_State* L) {
  const CMerGame* game = GetGame();
  const int32_t mode = game ? game->m_nInteractionMode : -1;
  PushBoolean(L, mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2);
  return 1;
}

int GetCurrentMovie(lua_State* L) {
  const char* name = nullptr;
  // The source is asked only while the projector is the active screen, so a name it may still hold
  // afterwards is not reported.
  if (GetAppHost().ActiveScreenKind() == ScreenKind::Projector && g_movieName) name = g_movieName();
  // An empty name also becomes nil, because an empty string counts as true in a Lua condition.
  if (name && *name) {
    lua_pushstring(L, name);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace api
}  // namespace vortan
