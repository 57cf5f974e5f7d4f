// Summoning: which table a summoning draws from and what side its creatures take, counts and budgets, the party's limits, the unsummon effect, the arrival kinds, the summoning of area objects and tables that make nothing.
#include "effects/Summoning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "area/GameContainer.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/projectiles/ProjectileTestWorld.h"
#include "game/EffectNetMessages.h"
#include "net/AreaObjectMessages.h"
#include "rules/records/RecordsFixture.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;
constexpr uint8_t kGood = 2, kEvil = 255, kNeutral = 128;

// A party summoner that keeps the limit feedback it is asked to show
// (kind 51: argument 1 the celestial limit, 0 the normal one).
class FeedbackCreature : public TestCreature {
 public:
  void BuildFeedbackText(int32_t kind, int32_t value1, int32_t, int32_t, int32_t, int32_t, const CString&) override {
    if (kind == 51) limits.push_back(value1 == 1 ? 0xF000BAu : 0xF000BBu);
  }
  std::vector<uint32_t> limits;
};

class SummoningTest : public ::testing::Test {
 protected:
  // The generated tables and creatures as resources, before the game (and
  // its rules) is made. SPRKLCLR stays out: other tests read the
  // sparkles' own table.
  static void SetUpTestSuite() {
    static bool attached = false;
    if (attached) return;
    attached = true;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(GeneratedFixtureDir("summoning").str())) {
      const std::string stem = entry.path().stem().string(), ext = entry.path().extension().string();
      if (stem == "SPRKLCLR") continue;
      std::optional<Bytes> bytes = ReadFile(entry.path().string());
      ASSERT_TRUE(bytes.has_value()) << entry.path();
      AttachBytes(stem, ext == ".cre" ? 1009 : 1012, *bytes);
    }
  }

  void SetUp() override {
    w.game.m_worldTimer.m_gameTime = 1000;
    w.game.m_worldTimer.m_active = 0;
    w.b.area->m_pMessageQueue = &w.queue;
  }
  // The arrival projectiles fly on the area until it goes.
  void TearDown() override {
    RemoveAreaProjectiles(*w.b.area);
    w.b.area->m_pMessageQueue = nullptr;
  }

  CActiveEffect* Summoning(uint16_t opcode, uint32_t param1, uint32_t param2, uint32_t special = 0,
                           uint32_t seconds = 60) {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = param1;
    e->m_param2 = param2;
    e->m_special |= special;
    e->m_timing = CActiveEffect::kTimingAbsolute;
    e->m_duration = w.game.m_worldTimer.m_gameTime + seconds * 15;
    e->m_targetPoint = CPoint(320, 240);
    return e;
  }

  // Runs the effect on the summoner as the rebuild would; the effect is kept
  // for the test to read.
  std::unique_ptr<CActiveEffect> Apply(CActiveEffect* raw, CGameSprite& summoner) {
    std::unique_ptr<CActiveEffect> e(raw);
    EXPECT_EQ(e->ApplyEffect(summoner), 1u);
    return e;
  }

  // The creatures summoned so far: each is told who summoned it.
  std::vector<CGameSprite*> Summoned() const {
    std::vector<CGameSprite*> out;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageAddTrigger*>(m.get()); t != nullptr && t->m_trigger == 0x97)
        if (CGameSprite* c = ResolveCreature(t->m_target)) out.push_back(c);
    return out;
  }

  int Posted(char kind, uint8_t subtype) const { return w.queue.Count(kind, subtype); }

  // A creature of the generated file standing in the area, on the game's
  // first non-party list (a summoned ally of the party).
  void ListedAlly(const char* resource, int32_t x) {
    std::unique_ptr<CActiveEffect> e(Summoning(67, 0, 0));
    e->m_resource = resource;
    TestCreature* helper = w.Make(x, 400, kGood);
    e->ApplyEffect(*helper);
    w.queue.pending.clear();
    w.queue.kinds.clear();
  }

  FeedbackCreature* PartySummoner() {
    auto c = std::make_unique<FeedbackCreature>();
    FeedbackCreature* s = c.get();
    int32_t id = -1;
    CObjectRegistry::Add(id, s);
    s->m_id = id;
    s->m_liveTypeAI.m_EnemyAlly = s->m_fileSpec.m_EnemyAlly = kGood;
    s->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
    w.creatures.push_back(std::move(c));
    EXPECT_TRUE(w.game.AddCharacterToParty(s->m_id, -1));
    return s;
  }

  CreatureWorld w;
};

// Which table, which side, whether the ally joins the list and loses its
// kill value.
TEST_F(SummoningTest, TheTableAndTheSideFollowParameter2SpecialAndTheSummonersSide) {
  struct Case {
    uint32_t param2, special;
    uint8_t summoner;
    const char* creature;
    uint8_t ea;
    bool listed;
  } cases[] = {
      {7, 0, kGood, "SUMXP500", kEvil, false},   // MONSUM03, inverted
      {7, 1, kGood, "SUMCOST1", 4, true},        // list entry 7 is past the 7 rows: MONSUM01
      {6, 1, kGood, "SUMLIST", 4, true},         // list entry 6
      {0, 0, kGood, "SUMCOST1", 4, true},
      {0, 0, kEvil, "SUMCOST1", kEvil, false},
      {0, 0, kNeutral, "SUMCOST1", kNeutral, false},
      {0, 0, 30, "SUMCOST1", 4, true},           // the good side's last EA
      {0, 0, 31, "SUMCOST1", kNeutral, false},
      {0, 0, 199, "SUMCOST1", kNeutral, false},
      {0, 0, 200, "SUMCOST1", kEvil, false},     // the evil side's first
      {5, 0, kEvil, "SUMCOST1", 4, true},        // inverted: allies of the evil side
      {10, 0, kGood, "SUMCOST1", 4, true},       // every value above 9 is MONSUM01
      {1, 0, kGood, "SUMXP0", 4, true},
      {3, 0, kGood, "SUMANIML", 4, true},
      {9, 0, kGood, "SUMCOST1", kEvil, false},   // ANISUM02, inverted
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.param2) + "/" + std::to_string(k.special) + "/" + std::to_string(k.summoner));
    TestCreature* s = w.Make(100, 100, k.summoner);
    auto e = Apply(Summoning(127, k.param2 == 1 ? 1 : 0, k.param2, k.special), *s);
    std::vector<CGameSprite*> made = Summoned();
    ASSERT_GE(made.size(), 1u);
    CGameSprite* c = made[0];
    EXPECT_EQ(c->m_resRef, CResRef(k.creature));
    EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, k.ea);
    EXPECT_EQ(c->m_liveSpec.m_EnemyAlly, k.ea);
    EXPECT_EQ(c->m_fileSpec.m_EnemyAlly, k.ea);
    EXPECT_EQ(w.game.IsInNpcListA(c->m_id), k.listed);
    EXPECT_EQ(c->m_baseStats.U32(F::kXPValue), k.listed ? 0u : 77u);
    EXPECT_TRUE(e->m_bSpent);
    for (CGameSprite* m : made) w.game.RemoveFromNpcListA(m->m_id);
    w.queue.pending.clear();
  }
}

TEST_F(SummoningTest, TheDiceOf331AreRolledOnceAndEachCreatureCostsOne) {
  TestCreature* s = w.Make(100, 100, kGood);
  CActiveEffect* raw = Summoning(331, 0, 0);
  ASSERT_EQ(raw->m_special, 1u);
  raw->m_diceCount = 2;
  raw->m_diceSides = 4;
  auto e = Apply(raw, *s);
  const size_t first = Summoned().size();
  EXPECT_GE(first, 2u);
  EXPECT_LE(first, 8u);
  EXPECT_EQ(int32_t(e->m_param1), 0);
  EXPECT_EQ(e->m_firstApplication, 0u);
  // A second application rolls nothing: one creature, one cost.
  e->m_bSpent = false;
  e->ApplyEffect(*s);
  EXPECT_EQ(Summoned().size(), first + 1);
  EXPECT_EQ(int32_t(e->m_param1), -1);
}

TEST_F(SummoningTest, AnExperienceBudgetIsSpentByTheCreaturesExperience) {
  TestCreature* s = w.Make(100, 100, kGood);
  auto e = Apply(Summoning(127, 1, 2), *s);  // MONSUM03: experience 500
  EXPECT_EQ(Summoned().size(), 1u);
  EXPECT_EQ(int32_t(e->m_param1), -499);
  // Special bit 2: the budget is the caster level on the first application.
  CActiveEffect* level = Summoning(127, 0, 0, 2);
  level->m_casterLevel = 3;
  auto l = Apply(level, *s);
  EXPECT_EQ(Summoned().size(), 1u + 3u);
  // Only special 1 makes every creature cost 1: with special 2 a table of
  // experience 500 spends the caster level at once.
  CActiveEffect* costly = Summoning(127, 0, 0, 2);
  costly->m_casterLevel = 3;
  costly->m_resource = "MONSUM03";
  auto c = Apply(costly, *s);
  EXPECT_EQ(Summoned().size(), 1u + 3u + 1u);
  EXPECT_EQ(int32_t(c->m_param1), -497);
}

TEST_F(SummoningTest, APartySummonerAtALimitSummonsNothingAndSaysWhichLimit) {
  FeedbackCreature* s = PartySummoner();
  // NORMAL is 2: two listed summons of gender 6 in the area reach it.
  ListedAlly("SUMCOST1", 200);
  ListedAlly("SUMCOST1", 260);
  ASSERT_EQ(w.game.CountSummonedCreatures(), 2u);
  auto e = Apply(Summoning(127, 1, 0), *s);
  EXPECT_TRUE(Summoned().empty());
  EXPECT_EQ(s->limits, std::vector<uint32_t>{0xF000BBu});
  EXPECT_TRUE(e->m_bSpent);
  w.queue.pending.clear();
  s->limits.clear();

  // CELESTIAL is 1: the celestial name meets its own limit first.
  ListedAlly("DEVAGOOD", 320);
  ASSERT_EQ(w.game.CountCelestialSummons(), 1u);
  CActiveEffect* celestial = Summoning(127, 1, 0);
  celestial->m_resource = "DEVAGOOD";
  Apply(celestial, *s);
  EXPECT_TRUE(Summoned().empty());
  EXPECT_EQ(s->limits, std::vector<uint32_t>{0xF000BAu});
  // The same name summoned by a creature outside the party meets no limit.
  w.queue.pending.clear();
  TestCreature* stranger = w.Make(500, 100, kGood);
  CActiveEffect* free = Summoning(127, 1, 0);
  free->m_resource = "DEVAGOOD";
  Apply(free, *stranger);
  EXPECT_EQ(Summoned().size(), 1u);
}

// Below the limits the check is made again after each creature: one short
// of NORMAL, the first creature reaches it and ends the loop.
TEST_F(SummoningTest, ALimitReachedWhileSummoningEndsTheLoop) {
  FeedbackCreature* s = PartySummoner();
  ListedAlly("SUMCOST1", 200);
  auto e = Apply(Summoning(127, 5, 0, 1), *s);
  EXPECT_EQ(Summoned().size(), 1u);
  EXPECT_EQ(s->limits, std::vector<uint32_t>{0xF000BBu});
  EXPECT_EQ(int32_t(e->m_param1), 4);
}

TEST_F(SummoningTest, TheUnsummonWaitsTheSummoningsRemainingTimeAndPermanentSummonsStay) {
  TestCreature* s = w.Make(100, 100, kGood);
  Apply(Summoning(127, 1, 0, 0, 60), *s);
  ASSERT_EQ(Summoned().size(), 1u);
  CGameSprite* c = Summoned()[0];
  const CActiveEffect* unsummon = c->TimedEffectList().FindByOpcode(68);
  ASSERT_NE(unsummon, nullptr);
  EXPECT_EQ(unsummon->m_timing, CActiveEffect::kTimingWaitingPermanent);
  EXPECT_EQ(unsummon->m_duration, 1000u + 60 * 15);
  EXPECT_EQ(unsummon->m_param1, 1u);
  // The creature's rebuilds apply it once the 60 seconds have run.
  auto rebuild = [](CGameSprite& creature) {
    creature.m_tempStats = creature.m_derivedStats;
    creature.m_bStatsLive = 0;
    creature.RebuildDerivedStats();
    creature.m_bStatsLive = 1;
  };
  w.game.m_worldTimer.m_gameTime = 1000 + 60 * 15 - 1;
  rebuild(*c);
  EXPECT_EQ(c->m_bRemovalRequested, 0);
  w.game.m_worldTimer.m_gameTime = 1000 + 60 * 15;
  rebuild(*c);
  EXPECT_EQ(c->m_bRemovalRequested, 1);

  w.queue.pending.clear();
  CActiveEffect* forever = Summoning(127, 1, 0);
  forever->m_timing = CActiveEffect::kTimingPermanent;
  Apply(forever, *s);
  ASSERT_EQ(Summoned().size(), 1u);
  EXPECT_EQ(Summoned()[0]->TimedEffectList().FindByOpcode(68), nullptr);
}

TEST_F(SummoningTest, TheUnsummonTakesOutOnlyACreatureInAnAreaThatIsNoPartyMember) {
  struct Case {
    bool party, inArea;
    bool spent, removal;
  } cases[] = {{false, true, true, true}, {false, false, false, false}, {true, true, true, false},
               {true, false, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.party) + std::to_string(k.inArea));
    TestCreature* c = w.Make(200, 200, kGood, k.inArea);
    if (k.party) {
      ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
    }
    std::unique_ptr<CActiveEffect> e(NewEffect(68));
    w.queue.pending.clear();
    w.queue.kinds.clear();
    e->ApplyEffect(*c);
    EXPECT_EQ(e->m_bSpent, k.spent);
    EXPECT_EQ(c->m_bRemovalRequested != 0, k.removal);
    EXPECT_EQ(Posted('C', CNetMessageCreateVisualEffect::kSubtype), k.removal ? 1 : 0);
    bool overflow = false;
    if (k.party) w.game.RemoveFromParty(c->m_id, overflow, 0);
  }
}

TEST_F(SummoningTest, TheArrivalKindHidesAndFlashesTheCreatureOrFiresTheProjectile) {
  struct Case {
    const char* kind;
    uint32_t hidden, flash;
  } cases[] = {{"SPSUMGTE", 90, 85}, {"spsumgte", 90, 85}, {"SPPLANAR", 28, 23}, {"SPSPEV", 9, 6},
               {"SPSUMP", 25, 22},   {"SPUNKNWN", 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    uint32_t h = 1, f = 1;
    GetSummoningKindTicks(CResRef(k.kind), h, f);
    EXPECT_EQ(h, k.hidden);
    EXPECT_EQ(f, k.flash);
  }
  TestCreature* c = w.Make(200, 200, kGood);
  PlaySummoningAnimation(CResRef("SPSUMGTE"), CPoint(12, 16), *c, w.b.area.get());
  const CActiveEffect* hide = c->TimedEffectList().FindByOpcode(271);
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->m_duration, 1000u + 90);
  EXPECT_EQ(hide->m_param2, 1u);
  EXPECT_EQ(hide->m_sourceId, c->m_id);
  const CActiveEffect* flash = c->TimedEffectList().FindByOpcode(215);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->m_duration, 1000u + 85);
  EXPECT_EQ(flash->m_resource, CResRef("SPGFLSH1"));
  c->TimedEffectList().DeleteAll();

  TestCreature* d = w.Make(300, 200, kGood);
  PlaySummoningAnimation(CResRef("SPUNKNWN"), CPoint(18, 16), *d, w.b.area.get());
  EXPECT_EQ(d->TimedEffectList().FindByOpcode(215), nullptr);

  w.queue.pending.clear();
  w.queue.kinds.clear();
  TestCreature* p = w.Make(400, 200, kGood);
  PlaySummoningAnimation(CResRef(), CPoint(25, 16), *p, w.b.area.get());
  EXPECT_EQ(Posted('C', CNetMessageCreateProjectile::kSubtype), 1);
  for (const auto& m : w.queue.pending)
    if (auto* launch = dynamic_cast<CNetMessageCreateProjectile*>(m.get())) {
      // The message carries the type, one above the table's number.
      EXPECT_EQ(launch->m_nType, 144);
      EXPECT_EQ(launch->m_projectileTarget, p->m_id);
      EXPECT_EQ(launch->m_height, 30u);
    }
  EXPECT_EQ(p->TimedEffectList().FindByOpcode(271), nullptr);
  // No area: nothing at all.
  w.queue.pending.clear();
  w.queue.kinds.clear();
  PlaySummoningAnimation(CResRef("SPSUMGTE"), CPoint(25, 16), *p, nullptr);
  EXPECT_TRUE(w.queue.kinds.empty());
  EXPECT_EQ(p->TimedEffectList().FindByOpcode(271), nullptr);
}

TEST_F(SummoningTest, OneCreatureByParameter2NearTheSummonerOrTheTargetPoint) {
  struct Case {
    uint32_t param2;
    uint8_t summoner;
    bool nearSummoner;
    uint8_t ea;
    bool listed;
  } cases[] = {{4, kGood, true, kNeutral, false}, {3, kGood, true, 4, true}, {0, kGood, false, 4, true},
               {0, kEvil, false, kEvil, false}, {5, kGood, false, kEvil, false}, {5, kEvil, false, 4, false},
               {2, kGood, false, kNeutral, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.param2) + "/" + std::to_string(k.summoner));
    w.queue.pending.clear();
    TestCreature* s = w.Make(96, 96, k.summoner);
    CActiveEffect* raw = Summoning(67, 0, k.param2);
    raw->m_resource = "SUMCOST1";
    auto e = Apply(raw, *s);
    ASSERT_EQ(Summoned().size(), 1u);
    CGameSprite* c = Summoned()[0];
    const CPoint from = k.nearSummoner ? s->m_pos : CPoint(320, 240);
    const int32_t dx = c->m_pos.x - from.x, dy = c->m_pos.y - from.y;
    EXPECT_LE(dx * dx + dy * dy, 48 * 48) << c->m_pos.x << "," << c->m_pos.y;
    EXPECT_EQ(c->GetEA(), k.ea);
    EXPECT_EQ(w.game.IsInNpcListA(c->m_id), k.listed);
    EXPECT_TRUE(e->m_bSpent);
    w.game.RemoveFromNpcListA(c->m_id);
  }
  // Special 1 turns the creature the summoner's way to it; any other
  // special sets its sequence 1 before a random facing.
  for (uint32_t special : {1u, 0u}) {
    SCOPED_TRACE(special);
    w.queue.pending.clear();
    TestCreature* s = w.Make(96, 96, kGood);
    CActiveEffect* raw = Summoning(67, 0, 2, special);
    raw->m_resource = "SUMCOST1";
    raw->m_targetPoint = CPoint(400, 96);
    Apply(raw, *s);
    ASSERT_EQ(Summoned().size(), 1u);
    CGameSprite* c = Summoned()[0];
    if (special == 1) {
      EXPECT_EQ(c->m_nDirection, s->GetDirectionTo(c->m_pos));
    } else {
      EXPECT_EQ(c->m_nSequence, 1);
    }
  }
  // A creature file that is not there leaves the effect waiting.
  TestCreature* s = w.Make(96, 96, kGood);
  CActiveEffect* missing = Summoning(67, 0, 0);
  missing->m_resource = "NOSUCH";
  auto m = Apply(missing, *s);
  EXPECT_FALSE(m->m_bSpent);
  // So does a summoner in no area.
  TestCreature* away = w.Make(0, 0, kGood, false);
  CActiveEffect* later = Summoning(67, 0, 0);
  later->m_resource = "SUMCOST1";
  EXPECT_FALSE(Apply(later, *away)->m_bSpent);
}

TEST_F(SummoningTest, AContainerSummonsAtItsOwnPointAsAnEnemy) {
  CGameContainer* box = w.b.Container(400, 300);
  CActiveEffect* e = Summoning(127, 1, 0);
  e->m_targetPoint = box->m_pos;
  w.queue.pending.clear();
  box->AddEffect(e, 0);  // the container owns and deletes it
  std::vector<CGameSprite*> made = Summoned();
  ASSERT_EQ(made.size(), 1u);
  const int32_t dx = made[0]->m_pos.x - box->m_pos.x, dy = made[0]->m_pos.y - box->m_pos.y;
  EXPECT_LE(dx * dx + dy * dy, 48 * 48);
  EXPECT_EQ(made[0]->GetEA(), kEvil);
  EXPECT_EQ(made[0]->m_baseStats.U32(F::kXPValue), 77u);
  EXPECT_EQ(Posted('C', CNetMessagePlaySound::kSubtype), 1);
  // An inverted table makes allies of an object's summons, listed but
  // keeping their kill value.
  w.queue.pending.clear();
  CActiveEffect* inverted = Summoning(127, 1, 5);
  inverted->m_targetPoint = box->m_pos;
  box->AddEffect(inverted, 0);
  made = Summoned();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->GetEA(), 4);
  EXPECT_TRUE(w.game.IsInNpcListA(made[0]->m_id));
  EXPECT_EQ(made[0]->m_baseStats.U32(F::kXPValue), 77u);
}

TEST_F(SummoningTest, ATableThatMakesNothingEndsWithOneLogLine) {
  TestCreature* s = w.Make(100, 100, kGood);
  for (const char* table : {"NOTHING", "NOSUCHTB"}) {
    SCOPED_TRACE(table);
    LogCapture log;
    CActiveEffect* e = Summoning(127, 5, 0);
    e->m_resource = table;
    EXPECT_TRUE(Apply(e, *s)->m_bSpent);
    EXPECT_EQ(log.Count("Summoning: 64 draws"), 1);
    EXPECT_TRUE(Summoned().empty());
  }
  // Creatures of experience 0 cost nothing: the same bound ends them.
  LogCapture log;
  auto free = Apply(Summoning(127, 1, 1), *s);  // MONSUM02
  EXPECT_EQ(Summoned().size(), 64u);
  EXPECT_EQ(log.Count("Summoning: 64 draws"), 1);
  // A count of more than 100 stops at 100.
  w.queue.pending.clear();
  LogCapture log100;
  CActiveEffect* many = Summoning(127, 500, 0, 1);
  auto m = Apply(many, *s);
  EXPECT_EQ(Summoned().size(), 100u);
  EXPECT_EQ(log100.Count("Summoning: 100 creatures"), 1);
}

}  // namespace
}  // namespace vortan::testing
