// The display effects: visual states switched on and off, the sanctuary glow, the image count, overlays, sequences, floating text, casting glows, spell-hit visuals and movies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureMessages.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/TableResources.h"
#include "game/EffectNetMessages.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/RecordsFixture.h"
#include "support/QuietWorldScreen.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

CActiveEffect* Effect(uint16_t opcode, uint32_t param1, uint32_t param2, const char* resource = "") {
  CActiveEffect* e = NewEffect(opcode);
  e->m_param1 = param1;
  e->m_param2 = param2;
  e->m_timing = CActiveEffect::kTimingAbsolute;
  e->m_duration = 100000;
  e->m_resource = CResRef(resource);
  return e;
}

// The visual states posted, in order: "state+" on, "state-" off, "state=n"
// for the image count.
std::string States(RecordingQueue& queue) {
  std::string s;
  for (const auto& m : queue.pending)
    if (auto* v = dynamic_cast<CNetMessageSetSpriteVisualFlag*>(m.get()))
      s += std::to_string(v->m_code) +
           (v->m_code == 3 ? "=" + std::to_string(v->m_on) : std::string(v->m_on ? "+" : "-")) + " ";
  return s;
}

// The rebuild as the state refresh runs it.
void Rebuild(CGameSprite& c) {
  c.m_tempStats = c.m_derivedStats;
  c.m_bStatsLive = 0;
  c.RebuildDerivedStats();
  c.m_bStatsLive = 1;
}

struct DisplayWorld {
  DisplayWorld() {
    w.game.m_worldTimer.m_active = 0;
    w.game.m_worldTimer.m_gameTime = 1000;
    w.b.area->m_pMessageQueue = &w.queue;
    c = w.Make(200, 200);
    launchesBefore = ProjectileLaunches().size();
  }
  ~DisplayWorld() {
    c->TimedEffectList().DeleteAll();
    RemoveAreaProjectiles(*w.b.area);
    w.b.area->m_pMessageQueue = nullptr;
    ProjectileLaunches().resize(launchesBefore);
  }
  int Count() { return c->TimedEffectList().GetCount(); }
  // The effect's pass over a fresh queue: what it posted.
  std::string Pass() {
    w.queue.pending.clear();
    Rebuild(*c);
    return States(w.queue);
  }
  CreatureWorld w;
  TestCreature* c;
  size_t launchesBefore;
};

// Each state goes on with parameter 2 = 0; 154 and 158 switch the other
// off first, and each writes its statistics under rebuild.
TEST(VisualStateEffects, EachOpcodeSwitchesItsStateAndWritesItsStatistics) {
  struct Case {
    uint16_t opcode;
    const char* posted;
    int32_t stat, value;   // one statistic written
    int32_t stat2, value2;  // and a second (0: none)
  } cases[] = {
      {153, "4+ ", 63, 1, 0, 0},  {154, "8- 1+ ", 62, 1, 66, 0}, {155, "5+ ", 64, 1, 0, 0},
      {156, "6+ ", 65, 1, 0, 0},  {157, "7+ ", 67, 1, 58, 1},    {158, "1- 8+ ", 62, 0, 66, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.opcode);
    DisplayWorld d;
    // The opposite statistics start set, so that a write of 0 shows.
    d.c->TimedEffectList().AddTail(Effect(k.opcode, 0, 0));
    d.c->m_tempStats = d.c->m_derivedStats;
    d.c->m_bStatsLive = 0;
    d.c->m_derivedStats.SetStat(62, 1);
    d.c->m_derivedStats.SetStat(66, 1);
    d.c->TimedEffectList().Process(*d.c);
    d.c->m_bStatsLive = 1;
    EXPECT_EQ(States(d.w.queue), k.posted);
    EXPECT_EQ(d.c->m_derivedStats.GetStat(k.stat), k.value);
    if (k.stat2 != 0) {
      EXPECT_EQ(d.c->m_derivedStats.GetStat(k.stat2), k.value2);
    }
    EXPECT_EQ((d.c->m_derivedStats.m_nState & 0x20) != 0, k.opcode == 157);
    EXPECT_EQ(d.Count(), 1);  // held while in force
  }
}

// Switching off always goes out; switching on only when the state does
// not show yet or the creature asks for its states again (outside a
// rebuild); parameter 2 other than 0 shows the resource instead.
TEST(VisualStateEffects, OnIsSentOnceWhileOffIsAlwaysSent) {
  struct Case {
    uint16_t opcode;
    uint32_t param2;
    const char *first, *second;
  } cases[] = {
      {154, 0, "8- 1+ ", "8- "},
      {158, 0, "1- 8+ ", "1- "},
      {155, 0, "5+ ", ""},
      {155, 1, "", ""},
      {153, 0, "4+ ", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.opcode) + "/" + std::to_string(k.param2));
    DisplayWorld d;
    d.c->TimedEffectList().AddTail(Effect(k.opcode, 0, k.param2, "SPSHIELD"));
    d.c->TimedEffectList().AddTail(Effect(k.opcode, 0, k.param2, "SPSHIELD"));
    EXPECT_EQ(d.Pass().substr(0, std::string(k.first).size()), k.first);
    d.w.queue.Flush();
    // Shown now: the second pass (and the second effect) sends on no more.
    std::string again = d.Pass();
    EXPECT_EQ(again, std::string(k.second) + k.second);
  }
  // Asked outside a rebuild, the state goes out again.
  DisplayWorld d;
  d.c->TimedEffectList().AddTail(Effect(155, 0, 0));
  d.Pass();
  d.w.queue.Flush();
  std::unique_ptr<CActiveEffect> direct(Effect(155, 0, 0));
  d.w.queue.pending.clear();
  direct->ApplyEffect(*d.c);
  EXPECT_EQ(States(d.w.queue), "5+ ");
}

TEST(VisualStateEffects, TheSanctuaryGlowTintsAllTwentyEightLocations) {
  DisplayWorld d;
  d.c->TimedEffectList().AddTail(Effect(153, 0, 0));
  d.Pass();
  const auto& tints = d.c->m_derivedStats.m_colourEntries;
  ASSERT_EQ(tints.size(), 28u);
  EXPECT_EQ(tints[0].words[0], 1u);
  EXPECT_EQ(tints[6].words[0], 1u | (6u << 8));
  EXPECT_EQ(tints[7].words[0], 1u | (0x10u << 8));
  EXPECT_EQ(tints[27].words[0], 1u | (0x36u << 8));
  EXPECT_EQ(tints[27].words[1], 0xA57200u);
  EXPECT_EQ(tints[27].words[2], 1u);
  EXPECT_EQ(d.c->m_bTintRefresh, 1);
  // With a resource instead there is no glow.
  DisplayWorld other;
  other.c->TimedEffectList().AddTail(Effect(153, 0, 1, "SPSHIELD"));
  other.Pass();
  EXPECT_TRUE(other.c->m_derivedStats.m_colourEntries.empty());
}

TEST(VisualStateEffects, TheImageCountGoesOutWhenItChangesAndZeroEndsIt) {
  DisplayWorld d;
  d.c->TimedEffectList().AddTail(Effect(159, 3, 0));
  EXPECT_EQ(d.Pass(), "3=3 ");
  EXPECT_NE(d.c->m_derivedStats.m_nState & 0x40000000, 0u);
  d.w.queue.Flush();
  EXPECT_EQ(d.c->m_nMirrorImages, 3);
  EXPECT_EQ(d.Pass(), "");  // unchanged: nothing more
  EXPECT_EQ(d.Count(), 1);
  d.c->TimedEffectList().DeleteAll();
  d.c->TimedEffectList().AddTail(Effect(159, 0, 0));
  EXPECT_EQ(d.Pass(), "3=0 ");
  EXPECT_EQ(d.Count(), 0);
  d.w.queue.Flush();
  EXPECT_EQ(d.c->m_nMirrorImages, 0);
}

// On a dead creature (base state word) 156 and 159 end without a word.
TEST(VisualStateEffects, TheDeadEndShieldAndImageCount) {
  for (uint16_t opcode : {156, 159}) {
    SCOPED_TRACE(opcode);
    DisplayWorld d;
    d.c->m_baseStats.SetU32(F::kState, 0x800);
    d.c->TimedEffectList().AddTail(Effect(opcode, 2, 0));
    d.w.queue.pending.clear();
    d.c->TimedEffectList().Process(*d.c);
    EXPECT_EQ(States(d.w.queue), "");
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.c->m_derivedStats.GetStat(65), 0);
  }
}

TEST(DisplayEffects, StateOverlay79ShowsNothingAndStays) {
  for (uint32_t overlay : {79u, 12u}) {
    SCOPED_TRACE(overlay);
    DisplayWorld d;
    d.c->TimedEffectList().AddTail(Effect(142, 0, overlay));
    for (int i = 0; i < 3; ++i) d.Pass();
    EXPECT_EQ(d.c->HasStateOverlay(int32_t(overlay)) != 0, overlay != 79);
    EXPECT_TRUE(d.c->m_stateOverlays.empty() == (overlay == 79));
    EXPECT_EQ(d.Count(), 1);
  }
}

// 138 and 139 wait while the snapshot is dead; alive they act once and end.
TEST(DisplayEffects, SequenceAndFloatingTextWaitOnTheDead) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead);
    DisplayWorld d;
    d.c->m_nSequence = 6;
    d.c->TimedEffectList().AddTail(Effect(138, 0, 0x101));
    d.c->TimedEffectList().AddTail(Effect(139, 4321, 0));
    d.c->m_tempStats = d.c->m_derivedStats;
    d.c->m_tempStats.m_nState = dead ? 0x800 : 0;
    d.c->m_bStatsLive = 0;
    d.c->TimedEffectList().Process(*d.c);
    d.c->m_bStatsLive = 1;
    EXPECT_EQ(d.c->m_nSequence, dead ? 6 : 1);  // the low byte of parameter 2
    EXPECT_EQ(d.w.queue.Count(CNetMessageDisplayTextRef::kKind, CNetMessageDisplayTextRef::kSubtype), dead ? 0 : 1);
    EXPECT_EQ(d.Count(), dead ? 2 : 0);
  }
}

TEST(DisplayEffects, FloatingTextNeedsATextTheOptionAndNoSuppression) {
  struct Case {
    uint32_t text;
    int32_t level;
    uint8_t suppressed;
    int posted;
  } cases[] = {
      {4321, 8, 0, 1}, {0xFFFFFFFF, 8, 0, 0}, {4321, 0xFF & ~8, 0, 0}, {4321, 8, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.level) + "/" + std::to_string(k.suppressed));
    DisplayWorld d;
    d.w.game.m_options.m_nEffectTextLevel = k.level;
    d.c->m_bEffectTextSuppressed = k.suppressed;
    d.c->m_baseStats.SetU32(F::kLongName, 77);
    std::unique_ptr<CActiveEffect> e(Effect(139, k.text, 0));
    e->ApplyEffect(*d.c);
    ASSERT_EQ(d.w.queue.Count(CNetMessageDisplayTextRef::kKind, CNetMessageDisplayTextRef::kSubtype), k.posted);
    EXPECT_TRUE(e->m_bSpent);
    if (k.posted == 0) continue;
    auto* m = dynamic_cast<CNetMessageDisplayTextRef*>(d.w.queue.pending.back().get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_text, 4321u);
    EXPECT_EQ(m->m_textColour, 0xBED7D7u);
    EXPECT_EQ(m->m_target, d.c->m_id);
  }
}

// The projectile-made visuals: what is launched (the factory type), and
// whether it is announced to the others.
struct Shown {
  int launches = 0;
  uint16_t type = 0;
  int32_t target = -2;
  int announced = 0;  // projectile messages
  int visuals = 0;    // visual-effect messages
  int bursts = 0;     // burst visuals on the area
};

Shown Show(DisplayWorld& d, CActiveEffect* effect) {
  Shown s;
  std::unique_ptr<CActiveEffect> e(effect);
  e->ApplyEffect(*d.c);
  EXPECT_TRUE(e->m_bSpent);
  s.launches = int(ProjectileLaunches().size() - d.launchesBefore);
  if (s.launches > 0) {
    s.type = ProjectileLaunches().back().type;
    s.target = ProjectileLaunches().back().targetId;
  }
  for (const auto& m : d.w.queue.pending) {
    if (dynamic_cast<CNetMessageCreateProjectile*>(m.get()) != nullptr) ++s.announced;
    if (dynamic_cast<CNetMessageCreateVisualEffect*>(m.get()) != nullptr) ++s.visuals;
  }
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&d.w.b.area->m_layers[k], &d.w.b.area->m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;)
        s.bursts += dynamic_cast<CProjectileBurstVisual*>(ResolveObject(list->GetNext(p))) != nullptr;
  return s;
}

TEST(DisplayEffects, SpellHitVisualsByTheSecondParameter) {
  struct Case {
    uint32_t param2;
    int launches;
    uint16_t type;
    int announced, visuals, bursts;
  } cases[] = {
      {0, 1, 119, 1, 0, 0},  {2, 1, 121, 1, 0, 0},  {4, 1, 122, 1, 0, 0},  {30, 1, 142, 1, 0, 0},
      {3, 0, 0, 0, 0, 0},    {27, 0, 0, 0, 0, 0},   {31, 0, 0, 0, 0, 0},   {32, 0, 0, 0, 0, 1},
      {34, 0, 0, 0, 0, 1},   {35, 1, 146, 0, 0, 0}, {36, 1, 147, 0, 0, 0}, {37, 1, 148, 1, 0, 0},
      {38, 0, 0, 0, 1, 0},   {39, 1, 208, 1, 0, 0}, {40, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.param2);
    DisplayWorld d;
    Shown s = Show(d, Effect(141, 0, k.param2));
    EXPECT_EQ(s.launches, k.launches);
    if (k.launches) {
      EXPECT_EQ(s.type, k.type);
      EXPECT_EQ(s.target, d.c->m_id);
    }
    EXPECT_EQ(s.announced, k.announced);
    EXPECT_EQ(s.visuals, k.visuals);
    EXPECT_EQ(s.bursts, k.bursts);
  }
  // Parameter 1 other than 0: at the effect's point, at no one.
  DisplayWorld d;
  CActiveEffect* e = Effect(141, 1, 0);
  e->m_targetPoint = CPoint(300, 260);
  Shown s = Show(d, e);
  EXPECT_EQ(s.target, -1);
  auto* m = dynamic_cast<CNetMessageCreateProjectile*>(d.w.queue.pending.back().get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_x, 300u);
  EXPECT_EQ(m->m_y, 260u);
}

// The casting glow waits for an area; placed, the creature shows it at
// its next rebuild and the effect ends.
TEST(DisplayEffects, CastingGlowWithoutAnAreaFiresOnEntry) {
  DisplayWorld d;
  d.c->RemoveFromArea();
  d.c->TimedEffectList().AddTail(Effect(140, 0, 10));
  d.Pass();
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(ProjectileLaunches().size(), d.launchesBefore);
  d.c->AddToArea(d.w.b.area.get(), {200, 200}, 0, 0);
  d.Pass();
  EXPECT_EQ(d.Count(), 0);
  ASSERT_EQ(ProjectileLaunches().size(), d.launchesBefore + 1);
  EXPECT_EQ(ProjectileLaunches().back().type, 112);  // parameter 2 = 10: id 111
  ASSERT_EQ(d.w.queue.Count(CNetMessageCreateProjectile::kKind, CNetMessageCreateProjectile::kSubtype), 1);
  // Parameter 2 in 9..16 picks ids 110..117; outside, the id is
  // parameter 1's low half.
  for (auto [param2, type] : {std::pair{9u, 111}, {16u, 118}, {8u, 0x43}, {17u, 0x43}}) {
    SCOPED_TRACE(param2);
    DisplayWorld other;
    std::unique_ptr<CActiveEffect> e(Effect(140, 0x10042, param2));
    e->ApplyEffect(*other.c);
    ASSERT_EQ(ProjectileLaunches().size(), other.launchesBefore + 1);
    EXPECT_EQ(ProjectileLaunches().back().type, type);
    EXPECT_TRUE(e->m_bSpent);
  }
}

// A world screen that keeps the movies it is asked to play.
class MovieScreen : public QuietWorldScreen {
 public:
  bool PlayMovie(const char* name, uint8_t, uint8_t) override {
    played += std::string(name) + " ";
    return true;
  }
  std::string played;
};

TEST(DisplayEffects, AMovieNeedsItsFileOrAReplacement) {
  const TempDir& dir = GeneratedFixtureDir("form-display");
  AttachBytes("MVESND", 1012, *ReadFile(dir / "MVESND.2da"));
  AttachBytes("FXMOVIE", 1023, *ReadFile(dir / "FXMOVIE.wbm"));
  DisplayWorld d;
  ASSERT_TRUE(Load2DA(d.w.game.m_rules.Table(RuleTable::MVESND), CResRef("MVESND")));
  MovieScreen screen;
  GameServices services;
  services.world = &screen;
  SetGameServicesForTest(&services);
  for (const char* name : {"FXMOVIE", "FXSCORE", "FXQUIET", "NOSUCH"}) {
    std::unique_ptr<CActiveEffect> e(Effect(152, 0, 0, name));
    e->ApplyEffect(*d.c);
    EXPECT_TRUE(e->m_bSpent) << name;
  }
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(screen.played, "FXMOVIE FXSCORE ");
}

// What a blood visual leaves on a creature, to compare one made by the
// effect with one made directly.
std::string HitVisual(const CGameSprite& c) {
  return c.m_vcHitImpact.GetResRef().ToString().GetString() + std::string("/") +
         c.m_vcHitDrops.GetResRef().ToString().GetString() + "/" + std::to_string(c.m_nHitDropBase) + "/" +
         std::to_string(c.m_nHitDropRandom) + "/" + std::to_string(c.m_nHitImpactFlags) + "/" +
         std::to_string(c.m_nHitDropFlags);
}

TEST(DisplayEffects, BloodVisualsByTheSecondParameter) {
  struct Case {
    uint32_t param2;
    int kind, size;  // -1: nothing shown
  } cases[] = {{1, 0, 5}, {2, 0, 4}, {3, 0, 3}, {4, 1, 0}, {6, 1, 0}, {7, 2, 0},
               {8, 2, 1}, {9, 2, 2}, {10, 4, 0}, {0, -1, 0}, {11, -1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.param2);
    DisplayWorld d;
    TestCreature* expected = d.w.Make(100, 100);
    const std::string before = HitVisual(*d.c);
    if (k.kind >= 0) expected->AddBloodEffect(uint8_t(k.kind), uint8_t(k.size), 128);
    std::unique_ptr<CActiveEffect> e(Effect(170, 0, k.param2));
    e->ApplyEffect(*d.c);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(HitVisual(*d.c), k.kind >= 0 ? HitVisual(*expected) : before);
  }
}

TEST(DisplayEffects, TheSoundPlaysHereAndIsAnnounced) {
  DisplayWorld d;
  std::unique_ptr<CActiveEffect> e(Effect(174, 0, 0, "EFF_M01"));
  e->ApplyEffect(*d.c);
  EXPECT_TRUE(e->m_bSpent);
  ASSERT_FALSE(d.w.queue.pending.empty());
  auto* m = dynamic_cast<CNetMessagePlaySound*>(d.w.queue.pending.back().get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_sound, CResRef("EFF_M01"));
  EXPECT_EQ(m->m_target, d.c->m_id);
}

TEST(DisplayEffects, VisualEffectByTheSecondParameter) {
  struct Case {
    uint32_t param2;
    bool dead, spent;
    int visuals;
  } cases[] = {
      {0, false, true, 1}, {2, false, true, 1}, {1, false, false, 0}, {3, false, false, 0}, {0, true, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.param2) + (k.dead ? " dead" : ""));
    DisplayWorld d;
    if (k.dead) d.c->m_derivedStats.m_nState |= 0x800;
    std::unique_ptr<CActiveEffect> e(Effect(215, 0, k.param2, "SPFLSH"));
    e->m_targetPoint = CPoint(240, 250);
    e->ApplyEffect(*d.c);
    EXPECT_EQ(e->m_bSpent, k.spent);
    int visuals = 0;
    CNetMessageCreateVisualEffect* last = nullptr;
    for (const auto& m : d.w.queue.pending)
      if (auto* v = dynamic_cast<CNetMessageCreateVisualEffect*>(m.get())) ++visuals, last = v;
    EXPECT_EQ(visuals, k.visuals);
    if (last != nullptr) {
      EXPECT_EQ(last->m_x, k.param2 == 2 ? 240 : 200);
    }
  }
}

}  // namespace
}  // namespace vortan::testing
