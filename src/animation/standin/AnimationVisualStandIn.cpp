// The stand-in animation object: construction from the factory, stepping, drawing, placing, and its test hook.
#include "animation/standin/AnimationVisualStandIn.h"

#include <lua.hpp>

#include <vector>

#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

CAnimationVisualStandIn::CAnimationVisualStandIn(uint16_t animationId, uint16_t direction, int16_t sequence,
                                                 const uint8_t* colors)
    : CAreaObject(kTypeVisualEffect), m_animation(CreateCreatureAnimation(animationId, colors, direction)) {
  if (m_animation) m_animation->SetSequence(sequence);
}

CAnimationVisualStandIn::~CAnimationVisualStandIn() = default;

void CAnimationVisualStandIn::Update() {
  if (m_animation) m_animation->IncrementFrame();
}

void CAnimationVisualStandIn::Render(IAnimationViewport& viewport, uint32_t tint) {
  if (!m_animation) return;
  CAnimationRenderArgs args;
  m_animation->GetFrameRect(args.surfaceRect, args.reference, 0);
  args.position = m_pos;
  args.tint = tint;
  m_animation->Render(viewport, 0, args);
}

namespace vortan {

int32_t PlaceAnimationStandIn(CGameArea* area, uint16_t animationId, const CPoint& point, uint16_t direction,
                              int16_t sequence, const uint8_t* colors) {
  if (!area) return -1;
  auto object = std::make_unique<CAnimationVisualStandIn>(animationId, direction, sequence, colors);
  if (!object->GetAnimation()) return -1;
  int32_t id = -1;
  CObjectRegistry::Add(id, object.get());
  if (id == -1) return -1;
  object->m_id = id;
  CAnimationVisualStandIn* raw = object.release();  // the registry's now
  raw->AddToArea(area, point, 0, 1);
  return id;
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
// viewport hook; stand-ins placed then belong to that shown area. The
// registry owns them; this keeps their IDs so they can be stepped and drawn.
std::function<bool()>& ShownAreaQuery() {
  static auto* query = new std::function<bool()>;
  return *query;
}

// A stand-in is stepped only once it has been drawn: a script's placing
// comes after the frame's step, so its first picture is the frame it was
// placed with (a screenshot asked for with the placing shows that sequence).
struct ShownStandIn {
  int32_t id = -1;
  bool drawn = false;
};

std::vector<ShownStandIn>& ShownAreaStandIns() {
  static auto* ids = new std::vector<ShownStandIn>;
  return *ids;
}

int32_t PlaceOnShownArea(uint16_t animationId, const CPoint& point, uint16_t direction, int16_t sequence,
                         const uint8_t* colors) {
  auto object = std::make_unique<CAnimationVisualStandIn>(animationId, direction, sequence, colors);
  if (!object->GetAnimation()) return -1;
  int32_t id = -1;
  CObjectRegistry::Add(id, object.get());
  if (id == -1) return -1;
  object->m_id = id;
  object->m_pos = point;
  object.release();  // the registry's now
  ShownAreaStandIns().push_back({id, false});
  return id;
}

template <typename F>
void ForEachShownAreaStandIn(F f) {
  for (ShownStandIn& shown : ShownAreaStandIns()) {
    CAreaObject* object = nullptr;
    if (CObjectRegistry::Lookup(shown.id, object) == CObjectRegistry::kFound && object != nullptr)
      f(*static_cast<CAnimationVisualStandIn*>(object), shown.drawn);
  }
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
                               : PlaceAnimationStandIn(area, id, point, direction, sequence, colors);
  CAreaObject* object = nullptr;
  if (placed >= 0 && lua_istable(L, 6) && CObjectRegistry::Lookup(placed, object) == CObjectRegistry::kFound) {
    if (CCreatureAnimation* a = static_cast<CAnimationVisualStandIn*>(object)->GetAnimation()) {
      EquipAnimationFromTable(L, 6, *a);
      a->SetSequence(sequence);  // the layers take the sequence too
    }
  }
  lua_pushinteger(L, placed);
  return 1;
}

// A new sequence starts at its first frame in the next picture: a stand-in
// of the shown area is not stepped before it is drawn again.
int SetAnimationSequence(lua_State* L) {
  const auto id = int32_t(luaL_checkinteger(L, 1));
  const auto sequence = int16_t(luaL_checkinteger(L, 2));
  CAreaObject* object = nullptr;
  CAnimationVisualStandIn* standIn = nullptr;
  if (CObjectRegistry::Lookup(id, object) == CObjectRegistry::kFound)
    standIn = dynamic_cast<CAnimationVisualStandIn*>(object);  // other type-0x60 objects are not ours
  CCreatureAnimation* a = standIn ? standIn->GetAnimation() : nullptr;
  if (!a) {
    lua_pushinteger(L, -1);
    return 1;
  }
  for (ShownStandIn& shown : ShownAreaStandIns())
    if (shown.id == id) shown.drawn = false;
  lua_pushinteger(L, a->SetSequence(sequence));
  return 1;
}

}  // namespace

void SetShownAreaQuery(std::function<bool()> shown) { ShownAreaQuery() = std::move(shown); }

void UpdateShownAreaStandIns() {
  ForEachShownAreaStandIn([](CAnimationVisualStandIn& s, bool& drawn) {
    if (drawn) s.Update();
  });
}

void DrawShownAreaStandIns(const CRect& clip, const CPoint& origin) {
  CDirectAnimationViewport viewport(clip, origin);
  DrawShownAreaStandIns(viewport);
}

void DrawShownAreaStandIns(IAnimationViewport& viewport) {
  ForEachShownAreaStandIn([&](CAnimationVisualStandIn& s, bool& drawn) {
    s.Render(viewport);
    drawn = true;
  });
}

void RegisterAnimationTestHooks(lua_State* L) {
  lua_register(L, "TestHook_PlaceAnimation", PlaceAnimation);
  lua_register(L, "TestHook_SetAnimationSequence", SetAnimationSequence);
}

}  // namespace vortan
