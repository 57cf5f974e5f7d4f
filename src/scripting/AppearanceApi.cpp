// The party portraits' tooltip and the appearance colours from Lua: Meridian_GetPortraitTooltip and Meridian_Set{Hair,Skin,Major,Minor}Color.
#include <lua.hpp>

#include <cmath>
#include <cstdint>

#include "creature/GameSprite.h"
#include "framework/core/CString.h"
#include "game/GameMenuInputHost.h"
#include "scripting/ScriptApi.h"

namespace {

// A number argument as the menus pass it: anything that is not a number
// (or a numeric string) reads 0; the value is truncated toward zero and
// held to the signed 32-bit range.
int32_t NumberArgument(lua_State* L, int index) {
  const lua_Number n = lua_tonumberx(L, index, nullptr);
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return INT32_MAX;
  if (n <= -2147483648.0) return INT32_MIN;
  return int32_t(std::trunc(n));
}

// Meridian_GetPortraitTooltip(n): the tooltip of the member at portrait
// index n; no values when the index names nobody.
int GetPortraitTooltip(lua_State* L) {
  CGameSprite* member = vortan::PartyMemberAt(NumberArgument(L, 1));
  if (member == nullptr) return 0;
  CString text;
  member->GetPortraitTooltip(text);
  lua_pushstring(L, text.GetString());
  return 1;
}

// The colour functions set one body colour of the creature the screen
// shows (the one being built during character creation) from an index
// into that colour's choices; the creature clamps the index, updates its
// animation, tells the other players and rewrites characters[id].colors.
template <int32_t kKind>
int SetColor(lua_State* L) {
  CGameSprite* creature = vortan::ShownCreature(false);
  if (creature == nullptr) return 0;
  creature->SetBodyColorChoice(kKind, NumberArgument(L, 1));
  return 0;
}

}  // namespace

namespace vortan {

void RegisterAppearanceApi(lua_State* L) {
  lua_register(L, "Meridian_GetPortraitTooltip", GetPortraitTooltip);
  lua_register(L, "Meridian_SetHairColor", SetColor<6>);
  lua_register(L, "Meridian_SetSkinColor", SetColor<3>);
  lua_register(L, "Meridian_SetMajorColor", SetColor<2>);
  lua_register(L, "Meridian_SetMinorColor", SetColor<1>);
}

}  // namespace vortan
