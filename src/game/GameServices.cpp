// Where the game state finds its session, message handler and world screen.
#include "game/GameServices.h"

#include <optional>

#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "net/MultiplayerSession.h"

namespace vortan {

namespace {
std::optional<GameServices> g_testServices;
}

GameServices CurrentGameServices() {
  if (g_testServices) return *g_testServices;
  GameServices s;
  if (g_pKestra != nullptr) s.session = g_pKestra->m_pSession;
  if (g_pVortanKestra != nullptr) s.handler = &g_pVortanKestra->m_messageHandler;
  s.world = GetScreenBaseLinks().world;
  return s;
}

void SetGameServicesForTest(const GameServices* services) {
  if (services != nullptr) {
    g_testServices = *services;
  } else {
    g_testServices.reset();
  }
}

bool SessionActive(const GameServices& s) { return s.session != nullptr && s.session->m_bSessionActive != 0; }
bool SessionHost(const GameServices& s) { return SessionActive(s) && s.session->m_bHosting != 0; }
bool SessionClient(const GameServices& s) { return SessionActive(s) && s.session->m_bHosting == 0; }
int32_t LocalPlayerId(const GameServices& s) { return s.session != nullptr ? s.session->m_nLocalPlayerId : 0; }

uint32_t ApplicationFrameCounter() { return g_pKestra != nullptr ? g_pKestra->m_nLogicTicks : 0; }

}  // namespace vortan
