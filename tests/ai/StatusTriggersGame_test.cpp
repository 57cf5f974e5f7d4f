// The game-state status triggers: the party's size and gold, difficulty and modes, the touch interface and the options, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "framework/core/Options.h"
#include "game/MerGame.h"
#include "support/CoreLuaState.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

struct GameWorld {
  GameWorld() {
    game.m_nPartySize = 3;
    game.m_nPartyGold = 100;
    game.GetOptions().m_nDifficultyLevel = 3;
    SetOptionString("Script", "Mood", "4");
    SetOptionString("DLC", "Gone", "0");
  }
  ~GameWorld() {
    RemoveOption("Script", "Mood");
    RemoveOption("DLC", "Gone");
  }
  bool Holds(CScriptTrigger t, bool negated) {
    CScriptCondition condition;
    t.m_flags = negated ? 1 : 0;
    condition.AddTrigger(t);
    vortan::ScriptList<CScriptTrigger> pending;
    return condition.Evaluate(pending, &asker);
  }
  ScopedCoreLuaState lua;
  TestAppHost host;
  CMerGame game;
  CGameDoor asker;
};

TEST(StatusTriggersGame, PartyGoldDifficultyModesAndOptions) {
  struct Case {
    const char* what;
    uint16_t id;
    int32_t n1;
    const char* s1;
    bool answer;
    std::function<void(GameWorld&)> setUp = nullptr;
  };
  const Case cases[] = {
      {"party size", 0x406A, 3, "", true},
      {"party size greater", 0x406B, 2, "", true},
      {"party size less", 0x406C, 3, "", false},
      {"gold", 0x404E, 100, "", true},
      {"gold greater", 0x404F, 99, "", true},
      {"gold greater than -1, unsigned", 0x404F, -1, "", false},
      {"gold less than -1, unsigned", 0x4050, -1, "", true},
      {"difficulty", 0x40D0, 3, "", true},
      {"story mode is difficulty 1", 0x40D0, 1, "", true, [](GameWorld& w) { w.game.GetOptions().m_bStoryMode = 1; }},
      {"difficulty greater", 0x40D1, 2, "", true},
      {"difficulty less", 0x40D2, 3, "", false},
      {"no nightmare mode", 0x40E9, 0, "", false},
      {"nightmare mode", 0x40E9, 0, "", true, [](GameWorld& w) { w.game.GetOptions().m_bNightmareMode = 1; }},
      {"story mode", 0x40FA, 0, "", true, [](GameWorld& w) { w.game.GetOptions().m_bStoryMode = 1; }},
      {"no touch interface", 0x40DD, 0, "", false},
      {"touch interface", 0x40DD, 0, "", true, [](GameWorld& w) { w.host.touchUI = true; }},
      {"add-on switched off", 0x40DE, 0, "Gone", false},
      {"add-on without option is on", 0x40DE, 0, "Other", true},
      {"script option", 0x40ED, 4, "Mood", true},
      {"script option differs", 0x40ED, 3, "Mood", false},
      {"the script option's default", 0x40ED, 0, "Unset", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameWorld w;
    if (k.setUp) k.setUp(w);
    CScriptTrigger t(k.id, k.n1);
    t.m_string1 = k.s1;
    EXPECT_EQ(w.asker.TestStatusTrigger(t) != 0, k.answer);
    EXPECT_EQ(w.Holds(t, false), k.answer);
    EXPECT_EQ(w.Holds(t, true), !k.answer);
  }
}

}  // namespace
}  // namespace vortan::testing
