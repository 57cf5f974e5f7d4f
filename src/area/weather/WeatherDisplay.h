// CWeatherDisplay: the viewport's weather display state, lightning timing, strikes and the jagged bolt's points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area/weather/AreaWeather.h"
#include "framework/core/Geometry.h"

class CVideo;

// What the display asks when lightning strikes: the thunder sound and the
// area's random creature reaction. The null form records both.
class ILightningServices {
 public:
  virtual ~ILightningServices() = default;
  virtual void PlayThunder(const std::string& sound, int32_t volume) = 0;
  virtual void TriggerRandomCreatureReaction() = 0;
  virtual bool MayStrikeCreatures() const = 0;  // single player or host, "Weather" on
};

// What drawing the weather needs of the viewport: its screen rectangle, the
// world point at its top-left, the last tile tint, the video fade level
// (30 full) and whether it can be drawn on and shows a weather area.
struct WeatherDrawView {
  CRect viewport{0, 0, 1024, 768};
  CPoint viewPosition{0, 0};
  uint32_t lastTint = 0xFFFFFF;
  int32_t fadeLevel = 30;
  bool usable = true;
  bool weatherArea = true;
};

class CRecordingLightningServices : public ILightningServices {
 public:
  void PlayThunder(const std::string& sound, int32_t volume) override { thunder.emplace_back(sound, volume); }
  void TriggerRandomCreatureReaction() override { ++strikes; }
  bool MayStrikeCreatures() const override { return mayStrike; }
  std::vector<std::pair<std::string, int32_t>> thunder;
  int strikes = 0;
  bool mayStrike = true;
};

// The weather part of the area viewport: it takes `SetWeather` from the
// weather, times the lightning of rain storms in `Update` and keeps a bolt
// that a script asked for. The viewport owns one and draws from it.
class CWeatherDisplay : public IWeatherViewport {
 public:
  explicit CWeatherDisplay(ILightningServices* services = nullptr) : m_services(services) {}
  void SetWeather(uint32_t lightCap, uint16_t kind, uint16_t level, uint16_t stormDensity) override;
  // One frame, while the world timer runs and the world is not frozen.
  void Update();
  void StrikeLightning(int32_t x, int32_t y);
  // A point every 10 pixels along the longer axis, the other coordinate
  // moved by rand() % 10; |longer| / 10 + 2 points.
  static std::vector<CPoint> BuildJaggedLine(const CPoint& from, const CPoint& to);
  // The bolt's five points: start, three inner points each a quarter of
  // the rest further and moved by up to the spread, end. A spread of 0
  // moves nothing.
  static std::vector<CPoint> BoltPoints(const CPoint& from, const CPoint& to);

  // Over the drawn objects: the fog, the rain streaks (alpha 0x55, in the
  // current ambient), the snow flakes (the last tint x 230/256), the bolt,
  // then the fade when the video fades. `target` may be null (no
  // brightness and contrast then).
  void RenderWeather(CAreaWeather& weather, const WeatherDrawView& view, CVideo* target) const;
  // The bolt from (x1, y1) to (x2, y2): four jagged segments through the
  // three inner points, each drawn 5 wide in the outer colour, 3 in the
  // middle and 1 in the core. Every point is kept inside `clip` by the
  // widest line's half width, so nothing is drawn outside it.
  static void RenderLightningBolt(const CRect& clip, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t core,
                                  uint32_t middle, uint32_t outer);

  uint16_t m_stormDensity = 0, m_stormDensityCopy = 0;
  bool m_rainShown = false;
  uint16_t m_rainLevel = 0, m_snowLevel = 0, m_fogLevel = 0;
  int32_t m_lightningTimer = -1;
  int32_t m_flashTimer = 0;
  bool m_boltShown = false;
  int32_t m_boltTimer = -1;
  CPoint m_boltPos{0, 0};
  bool m_strike = false, m_flashEnd = false;
  int32_t m_strikeChance = 0;
  uint32_t m_currentAmbient = 0xFFFFFF, m_flashAddition = 0, m_lightCap = 0xFFFFFF, m_baseAmbient = 0xFFFFFF;
  int32_t m_strikeCount = 0;

 private:
  ILightningServices& Services() const;
  void Strike();
  ILightningServices* m_services;
};
