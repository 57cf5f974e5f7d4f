// The automation mode's hooks into scripted objects: actions and triggers given to a named object, variables and AI state read back, the game runner stepped.
#include "ai/ScriptTestHooks.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "ai/DialogSession.h"
#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptWorld.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr const char* kAreaRunner = "area runner";
constexpr const char* kGameRunner = "game runner";
constexpr const char* kPartyMember = "party member ";  // and the portrait slot, 0 to 5

CGameArea* ShownArea() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

CScriptedObject* ScriptedById(int32_t id) { return dynamic_cast<CScriptedObject*>(vortan::ResolveObject(id)); }

// The object an argument names: an object ID, one of the two runners, a
// party member ("party member N"), or a script name on the shown area, else
// among the game's named objects.
CScriptedObject* NamedObject(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) return ScriptedById(static_cast<int32_t>(lua_tointeger(L, index)));
  const char* name = luaL_checkstring(L, index);
  if (std::strcmp(name, kGameRunner) == 0) {
    const CMerGame* game = vortan::GetGame();
    return game != nullptr ? ScriptedById(game->m_nGameScriptRunner) : nullptr;
  }
  // The member in a portrait slot: party members live outside the areas'
  // script names.
  const size_t prefix = std::strlen(kPartyMember);
  if (std::strncmp(name, kPartyMember, prefix) == 0 && name[prefix] >= '0' && name[prefix] <= '5' &&
      name[prefix + 1] == '\0') {
    CMerGame* game = vortan::GetGame();
    return game != nullptr ? ScriptedById(game->GetCharacterSlotId(name[prefix] - '0')) : nullptr;
  }
  CGameArea* area = ShownArea();
  if (std::strcmp(name, kAreaRunner) == 0) return area != nullptr ? ScriptedById(area->m_nScriptRunner) : nullptr;
  const CString key = vortan::NormalizeScriptName(name);
  CScriptWorld& world = vortan::GetScriptWorld();
  int32_t id = -1;
  if ((area != nullptr && world.FindAreaNamedObject(*area, key, id)) || world.FindGameNamedObject(key, id))
    return ScriptedById(id);
  return nullptr;
}

int32_t OptInt(lua_State* L, int index) { return static_cast<int32_t>(luaL_optinteger(L, index, 0)); }

int QueueAction(lua_State* L) {
  CScriptedObject* object = NamedObject(L, 1);
  const auto id = static_cast<uint16_t>(luaL_checkinteger(L, 2));
  // The action's target: match-all, or the one object an ID or a script
  // name gives (its identity with its ID, as a resolved specifier holds it).
  CScriptObjectSpec target = CScriptObjectSpec::ANYONE;
  if (!lua_isnoneornil(L, 8)) {
    CScriptedObject* named = NamedObject(L, 8);
    if (named == nullptr) {
      const std::string label =
          lua_type(L, 8) == LUA_TNUMBER ? std::to_string(lua_tointeger(L, 8)) : luaL_checkstring(L, 8);
      vortan::LogWarn("TestHook_QueueAction: no target %s; action %u not queued", label.c_str(), unsigned(id));
      lua_pushboolean(L, 0);
      return 1;
    }
    target = named->GetObjectSpec();
    target.m_Instance = named->m_id;
  }
  if (object != nullptr) {
    CScriptAction action(id, target, OptInt(L, 3), OptInt(L, 4), OptInt(L, 5));
    action.m_actor = CScriptObjectSpec::ANYONE;
    action.m_target2 = CScriptObjectSpec::ANYONE;
    action.m_string1 = CString(luaL_optstring(L, 6, ""));
    action.m_string2 = CString(luaL_optstring(L, 7, ""));
    object->AppendAction(action);
  }
  lua_pushboolean(L, object != nullptr);
  return 1;
}

// The ids of the object's pending event triggers, oldest first; nil when
// the object is not found.
int PendingTriggers(lua_State* L) {
  CScriptedObject* o = NamedObject(L, 1);
  if (o == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  lua_newtable(L);
  int n = 0;
  for (const CScriptTrigger* t : o->m_pendingTriggers) {
    lua_pushinteger(L, t->m_id);
    lua_rawseti(L, -2, ++n);
  }
  return 1;
}

int AddTrigger(lua_State* L) {
  CScriptedObject* object = NamedObject(L, 1);
  const auto id = static_cast<uint16_t>(luaL_checkinteger(L, 2));
  if (object != nullptr) {
    object->AddTrigger(CScriptTrigger(id, OptInt(L, 3)));
    vortan::LogInfo("TestHook_AddTrigger: trigger 0x%04X on object %d at update %u", id, object->m_id,
                    object->m_nUpdateCount);
  }
  lua_pushboolean(L, object != nullptr);
  return 1;
}

int ReadVariable(lua_State* L) {
  const char* scope = luaL_checkstring(L, 1);
  const char* name = luaL_checkstring(L, 2);
  CScriptedObject* object = nullptr;
  if (lua_isnoneornil(L, 3)) {
    CGameArea* area = ShownArea();
    object = area != nullptr ? ScriptedById(area->m_nScriptRunner) : nullptr;
  } else {
    object = NamedObject(L, 3);
  }
  const CGameVariable* v = object != nullptr ? object->FindVariable(CString(scope), CString(name)) : nullptr;
  if (v == nullptr)
    lua_pushnil(L);
  else
    lua_pushinteger(L, v->m_intValue);
  return 1;
}

void SetField(lua_State* L, const char* key, lua_Integer value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, key);
}

int ScriptState(lua_State* L) {
  const std::string label = lua_type(L, 1) == LUA_TNUMBER ? std::to_string(lua_tointeger(L, 1)) : luaL_checkstring(L, 1);
  CScriptedObject* o = NamedObject(L, 1);
  if (o == nullptr) {
    vortan::LogInfo("Script state %s: no such object", label.c_str());
    lua_pushnil(L);
    return 1;
  }
  std::string queue;
  lua_newtable(L);
  lua_newtable(L);
  int n = 0;
  for (const CScriptAction* a : o->m_actionQueue) {
    if (!queue.empty()) queue += ' ';
    queue += std::to_string(a->m_id);
    lua_pushinteger(L, a->m_id);
    lua_rawseti(L, -2, ++n);
  }
  lua_setfield(L, -2, "queue");
  SetField(L, "id", o->m_id);
  SetField(L, "type", o->GetObjectType());
  SetField(L, "update", o->m_nUpdateCount);
  SetField(L, "passes", o->m_nScriptPassCount);
  SetField(L, "action", o->m_curAction.m_id);
  SetField(L, "status", o->m_nActionStatus);
  SetField(L, "slot", o->m_nRunningSlot);
  SetField(L, "block", o->m_nRunningBlock);
  SetField(L, "response", o->m_nRunningResponse);
  SetField(L, "pending", lua_Integer(o->m_pendingTriggers.size()));
  SetField(L, "seen", o->m_recordedObject18.m_Instance);
  SetField(L, "x", o->GetPosition().x);
  SetField(L, "y", o->GetPosition().y);
  vortan::LogInfo(
      "Script state %s: object %d type 0x%02X, update %u, passes %u, action %u status 0x%04X, running slot %d block "
      "%d response %d, queue [%s], %zu pending triggers",
      label.c_str(), o->m_id, o->GetObjectType(), o->m_nUpdateCount, o->m_nScriptPassCount, o->m_curAction.m_id,
      o->m_nActionStatus, o->m_nRunningSlot, o->m_nRunningBlock, o->m_nRunningResponse, queue.c_str(),
      o->m_pendingTriggers.size());
  return 1;
}

// The world update steps the game's own script once a frame while the world
// runs; automation steps it here as often as a test needs, world or not.
int StepGameRunner(lua_State* L) {
  const lua_Integer steps = luaL_optinteger(L, 1, 1);
  const CMerGame* game = vortan::GetGame();
  CScriptedObject* runner = game != nullptr ? ScriptedById(game->m_nGameScriptRunner) : nullptr;
  if (runner != nullptr)
    for (lua_Integer i = 0; i < steps; ++i) runner->AIUpdate();
  lua_pushboolean(L, runner != nullptr);
  return 1;
}

// The reply a player clicks in the conversation in progress (1-based, as
// the replies are numbered; -2 leaves it): false without a conversation or
// for a number that names no reply of the state shown.
int ChooseDialogReply(lua_State* L) {
  const auto n = static_cast<int32_t>(luaL_checkinteger(L, 1));
  CDialogSession* dialog = vortan::RunningDialogSession();
  const bool taken = dialog != nullptr && dialog->ChooseReply(n == -2 ? -2 : n - 1);
  vortan::LogInfo("TestHook_ChooseDialogReply: reply %d %s", n, taken ? "chosen" : "not taken");
  lua_pushboolean(L, taken);
  return 1;
}

int LogScriptPasses(lua_State* L) {
  vortan::SetScriptPassLog(lua_toboolean(L, 1) != 0);
  return 0;
}

}  // namespace

namespace vortan {

void RegisterScriptTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_QueueAction", QueueAction);
  lua_register(L, "TestHook_AddTrigger", AddTrigger);
  lua_register(L, "TestHook_ReadVariable", ReadVariable);
  lua_register(L, "TestHook_ScriptState", ScriptState);
  lua_register(L, "TestHook_StepGameRunner", StepGameRunner);
  lua_register(L, "TestHook_PendingTriggers", PendingTriggers);
  lua_register(L, "TestHook_LogScriptPasses", LogScriptPasses);
  lua_register(L, "TestHook_ChooseDialogReply", ChooseDialogReply);
}

}  // namespace vortan
