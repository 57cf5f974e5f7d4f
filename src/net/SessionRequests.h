// The requests the dialog and presentation actions make of the session's message handler: the dialog pause handshake, a client's chapter and text-screen requests and the world-map reveal.
#pragma once

#include <cstdint>

class CNetMessageHandler;

namespace vortan {

// The handler's packet families for these requests are not built yet: the
// default records each request in the handler's sent lines ("dialog pause
// N", "chapter request N text", "text screen request text", "world map
// reveal AREA flag") and, with nobody to ask, lets the pause go on. Tests
// install their own to script the other machine's answers.
class ISessionRequests {
 public:
  virtual ~ISessionRequests() = default;
  // 1 go on, 2 wait, 0 or 3 refused.
  virtual int32_t RequestDialogPause(CNetMessageHandler& handler, int32_t mode);
  virtual void SendChapterRequest(CNetMessageHandler& handler, int32_t chapter, const char* text);
  virtual void SendTextScreenRequest(CNetMessageHandler& handler, const char* text);
  virtual void SendWorldMapReveal(CNetMessageHandler& handler, const char* area, uint8_t canTravel);
};

ISessionRequests& SessionRequests();
// Null puts the default back.
void SetSessionRequests(ISessionRequests* requests);

}  // namespace vortan
