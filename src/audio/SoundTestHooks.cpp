// The automation mode's sound calls.
#include "audio/SoundTestHooks.h"

#include <lua.hpp>

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "audio/music/MusicPlayer.h"
#include "framework/core/Log.h"

namespace {

// Gives Lua scripts three calls into the process's sound mixer. The two that start sound read
// their arguments, log the request with the mixer's clock and then hand it on; the third reads
// back the song and the heard position. Each call looks the mixer up afresh and copes with there
// being none.
CSoundMixer* Mixer() { return vortan::ProcessSoundMixer(); }

int StartSong(lua_State* L) {
  const int32_t song = int32_t(luaL_checkinteger(L, 1));
  const int32_t mode = int32_t(luaL_checkinteger(L, 2));
  const int32_t fromStart = int32_t(luaL_optinteger(L, 3, 0));
  CSoundMixer* mixer = Mixer();
  // Without a mixer the call does nothing and returns no values to Lua.
  if (mixer == nullptr) return 0;
  vortan::LogInfo("TestHook_StartSong(%d, %d, %d) at %lld ms", song, mode, fromStart,
                  static_cast<long long>(mixer->MillisecondsSinceOpen()));
  mixer->StartSong(song, mode, fromStart);
  return 0;
}

int PlaySound(lua_State* L) {
  const char* resource = luaL_checkstring(L, 1);
  const int32_t channel = int32_t(luaL_optinteger(L, 2, 5));
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return 0;
  vortan::LogInfo("TestHook_PlaySound(%s, %d) at %lld ms", resource, channel,
                  static_cast<long long>(mixer->MillisecondsSinceOpen()));
  mixer->PlaySoundOnce(resource, channel);
  return 0;
}

int ReportSong(lua_State* L) {
  CSoundMixer* mixer = Mixer();
  const int32_t song = mixer != nullptr ? mixer->GetCurrentSong() : -1;
  // The heard values come from the music player itself, so they are read only while the mixer has
  // music enabled; otherwise both are -1.
  const int32_t entry = mixer != nullptr && mixer->IsMusicEnabled() ? getHeardEntry() : -1;
  const int32_t offset = mixer != nullptr && mixer->IsMusicEnabled() ? getHeardOffset() : -1;
  const long long ms = mixer != nullptr ? static_cast<long long>(mixer->MillisecondsSinceOpen()) : -1;
  vortan::LogInfo("Sound report: song %d entry %d offset %d at %lld ms", song, entry, offset, ms);
  lua_pushinteger(L, song);
  lua_pushinteger(L, entry);
  lua_pushinteger(L, offset);
  lua_pushinteger(L, lua_Integer(ms));
  // Lua receives the four values in the order pushed.
  return 4;
}

}  // namespace

namespace vortan {

void RegisterSoundTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_StartSong", StartSong);
  lua_register(L, "TestHook_PlaySound", PlaySound);
  lua_register(L, "TestHook_ReportSong", ReportSong);
}

}  // namespace vortan
