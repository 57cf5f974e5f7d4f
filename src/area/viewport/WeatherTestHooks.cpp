// The shown area's weather: its services over the options, sounds and rules, its step and drawing, and the automation calls that start it.
#include "area/viewport/WeatherTestHooks.h"

#include <lua.hpp>

#include <string>

#include "area/viewport/Meridian.h"
#include "area/weather/FogSettings.h"
#include "audio/Sound.h"
#include "framework/core/Options.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"

namespace vortan {
namespace {

// Options, the two weather sounds on channel 1 and the fog rows of the
// running game's rules; a single player game, no area sounds to scale yet.
class ShownWeatherServices : public IWeatherServices {
 public:
  // The option is asked for again on each call, so turning it off while weather runs makes the
  // next Tick end that weather.
  bool IsWeatherOn() const override { return GetOptionInt("Game Options", "Weather", 1) != 0; }
  bool IsFogOn() const override { return GetOptionInt("Game Options", "Enable Fog", 1) != 0; }
  // False here makes RollPhase draw a random length, lets Tick prolong full weather, and keeps
  // SendState from sending.
  bool IsMultiplayer() const override { return false; }
  // A client would ignore SetWeather and start nothing in Tick; the automation calls need both.
  bool IsClient() const override { return false; }
  void SendPackedState(uint16_t) override {}
  void PlaySound(Sound s, int32_t volume) override {
    CSound& sound = s == Sound::Rain ? rain_ : storm_;
    sound.SetVolume(volume);
    // UpdateSounds calls this on each tick of audible rain, so only the volume changes while the
    // sound runs; an unconditional Play would ask for a new start each time.
    if (!sound.IsPlaying()) sound.Play(0);
  }
  void StopSound(Sound s) override { (s == Sound::Rain ? rain_ : storm_).Stop(); }
  void SetAmbientVolumePercent(int32_t) override {}
  FogSettings GetFogSettings(const std::string& areaName) override {
    CMerGame* game = CurrentGameServices().game;
    // Without a running game there are no rules to read, and the fog takes the default settings.
    if (game == nullptr) return FogSettings();
    return ReadFogSettings(game->m_rules, FogSettingsKey(areaName, &game->m_variables));
  }

 private:
  // Both sounds are members so that StopSound and IsPlaying refer to the object PlaySound started.
  CSound rain_{"Amb_E11", 0, 1, 1, 0, 0};
  CSound storm_{"Amb_E02b", 0, 1, 1, 0, 0};
};

// Thunder as a one-shot sound; there are no creatures on the shown area.
class ShownLightningServices : public ILightningServices {
 public:
  void PlayThunder(const std::string& sound, int32_t volume) override {
    // One object serves all thunder, so the name is set before each Play.
    thunder_.SetResRef(CResRef(sound.c_str()));
    thunder_.SetVolume(volume);
    thunder_.Play(1);
  }
  void TriggerRandomCreatureReaction() override {}
  bool MayStrikeCreatures() const override { return false; }

 private:
  CSound thunder_{"Amb_E13a", 0, 1, 0, 0, 0};
};

// Created on first use and never deleted, so its sounds are not torn down during program exit.
ShownWeatherServices& Services() {
  static auto* s = new ShownWeatherServices;
  return *s;
}

ShownLightningServices& Lightning() {
  static auto* s = new ShownLightningServices;
  return *s;
}

// The view in world pixels: an 800 x 600 viewport at position (100, 50) gives (100, 50, 900, 650).
CRect ViewOf(const CMeridian& view) {
  const CRect& r = view.m_viewportRect;
  return CRect(view.m_viewPosition.x, view.m_viewPosition.y, view.m_viewPosition.x + (r.right - r.left),
               view.m_viewPosition.y + (r.bottom - r.top));
}

int StartWeather(lua_State* L) {
  ShownAreaWeather& w = TheShownAreaWeather();
  // Only the low byte counts, so 257 starts rain like 1. Kinds above 3 end the running weather and
  // start nothing.
  const auto kind = uint8_t(luaL_checkinteger(L, 1) & 0xFF);
  // The probability must be stored before SetWeather, which derives the storm density from it.
  // Rain with 50 answers 0x181: kind 1, storm 0x80, rising 0x100.
  w.facts.lightningProbability = uint16_t(luaL_optinteger(L, 2, 0) & 0xFFFF);
  w.weather.SetWeather(&w.facts, &w.display, w.now, kind);
  lua_pushinteger(L, w.weather.GetPackedState());
  return 1;
}

int SetWeatherState(lua_State* L) {
  ShownAreaWeather& w = TheShownAreaWeather();
  // Word 0x0D splits into kind 1 and level 12, so the rain is at full strength at once, without
  // the rising steps.
  w.weather.ReceiveState(&w.facts, &w.display, w.now, uint16_t(luaL_checkinteger(L, 1) & 0xFFFF));
  lua_pushinteger(L, w.weather.GetPackedState());
  return 1;
}

int StrikeLightning(lua_State* L) {
  TheShownAreaWeather().display.StrikeLightning(int32_t(luaL_checkinteger(L, 1)), int32_t(luaL_checkinteger(L, 2)));
  return 0;
}

}  // namespace

ShownAreaWeather::ShownAreaWeather() : weather(&Services()), display(&Lightning()) {
  // The flag lets Tick, the fog update and Show act on this area; the name is what the fog
  // settings are looked up by.
  facts.weatherFlag = true;
  facts.name = "VNDEMO";
}
ShownAreaWeather::~ShownAreaWeather() = default;

ShownAreaWeather& TheShownAreaWeather() {
  static auto* w = new ShownAreaWeather;
  return *w;
}

void StepShownAreaWeather(CMeridian& view) {
  // The weather, its particles and its lightning stand still while the
  // world does (paused, in a dialog).
  const WorldScreenSeam* world = CurrentGameServices().world;
  if (world != nullptr && world->IsGameStopped()) return;
  ShownAreaWeather& w = TheShownAreaWeather();
  // The clock moves before Tick, because Tick does not advance the schedule when its time is not
  // past the last update.
  ++w.now;
  // The view is set first, since particles are placed and wrapped inside it during Tick.
  w.weather.SetView(ViewOf(view));
  w.weather.Tick(w.now, &w.facts, &w.display);
  // Between flashes the display's ambient is the viewport's.
  if (w.display.m_flashTimer == 0) w.display.m_currentAmbient = w.display.m_baseAmbient = view.m_currentAmbient;
  w.display.Update();
  // Copied only after Tick and Update, so the viewport gets this step's values and not those of
  // the step before.
  view.m_lightCap = w.display.m_lightCap;
  view.m_flashAddition = w.display.m_flashAddition;
  view.m_nRainLevel = w.display.m_rainLevel;
}

void DrawShownAreaWeather(CMeridian& view, CVideo* target) {
  DrawAreaWeather(view, target, TheShownAreaWeather().facts.weatherFlag);
}

void DrawAreaWeather(CMeridian& view, CVideo* target, bool weatherArea) {
  // The weather is the shared one whichever viewport is drawn; only the view and the area flag
  // come from the caller.
  ShownAreaWeather& w = TheShownAreaWeather();
  WeatherDrawView v;
  v.viewport = view.m_viewportRect;
  v.viewPosition = view.m_viewPosition;
  v.lastTint = view.m_lastTint;
  v.fadeLevel = view.m_nFadeLevel;
  v.weatherArea = weatherArea;
  w.display.RenderWeather(w.weather, v, target);
}

void RegisterWeatherTestHooks(lua_State* L) {
  // Registering again merely replaces the Lua globals.
  if (L == nullptr) return;
  lua_register(L, "TestHook_StartWeather", StartWeather);
  lua_register(L, "TestHook_SetWeatherState", SetWeatherState);
  lua_register(L, "TestHook_StrikeLightning", StrikeLightning);
}

}  // namespace vortan
