// The display-text messages' runs on this machine: the line into the world screen's message box.
#include "net/NetMessageDisplayText.h"

#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "net/AreaObjectMessages.h"

void CNetMessageDisplayText::Run() { vortan::GetAppHost().DisplayWorldText(m_name.c_str(), m_text.c_str(), m_flags[2]); }

void CNetMessageDisplayTextRef::Run() {
  if (m_text == 0xFFFFFFFFu) return;
  CString text = ::GetStrrefText(m_text);
  text.TrimLeft();
  text.TrimRight();
  if (text.IsEmpty()) return;
  const CString speaker = m_speaker == 0xFFFFFFFFu ? CString() : ::GetStrrefText(m_speaker);
  vortan::GetAppHost().DisplayWorldText(speaker.GetString(), text.GetString(), 0);
}
