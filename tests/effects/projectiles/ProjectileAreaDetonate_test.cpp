// Landed area projectiles: detonation by circle, cone, rectangle and hit budget, the pulses and trigger counts, the jump of time, and the area record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/AreaRecordBlocks.h"
#include "area/effects/AreaBurst.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "framework/core/ByteReader.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/RulesFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Where the projectile lies, and the creatures around it.
const CPoint kAt(300, 300);

// A kind-3 record: a non-trap burst of effect radius 80 and trigger radius
// 30 whose children are instant (type 1) and so deliver at once.
ProFileRecord AreaPro() {
  ProFileRecord pro;
  pro.kind = 3;
  pro.speed = 10;
  pro.effectRadius = 80;
  pro.triggerRadius = 30;
  pro.childType = 1;
  pro.triggerCount = 5;
  pro.burstKind = 255;
  pro.coneAngle = 90;
  return pro;
}

// A creature world whose area posts into the recording queue; area
// projectiles made here are registered, landed at kAt, and gone with it.
struct DetonationWorld {
  DetonationWorld() { w.b.area->m_pMessageQueue = &w.queue; }
  ~DetonationWorld() { RemoveAreaProjectiles(*w.b.area); }
  CProjectileArea* Land(const ProFileRecord& pro, CPoint target = CPoint(400, 300)) {
    return LandAreaProjectile(*w.b.area, pro, CResRef("PTEST"), kAt, target);
  }
  TestCreature* At(int32_t dx, int32_t dy) {
    TestCreature* c = w.Make(kAt.x + dx, kAt.y + dy);
    Settle();
    return c;
  }
  // The area's queued additions join its lists, as its tick would do.
  void Settle() { w.b.area->SortObjectsByY(); }
  // The objects the children went to, in launch order.
  static std::vector<int32_t> Hit() {
    std::vector<int32_t> out;
    for (const ProjectileLaunch& l : ProjectileLaunches()) out.push_back(l.targetId);
    return out;
  }
  int Bursts() const {
    int n = 0;
    for (int k = 0; k < CGameArea::kLayers; ++k)
      for (CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
        for (POSITION p = list->GetHeadPosition(); p != nullptr;)
          n += dynamic_cast<CAreaBurst*>(ResolveObject(list->GetNext(p))) != nullptr;
    return n;
  }
  RulesResources res;
  CreatureWorld w;
};

std::set<int32_t> Ids(std::initializer_list<const CAreaObject*> objects) {
  std::set<int32_t> out;
  for (const CAreaObject* o : objects) out.insert(o->m_id);
  return out;
}
std::set<int32_t> AsSet(const std::vector<int32_t>& v) { return std::set<int32_t>(v.begin(), v.end()); }

TEST(AreaDetonation, TrapTestCircleAndShowing) {
  {
    // A trap with nobody within its trigger radius does nothing at all.
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.areaFlags = 0x4;
    pro.burstKind = 1;
    TestCreature* outside = dw.At(50, 0);
    CProjectileArea* p = dw.Land(pro);
    EXPECT_FALSE(p->Detonate(0));
    EXPECT_TRUE(DetonationWorld::Hit().empty());
    EXPECT_EQ(dw.Bursts(), 0);
    // Someone steps within it: everyone within the effect radius is struck,
    // and the burst shows once.
    TestCreature* inside = dw.At(10, 0);
    TestCreature* far = dw.At(150, 0);
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_EQ(AsSet(DetonationWorld::Hit()), Ids({outside, inside}));
    EXPECT_FALSE(AsSet(DetonationWorld::Hit()).count(far->m_id));
    EXPECT_EQ(dw.Bursts(), 1);
    EXPECT_EQ(p->m_burstKind, 255);
    // The effect went with the children as a marked copy; the projectile
    // keeps its own.
    EXPECT_EQ(dw.w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype), 2);
    EXPECT_EQ(p->m_effects.GetCount(), 1);
  }
  {
    // A non-trap that finds nobody still shows itself and is triggered.
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.burstKind = 1;
    CProjectileArea* p = dw.Land(pro);
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_TRUE(DetonationWorld::Hit().empty());
    EXPECT_EQ(dw.Bursts(), 1);
  }
}

TEST(AreaDetonation, ConesAroundTheTargetPoint) {
  // The target point lies to the right. A cone of 90 takes what lies within
  // 45 degrees of that direction; one of 270 all but what lies within 45
  // degrees of the way away from it.
  struct Case {
    uint16_t angle;
    bool right, up, left;
  } cases[] = {{90, true, false, false}, {270, true, true, false}, {180, true, true, false}};
  for (const Case& c : cases) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.areaFlags = 0x800;
    pro.coneAngle = c.angle;
    TestCreature* right = dw.At(40, 0);
    TestCreature* up = dw.At(0, -40);
    TestCreature* left = dw.At(-40, 0);
    CProjectileArea* p = dw.Land(pro);
    EXPECT_TRUE(p->Detonate(0));
    const std::set<int32_t> hit = AsSet(DetonationWorld::Hit());
    EXPECT_EQ(hit.count(right->m_id) != 0, c.right) << c.angle;
    EXPECT_EQ(hit.count(up->m_id) != 0, c.up) << c.angle;
    EXPECT_EQ(hit.count(left->m_id) != 0, c.left) << c.angle;
  }
}

TEST(AreaDetonation, HitBudgetByLevelsAndHitPoints) {
  // One creature each: its average level or hit points against the budget,
  // and the budget left (kept with extended flag 0x200000).
  struct Case {
    uint32_t flags2;
    uint16_t level;
    int16_t hp;
    int32_t budget, cap;
    bool hit;
    int32_t left;
  } cases[] = {
      {0x400, 9, 10, 100, 0, false, 100}, {0x400, 5, 10, 10, 0, true, 0},   {0x400, 5, 10, 9, 0, false, 9},
      {0x400, 8, 10, 20, 0, true, 0},     {0x400, 1, 10, 3, 0, true, 2},    {0x8400, 1, 20, 100, 20, true, 80},
      {0x8400, 1, 21, 100, 20, false, 100}, {0x8400, 1, 20, 19, 50, false, 19}, {0, 9, 99, 1, 0, true, 0},
      {0, 1, 1, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.areaFlags = 0x8000;
    pro.areaFlags2 = c.flags2;
    pro.extendedFlags = 0x200000;
    TestCreature* t = dw.At(20, 0);
    t->m_liveTypeAI.m_Class = 2;
    t->GetLiveStats().m_nLevel1 = c.level;
    t->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(c.hp));
    CProjectileArea* p = dw.Land(pro);
    p->m_hitBudget = c.budget;
    p->m_hitBudgetSides = c.cap;
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_EQ(!DetonationWorld::Hit().empty(), c.hit) << c.flags2 << " level " << c.level << " hp " << c.hp;
    EXPECT_EQ(p->m_hitBudget, c.left) << c.flags2 << " level " << c.level << " hp " << c.hp;
  }
}

TEST(AreaDetonation, BetweenPulsesRectangleAndSpread) {
  {
    // Between pulses, those within the trigger radius and in sight are
    // left alone; those beyond it are struck.
    DetonationWorld dw;
    TestCreature* near = dw.At(10, 0);
    TestCreature* beyond = dw.At(50, 0);
    CProjectileArea* p = dw.Land(AreaPro());
    p->Detonate(1);
    EXPECT_EQ(AsSet(DetonationWorld::Hit()), Ids({beyond}));
    ProjectileLaunches().clear();
    p->Detonate(0);
    EXPECT_EQ(AsSet(DetonationWorld::Hit()), Ids({near, beyond}));
  }
  {
    // What counts is the creature's trigger point, not where it stands: one
    // placed beyond the trigger radius that walked in is struck by the next
    // pulse, which moves its trigger point to where it stands; the pulse
    // after that passes over it.
    DetonationWorld dw;
    TestCreature* walker = dw.At(50, 0);
    CProjectileArea* p = dw.Land(AreaPro());
    walker->m_pos = CPoint(kAt.x + 10, kAt.y);
    p->Detonate(1);
    EXPECT_EQ(AsSet(DetonationWorld::Hit()), Ids({walker}));
    EXPECT_EQ(walker->m_ptTriggerPoint, walker->m_pos);
    ProjectileLaunches().clear();
    p->Detonate(1);
    EXPECT_TRUE(DetonationWorld::Hit().empty());
  }
  {
    // The rectangle, 80 across the way the projectile came (from its source
    // to the west) and 30 along it, about the target point: an empty one
    // shows itself but is not triggered; one with a creature inside strikes
    // it alone.
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.extendedFlags = 0x8000;
    pro.burstKind = 1;
    TestCreature* source = dw.At(-100, 0);
    CProjectileArea* p = dw.Land(pro, kAt);
    p->m_nSourceId = source->m_id;
    dw.At(45, 0);
    dw.At(0, 90);
    EXPECT_FALSE(p->Detonate(0));
    EXPECT_EQ(dw.Bursts(), 1);
    TestCreature* inside = dw.At(20, -70);
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_EQ(DetonationWorld::Hit(), std::vector<int32_t>{inside->m_id});
  }
  {
    // The spread: one child per ray on the ring, none aimed at an object.
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.rayCount = 4;
    CProjectileArea* p = dw.Land(pro);
    EXPECT_TRUE(p->Detonate(0));
    EXPECT_EQ(DetonationWorld::Hit(), std::vector<int32_t>(4, -1));
    EXPECT_EQ(p->m_pos, p->m_targetPoint);
  }
}

TEST(AreaDetonation, TargetTypeNineGoesToTheSourceWithTheFirstChildOnly) {
  for (uint32_t ext : {0u, 0x80000000u}) {
    DetonationWorld dw;
    TestCreature* source = dw.At(-200, 0);
    dw.At(10, 0);
    dw.At(20, 0);
    dw.At(30, 0);
    CProjectileArea* p = dw.Land(AreaPro());
    p->m_extendedFlags = ext;
    p->m_nSourceId = source->m_id;
    CActiveEffect* self = NewEffect(17);
    self->m_target = 9;
    p->AddEffect(self);
    EXPECT_TRUE(p->Detonate(0));
    int toSource = 0;
    for (const auto& m : dw.w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_pEffect && a->m_pEffect->m_opcode == 17) {
        EXPECT_EQ(a->m_targetId, source->m_id);
        ++toSource;
      }
    EXPECT_EQ(toSource, ext ? 3 : 1) << ext;
  }
}

// ---- The landed tick.

TEST(AreaPulses, IntervalsFlagEightAndTriggerCounts) {
  // Interval 10 from a countdown of 0: pulses on ticks 1, 12 and 23. With
  // flag 0x8 nothing runs in between; without it every tick between
  // strikes who stands beyond the trigger radius.
  for (uint16_t flags : {uint16_t(0x8), uint16_t(0)}) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.areaFlags = flags;
    pro.pulseInterval = 10;
    dw.At(50, 0);
    CProjectileArea* p = dw.Land(pro);
    std::vector<int> ticks;
    for (int tick = 1; tick <= 23; ++tick) {
      const size_t before = ProjectileLaunches().size();
      p->Update();
      if (ProjectileLaunches().size() > before) ticks.push_back(tick);
    }
    if (flags) EXPECT_EQ(ticks, (std::vector<int>{1, 12, 23}));
    else EXPECT_EQ(ticks.size(), 23u);
    EXPECT_EQ(p->m_triggerCount, 5 - 3) << flags;
  }
  // Trigger count 1: a triggering pulse removes the trap on that tick; one
  // that is not triggered (nobody near) leaves it waiting.
  for (bool someone : {true, false}) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.areaFlags = 0x4;
    pro.triggerCount = 1;
    if (someone) dw.At(10, 0);
    CProjectileArea* p = dw.Land(pro);
    const int32_t id = p->m_id;
    p->Update();
    EXPECT_EQ(ResolveObject(id) == nullptr, someone) << someone;
  }
  {
    // A triggering pulse at a count of 0 removes it rather than wrapping.
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    CProjectileArea* p = dw.Land(pro);
    p->m_triggerCount = 0;
    const int32_t id = p->m_id;
    p->Update();
    EXPECT_EQ(ResolveObject(id), nullptr);
  }
}

TEST(AreaPulses, CountedIdsRaiseTheAreaCounterEachTick) {
  for (uint16_t id : {uint16_t(244), uint16_t(243)}) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    pro.pulseInterval = 100;
    CProjectileArea* p = dw.Land(pro);
    p->m_nProjectileId = id;
    dw.w.b.area->m_counters[4] = 0;
    for (int i = 0; i < 3; ++i) p->Update();
    EXPECT_EQ(dw.w.b.area->m_counters[4], id == 244 ? 3 : 0) << id;
  }
}

TEST(AreaPulses, TimeAwayLandsTrapsAndDropsTheRest) {
  struct Case {
    bool trap, landed;
    uint32_t ticks;
    bool stays;
    CPoint at;
  } cases[] = {{false, false, 900, true, kAt},          {false, false, 901, false, kAt},
               {false, true, 901, false, kAt},          {true, false, 900, true, kAt},
               {true, false, 901, true, CPoint(400, 300)}, {true, true, 5000, true, kAt}};
  for (const Case& c : cases) {
    DetonationWorld dw;
    ProFileRecord pro = AreaPro();
    if (c.trap) pro.areaFlags = 0x4;
    CProjectileArea* p = dw.Land(pro);
    p->m_bLanded = c.landed;
    EXPECT_EQ(p->AdvanceTime(c.ticks), c.stays) << c.trap << c.landed << c.ticks;
    EXPECT_EQ(p->m_pArea != nullptr, c.stays);
    if (c.stays) {
      EXPECT_EQ(p->m_pos, c.at);
      EXPECT_TRUE(p->m_bLanded != 0 || c.ticks <= 900);
    } else {
      CObjectRegistry::Remove(p->m_id);
      delete p;
    }
  }
}

// ---- The area record.

// The generated projectile files (the kind-3 P_TRAP among them).
void RegisterProFiles() {
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("projectile-files").path()))
    if (entry.path().extension().string() == ".PRO")
      RegisterResource(entry.path().stem().string().c_str(), 1021, ReadFile(entry.path()).value_or(Bytes{}));
}

Bytes TrapRecord(uint16_t imageBytes, uint8_t slot, const char* pro = "P_TRAP") {
  ByteWriter w;
  char name[8] = {};
  std::strncpy(name, pro, sizeof name);
  w.bytes(name, 8);
  w.u32le(0);
  w.u16le(imageBytes);
  w.u16le(21);
  w.u16le(7), w.u16le(3);
  w.u16le(120), w.u16le(90), w.u16le(4);
  w.u8(200), w.u8(slot);
  return w.take();
}

TEST(AreaRecord, ReadAndWrittenBackTheSame) {
  DetonationWorld dw;
  RegisterProFiles();
  CEffectList list;
  list.AddTail(NewEffect(12));
  list.AddTail(NewEffect(17));
  std::unique_ptr<uint8_t[]> buffer;
  const uint32_t n = list.Marshal(buffer, true, false, false);
  list.DeleteAll();
  ASSERT_EQ(n, 2u * 264);
  const Bytes images(buffer.get(), buffer.get() + n);
  const Bytes record = TrapRecord(uint16_t(n), 0xFF);
  CProjectileArea* p = CProjectileArea::CreateFromResRef(dw.w.b.area.get(), record, images, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->AdvanceTime(0));
  CAreaRecordBlocks out;
  ASSERT_TRUE(p->WriteAreaRecord(out));
  EXPECT_EQ(out.record, record);
  EXPECT_EQ(out.blocks[0], images);
  // Still in flight, the record carries the target point.
  p->m_bLanded = 0;
  p->m_targetPoint = CPoint(33, 44);
  ASSERT_TRUE(p->WriteAreaRecord(out));
  EXPECT_EQ(out.record[0x14] | out.record[0x15] << 8, 33);
  EXPECT_EQ(out.record[0x16] | out.record[0x17] << 8, 44);
}

TEST(AreaRecord, TimeAwayAndTheCasterFoundAgainBySlot) {
  // 900 ticks away a record comes back; 901 only a trap's does.
  struct Case {
    const char* pro;
    uint32_t ticks;
    bool made;
  } cases[] = {{"P_AREA", 900, true}, {"P_AREA", 901, false}, {"P_TRAP", 901, true}, {"P_TRAP", 100000, true}};
  for (const Case& c : cases) {
    DetonationWorld dw;
    RegisterProFiles();
    CProjectileArea* p = CProjectileArea::CreateFromResRef(dw.w.b.area.get(), TrapRecord(0, 0xFF, c.pro), {}, c.ticks);
    EXPECT_EQ(p != nullptr, c.made) << c.pro << " " << c.ticks;
    if (p != nullptr) {
      EXPECT_TRUE(p->AdvanceTime(c.ticks));
    }
  }
  {
    // Party slot 1 holds the caster: the first update makes it the source
    // of the projectile and of its effects, and the record names the slot
    // again.
    DetonationWorld dw;
    RegisterProFiles();
    TestCreature* caster = dw.At(-100, 0);
    dw.w.game.m_characterSlots[1] = caster->m_id;
    dw.w.game.m_nPartySize = 2;
    CEffectList list;
    list.AddTail(NewEffect(12));
    std::unique_ptr<uint8_t[]> buffer;
    const uint32_t n = list.Marshal(buffer, true, false, false);
    list.DeleteAll();
    const Bytes record = TrapRecord(uint16_t(n), 1);
    CProjectileArea* p =
        CProjectileArea::CreateFromResRef(dw.w.b.area.get(), record, Bytes(buffer.get(), buffer.get() + n), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nSourceId, -1);
    p->Update();
    EXPECT_EQ(p->m_nSourceId, caster->m_id);
    EXPECT_EQ(static_cast<CActiveEffect*>(p->m_effects.GetHead())->m_sourceId, caster->m_id);
    CAreaRecordBlocks out;
    ASSERT_TRUE(p->WriteAreaRecord(out));
    EXPECT_EQ(out.record[0x1B], 1);
    // A slot beyond the party leaves the source alone.
    p->m_nSourceId = -1;
    p->m_casterSlot = 3;
    p->m_bRebindPending = 1;
    p->Update();
    EXPECT_EQ(p->m_nSourceId, -1);
    dw.w.game.m_characterSlots[1] = -1;
    dw.w.game.m_nPartySize = 0;
  }
}

TEST(AreaRecord, AtMost248ImagesAreWritten) {
  DetonationWorld dw;
  LogCapture log;
  CProjectileArea* p = dw.Land(AreaPro());
  p->ClearEffects();
  for (int i = 0; i < 250; ++i) p->AddEffect(NewEffect(12));
  CAreaRecordBlocks out;
  ASSERT_TRUE(p->WriteAreaRecord(out));
  EXPECT_EQ(out.blocks[0].size(), 248u * 264);
  EXPECT_EQ(out.record[0x0C] | out.record[0x0D] << 8, 248 * 264);
  EXPECT_EQ(p->m_effects.GetCount(), 250);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("do not fit") != std::string::npos; }),
            1);
}

}  // namespace
}  // namespace vortan::testing
