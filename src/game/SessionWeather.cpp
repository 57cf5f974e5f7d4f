// The session's weather services: the role from the game services, the host's states to the handler.
#include "game/SessionWeather.h"

#include "game/GameServices.h"
#include "net/NetMessages.h"

namespace vortan {

bool CSessionWeatherServices::IsMultiplayer() const { return SessionActive(CurrentGameServices()); }
bool CSessionWeatherServices::IsClient() const { return SessionClient(CurrentGameServices()); }
void CSessionWeatherServices::SendPackedState(uint16_t word) {
  const GameServices s = CurrentGameServices();
  if (SessionHost(s) && s.handler != nullptr) s.handler->SendWeather(word);
}

IWeatherServices& SessionWeatherServices() {
  static CSessionWeatherServices services;
  return services;
}

}  // namespace vortan
