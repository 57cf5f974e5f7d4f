// Fuzzes the lobby client's stanza handlers with XML text as a chat service would send it, in and out of a room.
#include <strophe.h>

#include <lua.hpp>
#include <string>

#include "framework/core/ProcessContext.h"
#include "net/lobby/LobbyBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static xmpp_ctx_t* ctx = [] {
    xmpp_initialize();
    return xmpp_ctx_new(nullptr, nullptr);
  }();
  if (vortan::LuaState() == nullptr) {
    lua_State* L = luaL_newstate();
    vortan::SetLuaState(L, lua_close);
    luaL_dostring(L, "mp_sessions = {} mp_sessions_jid = {}");
  }
  vortan::lobby::LobbySettings settings;
  settings.loginAccount = "offline";  // no connection: the handlers alone
  CLobbyBackend backend(settings);
  backend.SetGameType("p-m-s");
  backend.Client().EnterRoom("ipv4-p-m-s-host@conference.localhost", "0000111122223333", "");
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx, text.c_str())) {
    backend.Client().HandleStanza(stanza);
    // The answers of the listing and information queries, as if asked.
    backend.Client().RequestRoomList("p-m-s");
    backend.Client().OnRoomItems(stanza);
    backend.Client().OnRoomInfo("ipv4-p-m-s-host@conference.localhost", stanza);
    xmpp_stanza_release(stanza);
  }
  CTransportEvent event;
  while (backend.Service(event)) {
  }
  return 0;
}
