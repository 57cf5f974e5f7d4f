// CAreaWeather: the game's one weather state (rain, snow, fog), its level schedule, packed word and sounds; the seams it drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "area/weather/FogSettings.h"
#include "area/weather/FogSolver.h"
#include "framework/core/Geometry.h"
#include "render/image/Particle.h"

class CVideo;

// The area header facts the weather reads.
struct WeatherAreaFacts {
  bool weatherFlag = false;  // area flag 0x04
  int16_t rainProbability = 0;
  int16_t snowProbability = 0;
  uint16_t fogProbability = 0;
  uint16_t lightningProbability = 0;
  std::string name;  // the area's resource name: the fog settings' row
};

// One particle system of the weather: rain drops or snow flakes over the
// view they were spread on. The density (0..250) says how many of them take
// part: count x density / 250, the first ones of the list.
struct CWeatherParticles {
  std::vector<CParticle> particles;
  int32_t count = 0;
  CRect view;  // world pixels of the view at the last step
  int32_t Active(int16_t density) const;
};

// The visible area's viewport as the weather tells it what to show
// (`CMeridian::SetWeather`); the viewport implements it.
class IWeatherViewport {
 public:
  virtual ~IWeatherViewport() = default;
  virtual void SetWeather(uint32_t lightCap, uint16_t kind, uint16_t level, uint16_t stormDensity) = 0;
};

// Options, session, sounds and the area's ambient level. The null form:
// both options on, single player, and every call recorded.
class IWeatherServices {
 public:
  enum class Sound : uint8_t { Rain, Storm };
  virtual ~IWeatherServices() = default;
  virtual bool IsWeatherOn() const = 0;  // "Weather" of "Game Options"
  virtual bool IsFogOn() const = 0;      // "Enable Fog"
  virtual bool IsMultiplayer() const = 0;
  virtual bool IsClient() const = 0;  // in a session and not the host
  virtual void SendPackedState(uint16_t word) = 0;
  // "Amb_E11" (rain) or "Amb_E02b" (storm) on channel 1 at a volume.
  virtual void PlaySound(Sound s, int32_t volume) = 0;
  virtual void StopSound(Sound s) = 0;
  virtual void SetAmbientVolumePercent(int32_t percent) = 0;
  // The fog's look and point source for the area (its row, or the row of
  // the global FOG_TYPE when that exists).
  virtual FogSettings GetFogSettings(const std::string& areaName) = 0;
};

class CRecordingWeatherServices : public IWeatherServices {
 public:
  struct Played {
    Sound sound;
    int32_t volume;
  };
  bool IsWeatherOn() const override { return weatherOn; }
  bool IsFogOn() const override { return fogOn; }
  bool IsMultiplayer() const override { return multiplayer; }
  bool IsClient() const override { return client; }
  void SendPackedState(uint16_t word) override { sent.push_back(word); }
  void PlaySound(Sound s, int32_t volume) override { played.push_back({s, volume}); }
  void StopSound(Sound s) override { stopped.push_back(s); }
  void SetAmbientVolumePercent(int32_t percent) override { ambient.push_back(percent); }
  FogSettings GetFogSettings(const std::string& areaName) override {
    fogKeys.push_back(areaName);
    return fog;
  }
  FogSettings fog;
  std::vector<std::string> fogKeys;
  bool weatherOn = true, fogOn = true, multiplayer = false, client = false;
  std::vector<uint16_t> sent;
  std::vector<Played> played;
  std::vector<Sound> stopped;
  std::vector<int32_t> ambient;
};

// The weather of the visible area: owned by the world screen, ticked every
// frame (only while the world timer runs and the world is not frozen). It
// drives the rain and snow particles over the view the owner hands it
// (`SetView`) and the fog simulation; the viewport draws them.
class CAreaWeather {
 public:
  static constexpr uint16_t kNone = 0, kRain = 1, kSnow = 2, kFog = 3;
  static constexpr uint32_t kStep = 150;
  static constexpr int32_t kShortestPhase = 5400;
  static constexpr uint32_t kWhite = 0xFFFFFF, kDark = 0xB4B4B4;
  static constexpr int32_t kRainDrops = 750, kSnowFlakes = 250;
  static constexpr int32_t kFogFadeTicks = 500;

  explicit CAreaWeather(IWeatherServices* services = nullptr) : m_services(services) {}

  // Per frame: the start roll on whole hours, the level schedule.
  void Tick(uint32_t now, const WeatherAreaFacts* area, IWeatherViewport* view);
  void SetWeather(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now, uint8_t kind);
  void EndWeather(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now);
  void OnTimeSkipped(uint32_t now, IWeatherViewport* view);
  void OnAreaChanged(bool leaving, const WeatherAreaFacts* area);
  void Resume(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now);
  void ReceiveState(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now, uint16_t word);
  uint16_t GetPackedState() const;
  void SetPackedState(uint16_t word);
  int32_t GetAmbientVolumePercent() const;
  // Storm density for an area's lightning probability.
  static uint16_t StormDensityFor(uint16_t lightningProbability);

  // The view of the visible area in world pixels (its position and the
  // screen size); particles are spread over it and follow it.
  void SetView(const CRect& view) { m_view = view; }
  // Spreads a fresh system of `count` particles over the view (rain when
  // kind is kRain, else snow).
  void BuildParticles(uint16_t kind);
  // One frame of the rain or snow: every active particle steps; when the
  // view moved, those that left it wrap to its other side; a finished one
  // falls again from above.
  void StepParticles();

  // The fog (kind 3): settings from the services, grids cleared, the
  // warm-up run when asked; answers whether the fog is active.
  bool InitFog(const WeatherAreaFacts* area, bool warmUp);
  void UpdateFog(const WeatherAreaFacts* area);
  void FreeFog();
  bool IsFogActive() const { return m_fogActive; }
  // The shown frame as (N + 3)^2 texels of `pitch` words: cell (i, j) at
  // texel (i, j), its colour between thin and dense by its alpha, times the
  // tint / 256, its alpha that times the opacity; cells whose 68-pixel
  // square on the screen misses `viewRect` stay 0. `origin` is the view's
  // world position less the rectangle's screen origin.
  void FillFogTexels(uint32_t* texels, int32_t pitch, const CPoint& origin, const CRect& viewRect,
                     uint32_t tint) const;
  // Draws the fog over the view (one textured quad, blended); while fading
  // each call takes 0.001 off the opacity first.
  void RenderFog(const CPoint& origin, const CRect& viewRect, uint32_t tint, CVideo* target);
  static constexpr int32_t kFogCell = 68, kFogLeft = -164, kFogTop = -700;

  uint16_t m_stormDensity = 0;
  uint16_t m_kind = kNone;
  uint16_t m_level = 0;
  uint32_t m_endTime = 0;
  uint32_t m_nextStep = 0;
  int32_t m_fullPhase = kShortestPhase;
  uint32_t m_lastUpdate = 0;
  uint16_t m_stormSoundCode = 0;
  uint32_t m_lightCap = kWhite;
  int32_t m_elapsed = 0;
  int16_t m_rainDensity = 0;
  int16_t m_snowDensity = 0;
  bool m_stormPlaying = false;
  bool m_rainPlaying = false;
  bool m_rising = false;
  uint32_t m_earliestNextStart = 0;
  int32_t m_stormSoundTime = 0;
  int32_t m_rainSoundTime = 0;
  bool m_restorePending = false;
  bool m_fogActive = false;
  CRect m_view{0, 0, 1024, 768};
  CWeatherParticles m_rain, m_snow;
  CFogSolver m_fog;
  FogSettings m_fogSettings;
  uint32_t m_fogFrame = 0;

 private:
  IWeatherServices& Services() const;
  int32_t RollPhase() const;
  void SetDensity(int32_t d);
  void Show(IWeatherViewport* view, uint16_t density) const;
  void UpdateSounds();
  void StopStorm();
  void StopRain();
  // The schedule for the stored level from now (time skip and resume).
  void Rebuild(uint32_t now);
  void SendState();
  IWeatherServices* m_services;
};
