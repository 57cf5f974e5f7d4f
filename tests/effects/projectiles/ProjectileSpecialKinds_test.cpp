// The kinds with ticks of their own: the beam and the ray re-aimed from the caster, the bouncing bolt, the chain's hops and the falling projectile.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/projectiles/ProjectileTestWorld.h"
#include "game/TimerWorld.h"

namespace vortan::testing {
namespace {

// The effects posted since `from`: target, opcode and delivery role.
struct Sent {
  int32_t target;
  uint32_t opcode, role, flags;
  int32_t caller;
};
std::vector<Sent> SentSince(const VisualWorld& vw, size_t from) {
  std::vector<Sent> out;
  for (size_t i = from; i < vw.w.queue.pending.size(); ++i)
    if (auto* a = dynamic_cast<CNetMessageAddEffect*>(vw.w.queue.pending[i].get()); a && a->m_pEffect)
      out.push_back({a->m_targetId, a->m_pEffect->m_opcode, a->m_pEffect->m_deliveryRole, a->m_pEffect->m_flags,
                     a->m_callerId});
  return out;
}

// The creature launches from its feet while the guard lives.
struct FromFeet {
  explicit FromFeet(TestCreature* c) : c(c) { c->m_pAnimation = nullptr; }
  ~FromFeet() { c->m_pAnimation = c->anim; }
  TestCreature* c;
};

CActiveEffect* Effect(uint16_t opcode, uint32_t targetType) {
  CActiveEffect* e = NewEffect(opcode);
  e->m_target = targetType;
  return e;
}

// A ray from the source at the target, 100 pixels east, placed and aimed
// as its launch leaves it.
CProjectileRay* PlaceRay(VisualWorld& vw) {
  auto* ray = new CProjectileRay(ProFileRecord{});
  ray->m_nSpeed = 10;
  vw.Place(ray, vw.source->m_pos);
  ray->m_firstTarget = vw.target->m_id;
  ray->m_targetPoint = vw.target->m_pos;
  ray->ClearEffects();
  ray->AddEffect(Effect(12, 2));
  ray->AddEffect(Effect(17, 9));
  return ray;
}

// The ray's first target is struck with role 1 on ticks 1, 61, 121 (the
// hit list forgets every 60 ticks); a creature standing in the beam is
// struck by the sweep (role 2) once per 60 ticks, though the sweep runs on
// ticks 1, 4, 7, ...; the source, standing on the beam's start, never is;
// target-type-9 effects reach the first target itself, nobody else.
TEST(RayAndBeam, TheRayStrikesItsTargetAndWhatItsBeamCrosses) {
  VisualWorld vw;
  FromFeet feet(vw.source);
  CProjectileRay* ray = PlaceRay(vw);
  ray->m_lifetime = 200;
  TestCreature* between = vw.w.Make(150, 100);
  vw.w.b.area->SortObjectsByY();
  std::map<int32_t, std::vector<int>> struck;  // object -> ticks
  std::map<int32_t, std::vector<uint32_t>> roles, opcodes;
  for (int tick = 1; tick <= 130; ++tick) {
    const size_t before = vw.w.queue.pending.size();
    ray->Update();
    for (const Sent& s : SentSince(vw, before)) {
      if (struck[s.target].empty() || struck[s.target].back() != tick) struck[s.target].push_back(tick);
      roles[s.target].push_back(s.role);
      opcodes[s.target].push_back(s.opcode);
      EXPECT_EQ(s.caller, vw.source->m_id);
    }
  }
  EXPECT_EQ(struck[vw.target->m_id], (std::vector<int>{1, 61, 121}));
  EXPECT_EQ(struck[between->m_id], (std::vector<int>{1, 61, 121}));
  EXPECT_TRUE(struck[vw.source->m_id].empty());
  EXPECT_EQ(roles[vw.target->m_id], (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(opcodes[vw.target->m_id], (std::vector<uint32_t>{12, 17, 12, 17, 12, 17}));
  EXPECT_EQ(roles[between->m_id], (std::vector<uint32_t>{2, 2, 2}));
  EXPECT_EQ(opcodes[between->m_id], (std::vector<uint32_t>{12, 12, 12}));

  // A creature that steps into the beam on tick 131 is met by the sweep of
  // tick 133 (133 mod 3 = 1), not before.
  TestCreature* late = vw.w.Make(170, 100, 128, false);
  late->AddToArea(vw.w.b.area.get(), CPoint(170, 100), 0, 0);
  vw.w.b.area->SortObjectsByY();
  std::vector<int> lateTicks;
  for (int tick = 131; tick <= 135; ++tick) {
    const size_t before = vw.w.queue.pending.size();
    ray->Update();
    for (const Sent& s : SentSince(vw, before))
      if (s.target == late->m_id) lateTicks.push_back(tick);
  }
  EXPECT_EQ(lateTicks, (std::vector<int>{133}));
}

// The hit list holds 64 objects: with 70 in the beam, one sweep strikes
// the first target and 63 more; after the list is emptied the rest come.
TEST(RayAndBeam, AFullHitListStopsFurtherHits) {
  VisualWorld vw;
  FromFeet feet(vw.source);
  vw.target->m_pos = CPoint(600, 100);
  CProjectileRay* ray = PlaceRay(vw);
  ray->m_targetPoint = vw.target->m_pos;
  ray->m_lifetime = 100;
  for (int i = 0; i < 70; ++i) vw.w.Make(110 + i * 7, 100);
  vw.w.b.area->SortObjectsByY();
  auto distinct = [&](size_t from) {
    std::set<int32_t> ids;
    for (const Sent& s : SentSince(vw, from)) ids.insert(s.target);
    return ids.size();
  };
  ray->Update();
  EXPECT_EQ(distinct(0), 64u);
  EXPECT_EQ(ray->m_hitCount, 64);
  const size_t afterFirst = vw.w.queue.pending.size();
  for (int tick = 2; tick <= 60; ++tick) ray->Update();
  EXPECT_EQ(vw.w.queue.pending.size(), afterFirst) << "nothing while the list is full";
  ray->Update();  // tick 61: emptied, struck again from the first target on
  EXPECT_EQ(distinct(afterFirst), 64u);
}

// The beam lives 30 updates and leaves on the 31st; it re-aims from the
// caster each tick (a lost source freezes it, a lost target removes it),
// and a target on the start point makes it leave on its next update. A
// line longer than 255 speed steps is cut into 255 longer segments.
TEST(RayAndBeam, TheBeamFollowsItsEnds) {
  {
    VisualWorld vw;
    FromFeet feet(vw.source);
    auto* beam = vw.Place(new CProjectileBeam(CResRef("F5CELL")), CPoint(0, 0));
    beam->m_nSpeed = 10;
    beam->Update();
    EXPECT_EQ(beam->m_pos, vw.source->m_pos);
    EXPECT_EQ(beam->m_segmentCount, 10);
    EXPECT_EQ(beam->m_stepX, 1024 * 100 / 10);
    EXPECT_EQ(vw.source->m_nDesiredFacing, 12) << "the caster turns toward the target";
    beam->m_nSpeed = 1;
    vw.target->m_pos = CPoint(500, 100);
    beam->Update();
    EXPECT_EQ(beam->m_segmentCount, 255);
    EXPECT_EQ(beam->m_stepX, 400 * 1024 / 255);
    EXPECT_EQ(VisualWorld::UpdatesUntilGone(beam, 40), 29);
  }
  {
    VisualWorld vw;
    FromFeet feet(vw.source);
    auto* beam = vw.Place(new CProjectileBeam(CResRef("F5CELL")), CPoint(0, 0));
    beam->m_nSpeed = 10;
    vw.target->m_pos = vw.source->m_pos;
    EXPECT_EQ(VisualWorld::UpdatesUntilGone(beam, 5), 2);
  }
  {
    VisualWorld vw;
    auto* beam = vw.Place(new CProjectileBeam(CResRef("F5CELL")), CPoint(7, 7));
    vw.source->RemoveFromArea();
    CObjectRegistry::Remove(vw.source->m_id);
    beam->Update();
    EXPECT_EQ(beam->m_pos, CPoint(7, 7));
    EXPECT_EQ(beam->m_countdown, 29);
    int32_t id = -1;
    CObjectRegistry::Add(id, vw.source);
    vw.source->m_id = id;
    vw.target->RemoveFromArea();
    EXPECT_EQ(VisualWorld::UpdatesUntilGone(beam, 5), 1);
  }
}

// Walls at x = 48 and x = 320 (whole columns); the bolt leaves the source
// at (100, 100) eastward at 40 pixels a tick.
struct BoltRun {
  int ticks;   // the update that ended it
  int rebounds;
};
BoltRun RunBolt(int32_t bounces, bool walls) {
  VisualWorld vw;
  if (walls)
    for (int32_t y = 0; y < 480; y += 12) vw.w.b.SetTerrainAt(48, y, 0), vw.w.b.SetTerrainAt(320, y, 0);
  FromFeet feet(vw.source);
  auto* launcher = new CProjectileBoltLauncher(CResRef("F5CELL"));
  launcher->m_bounceCount = bounces;
  launcher->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, 600, 100, 0, 0);
  CProjectileBouncingBolt* bolt = nullptr;
  for (int k = 0; k < CGameArea::kLayers && bolt == nullptr; ++k)
    for (CObjectIdList* list : {&vw.w.b.area->m_layers[k], &vw.w.b.area->m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr && bolt == nullptr;)
        bolt = dynamic_cast<CProjectileBouncingBolt*>(ResolveObject(list->GetNext(p)));
  EXPECT_NE(bolt, nullptr);
  if (bolt == nullptr) return {0, 0};
  EXPECT_EQ(bolt->m_bounceCount, bounces);
  EXPECT_EQ(bolt->m_nTargetId, -1);
  const int32_t id = bolt->m_id;
  BoltRun run{0, 0};
  for (int tick = 1; tick <= 100; ++tick) {
    const int32_t before = bolt->m_stepX;
    bolt->Update();
    if (ResolveObject(id) == nullptr) {
      run.ticks = tick;
      break;
    }
    if ((bolt->m_stepX > 0) != (before > 0)) ++run.rebounds;
  }
  return run;
}

TEST(BouncingBolt, BouncesRunOutAtWalls) {
  // 300 -> 340 crosses the wall on tick 6; rebounded to 260, the bolt
  // crosses the other wall going from 60 to 20 on tick 12.
  EXPECT_EQ(RunBolt(1, true).ticks, 6);
  const BoltRun twice = RunBolt(2, true);
  EXPECT_EQ(twice.rebounds, 1);
  EXPECT_EQ(twice.ticks, 12);
  const BoltRun forever = RunBolt(-1, true);
  EXPECT_GT(forever.rebounds, 5);
  EXPECT_EQ(forever.ticks, 61) << "60 updates of life";
  EXPECT_EQ(RunBolt(0, false).ticks, 14) << "out of the area's 640 pixels";
}

// The launcher sends target-type-9 effects to the source at once, hands
// the rest to the bolt and is gone; the bolt strikes a creature beside its
// line only on even ticks of the world timer, each time with the type-9
// effects to the source for that first object.
TEST(BouncingBolt, TheLauncherArmsTheBoltWhichStrikesOnEvenTicks) {
  VisualWorld vw;
  FromFeet feet(vw.source);
  vw.target->m_pos = CPoint(230, 110);
  vw.w.b.area->SortObjectsByY();
  auto* launcher = new CProjectileBoltLauncher(CResRef("F5CELL"));
  launcher->m_bounceCount = -1;
  launcher->AddEffect(Effect(12, 2));
  launcher->AddEffect(Effect(17, 9));
  const int32_t before = CObjectRegistry::Count();
  launcher->Fire(vw.w.b.area.get(), vw.source->m_id, -1, 600, 100, 0, 0);
  EXPECT_EQ(CObjectRegistry::Count(), before + 1) << "the bolt alone";
  std::vector<Sent> sent = SentSince(vw, 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, vw.source->m_id);
  EXPECT_EQ(sent[0].opcode, 17u);
  auto* bolt = vw.Place(new CProjectileBouncingBolt(), CPoint(0, 0));
  bolt->RemoveFromArea();
  bolt->ClearEffects();
  bolt->AddEffect(Effect(12, 2));
  bolt->AddEffect(Effect(17, 9));
  bolt->AddToArea(vw.w.b.area.get(), CPoint(220, 100), 0, 0);
  bolt->m_fixedX = 220 * 1024, bolt->m_fixedY = 100 * 4096 / 3;
  bolt->m_stepX = 1024, bolt->m_stepY = 0;
  vw.w.b.area->SortObjectsByY();
  std::vector<uint32_t> struck, toSource;
  for (uint32_t t = 10; t < 14; ++t) {
    GetWorldTimer().m_gameTime = t;
    const size_t from = vw.w.queue.pending.size();
    bolt->Update();
    for (const Sent& s : SentSince(vw, from)) {
      if (s.target == vw.target->m_id && s.opcode == 12) struck.push_back(t);
      else if (s.target == vw.source->m_id && s.opcode == 17) toSource.push_back(t);
      else ADD_FAILURE() << s.target << " " << s.opcode;
    }
  }
  EXPECT_EQ(struck, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(toSource, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(bolt->m_lifetime, 56);
  GetWorldTimer().m_gameTime = 0;
}

// A chain of instant hops: each hop's arrival arms it, it waits 90 ticks
// and fires the next hop on the following one at the creature nearest the
// last target; with the source-stays flag every hop leaves the caster,
// without it each leaves the previous target. With no hops left (or nobody
// near) it tells its parent and leaves, its unfired next hop with it.
TEST(Chain, HopsFromTargetToTargetAfterTheDelay) {
  for (int32_t stays : {1, 0}) {
    VisualWorld vw;
    TestCreature* third = vw.w.Make(260, 100, 200);
    vw.w.Make(320, 100, 200);
    vw.w.b.area->SortObjectsByY();
    auto* chain = new CProjectileChain(0, CResRef("F5CELL"), 3, 90);
    chain->m_bSourceStays = stays;
    CScriptObjectSpec enemies = CScriptObjectSpec::ANYONE;
    enemies.m_EnemyAlly = 200;
    chain->SetTargetSpec(enemies);
    chain->AddEffect(Effect(12, 2));
    chain->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, vw.target->m_pos, 0, 0);
    vw.placed.insert(chain->m_id);
    const int32_t id = chain->m_id;
    ASSERT_EQ(ProjectileLaunches().size(), 2u);
    EXPECT_EQ(ProjectileLaunches()[1].targetId, vw.target->m_id);
    EXPECT_EQ(chain->m_bArmed, 1) << "the instant hop arrived";
    EXPECT_EQ(chain->m_hops, 2);
    for (int tick = 1; tick <= 90; ++tick) chain->Update();
    EXPECT_EQ(ProjectileLaunches().size(), 2u) << "still waiting";
    chain->Update();
    ASSERT_EQ(ProjectileLaunches().size(), 3u);
    EXPECT_EQ(ProjectileLaunches()[2].targetId, third->m_id);
    EXPECT_EQ(ProjectileLaunches()[2].sourceId, stays ? vw.source->m_id : vw.target->m_id);
    EXPECT_EQ(ProjectileLaunches()[2].effectCount, 1u);
    EXPECT_EQ(vw.DeliveredTo(third->m_id), 1);
    // A hop in flight holds the delay.
    chain->m_bArmed = 0;
    for (int tick = 1; tick <= 200; ++tick) chain->Update();
    EXPECT_EQ(chain->m_delayLeft, 90);
    chain->OnChildImpact();
    for (int tick = 1; tick <= 91; ++tick) chain->Update();
    ASSERT_EQ(ProjectileLaunches().size(), 4u);
    EXPECT_EQ(chain->m_hops, 0);
    // Out of hops: the parent hears of it and the chain leaves.
    auto* parent = vw.Place(new CProjectileChain(0, CResRef("F5CELL"), 0, 0), CPoint(0, 0));
    chain->m_nParentId = parent->m_id;
    for (int tick = 1; tick <= 91; ++tick) chain->Update();
    EXPECT_EQ(ResolveObject(id), nullptr);
    EXPECT_EQ(parent->m_bArmed, 1);
  }
  {
    // A lost current target removes the chain at once, unheard by its parent.
    VisualWorld vw;
    auto* chain = new CProjectileChain(0, CResRef("F5CELL"), 3, 0);
    chain->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, vw.target->m_pos, 0, 0);
    const int32_t id = chain->m_id;
    vw.target->RemoveFromArea();
    chain->Update();
    EXPECT_EQ(ResolveObject(id), nullptr);
  }
}

// Sideways factor 10 at speed 40, 400 pixels up: it starts 100 pixels to
// the side and meets its target exactly at the ground; there it bursts into
// an instant child per creature near (copies marked 0x4, no target-type-9
// ones) and then delivers its own effects to its target.
TEST(Falling, StartsAsideAndBurstsOnTheGround) {
  VisualWorld vw;
  vw.w.b.area->m_ownViewport.m_rect = CRect(0, 0, 640, 400);
  TestCreature* near = vw.w.Make(215, 100);
  vw.w.b.area->SortObjectsByY();
  auto* falling = new CProjectileFalling(CResRef("F5CELL"));
  falling->m_nSpeed = 40;
  falling->m_bSideways = 1;
  falling->m_bBurst = 1;
  falling->m_burstRadius = 30;
  falling->AddEffect(Effect(12, 2));
  falling->AddEffect(Effect(17, 9));
  falling->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, 0, 0, 0, 0);
  vw.placed.insert(falling->m_id);
  EXPECT_EQ(falling->m_pos, CPoint(100, 100));
  EXPECT_EQ(falling->m_posZ, 400);
  const int32_t id = falling->m_id;
  int tick = 0;
  for (; tick < 20 && ResolveObject(id) != nullptr; ++tick) {
    falling->Update();
    if (ResolveObject(id) != nullptr && falling->m_posZ <= 40) {
      EXPECT_EQ(falling->m_pos.x, 200 - 10);
    }
  }
  EXPECT_EQ(tick, 10);
  std::map<int32_t, std::vector<uint32_t>> byTarget;
  for (const Sent& s : SentSince(vw, 0)) {
    byTarget[s.target].push_back(s.opcode);
    if (s.target == near->m_id) {
      EXPECT_EQ(s.flags & 0x4, 0x4u);
    }
  }
  EXPECT_EQ(byTarget[near->m_id], (std::vector<uint32_t>{12}));
  EXPECT_EQ(byTarget[vw.target->m_id], (std::vector<uint32_t>{12, 12})) << "its burst child and its own delivery";
  EXPECT_EQ(byTarget[vw.source->m_id], (std::vector<uint32_t>{17}));
  EXPECT_EQ(byTarget.size(), 3u) << "nothing for the falling projectile itself as its children's source";

  // A lost target ends the fall with no burst and no delivery.
  auto* lost = new CProjectileFalling(CResRef("F5CELL"));
  lost->m_nSpeed = 40;
  lost->m_bBurst = 1;
  lost->m_burstRadius = 30;
  lost->AddEffect(Effect(12, 2));
  lost->Fire(vw.w.b.area.get(), vw.source->m_id, near->m_id, 0, 0, 0, 0);
  const size_t before = vw.w.queue.pending.size();
  near->RemoveFromArea();
  EXPECT_EQ(VisualWorld::UpdatesUntilGone(lost, 20), 1);
  EXPECT_EQ(vw.w.queue.pending.size(), before);
}

}  // namespace
}  // namespace vortan::testing
