// The connection screen's own helpers shared by its files: the session layer, the popups and the game-type text.
#pragma once

#include <cstdint>
#include <string>

class CMerGame;
class CMultiplayerSession;

namespace vortan::connection {

// The application's session layer; null without one.
CMultiplayerSession* Session();
// An engine text in "POPUP_INFO" (through `TEXT_popup_info`; -1 none).
void ShowInfo(int64_t strref);
// An engine text in "CONNECTION_ERROR" (through `CONNECTION_ERROR_MESSAGE`).
void ShowError(uint32_t strref);
std::string Trim(const std::string& text);
// The text naming the kind of game, which the lobby matches between host
// and client: by engine variant and the game's arena, campaign and
// expansion state, with the short version; empty for other variants.
std::string GameTypeText(int32_t engineVariant, const CMerGame* game);

}  // namespace vortan::connection
