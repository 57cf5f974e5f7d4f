// The multiplayer chat log: its bounded lists and the coloured lines it hands the world screen.
#include "framework/app/AppChatLog.h"

#include <algorithm>
#include <string>

#include "net/MultiplayerSession.h"
#include "screens/ScreenWorld.h"

namespace {

template <typename List>
void AppendBounded(List& list, const CString& value) {
  list.push_back(std::make_unique<CString>(value));
  if (list.size() > size_t(CMultiplayerChatLog::kMaxLines)) list.erase(list.begin());
}

}  // namespace

void CMultiplayerChatLog::AddLine(const CString& name, const CString& text) {
  AppendBounded(m_names, name);
  AppendBounded(m_texts, text);
  ++m_nAdded;
}

void CMultiplayerChatLog::Clear() {
  m_names.clear();
  m_texts.clear();
  m_nAdded = 0;
  m_nShown = 0;
}

const char* CMultiplayerChatLog::SlotColour(int32_t slot) {
  static const char* const kColours[6] = {"^0xFF7a7aFF", "^0xFFFFAF7A", "^0xFF7aFFa3",
                                          "^0xFF57F9FF", "^0xFFF2F188", "^0xFFFE97FF"};
  return (slot >= 0 && slot < 6) ? kColours[slot] : "^0xFFFFFFFF";
}

void CMultiplayerChatLog::FlushToWorldScreen(const CMultiplayerSession& session, CScreenWorld& world) {
  // The counts are unsigned so a burst past the list length cannot go negative.
  uint32_t pending = m_nAdded - m_nShown;
  size_t count = std::min<size_t>(pending, m_texts.size());
  for (size_t i = m_texts.size() - count; i < m_texts.size(); ++i) {
    std::string name = m_names[i]->GetString();
    std::string line;
    if (!name.empty()) {
      line = std::string(SlotColour(session.FindPlayerByName(name))) + name + ":^- " + m_texts[i]->GetString();
    } else {
      line = m_texts[i]->GetString();
    }
    size_t first = line.find_first_not_of(" \t");
    line.erase(0, first == std::string::npos ? line.size() : first);
    world.AppendMessageBoxText(CString(line.c_str()));
    ++m_nShown;
  }
  // Lines that fell off the list before they were shown are gone for good;
  // without this the next flush would show the newest lines a second time.
  m_nShown = m_nAdded;
}
