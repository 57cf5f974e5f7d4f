// The connection screen's address check, network error popup and provider wait.
#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/multiplayer/Connection_local.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace {

// Error kinds 1 to 4 have the engine texts 0xF004D0 down to 0xF004CD.
constexpr uint32_t kNetworkErrorTextAfterLast = 0xF004D1;

}  // namespace

// Carries a join from the typed address or the saved protocol to the session layer, reports
// network errors in the info popup, and mirrors the player names into Lua. JoinGameIPAddress
// starts the join and leaves the outcome to the scheduled kWaitForSession command.
// ChooseLastProtocol arms a provider wait by setting m_nWantedProvider, and repeated
// StepProviderWait calls end it in JoinGame or a failure text. ShowNetworkErrorPopup uses up the
// error held by the app host.
void CScreenConnection::JoinGameIPAddress(const char* text) {
  Record("JoinGameIPAddress", text);
  const std::string address = vortan::connection::Trim(text != nullptr ? text : "");
  // The address is outside text: it goes into the table as a value, never
  // into Lua code.
  if (m_nProtocol == 2) {
    // SelectSession below picks index 0, so under protocol 2 the address is written as entry 0.
    // Under protocol 1 the table is left as it is.
    vortan::sessions::NewEntry(0);
    vortan::sessions::SetString(0, "name", address);
    vortan::sessions::SetInt(0, "port", kDefaultPort);
    vortan::sessions::SetString(0, "password", "");
  }
  m_nChosenSession = 0;
  if (CMultiplayerSession* session = vortan::CurrentGameServices().session) {
    session->SelectSession(0, "");
    if (!session->Join(false)) vortan::LogWarn("connection screen: the session layer cannot join %s", address.c_str());
  }
  // Stored whatever Join returned, so a failed attempt still keeps the trimmed address for next
  // time.
  SetOptionString("Multiplayer", "TCP/IP Address", address.c_str());
  ScheduleCommand(kWaitForSession, 1);
}

bool CScreenConnection::IsValidAddress(const char* address) {
  Record("IsValidAddress", address);
  if (address == nullptr) return false;
  // Digits and dots only: a blank, a sign or a port after a colon makes
  // the text something other than an address.
  const char* p = address;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (*p != '.') return false;
      ++p;
    }
    // Demands a digit in each part. Without this, "1..2.3" would pass its empty second part as 0.
    if (*p < '0' || *p > '9') return false;
    int32_t value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p - '0');
      // Testing after each digit keeps value at 2559 or less, so a long run of digits cannot
      // overflow it. Leading zeros are accepted.
      if (value > 255) return false;
      ++p;
    }
  }
  return *p == '\0';
}

// Picks one message: the pending error first, then, if bGeneric is set, a refusal still marked as
// shown, then the generic text. With nothing pending and bGeneric 0 only the cursor is touched.
// The pending error is reset once shown, so it appears once.
void CScreenConnection::ShowNetworkErrorPopup(int32_t bGeneric) {
  vortan::PendingNetworkError* error = vortan::GetAppHost().NetworkError();
  if (error != nullptr && error->pending) {
    if (CTalkTable* talk = vortan::ApplicationTalkTable()) {
      talk->m_tokens.SetAt("SERVERVERSION", error->serverVersion.c_str());
      talk->m_tokens.SetAt("CLIENTVERSION", error->clientVersion.c_str());
    }
    const int32_t kind = error->kind;
    const bool known = kind >= 1 && kind <= 4;
    // Kind 1 gives 0xF004D0 and kind 4 gives 0xF004CD. Any other kind stores 0xFFFFFFFF and passes
    // -1 to ShowInfo.
    m_nShownNetworkText = known ? kNetworkErrorTextAfterLast - uint32_t(kind) : uint32_t(-1);
    m_nPendingError = kind;
    vortan::LogWarn("network error %d (server %s, client %s)", int(kind), error->serverVersion.c_str(),
                    error->clientVersion.c_str());
    vortan::connection::ShowInfo(known ? int64_t(m_nShownNetworkText) : -1);
    *error = vortan::PendingNetworkError();
  } else if (bGeneric != 0 && m_bRefusalShown != 0) {
    // The session a refusal ended is lost: the refusal says why, shown
    // again when a switch of screens on the way took its popup away.
    m_bRefusalShown = 0;
    vortan::world::SetGlobalString("TEXT_popup_info", m_sRefusalLine);
    if (!IsMenuOnStack("POPUP_INFO")) PushMenuByName("POPUP_INFO");
  } else if (bGeneric != 0) {
    m_nShownNetworkText = kGenericNetworkText;
    vortan::LogWarn("network error: the session was lost");
    vortan::connection::ShowInfo(m_nShownNetworkText);
  }
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetVisible(true);
}

void CScreenConnection::ChooseLastProtocol() {
  char text[16];
  GetOptionString("Multiplayer", "Last Protocol Used", "", text, sizeof text);
  // A missing option reads as empty text and falls to protocol 1, as does anything not starting
  // with '2'.
  m_nProtocol = text[0] == '2' ? 2 : 1;
  m_nWantedProvider = m_nProtocol == 2 ? 8 : 1;
  m_nProviderWaitSteps = 0;
}

CScreenConnection::ProviderWait CScreenConnection::StepProviderWait(bool providerReady) {
  if (m_nWantedProvider == 0) return kProviderWaiting;
  ++m_nProviderWaitSteps;
  // Readiness alone is not enough: a provider that is ready at once still waits until the count
  // exceeds kProviderReadySteps.
  if (providerReady && m_nProviderWaitSteps > kProviderReadySteps) {
    SetOptionString("Multiplayer", "Last Protocol Used", std::to_string(m_nProtocol).c_str());
    PopMenuByName("CONNECTION_WAITING_FOR_PROVIDER");
    // Disarms the wait before JoinGame runs, so a further step returns at the first test and
    // cannot join twice.
    m_nWantedProvider = 0;
    JoinGame();
    return kProviderReady;
  }
  if (!providerReady && m_nProviderWaitSteps >= kProviderGiveUpSteps) {
    ClearSessions();
    vortan::connection::ShowInfo(kProviderFailedText);
    PopMenuByName("CONNECTION_WAITING_FOR_PROVIDER");
    m_nWantedProvider = 0;
    return kProviderGaveUp;
  }
  return kProviderWaiting;
}

void CScreenConnection::UpdateCurrentPlayers() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "connection");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setglobal pops the value it stores, so a second reference is pushed to keep the table on
    // the stack for currentPlayers.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "connection");
  }
  lua_newtable(L);
  if (CMultiplayerSession* session = vortan::CurrentGameServices().session) {
    lua_Integer next = 1;
    for (int32_t slot = 0; slot < CMultiplayerSession::kSlots; ++slot) {
      const std::string name = session->GetPlayerName(slot);
      // Unnamed slots do not advance `next`, which keeps the Lua array free of holes: names in
      // slots 0 and 3 become entries 1 and 2.
      if (name.empty()) continue;
      lua_newtable(L);
      lua_pushstring(L, name.c_str());
      lua_setfield(L, -2, "name");
      lua_rawseti(L, -2, next++);
    }
  }
  lua_setfield(L, -2, "currentPlayers");
  lua_pop(L, 1);
}
