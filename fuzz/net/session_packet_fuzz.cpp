// Fuzzes received session packets below the game messages: chat lines (no 0xFF marker) into the chat receiver and lettered packets through the dispatch by letter (the settings, version, drop, resource, item move, journal and map-note receivers over a game object with the loaded area "AR0100"), from any slot of a host's or a client's session.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "area/GameArea.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "FuzzSession.h"

namespace {

using Session = FuzzSession;

struct Setup {
  Setup() {
    session.m_bSessionActive = 1;
    handler.m_chatSink = [](const std::string& name, const std::string& text) {
      // A shown line is never longer than its two length bytes allow, and
      // a name is empty, a player's own or the whisper form.
      if (name.size() > 255 || text.size() > 255) __builtin_trap();
    };
    vortan::GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.game = &game;
    vortan::SetGameServicesForTest(&s);
    // A client's area load waits for the host's bytes: no wait here.
    handler.m_nClientTimeout = 0;
    LoadArea();
  }
  // The area the generator's map notes name. The game owns it: a client's
  // end of the game tears the world down, and the next input finds it again.
  void LoadArea() {
    if (game.m_gameAreas[0] != nullptr) return;
    auto* loaded = new CGameArea{0};
    loaded->m_resRef = "AR0100";
    loaded->m_pGame = &game;
    game.m_gameAreas[0] = loaded;
  }
  CGameArea& Area() { return *game.m_gameAreas[0]; }
  Session session;
  CNetMessageHandler handler;
  CNetMessageQueue queue;
  CMerGame game;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup();
  if (size < 2 || size > 4096) return 0;
  // First byte: the role (bit 7) and the sending slot (-1..5).
  // A refusal or a drop ends the session; every input starts in one.
  const int32_t slot = setup->session.TakeRole(data[0], 0x7F);
  const std::span<const uint8_t> packet(data + 1, size - 1);
  // Game messages ('C') have their own target.
  if (packet.size() >= 2 && packet[0] == 0xFF && packet[1] == 'C') return 0;
  setup->queue.DispatchPacket(packet, slot);
  setup->handler.m_sent.clear();
  setup->LoadArea();
  setup->Area().m_mapNotes.Clear();
  setup->game.m_journal.Clear();
  return 0;
}
