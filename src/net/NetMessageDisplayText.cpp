// The display-text message's run on this machine: the line into the world screen's message box.
#include "net/NetMessageDisplayText.h"

#include "framework/core/AppHost.h"

void CNetMessageDisplayText::Run() { vortan::GetAppHost().DisplayWorldText(m_name.c_str(), m_text.c_str(), m_flags[2]); }
