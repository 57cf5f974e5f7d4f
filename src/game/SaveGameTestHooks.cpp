// The automation mode's save and load of the running game by name.
#include "game/SaveGameTestHooks.h"

#include <lua.hpp>
#include <signal.h>

#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/ReplacingFolder.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

int g_killStep = 0;

void KillAtStep(vortan::ReplacingStep step) {
  if (int(step) + 1 != g_killStep) return;
  vortan::LogInfo("TestHook_KillAtReplacingStep: killed at step %d", g_killStep);
  raise(SIGKILL);
}

int KillAtReplacingStep(lua_State* L) {
  g_killStep = int(luaL_checkinteger(L, 1));
  vortan::SetReplacingStepHook(g_killStep > 0 ? KillAtStep : nullptr);
  return 0;
}

int SaveGame(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  bool ok = false;
  if (game != nullptr) {
    game->m_saveName = name;
    ok = game->SaveGame(1, 0, 1, 0) == 1;
  }
  vortan::LogInfo("Save game %s: %s", name, ok ? "written" : "not written");
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

int LoadGame(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  CMerGame* game = vortan::GetGame();
  bool ok = false;
  if (game != nullptr) {
    const CString previous = game->m_saveName;
    game->m_saveName = name;
    ok = game->LoadGame(1, 0);
    if (!ok) game->m_saveName = previous;
  }
  vortan::LogInfo("Load game %s: %s", name, ok ? "loaded" : "not loaded");
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

// The new game as the start screen will run it: the world from the game
// data's game file, the party placed at the start and its area shown.
int NewGame(lua_State* L) {
  CMerGame* game = vortan::GetGame();
  bool ok = false;
  if (game != nullptr) {
    game->NewGame(1, 0);
    game->PlacePartyAtStart(0);
    CGameSprite* first = vortan::ResolveCreature(game->m_characterSlots[0]);
    if (first != nullptr && first->m_pArea != nullptr) {
      CGameArea* area = first->m_pArea;
      if (CGameArea* shown = game->GetVisibleArea(); shown != nullptr && shown != area) shown->OnDeactivate();
      game->SetVisibleAreaIndex(area->m_nSlot);
      area->OnActivate();
      ok = true;
    }
  }
  vortan::LogInfo("New game: %s", ok ? "started" : "no party in an area");
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

std::string ScriptName(const CGameSprite& c) {
  const auto* name = reinterpret_cast<const char*>(c.m_scriptName);
  return std::string(name, strnlen(name, 32));
}

// One line of what a save keeps: the clock, gold, party, variables,
// journal and the objects of the party's area.
int LogGame(lua_State*) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  std::string party;
  for (int32_t i = 0; i < CMerGame::kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game->m_portraitOrder[i]);
    if (c == nullptr) continue;
    // Appended piece by piece here and below: GCC 12 sees an overlap
    // (-Wrestrict) in "literal" + std::string that cannot happen.
    party.append(" ").append(ScriptName(*c)).append("@");
    party.append(c->m_pArea != nullptr ? c->m_pArea->m_resRef.ToString().GetString() : "-");
    party.append("(").append(std::to_string(c->m_pos.x)).append(",").append(std::to_string(c->m_pos.y)).append(")");
  }
  std::string variables;
  for (int32_t i = 0; i < game->m_variables.GetCapacity(); ++i) {
    const CGameVariable& v = game->m_variables.Slot(i);
    if (v.IsFree()) continue;
    variables.append(" ").append(v.Name()).append("=").append(std::to_string(v.m_intValue));
  }
  int objects = 0;
  if (CGameArea* area = game->GetVisibleArea())
    for (CObjectIdList& layer : area->m_layers) objects += int(layer.GetCount());
  vortan::LogInfo("Game state: time %u gold %u party %d:%s variables%s journal %u objects %d",
                  game->m_worldTimer.m_gameTime, game->m_nPartyGold, int(game->m_nPartySize), party.c_str(),
                  variables.c_str(), unsigned(game->m_journal.GetEntryCount()), objects);
  return 0;
}

}  // namespace

namespace vortan {

void RegisterSaveGameTestHooks(lua_State* L) {
  lua_register(L, "TestHook_SaveGame", SaveGame);
  lua_register(L, "TestHook_LoadGame", LoadGame);
  lua_register(L, "TestHook_NewGame", NewGame);
  // The names the screens' scripts will call, here until the bindings exist.
  lua_register(L, "NewGame", NewGame);
  lua_register(L, "SaveGame", SaveGame);
  lua_register(L, "LoadGame", LoadGame);
  lua_register(L, "TestHook_LogGame", LogGame);
  lua_register(L, "TestHook_KillAtReplacingStep", KillAtReplacingStep);
}

}  // namespace vortan
