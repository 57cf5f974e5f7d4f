// The stand-in animation object on an area: placing, stepping, drawing, and the automation hook.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "animation/AnimationTestSupport.h"
#include "animation/CreatureAnimationEffect.h"
#include "animation/character/CreatureAnimationCharacter.h"
#include "animation/standin/AnimationVisualStandIn.h"
#include "area/AreaTestSupport.h"

namespace vortan::testing {
namespace {

TEST(AnimationStandIn, PlacedOnAnAreaStepsAndDraws) {
  RegisterAnimationFixtures();
  AreaBuilder b;
  // A null area and an animation number with no animation both answer -1, so a caller tells
  // failure from a placed object by the sign of the id.
  EXPECT_EQ(PlaceAnimationStandIn(nullptr, 0x0000, CPoint(10, 10), 0, 0), -1);
  EXPECT_EQ(PlaceAnimationStandIn(b.area.get(), 0xF123, CPoint(10, 10), 0, 0), -1);  // no animation
  int32_t id = PlaceAnimationStandIn(b.area.get(), 0x0000, CPoint(200, 150), 2, 0);
  ASSERT_GE(id, 0);
  CAreaObject* found = nullptr;
  ASSERT_EQ(CObjectRegistry::Lookup(id, found), CObjectRegistry::kFound);
  // The type check has to pass before the downcast below, because static_cast verifies nothing at
  // run time.
  ASSERT_EQ(found->GetObjectType(), CAreaObject::kTypeVisualEffect);
  auto* standIn = static_cast<CAnimationVisualStandIn*>(found);
  auto& fx = static_cast<CCreatureAnimationEffect&>(*standIn->GetAnimation());
  EXPECT_EQ(fx.m_direction, 2);
  for (int i = 0; i < 4; ++i) standIn->Update();
  EXPECT_EQ(fx.m_sequence, 1);  // sequence 0 played once

  CRecordingAnimationViewport view;
  standIn->Render(view);
  // Matching the whole call list first also guarantees that calls[0] exists; it is the lock call,
  // and its point is still the placing position after four updates.
  ASSERT_EQ(view.Names(), "lock begin cell walls blt frame");
  EXPECT_EQ(view.calls[0].point.x, 200);
  EXPECT_EQ(view.calls[0].point.y, 150);
  // The object leaves the area and then the registry before it is deleted, so neither is left
  // holding a dangling pointer to it.
  standIn->RemoveFromArea();
  CObjectRegistry::Remove(id);
  delete standIn;
}

TEST(AnimationStandIn, HookAnswersMinusOneWithoutAVisibleArea) {
  lua_State* L = luaL_newstate();
  RegisterAnimationTestHooks(L);
  // The script itself succeeds (0); the refusal arrives as an ordinary return value on top of the
  // Lua stack, not as a Lua error.
  ASSERT_EQ(luaL_dostring(L, "return TestHook_PlaceAnimation(0, 10, 20, 3, 0)"), 0);
  EXPECT_EQ(lua_tointeger(L, -1), -1);
  ASSERT_EQ(luaL_dostring(L, "return TestHook_SetAnimationSequence(123456, 7)"), 0);  // no such object
  EXPECT_EQ(lua_tointeger(L, -1), -1);
  lua_close(L);
}

TEST(AnimationStandIn, EquipmentTableReachesTheCharactersSlots) {
  RegisterAnimationFixtures();
  lua_State* L = luaL_newstate();
  ASSERT_EQ(luaL_dostring(L, "return {armor='4', helmet='H1', shield='D1', weapon='S2', weapon_flags=2}"), 0);
  CCreatureAnimationCharacter a(0x6100, nullptr, 0);
  EquipAnimationFromTable(L, -1, a);
  // The armour is kept as a single character, while the other three slots keep their code as a
  // string.
  EXPECT_EQ(a.m_armorCode, '4');
  EXPECT_STREQ(a.m_helmetCode.GetString(), "H1");
  EXPECT_STREQ(a.m_shieldCode.GetString(), "D1");
  EXPECT_STREQ(a.m_weaponCode.GetString(), "S2");
  EXPECT_EQ(a.m_attackStyle, 5);  // flag 2: two-handed
  EXPECT_NE(a.m_currentHelmetCell, nullptr);

  // Colour numbers and the ability's words: a launcher word makes style 1.
  ASSERT_EQ(luaL_dostring(L, "return {weapon='B1', colors={1, 2, 3}, words={0, 0, 0, 1, 0, 0}}"), 0);
  // Filling with 9 first shows that slots missing from the table are really written as 0 and not
  // just left alone.
  uint8_t colors[7] = {9, 9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(ColorsFromTable(L, -1, colors));
  EXPECT_EQ(colors[2], 3);
  EXPECT_EQ(colors[3], 0);  // missing numbers are 0
  CCreatureAnimationCharacter b(0x6100, colors, 0);
  // Index -1 still names the same table here, so ColorsFromTable must leave the Lua stack
  // balanced.
  EquipAnimationFromTable(L, -1, b);
  EXPECT_EQ(b.m_attackStyle, 1);
  ASSERT_EQ(luaL_dostring(L, "return {weapon='B1'}"), 0);
  EXPECT_FALSE(ColorsFromTable(L, -1, colors));
  lua_close(L);
}

}  // namespace
}  // namespace vortan::testing
