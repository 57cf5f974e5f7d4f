// Generated kind-3 files detonating: the spell-protection target checks, the trap cone, the rectangle and spread methods, the hit budgets and the pulses.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureFile.h"
#include "effects/projectiles/ProjectileTestWorld.h"

namespace vortan::testing {
namespace {

const CPoint kAt(300, 300);

// The generated files: the PROs as resources, SPLPROT among the rule
// tables (before the game's rules are built from them).
bool AttachAreaFiles() {
  const TempDir& dir = GeneratedFixtureDir("area-projectile-files");
  AttachFolder(dir.path());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().extension().string() == ".PRO")
      RegisterResource(entry.path().stem().string().c_str(), 1021, ReadFile(entry.path()).value_or(Bytes{}));
  return true;
}

struct CheckWorld {
  CheckWorld() { w.b.area->m_pMessageQueue = &w.queue; }
  ~CheckWorld() { RemoveAreaProjectiles(*w.b.area); }
  // The file's projectile landed at kAt, aimed to the right.
  CProjectileArea* Land(const char* name) {
    std::optional<ProFileRecord> pro = LoadProjectileFile(CResRef(name));
    EXPECT_TRUE(pro.has_value()) << name;
    if (!pro) return nullptr;
    return LandAreaProjectile(*w.b.area, *pro, CResRef(name), kAt, CPoint(kAt.x + 100, kAt.y));
  }
  TestCreature* At(int32_t dx, int32_t dy, int16_t hp = 10, uint8_t ea = 128) {
    TestCreature* c = w.Make(kAt.x + dx, kAt.y + dy, ea);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
    w.b.area->SortObjectsByY();
    return c;
  }
  static std::set<int32_t> Hit() {
    std::set<int32_t> out;
    for (const ProjectileLaunch& l : ProjectileLaunches()) out.insert(l.targetId);
    return out;
  }
  RulesResources res;
  bool files = AttachAreaFiles();
  CreatureWorld w;
};

// Four creatures: hit points 10 or 30 (check 1: above 20), allegiance 128
// or 200 (check 2: equal to 200). Which of them each file's checks let
// through, in the order (10, 128), (30, 128), (10, 200), (30, 200).
TEST(AreaTargetChecks, SpellProtectionRowsChooseTheTargets) {
  struct Case {
    const char* file;
    bool affected[4];
  } cases[] = {
      {"A_CHECK", {true, true, true, false}},   // skipped only when both hold
      {"A_CHECKB", {true, false, false, false}},  // skipped when either holds
      {"A_CHECKI", {true, true, false, true}},  // check 1 inverted
      {"A_CHECK1", {true, false, true, false}},   // check 1 alone
      {"A_NOCHK", {true, true, true, true}},    // checks off
  };
  for (const Case& c : cases) {
    CheckWorld cw;
    TestCreature* creatures[4] = {cw.At(20, 0, 10, 128), cw.At(-20, 0, 30, 128), cw.At(0, 20, 10, 200),
                                  cw.At(0, -20, 30, 200)};
    CProjectileArea* p = cw.Land(c.file);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Detonate(0));
    const std::set<int32_t> hit = CheckWorld::Hit();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hit.count(creatures[i]->m_id) != 0, c.affected[i]) << c.file << " " << i;
  }
}

// The other generated methods read from their files.
TEST(AreaTargetChecks, GeneratedMethodsDetonateAsTheirFilesSay) {
  {
    // The 270-degree trap: nobody near, nothing; someone within its
    // trigger radius sets it off for all but what lies behind it.
    CheckWorld cw;
    TestCreature* behind = cw.At(-60, 0);
    CProjectileArea* p = cw.Land("A_TRAP270");
    EXPECT_FALSE(p->Detonate(0));
    EXPECT_TRUE(CheckWorld::Hit().empty());
    TestCreature* near = cw.At(10, 0);
    TestCreature* above = cw.At(0, -50);
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_EQ(CheckWorld::Hit(), (std::set<int32_t>{near->m_id, above->m_id}));
    EXPECT_FALSE(CheckWorld::Hit().count(behind->m_id));
  }
  {
    // The rectangle with nobody in it is not triggered; the spread fires
    // its three children at points and is.
    CheckWorld cw;
    EXPECT_FALSE(cw.Land("A_RECT")->Detonate(0));
    EXPECT_TRUE(ProjectileLaunches().empty());
    EXPECT_TRUE(cw.Land("A_SPREAD")->Detonate(0));
    ASSERT_EQ(ProjectileLaunches().size(), 3u);
    for (const ProjectileLaunch& l : ProjectileLaunches()) EXPECT_EQ(l.targetId, -1);
  }
  {
    // Budgets: by hit points (2 of them, at most 10 a creature) and by
    // levels (level 9 never).
    CheckWorld cw;
    TestCreature* small = cw.At(10, 0, 1);
    TestCreature* big = cw.At(-10, 0, 11);
    cw.Land("A_BUDHP")->Detonate(0);
    EXPECT_EQ(CheckWorld::Hit(), (std::set<int32_t>{small->m_id}));
    (void)big;
  }
  {
    CheckWorld cw;
    TestCreature* low = cw.At(10, 0);
    TestCreature* high = cw.At(-10, 0);
    for (TestCreature* t : {low, high}) t->m_liveTypeAI.m_Class = 2;
    low->GetLiveStats().m_nLevel1 = 1;
    high->GetLiveStats().m_nLevel1 = 9;
    cw.Land("A_BUDLVL")->Detonate(0);
    EXPECT_EQ(CheckWorld::Hit(), (std::set<int32_t>{low->m_id}));
  }
  {
    // Interval 10, one trigger, no test between pulses: the first update
    // pulses, strikes and uses the trigger up.
    CheckWorld cw;
    cw.At(10, 0);
    CProjectileArea* p = cw.Land("A_PULSE");
    const int32_t id = p->m_id;
    p->Update();
    EXPECT_EQ(ResolveObject(id), nullptr);
    EXPECT_EQ(ProjectileLaunches().size(), 1u);
  }
}

}  // namespace
}  // namespace vortan::testing
