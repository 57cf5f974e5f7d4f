// The creature's inline actions through its dispatcher: waits, the clamped setting, gold, the class marks, destroying items, the post-dialog file, the game-held mark and the effect actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionMessages.h"
#include "actions/ActionsFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "net/NetMessageAddEffect.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// Straight to the creature's dispatcher (the fixture creature keeps two
// ids for its own tests).
uint16_t Dispatch(CGameSprite& c, const CScriptAction& a) {
  c.SetCurrentAction(a);
  return c.CGameSprite::DispatchAction();
}

template <class M>
std::vector<const M*> Posted(const ActionsWorld& w) {
  std::vector<const M*> out;
  for (const auto& m : w.w->queue.pending)
    if (auto* p = dynamic_cast<const M*>(m.get())) out.push_back(p);
  return out;
}

// 6 and 12 never end; 221 stores number 1 within 1..5 and 222 adds it.
TEST(CreatureInlineActions, WaitsNeverEndAndTheSettingStaysWithinOneToFive) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  for (uint16_t id : {6, 12})
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Dispatch(*c, Action(id)), 0) << id;
  struct Case {
    uint16_t id;
    int32_t before, number, after;
  } cases[] = {{221, 3, 9, 5}, {221, 3, -2, 1}, {221, 3, 4, 4}, {222, 3, -9, 1}, {222, 3, 1, 4}, {222, 4, 5, 5}};
  for (const Case& k : cases) {
    c->m_nScriptSetting = k.before;
    EXPECT_EQ(Dispatch(*c, Action(k.id, k.number)), 0xFFFF);
    EXPECT_EQ(c->m_nScriptSetting, k.after) << k.id << " " << k.before << " " << k.number;
  }
}

// 260: number 1 of 0 empties the purse, any other takes that much from the
// gold and its statistic, never below 0.
TEST(CreatureInlineActions, TakingGoldNeverGoesBelowZero) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  struct Case {
    int32_t number;
    uint32_t gold, left;
  } cases[] = {{500, 120, 0}, {50, 120, 70}, {0, 120, 0}, {120, 120, 0}};
  for (const Case& k : cases) {
    c->m_baseStats.SetU32(CCreatureFileHeader::kGold, k.gold);
    c->GetLiveStats().m_stat45 = k.gold;
    EXPECT_EQ(Dispatch(*c, Action(260, k.number)), 0xFFFF);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kGold), k.left) << k.number;
    EXPECT_EQ(c->GetLiveStats().m_stat45, k.left) << k.number;
  }
}

// 283 at reputation 9 lifts it to 10 and ends with the mark kept; 284 lifts
// it, stays current and clears its mark at the next update; at 10 both
// clear at once; 281 and 282 set theirs.
TEST(CreatureInlineActions, ClearingAClassMarkFirstLiftsALowReputation) {
  struct Case {
    uint16_t id;
    int32_t reputation;  // as stored: ten times what the player sees
    uint32_t bit;
    uint16_t first;
    bool setAfterFirst;
  } cases[] = {
      {283, 90, 0x200, 0xFFFF, true}, {284, 90, 0x400, 0, true},     {283, 100, 0x200, 0xFFFF, false},
      {284, 100, 0x400, 0xFFFF, false}, {281, 90, 0x200, 0xFFFF, true}, {282, 90, 0x400, 0xFFFF, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ActionsWorld w;
    AICreature* c = w.Make(50, 50);
    w.w->game.m_nReputation = k.reputation;
    const bool clears = k.id == 283 || k.id == 284;
    c->m_dwFlags = clears ? k.bit : 0;
    c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, c->m_dwFlags);
    EXPECT_EQ(Dispatch(*c, Action(k.id)), k.first);
    EXPECT_EQ(w.w->game.GetReputation(), (clears ? std::max(k.reputation, 100) : k.reputation) / 10);
    EXPECT_EQ((c->m_dwFlags & k.bit) != 0, k.setAfterFirst);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kFlags), c->m_dwFlags);
    if (k.first == 0) {
      c->m_nActionRunCount = 1;
      EXPECT_EQ(c->CGameSprite::DispatchAction(), 0xFFFF);
      EXPECT_EQ(c->m_dwFlags & k.bit, 0u);
    }
  }
}

// 280 destroys only droppable items without flag 0x1 that carry every bit
// of number 1; 223 every item but the fist. The destruction is a message
// per slot, which the creature's controller runs.
TEST(CreatureInlineActions, DestroyingItemsSparesFlag1ItemsAndTheFist) {
  struct Case {
    uint16_t id;
    int32_t bits;
    std::vector<int> gone;
  } cases[] = {{280, 0x8, {20}}, {280, 0, {20, 23}}, {223, 0, {20, 21, 22, 23}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ActionsWorld w;
    AttachBytes("U6DROP", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 12})"));
    AttachBytes("U6KEEP", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 13})"));
    AttachBytes("U6FIXED", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 8})"));
    AttachBytes("U6PLAIN", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
    AICreature* c = w.Make(50, 50);
    c->m_equipment[10] = std::make_unique<CItemInstance>(CResRef("U6DROP"), 0, 0, 0, 0, 0);
    c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("U6DROP"), 0, 0, 0, 0, 0);
    c->m_equipment[21] = std::make_unique<CItemInstance>(CResRef("U6KEEP"), 0, 0, 0, 0, 0);
    c->m_equipment[22] = std::make_unique<CItemInstance>(CResRef("U6FIXED"), 0, 0, 0, 0, 0);
    c->m_equipment[23] = std::make_unique<CItemInstance>(CResRef("U6PLAIN"), 0, 0, 0, 0, 0);
    EXPECT_EQ(Dispatch(*c, Action(k.id, k.bits)), 0xFFFF);
    w.w->queue.Flush();
    EXPECT_NE(c->m_equipment[10], nullptr);
    for (int slot = 20; slot <= 23; ++slot) {
      const bool gone = std::find(k.gone.begin(), k.gone.end(), slot) != k.gone.end();
      EXPECT_EQ(c->m_equipment[slot] == nullptr, gone) << slot;
    }
  }
}

// 175: the post-dialog table's file for the script name, "MULTIG" without a row.
TEST(CreatureInlineActions, ThePostDialogFileFallsBackToMultig) {
  ActionsWorld w;
  w.w->game.m_rules.Table(RuleTable::PDIALOG)
      .LoadText("2DA V1.0\n*\n POST_DIALOG_FILE 25POST_DIALOG_FILE\nVNROW VNPOST VNPOST25\n");
  AICreature* c = w.Make(50, 50);
  for (auto [script, dialog] : {std::pair{"vnrow", "VNPOST"}, std::pair{"vnnone", "MULTIG"}}) {
    std::memset(c->m_scriptName, 0, sizeof(c->m_scriptName));
    std::memcpy(c->m_scriptName, script, std::strlen(script));
    c->SetDialogResRef("OTHER");
    EXPECT_EQ(Dispatch(*c, Action(175)), 0xFFFF);
    EXPECT_EQ(c->m_dialogResRef, dialog) << script;
  }
}

// 336 makes a creature game-held unless it already is (a party member, a
// made character); 383 also releases an older creature of its name.
TEST(CreatureInlineActions, MakingACreatureGameHeldLeavesAHeldOneAlone) {
  ActionsWorld w;
  AICreature* held = w.Make(50, 50);
  AICreature* other = w.Make(90, 50);
  std::memcpy(held->m_scriptName, "VNHELD", 6);
  std::memcpy(other->m_scriptName, "VNOTHER", 7);
  held->m_bGlobal = 1;
  EXPECT_EQ(Dispatch(*held, Action(336)), 0xFFFF);
  EXPECT_EQ(w.w->game.m_keptCreatures.GetCount(), 0);
  EXPECT_EQ(Dispatch(*other, Action(336)), 0xFFFF);
  EXPECT_EQ(other->m_bGlobal, 1);
  EXPECT_EQ(w.w->game.m_keptCreatures.GetCount(), 1);
  const CGameVariable* named = w.w->game.m_removedCreatures.FindVariable("VNOTHER");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->m_intValue, other->m_id);
}

// 102..104 address opcode 23 to the target creature with number 1 (104
// negated) and parameter 2 of 1 only for 102; with no target the effect
// is dropped and the action still ends.
TEST(CreatureInlineActions, TheEffectActionsReachTheTargetOrNothing) {
  struct Case {
    uint16_t id;
    uint32_t param1, param2;
  } cases[] = {{102, 3, 1}, {103, 3, 0}, {104, uint32_t(-3), 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ActionsWorld w;
    AICreature* c = w.Make(50, 50);
    AICreature* t = w.Make(90, 50);
    CScriptAction a = Action(k.id, 3);
    a.m_target = CScriptObjectSpec::ANYONE;
    a.m_target.m_Instance = t->m_id;
    EXPECT_EQ(Dispatch(*c, a), 0xFFFF);
    auto added = Posted<CNetMessageAddEffect>(w);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->m_targetId, t->m_id);
    EXPECT_EQ(added[0]->m_callerId, c->m_id);
    ASSERT_NE(added[0]->m_pEffect, nullptr);
    EXPECT_EQ(added[0]->m_pEffect->m_opcode, 23u);
    EXPECT_EQ(uint32_t(added[0]->m_pEffect->m_param1), k.param1);
    EXPECT_EQ(uint32_t(added[0]->m_pEffect->m_param2), k.param2);
    w.w->queue.pending.clear();
    a.m_target = CScriptObjectSpec::NOONE;
    EXPECT_EQ(Dispatch(*c, a), 0xFFFF);
    EXPECT_TRUE(Posted<CNetMessageAddEffect>(w).empty());
  }
}

}  // namespace
}  // namespace vortan::testing
