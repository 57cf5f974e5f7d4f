// The release of a held item's ability at an object or a point: the projectile chosen, the effects stamped and handed out, the launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/CombatFixture.h"
#include "effects/projectiles/Projectiles.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct ItemUseWorld : CombatWorld {
  ItemUseWorld() {
    ProjectileLaunches().clear();
    // Ability 0: range 10, projectile 12, one effect of each hand-out kind
    // that matters (1 the user, 2 the projectile, 7 the target's group).
    // Ability 1: unlimited range naming projectile 12, no effects.
    // Ability 2: type 0 (no ability).
    // Lore 10: the item is not identified unless its instance says so.
    static const Bytes wand = GenerateRecord("itm", R"({"type": 35, "lore": 10, "abilities": [
        {"type": 3, "range": 10, "projectile": 12, "effects": [
            {"opcode": 17, "target": 1}, {"opcode": 18, "target": 2}, {"opcode": 19, "target": 7}]},
        {"type": 3, "range": 65535, "projectile": 12},
        {"type": 0, "range": 10, "projectile": 12, "effects": [{"opcode": 17, "target": 2}]}]})");
    AttachBytes("U8WAND", 1005, wand);
    user = Fighter(100, 100);
    target = Fighter(150, 100);
    // The group hand-out reaches the objects of the area's lists through
    // the game's queue.
    b.area->SortObjectsByY();
    services.queue = &queue;
    SetGameServicesForTest(&services);
  }
  ~ItemUseWorld() {
    SetGameServicesForTest(nullptr);
    ProjectileLaunches().clear();
  }
  GameServices services;
  template <typename M>
  std::vector<const M*> Queued() const {
    std::vector<const M*> out;
    for (const auto& m : queue.pending)
      if (auto* t = dynamic_cast<const M*>(m.get())) out.push_back(t);
    return out;
  }
  CItemInstance Wand(bool identified) const { return CItemInstance(CResRef("U8WAND"), 1, 1, 1, 0, identified ? 1 : 0); }
  FightingCreature* user = nullptr;
  FightingCreature* target = nullptr;
};

TEST(ItemUseRelease, TheAbilitysProjectileCarriesItsEffectsMarkedByTheIdentifiedBit) {
  for (const bool identified : {true, false}) {
    ItemUseWorld w;
    CItemInstance wand = w.Wand(identified);
    ASSERT_EQ(w.user->UseItemOnObject(wand, 0, w.target), kDone);
    ASSERT_EQ(ProjectileLaunches().size(), 1u);
    const ProjectileLaunch& l = ProjectileLaunches()[0];
    EXPECT_EQ(l.type, 12);
    EXPECT_EQ(l.sourceId, w.user->m_id);
    EXPECT_EQ(l.targetId, w.target->m_id);
    ASSERT_EQ(l.opcodes, std::vector<uint32_t>{18}) << identified;
    EXPECT_EQ((l.flags[0] & 0x80000000u) != 0, identified);
    // Type 1 goes to the user marked 0x2; type 7 to the target's group.
    bool toUser = false, toGroup = false;
    for (const CombatWorld::Sent& s : w.SentEffects()) {
      EXPECT_EQ((s.flags & 0x80000000u) != 0, identified) << s.opcode;
      if (s.opcode == 17) toUser = s.target == w.user->m_id && (s.flags & 0x2) != 0;
      if (s.opcode == 19) toGroup = toGroup || (s.flags & 0x4) != 0;
    }
    EXPECT_TRUE(toUser);
    EXPECT_TRUE(toGroup);

    const auto created = w.Queued<CNetMessageCreateProjectile>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->m_nType, 12);
    EXPECT_EQ(created[0]->m_projectileTarget, w.target->m_id);
    EXPECT_EQ(created[0]->m_x, 150u);
  }
}

TEST(ItemUseRelease, AtAPointTheTargetsGroupReachesNobody) {
  ItemUseWorld w;
  CItemInstance wand = w.Wand(true);
  ASSERT_EQ(w.user->UseItemAtPoint(wand, 0, CPoint(300, 200)), kDone);
  ASSERT_EQ(ProjectileLaunches().size(), 1u);
  EXPECT_EQ(ProjectileLaunches()[0].targetId, -1);
  EXPECT_EQ(ProjectileLaunches()[0].opcodes, std::vector<uint32_t>{18});
  for (const CombatWorld::Sent& s : w.SentEffects()) EXPECT_NE(s.opcode, 19u);
  const auto created = w.Queued<CNetMessageCreateProjectile>();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->m_projectileTarget, -1);
  EXPECT_EQ(created[0]->m_x, 300u);
  EXPECT_EQ(created[0]->m_y, 200u);
}

TEST(ItemUseRelease, UnlimitedRangeLaunchesTheInstantKindEvenWithoutEffects) {
  ItemUseWorld w;
  CItemInstance wand = w.Wand(true);
  for (const bool atPoint : {false, true}) {
    ProjectileLaunches().clear();
    w.queue.pending.clear();
    EXPECT_EQ(atPoint ? w.user->UseItemAtPoint(wand, 1, CPoint(10, 10)) : w.user->UseItemOnObject(wand, 1, w.target),
              kDone);
    ASSERT_EQ(ProjectileLaunches().size(), 1u) << atPoint;
    EXPECT_EQ(ProjectileLaunches()[0].type, 1);
    EXPECT_EQ(ProjectileLaunches()[0].effectCount, 0u);
    EXPECT_EQ(w.Queued<CNetMessageCreateProjectile>().size(), 1u);
  }
}

TEST(ItemUseRelease, NoTargetOrNoAbilityFails) {
  ItemUseWorld w;
  CItemInstance wand = w.Wand(true);
  EXPECT_EQ(w.user->UseItemOnObject(wand, 0, nullptr), kFailed);
  for (const int32_t ability : {2, 3, -1}) {
    EXPECT_EQ(w.user->UseItemOnObject(wand, ability, w.target), kFailed) << ability;
    EXPECT_EQ(w.user->UseItemAtPoint(wand, ability, CPoint(10, 10)), kFailed) << ability;
  }
  EXPECT_TRUE(ProjectileLaunches().empty());
  EXPECT_TRUE(w.queue.pending.empty());
}

}  // namespace
}  // namespace vortan::testing
