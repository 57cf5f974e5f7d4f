// Resurrection points in variables, experience from the experience table and a spell's first ability applied without a cast.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ai/ActionDispatch.h"
#include "ai/VariableActions.h"
#include "area/objects/GameDoor.h"
#include "framework/core/C2DATable.h"
#include "ai/ScriptTestSupport.h"
#include "creature/CreatureAreaFixture.h"
#include "game/GameVariables.h"
#include "game/VariableRecordMessage.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CGameRules.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct RewardWorld : CreatureWorld {
  RewardWorld() {
    b.area->m_pMessageQueue = &queue;
    b.area->m_resRef = CResRef("AR0100");
    actor = Make(100, 100);
  }
  ~RewardWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (int i = 0; i < 6; ++i) game.m_portraitOrder[i] = -1;
    game.m_nPartySize = 0;
  }
  CScriptAction& Set(CScriptedObject& o, uint16_t id, int32_t n1, const char* s1 = "") {
    return SetCurrentAction(o, id, n1, s1);
  }
  TestCreature* actor = nullptr;
};

}  // namespace

// 304 twice with one index keeps the last point (x the value, y the word
// beside it, the text) and announces the record; 303 writes the global
// table; 305 on a door does nothing; 304 on an object without an area fails.
TEST(StoreResurrectionPoint, OverwritesAndAnnounces) {
  RewardWorld w;
  for (const CPoint p : {CPoint(10, 20), CPoint(30, 40)}) {
    w.Set(*w.actor, 304, 2, "spot").m_point = p;
    EXPECT_EQ(vars::StoreResurrectionPoint(*w.actor, nullptr), kDone);
  }
  const CGameVariable* v = w.b.area->m_variables.FindVariable("DEATHMATCH_RESURRECT2");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_intValue, 30);
  EXPECT_EQ(v->m_dwValue, 40u);
  EXPECT_STREQ(v->m_name2, "spot");
  EXPECT_EQ(w.queue.Count('C', 101), 2);
  auto* record = dynamic_cast<CNetMessageSetVariableRecord*>(w.queue.pending.back().get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_scope, "AR0100");
  w.Set(*w.actor, 303, 7).m_point = CPoint(5, 6);
  EXPECT_EQ(vars::StoreResurrectionPoint(*w.actor, nullptr), kDone);
  ASSERT_NE(w.game.m_variables.FindVariable("DEATHMATCH_RESURRECT7"), nullptr);
  EXPECT_EQ(w.game.m_variables.FindVariable("DEATHMATCH_RESURRECT7")->m_dwValue, 6u);
  CGameDoor door;
  w.Set(door, 305, 1);
  EXPECT_EQ(vars::StoreResurrectionPoint(door, nullptr), kDone);
  w.Set(door, 304, 1);
  EXPECT_EQ(vars::StoreResurrectionPoint(door, nullptr), kFailed);
}

// 327: "P_500" gives the party 500 through the shared rule (its difficulty
// bonus applies: 750 at +50%); 500 alone an opcode-104 effect of 500 to each
// member; a row of default cells does nothing; a level without its column
// falls back to column "0".
TEST(AddExperienceFromTable, SharedOrByEffect) {
  RewardWorld w;
  TestCreature* member = w.Make(200, 200, 2);
  w.game.m_portraitOrder[0] = member->m_id;
  w.game.m_nPartySize = 1;
  w.game.m_pPartyMessageQueue = &w.queue;
  w.game.m_options.m_bNoDifficultyBasedXPBonus = 0;
  w.game.m_options.m_nDifficultyMultiplier = 50;
  C2DATable& table = w.game.m_rules.Table(RuleTable::XPLIST);
  table.LoadText("2DA V1.0\n*\n   0    1\nSHARED P_500 *\nEACH 500 *\nNONE * *\n");
  struct Case {
    const char* row;
    int effects;
    uint32_t amount;
  };
  for (const Case& c : {Case{"SHARED", 1, 750}, Case{"EACH", 1, 500}, Case{"NONE", 0, 0}}) {
    w.queue.pending.clear();
    w.Set(*w.actor, 327, 0, c.row);
    EXPECT_EQ(vars::AddExperienceFromTable(*w.actor, nullptr), kDone) << c.row;
    int effects = 0;
    for (auto& p : w.queue.pending)
      if (auto* m = dynamic_cast<CNetMessageAddEffect*>(p.get())) {
        ++effects;
        EXPECT_EQ(m->m_pEffect->m_param1, c.amount) << c.row;
        EXPECT_EQ(m->m_target, member->m_id) << c.row;
      }
    EXPECT_EQ(effects, c.effects) << c.row;
  }
  w.queue.pending.clear();
  w.game.m_pPartyMessageQueue = nullptr;
  table.Clear();
}

// 165 through the dispatch: the variable named by string 1 in the scope of
// string 2 goes to the party through the shared rule; "MYAREA" is the
// acting object's own area, an area that is not loaded and a missing
// variable give 0.
TEST(AddExperienceFromVariable, ReadsTheScopeNamed) {
  RewardWorld w;
  TestCreature* member = w.Make(200, 200, 2);
  w.game.m_portraitOrder[0] = member->m_id;
  w.game.m_nPartySize = 1;
  w.game.m_pPartyMessageQueue = &w.queue;
  w.game.m_options.m_bNoDifficultyBasedXPBonus = 1;
  for (auto [table, value] : {std::pair{&w.b.area->m_variables, 40}, std::pair{&w.game.m_variables, 7}}) {
    CGameVariable v;
    v.SetName("REWARD");
    v.m_intValue = value;
    table->SetVariable(v);
  }
  struct Case {
    const char* scope;
    const char* name;
    int32_t amount;
  };
  for (const Case& c : {Case{"MYAREA", "reward", 40}, Case{"AR0100", "REWARD", 40}, Case{"GLOBAL", "REWARD", 7},
                        Case{"AR0999", "REWARD", 0}, Case{"MYAREA", "NOSUCH", 0}}) {
    SCOPED_TRACE(std::string(c.scope) + " " + c.name);
    w.queue.pending.clear();
    w.Set(*w.actor, 165, 0, c.name).m_string2 = c.scope;
    EXPECT_EQ(w.actor->DispatchAction(), kDone);
    std::vector<int32_t> given;
    for (auto& p : w.queue.pending)
      if (auto* m = dynamic_cast<CNetMessageAddEffect*>(p.get())) given.push_back(int32_t(m->m_pEffect->m_param1));
    EXPECT_EQ(given, std::vector<int32_t>{c.amount});
  }
  w.queue.pending.clear();
  w.game.m_pPartyMessageQueue = nullptr;
}

// 160 applies the first ability's effects, even one meant for level 10,
// to the target without a projectile; no target or no ability fails.
TEST(ApplySpellAction, FirstAbilityWithoutACast) {
  RewardWorld w;
  AttachSpell("SPWI999", R"({"abilities": [{"level": 10, "effects": [{"opcode": 104, "target": 2, "param1": 3}]}]})");
  AttachSpell("SPWI998", R"({"abilities": []})");
  TestCreature* target = w.Make(150, 150);
  w.Set(*w.actor, 160, 0, "SPWI999");
  EXPECT_EQ(vars::ApplySpellAction(*w.actor, target), kDone);
  ASSERT_EQ(w.queue.Count('C', 1), 1);
  auto* m = dynamic_cast<CNetMessageAddEffect*>(w.queue.pending[0].get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_target, target->m_id);
  EXPECT_EQ(m->m_pEffect->m_opcode, 104u);
  EXPECT_EQ(m->m_pEffect->m_sourceId, w.actor->m_id);
  EXPECT_EQ(vars::ApplySpellAction(*w.actor, nullptr), kFailed);
  w.Set(*w.actor, 160, 2998);  // by number: SPWI998, no ability
  EXPECT_EQ(vars::ApplySpellAction(*w.actor, target), kFailed);
}

}  // namespace vortan::testing
