// The splash screen's sequence, its skipping and its drawing.
#include "screens/frontend/start/ScreenSplash.h"

#include <cstdio>

#include "framework/core/AppHost.h"
#include "framework/core/Geometry.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/TableResources.h"
#include "render/draw/ProcessVideo.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"

namespace {

// Plays a table of timed pictures as a small state machine shared by the logic tick, the drawing
// and the input handlers. UpdateLogic picks the row and counts its time down, ShowRow loads the
// picture and asks for two draws, and Draw uses those up. The row does not change while draws are
// outstanding, so logic waits for drawing. Input just zeroes the remaining time, and the next free
// logic tick does the advancing.
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kUnskippableFirst = 500;

}  // namespace

CScreenSplash::CScreenSplash() {
  BuildBasicKeymap(m_keyTable, m_pressedKeys, kBasicKeymapSize);
  vortan::Load2DA(m_table, CResRef("SplashSc"));
}

void CScreenSplash::OnActivate() {
  // At row -1 Draw returns before it lowers the count, so a redraw asked for there would keep
  // UpdateLogic waiting.
  if (m_nCurrentRow != -1) m_nRedraws = 2;
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) {
    cursor->SetCursor(0, false, -1);
    cursor->SetVisible(false);
  }
  SetCursorKind(0);
}

// The row's picture and time; the table's default stands in for a missing
// cell, and a picture that does not exist leaves the last one on screen.
void CScreenSplash::ShowRow() {
  const bool hasName = m_table.m_nSizeX > 0 && m_table.m_nSizeY > 0;
  const CString& name = hasName ? m_table.GetAt(CPoint(0, m_nCurrentRow)) : m_table.m_default;
  const CString& time = m_table.m_nSizeX >= 2 ? m_table.GetAt(CPoint(1, m_nCurrentRow)) : m_table.m_default;
  int32_t ticks = 0;
  // Text that is not a number gives 0 ticks, so UpdateLogic moves past the row without waiting.
  if (sscanf(time.GetString(), "%d", &ticks) != 1) ticks = 0;
  m_nRemaining = ticks;
  CVidBitmap next{CResRef(name.GetString())};
  if (next.GetResource() != nullptr) {
    m_bitmapName = CResRef(name.GetString());
    m_bitmap.SetResRef(m_bitmapName);
    m_nRedraws = 2;
  }
}

void CScreenSplash::UpdateLogic() {
  SetCursorKind(0);
  if (m_nRedraws != 0) {
    // Time runs on while the picture waits to be drawn; it may drop below zero, which the test for
    // 1 or more below treats as expired.
    --m_nRemaining;
    return;
  }
  if (m_nCurrentRow == -1) {
    m_nCurrentRow = 0;
    ShowRow();
  }
  if (m_nRemaining >= 1) {
    --m_nRemaining;
    return;
  }
  ++m_nCurrentRow;
  if (m_nCurrentRow < m_table.m_nSizeY) {
    ShowRow();
    return;
  }
  if (m_table.m_default == CString("*END")) {
    m_bQuitRequest = 1;
    return;
  }
  vortan::Load2DA(m_table, CResRef("SPLASHSC2"));
  // Back at -1, a later visit starts at row 0 of the new table, and Draw shows nothing until then.
  m_nCurrentRow = -1;
  if (CVortanEngine* start = vortan::GetScreenBaseLinks().start) SwitchToEngine(start);
}

void CScreenSplash::Draw() {
  if (m_bQuitRequest != 0) {
    vortan::GetAppHost().ExitProgram();
    return;
  }
  if (m_nCurrentRow == -1 || m_nRedraws == 0) return;
  CVideo* video = vortan::ProcessVideo();
  if (video != nullptr) vortan::ClearScreen(*video);
  int32_t width = 0, height = 0;
  if (m_bitmap.GetImageSize(width, height)) {
    // Centres the picture: 800 wide on a 1024 wide screen starts at x = 112.
    const int32_t x = (g_nVirtualWidth - width) / 2;
    const int32_t y = (g_nVirtualHeight - height) / 2;
    m_bitmap.Render(x, y, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), 0);
  }
  --m_nRedraws;
}

void CScreenSplash::Skip() {
  if (m_nCurrentRow == -1) return;
  // The first row refuses at exactly 500 ticks and gives way at 499; later rows can be skipped at
  // once.
  if (m_nCurrentRow != 0 || m_nRemaining < kUnskippableFirst) m_nRemaining = 0;
}

void CScreenSplash::OnLeftButtonDown(int32_t, int32_t) {
  Skip();
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(true);
}

void CScreenSplash::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kBasicKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == 32 || key == 13 || key == 27) {
      Skip();
    } else if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      m_nRedraws = 2;
    }
  }
}
