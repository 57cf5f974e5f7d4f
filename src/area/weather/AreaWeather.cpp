// The weather's start roll, level schedule, end, time skips, restores and sounds.
#include "area/weather/AreaWeather.h"

#include <algorithm>

#include "framework/core/Random.h"

namespace {
// Runs the weather of an area as a timed sequence. SetWeather starts a kind, Tick moves rain or
// snow through levels 0, 4, 8 and 12 and back down, and EndWeather clears it. Fog has no such
// steps and lasts until its end time. Time skips and received words set level and direction, from
// which Rebuild derives timers and density. Options, sounds and sending go through Services(), and
// the light cap goes out through Show.
CRecordingWeatherServices g_nullServices;
int32_t Rand() { return vortan::Rand15(); }
}  // namespace

// Weather built without services falls back to one shared object, so no caller has to test for
// null.
IWeatherServices& CAreaWeather::Services() const { return m_services != nullptr ? *m_services : g_nullServices; }

// The results use only bits 6 and 7, so they fit the packed word unchanged. A probability of 32
// gives 0x40, 33 gives 0x80 and 66 gives 0xC0.
uint16_t CAreaWeather::StormDensityFor(uint16_t p) {
  if (p == 0) return 0;
  if (p <= 32) return 0x40;
  if (p <= 65) return 0x80;
  return 0xC0;
}

int32_t CAreaWeather::RollPhase() const {
  // Multiplayer uses the fixed shortest length; otherwise up to 899 ticks are added to it.
  return Services().IsMultiplayer() ? kShortestPhase : Rand() % 900 + kShortestPhase;
}

// Only the running kind's density changes, so m_kind must be set before this is called.
void CAreaWeather::SetDensity(int32_t d) {
  const int16_t v = int16_t(std::clamp(d, 0, 250));
  if (m_kind == kRain) m_rainDensity = v;
  if (m_kind == kSnow) m_snowDensity = v;
}

int32_t CWeatherParticles::Active(int16_t density) const {
  // Density 250 means all particles: with 500 of them, density 50 makes 500 * 50 / 250 = 100
  // active.
  const int32_t n = int32_t(particles.size()) * std::clamp<int32_t>(density, 0, 250) / 250;
  return std::min<int32_t>(n, int32_t(particles.size()));
}

namespace {

constexpr int32_t kFix = 1024;  // particle positions: 1/1024 pixel

// At least 1, because the width is used as a modulus.
int32_t Width(const CRect& r) { return std::max(1, r.right - r.left); }
int32_t Height(const CRect& r) { return std::max(1, r.bottom - r.top); }
// The ground plane's y is stored 4/3 as large; at least 1 for the draws.
int32_t Height43(const CRect& r) { return std::max(1, Height(r) * 4 / 3); }

// A particle's first place: one draw r lifts it r pixels and lowers it r
// (stored) pixels, so the spread covers the view from the ground up.
void Spread(CParticle& p, const CRect& view) {
  const int32_t r = Rand() % 100;
  p.m_x = (view.left + Rand() % Width(view)) * kFix;
  // A view top of 300 is stored as 400.
  p.m_y = (r + Rand() % Height43(view) + view.top * 4 / 3) * kFix;
  p.m_z = r * kFix;
}

// A finished particle falls again: anywhere across, from 100 pixels up.
void Respawn(CParticle& p, const CRect& view) {
  const int32_t top = view.top * 4 / 3, bottom = view.bottom * 4 / 3;
  p.m_x = (view.left + Rand() % Width(view)) * kFix;
  // The extra 100 in y offsets the 100 pixels of height set below.
  p.m_y = (top + 100 + Rand() % std::max(1, bottom - top)) * kFix;
  p.m_z = 100 * kFix;
  // Both go back to zero so that the new fall does not begin with the old one's values.
  p.m_nSteps = 0;
  p.m_dz = 0;
}

// Keeps a coordinate inside [lo, lo + span) by whole spans.
int32_t Wrap(int32_t v, int32_t lo, int32_t span) {
  if (span <= 0) return v;
  // The difference is 64-bit so it cannot overflow. With lo 0 and span 100, -5 leaves remainder -5
  // and becomes 95.
  int64_t d = (int64_t(v) - lo) % span;
  if (d < 0) d += span;
  return int32_t(lo + d);
}

}  // namespace

void CAreaWeather::BuildParticles(uint16_t kind) {
  const bool snow = kind == kSnow;
  CWeatherParticles& sys = snow ? m_snow : m_rain;
  sys.count = snow ? kSnowFlakes : kRainDrops;
  // Remembering the view lets StepParticles notice when it has moved since.
  sys.view = m_view;
  sys.particles.assign(size_t(sys.count), CParticle());
  for (CParticle& p : sys.particles) {
    if (snow) {
      // Flakes drift one pixel a step either way and sink at a constant 500.
      p = CParticle(0, 0, 0, (Rand() & 1) ? kFix : -kFix, 0, 0, 0xFFFFFF, 0, 500, 1);
      p.m_nSpare = uint16_t(5 + Rand() % 5);  // the flake's size
    } else {
      p = CParticle(0, 0, 0, 0, 0, 0, 0xFFFFFF, 0, kFix, 0);
    }
    // Placed after construction, which puts the particle at the origin.
    Spread(p, m_view);
  }
}

void CAreaWeather::StepParticles() {
  const bool snow = m_kind == kSnow;
  if (m_kind != kRain && !snow) return;
  CWeatherParticles& sys = snow ? m_snow : m_rain;
  if (sys.particles.empty()) return;
  const bool moved = sys.view != m_view;
  // Only the first part of the list moves; the rest waits until the density grows.
  const int32_t active = sys.Active(snow ? m_snowDensity : m_rainDensity);
  const int64_t left = int64_t(m_view.left) * kFix, top = int64_t(m_view.top) * 4 / 3 * kFix;
  const int64_t w = int64_t(Width(m_view)) * kFix, h = int64_t(Height43(m_view)) * kFix;
  for (int32_t i = 0; i < active; ++i) {
    CParticle& p = sys.particles[size_t(i)];
    if (moved) {
      // After a scroll, particles that fell outside re-enter from the opposite side, so the view
      // stays evenly filled.
      if (p.m_x < left || p.m_x >= left + w) p.m_x = Wrap(p.m_x, int32_t(left), int32_t(w));
      if (p.m_y < top || p.m_y >= top + h) p.m_y = Wrap(p.m_y, int32_t(top), int32_t(h));
    }
    if (p.Step() == CParticle::kFinished) {
      p.m_nLife = CParticle::kUnlimitedLife;
      Respawn(p, m_view);
    }
  }
  sys.view = m_view;
}

bool CAreaWeather::InitFog(const WeatherAreaFacts* area, bool warmUp) {
  // A fresh solver drops whatever an earlier fog left behind.
  m_fog = CFogSolver();
  m_fogSettings = Services().GetFogSettings(area != nullptr ? area->name : std::string());
  const FogSettings& s = m_fogSettings;
  m_fog.m_opacity = s.opacity;
  if (s.pointSource) m_fog.SetPointSource(s.amount, s.duration, s.x, s.y, s.u, s.v);
  m_fogActive = true;
  m_fogFrame = 0;
  if (warmUp && s.preDisperseSeconds > 0) {
    // Warming up runs 30 updates per second asked for, so 10 seconds take 300 updates before the
    // first drawing. Restored fog thus appears already spread, while newly started fog has to
    // build up.
    const int64_t runs = int64_t(s.preDisperseSeconds) * 30;
    for (int64_t i = 0; i < runs; ++i) m_fog.UpdateFog(m_fogFrame++);
  }
  return m_fogActive;
}

void CAreaWeather::UpdateFog(const WeatherAreaFacts* area) {
  if (!m_fogActive || area == nullptr || !area->weatherFlag) return;
  m_fog.UpdateFog(m_fogFrame++);
}

void CAreaWeather::FreeFog() {
  if (!m_fogActive) return;
  m_fog = CFogSolver();
  m_fogActive = false;
}

// The density is the caller's choice: SetWeather, EndWeather and Tick pass the storm density,
// while skips and restores pass 0.
void CAreaWeather::Show(IWeatherViewport* view, uint16_t density) const {
  if (view != nullptr) view->SetWeather(m_lightCap, m_kind, m_level, density);
}

void CAreaWeather::SendState() {
  // Only the multiplayer side that is not a client sends the state.
  if (Services().IsMultiplayer() && !Services().IsClient()) Services().SendPackedState(GetPackedState());
}

uint16_t CAreaWeather::GetPackedState() const {
  // Levels 0, 4, 8 and 12 already lie in bits 2 and 3, so no shift is needed. Rising snow at level
  // 8 packs to 0x10A. Timers and particle density are not in the word; Rebuild makes them anew.
  return uint16_t((m_kind & 3) | (m_level & 0x0C) | (m_stormDensity & 0xC0) | (m_rising ? 0x100 : 0));
}

// This only stores the fields. Resume has to follow to create particles or fog and the timers, and
// the pending flag is what lets it run.
void CAreaWeather::SetPackedState(uint16_t word) {
  m_kind = word & 3;
  m_level = word & 0x0C;
  m_stormDensity = word & 0xC0;
  m_rising = (word & 0x100) != 0;
  m_earliestNextStart = 0;
  m_restorePending = true;
}

int32_t CAreaWeather::GetAmbientVolumePercent() const {
  if (!m_stormPlaying) return 100;
  if (m_stormSoundCode == 0x10) {
    // For this code the ambient sound fades out over the first fifth of a step: at a tenth of a
    // step, 100 - 50 = 50 percent remains.
    if (uint32_t(m_stormSoundTime) < kStep / 5) return 100 - m_stormSoundTime * 500 / int32_t(kStep);
    return 0;
  }
  return 0;
}

void CAreaWeather::StopStorm() {
  if (m_stormPlaying) Services().StopSound(IWeatherServices::Sound::Storm);
  m_stormPlaying = false;
  m_stormSoundCode = 0;
  // The ambient volume is restored even when no storm was playing.
  Services().SetAmbientVolumePercent(100);
}

void CAreaWeather::StopRain() {
  if (m_rainPlaying) Services().StopSound(IWeatherServices::Sound::Rain);
  m_rainPlaying = false;
}

// Rain's two sounds follow the time into the step (the remaining time when
// falling); the full phase counts as a whole step.
void CAreaWeather::UpdateSounds() {
  if (m_kind != kRain) return;
  const int32_t step = int32_t(kStep);
  const int32_t e = std::clamp(m_elapsed, 0, step);
  // Falling through level 8 with a quarter of the step gone leaves t at three quarters: storm
  // volume 75, rain 37.
  const int32_t t = m_rising || m_level == 12 ? (m_level == 12 ? step : e) : step - e;
  int32_t storm = -1, rain = -1;
  switch (m_level) {
    case 4:
      m_stormSoundCode = 0x20, storm = t * 50 / step, rain = t * 20 / step;
      break;
    case 8:
      m_stormSoundCode = 0x30, storm = t * 100 / step, rain = t * 50 / step;
      break;
    case 12:
      m_stormSoundCode = 0x30, storm = t * 100 / step, rain = t * 100 / step;
      break;
    default:
      break;
  }
  m_stormSoundTime = m_rainSoundTime = t;
  // Level 0 sets no volumes, so the negative start value means silence.
  if (storm < 0) {
    if (m_stormPlaying) StopStorm();
    if (m_rainPlaying) StopRain();
    return;
  }
  Services().PlaySound(IWeatherServices::Sound::Storm, storm);
  Services().PlaySound(IWeatherServices::Sound::Rain, rain);
  m_stormPlaying = m_rainPlaying = true;
}

void CAreaWeather::SetWeather(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now, uint8_t kind) {
  // A client does not start weather itself; its state arrives through ReceiveState.
  if (Services().IsClient()) return;
  // Running weather is cleared before the option test, so a request made with weather switched off
  // still ends it.
  if (m_kind != kNone || kind == kNone) EndWeather(area, view, now);
  if (!Services().IsWeatherOn() || kind == kNone || kind > kFog) return;
  m_fullPhase = RollPhase();
  // Six steps surround the full phase: levels 0, 4 and 8 going up, then 8, 4 and 0 going down.
  m_endTime = now + uint32_t(m_fullPhase) + 6 * kStep;
  m_lightCap = kWhite;
  m_elapsed = 0;
  if (kind == kRain || kind == kSnow) {
    m_stormDensity = kind == kRain && area != nullptr ? StormDensityFor(area->lightningProbability) : 0;
    m_kind = kind;
    m_level = 0;
    m_rising = true;
    m_nextStep = now + kStep;
    // Has to follow the assignment of m_kind, which decides whose density is set.
    SetDensity(0);
    BuildParticles(kind);
  } else {
    if (!Services().IsFogOn()) return;
    m_kind = kFog;
    // Fog keeps this level for its whole life, as Tick leaves before the level switch.
    m_level = 4;
    InitFog(area, false);
    m_lastUpdate = now;
  }
  SendState();
  Show(view, m_stormDensity);
  m_lastUpdate = now;
}

void CAreaWeather::EndWeather(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now) {
  if (m_kind == kRain) {
    m_rainDensity = 0;
    m_stormDensity = 0;
    // An empty particle list also tells StepParticles to do nothing and Resume to build a new one.
    m_rain = CWeatherParticles();
    StopStorm();
    StopRain();
  } else if (m_kind == kSnow) {
    m_snowDensity = 0;
    m_snow = CWeatherParticles();
    StopStorm();
  } else if (m_kind == kFog) {
    FreeFog();
  }
  m_lightCap = kWhite;
  m_kind = kNone;
  m_stormSoundTime = m_rainSoundTime = 0;
  m_level = 0;
  // With a null area, no new waiting time is rolled and nothing is shown or sent. ReceiveState and
  // OnTimeSkipped rely on this and report the new state themselves.
  if (area != nullptr) {
    // An absolute tick, kept as it is: early in a game it holds weather off
    // for a while, later it is already past.
    m_earliestNextStart = 4500 + uint32_t(Rand()) % 108000;
    if (area->weatherFlag) Show(view, m_stormDensity);
    m_lastUpdate = now;
    SendState();
  }
}

void CAreaWeather::Tick(uint32_t now, const WeatherAreaFacts* area, IWeatherViewport* view) {
  IWeatherServices& s = Services();
  if (m_kind == kNone) {
    if (!s.IsWeatherOn() || s.IsClient() || m_lastUpdate >= now || m_earliestNextStart > now || area == nullptr ||
        !area->weatherFlag)
      return;
    m_lastUpdate = now;
    // New weather is rolled only on exact multiples of 4500 ticks; one that passes without a call
    // is not made up for.
    if (now % 4500 != 0) return;
    // Each later kind gets its roll only if the earlier ones failed. With rain at 30 and snow at
    // 50, snow starts in 70% * 50% = 35% of the rolls.
    if (Rand() % 100 < area->rainProbability)
      SetWeather(area, view, now, kRain);
    else if (Rand() % 100 < area->snowProbability)
      SetWeather(area, view, now, kSnow);
    else if (Rand() % 100 < int32_t(area->fogProbability))
      SetWeather(area, view, now, kFog);
    return;
  }
  if (!s.IsWeatherOn()) {
    EndWeather(area, view, now);
    return;
  }
  // Every frame: the particles fall, the fog moves on a fifth of a step.
  if (m_kind == kFog)
    UpdateFog(area);
  else
    StepParticles();
  // A repeated call with the same time still moves particles or fog but must not advance the
  // schedule twice.
  if (now <= m_lastUpdate) return;
  m_lastUpdate = now;
  // Fog ends here. Rain and snow normally finish through level 0 first, and the extra tick leaves
  // room for that.
  if (now > m_endTime + 1) {
    EndWeather(area, view, now);
    return;
  }
  if (m_kind == kFog) {
    if (now + uint32_t(kFogFadeTicks) > m_endTime) m_fog.m_fading = true;
    return;
  }

  const int32_t step = int32_t(kStep);
  const bool stepEnded = now >= m_nextStep;
  // The elapsed time is the step less what remains. The min keeps the unsigned subtraction from
  // wrapping when a tick comes late. The full phase has its own length, so it reports 0.
  m_elapsed = m_level == 12 ? 0 : std::clamp(step - int32_t(m_nextStep - std::min(now, m_nextStep)), 0, step);
  const bool showArea = area != nullptr && area->weatherFlag;
  auto next = [&](uint16_t level) {
    m_level = level;
    // The next step counts from the current tick, so a late tick moves the later steps back too.
    m_nextStep = now + kStep;
    m_elapsed = 0;
    if (showArea) Show(view, m_stormDensity);
  };
  switch (m_level) {
    case 0: {
      // Brightness runs from 255 to 180 as weather gathers and back as it clears. Halfway up, 255
      // - 37 = 218, and the multiplication copies it into three channels as 0xDADADA.
      const int32_t c = m_rising ? 255 - m_elapsed * 75 / step : 180 + m_elapsed * 75 / step;
      m_lightCap = uint32_t(c) * 0x010101u;
      if (stepEnded) {
        if (!m_rising) {
          EndWeather(area, view, now);
          return;
        }
        // Set before next, which shows the cap to the viewport.
        m_lightCap = kDark;
        next(4);
      }
      break;
    }
    case 4:
      // Rising, density goes from 0 to 50 here, then from 50 to 150 at level 8, and jumps to 250
      // at the full level. Falling runs the same ranges backwards.
      SetDensity(m_rising ? 50 * m_elapsed / step : 50 - 50 * m_elapsed / step);
      if (stepEnded) next(m_rising ? 8 : 0);
      break;
    case 8:
      SetDensity(m_rising ? 50 + 100 * m_elapsed / step : 150 - 100 * m_elapsed / step);
      if (stepEnded) {
        if (m_rising) {
          SetDensity(250);
          next(12);
          // Must follow next, which has just set the end of an ordinary single step.
          m_nextStep = now + uint32_t(m_fullPhase);
        } else {
          SetDensity(50);
          next(4);
        }
      }
      break;
    case 12: {
      const int16_t p = m_kind == kRain ? (area ? area->rainProbability : 0) : (area ? area->snowProbability : 0);
      // In single player, full weather may renew itself with the area's own probability. The end
      // time moves along with the phase, leaving three steps to fade; otherwise the overall limit
      // would cut it short.
      if (now % 4500 == 0 && !s.IsMultiplayer() && p > 0 && Rand() % 100 < p) {
        m_fullPhase = RollPhase();
        m_nextStep = now + uint32_t(m_fullPhase);
        m_endTime = m_nextStep + 3 * kStep;
      } else if (stepEnded) {
        // The direction has to change before level 8 is entered, since that level reads it to
        // choose its density and successor.
        m_rising = false;
        SetDensity(150);
        next(8);
      }
      break;
    }
    default:
      break;
  }
  // Runs after the level switch, so the volumes match the level and elapsed time just set.
  UpdateSounds();
}

// Restarts the current level from its beginning, as the time already spent in it is not known. The
// end time counts the steps still ahead: rising level 4 has five plus the full phase, falling
// level 8 has three.
void CAreaWeather::Rebuild(uint32_t now) {
  const int32_t step = int32_t(kStep);
  m_nextStep = now + kStep;
  m_elapsed = 0;
  switch (m_level) {
    case 0:
      if (m_rising) {
        m_fullPhase = RollPhase();
        m_endTime = now + uint32_t(m_fullPhase) + 6 * kStep;
        m_lightCap = kWhite;
      } else {
        m_endTime = m_nextStep;
        m_lightCap = kDark;
      }
      break;
    case 4:
      if (m_rising) {
        m_fullPhase = RollPhase();
        m_endTime = now + uint32_t(m_fullPhase) + 5 * kStep;
        SetDensity(50 / step);
      } else {
        m_endTime = now + 2 * kStep;
        SetDensity(50 - 50 / step);
      }
      break;
    case 8:
      if (m_rising) {
        m_endTime = now + uint32_t(m_fullPhase) + 4 * kStep;
        SetDensity(50 + 100 / step);
      } else {
        m_endTime = now + 3 * kStep;
        SetDensity(150 - 100 / step);
      }
      break;
    case 12:
      m_fullPhase = RollPhase();
      // Level 12 lasts the whole phase, so the single step set above is replaced.
      m_nextStep = now + uint32_t(m_fullPhase);
      m_endTime = m_nextStep + 3 * kStep;
      SetDensity(250);
      break;
    default:
      break;
  }
  if (m_kind == kRain && m_level == 12) {
    m_stormSoundCode = 0x30;
    // Full rain is heard at once; the other levels get their sounds at the next tick.
    UpdateSounds();
  }
}

void CAreaWeather::OnTimeSkipped(uint32_t now, IWeatherViewport* view) {
  if (m_kind == kNone) return;
  if (now > m_endTime) {
    EndWeather(nullptr, view, now);
    Show(view, 0);
    return;
  }
  const uint32_t phase = uint32_t(m_fullPhase);
  // The start is worked back from the end time, so a phase renewed at level 12 is already
  // accounted for.
  const uint32_t start = m_endTime - phase - 6 * kStep;
  const uint32_t t = now - start;
  struct Row {
    uint32_t below;
    uint16_t level;
    bool rising;
  };
  // The limits ascend and the first match wins. A t of 2.5 steps lands on rising level 8, and
  // phase + 3.5 steps lands on falling level 8.
  const Row rows[] = {{kStep, 0, true},
                      {2 * kStep, 4, true},
                      {3 * kStep, 8, true},
                      {phase + 3 * kStep, 12, m_rising},
                      {phase + 4 * kStep, 8, false},
                      {phase + 5 * kStep, 4, false},
                      {phase + 6 * kStep, 0, false}};
  bool placed = false;
  for (const Row& r : rows) {
    if (t < r.below) {
      m_level = r.level;
      m_rising = r.rising;
      placed = true;
      break;
    }
  }
  // Reached when now equals the end time exactly, as every limit is then passed.
  if (!placed) {
    EndWeather(nullptr, view, now);
    Show(view, 0);
    return;
  }
  if (m_level == 12) m_rising = false;
  // The level found starts over from its beginning, so the end time is set anew as well.
  Rebuild(now);
  Show(view, 0);
  m_lastUpdate = now;
}

void CAreaWeather::OnAreaChanged(bool leaving, const WeatherAreaFacts* area) {
  if (m_kind != kRain) return;
  // Leaving only silences the rain; its level and timers stay as they are.
  if (leaving || area == nullptr || !area->weatherFlag) {
    StopStorm();
    StopRain();
    return;
  }
  // On arrival the sounds start again from the stored level and elapsed time, unless both are
  // already playing.
  if (!m_rainPlaying || !m_stormPlaying) UpdateSounds();
}

void CAreaWeather::Resume(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now) {
  // Acts once for each restored word; without a pending restore the call does nothing.
  if (!m_restorePending) return;
  if (area == nullptr || !area->weatherFlag) {
    EndWeather(area, view, now);
  } else if (Services().IsWeatherOn()) {
    if (m_kind == kFog) {
      if (!m_fogActive && Services().IsFogOn()) {
        InitFog(area, true);
        m_fullPhase = RollPhase();
        m_endTime = now + uint32_t(m_fullPhase) + 6 * kStep;
      }
    } else if (m_kind != kNone) {
      CWeatherParticles& sys = m_kind == kSnow ? m_snow : m_rain;
      // Particles that still exist are kept; only an empty list is filled.
      if (sys.particles.empty()) BuildParticles(m_kind);
      Rebuild(now);
    }
  }
  m_restorePending = false;
  Show(view, 0);
}

void CAreaWeather::ReceiveState(const WeatherAreaFacts* area, IWeatherViewport* view, uint32_t now, uint16_t word) {
  // The old weather goes first, because EndWeather would wipe the fields the word sets. It also
  // empties the particle lists, so Resume builds new ones for the received kind.
  EndWeather(nullptr, view, now);
  if (!Services().IsWeatherOn()) return;
  SetPackedState(word);
  Resume(area, view, now);
}
