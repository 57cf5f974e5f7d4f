// Fuzzes the fog's FOGAREA and FOGPT rows: both tables from the input, read for the area, then a fog started, stepped and its texels filled.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "area/weather/AreaWeather.h"
#include "area/weather/FogSettings.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "rules/tables/CGameRules.h"

namespace {

void Attach(const char* name, const std::string& text) {
  CResource* r = dimmFindResource(CResRef(name), 1012, true);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), uint32_t(text.size()), false, true);
}

// The settings as read from the fuzzed rows; the warm-up is held to a few
// frames here so that one input stays quick (a real area runs all of it).
struct Services : CRecordingWeatherServices {
  FogSettings GetFogSettings(const std::string&) override {
    FogSettings s = fog;
    if (s.preDisperseSeconds > 1) s.preDisperseSeconds = 1;
    return s;
  }
};

}  // namespace

// Input: the FOGAREA text, a zero byte, the FOGPT text. The row read is
// "AREA", the name the corpus uses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) size = 8192;
  dimmShutdownResources();
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find('\0');
  const std::string area = all.substr(0, cut), point = cut == std::string::npos ? std::string() : all.substr(cut + 1);
  Attach("FOGAREA", area);
  Attach("FOGPT", point);
  {
    CGameRules rules;
    Services services;
    services.fog = ReadFogSettings(rules, "AREA");
    vortan::SeedRand15(uint32_t(size));
    CAreaWeather weather(&services);
    WeatherAreaFacts facts;
    facts.weatherFlag = true;
    facts.name = "AREA";
    weather.ReceiveState(&facts, nullptr, 100, 0x07);  // fog, restored: the warm-up runs
    for (uint32_t t = 0; t < 12; ++t) weather.Tick(101 + t, &facts, nullptr);
    weather.m_fog.m_fading = true;
    std::vector<uint32_t> texels(size_t(CFogSolver::kN + 3) * (CFogSolver::kN + 3));
    for (const CPoint origin : {CPoint(0, 0), CPoint(-2000, 3000), CPoint(5000, -800)}) {
      weather.m_fog.FadeOpacity();
      weather.FillFogTexels(texels.data(), CFogSolver::kN + 3, origin, CRect(0, 0, 1024, 768), 0xC0E0FF);
    }
  }
  dimmShutdownResources();
  return 0;
}
