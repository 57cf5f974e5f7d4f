// The progress screen of the load, transition and session waits, drawn as whole frames from the progress record.
#include "framework/app/ProgressScreen.h"

#include <algorithm>
#include <cstdio>

#include "framework/app/VortanKestra.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Clock.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Video.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"

namespace vortan {
namespace {

// Paints the progress record and the game object's waiting text as one whole frame, for waits
// during which the main loop draws nothing. DrawProgressScreen checks the window and the redraw
// interval, takes the content and the layout, prepares the fonts, then paints background, track,
// fill and texts in that order, since later parts cover earlier ones. The time of the last frame
// is file-wide, so all callers share one interval; the fonts stay in the application's art record
// between frames.
uint64_t g_lastDrawn = 0;
// Lets the first call draw whatever the clock says, as g_lastDrawn holds no real time yet.
bool g_drawnOnce = false;

// An untextured rectangle in virtual-screen pixels; colour 0xRRGGBB.
void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
  // Swaps red and blue and makes the colour opaque: 0xC8A040 becomes 0xFF40A0C8.
  const uint32_t colour = 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawSetColor(colour);
  DrawBegin(kDrawTriangleStrip);
  DrawVertex(left, top);
  DrawVertex(left, bottom);
  DrawVertex(right, top);
  DrawVertex(right, bottom);
  DrawEnd();
  DrawPopState();
}

// The screen's two fonts: the waiting text and the larger countdown.
void PrepareFonts(CProgressScreenArt& art) {
  // Later frames find the state set and keep the fonts as they are.
  if (art.m_nState != 0) return;
  for (int i = 0; i < 2; ++i) {
    art.m_fonts[i].SetResRef(CResRef("NORMAL"));
    art.m_fonts[i].SetColor(0xFFFFFFFF);
    art.m_fonts[i].m_nPointSize = i == 0 ? 18 : 40;
  }
  art.m_nState = 1;
}

}  // namespace

ProgressScreenLayout ProgressLayout(int32_t w, int32_t h) {
  ProgressScreenLayout l{};
  l.barLeft = w / 5;
  // Taking the same w / 5 from both sides keeps the bar centred despite integer division: a width
  // of 1024 gives 204 and 820.
  l.barRight = w - w / 5;
  l.barTop = h / 2 - 12;
  l.barBottom = h / 2 + 12;
  l.textTop = l.barTop - 80;
  l.countdownTop = l.barBottom + 24;
  l.countdownBottom = l.countdownTop + 72;
  return l;
}

ProgressScreenContent CurrentProgressContent(CVortanKestra& app) {
  ProgressScreenContent c;
  const CPlayerProgressTable& p = app.m_progress;
  const CMerGame* game = app.m_pGame;
  int64_t total = p.m_b;
  if (total <= 0 && game != nullptr) total = game->m_nLoadProgressTarget;
  // Widened to 64 bits before multiplying; 150 of 400 gives 375. Without a positive total the bar
  // stays empty.
  if (total > 0) c.permille = int32_t(std::clamp<int64_t>(int64_t(p.m_a) * 1000 / total, 0, 1000));
  if (game != nullptr && (game->m_bProgressWaiting != 0 || p.m_e != 0) &&
      game->m_nProgressWaitingText != 0xFFFFFFFF)
    c.waitingText = GetStrrefText(game->m_nProgressWaitingText).GetString();
  // The host's seconds left before it stops waiting; on a client the
  // host's own record put them here.
  if (p.m_e != 0) c.countdown = std::to_string(std::max(0, p.m_f));
  return c;
}

bool DrawProgressScreen(CVortanKestra& app, bool force) {
  if (app.m_pVideo == nullptr || app.m_pVideo->m_pWindow == nullptr) return false;
  const uint64_t now = ClockMilliseconds();
  // After a frame at 1000, a call at 1249 is refused and one at 1250 draws. Forced frames restart
  // the interval too.
  if (!force && g_drawnOnce && now - g_lastDrawn < kProgressRedrawMs) return false;
  g_lastDrawn = now;
  g_drawnOnce = true;
  const ProgressScreenContent c = CurrentProgressContent(app);
  const ProgressScreenLayout l = ProgressLayout(g_nVirtualWidth, g_nVirtualHeight);
  PrepareFonts(app.m_progressArt);
  app.m_pVideo->BeginFrame();
  FillRect(0, 0, g_nVirtualWidth, g_nVirtualHeight, 0x000000);
  FillRect(l.barLeft, l.barTop, l.barRight, l.barBottom, kProgressTrackColour);
  const int32_t filled = l.barLeft + (l.barRight - l.barLeft) * c.permille / 1000;
  if (filled > l.barLeft) FillRect(l.barLeft, l.barTop, filled, l.barBottom, kProgressFillColour);
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  if (!c.waitingText.empty())
    app.m_progressArt.m_fonts[0].RenderText(c.waitingText.c_str(), l.barLeft, l.textTop, l.barRight - l.barLeft, 60,
                                            screen, kFontAlignCenter, kFontAlignBottom, false, false);
  if (!c.countdown.empty())
    app.m_progressArt.m_fonts[1].RenderText(c.countdown.c_str(), l.barLeft, l.countdownTop, l.barRight - l.barLeft,
                                            l.countdownBottom - l.countdownTop, screen, kFontAlignCenter,
                                            kFontAlignTop, false, false);
  app.m_pVideo->FinishFrame(false);
  return true;
}

}  // namespace vortan
