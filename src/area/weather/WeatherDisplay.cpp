// The viewport's weather display: SetWeather, lightning timing and strikes, and the bolt's geometry.
#include "area/weather/WeatherDisplay.h"

#include <cstdlib>

#include "framework/core/Random.h"

namespace {
// Turns the weather it is told of into timed lightning and thunder, and builds the points of a
// bolt. SetWeather stores the storm density, Update counts the timers down once per call, and
// Strike starts a flash that Update later ends. A lightning timer of -1 means no strike is
// scheduled. Without services the calls go to one shared recording object.
CRecordingLightningServices g_nullLightning;
int32_t R() { return vortan::Rand15() & 0x7FFF; }
}  // namespace

ILightningServices& CWeatherDisplay::Services() const {
  return m_services != nullptr ? *m_services : g_nullLightning;
}

void CWeatherDisplay::SetWeather(uint32_t cap, uint16_t kind, uint16_t level, uint16_t density) {
  m_lightCap = cap;
  switch (kind) {
    case CAreaWeather::kNone:
      m_lightningTimer = -1;
      m_stormDensity = 0;
      m_rainLevel = level;
      m_rainShown = false;
      break;
    case CAreaWeather::kRain:
      m_rainShown = true;
      m_stormDensityCopy = density;
      if (density > 0) {
        m_stormDensity = density;
        m_lightningTimer = 0;  // a strike on the next update
      } else {
        // The next Update then restores the base ambient and clears the flash.
        m_flashEnd = true;
        m_stormDensity = 0;
      }
      m_rainLevel = level;
      break;
    case CAreaWeather::kSnow:
      m_snowLevel = level;
      break;
    case CAreaWeather::kFog:
      m_fogLevel = level;
      break;
    default:
      break;
  }
}

void CWeatherDisplay::Strike() {
  ++m_strikeCount;
  m_currentAmbient = 0xFFFFFF;
  // A grey of 0 to 154 in each of three bytes: a roll of 16384 gives 77, so 0x4D4D4D.
  m_flashAddition = uint32_t(R() * 155 / 32768) * 0x010101u;
  static const char* const kThunder[3] = {"Amb_E13a", "Amb_E13b", "Amb_E13f"};
  const std::string sound = kThunder[vortan::Rand15() % 3];
  int32_t volume = 40;
  switch (m_rainLevel) {
    case 4:
      volume = 50;
      break;
    case 8:
      volume = 80;
      break;
    case 12:
      volume = 90;
      break;
    default:
      break;
  }
  volume += vortan::Rand15() % 10;
  // Level 12 makes 90 to 99 and passes the volume test each time; level 8 makes 80 to 89 and needs
  // at least 86.
  if (Services().MayStrikeCreatures() && volume > 85 && R() * 100 / 32768 <= m_strikeChance)
    Services().TriggerRandomCreatureReaction();
  Services().PlayThunder(sound, volume);
  m_flashTimer = 1 + R() * 15 / 32768;
}

void CWeatherDisplay::Update() {
  if (m_flashTimer > 0 && --m_flashTimer == 0) {
    m_flashEnd = true;
    m_lightningTimer = -1;
  }
  if (m_boltTimer >= 0) {
    if (--m_boltTimer < 1) m_boltShown = false;
  }
  if (m_lightningTimer == -1) {
    // Waits in updates: 150 to 1149, 100 to 799 or 45 to 244. Other densities schedule nothing.
    switch (m_stormDensity) {
      case 0x40:
        m_lightningTimer = 150 + R() * 1000 / 32768;
        break;
      case 0x80:
        m_lightningTimer = 100 + R() * 700 / 32768;
        break;
      case 0xC0:
        m_lightningTimer = 45 + R() * 200 / 32768;
        break;
      default:
        break;
    }
  } else if (--m_lightningTimer < 1) {
    m_lightningTimer = -1;
    Strike();
  }
  if (m_flashEnd) {
    m_flashEnd = false;
    m_flashAddition = 0;
    m_currentAmbient = m_baseAmbient;
    // Discards a wait rolled while the flash was showing; the next call rolls a new one.
    m_lightningTimer = -1;
  }
}

void CWeatherDisplay::StrikeLightning(int32_t x, int32_t y) {
  m_boltShown = true;
  m_boltTimer = 30;
  m_boltPos = CPoint{x, y};
  m_strike = true;
}

std::vector<CPoint> CWeatherDisplay::BuildJaggedLine(const CPoint& from, const CPoint& to) {
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int32_t longer = alongX ? dx : dy;
  // A length of 100 gives 12 points, about 9 apart; a length of 0 gives 2. Jitter of 0 to 9 goes
  // across the line only, end points included.
  const int32_t count = std::abs(longer) / 10 + 2;
  std::vector<CPoint> pts;
  pts.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    // Evenly spaced along the longer axis, ending on the end point.
    const int32_t along = count > 1 ? int32_t(int64_t(longer) * i / (count - 1)) : 0;
    const int32_t across = count > 1 ? int32_t(int64_t(alongX ? dy : dx) * i / (count - 1)) : 0;
    const int32_t jitter = vortan::Rand15() % 10;
    pts.push_back(alongX ? CPoint{from.x + along, from.y + across + jitter}
                         : CPoint{from.x + across + jitter, from.y + along});
  }
  return pts;
}

// Each of the three inner points goes a quarter of the way that is left: from 0 to 400, before
// jitter, 100, 175 and 231. The spread s comes from the whole span, so it does not shrink towards
// the end.
std::vector<CPoint> CWeatherDisplay::BoltPoints(const CPoint& from, const CPoint& to) {
  const int32_t s = std::abs((to.x - from.x) / 4) + std::abs((to.y - from.y) / 4);
  std::vector<CPoint> pts{from};
  CPoint cur = from;
  for (int i = 0; i < 3; ++i) {
    CPoint p{cur.x + (to.x - cur.x) / 4, cur.y + (to.y - cur.y) / 4};
    // No spread, no jitter: rand() % 0 has no value.
    if (s > 0) {
      p.x += vortan::Rand15() % s - s / 2;
      p.y += vortan::Rand15() % s - s / 2;
    }
    pts.push_back(p);
    cur = p;
  }
  pts.push_back(to);
  return pts;
}
