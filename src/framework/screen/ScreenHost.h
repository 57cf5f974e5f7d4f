// What the screens ask of the framework object that runs them: the active screen, the switch to another, the logic steps run and one frame run at once.
#pragma once

#include <cstdint>

class CVortanEngine;

namespace vortan {

// The framework object installs one while it exists; without one (tests of
// the screens, tools) GetScreenHost() answers null and the screens do what
// they would without a framework object: no switch, no active screen, no
// counting of game frames.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The screen the frame step drives now; null before the first switch.
  virtual CVortanEngine* ActiveEngine() = 0;
  // Makes the screen the active one (the old one is deactivated first).
  virtual void SelectEngine(CVortanEngine* engine) = 0;
  // Logic steps run so far.
  virtual uint32_t LogicTicks() = 0;
  // The keyboard's repeat pace of the options, in key-down events: the
  // first repeat and the events between repeats.
  virtual int32_t KeyRepeatDelay() { return 4; }
  virtual int32_t KeyRepeatInterval() { return 1; }
  // Frames drawn in the last whole second.
  virtual uint32_t FramesLastSecond() { return 0; }
  // Runs one whole frame (logic and drawing) now, for a screen that must
  // let another screen's step happen before its own next one.
  virtual void TickFrame() {}
};

// The installed host, or null.
ScreenHost* GetScreenHost();
// Installs the host (null takes it away again).
void SetScreenHost(ScreenHost* host);

}  // namespace vortan
