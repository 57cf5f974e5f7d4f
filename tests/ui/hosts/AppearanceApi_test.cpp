// The portrait tooltip and the appearance colours reached from Lua, on the party member the active screen shows.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/ProcessContext.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "scripting/ScriptApi.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

class AppearanceKestra : public CKestra {
 public:
  AppearanceKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
};

// A party of two; the active screen shows the second member.
class AppearanceApiTest : public ::testing::Test {
 protected:
  // First, so that it closes the state after every other member went.
  ScopedLuaState lua_;
  void SetUp() override {
    // The creature mirrors its colours into the program's Lua state's
    // `characters`; the state is the fixture's (lua_).
    L = LuaState();
    ASSERT_NE(L, nullptr);
    RegisterMeridianApi(L);
    CObjectRegistry::ResetStatics();
    game = std::make_unique<CMerGame>();
    for (int i = 0; i < 2; ++i) {
      members[i] = new CGameSprite;
      int32_t id = -1;
      CObjectRegistry::Add(id, members[i]);
      ASSERT_NE(id, -1);
      members[i]->m_baseStats.SetU32(F::kLongName, 0xFFFFFFFF);
      game->m_portraitOrder[i] = id;
    }
    members[0]->m_sName = "Ansel";
    members[0]->m_baseStats.SetU16(F::kHitPoints, 12);
    members[0]->m_derivedStats.SetStat(1, 20);
    game->m_nPartySize = 2;
    ScreenBaseLinks links;
    links.game = game.get();
    SetScreenBaseLinks(links);
    kestra.m_pActiveEngine = &screen;
    screen.SetSelectedPartySlot(1);
  }
  void TearDown() override {
    kestra.m_pActiveEngine = nullptr;
    SetScreenBaseLinks({});
    game.reset();  // its registry deletes the members
    CObjectRegistry::ResetStatics();
  }
  // The results of a Lua call as text, "|"-separated; "none" for no values.
  std::string Call(const std::string& code) {
    const int top = lua_gettop(L);
    EXPECT_EQ(luaL_dostring(L, ("return " + code).c_str()), LUA_OK) << lua_tostring(L, -1);
    const int n = lua_gettop(L) - top;
    std::string out = n == 0 ? "none" : "";
    for (int i = 1; i <= n; ++i) out += std::string(i > 1 ? "|" : "") + (lua_tostring(L, top + i) ? lua_tostring(L, top + i) : "?");
    lua_settop(L, top);
    return out;
  }
  lua_Integer ColorField(int32_t id, const char* name) {
    lua_getglobal(L, "characters");
    lua_rawgeti(L, -1, id);
    lua_getfield(L, -1, "colors");
    lua_getfield(L, -1, name);
    const lua_Integer v = lua_tointeger(L, -1);
    lua_pop(L, 4);
    return v;
  }
  lua_State* L = nullptr;
  std::unique_ptr<CMerGame> game;
  CGameSprite* members[2] = {};
  AppearanceKestra kestra;
  CVortanEngine screen;
};

TEST_F(AppearanceApiTest, PortraitTooltipNamesAMemberByPortraitIndex) {
  EXPECT_EQ(Call("Meridian_GetPortraitTooltip(0)"), "Ansel\n12/20");
  EXPECT_EQ(Call("Meridian_GetPortraitTooltip(2)"), "none");  // past the party
  EXPECT_EQ(Call("Meridian_GetPortraitTooltip(-1)"), "none");
  members[0]->m_baseStats.SetU32(F::kFlags, 0x1000);  // hit points hidden: the name alone
  EXPECT_EQ(Call("Meridian_GetPortraitTooltip('0')"), "Ansel");
}

TEST_F(AppearanceApiTest, ColourFunctionsSetTheShownCreaturesColoursAndMirrorThem) {
  CGameSprite* shown = members[1];
  const int32_t* hair = GetColorChoiceList(6);
  const int32_t* skin = GetColorChoiceList(3);
  const int32_t* clothing = GetColorChoiceList(2);
  EXPECT_EQ(Call("Meridian_SetHairColor(40)"), "none");
  EXPECT_EQ(shown->m_colors[6], hair[32]);  // 40 holds at the last of 33
  EXPECT_EQ(ColorField(shown->m_id, "hair"), 32);
  Call("Meridian_SetSkinColor(-3)");
  EXPECT_EQ(shown->m_colors[3], skin[0]);
  Call("Meridian_SetMajorColor(2.9)");  // truncated
  EXPECT_EQ(shown->m_colors[2], clothing[2]);
  Call("Meridian_SetMinorColor('5')");
  EXPECT_EQ(shown->m_colors[1], clothing[5]);
  Call("Meridian_SetMinorColor({})");  // not a number: 0
  EXPECT_EQ(shown->m_colors[1], clothing[0]);
  EXPECT_EQ(ColorField(shown->m_id, "minor"), 0);
  EXPECT_EQ(members[0]->m_colors[6], 0);  // the other member is untouched
  // Nobody shown: nothing happens.
  game->m_nPartySize = 0;
  shown->m_colors[6] = 0;
  Call("Meridian_SetHairColor(3)");
  EXPECT_EQ(shown->m_colors[6], 0);
}

}  // namespace
}  // namespace vortan::testing
