// The party and game-state status triggers: membership and waiting characters, the living, the average level, kills, the party's size and gold, difficulty and modes, the touch interface and the options, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "game/GameServices.h"
#include "game/WorldScreenSeam.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "framework/core/Options.h"
#include "game/MerGame.h"
#include "support/CoreLuaState.h"
#include "support/QuietWorldScreen.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Mostly table-driven tests that build a fresh world for each case, let the case's setUp alter it,
// and put one trigger to a door, both plain and negated. GameWorld supplies the Lua state, the app
// host, the game and the asking door; PartyWorld adds four registered creatures, and CombatWorld
// an area and a world screen. Options, the object registry, the game services and the running
// dialog are reached through free or static functions, outside the world objects. Whatever a
// fixture or test puts there it also takes out, or later cases would start from leftovers.
struct GameWorld {
  GameWorld() {
    // Cases without a setUp rest on these numbers: "gold greater" asks 99 and holds since 100 >
    // 99, while "party size less" asks 3 and fails since 3 < 3 is false.
    game.m_nPartySize = 3;
    game.m_nPartyGold = 100;
    game.GetOptions().m_nDifficultyLevel = 3;
    // Mood is the number 4 stored as text, which the script option cases compare with n1. Gone set
    // to "0" switches that add-on off, whereas Other is not set here and is expected to count as
    // on.
    SetOptionString("Script", "Mood", "4");
    SetOptionString("DLC", "Gone", "0");
  }
  ~GameWorld() {
    RemoveOption("Script", "Mood");
    RemoveOption("DLC", "Gone");
  }
  bool Holds(const CScriptTrigger& t, bool negated) { return ConditionHolds(asker, t, negated); }
  // Members are built in this order and destroyed in reverse, so the Lua state and the host are
  // there before the game and outlast it.
  ScopedCoreLuaState lua;
  TestAppHost host;
  CMerGame game;
  CGameDoor asker;
};

TEST(StatusTriggersGame, PartyGoldDifficultyModesAndOptions) {
  // n1 is the number the trigger compares with and s1 its string. A case that leaves setUp null
  // runs against the constructor's values.
  struct Case {
    const char* what;
    uint16_t id;
    int32_t n1;
    const char* s1;
    bool answer;
    std::function<void(GameWorld&)> setUp = nullptr;
  };
  // Gold compares as unsigned, so -1 becomes 4294967295: 100 is not greater than that, but it is
  // less. Story mode answers difficulty 1 although the stored level is still 3, so the mode wins
  // over the level.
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
    // Built inside the loop so that its destructor removes the options before the next case sets
    // them again, and no setUp leaks into a later case.
    GameWorld w;
    if (k.setUp) k.setUp(w);
    CScriptTrigger t(k.id, k.n1);
    t.m_string1 = k.s1;
    // TestStatusTrigger answers with a number, so only zero against nonzero is compared here. The
    // same trigger then goes through the evaluator twice, and negation must flip the answer.
    EXPECT_EQ(w.asker.TestStatusTrigger(t) != 0, k.answer);
    EXPECT_EQ(w.Holds(t, false), k.answer);
    EXPECT_EQ(w.Holds(t, true), !k.answer);
  }
}

// Three fighters of levels 3, 4 and 4 in the party (creature 0 in
// portrait position 1), each with kills, and a fourth waiting to be picked.
struct PartyWorld : GameWorld {
  PartyWorld() {
    game.m_nPartySize = 3;
    for (int i = 0; i < 4; ++i) {
      auto c = std::make_unique<CGameSprite>();
      // Add fills in the id it gave out. The creature must carry the same number, because triggers
      // and party slots refer to it by id.
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      // The fourth value is class 2, which all four creatures share and which the pattern built by
      // Naming looks for.
      c->SetObjectSpec(CScriptObjectSpec(2, 0, 1, 2, 0, 1, 0, -1), 0);
      // Both stat blocks get the level, so the answer does not depend on which one is read. The
      // members' levels add up to 3 + 4 + 4 = 11, and 11 / 3 in whole numbers is 3.
      for (CCreatureStats* s : {&c->m_derivedStats, &c->m_tempStats}) s->m_nLevel1 = uint16_t(i == 0 ? 3 : 4);
      // The members have 10, 20 and 30 kills, 60 together. Counting the waiting creature's 40 as
      // well would give 100 and fail the case.
      c->m_characterStats.m_nGameKills = uint32_t(10 * (i + 1));
      ids.push_back(id);
      // The move empties c, so it comes after the last use. The registry's pointer stays good,
      // since the creature itself does not move.
      creatures.push_back(std::move(c));
    }
    const int32_t portrait[3] = {1, 0, 2};  // member i sits in position portrait[i]
    for (int i = 0; i < 3; ++i) {
      // The two arrays disagree on purpose of the lookup: creature 0 is first in m_portraitOrder
      // but sits in m_characterSlots[1]. The 0x4090 cases expect it at position 1 and not at 0, so
      // reading the wrong array shows.
      game.m_portraitOrder[i] = ids[size_t(i)];
      game.m_characterSlots[portrait[i]] = ids[size_t(i)];
    }
    // The list stores untyped pointers, and the id itself goes in as the pointer's value. It is
    // not an address and must not be dereferenced.
    game.m_overflowCharacters.Add(reinterpret_cast<void*>(intptr_t(ids[3])));
  }
  ~PartyWorld() {
    // The registry holds raw pointers to creatures owned here. This body runs before the members
    // are destroyed, so each id is withdrawn while its creature still exists.
    for (int32_t id : ids) CObjectRegistry::Remove(id);
  }
  void Kill(int i) {
    // Bit 0x800 is the dead state. It is OR-ed in, so other state bits stay, and both stat blocks
    // get it.
    for (CCreatureStats* s : {&creatures[size_t(i)]->m_derivedStats, &creatures[size_t(i)]->m_tempStats})
      s->m_nState |= 0x800;
  }
  // A trigger naming creature i, or (-1) any fighter by pattern.
  CScriptTrigger Naming(uint16_t id, int32_t n1, int i) {
    CScriptTrigger t(id, n1);
    if (i >= 0) t.m_object.m_Instance = ids[size_t(i)];
    else t.m_object.m_Class = 2;
    return t;
  }
  // The same index in both vectors means the same creature; index 3 is the waiting one.
  std::vector<int32_t> ids;
  std::vector<std::unique_ptr<CGameSprite>> creatures;
};

TEST(StatusTriggersGame, MembershipTheLivingLevelsAndKills) {
  struct Case {
    const char* what;
    uint16_t id;
    int32_t n1;
    int who;  // a creature, or -1 for the pattern
    bool answer;
    std::function<void(PartyWorld&)> setUp = nullptr;
  };
  auto killFirst = [](PartyWorld& w) { w.Kill(0); };
  // Creature 3 is left alive, which separates the triggers: the pattern for 0x4043 still finds it,
  // while 0x40B8 counts only members and answers 0 living.
  auto killMembers = [](PartyWorld& w) {
    for (int i = 0; i < 3; ++i) w.Kill(i);
  };
  // 0x4043 wants the character alive, while 0x40D3 accepts a dead one. With a party size of 0 even
  // "average less than 100" fails, so an empty party gives no answer rather than an average of 0.
  const Case cases[] = {
      {"a living member", 0x4043, 0, 0, true},
      {"a dead member is not", 0x4043, 0, 0, false, killFirst},
      {"but is in the party", 0x40D3, 0, 0, true, killFirst},
      {"a waiting character alive", 0x4043, 0, 3, true},
      {"a waiting character dead", 0x4043, 0, 3, false, [](PartyWorld& w) { w.Kill(3); }},
      {"a pattern with one living member", 0x4043, 0, -1, true, killFirst},
      {"a pattern finds the waiting one", 0x4043, 0, -1, true, killMembers},
      {"a pattern, everyone dead", 0x4043, 0, -1, false,
       [](PartyWorld& w) {
         for (int i = 0; i < 4; ++i) w.Kill(i);
       }},
      {"a pattern, dead ones count", 0x40D3, 0, -1, true,
       [](PartyWorld& w) {
         for (int i = 0; i < 4; ++i) w.Kill(i);
       }},
      {"portrait position 1", 0x4090, 1, 0, true},
      {"not position 0", 0x4090, 0, 0, false},
      {"dead in its position", 0x4090, 1, 0, false, killFirst},
      {"a pattern in position 2", 0x4090, 2, -1, true},
      {"a pattern in position 6", 0x4090, 6, -1, false},
      {"three living", 0x40B8, 3, -1, true},
      {"more than 0 while one lives", 0x40B9, 0, -1, true,
       [](PartyWorld& w) {
         w.Kill(0);
         w.Kill(1);
       }},
      {"nobody living", 0x40B8, 0, -1, true, killMembers},
      {"levels 3, 4, 4 average 3", 0x40D7, 3, -1, true},
      {"not more than 3", 0x40D8, 3, -1, false},
      {"an empty party has no average", 0x40D9, 100, -1, false, [](PartyWorld& w) { w.game.m_nPartySize = 0; }},
      {"kills 10 + 20 + 30", 0x40F3, 60, -1, true},
      {"kills greater than -1, unsigned", 0x40F4, -1, -1, false},
      {"kills less than 61", 0x40F5, 61, -1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PartyWorld w;
    if (k.setUp) k.setUp(w);
    const CScriptTrigger t = w.Naming(k.id, k.n1, k.who);
    EXPECT_EQ(w.asker.TestStatusTrigger(t) != 0, k.answer);
    EXPECT_EQ(w.Holds(t, false), k.answer);
    EXPECT_EQ(w.Holds(t, true), !k.answer);
  }
}

// The asker stands in an area whose battle music is quiet.
struct CombatWorld : GameWorld {
  CombatWorld() {
    asker.m_pArea = &area;
    services.world = &screen;
    SetGameServicesForTest(&services);
  }
  ~CombatWorld() {
    // The area and the services belong to this struct and are destroyed before the door in the
    // base, so both links are cut first and nothing is left pointing at a destroyed object.
    SetGameServicesForTest(nullptr);
    asker.m_pArea = nullptr;
  }
  CGameArea area;
  QuietWorldScreen screen;
  GameServices services;
};

TEST(StatusTriggersGame, CombatAndTheWorldMap) {
  struct Case {
    const char* what;
    uint16_t id;
    int32_t n1;
    const char* s1;
    bool answer;
    std::function<void(CombatWorld&)> setUp = nullptr;
  };
  // Both helpers return a setUp that copies its numbers, because the call that made it is over
  // when the case runs.
  auto music = [](int32_t v) { return [=](CombatWorld& w) { w.area.m_nBattleCountdown = v; }; };
  auto counters = [](int32_t a, int32_t b) {
    return [=](CombatWorld& w) {
      w.area.m_nBattleCountdown = a;
      w.game.m_nCombatCounter = b;
    };
  };
  // The equal, less and greater forms need both counters to agree: counters(7, 6) fails "equal to
  // 7" because of the 6. "No combat" and 0x40D5 are not opposites, since a dialog that has just
  // ended makes both of them false.
  const Case cases[] = {
      {"no combat", 0x4083, 0, "", true},
      {"battle music playing", 0x4083, 0, "", false, music(150)},
      {"right after a dialog", 0x4083, 0, "", false, [](CombatWorld& w) { w.screen.m_nDialogEndCountdown = 50; }},
      {"right after a cutscene", 0x4083, 0, "", false, [](CombatWorld& w) { w.screen.m_nCutsceneEndCountdown = 1; }},
      {"both counters equal", 0x4083, 7, "", true, counters(7, 7)},
      {"one counter differs", 0x4083, 7, "", false, counters(7, 6)},
      {"both below", 0x4084, 8, "", true, counters(7, 7)},
      {"one not below", 0x4084, 7, "", false, counters(6, 7)},
      {"both above", 0x4085, 6, "", true, counters(7, 7)},
      {"one not above", 0x4085, 6, "", false, counters(7, 6)},
      {"combat goes on by the music", 0x40D5, 0, "", true, music(-44)},
      {"or by the second counter", 0x40D5, 0, "", true, counters(-45, 1)},
      {"the world screen is not asked", 0x40D5, 0, "", false,
       [](CombatWorld& w) { w.screen.m_nDialogEndCountdown = 50; }},
      {"no area: no combat answer", 0x4083, 0, "", false, [](CombatWorld& w) { w.asker.m_pArea = nullptr; }},
      {"no travel override", 0x40FB, 0, "", false},
      {"the party's map area is not an override", 0x40FB, 0, "AR0100", false,
       [](CombatWorld& w) { w.game.m_worldMapArea = "AR0100"; }},
      {"an override", 0x40FB, 0, "", true, [](CombatWorld& w) { w.game.m_worldMapDiversionArea = "AR0100"; }},
      {"the named one, any case", 0x40FB, 0, "ar0100", true,
       [](CombatWorld& w) { w.game.m_worldMapDiversionArea = "AR0100"; }},
      {"another", 0x40FB, 0, "AR0200", false, [](CombatWorld& w) { w.game.m_worldMapDiversionArea = "AR0100"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CombatWorld w;
    if (k.setUp) k.setUp(w);
    CScriptTrigger t(k.id, k.n1);
    t.m_string1 = k.s1;
    EXPECT_EQ(AskChecked(w.asker, t) != 0, k.answer);
  }
}

TEST(StatusTriggersGame, TheTalkerOfTheRunningDialog) {
  PartyWorld w;
  CDialogSession dialog;
  dialog.m_talkerId = w.ids[1];
  const CScriptTrigger t = w.Naming(0x40BC, 0, 1);
  // Creature 1 is already the session's talker, but the trigger must fail until that session is
  // the running one.
  EXPECT_FALSE(w.Holds(t, false));
  SetRunningDialogSession(&dialog);
  EXPECT_TRUE(w.Holds(t, false));
  EXPECT_FALSE(w.Holds(t, true));
  EXPECT_FALSE(w.Holds(w.Naming(0x40BC, 0, 0), false));
  // The session is a local, so it has to be withdrawn before it goes out of scope. The checks
  // above are EXPECTs, which do not leave the test on failure, so this line is still reached.
  SetRunningDialogSession(nullptr);
}

}  // namespace
}  // namespace vortan::testing
