// The stand-in animation object: construction from the factory, stepping, drawing, placing, and its test hook.
#include "animation/standin/AnimationVisualStandIn.h"

#include <lua.hpp>

#include "animation/AnimationFactory.h"
#include "area/GameArea.h"
#include "framework/core/Log.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

CAnimationVisualStandIn::CAnimationVisualStandIn(uint16_t animationId, uint16_t direction, int16_t sequence)
    : CAreaObject(kTypeVisualEffect), m_animation(CreateCreatureAnimation(animationId, nullptr, direction)) {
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
                              int16_t sequence) {
  if (!area) return -1;
  auto object = std::make_unique<CAnimationVisualStandIn>(animationId, direction, sequence);
  if (!object->GetAnimation()) return -1;
  int32_t id = -1;
  CObjectRegistry::Add(id, object.get());
  if (id == -1) return -1;
  object->m_id = id;
  CAnimationVisualStandIn* raw = object.release();  // the registry's now
  raw->AddToArea(area, point, 0, 1);
  return id;
}

void EquipAnimationFromTable(lua_State* L, int index, CCreatureAnimation& a) {
  static const uint8_t kColors[7] = {};
  static const uint16_t kMelee[6] = {34, 33, 33, 0, 0, 0};
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) return;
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

int PlaceAnimation(lua_State* L) {
  const auto id = uint16_t(luaL_checkinteger(L, 1));
  const CPoint point(int32_t(luaL_checkinteger(L, 2)), int32_t(luaL_checkinteger(L, 3)));
  const auto direction = uint16_t(luaL_optinteger(L, 4, 0));
  const auto sequence = int16_t(luaL_optinteger(L, 5, 0));
  CMerGame* game = GetGame();
  CGameArea* area = game ? game->GetVisibleArea() : nullptr;
  if (!area) LogWarn("TestHook_PlaceAnimation: no visible area");
  const int32_t placed = PlaceAnimationStandIn(area, id, point, direction, sequence);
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

}  // namespace

void RegisterAnimationTestHooks(lua_State* L) { lua_register(L, "TestHook_PlaceAnimation", PlaceAnimation); }

}  // namespace vortan
