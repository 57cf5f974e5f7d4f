// A creature's item use (actions 34 and 97): finding the item, the refusals, walking into range, turning, the use time and casting period, the release, the item's sequence and the charge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/CombatFixture.h"
#include "creature/CombatMessages.h"
#include "creature/CreatureMessages.h"
#include "effects/projectiles/Projectiles.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE, kYielding = 1;

struct UseWorld : CombatWorld {
  UseWorld() {
    ProjectileLaunches().clear();
    // Ability 0: range 2 cells, projectile 12. Ability 1: target kind 3
    // (no range limit) naming projectile 12. Ability 2: depletion 3 with
    // 5 charges.
    static const Bytes wand = GenerateRecord("itm", R"({"type": 35, "abilities": [
        {"type": 3, "target": 1, "range": 2, "projectile": 12, "effects": [{"opcode": 17, "target": 2}]},
        {"type": 3, "target": 3, "range": 1, "projectile": 12},
        {"type": 3, "target": 1, "range": 2, "projectile": 12, "max_charges": 5, "depletion": 3}]})");
    static const Bytes potion = GenerateRecord("itm", R"({"type": 9, "abilities": [
        {"type": 3, "target": 1, "range": 2, "projectile": 12, "max_charges": 5}]})");
    AttachBytes("U9WAND", 1005, wand);
    AttachBytes("U9POT", 1005, potion);
    user = Fighter(100, 100);
    target = Fighter(164, 100);  // 4 cells east: in reach of ability 0
  }
  ~UseWorld() { ProjectileLaunches().clear(); }
  static CItemInstance* Put(CGameSprite& c, int slot, const char* name, uint16_t uses = 5) {
    c.m_equipment[slot] = std::make_unique<CItemInstance>(CResRef(name), uses, uses, uses, 0, 1);
    return c.m_equipment[slot].get();
  }
  void Start(uint16_t id, const char* name, int32_t slot, int32_t ability, const char* second = "") {
    user->m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0);
    user->m_curAction.m_target.m_Instance = target->m_id;
    user->m_curAction.m_string1 = name;
    user->m_curAction.m_string2 = second;
    user->m_curAction.m_number1 = slot;
    user->m_curAction.m_number2 = ability;
    user->m_nActionRunCount = 0;
  }
  // One update of the action; a face-point message turns the user at once.
  uint16_t Step(bool atPoint = false) {
    queue.pending.clear();
    const uint16_t status = atPoint ? user->UseItemPointAction() : user->UseItemAction(target);
    if (status != kDone && status != kFailed) ++user->m_nActionRunCount;
    if (auto faced = Sent<CNetMessageSpriteFaceToward>(); !faced.empty())
      user->m_nDirection = user->GetDirectionTo(faced.back()->m_point);
    return status;
  }
  // Updates until the action ends (at most `most`): how many it took.
  int RunToEnd(uint16_t& status, int most = 60, bool atPoint = false) {
    int n = 0;
    for (status = 0; n < most && status != kDone && status != kFailed; ++n) status = Step(atPoint);
    return n;
  }
  template <typename M>
  std::vector<const M*> Sent() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<const M*>(m.get())) out.push_back(t);
    return out;
  }
  FightingCreature* user = nullptr;
  FightingCreature* target = nullptr;
};

TEST(ItemUseAction, APotionGoesAtOnceAndAnyOtherItemWaitsTheUseTime) {
  struct Case {
    const char* item;
    int updates;
  };
  for (const Case& k : {Case{"U9POT", 1}, Case{"U9WAND", 21}}) {
    UseWorld w;
    UseWorld::Put(*w.user, 18, k.item);
    w.user->m_nDirection = w.user->GetDirectionTo(w.target->m_pos);
    w.Start(34, k.item, -1, 0);
    uint16_t status = 0;
    EXPECT_EQ(w.RunToEnd(status), k.updates) << k.item;
    EXPECT_EQ(status, kDone);
    ASSERT_EQ(ProjectileLaunches().size(), 1u) << k.item;
    EXPECT_EQ(ProjectileLaunches()[0].type, 12);
    EXPECT_EQ(ProjectileLaunches()[0].targetId, w.target->m_id);
    EXPECT_EQ(w.user->m_equipment[18]->GetUsageCount(0), 4) << "one use spent";
  }
}

TEST(ItemUseAction, TheReachedPlaceKeepsOneCellMore) {
  UseWorld w;
  UseWorld::Put(*w.user, 18, "U9WAND");
  // Five cells east: beyond range 2 + 1 + the personal spaces (1), so the
  // user walks (no facing, no release).
  w.target->m_pos = CPoint(180, 100);
  w.Start(34, "U9WAND", -1, 0);
  EXPECT_NE(w.Step(), kDone);
  EXPECT_TRUE(w.Sent<CNetMessageSpriteFaceToward>().empty());
  EXPECT_EQ(w.user->m_bUsePositionReached, 0);
  // Four cells: in reach; it turns and reaches its place.
  w.target->m_pos = CPoint(164, 100);
  w.Step();
  w.Step();
  EXPECT_EQ(w.user->m_bUsePositionReached, 1);
  // The target steps one cell away: no walk, the use goes on; two cells
  // are too far again.
  w.target->m_pos = CPoint(180, 100);
  EXPECT_EQ(w.Step(), kYielding);
  EXPECT_FALSE(w.Sent<CNetMessageSpriteFaceToward>().empty());
  w.target->m_pos = CPoint(196, 100);
  w.Step();
  EXPECT_TRUE(w.Sent<CNetMessageSpriteFaceToward>().empty());
}

TEST(ItemUseAction, TargetKindThreeIsUsedFromAnywhereWithTheInstantProjectile) {
  UseWorld w;
  UseWorld::Put(*w.user, 18, "U9WAND");
  w.target->m_pos = CPoint(500, 400);
  w.Start(34, "U9WAND", -1, 1);
  uint16_t status = 0;
  w.RunToEnd(status);
  EXPECT_EQ(status, kDone);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 1);
  // At a point the ability's own projectile flies whatever its target kind.
  ProjectileLaunches().clear();
  w.Start(97, "U9WAND", -1, 1);
  w.user->m_curAction.m_point = CPoint(110, 100);
  w.user->m_nCastingCounter = -1;
  w.RunToEnd(status, 60, true);
  EXPECT_EQ(status, kDone);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].type, 12);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, -1);
}

TEST(ItemUseAction, TheSecondUseWaitsForTheCastingPeriodOfTheFirst) {
  UseWorld w;
  UseWorld::Put(*w.user, 18, "U9POT");
  w.Start(34, "U9POT", -1, 0);
  uint16_t status = 0;
  w.RunToEnd(status);
  ASSERT_EQ(status, kDone);
  ASSERT_NE(w.user->m_nCastingCounter, -1);
  w.Start(34, "U9POT", -1, 0);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(w.Step(), kYielding) << i;
  EXPECT_EQ(ProjectileLaunches().size(), 1u);
  w.user->m_nCastingCounter = -1;  // the period ran out
  EXPECT_EQ(w.Step(), kDone);
  EXPECT_EQ(ProjectileLaunches().size(), 2u);
}

TEST(ItemUseAction, FindingTheItemBySlotOrByName) {
  UseWorld w;
  UseWorld::Put(*w.user, 22, "U9POT");
  UseWorld::Put(*w.user, 19, "U9POT");
  UseWorld::Put(*w.user, 20, "U9WAND");
  struct Case {
    const char* name;
    int32_t slot, ability;
    const char* second;
    bool found;
  };
  const Case cases[] = {
      {"", 20, 0, "", true},         {"", 20, 0, "U9WAND", true}, {"", 20, 0, "U9POT", false},
      {"", 21, 0, "", false},        {"", -1, 0, "", false},      {"", 39, 0, "", false},
      {"", 1000, 0, "", false},      {"U9NONE", -1, 0, "", false}, {"U9WAND", -1, 5, "", false},
      {"u9pot", -1, 0, "", true},
  };
  for (const Case& k : cases) {
    w.Start(34, k.name, k.slot, k.ability, k.second);
    EXPECT_EQ(w.Step() == kFailed, !k.found) << k.name << " slot " << k.slot << " " << k.second;
  }
  // By name the lowest slot is used.
  w.user->m_nDirection = w.user->GetDirectionTo(w.target->m_pos);
  w.user->m_nCastingCounter = -1;
  w.Start(34, "U9POT", -1, 0);
  uint16_t status = 0;
  w.RunToEnd(status);
  EXPECT_EQ(status, kDone);
  EXPECT_EQ(w.user->m_equipment[19]->GetUsageCount(0), 4);
  EXPECT_EQ(w.user->m_equipment[22]->GetUsageCount(0), 5);
  // At a point, a slot outside the inventory fails too.
  w.Start(97, "", 39, 0);
  EXPECT_EQ(w.Step(true), kFailed);
}

TEST(ItemUseAction, AnExhaustedAbilityIsRefused) {
  UseWorld w;
  CItemInstance* wand = UseWorld::Put(*w.user, 18, "U9WAND");
  wand->SetUsageCount(2, 0);
  w.Start(34, "U9WAND", -1, 2);
  EXPECT_EQ(w.Step(), kFailed);
  w.Start(97, "U9WAND", -1, 2);
  EXPECT_EQ(w.Step(true), kFailed);
  EXPECT_TRUE(ProjectileLaunches().empty());
  // With a use left it goes.
  wand->SetUsageCount(2, 1);
  w.user->m_nCastingCounter = -1;
  w.Start(34, "U9WAND", -1, 2);
  uint16_t status = 0;
  w.RunToEnd(status);
  EXPECT_EQ(status, kDone);
}

TEST(ItemUseAction, TheItemsSequenceIsTheCodeOfItsCellsFirstCharacter) {
  UseWorld w;
  w.game.m_rules.Table(RuleTable::ITEMANIM).LoadText("2DA V1.0\n*\n SEQUENCE\nU9POT 2\nU9WAND *\n");
  for (const char* item : {"U9POT", "U9WAND"}) {
    UseWorld::Put(*w.user, 18, item);
    w.user->m_nCastingCounter = -1;
    w.Start(34, item, -1, 0);
    std::vector<uint8_t> sequences;
    uint16_t status = 0;
    for (int n = 0; n < 40 && status != kDone && status != kFailed; ++n) {
      status = w.Step();
      for (const auto* m : w.Sent<CNetMessageSpriteSequence>()) sequences.push_back(m->m_sequence);
    }
    EXPECT_EQ(status, kDone);
    EXPECT_EQ(sequences, std::string(item) == "U9POT" ? std::vector<uint8_t>{50} : std::vector<uint8_t>{}) << item;
  }
  w.game.m_rules.Table(RuleTable::ITEMANIM).Clear();
}

}  // namespace
}  // namespace vortan::testing
