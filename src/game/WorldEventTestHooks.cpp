// Automation-only calls of the shared world events' whole-program tests: the leader's area flags.
#include "game/WorldEventTestHooks.h"

#include <lua.hpp>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Lets a test script change the area flags and type of the area where party member 0 stands. Both
// arguments must be integers or Lua raises an error, and only the low 8 bits of the first are
// kept, so 257 becomes 1. Without a game, leader or area it changes and logs nothing.
int SetLeaderAreaFlags(lua_State* L) {
  const auto flags = static_cast<uint8_t>(luaL_checkinteger(L, 1));
  const auto type = static_cast<uint32_t>(luaL_checkinteger(L, 2));
  CMerGame* game = vortan::GetGame();
  CGameSprite* leader = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(0)) : nullptr;
  if (leader == nullptr || leader->m_pArea == nullptr) return 0;
  leader->m_pArea->m_header[CGameArea::kHeaderAreaFlags] = flags;
  leader->m_pArea->m_areaFlags = decltype(leader->m_pArea->m_areaFlags)(type);
  vortan::LogInfo("World events: area flags %02X, type %X", flags, type);
  return 0;
}

}  // namespace

namespace vortan {

void RegisterWorldEventTestHooks(lua_State* L) { lua_register(L, "TestHook_SetLeaderAreaFlags", SetLeaderAreaFlags); }

}  // namespace vortan
