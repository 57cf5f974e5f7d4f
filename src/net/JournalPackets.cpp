// The journal's 'j' packets into the game's journal receiver, which keeps the host's and the clients' rules.
#include <span>

#include <SDL.h>

#include "game/GameServices.h"
#include "game/Journal.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

void CNetMessageHandler::InstallJournalReceivers() {
  for (const char subtype : {'A', 'E', 'R', 'r', 'D', 'd', 'C', 'c', 'U', 'u'}) {
    SetReceiver('j', uint8_t(subtype), [](int32_t slot, const uint8_t* p, size_t n) {
      const vortan::GameServices s = vortan::CurrentGameServices();
      if (s.session == nullptr || s.game == nullptr || p == nullptr || n < 3 || slot < 0 || slot >= kSlots)
        return false;
      // The sender is the slot the packet came in, never a field of it.
      const int32_t player = s.session->GetPlayerId(slot);
      if (player == 0) return false;
      const bool taken = vortan::OnJournalPacket(*s.game, player, p[2], std::span(p + 3, n - 3));
      if (!taken)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "journal %c of %u bytes from slot %d: refused", p[2],
                    unsigned(n), int(slot));
      return taken;
    });
  }
}
