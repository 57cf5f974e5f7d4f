// The real clock over std::chrono and the replaceable hook.
#include "framework/core/Clock.h"

#include <chrono>
#include <thread>

namespace vortan {
namespace {

class RealClock : public IClock {
 public:
  uint64_t Milliseconds() override {
    using namespace std::chrono;
    // The steady clock never runs backwards, so the difference is not negative and the unsigned
    // cast cannot wrap.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start_).count());
  }
  void Sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Built on first use, so milliseconds count from the first read or sleep that finds no installed
// clock.
RealClock& Real() {
  static RealClock clock;
  return clock;
}
// Borrowed, so an installed clock must stay alive until SetClock replaces it.
IClock* g_clock = nullptr;

IClock& Current() { return g_clock ? *g_clock : Real(); }

}  // namespace

uint64_t ClockMilliseconds() { return Current().Milliseconds(); }
void ClockSleep(uint32_t milliseconds) { Current().Sleep(milliseconds); }
void SetClock(IClock* clock) { g_clock = clock; }

}  // namespace vortan
