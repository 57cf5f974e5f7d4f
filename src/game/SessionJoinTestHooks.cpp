// The automation mode's view of a join: the session settings and the characters a machine holds.
#include "game/SessionJoinTestHooks.h"

#include <lua.hpp>

#include <string>

#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/SessionSettings.h"

namespace {

// A set as the settings answer it: a slot without a player answers the
// default set, whatever its bytes hold.
std::string PermissionDigits(const CSessionSettings& s, int32_t slot) {
  // Kind 0 comes first, so a set granting just kinds 0 and 2 of the eight reads "10100000". Slot
  // -1 asks for the default set.
  std::string digits;
  for (int32_t n = 0; n < CSessionSettings::kPermissionKinds; ++n) digits += s.GetPermission(slot, n) ? '1' : '0';
  return digits;
}

// The settings as one line, read field by field: the record's writer would
// clear the reset-slots flag on a host.
std::string SettingsText(const CSessionSettings& s) {
  // An empty start area is printed as "-", so each field keeps its place in the line and two
  // machines' texts can be compared as whole strings.
  std::string line = "import " + std::to_string(s.m_nImportCharacter) + ", listen " +
                     std::to_string(int(s.m_bListenToJoin)) + ", reform " + std::to_string(int(s.m_bAllowReformParty)) +
                     ", start " + (s.m_startArea.empty() ? std::string("-") : s.m_startArea) + " (" +
                     std::to_string(s.m_startPoint.x) + ", " + std::to_string(s.m_startPoint.y) + "), default " +
                     PermissionDigits(s, -1) + ", players";
  for (int32_t slot = 0; slot < CSessionSettings::kSlots; ++slot) line += " " + PermissionDigits(s, slot);
  line += ", characters";
  // Owner and status come straight from the record's arrays, for each slot whether or not a
  // character stands in it; CharacterSlotsText goes through the getters and skips empty slots.
  for (int32_t slot = 0; slot < CSessionSettings::kSlots; ++slot)
    line += " " + std::to_string(s.m_characterSlotOwner[slot]) + "/" + std::to_string(s.m_characterSlotStatus[slot]);
  return line;
}

// Answers nil without a game object, which a script can tell from any settings text. Lua copies
// the string, so the temporary may die right after the push.
int SessionSettingsText(lua_State* L) {
  CMerGame* game = vortan::CurrentGameServices().game;
  if (game == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, SettingsText(game->m_sessionSettings).c_str());
  return 1;
}

int SessionPlayerCount(lua_State* L) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  int count = 0;
  // The session test sits in the loop condition, so outside an active session the body never runs,
  // the session pointer is not touched and the count stays 0. A player ID of 0 marks a free slot.
  for (int32_t p = 0; vortan::SessionActive(s) && p < CMultiplayerSession::kSlots; ++p)
    count += s.session->GetPlayerId(p) != 0 ? 1 : 0;
  lua_pushinteger(L, count);
  return 1;
}

// The third argument follows Lua's truth rule: false, nil or a missing value clears the
// permission, while any other value, the number 0 included, grants it. Slot and kind go on to the
// setter unchecked by this hook, and without a game object the call does nothing.
int SetSessionPermission(lua_State* L) {
  const int32_t slot = int32_t(luaL_checkinteger(L, 1));
  const int32_t kind = int32_t(luaL_checkinteger(L, 2));
  const bool on = lua_toboolean(L, 3) != 0;
  if (CMerGame* game = vortan::CurrentGameServices().game) game->m_sessionSettings.SetPermission(slot, kind, on, true);
  return 0;
}

// Whether this machine's player holds a session permission, as the host last told it.
int HasPermission(lua_State* L) {
  const int32_t kind = int32_t(luaL_checkinteger(L, 1));
  const CMerGame* game = vortan::CurrentGameServices().game;
  // The order of the tests matters: the game pointer and the range 0 to 7 are checked before the
  // array is indexed. An unknown kind therefore answers false instead of raising an error. The
  // answer comes from the game's own permission record, not from the session settings that
  // SetSessionPermission changes.
  lua_pushboolean(L, game != nullptr && kind >= 0 && kind < 8 && game->m_permissions.m_granted[kind] ? 1 : 0);
  return 1;
}

// Returns no value, so a script sees the effect by reading the settings text again.
int SetImportCharacter(lua_State* L) {
  const int32_t mode = int32_t(luaL_checkinteger(L, 1));
  if (CMerGame* game = vortan::CurrentGameServices().game) game->m_sessionSettings.SetImportCharacter(mode);
  return 0;
}

int ShareParty(lua_State* L) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // The host role, the handler and the game are all needed below. The -1 keeps "could not share"
  // apart from 0, which means that there was no member or no other player.
  if (!vortan::SessionHost(s) || s.handler == nullptr || s.game == nullptr) {
    lua_pushinteger(L, -1);
    return 1;
  }
  // The host holds every slot of its party, as its hosting step leaves
  // them: owner, a character in it, broadcast once.
  CSessionSettings& settings = s.game->m_sessionSettings;
  // Character slots are owned by player slot index here, so the local player's ID is first turned
  // into its slot.
  const int32_t hostSlot = s.session->FindPlayerSlot(s.session->m_nLocalPlayerId, false);
  int32_t members = 0, players = 0;
  for (int32_t slot = 0; slot < CSessionSettings::kSlots; ++slot) {
    // A portrait slot without a creature is passed over, and its owner and status stay as they
    // were.
    if (vortan::ResolveCreature(s.game->GetPortraitId(slot)) == nullptr) continue;
    ++members;
    settings.SetCharacterSlotOwner(slot, hostSlot, false, false);
    settings.ChangeCharacterSlot(slot, 11, true, false);
  }
  // Sent after the loop, so one settings message carries the changes of all slots, and it goes out
  // ahead of the characters themselves.
  s.handler->SendSessionSettings();
  // Counts the occupied player slots other than the local one; the host already has the
  // characters.
  for (int32_t p = 0; p < CMultiplayerSession::kSlots; ++p)
    players += s.session->GetPlayerId(p) != 0 && s.session->GetPlayerId(p) != s.session->m_nLocalPlayerId ? 1 : 0;
  s.handler->SendCharacterSlots(true, 0, false);
  vortan::LogInfo("Shared party: %d characters to %d players", int(members), int(players));
  // One character sent to one player counts once: 4 members and 2 other players answer 8.
  lua_pushinteger(L, members * players);
  return 1;
}

// Two results, the text and the number of entries in it. Without a game object the loop never
// starts, and they are an empty string and 0.
int CharacterSlotsText(lua_State* L) {
  CMerGame* game = vortan::CurrentGameServices().game;
  std::string line;
  int count = 0;
  for (int32_t slot = 0; game != nullptr && slot < CSessionSettings::kSlots; ++slot) {
    CGameSprite* c = vortan::ResolveCreature(game->GetPortraitId(slot));
    if (c == nullptr) continue;
    ++count;
    // The separator goes in front of the second and later entries, so the text neither starts nor
    // ends with one.
    if (!line.empty()) line += "; ";
    line += std::to_string(slot) + ": " + c->GetNameText().GetString() + " (id " + std::to_string(c->m_id) +
            ") owner " + std::to_string(game->m_sessionSettings.GetCharacterSlotOwner(slot)) + " status " +
            std::to_string(game->m_sessionSettings.GetCharacterSlotStatus(slot));
  }
  lua_pushstring(L, line.c_str());
  lua_pushinteger(L, count);
  return 2;
}

// ---- the connection screen's steps, for scenes until that screen exists ----

CMultiplayerSession* Session() { return vortan::CurrentGameServices().session; }

int SelectProvider(lua_State* L) {
  const int32_t type = int32_t(luaL_checkinteger(L, 1));
  const char* gameType = luaL_optstring(L, 2, "");
  CMultiplayerSession* session = Session();
  bool selected = false;
  if (session != nullptr) {
    // The game type is stored before the providers are enumerated and one is selected, so both
    // steps already find it in the session.
    session->m_sGameType = gameType;
    session->EnumerateProviders();
    // The search ends at the first provider that is really selected. An entry whose type can't be
    // read is skipped, and when a matching one refuses selection the next of the same type is
    // tried.
    for (int32_t i = 0; i < session->m_nProviderCount && !selected; ++i) {
      int32_t t = 0;
      if (session->GetProviderType(i, t) && t == type) selected = session->SelectProvider(i);
    }
  }
  vortan::LogInfo("Provider of type %d: %s", int(type), selected ? "selected" : "none");
  lua_pushboolean(L, selected ? 1 : 0);
  return 1;
}

int ProviderReady(lua_State* L) {
  CMultiplayerSession* session = Session();
  lua_pushboolean(L, session != nullptr && session->IsBackendReady() ? 1 : 0);
  return 1;
}

// The session list of the provider (the lobby's rooms of this game type).
int ListSessions(lua_State* L) {
  CMultiplayerSession* session = Session();
  lua_pushboolean(L, session != nullptr && session->Join(false) ? 1 : 0);
  return 1;
}

int HostSession(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* player = luaL_checkstring(L, 2);
  CMultiplayerSession* session = Session();
  bool hosted = false;
  if (session != nullptr) {
    // Names and flags are filled in before the calls below, which take no name arguments and so
    // have just the session's fields to go by.
    session->m_sLocalPlayerName = player;
    session->m_sSessionName = name;
    session->m_bNameKnown = 1;
    int32_t result = 0;
    session->m_bCreatePlayerWanted = 1;
    // The three steps run from left to right and stop at the first failure, so no player is made
    // in a session that did not open. The script gets one boolean for the whole chain.
    hosted = session->Join(true) && session->HostSession() && session->CreateLocalPlayer(result);
  }
  vortan::LogInfo("Hosting \"%s\" as %s: %s", name, player, hosted ? "open" : "failed");
  lua_pushboolean(L, hosted ? 1 : 0);
  return 1;
}

// True means just that the join has started; its outcome comes from calling PollJoin until it
// stops answering "pending".
int JoinSession(lua_State* L) {
  const int32_t index = int32_t(luaL_checkinteger(L, 1));
  const char* player = luaL_checkstring(L, 2);
  CMultiplayerSession* session = Session();
  bool started = false;
  if (session != nullptr) {
    session->m_sLocalPlayerName = player;
    session->SelectSession(index, "");
    started = session->Join(false);
  }
  lua_pushboolean(L, started ? 1 : 0);
  return 1;
}

// One poll of the join: "pending", "joined" (the local player made) or
// "failed N" with the session layer's code.
int PollJoin(lua_State* L) {
  CMultiplayerSession* session = Session();
  // This text survives when there is no session object at all; both branches below replace it.
  std::string state = "failed -1";
  int32_t error = 0;
  // The error code is read just when ConnectSession answers false. Once it answers true the same
  // poll goes on to make the local player, and a failure there reads "failed player N", which
  // keeps it apart from a connection failure.
  if (session != nullptr && session->ConnectSession(error)) {
    session->m_bCreatePlayerWanted = 1;
    int32_t result = 0;
    state = session->CreateLocalPlayer(result) ? "joined" : "failed player " + std::to_string(result);
  } else if (session != nullptr) {
    state = error == CMultiplayerSession::kConnectPending ? "pending" : "failed " + std::to_string(error);
  }
  lua_pushstring(L, state.c_str());
  return 1;
}

}  // namespace

namespace vortan {

// lua_register sets globals in the given state alone, so another Lua state needs its own call
// before scripts there can use the hooks.
void RegisterSessionJoinTestHooks(lua_State* L) {
  lua_register(L, "TestHook_SessionSettingsText", SessionSettingsText);
  lua_register(L, "TestHook_SessionPlayerCount", SessionPlayerCount);
  lua_register(L, "TestHook_SetSessionPermission", SetSessionPermission);
  lua_register(L, "TestHook_HasPermission", HasPermission);
  lua_register(L, "TestHook_SetImportCharacter", SetImportCharacter);
  lua_register(L, "TestHook_ShareParty", ShareParty);
  lua_register(L, "TestHook_CharacterSlotsText", CharacterSlotsText);
  lua_register(L, "TestHook_SelectProvider", SelectProvider);
  lua_register(L, "TestHook_ProviderReady", ProviderReady);
  lua_register(L, "TestHook_ListSessions", ListSessions);
  lua_register(L, "TestHook_HostSession", HostSession);
  lua_register(L, "TestHook_JoinSession", JoinSession);
  lua_register(L, "TestHook_PollJoin", PollJoin);
}

}  // namespace vortan
