// The header facts of an area that the weather reads.
#pragma once

#include "area/GameArea.h"
#include "area/weather/AreaWeather.h"

// Weather flag and name of the area (none for no area).
inline WeatherAreaFacts WeatherFactsOf(const CGameArea* area) {
  WeatherAreaFacts facts;
  if (area != nullptr) {
    facts.weatherFlag = (area->m_areaFlags & 0x04) != 0;
    facts.name = area->m_resRef.ToString().GetString();
  }
  return facts;
}
