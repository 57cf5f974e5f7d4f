// The frame-time display's bars.
#include "screens/FrameTimes.h"

#include <algorithm>

#include "framework/core/Options.h"
#include "game/GameOptions.h"
#include "game/MerGame.h"
#include "render/draw/Shapes.h"

// Counts the call and keeps its rectangle before any check, so both change even when no game
// exists or the option is off; only then are step times gathered, turned into bars and outlined.
void CFrameTimeDisplay::Draw(const CRect& rect) {
  ++Draws();
  LastRect() = rect;
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr || game->m_options.m_bRenderFrameTimes == 0) return;
  RenderFrameTimes(rect);
}

std::array<CFrameTimeDisplay::Bar, CFrameTimeDisplay::kBars> CFrameTimeDisplay::Bars(const CRect& rect,
                                                                                   const uint32_t steps[4],
                                                                                   int32_t maxFrameRate) {
  std::array<Bar, kBars> bars;
  // An inverted rectangle gives room 0, so no height turns negative.
  const int64_t room = std::max<int64_t>(0, int64_t(rect.bottom) - rect.top);
  // Whole milliseconds: a rate of 30 gives 33, and zero or less gives 0 instead of a division by
  // zero.
  const int64_t budget = maxFrameRate > 0 ? 1000 / maxFrameRate : 0;
  for (int32_t i = 0; i < kBars; ++i) {
    const int64_t ms = i == 0 ? budget : int64_t(steps[i - 1]);
    // Limited while still 64-bit, so a huge step time cannot turn negative when narrowed.
    const int32_t height = int32_t(std::min(ms, room));
    const int32_t left = rect.left + i * (kBarWidth + kBarGap);
    bars[size_t(i)].rect = CRect(left, rect.bottom - height, left + kBarWidth, rect.bottom);
    bars[size_t(i)].colour = kColours[i];
  }
  return bars;
}

void CFrameTimeDisplay::RenderFrameTimes(const CRect& rect) {
  // Stays zero without a source, leaving only the budget bar with height.
  uint32_t steps[4] = {};
  if (StepTimeSource source = Source())
    for (int32_t i = 0; i < 4; ++i) steps[i] = source(i);
  const int32_t rate = GetOptionInt("Program Options", "Maximum Frame Rate", 30);
  for (const Bar& bar : Bars(rect, steps, rate)) DrawRectOutline(bar.rect, rect, bar.colour);
}
