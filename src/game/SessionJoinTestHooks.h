// Automation-only hooks that show and drive what a joining machine takes over: the session settings and the party's characters.
#pragma once

struct lua_State;

namespace vortan {

//   TestHook_SessionSettingsText()   the session settings as one line:
//                    the import mode, listen-to-join and reform bytes, the
//                    start area and point, the default permission set and
//                    each player slot's set as `GetPermission` answers it (eight 0/1
//                    digits), and each
//                    character slot's owner ID / status.
//   TestHook_SessionPlayerCount()   the players of the active session (0
//                    outside one).
//   TestHook_SetSessionPermission(slot, kind, on)   the settings' setter
//                    (-1 the default set): on the host applied and
//                    broadcast, on a client asked of the host.
//   TestHook_SetImportCharacter(mode)   the same for the import mode.
//   TestHook_ShareParty()   on the host, as its hosting step leaves them,
//                    every character slot holding a party member becomes the
//                    host's with a character in it (the settings broadcast
//                    once), and each member goes as a whole character ('P'
//                    'd') to every other player ("Shared party: ..."
//                    logged); answers how many characters went, -1 outside
//                    a hosted session.
//   TestHook_CharacterSlotsText()   "N: NAME (id ID) owner OWNER status S"
//                    for each portrait slot holding a creature, joined by
//                    "; ", and how many.
// The connection screen's steps, for scenes until that screen exists:
//   TestHook_SelectProvider(type [, gameType])   enumerates the providers
//                    and selects the first of that type (1 the lobby, 8
//                    TCP/IP), the session's game-type text set first.
//   TestHook_ProviderReady()   whether the selected provider is ready.
//   TestHook_ListSessions()   the provider's session list (for the lobby,
//                    its rooms of the game type in `mp_sessions`).
//   TestHook_HostSession(name, player)   opens a session as its host and
//                    makes the local player; true when both went.
//   TestHook_JoinSession(index, player)   selects `mp_sessions[index]` and
//                    starts joining it.
//   TestHook_PollJoin()   one poll of that join: "pending", "joined" (the
//                    local player made) or "failed N".
void RegisterSessionJoinTestHooks(lua_State* L);

}  // namespace vortan
