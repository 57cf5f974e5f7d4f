// The game's script world: Player1..Player6, the join order, the leader, the ranking and the game's named objects resolve through the game object.
#include <gtest/gtest.h>

#include <memory>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptWorld.h"
#include "area/AreaTestSupport.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"

namespace vortan::testing {
namespace {

// A game whose party is two creatures of the area, joined a, then b, and
// an observer that resolves specifiers; the portrait order is swapped so
// that the join order the screens show differs from the portrait slots.
struct ScriptParty {
  ScriptParty() {
    game.m_pPartyMessageQueue = &queue;
    a = b.Creature(100, 100);
    bb = b.Creature(140, 100);
    observer = b.Creature(300, 100);
    a->m_liveTypeAI = CScriptObjectSpec(2, 1, 1, 6, 0, 1, 0, -1);
    bb->m_liveTypeAI = CScriptObjectSpec(2, 1, 1, 2, 0, 1, 0, -1);
    a->m_derivedStats.m_nLevel1 = 3;
    bb->m_derivedStats.m_nLevel1 = 7;
    EXPECT_TRUE(game.AddCharacterToParty(a->m_id, -1));
    EXPECT_TRUE(game.AddCharacterToParty(bb->m_id, -1));
    game.SwapPortraits(0, 1);
  }
  // The object a specifier of one object function names, -1 for nobody.
  int32_t Resolve(uint8_t function) {
    CScriptObjectSpec s = CScriptObjectSpec::ANYONE;
    s.SetIdentifiers(function, 0, 0, 0, 0);
    vortan::Resolve(s, *observer);
    return s.IsSameIdentity(CScriptObjectSpec::NOONE) ? -1 : s.m_Instance;
  }
  TestServices services;
  CNetMessageQueue queue;
  CMerGame game;
  AreaBuilder b;
  StubCreature* a = nullptr;
  StubCreature* bb = nullptr;
  StubCreature* observer = nullptr;
};

TEST(GameScriptWorld, PlayersByPortraitSlotThePartyByJoinOrderTheLeaderAndTheRanking) {
  ScriptParty p;
  ASSERT_EQ(&GetScriptWorld(), &p.game.m_scriptWorld);
  ASSERT_EQ(p.game.GetCharacterSlotId(0), p.a->m_id);
  ASSERT_EQ(p.game.GetPartyMemberId(0), p.bb->m_id);
  struct Case {
    const char* what;
    uint8_t function;
    int32_t want;
  } cases[] = {
      {"Player1", 2, p.a->m_id},           {"Player1 (21)", 21, p.a->m_id},
      {"Player2", 22, p.bb->m_id},         {"Player3", 23, -1},
      {"Player6", 26, -1},                 {"first occupied slot", 70, p.a->m_id},
      {"second occupied slot", 71, p.bb->m_id}, {"third occupied slot", 72, -1},
      {"join order 0", 86, p.bb->m_id},    {"join order 1", 87, p.a->m_id},
      {"join order 2", 88, -1},            {"leader", 27, p.a->m_id},
      {"weakest (criterion 1)", 4, p.a->m_id}, {"strongest (criterion 2)", 5, p.bb->m_id},
  };
  for (const Case& k : cases) EXPECT_EQ(p.Resolve(k.function), k.want) << k.what;
  // The leader follows the portrait slots.
  p.game.MovePortraitToFront(p.bb->m_id);
  EXPECT_EQ(p.Resolve(27), p.bb->m_id);
  EXPECT_EQ(p.Resolve(2), p.bb->m_id);
  // The following list's first creature, none while it is empty.
  EXPECT_EQ(p.Resolve(92), -1);
  ASSERT_TRUE(p.game.AddToNpcListB(p.observer->m_id));
  EXPECT_EQ(p.Resolve(92), p.observer->m_id);
  // Nothing went to the default world's questions.
  EXPECT_TRUE(p.game.m_scriptWorld.asked.empty());
}

TEST(GameScriptWorld, ANameOfTheGamesTableBindsItsObject) {
  ScriptParty p;
  CGameVariable v;
  v.SetName("Big Bad");
  v.m_intValue = p.a->m_id;
  p.game.m_removedCreatures.SetVariable(v);
  auto named = [&](const char* name) {
    CScriptObjectSpec s = CScriptObjectSpec::ANYONE;
    s.m_name = name;
    vortan::Resolve(s, *p.observer);
    return s;
  };
  const CScriptObjectSpec bound = named("bigbad");
  EXPECT_TRUE(bound.IsSameIdentityBytes(p.a->GetObjectSpec()));
  EXPECT_STREQ(bound.m_name.GetString(), "BIGBAD");
  EXPECT_TRUE(named("Nobody").IsSameIdentity(CScriptObjectSpec::NOONE));
  // The area's own table comes first.
  CGameVariable local;
  local.SetName("BIGBAD");
  local.m_intValue = p.bb->m_id;
  p.b.area->m_scriptNames.SetVariable(local);
  EXPECT_TRUE(named("BigBad").IsSameIdentityBytes(p.bb->GetObjectSpec()));
}

// The game object installs its world while it lives and puts back the one
// it found.
TEST(GameScriptWorld, TheGameInstallsItsWorldAndPutsBackThePreviousOne) {
  CScriptWorld outer;
  SetScriptWorld(&outer);
  {
    TestServices services;
    CMerGame game;
    EXPECT_EQ(&GetScriptWorld(), &game.m_scriptWorld);
  }
  EXPECT_EQ(&GetScriptWorld(), &outer);
  SetScriptWorld(nullptr);
}

}  // namespace
}  // namespace vortan::testing
