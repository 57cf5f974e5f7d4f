// The projectile family: the PRO reader, the factory, the launch, flight, arrival and delivery, the save test and drawing.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area/effects/EffectWorld.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/CreatureAreaFixture.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/ProcessContext.h"
#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "rules/tables/RulesFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// The generated projectile files, registered as resident resources.
bool AttachProjectileFiles() {
  const TempDir& dir = GeneratedFixtureDir("projectile-files");
  AttachFolder(dir.path());
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string ext = entry.path().extension().string();
    const int32_t type = ext == ".PRO" ? 1021 : ext == ".BAM" ? 1000 : ext == ".BMP" ? 1 : 0;
    if (type == 0) continue;
    std::optional<Bytes> bytes = ReadFile(entry.path());
    if (bytes) RegisterResource(entry.path().stem().string().c_str(), type, *bytes);
  }
  return true;
}

Bytes ProFile(const char* name) { return GeneratedFixture("projectile-files", std::string(name) + ".PRO"); }

// The factory's type of a list row (the lists are keyed by type - 1).
constexpr uint16_t kPlain = 3, kMissile = 4, kStraight = 5, kStraightNoBounce = 6, kSmoke = 7, kTrail = 8,
                   kTimed = 9, kOnce = 10, kMulti = 11, kRay = 12, kGlow = 13, kDistance = 15, kNoAnim = 16, kF16 = 17,
                   kTall = 18, kArea = 19, kOwnSide = 20, kTrap = 21, kBounce = 29, kEight = 23, kKind7 = 24;

// Resources first (the game's rules read the lists as they are built),
// then a creature world whose area posts into the recording queue.
struct ProjectileWorld {
  ProjectileWorld() { w.b.area->m_pMessageQueue = &w.queue; }
  ~ProjectileWorld() {
    // Whatever still flies leaves with the area.
    std::set<int32_t> ids;
    for (auto& list : w.b.area->m_layers)
      for (POSITION p = list.GetHeadPosition(); p != nullptr;) ids.insert(list.GetNext(p));
    for (auto& list : w.b.area->m_pendingAdd)
      for (POSITION p = list.GetHeadPosition(); p != nullptr;) ids.insert(list.GetNext(p));
    for (int32_t id : ids)
      if (auto* p = dynamic_cast<CProjectileBase*>(ResolveObject(id))) p->RemoveAndDelete();
    ProjectileLaunches().clear();
  }
  CProjectileBase* Make(uint16_t type, CAreaObject* source = nullptr) { return ProjectileFactory(type, source); }
  template <typename T>
  T* MakeAs(uint16_t type, CAreaObject* source = nullptr) {
    CProjectileBase* p = Make(type, source);
    auto* t = dynamic_cast<T*>(p);
    if (t == nullptr) delete p;
    return t;
  }
  // The effects the queue holds for the target, by opcode.
  std::vector<uint32_t> SentTo(int32_t target) const {
    std::vector<uint32_t> out;
    for (const auto& m : w.queue.pending)
      if (auto* a = dynamic_cast<CNetMessageAddEffect*>(m.get()); a && a->m_targetId == target && a->m_pEffect)
        out.push_back(a->m_pEffect->m_opcode);
    return out;
  }
  int Sent() const { return w.queue.Count(CNetMessageAddEffect::kKind, CNetMessageAddEffect::kSubtype); }
  static CActiveEffect* Effect(uint16_t opcode, uint32_t targetType = 2) {
    CActiveEffect* e = NewEffect(opcode);
    e->m_target = targetType;
    return e;
  }
  RulesResources res;
  bool attached = AttachProjectileFiles();
  CreatureWorld w;
};

// ---- The PRO reader.

TEST(ProFile, FieldsAsTheConstructorsReadThem) {
  ProjectileWorld pw;
  {
    std::unique_ptr<CProjectileBase> p(pw.Make(kPlain));
    EXPECT_EQ(p->m_secondarySpeed, 5);  // secondary 0 takes the speed
    EXPECT_EQ(p->m_drawCode, 3);        // 0x20 and 0x100
    EXPECT_EQ(p->m_bounceCount, 5);     // extended 0x1 with 0 bounces
    EXPECT_EQ(p->m_strref, 0u);
  }
  {
    std::unique_ptr<CProjectileBase> p(pw.Make(kBounce));
    EXPECT_EQ(p->m_secondarySpeed, 12);
    EXPECT_EQ(p->m_drawCode, 1);
    EXPECT_EQ(p->m_bounceCount, 3);  // the file's count wins
  }
  {
    std::unique_ptr<CProjectileAnimated> p(pw.MakeAs<CProjectileAnimated>(kMissile));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_drawCode, 2);
    EXPECT_EQ(p->m_facings, 5);
    EXPECT_EQ(p->m_fireSound, CResRef("FIRESND"));
    EXPECT_EQ(p->m_lifetime, 0x7FFF);
    EXPECT_EQ(p->m_bVisible, 1);
    std::unique_ptr<CProjectileAnimated> none(pw.MakeAs<CProjectileAnimated>(kNoAnim));
    EXPECT_EQ(none->m_animation.GetResRef(), CResRef("SPMAGMIS"));
    EXPECT_EQ(none->m_bVisible, 0);
    EXPECT_EQ(none->m_drawCode, 0);
  }
  {
    TestCreature* caster = pw.w.Make(100, 100, 128);
    std::unique_ptr<CProjectileArea> a(pw.MakeAs<CProjectileArea>(kArea, caster));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_objectType, 0x50);
    EXPECT_EQ(a->m_coneAngle, 1);                    // 0 -> 1
    EXPECT_EQ(a->m_hitBudget, 1);                    // no dice
    EXPECT_EQ(a->m_targetSpec.m_EnemyAlly, 198);     // the other side of a neutral
    EXPECT_EQ(a->m_triggerCount, 7);                 // mage level 0 falls back to 0x216
    EXPECT_EQ(a->m_childId, 4);
    EXPECT_EQ(a->m_effectRadius, 60);
    EXPECT_EQ(a->m_triggerRadius, 30);
    std::unique_ptr<CProjectileArea> own(pw.MakeAs<CProjectileArea>(kOwnSide, caster));
    EXPECT_EQ(own->m_coneAngle, 359);                // 400 -> 359
    EXPECT_EQ(own->m_hitBudget, 0);                  // the count itself
    EXPECT_EQ(own->m_targetSpec.m_EnemyAlly, 128);   // own side of a neutral
    std::unique_ptr<CProjectileArea> trap(pw.MakeAs<CProjectileArea>(kTrap, nullptr));
    EXPECT_EQ(trap->m_hitBudget, 3);                 // three rolls of 1..1
    EXPECT_EQ(trap->m_targetSpec.m_EnemyAlly, 0);
  }
}

TEST(ProFile, ShortFilesAndUnknownKindsGiveTheInstantProjectile) {
  // Every length short of its kind, and a kind of 7, count as missing: one
  // log line naming the file, and the factory's instant kind.
  for (const char* name : {"P_PLAIN", "P_HOMING", "P_AREA"}) {
    const Bytes whole = ProFile(name);
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(ProFileRecord::Read(whole).has_value()) << name;
    for (size_t n = 0; n < whole.size(); ++n)
      EXPECT_FALSE(ProFileRecord::Read(std::span<const uint8_t>(whole.data(), n)).has_value()) << name << " " << n;
  }
  ProjectileWorld pw;
  for (uint16_t type : {kEight, kKind7}) {
    LogCapture log;
    std::unique_ptr<CProjectileBase> p(pw.Make(type));
    EXPECT_NE(dynamic_cast<CProjectileInstant*>(p.get()), nullptr) << type;
    EXPECT_EQ(p->m_nProjectileId, type - 1);
    int named = 0;
    for (const std::string& l : log.lines) named += l.find(type == kEight ? "P_EIGHT" : "P_KIND7") != std::string::npos;
    EXPECT_EQ(named, 1) << type;
  }
  // A short file of each kind, through the resource.
  for (const char* name : {"P_PLAIN", "P_HOMING", "P_AREA"}) {
    Bytes cut = ProFile(name);
    cut.pop_back();
    RegisterResource(name, 1021, cut);
    LogCapture log;
    EXPECT_FALSE(LoadProjectileFile(CResRef(name)).has_value());
    EXPECT_EQ(log.lines.size(), 1u) << name;
    EXPECT_TRUE(log.Has(name)) << name;
  }
}

// ---- The factory.

TEST(ProjectileFactory, KindsByTypeNumber) {
  ProjectileWorld pw;
  // The built-in kinds' cells, as stand-ins of one animation.
  const Bytes cell = GeneratedFixture("projectile-files", "SPMAGMIS.BAM");
  for (const char* name : {"SPBRNHND", "COLRSPRY", "SPBOOM", "ACOWG1", "SPLightB"}) RegisterResource(name, 1000, cell);
  TestCreature* caster = pw.w.Make(100, 100, 150);
  struct Case {
    uint16_t type;
    const char* kind;
    const char* cell;  // "" for the non-travelling kinds
    const char* fire;
    bool height;
    uint16_t id;
  } cases[] = {
      {0, "instant", "", "", false, 0xFFFF},
      {1, "instant", "", "", false, 0},
      {kPlain, "base", "", "", false, 2},
      {kMissile, "animated", "F5CELL", "FIRESND", false, 3},
      {14, "animated", "F5CELL", "FIRESND", false, 3},  // 14 is 4
      {kOnce, "once", "SPMAGMIS", "", false, 9},          // 0x80 wins over 0x400
      {kMulti, "multi", "SPMAGMIS", "", false, 10},
      {kRay, "ray", "SPMAGMIS", "", false, 11},
      {kArea, "area", "SPMAGMIS", "", false, 18},
      {22, "cone visual", "SPBRNHND", "TRA_30", true, 21},
      {25, "cone static", "SPBRNHND", "TRA_08", true, 24},
      {45, "play once at point", "", "", true, 44},
      {50, "animated", "SPFIREBL", "", false, 49},  // the visual-effect list
      {68, "multi", "SPMAGMIS", "TRA_22", true, 67},
      {79, "animated", "SPFIREBL", "", false, 78},
      {81, "chain", "SPMAGMIS", "", false, 80},
      {97, "cone", "COLRSPRY", "TRA_05", true, 96},
      {110, "sequenced", "", "EFF_M09", false, 109},
      {125, "play once", "", "", true, 124},
      {143, "burst visual", "SPBOOM", "", false, 142},
      {189, "falling", "ACOWG1", "AMB_E42A", true, 188},
      {195, "target loop", "", "EFF_M10", false, 194},
      {206, "bolt launcher", "SPLightB", "TRA_09", true, 205},
      {207, "bouncing bolt", "SPLightB", "TRA_09b", false, 206},
      {208, "play once", "", "EFF_P17", true, 207},
      {230, "instant", "", "", false, 229},  // listed nowhere
      {256, "base", "", "", false, 255},     // index 255 of the lists
  };
  auto kindOf = [](CProjectileBase* p) -> std::string {
    if (dynamic_cast<CProjectileInstant*>(p)) return "instant";
    if (dynamic_cast<CProjectileAnimatedOnce*>(p)) return "once";
    if (dynamic_cast<CProjectileMulti*>(p)) return "multi";
    if (dynamic_cast<CProjectileRay*>(p)) return "ray";
    if (dynamic_cast<CProjectileArea*>(p)) return "area";
    if (dynamic_cast<CProjectileConeVisual*>(p)) return "cone visual";
    if (dynamic_cast<CProjectileConeStatic*>(p)) return "cone static";
    if (dynamic_cast<CProjectileCone*>(p)) return "cone";
    if (dynamic_cast<CProjectileChain*>(p)) return "chain";
    if (dynamic_cast<CProjectileBurstVisual*>(p)) return "burst visual";
    if (dynamic_cast<CProjectileFalling*>(p)) return "falling";
    if (dynamic_cast<CProjectileBoltLauncher*>(p)) return "bolt launcher";
    if (dynamic_cast<CProjectileBouncingBolt*>(p)) return "bouncing bolt";
    if (dynamic_cast<CProjectileAnimated*>(p)) return "animated";
    if (dynamic_cast<CProjectilePlayOnceAtPoint*>(p)) return "play once at point";
    if (dynamic_cast<CProjectilePlayOnce*>(p)) return "play once";
    if (dynamic_cast<CProjectileSequenced*>(p)) return "sequenced";
    if (dynamic_cast<CProjectileTargetLoop*>(p)) return "target loop";
    return "base";
  };
  for (const Case& c : cases) {
    std::unique_ptr<CProjectileBase> p(pw.Make(c.type, caster));
    ASSERT_TRUE(p) << c.type;
    EXPECT_EQ(kindOf(p.get()), c.kind) << c.type;
    EXPECT_EQ(p->m_nProjectileId, c.id) << c.type;
    EXPECT_EQ(p->m_fireSound, CResRef(c.fire)) << c.type;
    EXPECT_EQ(p->m_bLaunchHeight != 0, c.height) << c.type;
    EXPECT_EQ(p->m_impactSound, CResRef(c.type == 189 ? "AMB_E42A" : "")) << c.type;
    if (auto* a = dynamic_cast<CProjectileAnimated*>(p.get()); a && *c.cell) {
      EXPECT_EQ(a->m_animation.GetResRef(), CResRef(c.cell)) << c.type;
    }
  }
  // Every number makes something.
  for (uint32_t t = 0; t <= 256; ++t) {
    std::unique_ptr<CProjectileBase> p(pw.Make(uint16_t(t)));
    EXPECT_TRUE(p) << t;
  }
}

TEST(ProjectileFactory, ModeChildrenAndChainSides) {
  ProjectileWorld pw;
  const int32_t mode = EngineMode();
  SetEngineMode(2);
  {
    std::unique_ptr<CProjectileBase> p(pw.Make(206));  // the lists' row 205
    EXPECT_NE(dynamic_cast<CProjectileAnimated*>(p.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CProjectileBoltLauncher*>(p.get()), nullptr);
    EXPECT_EQ(p->m_fireSound, CResRef("FIRESND"));
  }
  SetEngineMode(mode);
  for (auto [type, children] : {std::pair{68, 1}, std::pair{78, 11}}) {
    std::unique_ptr<CProjectileMulti> m(pw.MakeAs<CProjectileMulti>(uint16_t(type)));
    ASSERT_TRUE(m);
    EXPECT_EQ(int(m->m_children.size()), children) << type;
    int fire = 0;
    for (CProjectileBase* c : m->m_children) fire += c->m_fireSound.IsValid();
    EXPECT_LE(fire, 1) << type;
  }
  for (auto [type, hops] : {std::pair{81, 1}, std::pair{91, 11}}) {
    std::unique_ptr<CProjectileChain> c(pw.MakeAs<CProjectileChain>(uint16_t(type)));
    EXPECT_EQ(c->m_hops, hops);
  }
  for (auto [ea, group] : {std::pair{150, 200}, std::pair{199, 200}, std::pair{200, 199}, std::pair{250, 199}}) {
    TestCreature* caster = pw.w.Make(100, 100, uint8_t(ea));
    std::unique_ptr<CProjectileChain> c(pw.MakeAs<CProjectileChain>(85, caster));
    EXPECT_EQ(c->GetTargetSpec().m_EnemyAlly, group) << ea;
  }
  // Without a source the chain takes the side of the party's enemies.
  std::unique_ptr<CProjectileChain> c(pw.MakeAs<CProjectileChain>(85));
  EXPECT_EQ(c->GetTargetSpec().m_EnemyAlly, 200);
}

// ---- Carried effects and the save test.

TEST(ProjectileEffects, StampAndSaveTest) {
  ProjectileWorld pw;
  std::unique_ptr<CProjectileBase> p(pw.Make(38));
  CActiveEffect* e = ProjectileWorld::Effect(12);
  p->AddEffect(e);
  EXPECT_EQ(e->m_projectileType, 37u);
  uint32_t why = 0;
  EXPECT_FALSE(p->CanSaveGame(why, 0, 0));
  EXPECT_EQ(why, 0xF00378u);
  p->ClearEffects();
  EXPECT_TRUE(p->CanSaveGame(why, 0, 0));
  EXPECT_EQ(why, 0xFFFFFFFFu);
  // A flying trap refuses; landed, it lets the game be saved.
  std::unique_ptr<CProjectileArea> trap(pw.MakeAs<CProjectileArea>(kTrap));
  trap->AddEffect(ProjectileWorld::Effect(12));
  EXPECT_FALSE(trap->CanSaveGame(why, 0, 0));
  trap->m_bLanded = 1;
  EXPECT_TRUE(trap->CanSaveGame(why, 0, 0));
  trap->m_bTrap = 0;
  EXPECT_FALSE(trap->CanSaveGame(why, 0, 0));  // a landed cloud still holds the game
  trap->m_flags |= 0x40;
  EXPECT_TRUE(trap->CanSaveGame(why, 0, 0));
}

// ---- Launch and arrival.

TEST(ProjectileLaunch, StartHeightArcAndLifetime) {
  ProjectileWorld pw;
  TestCreature* source = pw.w.Make(100, 100);
  TestCreature* near = pw.w.Make(130, 100);
  TestCreature* far = pw.w.Make(400, 100);
  // The launch height: 0 without the flag, the animation's for a
  // creature, 32 for any other object.
  {
    std::unique_ptr<CProjectileBase> h(pw.Make(kMissile));
    CAreaObject statue(CAreaObject::kTypeAnimation);
    EXPECT_EQ(h->GetLaunchHeight(source), 0);
    h->m_bLaunchHeight = 1;
    EXPECT_EQ(h->GetLaunchHeight(source), 35);
    EXPECT_EQ(h->GetLaunchHeight(&statue), 32);
    EXPECT_EQ(h->GetImpactDistance(source->m_id), 35);
  }
  // The ellipse puts the hand 8 pixels below the feet (facing 0): a target
  // whose cell is at most 2 squared cells from the hand's is shot from the
  // feet, one further away from the hand.
  source->anim->m_ellipseRect = CRect(0, 0, 20, 16);
  for (auto [to, fromFeet] : {std::pair{CPoint(116, 120), true}, std::pair{CPoint(132, 120), false}}) {
    auto* s = pw.MakeAs<CProjectileAnimated>(kMissile, source);
    s->Fire(pw.w.b.area.get(), source->m_id, -1, to, 0, 0);
    EXPECT_EQ(s->m_pos, fromFeet ? source->m_pos : CPoint(100, 108)) << to.x;
  }
  source->anim->m_ellipseRect = CRect();
  // A target within two cells: the start is the source's own position.
  auto* p = pw.MakeAs<CProjectileAnimated>(kMissile, source);
  p->m_bLaunchHeight = 1;
  p->Fire(pw.w.b.area.get(), source->m_id, near->m_id, near->m_pos, 0, 0);
  EXPECT_EQ(p->m_pos, source->m_pos);
  EXPECT_EQ(p->m_posZ, 35);
  EXPECT_EQ(p->m_arcHeight, 35 - 32);  // the 64-pixel frame's middle
  EXPECT_EQ(p->m_targetPoint, near->m_pos);
  EXPECT_NE(p->m_id, -1);
  // Far away the start is the edge of the source's ellipse (facing 0).
  auto* q = pw.MakeAs<CProjectileAnimated>(kMissile, source);
  q->Fire(pw.w.b.area.get(), source->m_id, far->m_id, far->m_pos, 0, 0);
  const CRect box = source->m_pAnimation->GetBoundingRect();
  EXPECT_EQ(q->m_pos, CPoint(100, 100 + (box.bottom >> 1)));
  // At a point: no arc, a flight length of 1.
  auto* r = pw.MakeAs<CProjectileAnimated>(kMissile, source);
  r->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(300, 300), 0, 0);
  EXPECT_EQ(r->m_arcHeight, 0);
  EXPECT_EQ(r->m_flightLength, 1);
  // The lifetime from the distance: 100 pixels at speed 20 gives 6.
  TestCreature* shooter = pw.w.Make(100, 300);
  shooter->m_pAnimation = nullptr;  // no ellipse: the start is the position
  auto* d = pw.MakeAs<CProjectileAnimated>(kDistance, shooter);
  d->Fire(pw.w.b.area.get(), shooter->m_id, -1, CPoint(200, 300), 0, 0);
  EXPECT_EQ(d->m_lifetime, 6);
  EXPECT_EQ(d->m_bLifetimeFromDistance, 0);
  shooter->m_pAnimation = shooter->anim;
  // A source or target that does not resolve ends the projectile and its
  // effects (the launch owns it).
  const int32_t before = CObjectRegistry::Count();
  auto* lost = pw.Make(kMissile);
  lost->AddEffect(ProjectileWorld::Effect(12));
  lost->Fire(pw.w.b.area.get(), source->m_id, 0x7FFF0000, CPoint(0, 0), 0, 0);
  auto* orphan = pw.Make(kMissile);
  orphan->Fire(pw.w.b.area.get(), -1, far->m_id, far->m_pos, 0, 0);
  EXPECT_EQ(CObjectRegistry::Count(), before);
}

TEST(ProjectileDelivery, TargetsProtectionAndGlow) {
  struct Case {
    const char* what;
    uint8_t targetKind;  // 0 creature, 1 unscripted object, 2 point
    bool protectedTarget;
    bool glow;
    std::vector<uint32_t> toTarget, toSource;
  } cases[] = {
      {"creature", 0, false, false, {12, 17}, {13}},
      {"protected creature", 0, true, false, {}, {13}},
      {"object that runs no scripts", 1, false, false, {}, {13}},
      {"point", 2, false, false, {}, {}},
      {"glow comes last", 0, false, true, {12, 17, 61}, {13}},
      {"no glow for a protected creature", 0, true, true, {}, {13}},
  };
  for (const Case& c : cases) {
    ProjectileWorld pw;
    TestCreature* source = pw.w.Make(100, 100);
    TestCreature* target = pw.w.Make(130, 100);
    CProjectileBase* p = pw.Make(1, source);
    p->m_nProjectileId = 41;
    if (c.glow) p->m_extendedFlags |= 0x800000;
    p->AddEffect(ProjectileWorld::Effect(12));
    p->AddEffect(ProjectileWorld::Effect(13, 9));
    p->AddEffect(ProjectileWorld::Effect(17));
    if (c.protectedTarget) {
      target->m_derivedStats.m_projectileImmunities.push_back(41);
      target->m_tempStats.m_projectileImmunities.push_back(41);
    }
    int32_t targetId = target->m_id;
    std::unique_ptr<CAreaObject> plain;
    if (c.targetKind == 1) {
      plain = std::make_unique<CAreaObject>(CAreaObject::kTypeAnimation);
      CObjectRegistry::Add(targetId, plain.get());
      plain->m_id = targetId;
    }
    if (c.targetKind == 2) targetId = -1;
    p->Fire(pw.w.b.area.get(), source->m_id, targetId, CPoint(130, 100), 0, 0);
    EXPECT_EQ(pw.SentTo(targetId == -1 ? target->m_id : targetId), c.toTarget) << c.what;
    EXPECT_EQ(pw.SentTo(source->m_id), c.toSource) << c.what;
    if (plain) CObjectRegistry::Remove(plain->m_id);
  }
}

// A creature's projectile bounce (197) lets the projectile's effects arrive
// and turns them back to their caster; its projectile protection (83)
// passes it by; neither keeps the effect.
TEST(ProjectileDelivery, ABounceTurnsTheEffectsBackAndAProtectionSparesTheCreature) {
  const struct Case {
    const char* what;
    uint16_t protection;  // 0: none
    int back;             // projectiles launched back at the caster
    bool kept;
  } cases[] = {{"bounce", 197, 1, false}, {"protection", 83, 0, false}, {"none", 0, 0, true},
               {"bounce of another projectile", 1197, 0, true}};
  for (const Case& c : cases) {
    ProjectileWorld pw;
    TestCreature* caster = pw.w.Make(100, 100);
    TestCreature* target = pw.w.Make(130, 100);
    if (c.protection != 0) {
      CActiveEffect* guard = NewEffect(uint16_t(c.protection % 1000));
      guard->m_param2 = c.protection > 1000 ? kMissile : kMissile - 1;
      guard->m_duration = 1000;
      target->TimedEffectList().AddTail(guard);
    }
    target->m_tempStats = target->m_derivedStats;
    target->m_bStatsLive = 0;
    target->RebuildDerivedStats();
    target->m_bStatsLive = 1;
    const int32_t before = target->TimedEffectList().GetCount();
    // Fired at once; it carries projectile id kMissile - 1, so the way back
    // is a projectile of type kMissile.
    CProjectileBase* p = pw.Make(1, caster);
    p->m_nProjectileId = kMissile - 1;
    CActiveEffect* hit = ProjectileWorld::Effect(36);
    hit->m_sourceId = caster->m_id;
    hit->m_duration = 1000;
    p->AddEffect(hit);
    p->Fire(pw.w.b.area.get(), caster->m_id, target->m_id, target->m_pos, 0, 0);
    EXPECT_EQ(pw.SentTo(target->m_id).size(), c.protection == 83 ? 0u : 1u) << c.what;
    pw.w.queue.Flush();
    target->m_deflections.Resolve(*target);
    EXPECT_EQ(target->TimedEffectList().GetCount() - before, c.kept ? 1 : 0) << c.what;
    std::vector<ProjectileLaunch> back;
    for (const ProjectileLaunch& l : ProjectileLaunches())
      if (l.sourceId == target->m_id) back.push_back(l);
    ASSERT_EQ(int(back.size()), c.back) << c.what;
    if (c.back == 0) continue;
    EXPECT_EQ(back[0].type, kMissile) << c.what;
    EXPECT_EQ(back[0].targetId, caster->m_id) << c.what;
    EXPECT_EQ(back[0].opcodes, std::vector<uint32_t>{36}) << c.what;
  }
}

TEST(ProjectileDelivery, SecondImpactAndLostParent) {
  ProjectileWorld pw;
  TestCreature* source = pw.w.Make(100, 100);
  TestCreature* target = pw.w.Make(300, 100);
  auto* p = pw.MakeAs<CProjectileAnimated>(kGlow, source);
  p->AddEffect(ProjectileWorld::Effect(12));
  p->m_extendedFlags |= 0x8;  // lingers after the hit
  p->m_nParentId = 0x12340000;  // a launcher long gone
  p->Fire(pw.w.b.area.get(), source->m_id, target->m_id, target->m_pos, 0, 0);
  // Arrived at once (no flight) despite the lost parent, and glowed.
  EXPECT_EQ(pw.SentTo(target->m_id), (std::vector<uint32_t>{12, 61}));
  EXPECT_EQ(p->m_nParentId, -1);
  EXPECT_EQ(pw.w.queue.Count(CNetMessageScreenShake::kKind, CNetMessageScreenShake::kSubtype), 1);
  p->OnImpact();
  EXPECT_EQ(pw.Sent(), 2);  // the second arrival delivers nothing
}

// ---- Flight.

TEST(ProjectileFlight, ArrivalDistanceLifetimeAndEndingSequence) {
  {
    // Speed 10: 11 pixels away arrives this tick, 12 pixels away steps.
    for (auto [gap, arrives] : {std::pair{11, true}, std::pair{12, false}}) {
      ProjectileWorld pw;
      TestCreature* source = pw.w.Make(100, 100);
      source->m_pAnimation = nullptr;
      auto* p = pw.MakeAs<CProjectileAnimated>(kMissile, source);
      p->AddEffect(ProjectileWorld::Effect(12));
      p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(100 + gap, 100), 0, 0);
      p->m_flightLength = 5;
      const int32_t id = p->m_id;
      p->Update();
      EXPECT_EQ(ResolveObject(id) == nullptr, arrives) << gap;
      source->m_pAnimation = source->anim;
    }
  }
  {
    // Lifetime 32767 without flag 0x80: gone within 32768 ticks.
    ProjectileWorld pw;
    TestCreature* source = pw.w.Make(100, 100);
    auto* p = pw.MakeAs<CProjectileAnimated>(kMissile, source);
    p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 400), 0, 0);
    p->m_nSpeed = 0;  // never arrives
    const int32_t id = p->m_id;
    int ticks = 0;
    while (ResolveObject(id) != nullptr && ticks <= 32768) p->Update(), ++ticks;
    EXPECT_EQ(ticks, 32768);
  }
  {
    // Extended 0x20000: sequence 1 loops for 50 ticks, then 2 plays once.
    ProjectileWorld pw;
    TestCreature* source = pw.w.Make(100, 100);
    auto* p = pw.MakeAs<CProjectileAnimated>(kTimed, source);
    p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 400), 0, 0);
    const int32_t id = p->m_id;
    std::vector<uint16_t> sequences;
    int ticks = 0;
    while (ResolveObject(id) != nullptr && ticks < 100) {
      p->Update();
      ++ticks;
      if (ResolveObject(id) != nullptr) sequences.push_back(p->m_animation.m_nCurrentSequence);
    }
    ASSERT_GE(sequences.size(), 52u);
    EXPECT_EQ(sequences[49], 1);
    EXPECT_EQ(sequences[50], 2);
    EXPECT_EQ(ticks, 55);  // the ending's four frames, then away unarrived
    EXPECT_TRUE(pw.SentTo(-1).empty());
  }
}

TEST(ProjectileFlight, SmokeTrailsAndTimeStop) {
  ProjectileWorld pw;
  TestCreature* source = pw.w.Make(100, 100);
  source->m_pAnimation = nullptr;
  auto* smoke = pw.MakeAs<CProjectileAnimated>(kSmoke, source);
  smoke->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 100), 0, 0);
  std::vector<int> puffTicks;
  for (int tick = 1; tick <= 12; ++tick) {
    const int32_t before = CObjectRegistry::Count();
    smoke->Update();
    if (CObjectRegistry::Count() == before + 3) puffTicks.push_back(tick);
  }
  EXPECT_EQ(puffTicks, (std::vector<int>{4, 8, 12}));
  // Trail periods 2 and 3: at most one trail a tick, the first that fits,
  // so tick 6 makes trail 1 only.
  const Bytes cell = GeneratedFixture("projectile-files", "SPMAGMIS.BAM");
  RegisterResource("TRAILA", 1000, cell);
  RegisterResource("TRAILB", 1000, cell);
  auto* trail = pw.MakeAs<CProjectileAnimated>(kTrail, source);
  trail->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 300), 0, 0);
  std::vector<int32_t> made;
  for (int i = 0; i < 6; ++i) {
    const int32_t before = CObjectRegistry::Count();
    trail->Update();
    made.push_back(CObjectRegistry::Count() - before);
  }
  ASSERT_GT(made[1], 0);
  EXPECT_EQ(made, (std::vector<int32_t>{0, made[1], made[1], made[1], 0, made[1]}));
  EXPECT_EQ(trail->m_flightTicks, 6);
  // While time stands still for another object, nothing moves.
  pw.w.game.m_nFreezeCountdown = 10;
  pw.w.game.m_nFreezeOwnerId = source->m_id;
  const CPoint at = trail->m_pos;
  trail->Update();
  EXPECT_EQ(trail->m_pos, at);
  EXPECT_EQ(trail->m_flightTicks, 6);
  pw.w.game.m_nFreezeOwnerId = trail->m_id;
  trail->Update();
  EXPECT_EQ(trail->m_flightTicks, 7);
  pw.w.game.m_nFreezeCountdown = 0;
  source->m_pAnimation = source->anim;
}

TEST(ProjectileFlight, StraightFlightRebounds) {
  // Walls at x 320..335 and 480..495; 10 pixels a tick from x 200. With no
  // bounce left but the rebound flag, the first wall is the last rebound
  // (the flag goes) and the second ends the flight; without the flag the
  // first wall ends it as the projectile leaves the wall's cell.
  struct Case {
    uint16_t type;
    int ticks;
  } cases[] = {{kStraight, 30}, {kStraightNoBounce, 14}};
  for (const Case& c : cases) {
    ProjectileWorld pw;
    for (int32_t y = 0; y < 480; y += 12) pw.w.b.SetTerrainAt(320, y, 0), pw.w.b.SetTerrainAt(480, y, 0);
    TestCreature* source = pw.w.Make(200, 100);
    source->m_pAnimation = nullptr;
    auto* p = pw.MakeAs<CProjectileAnimated>(c.type, source);
    p->m_bounceCount = 0;
    p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 100), 0, 0);
    const int32_t id = p->m_id;
    int ticks = 0;
    uint32_t flagsAfterFirstWall = 0;
    while (ResolveObject(id) != nullptr && ticks < 200) {
      p->Update();
      ++ticks;
      if (ticks == 20 && ResolveObject(id) != nullptr) flagsAfterFirstWall = p->m_extendedFlags;
    }
    EXPECT_EQ(ticks, c.ticks) << c.type;
    if (c.type == kStraight) {
      EXPECT_EQ(flagsAfterFirstWall & 0x3, 0x2u);
    }
    source->m_pAnimation = source->anim;
  }
}

TEST(ProjectileFlight, EachBounceLeftIsOneMoreRebound) {
  // Thin walls in the cells of x 144..159 and 384..399, the projectile
  // between them flying square-on at 10 pixels a tick from x 200: each wall
  // turns it back toward the other. Each wall takes a bounce while the
  // rebound flag holds, and the wall that takes the count below 0 clears
  // the flag and is the last rebound: n bounces left are n + 1 rebounds, and
  // the next wall ends the flight.
  auto wallAt = [](int32_t x) { return x / 16 == 9 ? 'L' : x / 16 == 24 ? 'R' : '-'; };
  for (int32_t bounces : {0, 1, 2, 3}) {
    SCOPED_TRACE(bounces);
    ProjectileWorld pw;
    for (int32_t y = 0; y < 480; y += 12) pw.w.b.SetTerrainAt(144, y, 0), pw.w.b.SetTerrainAt(384, y, 0);
    TestCreature* source = pw.w.Make(200, 100);
    source->m_pAnimation = nullptr;
    auto* p = pw.MakeAs<CProjectileAnimated>(kStraight, source);
    p->m_bounceCount = bounces;
    p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 100), 0, 0);
    const int32_t id = p->m_id;
    std::string rebounds;  // the wall of each, as the direction turned
    char endedAt = '?';
    for (int tick = 0; tick < 200; ++tick) {
      const int32_t x = p->m_pos.x, step = p->m_stepX, count = p->m_bounceCount;
      p->Update();
      if (ResolveObject(id) == nullptr) {
        endedAt = wallAt(x);
        break;
      }
      if ((p->m_stepX < 0) != (step < 0)) rebounds += wallAt(x);
      EXPECT_EQ(p->m_bounceCount, count - ((p->m_stepX < 0) != (step < 0) ? 1 : 0)) << tick;
      EXPECT_EQ((p->m_extendedFlags & 0x1) != 0, p->m_bounceCount >= 0) << tick;
    }
    std::string expected;
    for (int32_t k = 0; k <= bounces; ++k) expected += k % 2 == 0 ? 'R' : 'L';
    EXPECT_EQ(rebounds, expected);
    EXPECT_EQ(endedAt, bounces % 2 == 0 ? 'L' : 'R');
    source->m_pAnimation = source->anim;
  }
}

TEST(ProjectileFlight, StraightFlightHitsOnOddTicks) {
  for (bool protectedTarget : {false, true}) {
    ProjectileWorld pw;
    TestCreature* source = pw.w.Make(100, 100);
    source->m_pAnimation = nullptr;
    TestCreature* standing = pw.w.Make(160, 100);
    pw.w.b.area->SortObjectsByY();
    if (protectedTarget) {
      standing->m_derivedStats.m_projectileImmunities.push_back(kStraight - 1);
      standing->m_tempStats.m_projectileImmunities.push_back(kStraight - 1);
    }
    auto* p = pw.MakeAs<CProjectileAnimated>(kStraight, source);
    p->AddEffect(ProjectileWorld::Effect(12));
    p->AddEffect(ProjectileWorld::Effect(13, 9));
    p->Fire(pw.w.b.area.get(), source->m_id, -1, CPoint(600, 100), 0, 0);
    p->m_stepX = 1024, p->m_stepY = 0;  // one pixel a tick, to stay in reach
    // In reach (11 pixels) from x 149 to 171: ticks 49..71, the odd
    // lifetimes among them.
    std::vector<int> hitTicks;
    for (int tick = 1; tick <= 80; ++tick) {
      const size_t before = pw.SentTo(standing->m_id).size();
      p->Update();
      if (pw.SentTo(standing->m_id).size() > before) hitTicks.push_back(tick);
    }
    if (protectedTarget) {
      EXPECT_TRUE(hitTicks.empty());
    } else {
      EXPECT_EQ(hitTicks.size(), 11u);
      for (size_t i = 1; i < hitTicks.size(); ++i) EXPECT_EQ(hitTicks[i] - hitTicks[i - 1], 2);
    }
    EXPECT_FALSE(pw.SentTo(source->m_id).empty()) << protectedTarget;
    source->m_pAnimation = source->anim;
  }
}

// ---- Drawing, through the recording effect viewport.

struct DrawWorld : ProjectileWorld {
  DrawWorld() {
    SetEffectViewport(&view);
    world.visible = CRect(0, 0, 640, 480);
    world.light = 0x808080;
    SetEffectWorld(&world);
  }
  ~DrawWorld() {
    SetEffectViewport(nullptr);
    SetEffectWorld(nullptr);
  }
  const CRecordingEffectViewport::Call* Last(const char* op) const {
    for (auto it = view.calls.rbegin(); it != view.calls.rend(); ++it)
      if (it->op == op) return &*it;
    return nullptr;
  }
  CRecordingEffectViewport view;
  CRecordingEffectWorld world;
};

TEST(ProjectileDrawing, FacingsMirrorFlipVisionAndTallFrames) {
  struct Case {
    uint16_t type, direction, sequence;
    uint32_t mirror;
  } cases[] = {{kMissile, 7, 1, 0x20}, {kMissile, 12, 4, 0x10}, {kF16, 12, 4, 0x10}, {kF16, 7, 7, 0}};
  for (const Case& c : cases) {
    DrawWorld dw;
    TestCreature* source = dw.w.Make(100, 100);
    auto* p = dw.MakeAs<CProjectileAnimated>(c.type, source);
    p->Fire(dw.w.b.area.get(), source->m_id, -1, CPoint(300, 300), 0, 0);
    p->m_direction = c.direction;
    p->Render(dw.w.b.area.get(), nullptr);
    EXPECT_EQ(p->m_animation.m_nCurrentSequence, c.sequence) << c.type << " " << c.direction;
    const auto* blit = dw.Last("frame");
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->flags & 0x30, c.mirror) << c.type << " " << c.direction;
    EXPECT_NE(blit->flags & 0x80, 0u);
  }
  {
    // Nobody sees the cell now: nothing is drawn, explored or not.
    DrawWorld dw;
    TestCreature* source = dw.w.Make(100, 100);
    auto* p = dw.MakeAs<CProjectileAnimated>(kMissile, source);
    p->Fire(dw.w.b.area.get(), source->m_id, -1, CPoint(300, 300), 0, 0);
    dw.w.b.SeeAll(CAreaVisionMap::kExplored);
    p->Render(dw.w.b.area.get(), nullptr);
    EXPECT_TRUE(dw.view.calls.empty());
  }
  {
    // A 600-pixel frame at height 100 is drawn 89 pixels lower.
    DrawWorld dw;
    TestCreature* source = dw.w.Make(100, 100);
    source->m_pAnimation = nullptr;
    auto* p = dw.MakeAs<CProjectileAnimated>(kTall, source);
    p->Fire(dw.w.b.area.get(), source->m_id, -1, CPoint(300, 300), 0, 0);
    p->m_posZ = 100;
    p->Render(dw.w.b.area.get(), nullptr);
    const auto* blit = dw.Last("frame");
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->point, CPoint(100, 100 - 11));
    p->m_posZ = 40;  // never below the ground
    p->Render(dw.w.b.area.get(), nullptr);
    EXPECT_EQ(dw.Last("frame")->point, CPoint(100, 100));
    source->m_pAnimation = source->anim;
  }
}

// The frames one kind drew: its anchors and flags, one per lock.
std::vector<std::pair<CPoint, uint32_t>> Frames(const CRecordingEffectViewport& view) {
  std::vector<std::pair<CPoint, uint32_t>> out;
  for (const auto& c : view.calls)
    if (c.op == "lock") out.emplace_back(c.point, c.flags);
  return out;
}

// Registered and placed on the area at the point; taken off again when
// the holder goes.
struct Placed {
  Placed(CProjectileBase& p, CGameArea* area, const CPoint& at) : p(p) {
    CObjectRegistry::Add(id, &p);
    p.m_id = id;
    p.AddToArea(area, at, 0, 0);
  }
  ~Placed() {
    p.RemoveFromArea();
    CObjectRegistry::Remove(id);
    p.m_id = -1;
  }
  CProjectileBase& p;
  int32_t id = -1;
};

TEST(ProjectileDrawing, BeamSegmentsClimbTowardTheTargetInTheirOwnFlags) {
  struct Case {
    bool ray;
    uint8_t translucent;
    int32_t offset;
    uint32_t flags;
    std::vector<int32_t> ys;
  } cases[] = {{false, 0, 1, 0x1, {100, 99, 99}},      {false, 1, -5, 0x88, {100, 101, 102}},
               {true, 0, 0, 0x20000, {100, 100, 100}}, {true, 0, 2, 0x20000, {100, 99, 98}}};
  for (const Case& c : cases) {
    DrawWorld dw;
    std::unique_ptr<CProjectileAnimated> p;
    if (c.ray) {
      auto* ray = new CProjectileRay(CResRef("SPMAGMIS"));
      ray->m_segmentCount = 3;
      ray->m_heightDifference = c.offset;
      p.reset(ray);
    } else {
      auto* beam = new CProjectileBeam(CResRef("SPMAGMIS"));
      beam->m_segmentCount = 3;
      beam->m_heightDifference = c.offset;
      beam->m_translucent = c.translucent;
      p.reset(beam);
    }
    Placed placed(*p, dw.w.b.area.get(), CPoint(100, 100));
    p->m_fixedX = 100 * 1024, p->m_fixedY = (100 * 4096 + 2) / 3;  // pixel y 100
    p->m_stepX = 20 * 1024, p->m_stepY = 0;
    p->Render(dw.w.b.area.get(), nullptr);
    const auto frames = Frames(dw.view);
    ASSERT_EQ(frames.size(), c.ys.size()) << c.ray << " " << c.offset;
    for (size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(frames[k].first, CPoint(100 + 20 * int32_t(k), c.ys[k])) << c.ray << " " << k;
      EXPECT_EQ(frames[k].second, c.flags) << c.ray << " " << k;
    }
  }
  {
    // A copy over a cell nobody sees now is left out; the others stay.
    DrawWorld dw;
    CProjectileBeam beam{CResRef("SPMAGMIS")};
    beam.m_segmentCount = 3;
    Placed placed(beam, dw.w.b.area.get(), CPoint(100, 100));
    beam.m_fixedX = 100 * 1024, beam.m_fixedY = (100 * 4096 + 2) / 3;  // pixel y 100
    beam.m_stepX = 40 * 1024, beam.m_stepY = 0;
    dw.w.b.area->m_visionMap.SetCell(dw.w.b.area->m_visionMap.GetCellIndex(CPoint(140, 100)),
                                     CAreaVisionMap::kExplored);
    beam.Render(dw.w.b.area.get(), nullptr);
    const auto frames = Frames(dw.view);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].first.x, 180);
  }
}

TEST(ProjectileDrawing, ColumnsRiseFrameByFrameAndStopAtTheAreasEdge) {
  // F5CELL: five sequences, each frame 10 x 6 about (2, 1).
  struct Case {
    int32_t flag;
    bool nearest;
    int32_t y;
    size_t drawn;
    uint32_t flags;
  } cases[] = {{0, false, 100, 5, 0x20001}, {1, false, 100, 5, 0x20088}, {0, true, 100, 5, 0x8020001},
               {0, false, 2, 3, 0x20001}};
  for (const Case& c : cases) {
    DrawWorld dw;
    dw.w.game.GetOptions().m_bNearestNeighbourScaling = c.nearest ? 1 : 0;
    CProjectileTargetLoop loop(CResRef("F5CELL"), CResRef(), 0, c.flag, 30);
    Placed placed(loop, dw.w.b.area.get(), CPoint(50, c.y));
    loop.Render(dw.w.b.area.get(), nullptr);
    const auto frames = Frames(dw.view);
    ASSERT_EQ(frames.size(), c.drawn) << c.y;
    for (size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(frames[k].first, CPoint(50, c.y - int32_t(k))) << k;
      EXPECT_EQ(frames[k].second, c.flags);
    }
    dw.w.game.GetOptions().m_bNearestNeighbourScaling = 0;
  }
  // The animated-once kind starts at its own sequence (a third of them
  // with a three-phased cell) and shows it again afterwards.
  for (bool phased : {false, true}) {
    DrawWorld dw;
    CProjectileAnimatedOnce once{CResRef("F5CELL")};
    once.m_extendedFlags = phased ? 0x20000 : 0;
    once.m_animation.SequenceSet(2);
    once.m_animation.FrameSet(1);
    Placed placed(once, dw.w.b.area.get(), CPoint(50, 100));
    once.Render(dw.w.b.area.get(), nullptr);
    EXPECT_EQ(Frames(dw.view).size(), phased ? 1u : 3u);
    EXPECT_EQ(once.m_animation.m_nCurrentSequence, 2);
    EXPECT_EQ(once.m_animation.m_nCurrentFrame, 1);
    ASSERT_FALSE(dw.view.calls.empty());
    EXPECT_EQ(dw.view.calls[0].flags, 0x20000u);
  }
}

TEST(ProjectileDrawing, SingleFramesTakeTheirStoredFlagsAndBlend) {
  struct Case {
    uint32_t stored, drawn, kept;
  } cases[] = {{0, 0x1, 0}, {8, 0x88, 0x88}, {0x88, 0x88, 0x88}};
  for (const Case& c : cases) {
    DrawWorld dw;
    CProjectilePlayOnce once(CResRef("SPMAGMIS"), CResRef(), CResRef(), c.stored, 77);
    Placed placed(once, dw.w.b.area.get(), CPoint(60, 70));
    once.Render(dw.w.b.area.get(), nullptr);
    const auto frames = Frames(dw.view);
    ASSERT_EQ(frames.size(), 1u) << c.stored;
    EXPECT_EQ(frames[0].first, CPoint(60, 70));
    EXPECT_EQ(frames[0].second, c.drawn) << c.stored;
    EXPECT_EQ(once.m_drawFlags, c.kept) << c.stored;
    EXPECT_EQ(dw.Last("cell")->option, 77);
    EXPECT_NE(dw.Last("walls"), nullptr);
  }
  {
    // The sequenced kind does not keep what it adds; nothing over an
    // unseen cell.
    DrawWorld dw;
    CProjectileSequenced seq(CResRef("SPMAG"), CResRef());
    seq.m_drawFlags = 8;
    Placed placed(seq, dw.w.b.area.get(), CPoint(60, 70));
    seq.Render(dw.w.b.area.get(), nullptr);
    ASSERT_EQ(Frames(dw.view).size(), 1u);
    EXPECT_EQ(Frames(dw.view)[0].second, 0x88u);
    EXPECT_EQ(seq.m_drawFlags, 8u);
    dw.view.calls.clear();
    dw.w.b.SeeAll(CAreaVisionMap::kExplored);
    seq.Render(dw.w.b.area.get(), nullptr);
    EXPECT_TRUE(dw.view.calls.empty());
  }
}

// ---- Messages.

TEST(ProjectileMessages, ScreenShakeRunsOnTheShownView) {
  ProjectileWorld pw;
  CAreaMeridian own(pw.w.b.area.get());
  IAreaViewport* standIn = pw.w.b.area->m_pViewport;
  pw.w.b.area->m_pViewport = &own;
  CMeridian* view = AreaMeridian(pw.w.b.area.get());
  ASSERT_NE(view, nullptr);
  CNetMessageScreenShake(1, 1, 10, 3, 3, 1).Run();
  EXPECT_EQ(view->m_bShakeActive, 1);
  EXPECT_EQ(view->m_shakeAmplitude, CPoint(3 * 1024, 3 * 1024));
  // Unforced, a running shake is left alone.
  CNetMessageScreenShake(1, 1, 10, 5, 5, 0).Run();
  EXPECT_EQ(view->m_shakeAmplitude, CPoint(3 * 1024, 3 * 1024));
  CNetMessageScreenShake(1, 1, 10, -2, 4, 1).Run();
  EXPECT_EQ(view->m_shakeAmplitude, CPoint(-2 * 1024, 4 * 1024));
  pw.w.b.area->m_pViewport = standIn;
}

}  // namespace
}  // namespace vortan::testing
