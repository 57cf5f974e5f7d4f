// Body colours: the choice lists, their hue sort, choosing by index, the Lua mirror and thief skills.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <set>

#include "creature/BodyColors.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureMessages.h"
#include "framework/core/ProcessContext.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// The representative colours: every colour number its own hue (n * 360 / 256 degrees, a little
// apart), but for the numbers that matter here.
struct ColorWorld : CreatureWorld {
  ColorWorld() {
    for (int n = 0; n < 256; ++n) {
      const double h = n * 359.0 / 256.0;
      const int sector = int(h / 60);
      const double f = h / 60 - sector;
      const uint32_t up = uint32_t(40 + 160 * f), down = uint32_t(200 - 160 * f);
      const uint32_t rgb[6] = {Rgb(200, up, 40), Rgb(down, 200, 40), Rgb(40, 200, up),
                               Rgb(40, down, 200), Rgb(up, 40, 200), Rgb(200, 40, down)};
      table[n] = rgb[sector];
    }
    table[0] = Rgb(116, 113, 123);
    table[1] = Rgb(162, 125, 79);
    table[2] = Rgb(237, 188, 106);
    table[3] = Rgb(211, 160, 65);
    table[4] = Rgb(200, 133, 80);  // hue 26.5: 5 degrees from colour 1
    for (int n : {63, 64, 65, 66, 74, 75, 136, 222}) table[n] = Rgb(n, n, n);
    SetColorTableForTest(table);
    ResetColorTablesForTest();
    SortColorTablesByHue();
  }
  ~ColorWorld() {
    SetColorTableForTest(nullptr);
    ResetColorTablesForTest();
  }
  uint32_t table[256] = {};
};

TEST(BodyColors, HuesSortTheListsOnceGreysFirst) {
  ColorWorld w;
  EXPECT_NEAR(ColorHue(1), 33.25, 0.01);
  EXPECT_NEAR(ColorHue(2), 37.56, 0.01);
  EXPECT_EQ(ColorHue(63), -1);
  int32_t pair[] = {2, 1};
  SortColorsByHue(pair, 2);
  EXPECT_EQ(pair[0], 1);
  EXPECT_EQ(pair[1], 2);
  int32_t close[] = {1, 4};
  SortColorsByHue(close, 2);
  EXPECT_EQ(close[0], 4);  // 26.5 before 33.25: five degrees apart never tie

  for (int kind : {6, 3, 2}) {
    SCOPED_TRACE(kind);
    const int32_t* list = GetColorChoiceList(kind);
    const int32_t n = GetColorChoiceCount(kind);
    ASSERT_NE(list, nullptr);
    double last = -2;
    for (int i = 0; i < n; ++i) {
      EXPECT_GE(ColorHue(uint8_t(list[i])), last) << i;
      last = ColorHue(uint8_t(list[i]));
    }
  }
  EXPECT_EQ(GetColorChoiceCount(6), 33);
  EXPECT_EQ(GetColorChoiceCount(3), 52);
  EXPECT_EQ(GetColorChoiceCount(1), 126);
  EXPECT_EQ(GetColorChoiceList(1), GetColorChoiceList(2));
  EXPECT_EQ(GetColorChoiceCount(4), -1);
  EXPECT_EQ(GetColorChoiceList(0), nullptr);
  // Repeats stay: 63 and 66 twice in the clothing list, 89 and 11 in the skin list.
  const int32_t* clothing = GetColorChoiceList(2);
  EXPECT_EQ(std::count(clothing, clothing + 126, 63), 2);
  EXPECT_EQ(std::count(clothing, clothing + 126, 66), 2);
  const int32_t* skin = GetColorChoiceList(3);
  EXPECT_EQ(std::count(skin, skin + 52, 89), 2);
  // The greys lead the clothing list.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ColorHue(uint8_t(clothing[i])), -1) << i;
  // A second sort changes nothing.
  std::vector<int32_t> before(clothing, clothing + 126);
  SortColorTablesByHue();
  EXPECT_EQ(std::vector<int32_t>(clothing, clothing + 126), before);
}

TEST(BodyColors, ChoicesClampTheIndexAndMirrorIntoLua) {
  // The program's Lua state for this test (closing it leaves the resources
  // that other tests' animations read).
  ScopedLuaState lua;
  {
    ColorWorld w;
    TestCreature* c = w.Make(100, 100, 2);
    const int32_t* hair = GetColorChoiceList(6);
    c->SetBodyColorChoice(6, 200);
    EXPECT_EQ(c->m_colors[6], hair[32]);
    EXPECT_EQ(c->m_baseStats.U8(F::kColors + 6), hair[32]);
    c->SetBodyColorChoice(6, -5);
    EXPECT_EQ(c->m_colors[6], hair[0]);
    EXPECT_EQ(w.queue.Count('C', CNetMessageSpriteColors::kSubtype), 2);

    lua_State* L = LuaState();
    auto field = [&](const char* name) {
      lua_getglobal(L, "characters");
      lua_rawgeti(L, -1, c->m_id);
      lua_getfield(L, -1, "colors");
      lua_getfield(L, -1, name);
      const lua_Integer v = lua_tointeger(L, -1);
      lua_pop(L, 4);
      return v;
    };
    EXPECT_EQ(field("hair"), 0);
    // A hair colour outside the hair list reads -1; the UI's `characters`
    // being no table is replaced, never indexed.
    luaL_dostring(L, "characters = 5");
    c->m_colors[6] = 200;
    c->SetBodyColorChoice(3, 1);
    EXPECT_EQ(field("hair"), -1);
    EXPECT_EQ(field("skin"), 1);
  }
}

// Records the colour ranges the creature gives its animation.
class ColorAnimation : public TestAnimation {
 public:
  void SetColorRange(uint8_t range, uint8_t color) override { ranges.emplace_back(range, color); }
  std::vector<std::pair<uint8_t, uint8_t>> ranges;
};

TEST(BodyColors, AnEffectOverrideLeavesTheAnimationAlone) {
  ColorWorld w;
  TestCreature* c = w.Make(100, 100, 2);
  auto* anim = new ColorAnimation();
  delete c->m_pAnimation;
  c->m_pAnimation = c->anim = anim;
  c->SetBodyColorChoice(3, 4);
  ASSERT_EQ(anim->ranges.size(), 1u);
  EXPECT_EQ(anim->ranges[0], std::make_pair(uint8_t(3), uint8_t(GetColorChoiceList(3)[4])));
  CColourEntry over;
  over.words[0] = 3;
  c->m_derivedStats.m_colourEntries.push_back(over);
  c->SetBodyColorChoice(3, 5);
  EXPECT_EQ(anim->ranges.size(), 1u);
  EXPECT_EQ(c->m_colors[3], GetColorChoiceList(3)[5]);
}

TEST(BodyColors, ThiefSkillsLandInTheirBytes) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  const uint16_t fields[7] = {0x6A, 0x67, 0x69, 0x68, 0x45, 0x64, 0x65};
  for (int i = 0; i < 7; ++i) c->SetThiefSkill(i, uint8_t(10 + i));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c->m_baseStats.U8(fields[i]), 10 + i) << i;
  const CCreatureFileHeader before = c->m_baseStats;
  c->SetThiefSkill(7, 99);
  c->SetThiefSkill(-1, 99);
  EXPECT_EQ(std::memcmp(before.m_bytes, c->m_baseStats.m_bytes, sizeof(before.m_bytes)), 0);
}

}  // namespace
}  // namespace vortan::testing
