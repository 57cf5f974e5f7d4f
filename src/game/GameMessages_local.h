// Internal helpers of the game state's own operations: posting a message, running a Lua statement, a talk-table text.
#pragma once

#include <memory>
#include <string>

#include "framework/core/CString.h"
#include "net/NetMessages.h"

class CMerGame;

namespace vortan::detail {

// Hands the message to the game's party queue (a test's), else to the
// application's queue; dropped without either.
void PostGameMessage(const CMerGame& game, std::unique_ptr<CNetMessage> message);
// Loads the statement as text and calls it at once; a statement that does
// not load is not called, a failing call is logged. Nothing without Lua.
void RunLuaStatement(const char* statement, const char* chunkName);
// The text of a strref through the application's talk table; empty without
// one or for -1.
CString TalkText(uint32_t strref);
// Set while the multiplayer lobby starts the game: its save and area loads
// skip the session's exchanges.
bool LobbyStartingGame();
// The touch interface's copy of a folder: the folder (resolved path; only
// the files that match `pattern`, all with null) zipped into `zip` and
// handed to the platform's share hook, which does nothing on the desktop.
void ShareZippedCopy(const std::string& folder, const std::string& zip, const char* pattern);

}  // namespace vortan::detail
