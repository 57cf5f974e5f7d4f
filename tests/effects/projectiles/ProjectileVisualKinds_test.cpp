// The kinds that show an animation instead of flying, tick by tick: cones losing their target, the target loop's countdown, the play-once and sequenced hits.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "effects/projectiles/ProjectileTestWorld.h"

namespace vortan::testing {
namespace {

TEST(VisualKinds, ConesAndTheirLostTarget) {
  // The target leaves on tick 10: the cone goes with it at once (and its
  // effects with it); the cone visual plays out its 30 ticks.
  struct Case {
    bool visual;
    int gone;
  } cases[] = {{false, 10}, {true, 30}};
  for (const Case& c : cases) {
    VisualWorld vw;
    CProjectileCone* p = c.visual ? new CProjectileConeVisual(CResRef("F5CELL")) : new CProjectileCone(CResRef("F5CELL"));
    vw.Place(p, vw.source->m_pos);
    const int32_t id = p->m_id;
    int gone = 0;
    for (int tick = 1; tick <= 60 && gone == 0; ++tick) {
      if (tick == 10) vw.target->RemoveFromArea();
      p->Update();
      if (ResolveObject(id) == nullptr) {
        gone = tick;
      } else if (tick == 1) {
        EXPECT_EQ(p->m_direction, 12) << "facing the target";
      }
    }
    EXPECT_EQ(gone, c.gone) << c.visual;
    EXPECT_EQ(vw.Delivered(), 0);
    vw.target->AddToArea(vw.w.b.area.get(), CPoint(200, 100), 0, 0);
  }
  {
    // With the target kept, a cone lasts its 55 ticks and the caster turns
    // toward it.
    VisualWorld vw;
    auto* p = vw.Place(new CProjectileCone(CResRef("F5CELL")), vw.source->m_pos);
    vw.source->m_nDesiredFacing = 0;
    p->Update();
    EXPECT_EQ(vw.source->m_nDesiredFacing, 12);
    EXPECT_EQ(VisualWorld::UpdatesUntilGone(p, 100), 54);
  }
}

TEST(VisualKinds, TargetLoopCountsDownOnTheTarget) {
  VisualWorld vw;
  auto* p = vw.Place(new CProjectileTargetLoop(CResRef("F5CELL"), CResRef(), 0xFF, 0, 30), vw.target->m_pos);
  const int32_t id = p->m_id;
  for (int tick = 1; tick <= 29; ++tick) p->Update();
  ASSERT_NE(ResolveObject(id), nullptr);
  EXPECT_EQ(p->m_pos, CPoint(200, 113));
  p->Update();
  EXPECT_EQ(ResolveObject(id), nullptr);
  EXPECT_EQ(vw.Delivered(), 0);
  // A lost target ends it on the next tick.
  auto* q = vw.Place(new CProjectileTargetLoop(CResRef("F5CELL"), CResRef(), 0xFF, 0, 30), vw.target->m_pos);
  vw.target->RemoveFromArea();
  EXPECT_EQ(VisualWorld::UpdatesUntilGone(q, 5), 1);
}

TEST(VisualKinds, PlayOnceAndSequencedHitAtTheEnd) {
  {
    // One frame: the hit comes with the first update and delivers.
    VisualWorld vw;
    auto* p = vw.Place(new CProjectilePlayOnce(CResRef("TALLCELL"), CResRef(), CResRef(), 0, 0), vw.target->m_pos);
    EXPECT_EQ(VisualWorld::UpdatesUntilGone(p, 5), 1);
    EXPECT_EQ(vw.Delivered(), 1);
  }
  {
    // PJSEQ2 (2 frames) forward, PJSEQ1 (3 frames) four times, PJSEQ2
    // backwards: 13 updates, the effects only with the last.
    VisualWorld vw;
    auto* p = vw.Place(new CProjectileSequenced(CResRef("PJSEQ"), CResRef()), vw.target->m_pos);
    const int32_t id = p->m_id;
    std::string states;
    for (int tick = 1; tick <= 12; ++tick) {
      p->Update();
      states += char('0' + p->m_state);
    }
    EXPECT_EQ(states, "011122334455");
    EXPECT_EQ(vw.Delivered(), 0);
    p->Update();
    EXPECT_EQ(ResolveObject(id), nullptr);
    EXPECT_EQ(vw.Delivered(), 1);
  }
}

// The deliver-then-place launches: the effects go at once, then the visual
// stands where it struck (a point, or the target's place).
TEST(VisualKinds, LaunchesDeliverFirstThenPlace) {
  struct Case {
    const char* kind;
    bool pointTarget;
    CPoint at;
  } cases[] = {{"loop", false, CPoint(200, 113)}, {"once", false, CPoint(200, 101)},
               {"once", true, CPoint(50, 61)},    {"sequenced", false, CPoint(200, 99)},
               {"sequenced", true, CPoint(50, 60)}};
  for (const Case& c : cases) {
    VisualWorld vw;
    const std::string kind = c.kind;
    CProjectileBase* p = kind == "loop" ? static_cast<CProjectileBase*>(new CProjectileTargetLoop(
                                              CResRef("F5CELL"), CResRef(), 0xFF, 0, 30))
                         : kind == "once" ? new CProjectilePlayOnce(CResRef("F5CELL"), CResRef(), CResRef(), 0, 0)
                                          : static_cast<CProjectileBase*>(new CProjectileSequenced(CResRef("PJSEQ"), CResRef()));
    p->AddEffect(NewEffect(12));
    p->Fire(vw.w.b.area.get(), vw.source->m_id, c.pointTarget ? -1 : vw.target->m_id, 50, 60, 0, 0);
    ASSERT_NE(p->m_id, -1) << c.kind;
    vw.placed.insert(p->m_id);
    EXPECT_EQ(p->m_pArea, vw.w.b.area.get()) << c.kind;
    EXPECT_EQ(p->m_pos, c.at) << c.kind << " " << c.pointTarget;
    EXPECT_EQ(vw.Delivered(), c.pointTarget ? 0 : 1) << c.kind;
    EXPECT_TRUE(p->m_effects.IsEmpty() || c.pointTarget);
  }
  {
    // A target loop whose target is gone never shows: it leaves at once.
    VisualWorld vw;
    auto* p = new CProjectileTargetLoop(CResRef("F5CELL"), CResRef(), 0xFF, 0, 30);
    const int32_t gone = vw.target->m_id;
    vw.target->RemoveFromArea();
    CObjectRegistry::Remove(gone);
    const int32_t before = CObjectRegistry::Count();
    p->Fire(vw.w.b.area.get(), vw.source->m_id, gone, 50, 60, 0, 0);
    EXPECT_EQ(CObjectRegistry::Count(), before);
    int32_t id = -1;
    CObjectRegistry::Add(id, vw.target);
    vw.target->m_id = id;
  }
}

// The cone's triangle: n rows of 32 pixels toward the target point. At 64
// pixels (n = 2) a creature beside the line is struck; at 31 (n = 0) the
// triangle is the caster's point and only the target takes the effects.
TEST(ConeLaunches, TheTriangleGrowsWithTheDistance) {
  struct Case {
    int32_t distance;
    int inside;
  } cases[] = {{64, 1}, {31, 0}};
  for (const Case& c : cases) {
    VisualWorld vw;
    vw.source->m_pAnimation = nullptr;  // launched from its feet
    vw.target->m_pos = CPoint(100 + c.distance, 100);
    TestCreature* beside = vw.w.Make(250, 160);
    vw.w.b.area->SortObjectsByY();
    auto* cone = new CProjectileCone(CResRef("F5CELL"));
    cone->m_coneFactors[0] = 45, cone->m_coneFactors[1] = 70;
    cone->AddEffect(NewEffect(12));
    cone->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, vw.target->m_pos, 0, 0);
    EXPECT_EQ(vw.DeliveredTo(beside->m_id), c.inside) << c.distance;
    EXPECT_GE(vw.DeliveredTo(vw.target->m_id), 1) << c.distance;
    EXPECT_EQ(vw.DeliveredTo(vw.source->m_id), 0);
    vw.source->m_pAnimation = vw.source->anim;
  }
}

// A static cone three rows long lays 2 + 3 + 4 flames and strikes its own
// source too when it stands inside, with marked copies.
TEST(ConeLaunches, TheStaticConeLaysItsFlames) {
  VisualWorld vw;
  vw.source->m_pAnimation = nullptr;
  auto* cone = new CProjectileConeStatic(CResRef("F5CELL"));
  cone->m_coneFactors[0] = 23, cone->m_coneFactors[1] = 50;
  cone->AddEffect(NewEffect(12));
  // From (110, 100), 10 pixels toward the aim: 100 pixels to it, n = 3.
  cone->Fire(vw.w.b.area.get(), vw.source->m_id, -1, 210, 100, 0, 0);
  EXPECT_EQ(vw.Count<CProjectileTimedVisual>(), 9);
  EXPECT_EQ(cone->m_pos, CPoint(110, 100));
  vw.source->m_pAnimation = vw.source->anim;
}

// A fan of five at a target 300 pixels east at speed 10 (a step of
// 10240 east): pairs drift apart across the line by 1 and 2 step widths,
// the fifth flies straight; each carries a copy of the effects.
TEST(ConeLaunches, AFanOfFive) {
  VisualWorld vw;
  vw.target->m_pos = CPoint(400, 100);
  auto* multi = new CProjectileMulti(37, CResRef("SPMAGMIS"), 0, 0);
  multi->m_nSpeed = 10;
  std::vector<CProjectileAnimated*> children;
  for (int i = 0; i < 5; ++i) {
    children.push_back(new CProjectileAnimated(CResRef("SPMAGMIS")));
    children.back()->m_nSpeed = 10;
    multi->m_children.push_back(children.back());
  }
  multi->AddEffect(NewEffect(12));
  multi->Fire(vw.w.b.area.get(), vw.source->m_id, vw.target->m_id, vw.target->m_pos, 0, 0);
  struct Drift {
    int32_t x, y;
    uint16_t decay;
    int32_t follows;
  } expected[5] = {{0, -10240, 512, 1}, {0, 10240, 512, 1}, {0, -20480, 1024, 1}, {0, 20480, 1024, 1},
                   {0, 0, 10, 0}};
  for (int i = 0; i < 5; ++i) {
    CProjectileAnimated* c = children[size_t(i)];
    ASSERT_EQ(c->m_pArea, vw.w.b.area.get()) << i;
    EXPECT_EQ(c->m_driftX, expected[i].x) << i;
    EXPECT_EQ(c->m_driftY, expected[i].y) << i;
    EXPECT_EQ(c->m_driftDecay, expected[i].decay) << i;
    EXPECT_EQ(c->m_heightFollowsTarget, expected[i].follows) << i;
    EXPECT_EQ(c->m_effects.GetCount(), 1) << i;
  }
}

}  // namespace
}  // namespace vortan::testing
