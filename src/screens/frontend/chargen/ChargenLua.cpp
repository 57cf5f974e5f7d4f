// The character generation screen's game lookups, class tests and writers of the `chargen` table.
#include <lua.hpp>

#include "ai/ScriptObjectSpec.h"
#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/chargen/Chargen_local.h"

namespace vortan::chargen {

// Finds the running game and its rules, answers questions about class membership and writes values
// into the global Lua table `chargen`. The table writers fetch the Lua state on each call, push
// `chargen`, set their value and leave the stack at the height they found it. If there is no state
// or `chargen` is not a table they return silently, so a caller cannot tell that a write was
// dropped.
CMerGame* Game() { return GetScreenBaseLinks().game; }

// The pointer leads into the game object itself and must not outlive it. Callers have to test for
// null, which means there is no game.
const CGameRules* Rules() {
  CMerGame* game = Game();
  return game != nullptr ? &game->m_rules : nullptr;
}

bool ClassIn(uint8_t cls, std::initializer_list<uint8_t> set) {
  for (uint8_t c : set)
    if (c == cls) return true;
  return false;
}

// Matches the class itself or one of its components. The bound of 3 protects the array even if the
// reported count is larger.
bool IsOrIncludes(uint8_t cls, uint8_t base) {
  if (cls == base) return true;
  uint8_t parts[3] = {};
  const int n = ClassComponents(cls, parts);
  for (int i = 0; i < n && i < 3; ++i)
    if (parts[i] == base) return true;
  return false;
}

// m_liveTypeAI is the source. Only these four fields are copied; the rest of both target specs
// stays.
void SyncIdentity(CGameSprite& c) {
  for (CScriptObjectSpec* spec : {&c.m_liveSpec, &c.m_fileSpec}) {
    spec->m_Gender = c.m_liveTypeAI.m_Gender;
    spec->m_Race = c.m_liveTypeAI.m_Race;
    spec->m_Class = c.m_liveTypeAI.m_Class;
    spec->m_Alignment = c.m_liveTypeAI.m_Alignment;
  }
}

namespace {

// Pushes chargen; false (nothing pushed) when it is not a table.
bool PushChargen(lua_State* L) {
  lua_getglobal(L, "chargen");
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

// Replaces the whole field, so old entries cannot linger, and an empty vector gives an empty table
// instead of nil.
void SetChoiceList(const char* field, const std::vector<ChoiceEntry>& entries) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushChargen(L)) return;
  lua_newtable(L);
  for (const ChoiceEntry& e : entries) {
    lua_newtable(L);
    lua_pushnumber(L, e.id);
    lua_setfield(L, -2, "id");
    lua_pushnumber(L, e.name);
    lua_setfield(L, -2, "name");
    lua_pushnumber(L, e.desc);
    lua_setfield(L, -2, "desc");
    // Stores the entry under its own key and pops it, which leaves the list on top for the next
    // round.
    lua_rawseti(L, -2, e.key);
  }
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void SetChargenNumber(const char* field, double value) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushChargen(L)) return;
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void SetChargenBool(const char* field, bool value) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushChargen(L)) return;
  lua_pushboolean(L, value ? 1 : 0);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

void SetChargenString(const char* field, const std::string& value) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushChargen(L)) return;
  lua_pushstring(L, value.c_str());
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Changes only the roll of an existing ability entry; a missing entry is not created.
void SetAbilityRoll(int32_t index, const std::string& text) {
  lua_State* L = LuaState();
  if (L == nullptr || !PushChargen(L)) return;
  lua_getfield(L, -1, "ability");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, index);
    if (lua_istable(L, -1)) {
      lua_pushstring(L, text.c_str());
      lua_setfield(L, -2, "roll");
    }
    lua_pop(L, 1);
  }
  // Removes the ability value and `chargen`. This balances even when ability was nil, because the
  // lookup pushes nil as well.
  lua_pop(L, 2);
}

// A missing Lua state counts as nil.
bool LuaGlobalIsNil(const char* name) {
  lua_State* L = LuaState();
  if (L == nullptr) return true;
  lua_getglobal(L, name);
  const bool nil = lua_isnil(L, -1);
  lua_pop(L, 1);
  return nil;
}

void SetToken(const char* token, const CString& text) {
  if (CTalkTable* talk = ApplicationTalkTable()) talk->m_tokens.SetAt(token, text.GetString());
}

}  // namespace vortan::chargen
