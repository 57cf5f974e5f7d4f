// The viewport's lighting (tint, day and night, dawn and dusk with their movies), targeting markers and the message screen.
#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "area/viewport/Meridian.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Clock.h"
#include "framework/core/Random.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEngine.h"

namespace {
constexpr int32_t kMovieType = 1023;
// Packed colours, eight bits to a channel; LerpColour blends the three channels separately.
constexpr uint32_t kNightTint = 0xC86464, kNightAmbient = 0x5A4646, kDayAmbient = 0x6E6E6E;
constexpr uint32_t kDawnTint = 0xFFC8B4, kDuskTint = 0xC8C8FF, kTwilightAmbient = 0x645A5A;
// Each movie is kept in two name variables; both hold the same name.
const char* const kDawnMovies[2] = {"NITEDAY", "NITEDAY"};
const char* const kDuskMovies[2] = {"DAYNITE", "DAYNITE"};

// Only the entry is looked up; its data is not read here.
bool MovieExists(const char* name) {
  CResource* r = dimmFindResource(CResRef(name), kMovieType, false);
  return r != nullptr;
}
vortan::WorldScreenSeam* World() { return vortan::CurrentGameServices().world; }
// Gates the movies of areas without the day-night flag: only the session's host plays them, and
// only while AnyLoadedAreaHasFlag holds.
bool HostOfSessionWithNightArea() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const CMerGame* game = vortan::GetGame();
  return vortan::SessionActive(s) && vortan::SessionHost(s) && game != nullptr && game->AnyLoadedAreaHasFlag();
}
bool InCutsceneMode() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && (game->m_nInteractionMode == 0x1016E || game->m_nInteractionMode == 0x3016E);
}
// The member named by `flag` is set only after the movie has started, so a missing world screen or
// a refused movie leaves it as it was.
bool PlayWorldMovie(const char* name, uint8_t vortan::WorldScreenSeam::*flag) {
  vortan::WorldScreenSeam* world = World();
  if (world == nullptr || !world->PlayMovie(name)) return false;
  world->*flag = 1;
  return true;
}
}  // namespace

// The weight belongs to `a`: t = 0 gives exactly `b`, and t = 255 stops just short of `a`. Only
// the low byte of t counts.
uint32_t LerpColour(uint32_t a, uint32_t b, uint32_t t) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int32_t ca = int32_t((a >> s) & 0xFF), cb = int32_t((b >> s) & 0xFF);
    // Signed arithmetic lets a channel fall as well as rise: a = 100, b = 200, t = 128 gives 200 +
    // (-12800 >> 8) = 150.
    const int32_t c = cb + (((ca - cb) * int32_t(t & 0xFF)) >> 8);
    out |= uint32_t(c & 0xFF) << s;
  }
  return out;
}

// The cap limits the day-night tint first and the flash is added afterwards, so a flash can exceed
// the cap. Tint 200, cap 180 and flash 100 give 280, held at 255.
uint32_t CMeridian::ComputeTint(bool forceWhite) const {
  const uint32_t t = forceWhite ? 0xFFFFFF : m_dayNightTint;
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const uint32_t ct = (t >> s) & 0xFF, cc = (m_lightCap >> s) & 0xFF, cf = (m_flashAddition >> s) & 0xFF;
    out |= std::min<uint32_t>(255, cf + std::min(ct, cc)) << s;
  }
  return m_pRenderTarget != nullptr ? m_pRenderTarget->ConvertColor(out) : out;
}

void CMeridian::SwitchToDayLighting() {
  // Cleared before the flag test, so that areas without day and night can play their next
  // transition movie too.
  m_bMoviePlayed = 0;
  if (!(m_areaFlags & kFlagDayNight)) return;
  // Progress runs from 0 (night) to 255 (day) in both transitions; dawn counts it up and dusk
  // counts it down.
  m_nTransitionProgress = 0xFF;
  m_nLightingState = uint8_t((m_nLightingState & ~kNight) | kDay);
  m_nWantedLighting = uint8_t((m_nWantedLighting & ~kNight) | kDay);
  m_dayNightTint = 0xFFFFFF;
  m_baseAmbient = m_currentAmbient = kDayAmbient;
}

void CMeridian::SwitchToNightLighting() {
  m_bMoviePlayed = 0;
  if (!(m_areaFlags & kFlagDayNight)) return;
  m_nTransitionProgress = 0;
  m_nLightingState = uint8_t((m_nLightingState & ~kDay) | kNight);
  m_nWantedLighting = uint8_t((m_nWantedLighting & ~kDay) | kNight);
  m_dayNightTint = kNightTint;
  m_baseAmbient = m_currentAmbient = kNightAmbient;
}

void CMeridian::SetDawnProgress(uint8_t p, bool movie) {
  // Each half of the progress is stretched over the whole blend range: p = 100 gives 200, and p =
  // 200 gives 400 & 0xFF = 144.
  const uint32_t t = (2u * p) & 0xFF;
  if (!(m_areaFlags & kFlagDayNight)) {
    if (MovieExists("DAYNITE") && HostOfSessionWithNightArea()) PlayDawnMovie(p);
    return;
  }
  uint32_t tint = 0, ambient = 0;
  if (p < 128) {
    // A dawn that starts from day lighting is put into night first. The progress, tint and ambient
    // set by the switch are replaced at the end of this method.
    if ((m_areaFlags & kFlagNightTiles) && !(m_nWantedLighting & kNight) && p < 127) SwitchToNightLighting();
    tint = LerpColour(kDawnTint, kNightTint, t);
    ambient = LerpColour(kTwilightAmbient, kNightAmbient, t);
  } else {
    if (!(m_areaFlags & kFlagNightTiles) || (m_nLightingState & kDay)) {
      // With no tile change to make, or day already reached, a pending request for other lighting
      // is dropped.
      m_nWantedLighting = m_nLightingState;
    } else if (!movie || !vortan::ui::IsWorldScreenActive() || InCutsceneMode()) {
      SwitchToDayLighting();
    } else {
      const char* name = kDawnMovies[((vortan::Rand15() & 0x7FFF) * 2) >> 15];
      if (!MovieExists("DAYNITE")) {
        SwitchToDayLighting();
        // This nests only one level deep: the switch has set kDay, so the inner call takes the
        // first branch. The outer call then stores the values for its own p.
        SetDawnProgress(128, true);
      } else {
        PlayWorldMovie(name, &vortan::WorldScreenSeam::m_bDawnMovie);
      }
    }
    tint = LerpColour(0xFFFFFF, kDawnTint, t);
    ambient = LerpColour(kDayAmbient, kTwilightAmbient, t);
  }
  m_nTransitionProgress = p;
  m_dayNightTint = tint;
  m_currentAmbient = ambient;
}

// Mirror of SetDawnProgress on the same scale: the upper half blends white into the dusk tint, the
// lower half the dusk tint into night.
void CMeridian::SetDuskProgress(uint8_t p, bool movie) {
  const uint32_t t = (2u * p) & 0xFF;
  if (!(m_areaFlags & kFlagDayNight)) {
    if (MovieExists("NITEDAY") && HostOfSessionWithNightArea()) PlayDuskMovie(p);
    return;
  }
  uint32_t tint = 0, ambient = 0;
  if (p < 128) {
    if ((m_areaFlags & kFlagNightTiles) && !(m_nLightingState & kNight)) {
      if (!movie || !vortan::ui::IsWorldScreenActive()) {
        SwitchToNightLighting();
      } else {
        const char* name = kDuskMovies[((vortan::Rand15() & 0x7FFF) * 2) >> 15];
        if (!MovieExists("NITEDAY"))
          SwitchToNightLighting();
        else
          PlayWorldMovie(name, &vortan::WorldScreenSeam::m_bDuskMovie);
      }
    }
    tint = LerpColour(kDuskTint, kNightTint, t);
    ambient = LerpColour(kTwilightAmbient, kNightAmbient, t);
  } else {
    // Dusk must begin from day tiles, so day lighting is put in while p is still above the
    // midpoint.
    if ((m_areaFlags & kFlagNightTiles) && !(m_nWantedLighting & kDay) && p > 0x81) SwitchToDayLighting();
    tint = LerpColour(0xFFFFFF, kDuskTint, t);
    ambient = LerpColour(kDayAmbient, kTwilightAmbient, t);
  }
  m_nTransitionProgress = p;
  m_dayNightTint = tint;
  m_currentAmbient = ambient;
}

// Called for areas without the day-night flag, so it touches no lighting, only the movie.
void CMeridian::PlayDawnMovie(uint8_t p) {
  if (p < 128 || m_bMoviePlayed) return;
  vortan::WorldScreenSeam* world = World();
  if (world != nullptr) world->PlayMovie(kDawnMovies[(vortan::Rand15() & 0x4000) ? 1 : 0]);
  // Set even when no movie could start, so each transition gets one attempt until a lighting
  // switch clears it.
  m_bMoviePlayed = 1;
}

void CMeridian::PlayDuskMovie(uint8_t p) {
  if (p >= 128 || m_bMoviePlayed) return;
  vortan::WorldScreenSeam* world = World();
  if (world != nullptr) world->PlayMovie(kDuskMovies[(vortan::Rand15() & 0x4000) ? 1 : 0]);
  m_bMoviePlayed = 1;
}

// --- Markers.

void CMeridian::AddCircleMarker(int32_t x, int32_t y, int32_t radius, uint32_t colour) {
  // Both extents hold the radius; the drawing flattens the second by 9/16, so 160 becomes 90 high.
  m_markers.push_back({0, x, y, radius, radius, colour});
}
// `a` is the radius and `b` the full opening angle in degrees.
void CMeridian::AddConeMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour) {
  m_markers.push_back({1, x, y, a, b, colour});
}
// `a` and `b` are half extents, measured from the centre before the rectangle is turned toward the
// mouse.
void CMeridian::AddRectMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour) {
  m_markers.push_back({2, x, y, a, b, colour});
}
void CMeridian::AddLineMarker(int32_t x, int32_t y, int32_t a, int32_t b, uint32_t colour) {
  m_markers.push_back({3, x, y, a, b, colour});
}

int32_t CMeridian::RenderMarkers(CVideo* target) {
  (void)target;
  const CPoint m = ScreenToWorld(ApplyZoomToPoint(m_mouse));
  const CRect& r = m_viewportRect;
  // The mouse goes to world coordinates and back through m_drawPosition, so it shares the space of
  // the marker points below.
  const CPoint ms(r.left - m_drawPosition.x + m.x, r.top - m_drawPosition.y + m.y);
  vortan::WorldScreenSeam* world = World();
  if (m.x < 0 || ms.x < 0 || ms.y < 0 || world == nullptr || world->m_nCursorMode != 20) return 0;
  const double ticks = double(uint32_t(vortan::ClockMilliseconds()));
  // Swings between -4 and 2 pixels, one cycle in about 1.13 seconds (2 * pi * 180 ms).
  const int32_t pulse = int32_t(std::sin(ticks / 180.0) * 3.0 - 1.0);
  // The direction (0..15) from s to the mouse, y counted 4/3, as an angle.
  auto angleTo = [&](const CPoint& s) {
    const double dx = double(ms.x - s.x), dy = double(ms.y - s.y) * 4.0 / 3.0;
    double a = std::atan2(dx, dy) * 180.0 / M_PI;  // 0 = down, counter-clockwise
    // Turned to 0 = up, clockwise, and snapped to 16 steps: a mouse straight to the right gives a
    // = 90, direction 4, angle 90. A full turn of 16 wraps to 0.
    const int32_t direction = (int32_t(std::lround((180.0 - a) / 22.5)) % 16 + 16) % 16;
    return double(direction) * 22.5;
  };
  int32_t drawn = 0;
  for (const CTargetMarker& k : m_markers) {
    const CPoint s(r.left - m_drawPosition.x + k.x, r.top - m_drawPosition.y + k.y);
    switch (k.kind) {
      case 0:
        // A circle's x and y are an offset from the mouse, so it follows the cursor; the other
        // kinds are anchored at a world point.
        DrawPulsingArcs(k.x + ms.x, k.y + ms.y, k.a, k.b * 9 / 16, k.colour);
        break;
      case 1: {
        // Half the opening is added so that the arc is centred on the direction: angle 90 with b =
        // 60 spans 60 to 120.
        const double turn = angleTo(s) + double(k.b) / 2.0;
        DrawEllipseArc(float(turn - k.b), float(turn), s, float(k.a + pulse), float(k.a * 9 / 16 + pulse), k.colour,
                       false, 2.0f, 0.0f);
        break;
      }
      case 2: {
        DrawPushState();
        DrawDisable(kDrawTexture2D);
        DrawEnable(kDrawBlend);
        const double rad = angleTo(s) * M_PI / 180.0, c = std::cos(rad), sn = std::sin(rad);
        const double hx = k.a + pulse, hy = k.b + pulse;
        double px[4], py[4];
        // The corners go round the rectangle in order, which lets the loop below join each to the
        // next and the last to the first.
        const double cx[4] = {-hx, hx, hx, -hx}, cy[4] = {-hy, -hy, hy, hy};
        for (int i = 0; i < 4; ++i) {
          px[i] = s.x + cx[i] * c - cy[i] * sn;
          py[i] = s.y + cx[i] * sn + cy[i] * c;
        }
        // The marker's own alpha is replaced by 0xAA here; the cone and the line pass their colour
        // unchanged.
        const uint32_t colour = (k.colour & 0x00FFFFFF) | 0xAA000000u;
        for (int i = 0; i < 4; ++i)
          DrawThickLine(float(px[i]), float(py[i]), float(px[(i + 1) % 4]), float(py[(i + 1) % 4]), 1.5f, colour,
                        colour);
        DrawPopState();
        break;
      }
      default: {
        DrawPushState();
        DrawDisable(kDrawTexture2D);
        DrawEnable(kDrawBlend);
        DrawThickLine(float(s.x + pulse), float(s.y + pulse), float(ms.x + pulse), float(ms.y + pulse), 1.5f,
                      k.colour, k.colour);
        DrawPopState();
        break;
      }
    }
    ++drawn;
  }
  return drawn;
}

// --- Message screen.

void CMeridian::ShowMessageScreen(const CResRef& picture, int32_t strref, int32_t durationMs) {
  m_messagePicture = picture;
  m_messageBitmap.SetResRef(picture);
  m_nMessageText = strref;
  // A duration of -1 stores all ones in place of an end time. RenderMessageScreen closes on the
  // text being -1 and does not compare this time.
  MessageScreenEnd() =
      durationMs == -1 ? 0xFFFFFFFFu : uint32_t(vortan::ClockMilliseconds()) + uint32_t(durationMs);
  MessageScreenShown() = 1;
}

int32_t CMeridian::RenderMessageScreen(CVideo* target) {
  (void)target;
  // Text -1 ends the message: the state is reset, the menu popped, and Render then reports an
  // ordinary frame.
  if (m_nMessageText == -1) {
    MessageScreenShown() = 0;
    MessageScreenEnd() = 0xFFFFFFFFu;
    PopMenuByName("MESSAGE_SCREEN");
    return 0;
  }
  if (lua_State* L = vortan::LuaState()) {
    // The global is set before the menu is pushed, so the text is there when the menu first needs
    // it.
    lua_pushinteger(L, m_nMessageText);
    lua_setglobal(L, "messageScreenText");
  }
  if (!IsMenuOnStack("MESSAGE_SCREEN")) PushMenuByName("MESSAGE_SCREEN");
  return 2;
}
