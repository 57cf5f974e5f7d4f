// The connection screen's popup for a host's refusal of this machine.
#include <cstdint>
#include <string>

#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"

namespace {

// Reasons 1 to 4 have the engine texts 0xF004D0 down to 0xF004CD.
constexpr uint32_t kRefusalTextAfterLast = 0xF004D1;

}  // namespace

void CScreenConnection::ShowRefusal(int32_t reason, const std::string& hostValue, const std::string& ownValue) {
  if (reason < 1 || reason > 4) return;
  m_nRefusalReason = reason;
  m_bRefusalShown = 1;
  // The reason's text names the two values through these tokens.
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) {
    talk->m_tokens.SetAt("SERVERVERSION", hostValue.c_str());
    talk->m_tokens.SetAt("CLIENTVERSION", ownValue.c_str());
  }
  const CString text = GetStrrefText(kRefusalTextAfterLast - uint32_t(reason));
  // Without a text for the reason the popup still says what differed.
  m_sRefusalLine = text.IsEmpty() ? "host " + hostValue + ", here " + ownValue : std::string(text.GetString());
  vortan::LogWarn("Connection refused (reason %d): %s", int(reason), m_sRefusalLine.c_str());
  // The menu's text is the line itself (a number there would be a strref);
  // the popup waits in the window for the player's click, the program runs on.
  // The refusal ends a join under way here: that join's own failure text
  // would otherwise cover the reason's in the next frame.
  if (m_bJoinPending != 0) {
    m_bJoinPending = m_bJoinFinished = m_bJoinSucceeded = 0;
    PopMenuByName("CONNECTION_WAITING_FOR_SERVER");
    ForgetJoinPassword();
    m_sCommandLineName.clear();
  }
  vortan::world::SetGlobalString("TEXT_popup_info", m_sRefusalLine);
  if (!PushMenuByName("POPUP_INFO")) vortan::LogWarn("connection screen: no POPUP_INFO menu to show the refusal");
}
