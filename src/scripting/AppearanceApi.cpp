// The party portraits' tooltip and the appearance colours from Lua: Meridian_GetPortraitTooltip and Meridian_Set{Hair,Skin,Major,Minor}Color.
#include <lua.hpp>

#include <cstdint>

#include "creature/GameSprite.h"
#include "framework/core/CString.h"
#include "game/GameMenuInputHost.h"
#include "scripting/ApiArgs.h"
#include "scripting/MeridianApi_local.h"

namespace vortan::api {

// Meridian_GetPortraitTooltip(n): the tooltip of the member at portrait
// index n; no values when the index names nobody.
int GetPortraitTooltip(lua_State* L) {
  CGameSprite* member = PartyMemberAt(Int(L, 1));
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
  CGameSprite* creature = ShownCreature(false);
  if (creature == nullptr) return 0;
  creature->SetBodyColorChoice(kKind, Int(L, 1));
  return 0;
}

int SetHairColor(lua_State* L) { return SetColor<6>(L); }
int SetSkinColor(lua_State* L) { return SetColor<3>(L); }
int SetMajorColor(lua_State* L) { return SetColor<2>(L); }
int SetMinorColor(lua_State* L) { return SetColor<1>(L); }

}  // namespace vortan::api
