// A creature on its area: placement and removal, footprint, presence flags, counters, announcing, facing and sequences.
#include <gtest/gtest.h>

#include <string>

#include "area/PathSearch.h"
#include "creature/CreatureAreaFixture.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Counts how often the id stands in the creature list of overlay 0. A count instead of a yes or no
// lets a test tell "listed once" from "listed twice".
int CircleCount(CGameArea& area, int32_t id) {
  int n = 0;
  // The loop header has no step because GetNext returns the current entry and also moves p on. It
  // must be called exactly once per pass, or entries are skipped.
  for (POSITION p = area.m_pOverlays[0]->m_creatures.GetHeadPosition(); p != nullptr;)
    n += area.m_pOverlays[0]->m_creatures.GetNext(p) == id;
  return n;
}

// The blocking count of a cell (bits 0x0E).
int Blocking(const CreatureWorld& w, int32_t cx, int32_t cy) { return (w.Occupancy(cx, cy) >> 1) & 7; }

TEST(CreatureOnArea, PlacementMarksTheFootprintOnceAndRemovalGivesItBack) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  // Fixed-point positions scale x by 1024 and y by 4096/3. The multiplication comes first: 100 *
  // 4096 / 3 is 136533, while 100 * (4096 / 3) would lose more and give 136500.
  EXPECT_EQ(c->m_nFixedX, 100 * 1024);
  EXPECT_EQ(c->m_nFixedY, (100 * 4096) / 3);
  EXPECT_EQ(c->m_currentArea, w.b.area->m_resRef);
  EXPECT_TRUE(c->m_bOnSearchMap);
  // A cell is 16 wide and 12 high, so the point (100, 100) lies in cell (100 / 16, 100 / 12) = (6,
  // 8). The tests here that place a creature at this point look at the same cell.
  EXPECT_EQ(Blocking(w, 6, 8), 1);
  EXPECT_EQ(CircleCount(*w.b.area, c->m_id), 1);
  // A second placement without leaving marks nothing more.
  c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
  EXPECT_EQ(Blocking(w, 6, 8), 1);
  // A kept creature leaves with its coordinates.
  c->m_bGlobal = 1;
  // With m_bGlobal set the object outlives its removal, which is why c may still be read below. A
  // local creature would be gone after this call.
  c->RemoveFromArea();
  EXPECT_EQ(c->m_pArea, nullptr);
  EXPECT_EQ(c->m_pos, CPoint(100, 100));
  EXPECT_EQ(Blocking(w, 6, 8), 0);
  EXPECT_EQ(CircleCount(*w.b.area, c->m_id), 0);
  EXPECT_EQ(c->stops, 1);

  // A lying creature without state bit 0x1 only marks its cell.
  TestCreature* lying = w.Make(200, 200, 128, false);
  // The creature was made with false as the last argument, so this call is its first placement.
  // The final 1 is the lying state.
  lying->AddToArea(w.b.area.get(), {200, 200}, 0, 1);
  EXPECT_FALSE(lying->m_bOnSearchMap);
  EXPECT_NE(w.b.area->IsCellVisited({200, 200}), 0);
  // Absent by schedule: nothing is marked.
  TestCreature* away = w.Make(300, 300, 128, false);
  // This has to be set before AddToArea, because the decision whether to mark the map is taken
  // during placement.
  away->m_bVisible = 0;
  away->AddToArea(w.b.area.get(), {300, 300}, 0, 0);
  EXPECT_FALSE(away->m_bOnSearchMap);
}

// Leaving the area ends the life of a creature that is not global, so the test has no delete of
// its own. After RemoveFromArea the pointer dangles and only the saved id may be used.
TEST(CreatureOnArea, ALocalCreatureIsDeletedByLeaving) {
  CreatureWorld w;
  auto* c = new CGameSprite();
  int32_t id = -1;
  // Add writes the new id into its argument, which starts at -1. The creature does not learn it
  // that way, so it is copied into m_id by hand before the creature enters the area.
  CObjectRegistry::Add(id, c);
  c->m_id = id;
  // A creature that is not visible marks nothing, and then the footprint check at the end would
  // pass without proving that removal clears anything.
  c->m_bVisible = 1;
  c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
  c->RemoveFromArea();  // deletes it: ASan reports a leak or a touch after this
  EXPECT_EQ(ResolveObject(id), nullptr);
  EXPECT_EQ(Blocking(w, 6, 8), 0);
}

// The variable starts at 5, and a living creature that leaves takes one off: 5 becomes 4. Gender 8
// uses the plain name; 10 and 18 use the suffixes 2 and 10, that is the gender minus 8. Gender 9
// and the dead leave the value alone, and a variable that does not exist is not created.
TEST(CreatureOnArea, ExtraCountByGender) {
  struct Case {
    uint8_t gender;
    bool dead;
    bool hasVariable;
    const char* name;
    int32_t expected;
  } cases[] = {
      {8, false, true, "EXTRACOUNT", 4},     {9, false, true, "EXTRACOUNT", 5},
      {8, true, true, "EXTRACOUNT", 5},      {8, false, false, "EXTRACOUNT", -1},
      {18, false, true, "EXTRACOUNT10", 4},  {10, false, true, "EXTRACOUNT2", 4},
  };
  for (const Case& k : cases) {
    // Each case gets a world of its own, so a variable set for one case can't satisfy the next.
    CreatureWorld w;
    if (k.hasVariable) {
      CGameVariable v;
      v.SetName(k.name);
      v.m_intValue = 5;
      w.b.area->m_variables.SetVariable(v);
    }
    TestCreature* c = w.Make(100, 100);
    // Gender and death state are changed after placement, which is enough because the counter is
    // touched when the creature leaves.
    c->m_liveTypeAI.m_Gender = k.gender;
    if (k.dead) c->m_derivedStats.m_nState |= 0x800;
    c->RemoveFromArea();
    // Delivers the queued messages before the variable is read, so that a change sent as a message
    // is counted too.
    w.queue.Flush();
    CGameVariable* v = w.b.area->m_variables.FindVariable(k.name);
    // Here -1 stands for "no such variable"; it can't be mistaken for a counter, which is 4 or 5.
    // The gender is printed through int because a uint8_t would be streamed as a character.
    EXPECT_EQ(v != nullptr ? v->m_intValue : -1, k.expected) << int(k.gender) << " dead " << k.dead;
  }
}

// The first arrival of the party marks the area visited and makes it the
// game's last-visited area (entrance none); a later arrival changes nothing.
TEST(CreatureOnArea, APartyMemberArrivingFirstMakesTheAreaTheLastVisited) {
  CreatureWorld w;
  ASSERT_TRUE(w.game.m_worldMap.ReadImage(GeneratedFixture("worldmap", "WORLD.wmp")));
  w.b.area->m_resRef = CResRef("AR0600");
  // A value other than -1, so that the check after the arrival shows the entrance was really
  // reset.
  w.game.m_nLastVisitedEntrance = 3;
  TestCreature* c = w.Make(100, 100, 2, false);
  // The creature leaves and returns further down. Without this flag the first departure would
  // delete it.
  c->m_bGlobal = 1;
  // Joining the party must come before AddToArea, since the arrival has to be that of a party
  // member.
  ASSERT_TRUE(w.game.AddCharacterToParty(c->m_id, -1));
  c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
  EXPECT_EQ(w.game.m_lastVisitedArea, CResRef("AR0600"));
  EXPECT_EQ(w.game.m_nLastVisitedEntrance, -1);

  // Plants values the second arrival would overwrite. If it counted as a first visit again, they
  // would turn back into AR0600 and -1.
  w.game.m_lastVisitedArea = CResRef("AR0100");
  w.game.m_nLastVisitedEntrance = 3;
  c->RemoveFromArea();
  c->AddToArea(w.b.area.get(), {100, 100}, 0, 0);
  EXPECT_EQ(w.game.m_lastVisitedArea, CResRef("AR0100"));
  EXPECT_EQ(w.game.m_nLastVisitedEntrance, 3);
}

TEST(CreatureOnArea, PresenceFlagsMoveTheCreatureInAndOut) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->SetActive(true);  // unchanged: nothing happens
  EXPECT_EQ(Blocking(w, 6, 8), 1);
  c->SetActive(false);
  EXPECT_EQ(Blocking(w, 6, 8), 0);
  EXPECT_EQ(CircleCount(*w.b.area, c->m_id), 0);
  // The repeated call must change nothing. If each switch were counted, the single SetActive(true)
  // after it would not bring the footprint back to exactly 1.
  c->SetActive(false);
  c->SetActive(true);
  EXPECT_EQ(Blocking(w, 6, 8), 1);
  c->SetAvailable(false);
  EXPECT_EQ(c->m_bAvailable, 0);
  EXPECT_EQ(Blocking(w, 6, 8), 0);
  // Switching on jumps to the nearest free cell: another creature stands here now.
  TestCreature* other = w.Make(100, 100);
  c->SetAvailable(true);
  // The other creature now holds cell (6, 8), so coming back to the old position would give equal
  // cells.
  EXPECT_NE(c->CurrentCell(), other->CurrentCell());
}

TEST(CreatureOnArea, APathReportsTheCellBeingWalkedTo) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  // The array is handed over to the creature; the test never frees it.
  c->SetPath(new int32_t[3]{PackCell(6, 8), PackCell(7, 8), PackCell(8, 8)}, 3);
  // With a path the answer is the centre of a cell, not the creature's own point: cell (6, 8)
  // gives (104, 102).
  EXPECT_EQ(c->GetPosition(), CPoint(6 * 16 + 8, 8 * 12 + 6));
  c->m_nPathIndex = 2;
  // Index 2 reports entry 1 of the path, cell (7, 8), so the answer is the entry before the index.
  EXPECT_EQ(c->GetPosition(), CPoint(7 * 16 + 8, 8 * 12 + 6));
  // State bit 0x20 makes the creature ignore its path and answer its own point, although the path
  // is still set.
  c->m_derivedStats.m_nState |= 0x20;
  EXPECT_EQ(c->GetPosition(), CPoint(100, 100));
}

// Who frees a request depends on where it is. While a queue holds the pointer, the creature may
// only mark the request and let go, as freeing it would leave the queue with a dangling pointer.
// The pump frees marked requests when it meets them.
TEST(CreatureOnArea, ARequestThePumpHoldsIsAbandonedNotFreed) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  auto* queued = new CSearchRequest();
  c->m_pSearchRequest = queued;  // state 0, delay 0: in a queue
  w.game.m_pathQueues.a.push_back(queued);
  c->CancelPathSearch();
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
  // Reading the request here is valid only because cancelling did not free it. After the pump has
  // run, the pointer must not be used again.
  EXPECT_EQ(queued->m_nState, CSearchRequest::kAbandoned);
  PathSearchPump();  // frees it
  EXPECT_TRUE(w.game.m_pathQueues.a.empty());
  // A delayed one is in no queue: the creature frees it (ASan checks).
  auto* delayed = new CSearchRequest();
  // The delay is what tells the creature that no queue knows this request, so it has to be set
  // before the cancel.
  delayed->m_nStartDelay = 5;
  c->m_pSearchRequest = delayed;
  c->CancelPathSearch();
  EXPECT_EQ(c->m_pSearchRequest, nullptr);
}

TEST(CreatureOnArea, ObjectAddedPayloadMatchesTheGenerator) {
  TempDir dir;
  // Runs the fixture generator and returns the bytes it wrote. Every call overwrites the same
  // p.bin. A file that can't be read becomes an empty buffer and so a mismatch. EXPECT is used
  // because ASSERT needs a function that returns void.
  auto expected = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all = {"objectadded", dir / "p.bin"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(RunFixtureGen(all), 0);
    return ReadFile(dir / "p.bin").value_or(Bytes());
  };
  CreatureWorld w;
  // The negative y checks that the sign survives in the payload.
  TestCreature* c = w.Make(100, -2);
  c->m_resRef = CResRef("*ABC");
  c->m_cResRefFirstLetter = 'X';
  c->m_fileSpec.m_EnemyAlly = 128;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  c->BuildObjectAddedData(data, size);
  // The payload arrives in a buffer allocated with new[], which the caller owns. It is copied
  // first and then released with delete[].
  Bytes got(data, data + size);
  delete[] data;
  EXPECT_EQ(got, expected({"--name", "*ABC", "--area", "TESTAREA", "--x", "100", "--y", "-2", "--ea", "128",
                           "--first-letter", "X"}));
  // Summoned: the summoner's two words, its remote ID and its owner.
  TestCreature* summoner = w.Make(10, 10);
  summoner->m_remotePlayerId = 3;
  summoner->m_remoteObjectId = 77;
  c->m_bSummoned = 1;
  c->m_nSummonerId = summoner->m_id;
  // data still holds the freed pointer at this point, so the call must treat both arguments as
  // pure outputs.
  c->BuildObjectAddedData(data, size);
  got.assign(data, data + size);
  delete[] data;
  EXPECT_EQ(got, expected({"--name", "x", "--area", "TESTAREA", "--x", "100", "--y", "-2", "--ea", "128",
                           "--summoner", "77", "3"}));
  EXPECT_EQ(size, 8u + 8u + 11u);
}

TEST(CreatureOnArea, ReplacementRemovalKeepsKeptCreaturesAndDeletesLocalOnes) {
  CreatureWorld w;
  TestCreature* kept = w.Make(100, 100);
  kept->m_bGlobal = 1;
  kept->m_derivedStats.m_nState |= 0x800;  // dead: still on the circle layers, footprint goes
  kept->RemoveFromAreaForReplacement();
  EXPECT_EQ(kept->m_pArea, nullptr);
  // Unlike RemoveFromArea, which keeps the coordinates of a kept creature, removal for replacement
  // resets them to (-1, -1).
  EXPECT_EQ(kept->m_pos, CPoint(-1, -1));
  EXPECT_EQ(ResolveObject(kept->m_id), kept);
  EXPECT_EQ(Blocking(w, 6, 8), 0);

  auto* local = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, local);
  local->m_id = id;
  local->m_bVisible = 1;
  local->m_bDeleteOnRemove = 0;  // replacement removal deletes whatever this says
  local->AddToArea(w.b.area.get(), {200, 200}, 0, 0);
  local->RemoveFromAreaForReplacement();
  EXPECT_EQ(ResolveObject(id), nullptr);
}

TEST(CreatureOnArea, AReplacementTakesTheOldPlaceAndLyingState) {
  CreatureWorld w;
  TestCreature* r = w.Make(0, 0, 128, false);
  r->ReplaceInArea(w.b.area.get(), 120, 130, -4, 1, nullptr, 1);
  EXPECT_EQ(r->m_pArea, w.b.area.get());
  EXPECT_EQ(r->m_pos, CPoint(120, 130));
  EXPECT_EQ(r->m_posZ, -4);
  EXPECT_EQ(r->m_drawListKind, 1);
  EXPECT_EQ(r->m_bCountedForInfravision, 1);
  // 130 * 4096 / 3 is 177493: the fixed-point position is set along with m_pos, by the same scale
  // as in a normal placement.
  EXPECT_EQ(r->m_nFixedY, (130 * 4096) / 3);
  EXPECT_FALSE(r->m_bOnSearchMap);  // lying without state bit 0x1: only the mark
  EXPECT_NE(w.b.area->IsCellVisited({120, 130}), 0);
  EXPECT_EQ(r->m_footstepSounds[0].GetChannel(), CGameSprite::kChannelLoop);
  EXPECT_EQ(r->m_deathSound.GetChannel(), CGameSprite::kChannelDeath);
  // Makes the removal below only detach the creature; a local one would be deleted there.
  r->m_bGlobal = 1;
  r->RemoveFromAreaForReplacement();
}

// There are sixteen directions: 0 points to +y, 4 to -x, 8 to -y and 12 to +x, with diagonals
// halfway between. The pair (9, 2) and (9, 3) pins the border between 12 and 13. Equal points
// answer 12.
TEST(CreatureFacing, DirectionsBetweenPoints) {
  struct Case {
    CPoint to;
    int16_t d;
  } cases[] = {{{10, 0}, 12}, {{-10, 0}, 4}, {{0, 10}, 0},   {{0, -10}, 8}, {{10, 10}, 14},
               {{-10, -10}, 6}, {{9, 2}, 12}, {{9, 3}, 13},   {{-9, -2}, 4}, {{0, 0}, 12}};
  for (const Case& k : cases) EXPECT_EQ(CGameSprite::GetDirection({0, 0}, k.to), k.d) << k.to.x << "," << k.to.y;
  // Points from a message can lie anywhere: the far corners still answer
  // their diagonal (the differences do not fit 32 bits).
  EXPECT_EQ(CGameSprite::GetDirection({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}), 14);
  EXPECT_EQ(CGameSprite::GetDirection({INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}), 6);
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->m_nDesiredFacing = 7;
  // For its own position the creature answers the facing it already wants, not the 12 that
  // GetDirection gives for equal points.
  EXPECT_EQ(c->GetDirectionTo({100, 100}), 7);
  EXPECT_EQ(c->GetDirectionTo({100, 90}), 8);
}

// From 1 to 15 is 14 steps up or 2 down, so the step is -1; 15 to 1 crosses the wrap and goes up.
// Exact opposites, 8 apart, turn by +1 and start the half-turn counter at 4. No difference gives
// -1 and 0.
TEST(CreatureFacing, TurningTheShorterWay) {
  struct Case {
    int16_t from, to, step, half;
  } cases[] = {{2, 10, 1, 4}, {10, 2, 1, 4}, {1, 15, -1, 0}, {15, 1, 1, 0}, {4, 4, -1, 0}};
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  for (const Case& k : cases) {
    c->m_nDirection = k.from;
    c->TurnTowards(k.to);
    EXPECT_EQ(c->m_nTurnStep, k.step) << k.from << "->" << k.to;
    EXPECT_EQ(c->m_nHalfTurnCounter, k.half) << k.from << "->" << k.to;
  }
  // A short walk asked to face behind backs away.
  c->m_nSequence = 10;
  c->m_bShortPath = 1;
  c->m_nDirection = 2;
  c->TurnTowards(10);
  // Direction 10 lies exactly opposite 2, so the creature keeps facing 2 while it backs off.
  EXPECT_EQ(c->m_nDesiredFacing, 2);
  EXPECT_EQ(c->m_nTurnStep, -1);
  EXPECT_TRUE(c->m_bShortPath);
  // Direction 5 is only three steps from 2, so this is an ordinary turn and the backing walk ends.
  c->TurnTowards(5);
  EXPECT_FALSE(c->m_bShortPath);
}

TEST(CreatureSequence, RepeatsFreezesAndRounding) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  c->SetSequence(7);
  const int calls = c->anim->sequenceCalls;
  c->SetSequence(7);  // ready always runs again
  EXPECT_EQ(c->anim->sequenceCalls, calls + 1);
  c->m_nDirection = 5;
  c->SetSequence(10);
  EXPECT_EQ(c->m_nDirection, 5);  // walking keeps odd facings
  c->SetSequence(10);
  // Two more calls than the baseline: the repeated 7 and the first 10. The second 10 is dropped
  // before it reaches the animation.
  EXPECT_EQ(c->anim->sequenceCalls, calls + 2);
  c->m_nDesiredFacing = 5;
  c->SetSequence(6);
  // Outside walking, sequence 6 rounds an odd facing down to the even one, 5 to 4. The desired
  // facing is rounded too; left at 5, it would differ from the current one.
  EXPECT_EQ(c->m_nDirection, 4);
  EXPECT_EQ(c->m_nDesiredFacing, 4);
  c->SetSequence(4);
  EXPECT_EQ(c->m_nFlashTicks, 128);
  EXPECT_EQ(c->m_nFadeCounter, 128);
  // Frozen: the sequence stays; a creature without one shows 5 in the book-keeping.
  c->m_derivedStats.m_nState |= 0x80;
  c->SetSequence(7);
  // State bit 0x80 blocks the change, so the 4 set just before remains.
  EXPECT_EQ(c->m_nSequence, 4);
  TestCreature* fresh = w.Make(200, 200, 128, false);
  fresh->m_nSequence = -1;
  fresh->m_derivedStats.m_nState |= 0x40;
  const int before = fresh->anim->sequenceCalls;
  fresh->SetSequence(7);
  EXPECT_EQ(fresh->m_nSequence, 5);
  EXPECT_EQ(fresh->anim->sequenceCalls, before);
}

TEST(CreatureSequence, DyingOnTheShownAreaPlaysAFallingSoundElseTheDeathSound) {
  CreatureWorld w;
  TestCreature* c = w.Make(100, 100);
  // Only this creature's animation gets an entry in sound list 19. That makes it play a falling
  // sound, while the next creature, without one, gets the death sound.
  c->anim->m_sequenceSounds[19].m_entries.push_back({CResRef("FALL1"), 0});
  c->SetSequence(5);
  EXPECT_EQ(c->m_nFallingSounds, 1u);
  EXPECT_EQ(c->m_nDeathSounds, 0u);
  TestCreature* d = w.Make(200, 200);
  d->SetSequence(16);
  EXPECT_EQ(d->m_nDeathSounds, 1u);
  // Off the shown area nothing falls.
  w.game.SetVisibleAreaIndex(1);
  TestCreature* e = w.Make(300, 300);
  e->SetSequence(5);
  // The sum covers both counters, so neither kind of sound may have been played.
  EXPECT_EQ(e->m_nDeathSounds + e->m_nFallingSounds, 0u);
}

}  // namespace
}  // namespace vortan::testing
