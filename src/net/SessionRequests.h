// The requests the dialog and presentation actions make of the session's message handler: the dialog lock, a client's chapter and text-screen requests and the world-map reveal.
#pragma once

#include <cstdint>

class CMultiplayerSession;
class CNetMessageHandler;

namespace vortan {

// The default asks the handler for the dialog lock, records the other
// requests in the handler's sent lines ("chapter request N text", "text
// screen request text", "world map reveal AREA flag") and sends the chapter
// and text-screen requests to the host ('J' 'r', 't' 'r') and the reveal to
// every other player ('m' 'R'), net/PresentationPackets.h.
class ISessionRequests {
 public:
  virtual ~ISessionRequests() = default;
  // The dialog lock that a dialog which pauses every player needs
  // (CNetMessageHandler::RequestDialogLock, polled each frame): 1 go on, 2
  // wait, 0 or 3 refused. Kind 1 is a conversation the player ordered,
  // which needs the dialog permission; 0 any other.
  virtual int32_t RequestDialogPause(CNetMessageHandler& handler, int32_t kind);
  virtual void SendChapterRequest(CNetMessageHandler& handler, int32_t chapter, const char* text);
  virtual void SendTextScreenRequest(CNetMessageHandler& handler, const char* text);
  virtual void SendWorldMapReveal(CNetMessageHandler& handler, const char* area, uint8_t canTravel);
};

ISessionRequests& SessionRequests();
// Whether this machine takes a packet of these families from the player in
// `senderSlot`: the requests ('J' 'r', 't' 'r') only on the host and from
// another player of the session, the reveal ('m' 'R') in a session from any
// other player. A refusal is logged.
bool AcceptPresentationPacket(uint8_t kind, uint8_t subtype, int32_t senderSlot, const CMultiplayerSession& session);
// Null puts the default back.
void SetSessionRequests(ISessionRequests* requests);

}  // namespace vortan
