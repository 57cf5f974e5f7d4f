// CAreaWeather: the game's one weather state (rain, snow, fog), its level schedule, packed word and sounds; the seams it drives.
#pragma once

#include <cstdint>
#include <vector>

// The area header facts the weather reads.
struct WeatherAreaFacts {
  bool weatherFlag = false;  // area flag 0x04
  int16_t rainProbability = 0;
  int16_t snowProbability = 0;
  uint16_t fogProbability = 0;
  uint16_t lightningProbability = 0;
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
  bool weatherOn = true, fogOn = true, multiplayer = false, client = false;
  std::vector<uint16_t> sent;
  std::vector<Played> played;
  std::vector<Sound> stopped;
  std::vector<int32_t> ambient;
};

// The weather of the visible area: owned by the world screen, ticked every
// frame. Particles, the fog simulation and drawing are not here yet: the
// rain and snow densities are kept for them.
class CAreaWeather {
 public:
  static constexpr uint16_t kNone = 0, kRain = 1, kSnow = 2, kFog = 3;
  static constexpr uint32_t kStep = 150;
  static constexpr int32_t kShortestPhase = 5400;
  static constexpr uint32_t kWhite = 0xFFFFFF, kDark = 0xB4B4B4;
  static constexpr int32_t kRainDrops = 750, kSnowFlakes = 250;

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
