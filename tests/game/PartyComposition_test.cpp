// The host's party composition applied on a client, kept-creature moves, the session's character slots and the counts.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureFile.h"
#include "creature/PartyMemberHooks.h"
#include "framework/app/Startup.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/PartyMessages.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// Party hooks that write down what the roster asked of each creature.
class RecordingHooks : public CNullCreaturePartyHooks {
 public:
  void RefreshNameStrRef(CGameSprite& c) override { calls.push_back("name " + std::to_string(c.m_id)); }
  void SetPartySoundChannels(CGameSprite& c, bool party) override {
    calls.push_back(std::string(party ? "party sounds " : "own sounds ") + std::to_string(c.m_id));
  }
  void DropInventory(CGameSprite& c, uint32_t) override { calls.push_back("drop " + std::to_string(c.m_id)); }
  // Looks for an exact match anywhere in the list, so it tells that a call happened but not when
  // or how often.
  bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  std::vector<std::string> calls;
};

// Gives each test a game whose party messages land in a local queue and are held there, so a test
// can inspect what was posted. The destructor takes the hooks out again before the member they
// point to is destroyed.
struct Roster {
  Roster() {
    game.m_pPartyMessageQueue = &queue;
    SetCreaturePartyHooks(&hooks);
  }
  ~Roster() { SetCreaturePartyHooks(nullptr); }
  // Places n creatures in the builder's area, 20 apart along x (100, 120, 140 and so on). They are
  // not in the party until a test adds them.
  std::vector<int32_t> Make(int n) {
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) ids.push_back(b.Creature(100 + 20 * i, 100)->m_id);
    return ids;
  }
  // Copies all six slots, empty ones included as -1, so a comparison checks the position of a
  // member as well as its presence.
  std::vector<int32_t> Slots() const { return {game.m_characterSlots, game.m_characterSlots + 6}; }
  std::vector<int32_t> Order() const { return {game.m_portraitOrder, game.m_portraitOrder + 6}; }
  // The triggers posted so far as "target:trigger:named".
  std::vector<std::string> Triggers() const {
    // The posting order is kept, so a test that compares the result also checks the order in which
    // the party was told. Messages of other types are passed over.
    std::vector<std::string> out;
    for (const auto& m : queue.m_queued)
      if (auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get()))
        out.push_back(std::to_string(t->m_target) + ":" + std::to_string(t->m_trigger) + ":" +
                      std::to_string(t->m_object));
    return out;
  }
  // Pairs of creature id and the on value: 1 for one that joined, 0 for one that left.
  std::vector<std::pair<int32_t, int>> Memberships() const {
    std::vector<std::pair<int32_t, int>> out;
    for (const auto& m : queue.m_queued)
      if (auto* p = dynamic_cast<const CNetMessagePartyMembership*>(m.get())) out.push_back({p->m_target, p->m_on});
    return out;
  }
  TestServices services;
  CMerGame game;
  AreaBuilder b;
  CPostedMessageQueue queue;
  RecordingHooks hooks;
};

// Builds an expected entry in the same format as Roster::Triggers(); the two have to change
// together.
std::string T(int32_t target, int trigger, int32_t named) {
  return std::to_string(target) + ":" + std::to_string(trigger) + ":" + std::to_string(named);
}

TEST(PartyComposition, NewMembersJoinLeaversLeaveAndTheHostAnnouncesIt) {
  Roster r;
  r.services.SetRole(1);
  std::vector<int32_t> ids = r.Make(4);  // A, B in the party; C joins; D wants to
  const int32_t A = ids[0], B = ids[1], C = ids[2], D = ids[3];
  ASSERT_TRUE(r.game.AddCharacterToParty(A, -1));
  ASSERT_TRUE(r.game.AddCharacterToParty(B, -1));
  // Set by hand so that the later check has a known start: B leaving takes one off and C joining
  // adds one, which ends at 2 again.
  r.b.area->m_nPartyPresence = 2;
  // Adding A and B may have posted messages of its own; clearing the queue leaves just those of
  // the composition call to compare.
  r.queue.m_queued.clear();
  // Compared with the current party, B is missing and C is new in the second slot. D is passed
  // separately, as an overflow list of one.
  const int32_t slots[6] = {A, C, -1, -1, -1, -1};
  r.game.ApplyPartyComposition(slots, 1, &D);
  EXPECT_EQ(r.Slots(), (std::vector<int32_t>{A, C, -1, -1, -1, -1}));
  EXPECT_EQ(r.Order(), (std::vector<int32_t>{A, C, -1, -1, -1, -1}));
  EXPECT_EQ(r.game.m_overflowCharacters.GetSize(), 1);
  EXPECT_EQ(r.game.m_nOverflowCount, 1);
  // D wants to join (told to A and B), B left (told to A and C), C joined.
  std::vector<std::string> triggers = r.Triggers();
  // In these triggers 4 stands for joining and 5 for leaving. D's wish is posted first, while B
  // still counts as a member and hears it. B's leaving then goes to A, and C's joining goes to A
  // and to C itself.
  EXPECT_EQ(triggers, (std::vector<std::string>{T(A, 4, D), T(B, 4, D), T(A, 5, B), T(A, 4, C), T(C, 4, C)}));
  // D does not appear here: being on the overflow list posts no membership message, although its
  // allegiance below changes to 2 as C's does.
  EXPECT_EQ(r.Memberships(), (std::vector<std::pair<int32_t, int>>{{B, 0}, {C, 1}}));
  EXPECT_EQ(ResolveCreature(B)->GetAIType().m_EnemyAlly, 128);
  EXPECT_EQ(ResolveCreature(C)->GetAIType().m_EnemyAlly, 2);
  EXPECT_EQ(ResolveCreature(D)->GetAIType().m_EnemyAlly, 2);
  // No join-dialog table here: the table's default sends D to the shared dialog.
  EXPECT_EQ(std::string(ResolveCreature(D)->m_dialogResRef), "MULTIG");
  EXPECT_EQ(r.b.area->m_nPartyPresence, 2);  // one left, one came
  EXPECT_TRUE(r.hooks.Has("own sounds " + std::to_string(B)));
  EXPECT_TRUE(r.hooks.Has("party sounds " + std::to_string(C)));
  CSessionSettings& s = r.game.m_sessionSettings;
  // The second slot passed from B to C, so the session settings mark it as changed with 11 and
  // keep it occupied with status 1.
  EXPECT_EQ(s.m_characterSlotChange[1], 11);
  EXPECT_EQ(s.GetCharacterSlotStatus(1), 1);
  // The size is asserted first because the next check indexes two from the end. The party lists
  // have to go out before the settings.
  ASSERT_GE(r.services.handler.m_sent.size(), 2u);
  EXPECT_EQ(r.services.handler.m_sent[r.services.handler.m_sent.size() - 2],
            "party lists");
  EXPECT_EQ(r.services.handler.m_sent.back(), "settings");

  // The host drops D from the overflow list: it leaves, a dead D drops its items.
  ResolveCreature(D)->m_derivedStats.m_nState = 0x800;
  r.queue.m_queued.clear();
  // The slots are the same as before and the overflow list is empty, so D is the sole difference.
  // A count of 0 goes with a null list.
  r.game.ApplyPartyComposition(slots, 0, nullptr);
  EXPECT_EQ(r.game.m_overflowCharacters.GetSize(), 0);
  EXPECT_EQ(ResolveCreature(D)->GetAIType().m_EnemyAlly, 128);
  EXPECT_EQ(r.Triggers(), (std::vector<std::string>{T(A, 5, D), T(C, 5, D)}));
  EXPECT_TRUE(r.hooks.Has("drop " + std::to_string(D)));
}

TEST(PartyComposition, AMemberThatOnlyChangedSlotStaysAndAStaleIdStopsTheRest) {
  Roster r;
  std::vector<int32_t> ids = r.Make(3);
  const int32_t A = ids[0], B = ids[1], C = ids[2];
  ASSERT_TRUE(r.game.AddCharacterToParty(A, -1));
  ASSERT_TRUE(r.game.AddCharacterToParty(B, -1));
  ASSERT_TRUE(r.game.AddCharacterToParty(C, -1));
  // The host packed its slots after the second slot emptied: [A, -1, B] there.
  r.game.m_characterSlots[1] = -1;
  // Puts B into the third slot, over C's entry, after emptying the second. C stays in the party's
  // other records until the removal below.
  r.game.m_characterSlots[2] = B;
  bool overflow = false;
  ASSERT_TRUE(r.game.RemoveFromParty(C, overflow, 0));
  // B is written again after the removal, so the test starts from [A, -1, B] whatever
  // RemoveFromParty did to that slot.
  r.game.m_characterSlots[2] = B;
  r.queue.m_queued.clear();
  // The same two members as before, with B moved from the third slot to the second.
  const int32_t packed[6] = {A, B, -1, -1, -1, -1};
  r.game.ApplyPartyComposition(packed, 0, nullptr);
  EXPECT_EQ(r.Slots(), (std::vector<int32_t>{A, B, -1, -1, -1, -1}));
  EXPECT_EQ(r.Order(), (std::vector<int32_t>{A, B, -1, -1, -1, -1}));
  // Membership goes by creature id and not by slot, so a move between slots must not look like a
  // leave followed by a join.
  EXPECT_TRUE(r.Memberships().empty());
  // 0 differs from both values the first test sees: 128 would mean that B had left, and 2 that it
  // had been joined anew by the composition.
  EXPECT_EQ(ResolveCreature(B)->GetAIType().m_EnemyAlly, 0);  // never left

  // A slot naming an object that is gone ends the work there.
  const int32_t stale[6] = {A, B, 0x7FFF0003, C, -1, -1};
  // C is a valid creature but stands after the stale id, so it is not reached. A and B come before
  // it and keep their slots.
  r.game.ApplyPartyComposition(stale, 0, nullptr);
  EXPECT_EQ(r.Slots(), (std::vector<int32_t>{A, B, -1, -1, -1, -1}));
  EXPECT_EQ(r.game.GetCharacterSlot(C), -1);
}

// Two characters stand in slots 1 and 3, but the session counts the one in slot 3 as absent. The
// rebuild has to pack the first into slot 0 and drop the second.
TEST(PartyComposition, RebuildOnTheHostSkipsFreeSessionSlotsAndCarriesOwners) {
  Roster r;
  r.services.SetRole(1);
  std::vector<int32_t> ids = r.Make(2);
  CSessionSettings& s = r.game.m_sessionSettings;
  const int32_t slots[6] = {-1, ids[0], -1, ids[1], -1, -1};
  std::copy(slots, slots + 6, r.game.m_characterSlots);
  // Two different owners, so that the check can tell whose owner value moved along with the
  // character.
  s.m_characterSlotOwner[1] = 7;
  s.m_characterSlotOwner[3] = 9;
  s.m_characterSlotStatus[1] = 1;
  s.m_characterSlotStatus[3] = 0;  // the session holds no character there
  r.game.RebuildPartyList();
  EXPECT_EQ(r.Slots(), (std::vector<int32_t>{ids[0], -1, -1, -1, -1, -1}));
  // The owner 7 moved from slot 1 to slot 0 with its character. If owners stayed behind, the
  // character would be controlled by whoever had slot 0.
  EXPECT_EQ(s.GetCharacterSlotOwner(0), 7);
  EXPECT_EQ(s.m_characterSlotChange[0], 11);
  // Slot 1 gave up its character: the owner goes back to 0, and the change is marked 12, where the
  // slot that was filled has 11.
  EXPECT_EQ(s.GetCharacterSlotOwner(1), 0);
  EXPECT_EQ(s.m_characterSlotChange[1], 12);
  EXPECT_EQ(s.GetCharacterSlotStatus(3), 0);
  EXPECT_EQ(ResolveCreature(ids[0])->m_characterStats.m_bInParty, 1);
  EXPECT_EQ(r.services.handler.m_sent.back(), "settings");
}

TEST(PartyComposition, KeptCreaturesOfOneAreaMoveAndTheOriginStandsForThemselves) {
  Roster r;
  std::vector<int32_t> ids = r.Make(2);
  CGameArea other(1);
  other.m_resRef = "OTHERAR";
  other.SetAreaSize(320, 240);
  // The creature has to leave the builder's area before it is added to the second one, so that it
  // stands in one area at a time.
  ResolveCreature(ids[1])->RemoveFromArea();
  ResolveCreature(ids[1])->AddToArea(&other, {50, 60}, 0, 0);
  for (int32_t id : ids) r.game.m_keptCreatures.AddTail(reinterpret_cast<void*>(intptr_t{id}));
  // An id that resolves to no creature. The moves below must pass over it without posting a
  // message.
  r.game.m_keptCreatures.AddTail(reinterpret_cast<void*>(intptr_t{0x7FFF0004}));
  r.game.MoveKeptCreatures("testarea", "DEST", CPoint{0, 0}, 3);
  ASSERT_EQ(r.queue.m_queued.size(), 1u);
  auto* m = dynamic_cast<CNetMessageMoveToArea*>(r.queue.m_queued[0].get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_creature, ids[0]);
  EXPECT_EQ(std::string(m->m_area), "DEST");
  // The point (0, 0) means that the creature keeps its own position, so the message carries the x
  // of 100 where Make placed it.
  EXPECT_EQ(m->m_x, 100);
  EXPECT_EQ(m->m_value, 3u);
  r.game.MoveKeptCreatures("OTHERAR", "DEST", CPoint{7, 8}, 0);
  ASSERT_EQ(r.queue.m_queued.size(), 2u);
  // Any other point is used as given: the creature stands at x 50, but the message says 7. The
  // cast is unchecked because the queue held one message before this call and has exactly one more
  // now.
  EXPECT_EQ(static_cast<CNetMessageMoveToArea*>(r.queue.m_queued[1].get())->m_x, 7);
  r.game.MoveKeptCreatures("", "DEST", CPoint{7, 8}, 0);
  r.game.MoveKeptCreatures("OTHERAR", "", CPoint{7, 8}, 0);
  EXPECT_EQ(r.queue.m_queued.size(), 2u);
  // The second area is a local declared after the roster, so it is destroyed first. The creature
  // has to leave it before then, or it would keep a pointer to a dead area.
  ResolveCreature(ids[1])->RemoveFromArea();
}

TEST(PartyComposition, KillsAndCelestialSummonsAreCounted) {
  Roster r;
  std::vector<int32_t> ids = r.Make(4);
  EXPECT_EQ(r.game.GetPartyKillCount(), 0u);
  ASSERT_TRUE(r.game.AddCharacterToParty(ids[0], -1));
  ASSERT_TRUE(r.game.AddCharacterToParty(ids[1], -1));
  ResolveCreature(ids[0])->m_characterStats.m_nGameKills = 3;
  ResolveCreature(ids[1])->m_characterStats.m_nGameKills = 4;
  // The kills are summed over the party: 3 + 4 = 7. The other two creatures are not members and
  // add nothing.
  EXPECT_EQ(r.game.GetPartyKillCount(), 7u);
  struct {
    int32_t id;
    uint8_t gender;
    uint16_t animation;
  } summons[] = {{ids[2], 5, 0x7F3B}, {ids[3], 5, 0x7F3D}};
  for (auto& s : summons) {
    ResolveCreature(s.id)->m_liveTypeAI.m_Gender = s.gender;
    ResolveCreature(s.id)->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, s.animation);
    ASSERT_TRUE(r.game.AddToNpcListA(s.id));
  }
  // Both creatures have gender 5, so the animation decides: 0x7F3B is counted and 0x7F3D is not.
  EXPECT_EQ(r.game.CountSummonedCelestials(), 1u);
  // With 0x7F3C in place of 0x7F3D both creatures match. The count is asked through the second
  // method here, which has to apply the same rule.
  ResolveCreature(ids[3])->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, 0x7F3C);
  EXPECT_EQ(r.game.CountCelestialSummons(), 2u);
  // The animation still matches, but gender 6 does not, so the count falls back to one: both
  // conditions must hold.
  ResolveCreature(ids[3])->m_liveTypeAI.m_Gender = 6;
  EXPECT_EQ(r.game.CountSummonedCelestials(), 1u);
}

TEST(PartyComposition, ClearingASlotTellsTheInterfaceWhichSlotAndTheRole) {
  ResetProcessContext();
  LuaStartup();
  lua_State* L = LuaState();
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(luaL_dostring(L, "cleared = '' function clearCharacterSlot(n, host) cleared = n .. ' ' .. tostring(host) end"),
            0);
  {
    // The roster lives in an inner block so that the game and its creatures are gone before the
    // process context is reset at the end.
    Roster r;
    std::vector<int32_t> ids = r.Make(2);
    ASSERT_TRUE(r.game.AddCharacterToParty(ids[0], -1));
    ASSERT_TRUE(r.game.AddCharacterToParty(ids[1], -1));
    r.b.area->m_nPartyPresence = 2;
    // The member leaving sees nothing any more and frees its observer slot.
    CAreaVisionMap& vision = r.b.area->m_visionMap;
    const CPoint at = ResolveCreature(ids[1])->m_pos;
    // The member is registered as an observer where it stands, so its cell carries a seen bit that
    // the removal has to take back.
    ASSERT_TRUE(vision.AddObserver(at, ids[1], nullptr, 3));
    const int32_t cell = vision.GetCellIndex(at);
    // Read before the slot is cleared; comparing it with the later value shows that the observer's
    // bit is no longer in the cell.
    const uint16_t before = vision.GetCell(cell);
    EXPECT_TRUE(r.game.ClearPortraitSlot(1));
    EXPECT_FALSE(vision.IsObserver(ids[1]));
    EXPECT_NE(before & CAreaVisionMap::kSeenMask, vision.GetCell(cell) & CAreaVisionMap::kSeenMask)
        << "its bit left the cell it stood on";
    EXPECT_EQ(r.b.area->m_nPartyPresence, 1);
    EXPECT_EQ(ResolveCreature(ids[1])->m_pArea, nullptr);
    lua_getglobal(L, "cleared");
    // Lua receives the slot number counted from 1, so slot 1 arrives as 2. The second value is
    // false because this test did not make the machine the host.
    EXPECT_STREQ(lua_tostring(L, -1), "2 false");
    lua_pop(L, 1);
    EXPECT_FALSE(r.game.ClearPortraitSlot(1));  // empty now
  }
  ResetProcessContext();
}

}  // namespace
}  // namespace vortan::testing
