// The default session requests of the dialog and presentation actions: recorded in the handler's sent lines.
#include "net/SessionRequests.h"

#include <string>

#include "net/NetMessages.h"

namespace vortan {
namespace {

ISessionRequests g_default;
ISessionRequests* g_requests = &g_default;

}  // namespace

int32_t ISessionRequests::RequestDialogPause(CNetMessageHandler& handler, int32_t mode) {
  handler.m_sent.push_back("dialog pause " + std::to_string(mode));
  return 1;
}

void ISessionRequests::SendChapterRequest(CNetMessageHandler& handler, int32_t chapter, const char* text) {
  handler.m_sent.push_back("chapter request " + std::to_string(chapter) + " " + (text != nullptr ? text : ""));
}

void ISessionRequests::SendTextScreenRequest(CNetMessageHandler& handler, const char* text) {
  handler.m_sent.push_back(std::string("text screen request ") + (text != nullptr ? text : ""));
}

void ISessionRequests::SendWorldMapReveal(CNetMessageHandler& handler, const char* area, uint8_t canTravel) {
  handler.m_sent.push_back(std::string("world map reveal ") + (area != nullptr ? area : "") + " " +
                           std::to_string(canTravel));
}

ISessionRequests& SessionRequests() { return *g_requests; }

void SetSessionRequests(ISessionRequests* requests) { g_requests = requests != nullptr ? requests : &g_default; }

}  // namespace vortan
