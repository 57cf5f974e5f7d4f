// The debug keys: who reaches them, the sequence choice, the surge number, the counter's wrap, the cheat console's panel.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "animation/CreatureAnimation.h"
#include "area/AreaTestSupport.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "net/NetMessageAddEffect.h"
#include "ui/WorldGuiSeam.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// Presses single keys on a world with a visible area and checks what each one changes: a counter,
// a text line, queued effects, the hovered creature or the menu stack. The constructor holds Ctrl
// down, each test sets the cheat key flag itself, and Down hands one key to OnKeyDown. Modifiers
// and queued messages persist between presses, so later checks in a test see the sum of the
// earlier ones. The destructor undoes what reaches beyond the fixture, such as the hidden flag and
// the surge option.
struct DebugKeys : WorldFixture {
  DebugKeys() {
    game->m_nInteractionMode = CMerGame::kModeNormal;
    game->m_gameAreas[0] = b.area.get();
    game->SetVisibleAreaIndex(0);
    world.SetCtrlKeyState(true);
  }
  ~DebugKeys() {
    // The selection and the area pointer are cleared while the area still exists, because it is a
    // member and is destroyed after this body.
    game->m_selectionGroup.RemoveAll();
    game->m_gameAreas[0] = nullptr;
    WorldGuiHiddenFlag() = false;
    RemoveOption("Game Options", "WILD SURGE KEYS");
  }
  void Down(int32_t key) {
    // OnKeyDown gets a count and reads the keys from this array, so a single press is slot 0 and a
    // count of 1.
    world.m_pressedKeys[0] = key;
    world.OnKeyDown(1);
  }
  size_t Effects(uint16_t opcode) const {
    size_t n = 0;
    for (const auto& m : queue.m_queued)
      if (const auto* e = dynamic_cast<const CNetMessageAddEffect*>(m.get()))
        n += e->m_pEffect != nullptr && e->m_pEffect->m_opcode == opcode;
    // Only counts and removes nothing, so two presses that each add one effect give 2.
    return n;
  }
  AreaBuilder b;
};

// Ctrl plus a letter reaches the table only with cheat keys on, and in a
// session only for a player with permission 6, whatever enabled them.
TEST(WorldDebugKeys, OnlyCheatKeysWithPermissionReachTheTable) {
  struct Case {
    int role;
    bool cheats, permitted, ctrl;
    bool reached;
  };
  // Role 0 needs no permission. Roles 1 and 2 are refused without it even when the flag is on, and
  // the third case shows that the letter alone, without Ctrl, does nothing.
  for (const Case& c : {Case{0, false, false, true, false}, Case{0, true, false, true, true},
                        Case{0, true, false, false, false}, Case{1, true, false, true, false},
                        Case{1, true, true, true, true}, Case{2, true, false, true, false}}) {
    DebugKeys k;
    k.SetRole(c.role);
    k.world.m_bCheatKeysEnabled = c.cheats ? 1 : 0;
    k.game->m_sessionSettings.SetPermission(k.session.FindPlayerSlot(k.session.m_nLocalPlayerId, false), 6,
                                            c.permitted, false);
    // Replaces the Ctrl state set by the constructor, so it must come after it.
    k.world.SetCtrlKeyState(c.ctrl);
    k.Down('s');
    // The s key moves the sequence from 0 to 1, so 1 means that the key reached the table.
    EXPECT_EQ(k.world.m_nDebugSequence, c.reached ? 1 : 0)
        << "role " << c.role << " cheats " << c.cheats << " permitted " << c.permitted << " ctrl " << c.ctrl;
    // In a session a player without the permission also loses the flag itself, so the refusal
    // lasts beyond this key press.
    if (c.role != 0 && !c.permitted) {
      EXPECT_EQ(k.world.m_bCheatKeysEnabled, 0);
    }
  }
}

TEST(WorldDebugKeys, CtrlNSetsTheVisibleAreasScreenEffects) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  k.Down('n');
  EXPECT_EQ(k.b.area->m_screenEffectTimers[0], 90);
  EXPECT_EQ(k.b.area->m_screenEffectTimers[1], 30);
  EXPECT_EQ(k.b.area->m_screenEffectTimers[2], 128);
  // Without a visible area nothing is set.
  k.game->m_gameAreas[0] = nullptr;
  // Nothing is left to compare here; the call only has to return without using the missing area.
  k.Down('n');
}

TEST(WorldDebugKeys, TwelveSequenceStepsComeBackToPause) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  k.Down('s');
  EXPECT_EQ(k.LastText(), "Sequence Ready");
  // One press before and eleven here make twelve, which brings the index from 0 round to 0 again.
  for (int i = 0; i < 11; ++i) k.Down('s');
  EXPECT_EQ(k.world.m_nDebugSequence, 0);
  EXPECT_EQ(k.LastText(), "Sequence Pause");
  // Keys outside the table show nothing.
  const size_t lines = k.world.m_coloredLines.size();
  // Letters are told apart by case: S does nothing although s steps the sequence.
  for (int32_t key : {'0', '9', 'o', 'v', 'w', 'S', '#'}) k.Down(key);
  EXPECT_EQ(k.world.m_coloredLines.size(), lines);
  EXPECT_EQ(k.world.m_nDebugSequence, 0);
}

TEST(WorldDebugKeys, TheSurgeKeyWithItsOptionOffDoesNothing) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  // A number other than 0, so that both a step and a reset would show.
  k.world.m_nForcedSurge = 40;
  k.Down('h');
  EXPECT_EQ(k.world.m_nForcedSurge, 40);
  EXPECT_TRUE(k.world.m_coloredLines.empty());
  // An option that is not set and one set to "0" count as off alike.
  SetOptionString("Game Options", "WILD SURGE KEYS", "0");
  k.Down('h');
  EXPECT_EQ(k.world.m_nForcedSurge, 40);
  EXPECT_TRUE(k.world.m_coloredLines.empty());
}

TEST(WorldDebugKeys, TheSurgeKeyWithItsOptionOnWrapsAboveTwoHundredAndOne) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  SetOptionString("Game Options", "WILD SURGE KEYS", "1");
  k.Down('h');
  // The number stored is one ahead of the number shown: the text says 1 while 2 is kept.
  EXPECT_EQ(k.world.m_nForcedSurge, 2);
  EXPECT_EQ(k.LastText(), "Surge Number 1");
  k.world.m_nForcedSurge = 200;
  k.Down('h');
  // A press at 200 passes the limit, and here the stored and the shown number are both 0.
  EXPECT_EQ(k.world.m_nForcedSurge, 0);
  EXPECT_EQ(k.LastText(), "Surge Number 0");
}

// The speed counter runs 0..22; each press gives the hovered creature the
// two effects.
TEST(WorldDebugKeys, TheSpeedCounterWrapsAndGivesTwoEffects) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  StubCreature* c = k.b.Creature(50, 50);
  k.b.area->m_nHoveredObject = c->m_id;
  // One below the top, so the first press shows 22 and the second wraps to 0.
  k.world.m_nDebugCounter = 21;
  k.Down('b');
  EXPECT_EQ(k.LastText(), "Speed 22");
  k.Down('b');
  EXPECT_EQ(k.LastText(), "Speed 0");
  // Two presses with one effect of each opcode per press.
  EXPECT_EQ(k.Effects(163), 2u);
  EXPECT_EQ(k.Effects(126), 2u);
}

// An animation that wears a weapon and a helmet but no shield.
class WornAnimation : public CCreatureAnimation {
 public:
  void Render(IAnimationViewport&, int32_t, const CAnimationRenderArgs&) override {}
  // The four results are read as body, weapon, shield and helmet; the empty third one is what
  // leaves the shield out of the line.
  bool GetCellResRefs(CString& a, CString& b, CString& c, CString& d) override {
    a = "BODY1";
    b = "SWORD";
    c = "";
    d = "HELM";
    return true;
  }
  bool GetCurrentSequenceFrame(uint16_t& sequence, uint16_t& frame) override {
    sequence = 3;
    frame = 7;
    return true;
  }
};

// The animation line names only the worn resources; nothing shows for a
// hovered creature without an animation.
TEST(WorldDebugKeys, TheAnimationLineNamesTheWornResources) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  StubCreature* c = k.b.Creature(50, 50);
  k.b.area->m_nHoveredObject = c->m_id;
  // The creature is hovered but has no animation yet, so this press must add no line.
  k.Down('5');
  EXPECT_TRUE(k.world.m_coloredLines.empty());
  c->m_pAnimation = new WornAnimation;
  k.Down('5');
  EXPECT_EQ(k.LastText(), "Base Res Ref: BODY1, Weapon: SWORD, Helmet: HELM Sequence: 3, Frame: 7");
}

// The spell gift makes the hovered creature an ally with room for every
// spell level's copies; without a hovered creature nothing changes.
TEST(WorldDebugKeys, TheSpellGiftMakesTheHoveredCreatureAnAllyWithFullSlots) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  StubCreature* c = k.b.Creature(50, 50);
  // Starts away from 0x12 so that the change to an ally can be seen.
  c->m_liveTypeAI.m_EnemyAlly = 255;
  // Nothing is hovered yet, so this press must leave the creature alone.
  k.Down('z');
  EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, 255);
  k.b.area->m_nHoveredObject = c->m_id;
  k.Down('z');
  EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, 0x12);
  // Both copies of the allegiance have to change, the live one and the one beside it.
  EXPECT_EQ(c->m_liveSpec.m_EnemyAlly, 0x12);
  // Levels count from 0, so index 8 is the ninth wizard level and index 6 the seventh priest
  // level, the last of each.
  EXPECT_EQ(c->GetLiveStats().m_wizardMemorization[8].m_count, 10000);
  EXPECT_EQ(c->GetLiveStats().m_priestMemorization[6].m_count, 10000);
  EXPECT_EQ(c->GetLiveStats().m_priestMemorization[0].m_count, 10000);
}

TEST(WorldDebugKeys, ReturnOpensAndClosesTheCheatConsoleUnlessTheInterfaceIsHidden) {
  DebugKeys k;
  k.world.m_bCheatKeysEnabled = 1;
  k.menus.stack = {"WORLD_ACTIONBAR"};
  // Shift stays down for the rest of the test, also for the Space that closes the console.
  k.world.SetShiftKeyState(true);
  k.Down(SDLK_RETURN);
  EXPECT_EQ(k.world.m_bCheatConsoleOpen, 1);
  EXPECT_EQ(k.menus.stack, (std::vector<std::string>{"cheatConsole"}));
  lua_State* L = LuaState();
  EXPECT_EQ(luaL_dostring(L, "return luaEditObjectId, luaEditDebugDump, luaEdit"), 0);
  // Opening gives the console's Lua globals their starting values: no object (-1), no dump (0) and
  // an empty text.
  EXPECT_EQ(lua_tointeger(L, -3), -1);
  EXPECT_EQ(lua_tointeger(L, -2), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_pop(L, 3);
  k.Down(SDLK_SPACE);
  EXPECT_EQ(k.world.m_bCheatConsoleOpen, 0);
  EXPECT_EQ(k.menus.stack, (std::vector<std::string>{"WORLD_ACTIONBAR"}));
  WorldGuiHiddenFlag() = true;
  // The same key that opened the console before is refused while the interface is hidden.
  k.Down(SDLK_RETURN);
  EXPECT_EQ(k.world.m_bCheatConsoleOpen, 0);
  // The globals live in the shared Lua state and would otherwise be seen by later tests.
  for (const char* g : {"luaEditObjectId", "luaEditDebugDump", "luaEdit"}) {
    lua_pushnil(L);
    lua_setglobal(L, g);
  }
}

}  // namespace
}  // namespace vortan::testing
