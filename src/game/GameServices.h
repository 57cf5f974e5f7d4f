// The session, message handler and world screen that the game state talks to, reachable from one place.
#pragma once

#include <cstdint>

class CMultiplayerSession;
class CNetMessageHandler;
class CScreenWorld;

namespace vortan {

// The neighbours the game state reaches outside itself. By default they are
// the application's (its session and handler, the screen base's world
// screen); a test installs its own. Any may be null.
struct GameServices {
  CMultiplayerSession* session = nullptr;
  CNetMessageHandler* handler = nullptr;
  CScreenWorld* world = nullptr;
};

GameServices CurrentGameServices();
// Null puts the application's back.
void SetGameServicesForTest(const GameServices* services);

// Session questions every part of the game state asks the same way.
bool SessionActive(const GameServices& s);
bool SessionHost(const GameServices& s);
bool SessionClient(const GameServices& s);
int32_t LocalPlayerId(const GameServices& s);

// The application's frame counter (one per logic step); 0 without an
// application.
uint32_t ApplicationFrameCounter();

}  // namespace vortan
