// The millisecond clock and sleep of the program, replaceable by tests.
#pragma once

#include <cstdint>

namespace vortan {

// A time source. The real one is the monotonic clock since the first call;
// tests install a manual one to check frame pacing without timing anything.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint64_t Milliseconds() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

uint64_t ClockMilliseconds();
void ClockSleep(uint32_t milliseconds);
// Installs a clock (not owned); null restores the real one.
void SetClock(IClock* clock);

// A clock that moves only when told to; Sleep advances it.
class ManualClock : public IClock {
 public:
  uint64_t Milliseconds() override { return now; }
  void Sleep(uint32_t milliseconds) override {
    now += milliseconds;
    slept += milliseconds;
  }
  uint64_t now = 0;
  uint64_t slept = 0;
};

}  // namespace vortan
