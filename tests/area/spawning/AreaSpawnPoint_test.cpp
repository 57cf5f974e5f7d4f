// Spawn points over a fake world: the record, derived values, the spawn check, spawning and re-arming.
#include "area/spawning/AreaSpawnPoint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "area/spawning/SpawnWorld.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Random.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace vortan::testing;

namespace {

struct FakeWorld;

struct FakeCreature : ISpawnedCreature {
  FakeCreature(FakeWorld* w, std::string r, SpawnCreatureParams p) : world(w), resref(std::move(r)), params(p) {}
  int32_t GetExperienceValue() const override;
  bool IsDeadAndCanLie() const override { return false; }
  uint8_t GetListKind() const override { return 1; }
  int32_t GetDirectionTo(const CPoint&) const override { return 4; }
  void AddToArea(CGameArea*, const CPoint& pos, int32_t, uint8_t) override;
  void SetFacing(int32_t d) override { facing = d; }
  void Delete() override;
  FakeWorld* world;
  std::string resref;
  SpawnCreatureParams params;
  int32_t facing = -1;
};

// A world whose party, sight and creatures a test sets; it keeps every
// creature made, placed or deleted.
struct FakeWorld : CRecordingSpawnWorld {
  bool IsPointSeen(CGameArea*, const CPoint& p) const override {
    for (const CPoint& s : seen)
      if (s == p) return true;
    return seenCalls-- > 0 || allSeen;
  }
  std::vector<SpawnPartyMember> GetParty(CGameArea*) const override { return party; }
  std::vector<CPoint> GetListedOthers(CGameArea*) const override { return others; }
  bool HasLivingSpawnedCreatures(CGameArea*) const override { return livingSpawned; }
  int32_t GetGroupDifficulty(const std::string& g) const override {
    return groups ? groups->GetDifficulty(g) : 0;
  }
  std::string GetGroupMember(const std::string& g, int32_t row) const override {
    return groups ? groups->GetMember(g, row) : "*";
  }
  ISpawnedCreature* CreateCreature(const std::string& resref, const SpawnCreatureParams& p) override {
    createRequests.push_back(resref);
    if (missing.count(resref)) return nullptr;
    made.push_back(std::make_unique<FakeCreature>(this, resref, p));
    return made.back().get();
  }
  std::vector<CPoint> ComputeFormationPoints(int32_t f, int32_t angle, bool) override {
    formationCalls.push_back({f, angle});
    std::vector<CPoint> pts;
    for (int i = 0; i < 7; ++i) pts.push_back(CPoint{i * 2000, 0});
    return pts;
  }
  std::vector<SpawnPartyMember> party;
  std::vector<CPoint> others;
  std::vector<CPoint> seen;
  mutable int seenCalls = 0;  // the next calls answer "seen"
  bool allSeen = false;
  bool livingSpawned = false;
  std::map<std::string, int32_t> xp;
  std::map<std::string, bool> missing;
  std::unique_ptr<CSpawnGroupTable> groups;
  std::vector<std::unique_ptr<FakeCreature>> made;
  std::vector<FakeCreature*> placed, deleted;
  std::vector<CPoint> placedAt;
  std::vector<std::pair<int32_t, int32_t>> formationCalls;
};

int32_t FakeCreature::GetExperienceValue() const {
  auto it = world->xp.find(resref);
  return it == world->xp.end() ? 0 : it->second;
}
void FakeCreature::AddToArea(CGameArea*, const CPoint& pos, int32_t, uint8_t) {
  world->placed.push_back(this);
  world->placedAt.push_back(pos);
}
void FakeCreature::Delete() { world->deleted.push_back(this); }

SpawnPointRecord Record(std::vector<std::string> entries, uint16_t maximum = 5) {
  SpawnPointRecord r;
  r.name = "Sp";
  r.x = 320;
  r.y = 240;
  for (size_t i = 0; i < entries.size(); ++i) r.entries[i] = entries[i];
  r.entryCount = uint16_t(entries.size());
  r.powerFactor = 100;
  r.period = 10;
  r.maximum = maximum;
  r.enabled = 1;
  r.schedule = 0xFFFFFF;
  r.lifetime = 600;
  return r;
}

struct SpawnTest : ::testing::Test {
  void SetUp() override { vortan::SeedRand15(7); }
  FakeWorld world;
};

}  // namespace

TEST(SpawnPointRecordTest, GeneratedRecordsReadAndRoundTripByteExactly) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"spawn-records", dir.str()}), 0);
  auto bytes = ReadFile(dir / "spawn_basic.bin");
  ASSERT_TRUE(bytes && bytes->size() == 200);
  auto sp = CAreaSpawnPoint::FromBytes(*bytes);
  ASSERT_TRUE(sp);
  const SpawnPointRecord& r = sp->GetRecord();
  EXPECT_EQ(r.name, "SpawnA");
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 240);
  EXPECT_EQ(r.entries[0], "GOBLIN");
  EXPECT_EQ(r.entryCount, 1);
  EXPECT_EQ(r.period, 10);
  EXPECT_EQ(r.lifetime, 600u);
  EXPECT_EQ(r.paramA, 7);
  EXPECT_EQ(r.paramB, 9);
  EXPECT_EQ(r.rearmDelay, 30u);
  EXPECT_EQ(sp->GetPosition(), (CPoint{320, 240}));
  // Probabilities 0 act as 100 but the record keeps its 0.
  EXPECT_EQ(sp->GetProbability(false), 100);
  EXPECT_EQ(sp->GetProbability(true), 100);
  auto out = sp->WriteAreaRecord();
  EXPECT_EQ(Bytes(out.begin(), out.end()), *bytes);

  // Run-time fields are written where they belong, the rest unchanged.
  sp->GetRecord().period = 0x1234;
  sp->GetRecord().countdown = -2;
  out = sp->WriteAreaRecord();
  EXPECT_EQ(out[120], 0x34);
  EXPECT_EQ(out[121], 0x12);
  EXPECT_EQ(out[148], 0xFE);
  EXPECT_EQ(out[151], 0xFF);
  EXPECT_EQ(Bytes(out.begin() + 152, out.end()), Bytes(bytes->begin() + 152, bytes->end()));

  auto group = ReadFile(dir / "spawn_group.bin");
  ASSERT_TRUE(group);
  auto gp = CAreaSpawnPoint::FromBytes(*group);
  ASSERT_TRUE(gp);
  EXPECT_EQ(gp->GetWeightSum(), 4);
  // Every truncation is refused.
  for (size_t n = 0; n < 200; ++n) EXPECT_FALSE(CAreaSpawnPoint::FromBytes(std::span(bytes->data(), n))) << n;
}

TEST_F(SpawnTest, DerivedValuesFollowTheDifficulty) {
  struct Case {
    int32_t d;
    uint16_t flags, maximum, power, delay, prob;
    int32_t limit, max, rearm, p;
  };
  const Case cases[] = {
      {50, 0, 4, 100, 100, 30, 12, 4, 100, 30},
      {50, 0x08 | 0x100 | 0x200, 4, 100, 100, 30, 18, 6, 75, 45},
      {-100, 0x08 | 0x200, 4, 100, 100, 30, 0, 1, 100, 1},
      {100, 0x200 | 0x100, 0, 100, 0, 90, 12, 0, 1, 100},
      {25, 0x08, 0, 50, 0, 0, 7, 1, 0, 100},
  };
  for (const Case& c : cases) {
    world.difficulty = c.d;
    SpawnPointRecord r = Record({"A"}, c.maximum);
    r.flags = c.flags;
    r.powerFactor = c.power;
    r.rearmDelay = c.delay;
    r.dayProbability = c.prob;
    CAreaSpawnPoint sp(r, &world);
    EXPECT_EQ(sp.GetPowerLimit(12), c.limit) << c.flags;
    EXPECT_EQ(sp.GetMaximumCount(), c.max) << c.flags;
    EXPECT_EQ(int32_t(sp.GetRearmDelaySeconds()), c.rearm) << c.flags;
    EXPECT_EQ(sp.GetProbability(false), c.p) << c.flags;
  }
}

TEST_F(SpawnTest, ASpawnPointNeverHoldsASaveBack) {
  CAreaSpawnPoint sp(Record({"A"}, 1), &world);
  uint32_t reason = 0;
  EXPECT_TRUE(sp.CanSaveGame(reason, 0, 1));
  EXPECT_EQ(reason, 0xFFFFFFFFu);
  reason = 0;
  EXPECT_TRUE(sp.CanSaveGame(reason, 1, 1));  // nor a rest
  EXPECT_EQ(reason, 0xFFFFFFFFu);
}

TEST_F(SpawnTest, ScheduleBitsStandForHoursWithBit23ForMidnight) {
  SpawnPointRecord r = Record({"A"});
  r.schedule = 1u << 23;
  CAreaSpawnPoint sp(r, &world);
  EXPECT_EQ(CAreaSpawnPoint::HourOfTime(0), 0u);
  EXPECT_EQ(CAreaSpawnPoint::HourOfTime(2249), 0u);
  EXPECT_EQ(CAreaSpawnPoint::HourOfTime(2250), 1u);
  EXPECT_EQ(CAreaSpawnPoint::HourOfTime(108000 - 2250), 0u);
  EXPECT_TRUE(sp.IsScheduledAt(100));
  EXPECT_FALSE(sp.IsScheduledAt(2250));
  sp.GetRecord().schedule = 1;  // hour 1
  EXPECT_TRUE(sp.IsScheduledAt(2250 + 4499));
  EXPECT_FALSE(sp.IsScheduledAt(2250 + 4500));
}

// The party stands near and nothing sees the point; the check runs on the
// frames of its ID. Answers the number of creatures placed.
namespace {
void Near(FakeWorld& w, int32_t level = 12) { w.party = {{level, true, CPoint{400, 300}}}; }
}  // namespace

TEST_F(SpawnTest, PhaseTestAndPeriodGrowth) {
  Near(world);
  world.timeRunning = true;
  world.xp["A"] = 1;
  SpawnPointRecord r = Record({"A"}, 1);
  r.flags = CAreaSpawnPoint::kFlagRearmByCountdownOnly;
  CAreaSpawnPoint sp(r, &world);
  sp.m_id = 157;  // 157 mod 150 = 7
  sp.m_updateMask = 0;
  const uint16_t periods[] = {16, 25, 38, 58};
  for (uint16_t expect : periods) {
    const uint32_t span = 15u * sp.GetRecord().period;
    world.gameTime = span * 3 + 157 % span + 1;  // off phase
    sp.RunSpawnCheck(true, 0);
    world.gameTime -= 1;
    sp.GetRecord().flags &= uint16_t(~CAreaSpawnPoint::kFlagSpawned);
    size_t before = world.placed.size();
    EXPECT_FALSE(sp.CanUpdateThisFrame(true, 0));
    EXPECT_EQ(sp.GetRecord().period, expect);
    EXPECT_EQ(world.placed.size(), before + 1);
  }
  EXPECT_EQ(world.placed.size(), 4u);
  // Growth stops at 4369.
  sp.GetRecord().period = 4369;
  sp.GetRecord().flags = 0;
  world.gameTime = 15u * 4369 + 157;
  sp.RunSpawnCheck(true, 0);
  EXPECT_EQ(sp.GetRecord().period, 4369);
  EXPECT_EQ(world.placed.size(), 5u);
  // A period of 0 acts as 1.
  sp.GetRecord().period = 0;
  EXPECT_TRUE(sp.IsPhaseTick(15 * 9 + 157 % 15));
  EXPECT_FALSE(sp.IsPhaseTick(15 * 9 + 157 % 15 + 1));
}

TEST_F(SpawnTest, CheckStopsWhenSeenFarDisabledOffScheduleOrTimeStopped) {
  world.timeRunning = true;
  world.xp["A"] = 1;
  SpawnPointRecord r = Record({"A"}, 1);
  auto make = [&] {
    auto sp = std::make_unique<CAreaSpawnPoint>(r, &world);
    sp->m_id = 0;
    sp->m_updateMask = 0;
    return sp;
  };
  // Seen by the party, however near.
  Near(world);
  world.allSeen = true;
  make()->RunSpawnCheck(true, 0);
  EXPECT_TRUE(world.placed.empty());
  EXPECT_TRUE(world.createRequests.empty());
  world.allSeen = false;
  // Far away: 800 pixels across, 600 (= 800 with y counted 4/3) down.
  world.party = {{12, true, CPoint{320 + 800, 240}}, {12, true, CPoint{320, 240 + 600}}};
  make()->RunSpawnCheck(true, 0);
  EXPECT_TRUE(world.placed.empty());
  // A member in another area does not count; a listed other near does.
  world.party = {{12, false, CPoint{320, 240}}};
  world.others = {CPoint{2000, 2000}, CPoint{330, 250}};
  make()->RunSpawnCheck(true, 0);
  EXPECT_EQ(world.placed.size(), 1u);
  world.others.clear();
  Near(world);
  // Time stopped, disabled, off schedule, or this machine does not control it.
  make()->RunSpawnCheck(false, 0);
  r.enabled = 0;
  make()->RunSpawnCheck(true, 0);
  r.enabled = 1;
  r.schedule = 0;
  make()->RunSpawnCheck(true, 0);
  r.schedule = 0xFFFFFF;
  EXPECT_EQ(world.placed.size(), 1u);
  // Night probability 1 at night: almost every roll fails.
  r.nightProbability = 1;
  world.night = true;
  int spawnedAtNight = 0;
  for (int i = 0; i < 50; ++i) {
    auto sp = make();
    sp->RunSpawnCheck(true, 0);
    spawnedAtNight += sp->GetRecord().flags & CAreaSpawnPoint::kFlagSpawned ? 1 : 0;
  }
  EXPECT_LT(spawnedAtNight, 5);
}

TEST_F(SpawnTest, PowerLimitStopsTheThirdCreature) {
  world.xp["A"] = 5;
  CAreaSpawnPoint sp(Record({"A"}, 9), &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(world.placed.size(), 2u);
  ASSERT_EQ(world.deleted.size(), 1u);  // the third, 15 > 12
  EXPECT_EQ(world.made.size(), 3u);
  // Capped by the maximum count.
  FakeWorld w2;
  w2.xp["A"] = 5;
  CAreaSpawnPoint one(Record({"A"}, 1), &w2);
  one.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(w2.placed.size(), 1u);
  // Parameters and placement: formation offsets in thousandths of a cell,
  // cell centres, facing toward the target.
  FakeCreature* c = world.placed[0];
  EXPECT_EQ(c->params.paramA, 0);
  EXPECT_EQ(c->params.expiry, 15u * 600);
  EXPECT_EQ(c->params.schedule, 0x7FFFFFFFu);
  EXPECT_EQ(world.placedAt[0], (CPoint{16 * 20 + 8, 12 * 20 + 6}));
  EXPECT_EQ(world.placedAt[1], (CPoint{16 * 22 + 8, 12 * 20 + 6}));
  EXPECT_EQ(c->facing, 4);
  ASSERT_EQ(world.formationCalls.size(), 1u);
  EXPECT_EQ(world.formationCalls[0].second, 90);
  EXPECT_GE(world.formationCalls[0].first, 1);
  EXPECT_LE(world.formationCalls[0].first, 9);
}

TEST_F(SpawnTest, TooStrongFirstChoiceFallsBackToEntryZero) {
  // Entry 1 is always chosen by weight; alone it passes the limit of 12.
  world.xp["WEAK"] = 20;  // entry 0 is spawned whatever its power
  world.xp["STRONG"] = 50;
  SpawnPointRecord r = Record({"WEAK", "STRONG"}, 3);
  r.flags = CAreaSpawnPoint::kFlagWeighted;
  r.weights = {0, 1};
  CAreaSpawnPoint sp(r, &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  ASSERT_EQ(world.placed.size(), 1u);
  EXPECT_EQ(world.placed[0]->resref, "WEAK");
  ASSERT_EQ(world.deleted.size(), 2u);  // the strong one, then a second weak one (40 > 12)
  EXPECT_EQ(world.deleted[0]->resref, "STRONG");
}

TEST_F(SpawnTest, OneShotDisablesAndSetsNoExpiry) {
  world.gameTime = 1000;
  SpawnPointRecord r = Record({"A"}, 1);
  r.flags = CAreaSpawnPoint::kFlagOnce;
  CAreaSpawnPoint sp(r, &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  ASSERT_EQ(world.made.size(), 1u);
  EXPECT_EQ(world.made[0]->params.expiry, 1000u + 15u * ((0xFFFFFFFFu - 1000u) / 15u));
  auto out = sp.WriteAreaRecord();
  EXPECT_EQ(out[134] | (out[135] << 8), 0);
  EXPECT_TRUE(sp.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
  // Disabled: the next spawn does nothing.
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(world.made.size(), 1u);
}

TEST_F(SpawnTest, MaximumZeroStillArmsAndRearmRules) {
  SpawnPointRecord r = Record({"A"}, 0);
  CAreaSpawnPoint sp(r, &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_TRUE(world.createRequests.empty());
  EXPECT_TRUE(sp.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
  EXPECT_EQ(sp.GetRecord().countdown, 72000);
  // AdvanceTime counts down and re-arms at 0.
  EXPECT_TRUE(sp.AdvanceTime(71999));
  EXPECT_EQ(sp.GetRecord().countdown, 1);
  EXPECT_TRUE(sp.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
  EXPECT_TRUE(sp.AdvanceTime(100));
  EXPECT_EQ(sp.GetRecord().countdown, 0);
  EXPECT_FALSE(sp.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);

  // Flag 0x10: 15 x the record's delay; the frame check counts it down.
  r.flags = CAreaSpawnPoint::kFlagUseRearmDelay | CAreaSpawnPoint::kFlagRearmByCountdownOnly;
  r.rearmDelay = 2;
  CAreaSpawnPoint sp2(r, &world);
  sp2.m_id = 1;
  sp2.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(sp2.GetRecord().countdown, 30);
  for (int i = 0; i < 29; ++i) sp2.RunSpawnCheck(true, 0);
  EXPECT_TRUE(sp2.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
  sp2.RunSpawnCheck(true, 0);
  EXPECT_FALSE(sp2.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);

  // Without 0x0001 the point re-arms once its creatures are gone.
  r.flags = 0;
  CAreaSpawnPoint sp3(r, &world);
  sp3.m_id = 0;
  sp3.m_updateMask = 0;
  sp3.GetRecord().flags = CAreaSpawnPoint::kFlagSpawned;
  sp3.GetRecord().countdown = 500;
  world.timeRunning = true;
  world.livingSpawned = true;
  sp3.RunSpawnCheck(true, 0);
  EXPECT_TRUE(sp3.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
  world.livingSpawned = false;
  sp3.RunSpawnCheck(true, 0);
  EXPECT_FALSE(sp3.GetRecord().flags & CAreaSpawnPoint::kFlagSpawned);
}

TEST_F(SpawnTest, MissingCreaturesCountAndSeenCellsStop) {
  world.missing["GONE"] = true;
  world.xp["A"] = 1;
  CAreaSpawnPoint sp(Record({"GONE"}, 3), &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(world.createRequests.size(), 3u);  // each failure counts as spawned
  EXPECT_TRUE(world.placed.empty());
  // The own cell is tested first, then each creature's: a seen creature cell
  // deletes the creature and ends the spawn.
  FakeWorld w;
  w.seen = {CPoint{16 * 22 + 8, 12 * 20 + 6}};
  CAreaSpawnPoint sp2(Record({"A"}, 5), &w);
  sp2.SpawnCreatures(CPoint{0, 0}, 12);
  EXPECT_EQ(w.placed.size(), 1u);
  EXPECT_EQ(w.deleted.size(), 1u);
}

TEST_F(SpawnTest, SpawnGroupsFromTheGeneratedTable) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"spawn-records", dir.str()}), 0);
  auto text = ReadFile(dir / "SpawnGrp.2da");
  ASSERT_TRUE(text);
  C2DATable table;
  table.LoadText(std::string(text->begin(), text->end()));
  world.groups = std::make_unique<CSpawnGroupTable>(table);
  EXPECT_EQ(world.GetGroupDifficulty("RDPACK"), 6);
  EXPECT_EQ(world.GetGroupMember("RDPACK", 3), "OGRE");
  EXPECT_EQ(world.GetGroupMember("RDPACK", 4), "*");
  EXPECT_EQ(world.GetGroupDifficulty("NOPE"), 0);

  // RDPACK (difficulty 6) within a limit of 12: all three members, then
  // a second pass reaches 12 and ends the spawn.
  CAreaSpawnPoint sp(Record({"RDPACK"}, 10), &world);
  sp.SpawnCreatures(CPoint{0, 0}, 12);
  ASSERT_EQ(world.placed.size(), 6u);
  EXPECT_EQ(world.placed[2]->resref, "OGRE");
  // A member that cannot be made is skipped without counting.
  FakeWorld w;
  w.groups = std::make_unique<CSpawnGroupTable>(table);
  w.missing["ORC"] = true;
  CAreaSpawnPoint sp2(Record({"RDPACK"}, 10), &w);
  sp2.SpawnCreatures(CPoint{0, 0}, 6);
  ASSERT_EQ(w.placed.size(), 1u);
  EXPECT_EQ(w.placed[0]->resref, "OGRE");
  // A group whose members cannot be made ends the spawn.
  FakeWorld w3;
  w3.groups = std::make_unique<CSpawnGroupTable>(table);
  w3.missing["ORC"] = true;
  CAreaSpawnPoint sp3(Record({"RDSOLO"}, 10), &w3);
  sp3.SpawnCreatures(CPoint{0, 0}, 100);
  EXPECT_EQ(w3.createRequests.size(), 1u);
  // A member whose cell is seen is deleted, counted and tried again.
  FakeWorld w4;
  w4.groups = std::make_unique<CSpawnGroupTable>(table);
  w4.seen = {CPoint{16 * 20 + 8, 12 * 20 + 6}};
  CAreaSpawnPoint sp4(Record({"RDSOLO"}, 1), &w4);
  sp4.SpawnCreatures(CPoint{0, 0}, 100);
  ASSERT_EQ(w4.deleted.size(), 1u);
  ASSERT_EQ(w4.placed.size(), 1u);
  EXPECT_EQ(w4.placedAt[0], (CPoint{16 * 22 + 8, 12 * 20 + 6}));
}
