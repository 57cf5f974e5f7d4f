// Rest encounters: the hour, the chances and their scaling, the count and budget passes, spawn groups and the placement scan.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/RestEncounterSeam.h"
#include "framework/core/Random.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "net/AreaObjectMessages.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Runs an area's rest encounter against a fake world and checks who comes, when, and what is
// written back to the area's record. Encounter builds a party of one level 5 member and a usable
// record, a test changes single fields of that record, and Run makes the call. World hands out a
// Made for each creature asked for and keeps it, so a test can read afterwards which were placed,
// deleted or given a removal time. The world hook is global: the Encounter built last owns it, so
// an earlier one in the same test must finish its runs first.
struct World;

// The function-local static gives one directory for the whole process, so what the generator
// writes there is still present when its records are read back.
const TempDir& GeneratedDir() {
  static TempDir dir;
  return dir;
}

struct Made : IRestEncounterCreature {
  Made(World* w, std::string n, int32_t xp) : world(w), name(std::move(n)), xp(xp) {}
  int32_t GetExperienceValue() const override { return xp; }
  bool IsDeadAndCanLie() const override { return false; }
  uint8_t GetListKind() const override { return 0; }
  int32_t GetDirectionTo(const CPoint&) const override { return 4; }
  void AddToArea(CGameArea*, const CPoint& p, int32_t, uint8_t) override {
    placed = true;
    pos = p;
  }
  void SetFacing(int32_t) override {}
  // Deleting only sets a flag. The object stays in World::made, so a test can still ask a rejected
  // creature for its name and state.
  void Delete() override { deleted = true; }
  void SetRemovalTime(uint32_t t) override { removal = t; }
  const uint8_t* GetTerrainTable() const override { return nullptr; }
  World* world;
  std::string name;
  int32_t xp;
  bool placed = false, deleted = false;
  uint32_t removal = 0;
  CPoint pos;
};

// Creatures by name with their experience; groups by name.
struct World : IRestEncounterWorld {
  // The world keeps ownership and returns a raw pointer. Because the vector holds unique_ptrs, its
  // growth moves only those pointers and creatures handed out earlier stay where they are.
  IRestEncounterCreature* CreateCreature(const CResRef& n, const SpawnCreatureParams& p) override {
    const std::string name = n.ToString().GetString();
    params = p;
    // The count is asked first because xp[name] alone would insert a 0 for an unknown name. An
    // unlisted creature is worth 10.
    made.push_back(std::make_unique<Made>(this, name, xp.count(name) ? xp[name] : 10));
    return made.back().get();
  }
  int32_t GetGroupDifficulty(const std::string& g) const override {
    auto it = groups.find(g);
    return it == groups.end() ? 0 : it->second.first;
  }
  // Rows count from 1. A group of two answers rows 1 and 2 from indexes 0 and 1, while row 0, row
  // 3 and any row of an unknown group give "*".
  std::string GetGroupMember(const std::string& g, int32_t row) const override {
    auto it = groups.find(g);
    if (it == groups.end() || row < 1 || row > int32_t(it->second.second.size())) return "*";
    return it->second.second[size_t(row - 1)];
  }
  int32_t GetGroupRowCount() const override { return 10; }
  std::vector<CPoint> ComputeFormationPoints(int32_t, int32_t) override { return std::vector<CPoint>(7, {0, 0}); }
  CPoint FindNearestOpenPoint(CGameArea*, const CPoint& cell, IRestEncounterCreature*) override { return cell; }
  // Names come in order of creation, leaving out creatures that were made but never added to the
  // area.
  std::vector<std::string> Placed() const {
    std::vector<std::string> out;
    for (auto& m : made)
      if (m->placed) out.push_back(m->name);
    return out;
  }
  std::map<std::string, int32_t> xp;
  std::map<std::string, std::pair<int32_t, std::vector<std::string>>> groups;
  std::vector<std::unique_ptr<Made>> made;
  SpawnCreatureParams params;
};

struct Encounter {
  Encounter() {
    SetRestEncounterWorld(&world);
    game.m_pPartyMessageQueue = &queue;
    b.area->m_pGame = &game;
    // The slot only borrows the area, which the builder owns. Members are destroyed in reverse
    // order, so b goes before game, and the destructor has to empty the slot first or game would
    // be torn down holding a dead pointer.
    game.m_gameAreas[0] = b.area.get();
    game.SetVisibleAreaIndex(0);
    b.area->m_pMessageQueue = &queue;
    StubCreature* c = b.Creature(400, 300);
    // The budget is this level times the level factor: with the factor of 100 set below it is 500,
    // and with 1000 it is 5000.
    c->m_derivedStats.m_nLevel1 = 5;
    EXPECT_TRUE(game.AddCharacterToParty(c->m_id, -1));
    // Enabled, every hour a hit by night and day, one entry "A".
    Set16(CGameArea::kRestEnabled, 1);
    Set16(CGameArea::kRestDayChance, 100);
    Set16(CGameArea::kRestNightChance, 100);
    Set16(CGameArea::kRestEntryCount, 1);
    Set16(CGameArea::kRestMaxCreatures, 1);
    Set16(CGameArea::kRestLevelFactor, 100);
    Name(0, "A");
  }
  ~Encounter() {
    game.m_gameAreas[0] = nullptr;
    SetRestEncounterWorld(nullptr);
  }
  // The record stores its words low byte first: 1000 is 0x03E8 and becomes E8, 03. Get16 reads
  // them back in the same order.
  void Set16(size_t off, uint16_t v) {
    b.area->m_restBlock[off] = uint8_t(v);
    b.area->m_restBlock[off + 1] = uint8_t(v >> 8);
  }
  uint16_t Get16(size_t off) const { return uint16_t(b.area->m_restBlock[off] | (b.area->m_restBlock[off + 1] << 8)); }
  // An entry's name is a field of 8 bytes, cleared first so that a shorter name leaves no tail of
  // the old one. A name of more than 8 characters would run into the next entry.
  void Name(int e, const char* n) {
    std::memset(b.area->m_restBlock + CGameArea::kRestNames + 8 * e, 0, 8);
    std::memcpy(b.area->m_restBlock + CGameArea::kRestNames + 8 * e, n, std::strlen(n));
  }
  bool Run(uint32_t& out) { return b.area->SpawnRestEncounter(out); }
  TestServices services;
  CMerGame game;
  // At 16 by 12 pixels a cell, this is 100 by 100 cells, and the member at (400, 300) stands in
  // cell (25, 25).
  AreaBuilder b{1600, 1200};
  World world;
  CPostedMessageQueue queue;
};

TEST(RestEncounter, DisabledEmptyOrWithoutAMaximumGivesNone) {
  for (int which = 0; which < 3; ++which) {
    Encounter e;
    e.Set16(which == 0 ? CGameArea::kRestEnabled : which == 1 ? CGameArea::kRestEntryCount
                                                              : CGameArea::kRestMaxCreatures, 0);
    e.Set16(CGameArea::kRestNightChance, 150);
    // Starting from 99 shows that a failed run writes 0 itself and does not just leave the value
    // alone.
    uint32_t out = 99;
    EXPECT_FALSE(e.Run(out)) << which;
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(e.world.made.empty());
    // A hit hour lowers a chance above 100 even when nothing can come.
    EXPECT_EQ(e.Get16(CGameArea::kRestNightChance), which == 0 ? 150 : 50) << which;
  }
}

TEST(RestEncounter, AChanceAbove100HitsTheFirstHourAndIsStoredLowered) {
  Encounter e;
  e.game.m_worldTimer.m_gameTime = 40000;  // day
  // An hour is 4500 units long, so a result below 4500 means the first hour hit. The hit takes 100
  // off the stored chance, 150 to 50, and leaves the rest for a later sleep.
  e.Set16(CGameArea::kRestDayChance, 150);
  uint32_t out = 0;
  EXPECT_TRUE(e.Run(out));
  EXPECT_LT(out, 4500u);
  EXPECT_EQ(e.Get16(CGameArea::kRestDayChance), 50);
  EXPECT_EQ(e.Get16(CGameArea::kRestFlags) & CGameArea::kRestHappened, CGameArea::kRestHappened);
  ASSERT_EQ(e.queue.m_queued.size(), 1u);  // the entry's text
  EXPECT_NE(dynamic_cast<CNetMessageDisplayTextRef*>(e.queue.m_queued[0].get()), nullptr);
}

TEST(RestEncounter, ScaleByDifficultyGrowsAndHoldsTheChance) {
  struct Case {
    int32_t m;
    uint16_t in;
    int32_t out;
  };
  // At -50 a chance of 1 would be 0.5 and is held at 1, while 3 gives 1.5 and goes up to 2. At
  // 100, 60 would be 120 and stops at 100. At -100, 5 would vanish but keeps the minimum of 1.
  // Without the flag even 150 comes back unchanged.
  for (const Case& k : {Case{-50, 1, 1}, Case{-50, 3, 2}, Case{100, 60, 100}, Case{0, 150, 100}, Case{-100, 5, 1}}) {
    Encounter e;
    e.game.m_options.m_nDifficultyMultiplier = k.m;
    e.Set16(CGameArea::kRestFlags, CGameArea::kRestScaleChances);
    EXPECT_EQ(e.b.area->ScaleByDifficulty(k.in), k.out) << k.m << " " << k.in;
    e.Set16(CGameArea::kRestFlags, 0);
    EXPECT_EQ(e.b.area->ScaleByDifficulty(k.in), k.in);
  }
}

TEST(RestEncounter, TheHourFollowsTheTimeOfDayAndTheOutValueLiesInIt) {
  struct Case {
    uint16_t day, night;
    uint32_t low;
  };
  // From 98999 hour 0 is day and hour 1 night.
  for (const Case& k : {Case{100, 0, 0}, Case{0, 100, 4500}}) {
    for (uint32_t seed = 1; seed < 20; ++seed) {
      Encounter e;
      SeedRand15(seed);
      // Hour 1 is judged at 98999 + 4500 = 103499, already night. With only the night chance set,
      // hour 0 cannot hit, so the result lies between 4500 and 8999. With only the day chance it
      // lies between 0 and 4499.
      e.game.m_worldTimer.m_gameTime = 98999;
      e.Set16(CGameArea::kRestDayChance, k.day);
      e.Set16(CGameArea::kRestNightChance, k.night);
      uint32_t out = 0;
      ASSERT_TRUE(e.Run(out));
      EXPECT_GE(out, k.low);
      EXPECT_LE(out, k.low + 4499);
    }
  }
}

TEST(RestEncounter, TheCountScalesWithDifficultyAndNightmareAddsOne) {
  struct Case {
    uint16_t maximum, flags;
    int32_t m;
    bool nightmare;
    size_t placed;
  };
  // A maximum of 1 at -50 would be 0.5 but still brings one creature, and 2 becomes 1. Without the
  // scaling flag 2 stays 2. Nightmare mode makes it 3, unless the record's flag forbids the extra
  // one.
  for (const Case& k : {Case{1, CGameArea::kRestScaleCount, -50, false, 1}, Case{2, CGameArea::kRestScaleCount, -50, false, 1},
                        Case{2, 0, -50, false, 2}, Case{2, 0, 0, true, 3},
                        Case{2, CGameArea::kRestNoNightmareExtra, 0, true, 2}}) {
    Encounter e;
    e.Set16(CGameArea::kRestMaxCreatures, k.maximum);
    e.Set16(CGameArea::kRestFlags, k.flags);
    e.Set16(CGameArea::kRestLevelFactor, 1000);  // a budget no one reaches
    e.game.m_options.m_nDifficultyMultiplier = k.m;
    e.game.m_options.m_bNightmareMode = k.nightmare;
    uint32_t out = 0;
    ASSERT_TRUE(e.Run(out));
    EXPECT_EQ(e.world.Placed().size(), k.placed) << k.maximum << " " << k.flags;
  }
}

TEST(RestEncounter, EntryZeroComesFirstWhateverTheBudgetAndOthersGiveWayToIt) {
  Encounter e;
  e.Set16(CGameArea::kRestLevelFactor, 0);  // budget 0
  e.Set16(CGameArea::kRestMaxCreatures, 3);
  uint32_t out = 0;
  ASSERT_TRUE(e.Run(out));
  // The first "A" is taken; the second goes over the budget and ends it.
  ASSERT_EQ(e.world.made.size(), 2u);
  EXPECT_TRUE(e.world.made[0]->placed);
  EXPECT_TRUE(e.world.made[1]->deleted);

  // Building w moves the global hook to its world, so e must not run again after this.
  Encounter w;
  w.Set16(CGameArea::kRestLevelFactor, 0);
  w.Set16(CGameArea::kRestEntryCount, 2);
  w.Name(1, "B");
  w.Set16(CGameArea::kRestFlags, CGameArea::kRestByWeight);
  // "B" is drawn by weight but its 10 points exceed the budget of 0, so it is deleted and entry
  // zero, "A", is placed in its stead.
  w.b.area->m_restBlock[CGameArea::kRestWeights] = 0;
  w.b.area->m_restBlock[CGameArea::kRestWeights + 1] = 100;  // always "B" by weight
  ASSERT_TRUE(w.Run(out));
  ASSERT_GE(w.world.made.size(), 2u);
  EXPECT_EQ(w.world.made[0]->name, "B");
  EXPECT_TRUE(w.world.made[0]->deleted);
  EXPECT_EQ(w.world.Placed(), std::vector<std::string>{"A"});
}

TEST(RestEncounter, AGroupWhoseDifficultyReachesTheBudgetBringsOnlyItsFirstMember) {
  Encounter e;
  e.Name(0, "RDWOLF");
  // The difficulty of 500 equals the budget exactly, and equality already counts as reaching it,
  // so one wolf comes although the maximum allows five.
  e.world.groups["RDWOLF"] = {500, {"WOLF1", "WOLF2", "WOLF3"}};
  e.Set16(CGameArea::kRestMaxCreatures, 5);
  uint32_t out = 0;
  ASSERT_TRUE(e.Run(out));  // budget 100 × 5
  EXPECT_EQ(e.world.Placed(), std::vector<std::string>{"WOLF1"});

  Encounter big;
  big.Name(0, "RDWOLF");
  // The count is looked at between groups and not within one: after the first pair 2 is still
  // below 3, so a second whole pair follows and four creatures stand there.
  big.world.groups["RDWOLF"] = {5, {"WOLF1", "WOLF2"}};
  big.Set16(CGameArea::kRestMaxCreatures, 3);
  ASSERT_TRUE(big.Run(out));
  // The group comes whole, then again until the count is reached.
  EXPECT_EQ(big.world.Placed(), (std::vector<std::string>{"WOLF1", "WOLF2", "WOLF1", "WOLF2"}));

  Encounter none;  // a group the table lacks is a single creature
  none.Name(0, "RDNONE");
  ASSERT_TRUE(none.Run(out));
  EXPECT_EQ(none.world.Placed(), std::vector<std::string>{"RDNONE"});
}

TEST(RestEncounter, FlagNewEntryEachDrawsForEveryCreature) {
  for (bool each : {false, true}) {
    Encounter e;
    // A fixed seed keeps the draws repeatable. With a free one, twelve separate draws between two
    // entries could by chance all agree and fail the mixed case.
    SeedRand15(3);
    e.Set16(CGameArea::kRestEntryCount, 2);
    e.Name(1, "B");
    e.Set16(CGameArea::kRestMaxCreatures, 12);
    e.Set16(CGameArea::kRestLevelFactor, 1000);
    e.Set16(CGameArea::kRestFlags, each ? CGameArea::kRestNewEntryEach : 0);
    uint32_t out = 0;
    ASSERT_TRUE(e.Run(out));
    std::vector<std::string> p = e.world.Placed();
    ASSERT_EQ(p.size(), 12u);
    bool mixed = false;
    for (const std::string& n : p) mixed |= n != p[0];
    EXPECT_EQ(mixed, each);
  }
}

TEST(RestEncounter, TheGeneratorsRecordWithASpawnGroupBringsItsMembersAndItsDisabledFormNone) {
  ASSERT_EQ(RunFixtureGen({"rest-data", GeneratedDir().str()}), 0);
  for (const char* file : {"rest_groups.bin", "rest_off.bin"}) {
    // A missing file becomes an empty record, and the size check then stops the test before the
    // copy below, which replaces every default the fixture wrote in those 228 bytes.
    const Bytes record = ReadFile(GeneratedDir().path() / file).value_or(Bytes{});
    ASSERT_EQ(record.size(), 228u) << file;
    Encounter e;
    std::memcpy(e.b.area->m_restBlock, record.data(), record.size());
    // The SpawnGrp rows the generator writes beside the record.
    e.world.groups["RDPAIR"] = {2, {"DEMOCRE", "DEMOCRE"}};
    uint32_t out = 0;
    const bool on = std::string(file) == "rest_groups.bin";
    EXPECT_EQ(e.Run(out), on) << file;
    if (!on) {
      EXPECT_TRUE(e.world.made.empty());
      continue;
    }
    // Budget 1 x level 5: every creature made is a demo creature, by the
    // group or alone, and no more than the maximum of 4.
    const std::vector<std::string> placed = e.world.Placed();
    ASSERT_FALSE(placed.empty());
    EXPECT_LE(placed.size(), 4u);
    for (const std::string& n : placed) EXPECT_EQ(n, "DEMOCRE");
  }
}

TEST(RestEncounter, OneTimeOnlyDisablesTheAreaAndKeepsItsCreatures) {
  Encounter e;
  e.Set16(CGameArea::kRestFlags, CGameArea::kRestOneTime);
  // A starting time other than 0 shows that the removal time is counted from now: 1000 + 36000 =
  // 37000, eight hours of 4500. The one-time encounter gets 0xFFFFFFFF instead.
  e.game.m_worldTimer.m_gameTime = 1000;
  uint32_t out = 0;
  ASSERT_TRUE(e.Run(out));
  EXPECT_EQ(e.Get16(CGameArea::kRestEnabled), 0);
  EXPECT_EQ(e.world.made[0]->removal, 0xFFFFFFFFu);
  EXPECT_FALSE(e.Run(out));
  Encounter t;
  t.game.m_worldTimer.m_gameTime = 1000;
  ASSERT_TRUE(t.Run(out));
  EXPECT_EQ(t.world.made[0]->removal, 1000u + 36000u);
}

TEST(RestEncounter, MoreThanTenEntriesReadOnlyTheTenAndNoFirstMemberGivesNone) {
  Encounter e;
  e.Set16(CGameArea::kRestEntryCount, 500);
  // All ten slots hold "A", so a draw that trusted the count of 500 and read past them would show
  // up as some other name.
  for (int i = 0; i < 10; ++i) e.Name(i, "A");
  e.Set16(CGameArea::kRestMaxCreatures, 20);
  e.Set16(CGameArea::kRestLevelFactor, 1000);
  uint32_t out = 0;
  ASSERT_TRUE(e.Run(out));
  for (const std::string& n : e.world.Placed()) EXPECT_EQ(n, "A");

  Encounter gone;
  gone.game.m_portraitOrder[0] = 0x7FFF0001;  // a stale first member
  // The party is not empty, yet its first id leads to no creature. The run must end there without
  // making anyone.
  gone.game.m_nPartySize = 1;
  EXPECT_FALSE(gone.Run(out));
  EXPECT_TRUE(gone.world.made.empty());
}

TEST(RestEncounter, TheScanTakesTheLongestOpenSeenRay) {
  Encounter e;
  // Party at cell (25, 25); the map is 100 × 100 cells.
  CPoint base;
  // A value the scan does not return, so the check below proves that the call wrote a direction,
  // if only the -1 for no ray taken.
  int32_t direction = -2;
  // Everything unseen: every ray ends on its first cell with length 0; a
  // tie roll may or may not take one.
  e.b.SeeAll(CAreaVisionMap::kExplored);
  SeedRand15(1);
  // The scan takes pixels and returns a cell. (408, 306) is the middle of cell (25, 25).
  e.b.area->FindRestEncounterBase({25 * 16 + 8, 25 * 12 + 6}, base, direction);
  EXPECT_GE(direction, -1);
  // All seen and open: every ray runs its 14 cells.
  e.b.SeeAll(CAreaVisionMap::kExplored | 1);
  e.b.area->FindRestEncounterBase({25 * 16 + 8, 25 * 12 + 6}, base, direction);
  EXPECT_NE(direction, 4);
  EXPECT_EQ(std::max(std::abs(base.x - 25), std::abs(base.y - 25)), 14);
  // A wall on every side but the west, near the party.
  for (int k = 0; k < 9; ++k) {
    if (k == 4 || k == 3) continue;
    // Directions number a 3 by 3 grid row by row: 3 is west and 4 the centre. Walls two cells out
    // cut the other seven rays short, so only the west ray runs its full 14 cells and ends at 25 -
    // 14 = 11.
    e.b.area->m_searchMap.SetTerrainValue(25 + (k % 3 - 1) * 2, 25 + (k / 3 - 1) * 2, 0);
  }
  e.b.area->FindRestEncounterBase({25 * 16 + 8, 25 * 12 + 6}, base, direction);
  EXPECT_EQ(direction, 3);
  EXPECT_EQ(base, CPoint(11, 25));
}

}  // namespace
}  // namespace vortan::testing
