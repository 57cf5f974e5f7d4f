// The automation mode's animation hooks: placing type-0x60 visuals on the visible or the shown area, stepping and drawing the shown area's.
#include "animation/standin/AnimationTestHooks.h"

#include <lua.hpp>

#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "creature/AnimationVisuals.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan {

int32_t PlaceAnimationVisual(CGameArea* area, uint16_t animationId, const CPoint& point, uint16_t direction,
                             int16_t sequence, const uint8_t* colors) {
  if (!area) return -1;
  CCreatureAnimationBurstVisual* v =
      CCreatureAnimationBurstVisual::CreateStanding(animationId, colors, area, point, direction, sequence, 1);
  return v ? v->m_id : -1;
}

CCreatureAnimationBurstVisual* FindAnimationVisual(int32_t id) {
  CAreaObject* object = nullptr;
  if (CObjectRegistry::Lookup(id, object) != CObjectRegistry::kFound) return nullptr;
  return dynamic_cast<CCreatureAnimationBurstVisual*>(object);  // other objects are not ours
}

namespace {

// Up to `n` integers of the table field `field` into `out`; false without
// such a table. Values outside the element type are cut to it, as a
// script's numbers would be by the engine's own calls.
template <typename T, size_t N>
bool IntegersFromTable(lua_State* L, int index, const char* field, T (&out)[N]) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) return false;
  lua_getfield(L, index, field);
  const bool present = lua_istable(L, -1);
  if (present)
    for (size_t i = 0; i < N; ++i) {
      lua_rawgeti(L, -1, lua_Integer(i + 1));
      if (lua_isnumber(L, -1)) out[i] = T(lua_tointeger(L, -1));
      lua_pop(L, 1);
    }
  lua_pop(L, 1);
  return present;
}

}  // namespace

bool ColorsFromTable(lua_State* L, int index, uint8_t (&out)[7]) {
  for (uint8_t& c : out) c = 0;
  return IntegersFromTable(L, index, "colors", out);
}

void EquipAnimationFromTable(lua_State* L, int index, CCreatureAnimation& a) {
  uint8_t kColors[7] = {};
  uint16_t kMelee[6] = {34, 33, 33, 0, 0, 0};
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) return;
  ColorsFromTable(L, index, kColors);
  IntegersFromTable(L, index, "words", kMelee);
  auto text = [&](const char* field) {
    lua_getfield(L, index, field);
    const char* v = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    CString out(v ? v : "");
    lua_pop(L, 1);
    return out;
  };
  CString armor = text("armor"), helmet = text("helmet"), shield = text("shield"), weapon = text("weapon");
  lua_getfield(L, index, "weapon_flags");
  const auto flags = uint32_t(lua_tointeger(L, -1));
  lua_pop(L, 1);
  a.EquipArmor(armor.IsEmpty() ? '1' : armor.GetAt(0), kColors);
  if (!helmet.IsEmpty()) a.EquipHelmet(helmet, kColors);
  if (!shield.IsEmpty()) a.EquipShield(shield, kColors);
  if (!weapon.IsEmpty()) a.EquipWeapon(weapon, kColors, flags, std::span<const uint16_t, 6>(kMelee));
}

namespace {

// Before the game loads areas, the automation mode shows one through the
// viewport hook; visuals placed then belong to that shown area, which is no
// game area (no vision, light or height maps). The registry owns them; this
// keeps their IDs so they can be stepped and drawn.
std::function<bool()>& ShownAreaQuery() {
  static auto* query = new std::function<bool()>;
  return *query;
}

// A visual is stepped only once it has been drawn: a script's placing comes
// after the frame's step, so its first picture is the frame it was placed
// with (a screenshot asked for with the placing shows that sequence).
struct ShownVisual {
  int32_t id = -1;
  bool drawn = false;
};

std::vector<ShownVisual>& ShownAreaVisuals() {
  static auto* ids = new std::vector<ShownVisual>;
  return *ids;
}

int32_t PlaceOnShownArea(uint16_t animationId, const CPoint& point, uint16_t direction, int16_t sequence,
                         const uint8_t* colors) {
  CCreatureAnimationBurstVisual* v =
      CCreatureAnimationBurstVisual::CreateStanding(animationId, colors, nullptr, point, direction, sequence, 1);
  if (!v) return -1;
  ShownAreaVisuals().push_back({v->m_id, false});
  return v->m_id;
}

template <typename F>
void ForEachShownAreaVisual(F f) {
  for (ShownVisual& shown : ShownAreaVisuals())
    if (CCreatureAnimationBurstVisual* v = FindAnimationVisual(shown.id)) f(*v, shown.drawn);
}

// The shown area has no maps to ask, so its visuals are drawn unlit, with
// their frame's reference point on their position.
void DrawUnlit(CCreatureAnimationBurstVisual& v, IAnimationViewport& viewport) {
  if (!v.m_animation) return;
  CAnimationRenderArgs args;
  v.m_animation->GetFrameRect(args.surfaceRect, args.reference, 0);
  args.position = v.m_pos;
  args.tint = 0xFFFFFF;
  v.m_animation->Render(viewport, 0, args);
}

int PlaceAnimation(lua_State* L) {
  const auto id = uint16_t(luaL_checkinteger(L, 1));
  const CPoint point(int32_t(luaL_checkinteger(L, 2)), int32_t(luaL_checkinteger(L, 3)));
  const auto direction = uint16_t(luaL_optinteger(L, 4, 0));
  const auto sequence = int16_t(luaL_optinteger(L, 5, 0));
  CMerGame* game = GetGame();
  CGameArea* area = game ? game->GetVisibleArea() : nullptr;
  const bool shown = !area && ShownAreaQuery() && ShownAreaQuery()();
  if (!area && !shown) LogWarn("TestHook_PlaceAnimation: no visible area");
  uint8_t colorNumbers[7] = {};
  const uint8_t* colors = ColorsFromTable(L, 6, colorNumbers) ? colorNumbers : nullptr;
  const int32_t placed = shown ? PlaceOnShownArea(id, point, direction, sequence, colors)
                               : PlaceAnimationVisual(area, id, point, direction, sequence, colors);
  CCreatureAnimationBurstVisual* v = placed >= 0 && lua_istable(L, 6) ? FindAnimationVisual(placed) : nullptr;
  if (v && v->m_animation) {
    EquipAnimationFromTable(L, 6, *v->m_animation);
    v->m_animation->SetSequence(sequence);  // the layers take the sequence too
  }
  lua_pushinteger(L, placed);
  return 1;
}

// A new sequence starts at its first frame in the next picture: a visual
// of the shown area is not stepped before it is drawn again.
int SetAnimationSequence(lua_State* L) {
  const auto id = int32_t(luaL_checkinteger(L, 1));
  const auto sequence = int16_t(luaL_checkinteger(L, 2));
  CCreatureAnimationBurstVisual* v = FindAnimationVisual(id);
  CCreatureAnimation* a = v ? v->m_animation.get() : nullptr;
  if (!a) {
    lua_pushinteger(L, -1);
    return 1;
  }
  for (ShownVisual& shown : ShownAreaVisuals())
    if (shown.id == id) shown.drawn = false;
  lua_pushinteger(L, a->SetSequence(sequence));
  return 1;
}

}  // namespace

void SetShownAreaQuery(std::function<bool()> shown) { ShownAreaQuery() = std::move(shown); }

void UpdateShownAreaVisuals() {
  ForEachShownAreaVisual([](CCreatureAnimationBurstVisual& v, bool& drawn) {
    if (drawn) v.Update();
  });
}

void DrawShownAreaVisuals(const CRect& clip, const CPoint& origin) {
  CDirectAnimationViewport viewport(clip, origin);
  DrawShownAreaVisuals(viewport);
}

void DrawShownAreaVisuals(IAnimationViewport& viewport) {
  ForEachShownAreaVisual([&](CCreatureAnimationBurstVisual& v, bool& drawn) {
    DrawUnlit(v, viewport);
    drawn = true;
  });
}

void RegisterAnimationTestHooks(lua_State* L) {
  lua_register(L, "TestHook_PlaceAnimation", PlaceAnimation);
  lua_register(L, "TestHook_SetAnimationSequence", SetAnimationSequence);
}

}  // namespace vortan
