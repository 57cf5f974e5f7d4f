// The party roster: joining, leaving, the two arrays, portrait moves, the leader and the member questions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/ButtonArray.h"
#include "area/AreaTestSupport.h"
#include "screens/EngineLinks.h"
#include "framework/core/ProcessContext.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/PartyMessages.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Builds small rosters in a test area and checks what joining, leaving, moving and selecting do to
// the game's arrays, lists and messages. Each test constructs its own Party: Make only creates
// creatures, Join also adds them to the game, and Order and Slots copy the two six-entry arrays so
// they can be compared whole. Messages the game posts land in the fixture's queue, where tests
// cast and read them.
struct Party {
  // The body runs after the members are constructed, so the queue already exists although it is
  // declared after the game.
  Party() { game.m_pPartyMessageQueue = &queue; }
  // n creatures, not in the party.
  std::vector<int32_t> Make(int n) {
    std::vector<int32_t> ids;
    // The first creature stands at (100, 100) and the next at (120, 100); the stored-locations
    // test relies on the first place.
    for (int i = 0; i < n; ++i) ids.push_back(b.Creature(100 + 20 * i, 100)->m_id);
    return ids;
  }
  std::vector<int32_t> Join(int n) {
    std::vector<int32_t> ids = Make(n);
    for (int32_t id : ids) EXPECT_TRUE(game.AddCharacterToParty(id, -1));
    return ids;
  }
  std::vector<int32_t> Order() const { return {game.m_portraitOrder, game.m_portraitOrder + 6}; }
  std::vector<int32_t> Slots() const { return {game.m_characterSlots, game.m_characterSlots + 6}; }
  // Declared first, so the services are constructed before the game and destroyed after it.
  TestServices services;
  CMerGame game;
  AreaBuilder b;
  CPostedMessageQueue queue;
};

TEST(Party, JoinTakesTheCountForAFarPositionAndAFullPartyRefuses) {
  Party p;
  std::vector<int32_t> ids = p.Make(7);
  EXPECT_EQ(p.game.GetPartyAverageLevel(), 1);  // an empty party
  // Position 7 lies beyond the six entries; with nobody in the party the count is 0, so the
  // creature lands at index 0.
  ASSERT_TRUE(p.game.AddCharacterToParty(ids[0], 7));
  EXPECT_EQ(p.game.m_portraitOrder[0], ids[0]);
  EXPECT_EQ(p.game.m_characterSlots[0], ids[0]);
  EXPECT_FALSE(p.game.AddCharacterToParty(ids[0], -1));  // already a member
  for (int i = 1; i < 6; ++i) ASSERT_TRUE(p.game.AddCharacterToParty(ids[i], -1));
  // The snapshot shows that a refused seventh join leaves the portrait order untouched.
  std::vector<int32_t> before = p.Order();
  EXPECT_FALSE(p.game.AddCharacterToParty(ids[6], -1));
  EXPECT_EQ(p.Order(), before);
  EXPECT_EQ(p.game.m_nPartySize, 6);
  EXPECT_FALSE(p.game.AddCharacterToParty(0x7FFF0001, -1));
}

TEST(Party, JoiningTakesTheCreatureOutOfTheOtherLists) {
  Party p;
  std::vector<int32_t> ids = p.Make(2);
  ASSERT_TRUE(p.game.AddToNpcListA(ids[0]));
  EXPECT_FALSE(p.game.AddToNpcListB(ids[0]));  // one list at a time
  ASSERT_TRUE(p.game.AddToNpcListB(ids[1]));
  ASSERT_TRUE(p.game.AddCharacterToParty(ids[0], -1));
  ASSERT_TRUE(p.game.AddCharacterToParty(ids[1], -1));
  EXPECT_FALSE(p.game.IsInNpcListA(ids[0]));
  EXPECT_FALSE(p.game.IsInFollowingList(ids[1]));
  EXPECT_FALSE(p.game.AddToNpcListA(ids[0]));  // members are refused
}

TEST(Party, RemovingTheFirstOfThreeShiftsAndNotifiesTheLastPosition) {
  Party p;
  std::vector<int32_t> ids = p.Join(3);
  // Drops whatever notices the joins left, so the count below covers the removal alone.
  p.services.screens.notices.clear();
  // Starts as true so that the test fails unless the call itself writes false.
  bool overflow = true;
  ASSERT_TRUE(p.game.RemoveFromParty(ids[0], overflow, 1));
  EXPECT_FALSE(overflow);
  EXPECT_EQ(p.Order(), (std::vector<int32_t>{ids[1], ids[2], -1, -1, -1, -1}));
  // The portrait order closes up, but the slots keep a gap: the removed member's slot becomes -1
  // and the others stay where they were.
  EXPECT_EQ(p.Slots(), (std::vector<int32_t>{-1, ids[1], ids[2], -1, -1, -1}));
  ASSERT_EQ(p.services.screens.notices.size(), 1u);
  // With three members the positions are 0 to 2, so the notice names 2, the position that became
  // empty, not the 0 that was removed.
  EXPECT_EQ(p.services.screens.notices[0], (std::vector<int32_t>{2, 0}));
  // The list is keyed by ID stored as a pointer; going through intptr_t first gives the integer
  // pointer width. The last argument of 1 is what keeps the creature.
  EXPECT_NE(p.game.m_keptCreatures.Find(reinterpret_cast<void*>(intptr_t{ids[0]})), nullptr);
}

// The game file writes members and kept creatures; their area's file must
// not write them again, or a loaded game would hold each twice.
TEST(Party, MembersAndKeptCreaturesAreTheGameFilesAndOneLeftBehindIsItsAreas) {
  Party p;
  std::vector<int32_t> ids = p.Join(2);
  for (int32_t id : ids) EXPECT_EQ(ResolveCreature(id)->m_bKeptByGame, 1u) << id;
  bool overflow = false;
  // The last argument decides who saves the creature: 1 keeps it with the game, 0 leaves it to its
  // area.
  ASSERT_TRUE(p.game.RemoveFromParty(ids[0], overflow, 1));
  ASSERT_TRUE(p.game.RemoveFromParty(ids[1], overflow, 0));
  EXPECT_EQ(ResolveCreature(ids[0])->m_bKeptByGame, 1u);
  EXPECT_EQ(ResolveCreature(ids[1])->m_bKeptByGame, 0u);
}

TEST(Party, AnOverflowCharacterLeavesWithoutLoweringTheCount) {
  Party p;
  std::vector<int32_t> ids = p.Make(1);
  p.game.AddCharacterToOverflow(ids[0]);
  EXPECT_EQ(p.game.m_nOverflowCount, 1);
  bool overflow = false;
  EXPECT_TRUE(p.game.RemoveFromParty(ids[0], overflow, 0));
  EXPECT_TRUE(overflow);
  EXPECT_EQ(p.game.m_overflowCharacters.GetSize(), 0);
  // The list is empty while the counter still says 1, so the counter cannot stand in for the
  // list's size.
  EXPECT_EQ(p.game.m_nOverflowCount, 1);
  EXPECT_FALSE(p.game.RemoveFromParty(ids[0], overflow, 0));
}

TEST(Party, MoveToFrontShiftsTheCharacterSlots) {
  Party p;
  // Plain numbers with no creatures behind them: the move works on the IDs alone.
  int32_t A = 11, B = 12, C = 13, D = 14, E = 15, F = 16, G = 17;
  int32_t start[6] = {A, B, C, D, E, F};
  std::copy(start, start + 6, p.game.m_characterSlots);
  // C sits in slot 2, so only slots 0 and 1 shift up by one; D, E and F keep their places.
  p.game.MovePortraitToFront(C);
  EXPECT_EQ(p.Slots(), (std::vector<int32_t>{C, A, B, D, E, F}));
  std::copy(start, start + 6, p.game.m_characterSlots);
  // G is not in the array, so the whole row shifts and F drops off the end. Repeating the move
  // below changes nothing, as G is already in front.
  p.game.MovePortraitToFront(G);
  EXPECT_EQ(p.Slots(), (std::vector<int32_t>{G, A, B, C, D, E}));
  p.game.MovePortraitToFront(G);
  EXPECT_EQ(p.Slots(), (std::vector<int32_t>{G, A, B, C, D, E}));
}

TEST(Party, SlotQuestionsAndTheirAnswersForMinusOne) {
  Party p;
  std::vector<int32_t> ids = p.Join(2);
  // Only the slot array is changed, so the two arrays now disagree and the answers below show
  // which one a question reads.
  p.game.m_characterSlots[0] = -1;  // slot 0 empty, slot 1 holds the second
  // The same -1 gets different answers: slot 0 is where the slots hold -1, while the portrait
  // index reports -1 although the order has empty places from position 2 on.
  EXPECT_EQ(p.game.GetPortraitSlot(-1), 0);
  EXPECT_EQ(p.game.GetPortraitIndex(-1), -1);
  EXPECT_EQ(p.game.GetPortraitIndex(ids[1]), 1);
  EXPECT_EQ(p.game.GetCharacterSlot(ids[1]), 1);
  EXPECT_EQ(p.game.GetPartyMemberId(1), ids[1]);
  EXPECT_EQ(p.game.GetPartyMemberId(2), -1);
  EXPECT_EQ(p.game.GetPartyMemberId(-1), -1);
  EXPECT_EQ(p.game.GetCharacterSlotId(1), ids[1]);
  EXPECT_EQ(p.game.GetCharacterSlotId(6), -1);
  EXPECT_EQ(p.game.GetPortraitId(-1), -1);
  EXPECT_EQ(p.game.GetPortraitId(6), -1);
}

TEST(Party, SwappingTheFirstPortraitPostsTheSoundMessage) {
  Party p;
  std::vector<int32_t> ids = p.Join(4);
  p.game.SwapPortraits(2, 3);
  EXPECT_TRUE(p.queue.m_queued.empty());
  EXPECT_EQ(p.game.m_portraitOrder[2], ids[3]);
  // After the first swap position 3 holds ids[2], so this one brings ids[2] to the front, and the
  // message names that creature.
  p.game.SwapPortraits(0, 3);
  ASSERT_EQ(p.queue.m_queued.size(), 1u);
  auto* m = static_cast<CNetMessagePortraitSound*>(p.queue.m_queued[0].get());
  EXPECT_EQ(m->GetKind(), CNetMessagePortraitSound::kKind);
  EXPECT_EQ(m->m_creature, ids[2]);
  EXPECT_EQ(m->m_event, 7);
}

TEST(Party, RebuildPassesOverAStaleSlotAndPacksBothArrays) {
  Party p;
  std::vector<int32_t> ids = p.Make(3);
  int32_t stale = 0x7FFF0002;
  // Written straight into the array, bypassing the join, so the rebuild has to work out the party
  // size itself. Slots 0, 2 and 4 close up to 0, 1 and 2.
  int32_t slots[6] = {ids[0], -1, ids[1], stale, ids[2], -1};
  std::copy(slots, slots + 6, p.game.m_characterSlots);
  p.game.RebuildPartyList();
  EXPECT_EQ(p.Slots(), (std::vector<int32_t>{ids[0], ids[1], ids[2], -1, -1, -1}));
  EXPECT_EQ(p.Order(), p.Slots());
  EXPECT_EQ(p.game.m_nPartySize, 3);
}

TEST(Party, RemovePartyFromEmptiesTheTailAndDeletesTheCreatures) {
  Party p;
  // The roster deletes its creatures: these are made outside the builder.
  std::vector<int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    auto* c = new StubCreature();
    // Add writes the new ID through its reference argument; the creature's own m_id is then set to
    // match before it joins.
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    c->m_id = id;
    ids.push_back(id);
    ASSERT_TRUE(p.game.AddCharacterToParty(id, -1));
  }
  p.game.m_nProtagonist = ids[0];
  // Position 1 is the first to go: the front member, who is also the protagonist, survives.
  // Removing from 0 later resets the protagonist to -1.
  p.game.RemovePartyFrom(1);
  EXPECT_EQ(p.game.m_nPartySize, 1);
  EXPECT_EQ(ResolveCreature(ids[1]), nullptr);
  EXPECT_EQ(p.game.m_nProtagonist, ids[0]);
  p.game.RemovePartyFrom(0);
  EXPECT_EQ(p.game.m_nProtagonist, -1);
  EXPECT_EQ(p.Order(), (std::vector<int32_t>(6, -1)));
}

TEST(Party, CriteriaAverageLevelAndLeader) {
  Party p;
  std::vector<int32_t> ids = p.Join(3);
  auto stats = [&](int i) -> CCreatureStats& { return ResolveCreature(ids[i])->m_derivedStats; };
  for (int i = 0; i < 3; ++i) {
    stats(i).SetStat(1, 20);
    ResolveCreature(ids[i])->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 20);
    // Levels become 3, 4 and 5, which lets criterion 1 pick ids[0] and criterion 2 pick ids[2].
    stats(i).m_nLevel1 = static_cast<uint16_t>(3 + i);
  }
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(3), -1);  // nobody wounded
  ResolveCreature(ids[1])->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 15);
  ResolveCreature(ids[2])->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 15);
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(3), ids[1]);  // a tie: the nearer the front
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(4), ids[0]);
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(1), ids[0]);
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(2), ids[2]);
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(8), -1);
  stats(2).m_nState = 0x800;  // dead members do not count
  // With the level 5 member dead, the highest level left is 4, held by ids[1].
  EXPECT_EQ(p.game.GetPartyMemberByCriterion(2), ids[1]);
}

TEST(Party, AverageLevelAndTheLeaderOfEngineModeTwo) {
  Party six;
  std::vector<int32_t> all = six.Join(6);
  // Six levels of 50 add up to 300, more than 8 bits hold. A sum cut to a byte would be 44 and the
  // average 7 instead of 50.
  for (int32_t id : all) ResolveCreature(id)->m_derivedStats.m_nLevel1 = 50;
  EXPECT_EQ(six.game.GetPartyAverageLevel(), 50);

  // The engine mode lives outside the fixture, so it is put back at the end for the tests that
  // follow.
  int32_t mode = EngineMode();
  SetEngineMode(2);
  ResolveCreature(all[0])->m_derivedStats.m_nState = 0x800;
  six.game.m_nProtagonist = all[0];
  // Asking for the leader also changes state: the dead protagonist is passed over and
  // m_nProtagonist is rewritten to the next member.
  EXPECT_EQ(six.game.GetGroupLeaderId(), all[1]);
  EXPECT_EQ(six.game.m_nProtagonist, all[1]);
  SetEngineMode(mode);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(Party, StoredLocationsGiveMembersElsewhereTheFirstMembersPlace) {
  Party p;
  std::vector<int32_t> ids = p.Join(2);
  // Declared after p and so destroyed before it; the creature must therefore leave this area
  // before the test ends.
  CGameArea other(1);
  other.m_resRef = "OTHERAR";
  other.SetAreaSize(320, 240);
  ResolveCreature(ids[1])->RemoveFromArea();
  ResolveCreature(ids[1])->AddToArea(&other, {50, 60}, 0, 0);
  p.game.StorePartyLocations(1);
  ASSERT_EQ(p.game.m_savedLocations2.GetCount(), 2);
  POSITION pos = p.game.m_savedLocations2.GetHeadPosition();
  // GetNext advances pos, so the two calls must stay in this order for a to be the first member's
  // record.
  auto* a = static_cast<SavedLocation*>(p.game.m_savedLocations2.GetNext(pos));
  auto* b = static_cast<SavedLocation*>(p.game.m_savedLocations2.GetNext(pos));
  // The area field is read as 8 bytes with an explicit length, since a full-length name like this
  // one leaves no room for a terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->area), 8), "TESTAREA");
  EXPECT_EQ(std::memcmp(a->area, b->area, 8), 0);
  // The second member really stands at (50, 60) in the other area, yet its record carries the
  // first member's (100, 100).
  EXPECT_EQ(b->x, 100);
  EXPECT_EQ(b->y, 100);
  ASSERT_EQ(p.queue.m_queued.size(), 1u);
  auto* m = static_cast<CNetMessageSavedLocations*>(p.queue.m_queued[0].get());
  EXPECT_EQ(m->m_list, 1);
  EXPECT_EQ(m->m_records.size(), 2u);
  EXPECT_EQ(m->m_first, ids[0]);
  ResolveCreature(ids[1])->RemoveFromArea();
  p.game.StorePartyLocations(1);  // emptied and refilled, not appended
  EXPECT_EQ(p.game.m_savedLocations2.GetCount(), 2);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(Party, SelectionTakesOnlyItsOwnCreaturesAndTheBarFollowsIt) {
  Party p;
  std::vector<int32_t> ids = p.Join(2);
  int32_t stranger = p.b.Creature(400, 400)->m_id;
  // The game only borrows this area, which the builder owns.
  p.game.m_gameAreas[0] = p.b.area.get();
  p.game.SetVisibleAreaIndex(0);
  EXPECT_FALSE(p.game.SelectCharacter(stranger, true));
  EXPECT_EQ(p.game.m_selectionGroup.GetCount(), 0);
  ResolveCreature(ids[0])->m_liveTypeAI.m_Class = 19;
  EXPECT_TRUE(p.game.SelectCharacter(ids[0], true));
  p.game.UpdateActionBarForSelection();
  EXPECT_EQ(p.game.GetButtonArray().m_nState, 1);
  EXPECT_TRUE(p.game.SelectCharacter(ids[1], false));
  p.game.UpdateActionBarForSelection();
  // One selected creature gave state 1; adding a second one changes the bar to 109.
  EXPECT_EQ(p.game.GetButtonArray().m_nState, 109);
  EXPECT_TRUE(p.game.SelectCharacter(ids[1], false));  // again: deselected
  EXPECT_EQ(p.game.m_selectionGroup.GetIdArray(), (std::vector<int32_t>{ids[0]}));
  uint8_t before = p.game.m_bPartyAI;
  p.game.ToggleAI();
  EXPECT_NE(p.game.m_bPartyAI, before);
  p.game.ToggleAI();
  EXPECT_EQ(p.game.m_bPartyAI, before);
  p.game.UnselectAll();
  // The builder is destroyed before the game, so the slot is emptied to avoid leaving a dangling
  // pointer in it.
  p.game.m_gameAreas[0] = nullptr;
}

}  // namespace
}  // namespace vortan::testing
