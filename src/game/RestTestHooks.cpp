// Automation-only calls of a member's state: rest the party, wound, tire or train a member, set and log its modal state, step its stealth or hide a creature, walk it, log its hit points and rest state, export it.
#include "game/RestTestHooks.h"

#include <lua.hpp>

#include <algorithm>

#include "creature/GameSprite.h"
#include "ai/CScript.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"
#include "rules/records/CItemInstance.h"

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

// The quick-item slot the tired member's rechargeable item goes in.
constexpr int kRestItemSlot = 15;

CGameSprite* PartyMember(int32_t index) {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? vortan::ResolveCreature(game->GetPartyMemberId(index)) : nullptr;
}

// Member `index` gets fatigue `fatigue`, a first wizard level of `spells`
// slots holding as many spent entries of SPWI101, and item `item` in quick
// slot 15 with one charge left on its first ability.
int TireMember(lua_State* L) {
  CGameSprite* c = PartyMember(int32_t(luaL_checkinteger(L, 1)));
  const auto fatigue = uint8_t(luaL_checkinteger(L, 2));
  const auto spells = uint16_t(luaL_checkinteger(L, 3));
  const char* item = luaL_checkstring(L, 4);
  if (c == nullptr) return 0;
  c->m_baseStats.SetU8(0x06B, fatigue);
  auto level = std::make_unique<CCreatureFileMemorizedSpellLevel>();
  level->m_level = 0;
  level->m_type = 1;
  level->m_count = level->m_countEffective = spells;
  for (uint16_t i = 0; i < spells; ++i) {
    CCreatureFileMemorizedSpell entry;
    CResRef("SPWI101").CopyTo(entry.m_spell);
    level->m_spells.push_back(entry);
  }
  level->m_memorizedCount = spells;
  c->m_memorizationWizard[0] = std::move(level);
  c->m_equipment[kRestItemSlot] = std::make_unique<CItemInstance>(CResRef(item), 1, 0, 0, 0, 0);
  c->m_bRefreshRequested = 1;
  vortan::LogInfo("Tired member: fatigue %d, %d spent spells, %s", fatigue, spells, item);
  return 0;
}

// "Rest state I: fatigue F, spells U of M, charges C": the fatigue byte, the
// usable entries of the first wizard level, the charges of quick slot 15.
int LogRestState(lua_State* L) {
  const auto index = int32_t(luaL_checkinteger(L, 1));
  CGameSprite* c = PartyMember(index);
  if (c == nullptr) {
    vortan::LogInfo("Rest state %d: none", index);
    return 0;
  }
  int usable = 0, total = 0;
  if (const CCreatureFileMemorizedSpellLevel* level = c->m_memorizationWizard[0].get())
    for (const CCreatureFileMemorizedSpell& m : level->m_spells) ++total, usable += (m.m_flags & 1) != 0;
  CItemInstance* item = c->m_equipment[kRestItemSlot].get();
  vortan::LogInfo("Rest state %d: fatigue %d, spells %d of %d, charges %d", index,
                  c->m_baseStats.U8(0x06B), usable, total, item != nullptr ? int(item->GetUsageCount(0)) : -1);
  return 0;
}

// Member `index` takes modal state `state` (1 the song, 3 stealth) as the
// modal buttons would give it.
int SetModalState(lua_State* L) {
  const auto index = int32_t(luaL_checkinteger(L, 1));
  CGameSprite* c = PartyMember(index);
  if (c == nullptr) return 0;
  c->m_nModalState = uint8_t(luaL_checkinteger(L, 2));
  vortan::LogInfo("Modal state %d: %d (creature %d)", index, c->m_nModalState, c->m_id);
  return 0;
}

// "Modal state I: M, clock C, state S, updates U": what the modal step of
// member `index` goes by; answers M and S.
int LogModalState(lua_State* L) {
  const auto index = int32_t(luaL_checkinteger(L, 1));
  CGameSprite* c = PartyMember(index);
  if (c == nullptr) return 0;  // nothing answered: nil
  vortan::LogInfo("Modal state %d: %d, clock %u, state 0x%X, updates %u", index, c->m_nModalState, c->m_nUpdateCount2,
                  c->GetLiveStats().m_nState, c->m_nUpdateCount);
  lua_pushinteger(L, c->m_nModalState);
  lua_pushinteger(L, lua_Integer(c->GetLiveStats().m_nState));
  return 2;
}

// Member `index` gets move silently `silent` and hide in shadows `hide`
// (creature file bytes 0x68 and 0x45); the next refresh takes them in.
int SetStealthSkills(lua_State* L) {
  CGameSprite* c = PartyMember(int32_t(luaL_checkinteger(L, 1)));
  if (c == nullptr) return 0;
  c->m_baseStats.SetU8(0x68, uint8_t(luaL_checkinteger(L, 2)));
  c->m_baseStats.SetU8(0x45, uint8_t(luaL_checkinteger(L, 3)));
  c->m_bRefreshRequested = 1;
  return 0;
}

// Member `index` is ordered to walk to (x, y): a move-to-point action,
// which keeps its modal state.
int WalkMember(lua_State* L) {
  CGameSprite* c = PartyMember(int32_t(luaL_checkinteger(L, 1)));
  if (c == nullptr) return 0;
  const CPoint to{int32_t(luaL_checkinteger(L, 2)), int32_t(luaL_checkinteger(L, 3))};
  c->AppendAction(CScriptAction(23, to, 0, 0));
  return 0;
}

// `steps` stealth checks of member `index` from seed `seed`, each from the
// stealth state at the check's turn, after the member is put exactly at
// (x, y) when they are given; logs "Stealth I: H of N hidden, chance C,
// light L". The member is left in whatever state the last check gave it.
int StealthSteps(lua_State* L) {
  const auto index = int32_t(luaL_checkinteger(L, 1));
  const auto steps = int32_t(luaL_checkinteger(L, 2));
  CGameSprite* c = PartyMember(index);
  if (c == nullptr) return 0;
  if (lua_gettop(L) >= 5)
    c->JumpToPoint(CPoint(int32_t(luaL_checkinteger(L, 4)), int32_t(luaL_checkinteger(L, 5))), 0, 0, 1, 1);
  vortan::SeedRand15(uint32_t(luaL_checkinteger(L, 3)));
  int32_t hidden = 0;
  for (int32_t i = 0; i < steps; ++i) {
    c->m_nModalState = 3;
    c->m_nHidingTimer = 0;
    c->CheckStealth();
    hidden += c->m_nModalState == 3;
  }
  vortan::LogInfo("Stealth %d: %d of %d hidden, chance %d, light %d", index, hidden, steps, c->HidingChance(),
                  int(c->GetLightLevel()));
  lua_pushinteger(L, hidden);
  return 1;
}

// TestHook_HideCreature(id): the creature becomes an ally (EA 2) with both
// stealth skills at 100 (taken in by its next refresh) and tries to hide
// once, as action 18 does; logs "Hide I: modal state M, shimmer S" and
// answers M.
int HideCreature(lua_State* L) {
  const auto id = int32_t(luaL_checkinteger(L, 1));
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr) return 0;
  for (CScriptObjectSpec* spec : {&c->m_liveTypeAI, &c->m_fileSpec, &c->m_liveSpec, &c->m_objectSpec})
    spec->m_EnemyAlly = 2;
  if (c->m_baseStats.U8(0x68) != 100 || c->m_baseStats.U8(0x45) != 100) {
    c->m_baseStats.SetU8(0x68, 100);
    c->m_baseStats.SetU8(0x45, 100);
    c->m_bRefreshRequested = 1;
  } else {
    c->HideAction();
  }
  vortan::LogInfo("Hide %d: modal state %d, shimmer %d", id, c->m_nModalState, c->m_bShimmer);
  lua_pushinteger(L, c->m_nModalState);
  return 1;
}

}  // namespace

namespace vortan {

void RegisterRestTestHooks(lua_State* L) {
  lua_register(L, "TestHook_RestParty", RestParty);
  lua_register(L, "TestHook_ExportCharacter", ExportCharacter);
  lua_register(L, "TestHook_WoundPartyMember", WoundPartyMember);
  lua_register(L, "TestHook_LogHitPoints", LogHitPoints);
  lua_register(L, "TestHook_TireMember", TireMember);
  lua_register(L, "TestHook_LogRestState", LogRestState);
  lua_register(L, "TestHook_SetModalState", SetModalState);
  lua_register(L, "TestHook_LogModalState", LogModalState);
  lua_register(L, "TestHook_SetStealthSkills", SetStealthSkills);
  lua_register(L, "TestHook_WalkMember", WalkMember);
  lua_register(L, "TestHook_StealthSteps", StealthSteps);
  lua_register(L, "TestHook_HideCreature", HideCreature);
}

}  // namespace vortan
