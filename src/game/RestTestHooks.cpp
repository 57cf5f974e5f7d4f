// Automation-only calls that rest the party, wound a member and log its hit points, and export a party member.
#include "game/RestTestHooks.h"

#include <lua.hpp>

#include <algorithm>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"

namespace {

int RestParty(lua_State* L) {
  const auto hours = static_cast<uint32_t>(luaL_optinteger(L, 1, 1));
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  const uint32_t before = game->m_worldTimer.m_gameTime;
  const bool done = game->RestParty(0xFF, hours, false, false, 0);
  vortan::LogInfo("Rest: %s, rounds %u ticks %u", done ? "done" : "taken over", game->m_nLastRestRounds,
                  game->m_worldTimer.m_gameTime - before);
  return 0;
}

// Lowers party member `index`'s hit points by `amount` (at least 1 left).
int WoundPartyMember(lua_State* L) {
  const auto index = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const auto amount = static_cast<int32_t>(luaL_checkinteger(L, 2));
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(index)) : nullptr;
  if (c == nullptr) return 0;
  const int32_t hp = int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints));
  c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(std::max(1, hp - amount)));
  return 0;
}

int LogHitPoints(lua_State* L) {
  const auto index = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CMerGame* game = vortan::GetGame();
  CGameSprite* c = game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(index)) : nullptr;
  if (c == nullptr) {
    vortan::LogInfo("Hit points %d: none", index);
    return 0;
  }
  vortan::LogInfo("Hit points %d: %d of %d", index, int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)),
                  c->GetLiveStats().GetStat(1));
  return 0;
}

int ExportCharacter(lua_State* L) {
  const auto index = static_cast<int32_t>(luaL_checkinteger(L, 1));
  const char* name = luaL_checkstring(L, 2);
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return 0;
  game->ExportCharacter(game->GetPartyMemberId(index), CString(name), false);
  vortan::LogInfo("Export character %s to %s", name, dimmResolvedPath("home:/characters").c_str());
  return 0;
}

}  // namespace

namespace vortan {

void RegisterRestTestHooks(lua_State* L) {
  lua_register(L, "TestHook_RestParty", RestParty);
  lua_register(L, "TestHook_ExportCharacter", ExportCharacter);
  lua_register(L, "TestHook_WoundPartyMember", WoundPartyMember);
  lua_register(L, "TestHook_LogHitPoints", LogHitPoints);
}

}  // namespace vortan
