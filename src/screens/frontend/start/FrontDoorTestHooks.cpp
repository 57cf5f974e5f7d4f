// Automation-only calls of the front-end screens: the random seed of a repeatable run.
#include "screens/FrontDoorTestHooks.h"

#include <lua.hpp>

#include "framework/core/Random.h"
#include "screens/EngineLinks.h"
#include "screens/frontend/start/ScreenStart.h"

namespace {

int SeedRandom(lua_State* L) {
  const uint32_t seed = uint32_t(luaL_checkinteger(L, 1));
  vortan::SeedRand15(seed);
  if (auto* start = dynamic_cast<CScreenStart*>(vortan::GetScreenBaseLinks().start)) start->SetFixedSeed(seed);
  return 0;
}

}  // namespace

namespace vortan {

void RegisterFrontDoorTestHooks(lua_State* L) {
  if (L != nullptr) lua_register(L, "TestHook_SeedRandom", SeedRandom);
}

}  // namespace vortan
