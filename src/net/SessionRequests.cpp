// The default session requests of the dialog and presentation actions: the dialog lock, and the chapter, text-screen and reveal packets.
#include "net/SessionRequests.h"

#include <string>

#include "framework/core/Log.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PresentationPackets.h"

namespace vortan {
namespace {

ISessionRequests g_default;
// Never null: SetSessionRequests puts the default back instead, so SessionRequests can return a
// reference without a check.
ISessionRequests* g_requests = &g_default;

}  // namespace

int32_t ISessionRequests::RequestDialogPause(CNetMessageHandler& handler, int32_t kind) {
  // Any kind other than 1 is sent as 0, so an unexpected value never asks for the lock as an
  // ordered conversation.
  return handler.RequestDialogLock(uint8_t(kind == 1 ? 1 : 0));
}

void ISessionRequests::SendChapterRequest(CNetMessageHandler& handler, int32_t chapter, const char* text) {
  handler.m_sent.push_back("chapter request " + std::to_string(chapter) + " " + (text != nullptr ? text : ""));
  ChapterPacket p;
  // The packet has one byte for the chapter, so the value is clamped: -2 becomes 0 and 300 becomes
  // 255. The sent line above keeps the number as it was given.
  p.chapter = uint8_t(chapter < 0 ? 0 : chapter > 255 ? 255 : chapter);
  // A std::string cannot be built from a null pointer, so null becomes an empty name.
  p.textScreen = text != nullptr ? text : "";
  handler.SendFamilyPacket(kChapterKind, kChapterRequestSubtype, BuildChapterPacket(p), true);
}

void ISessionRequests::SendTextScreenRequest(CNetMessageHandler& handler, const char* text) {
  handler.m_sent.push_back(std::string("text screen request ") + (text != nullptr ? text : ""));
  TextScreenPacket p;
  p.name = text != nullptr ? text : "";
  handler.SendFamilyPacket(kTextScreenKind, kTextScreenRequestSubtype, BuildTextScreenPacket(p), true);
}

void ISessionRequests::SendWorldMapReveal(CNetMessageHandler& handler, const char* area, uint8_t canTravel) {
  handler.m_sent.push_back(std::string("world map reveal ") + (area != nullptr ? area : "") + " " +
                           std::to_string(canTravel));
  MapRevealPacket p;
  p.area = area != nullptr ? area : "";
  p.canTravel = canTravel;
  // The last argument differs from the two requests: false sends to the other players, true to the
  // host only.
  handler.SendFamilyPacket(kWorldMapKind, kMapRevealSubtype, BuildMapRevealPacket(p), false);
}

bool AcceptPresentationPacket(uint8_t kind, uint8_t subtype, int32_t senderSlot, const CMultiplayerSession& session) {
  const bool reveal = kind == kWorldMapKind && subtype == kMapRevealSubtype;
  const bool request = (kind == kChapterKind && subtype == kChapterRequestSubtype) ||
                       (kind == kTextScreenKind && subtype == kTextScreenRequestSubtype);
  // A slot out of range gives 0 like an empty one, so the last test of the chain below refuses
  // both.
  const int32_t sender = senderSlot >= 0 && senderSlot < CMultiplayerSession::kSlots ? session.GetPlayerId(senderSlot) : 0;
  // The first test that fails gives the logged reason. A reveal skips the hosting test, since
  // clients take it too; every accepted packet must come from a seated player other than this
  // machine's own.
  const char* refusal = nullptr;
  if (!reveal && !request)
    refusal = "is not a presentation packet";
  else if (!session.m_bSessionActive)
    refusal = "arrived outside a session";
  else if (request && !session.m_bHosting)
    refusal = "is a request to the host, and this machine is not hosting";
  else if (sender == 0 || sender == session.m_nLocalPlayerId)
    refusal = "comes from no other player of the session";
  if (refusal == nullptr) return true;
  LogWarn("session packet %c %c from slot %d %s; dropped", kind, subtype, senderSlot, refusal);
  return false;
}

ISessionRequests& SessionRequests() { return *g_requests; }

// The pointer is kept, not copied or owned: the object must live until another one or null is set.
void SetSessionRequests(ISessionRequests* requests) { g_requests = requests != nullptr ? requests : &g_default; }

}  // namespace vortan
