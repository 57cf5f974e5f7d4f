// The display-text message's run on this machine: the line into the world screen's message box.
#include "net/NetMessageDisplayText.h"

#include "screens/EngineLinks.h"
#include "framework/core/CString.h"
#include "screens/ScreenWorld.h"

void CNetMessageDisplayText::Run() {
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  if (world == nullptr) return;
  world->DisplayText(CString(m_name.c_str()), CString(m_text.c_str()), -1, m_flags[2]);
}
