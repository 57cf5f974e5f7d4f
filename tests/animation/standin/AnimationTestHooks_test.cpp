// The automation hook's animation visuals: placing them on an area, stepping, drawing, and the hook itself.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "animation/AnimationTestSupport.h"
#include "animation/CreatureAnimationEffect.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "animation/standin/AnimationTestHooks.h"
#include "area/AreaTestSupport.h"
#include "creature/AnimationVisuals.h"

namespace vortan::testing {
namespace {

TEST(AnimationStandIn, PlacedOnAnAreaStepsAndDraws) {
  RegisterAnimationFixtures();
  AreaBuilder b;
  EXPECT_EQ(PlaceAnimationVisual(nullptr, 0x0000, CPoint(10, 10), 0, 0), -1);
  EXPECT_EQ(PlaceAnimationVisual(b.area.get(), 0xF123, CPoint(10, 10), 0, 0), -1);  // no animation
  int32_t id = PlaceAnimationVisual(b.area.get(), 0x0000, CPoint(200, 150), 2, 0);
  ASSERT_GE(id, 0);
  CCreatureAnimationBurstVisual* v = FindAnimationVisual(id);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->GetObjectType(), CAreaObject::kTypeVisualEffect);
  EXPECT_EQ(v->m_pArea, b.area.get());
  EXPECT_TRUE(v->m_permanent);  // a placed animation stays
  auto& fx = static_cast<CCreatureAnimationEffect&>(*v->m_animation);
  EXPECT_EQ(fx.m_direction, 2);
  for (int i = 0; i < 4; ++i) v->Update();
  EXPECT_EQ(fx.m_sequence, 1);  // sequence 0 played once
  EXPECT_EQ(v->m_pos.x, 200);   // still
  EXPECT_EQ(v->m_pos.y, 150);
  v->RemoveFromArea();  // out of the registry and deleted
  EXPECT_EQ(FindAnimationVisual(id), nullptr);
}

TEST(AnimationStandIn, HookAnswersMinusOneWithoutAVisibleArea) {
  lua_State* L = luaL_newstate();
  RegisterAnimationTestHooks(L);
  ASSERT_EQ(luaL_dostring(L, "return TestHook_PlaceAnimation(0, 10, 20, 3, 0)"), 0);
  EXPECT_EQ(lua_tointeger(L, -1), -1);
  ASSERT_EQ(luaL_dostring(L, "return TestHook_SetAnimationSequence(123456, 7)"), 0);  // no such object
  EXPECT_EQ(lua_tointeger(L, -1), -1);
  lua_close(L);
}

// With only a shown area (no game area) the hook's visuals sit on no area and
// are drawn unlit with their reference point on their position.
TEST(AnimationStandIn, ShownAreaVisualsAreDrawnThenStepped) {
  RegisterAnimationFixtures();
  SetShownAreaQuery([] { return true; });
  lua_State* L = luaL_newstate();
  RegisterAnimationTestHooks(L);
  ASSERT_EQ(luaL_dostring(L, "return TestHook_PlaceAnimation(0, 120, 80, 0, 0)"), 0);
  const auto id = int32_t(lua_tointeger(L, -1));
  ASSERT_GE(id, 0);
  CCreatureAnimationBurstVisual* v = FindAnimationVisual(id);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_pArea, nullptr);
  auto& fx = static_cast<CCreatureAnimationEffect&>(*v->m_animation);
  CRecordingAnimationViewport view;
  DrawShownAreaVisuals(view);
  ASSERT_FALSE(view.calls.empty());
  EXPECT_EQ(view.calls[0].point.x, 120);
  EXPECT_EQ(view.calls[0].point.y, 80);
  for (int i = 0; i < 4; ++i) UpdateShownAreaVisuals();
  EXPECT_EQ(fx.m_sequence, 1);
  SetShownAreaQuery(nullptr);
  v->RemoveFromArea();
  lua_close(L);
}

TEST(AnimationStandIn, EquipmentTableReachesTheCharactersSlots) {
  RegisterAnimationFixtures();
  lua_State* L = luaL_newstate();
  ASSERT_EQ(luaL_dostring(L, "return {armor='4', helmet='H1', shield='D1', weapon='S2', weapon_flags=2}"), 0);
  CCreatureAnimationCharacter a(0x6100, nullptr, 0);
  EquipAnimationFromTable(L, -1, a);
  EXPECT_EQ(a.m_armorCode, '4');
  EXPECT_STREQ(a.m_helmetCode.GetString(), "H1");
  EXPECT_STREQ(a.m_shieldCode.GetString(), "D1");
  EXPECT_STREQ(a.m_weaponCode.GetString(), "S2");
  EXPECT_EQ(a.m_attackStyle, 5);  // flag 2: two-handed
  EXPECT_NE(a.m_currentHelmetCell, nullptr);

  // Colour numbers and the ability's words: a launcher word makes style 1.
  ASSERT_EQ(luaL_dostring(L, "return {weapon='B1', colors={1, 2, 3}, words={0, 0, 0, 1, 0, 0}}"), 0);
  uint8_t colors[7] = {9, 9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(ColorsFromTable(L, -1, colors));
  EXPECT_EQ(colors[2], 3);
  EXPECT_EQ(colors[3], 0);  // missing numbers are 0
  CCreatureAnimationCharacter b(0x6100, colors, 0);
  EquipAnimationFromTable(L, -1, b);
  EXPECT_EQ(b.m_attackStyle, 1);
  ASSERT_EQ(luaL_dostring(L, "return {weapon='B1'}"), 0);
  EXPECT_FALSE(ColorsFromTable(L, -1, colors));
  lua_close(L);
}

}  // namespace
}  // namespace vortan::testing
