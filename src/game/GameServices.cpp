// Where the game state finds its session, message handler, screens and game object.
#include "game/GameServices.h"

#include <optional>

#include "framework/core/AppHost.h"
#include "net/MultiplayerSession.h"

namespace vortan {

namespace {
// Holds a copy of the test's struct, which may then go out of scope; the objects its pointers name
// must stay alive while it is installed.
std::optional<GameServices> g_testServices;
GameServicesSource g_source = nullptr;
}  // namespace

GameServices CurrentGameServices() {
  if (g_testServices) return *g_testServices;
  // Asked anew on each call, so the result is a snapshot that goes stale when the session changes.
  if (g_source != nullptr) return g_source();
  return GameServices{};
}

void SetGameServicesSource(GameServicesSource source) { g_source = source; }

void SetGameServicesForTest(const GameServices* services) {
  if (services != nullptr) {
    g_testServices = *services;
  } else {
    g_testServices.reset();
  }
}

GameScreenHooks& ScreenHooks(const GameServices& s) {
  static GameScreenHooks absent;
  return s.screens != nullptr ? *s.screens : absent;
}

bool SessionActive(const GameServices& s) { return s.session != nullptr && s.session->m_bSessionActive != 0; }
// Without an active session both this and SessionClient answer false, so false here does not imply
// a client.
bool SessionHost(const GameServices& s) { return SessionActive(s) && s.session->m_bHosting != 0; }
bool SessionClient(const GameServices& s) { return SessionActive(s) && s.session->m_bHosting == 0; }
// Needs only a session object, not an active one, unlike the three questions above.
int32_t LocalPlayerId(const GameServices& s) { return s.session != nullptr ? s.session->m_nLocalPlayerId : 0; }

uint32_t ApplicationFrameCounter() { return GetAppHost().FrameCounter(); }

}  // namespace vortan
