// The world screen's weather services in a session: the host announces each new weather state to the clients.
#pragma once

#include "area/weather/AreaWeather.h"

namespace vortan {

// Answers the session's role from the game services and hands the host's
// new weather states to the handler ('W' 'w'); options, sounds and fog
// answer as the weather's own null services do.
class CSessionWeatherServices final : public CRecordingWeatherServices {
 public:
  bool IsMultiplayer() const override;
  bool IsClient() const override;
  void SendPackedState(uint16_t word) override;
  // Nothing is kept: the program's weather runs for hours.
  void PlaySound(Sound, int32_t) override {}
  void StopSound(Sound) override {}
  void SetAmbientVolumePercent(int32_t) override {}
  FogSettings GetFogSettings(const std::string&) override { return fog; }
};

IWeatherServices& SessionWeatherServices();

}  // namespace vortan
