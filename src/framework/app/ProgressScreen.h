// The progress screen that long waits draw while the main loop stands still: the waiting text, the bar and the countdown.
#pragma once

#include <cstdint>
#include <string>

class CVortanKestra;

namespace vortan {

// What the progress screen shows, read from the framework's progress record
// and the game object: the text of the waiting strref, how far the bar is
// filled (0..1000), and the countdown's text (empty while no countdown runs).
struct ProgressScreenContent {
  std::string waitingText;
  int32_t permille = 0;
  std::string countdown;
};
ProgressScreenContent CurrentProgressContent(CVortanKestra& app);

// Draws the progress screen as one whole frame and presents it, at most once
// every `kProgressRedrawMs` unless `force`; nothing without a window.
// Returns whether a frame was drawn.
inline constexpr uint64_t kProgressRedrawMs = 250;
bool DrawProgressScreen(CVortanKestra& app, bool force = false);

// Where the screen puts its parts, in virtual-screen pixels: the waiting
// text above the bar, the bar across the middle, the countdown below it.
// The track is kProgressTrackColour, its filled part kProgressFillColour
// (0xRRGGBB as the window shows them).
struct ProgressScreenLayout {
  int32_t textTop, barLeft, barTop, barRight, barBottom, countdownTop, countdownBottom;
};
ProgressScreenLayout ProgressLayout(int32_t virtualWidth, int32_t virtualHeight);
inline constexpr uint32_t kProgressTrackColour = 0x303848, kProgressFillColour = 0xC8A040;

}  // namespace vortan
