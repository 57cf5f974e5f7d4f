// A weather viewport that records what the weather shows on it.
#pragma once

#include <cstdint>
#include <vector>

#include "area/weather/AreaWeather.h"

namespace vortan::testing {

// Every SetWeather call, in order.
struct RecordingWeatherView : IWeatherViewport {
  struct Call {
    uint32_t cap;
    uint16_t kind, level, density;
  };
  void SetWeather(uint32_t cap, uint16_t kind, uint16_t level, uint16_t density) override {
    calls.push_back({cap, kind, level, density});
  }
  std::vector<Call> calls;
};

}  // namespace vortan::testing
