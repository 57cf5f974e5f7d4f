// A world clock the rules tests set by hand, in place while it lives.
#pragma once

#include <cstdint>

#include "rules/tables/ItemWorldSeam.h"

namespace vortan::testing {

class TestWorldClock : public ItemWorldClock {
 public:
  TestWorldClock() : before_(SetItemWorldClock(this)) {}
  ~TestWorldClock() override { SetItemWorldClock(before_); }
  TestWorldClock(const TestWorldClock&) = delete;
  TestWorldClock& operator=(const TestWorldClock&) = delete;

  uint32_t GameTime() const override { return time; }
  bool IsRunning() const override { return running; }

  uint32_t time = 0;
  bool running = false;

 private:
  const ItemWorldClock* before_;
};

}  // namespace vortan::testing
