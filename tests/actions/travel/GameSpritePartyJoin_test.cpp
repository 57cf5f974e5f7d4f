// Joining and leaving the party: gold, the overflow array and its promotion, allegiance, dialogs and scripts, the dying body, joining twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "TravelFixture.h"
#include "creature/CreatureFile.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// The header's script names: level 4 the class script, 6 the general one.
std::string ScriptOf(const CGameSprite& c, int level) {
  // Any level other than 4 and 6 falls through to 0x268, which is how the tests read level 7.
  const size_t field = level == 4 ? 0x250 : level == 6 ? 0x260 : 0x268;
  return c.m_baseStats.ResRef(field).GetString();
}

// Both rule tables are loaded in the constructor, so they are filled before a test can make or
// join a creature.
struct PartyWorld : TravelWorld {
  PartyWorld() {
    // The generator's tables: rows for vnjoin1 and vnjoin3, none for vnjoin2.
    for (auto [table, file] : {std::pair{RuleTable::PDIALOG, "override/PDIALOG.2da"},
                               std::pair{RuleTable::PARTYAI, "override/PARTYAI.2da"}}) {
      const Bytes text = GeneratedFixture("travel-world", file);
      game.m_rules.Table(table).LoadText(std::string(text.begin(), text.end()));
    }
  }
  // The script name is the key looked up in both tables: the default finds its rows, while
  // "vnjoin2" drives the fallback names. Only the letters are copied, so the rest of the name
  // field must already be zero.
  StubCreature* Joiner(int32_t x, const char* script = "vnjoin1") {
    StubCreature* c = Make(x, 300);
    std::memcpy(c->m_scriptName, script, std::strlen(script));
    return c;
  }
};

TEST(PartyJoin, GoldGoesToThePurseAndTheJoinDialogAndScriptsAreSet) {
  PartyWorld w;
  w.game.m_nPartyGold = 1000;
  StubCreature* c = w.Joiner(100);
  c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 150);
  EXPECT_EQ(w.Run(*c, CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kDone);
  // Run what joining has queued before reading the results. The purse then holds 1000 + 150 = 1150
  // and the creature's own gold is 0.
  w.queue.Flush();
  EXPECT_EQ(w.game.GetPartyGold(), 1150u);
  EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kGold), 0u);
  EXPECT_NE(w.game.GetCharacterSlot(c->m_id), -1);
  // Joining overwrites the allegiance in the live type and in the file's copy alike, which matters
  // to tests that set a starting allegiance.
  EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, 2);
  EXPECT_EQ(c->m_fileSpec.m_EnemyAlly, 2);
  EXPECT_EQ(c->m_dialogResRef, "VNJ1J");
  EXPECT_EQ(ScriptOf(*c, 4), "VNJ1AI");
  EXPECT_EQ(ScriptOf(*c, 7), "DPLAYER2");
  EXPECT_EQ(c->m_bGlobal, 1);
  EXPECT_NE(c->m_dwFlags & 0x8000, 0u);
  ASSERT_NE(c->m_pLocalVariables, nullptr);
  ASSERT_NE(c->m_pLocalVariables->FindVariable("HasBeenInParty"), nullptr);

  // Twice: the dialog is refreshed and the action fails.
  c->SetDialogResRef("OTHER");
  EXPECT_EQ(w.Run(*c, CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kFailed);
  EXPECT_EQ(c->m_dialogResRef, "VNJ1J");
}

TEST(PartyJoin, TheSeventhWaitsAllyIsPromotedAndSelectedWhenAMemberLeaves) {
  PartyWorld w;
  StubCreature* members[6];
  // Six joins at x = 60 to 310 use up every character slot, so the next joiner has to wait.
  for (int i = 0; i < 6; ++i) {
    members[i] = w.Joiner(60 + 50 * i, "vnjoin2");
    ASSERT_EQ(members[i]->JoinParty(0), kDone);
  }
  StubCreature* late = w.Joiner(500, "vnjoin2");
  late->m_baseStats.SetU32(CCreatureFileHeader::kGold, 50);
  // Waiting also counts as kDone. Only the slot of -1 and the overflow array tell a waiting ally
  // from a member.
  EXPECT_EQ(late->JoinParty(0), kDone);
  EXPECT_EQ(w.game.GetCharacterSlot(late->m_id), -1);
  EXPECT_EQ(w.game.m_overflowCharacters.GetSize(), 1);
  EXPECT_EQ(late->m_liveTypeAI.m_EnemyAlly, 2);
  EXPECT_EQ(ScriptOf(*late, 4), "DEFAULT");  // no PARTYAI row
  EXPECT_EQ(late->m_dialogResRef, "MULTIG");  // no PDIALOG row
  EXPECT_EQ(late->m_baseStats.U32(CCreatureFileHeader::kGold), 50u);  // only a member pays in
  // Cleared so that the 1 checked after the promotion can only have been set by it.
  late->m_bSelected = 0;

  // The promotion happens inside this call: the freed slot is refilled from the overflow array
  // without flushing the queue.
  members[2]->LeaveParty();
  EXPECT_EQ(w.game.GetCharacterSlot(members[2]->m_id), -1);
  EXPECT_NE(w.game.GetCharacterSlot(late->m_id), -1);
  EXPECT_EQ(w.game.m_overflowCharacters.GetSize(), 0);
  EXPECT_EQ(late->m_bSelected, 1);
  // With no PDIALOG row the fallback on leaving is MULTIJ, not the MULTIG given on joining.
  EXPECT_EQ(members[2]->m_dialogResRef, "MULTIJ");
}

TEST(PartyJoin, APromotionPassesOverAWaitingCreatureThatIsGone) {
  PartyWorld w;
  StubCreature* members[6];
  for (int i = 0; i < 6; ++i) ASSERT_EQ((members[i] = w.Joiner(60 + 50 * i))->JoinParty(0), kDone);
  StubCreature* gone = w.Joiner(500);
  StubCreature* next = w.Joiner(540);
  ASSERT_EQ(gone->JoinParty(0), kDone);
  ASSERT_EQ(next->JoinParty(0), kDone);
  // The creature leaves its area while its id still resolves, then the id is dropped. Its entry
  // stays in the overflow array, ahead of the one for `next`.
  gone->RemoveFromArea();
  CObjectRegistry::Remove(gone->m_id);
  members[0]->LeaveParty();
  EXPECT_NE(w.game.GetCharacterSlot(next->m_id), -1);
  // One departure empties an array of two: the dead entry is discarded and `next` takes the slot.
  EXPECT_EQ(w.game.m_overflowCharacters.GetSize(), 0);
}

TEST(PartyLeave, AllegianceDialogAndScriptsByTheStartingAllegiance) {
  PartyWorld w;
  // Starting at 253 ends at 255 with the joining dialog kept and no general script. Both 128 and 4
  // end at 128 with the leaving dialog and WTASIGHT.
  struct Case {
    uint8_t starting;
    uint8_t after;
    const char* dialog;
    const char* general;
  } cases[] = {{253, 255, "VNJ1J", ""}, {128, 128, "VNJ1P", "WTASIGHT"}, {4, 128, "VNJ1P", "WTASIGHT"}};
  int x = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.starting));
    StubCreature* c = w.Joiner(x += 60);
    ASSERT_EQ(c->JoinParty(0), kDone);
    // Set after the join, because joining writes 2 here and would wipe out the case's value.
    c->m_fileSpec.m_EnemyAlly = k.starting;
    c->LeaveParty();
    EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, k.after);
    EXPECT_EQ(c->m_dialogResRef, k.dialog);
    EXPECT_EQ(ScriptOf(*c, 6), k.general);
    EXPECT_EQ(c->m_bInPartyFlag, 0);
    EXPECT_EQ(c->m_bGlobal, 1);  // still kept by the game
  }
}

TEST(PartyLeave, ADyingBodyGoesToTheLeaderOneFurtherGoneStays) {
  PartyWorld w;
  StubCreature* leader = w.Joiner(100);
  ASSERT_EQ(leader->JoinParty(0), kDone);
  // The leader stands in the other area, so the area a body ends up in shows whether it was moved.
  leader->RemoveFromArea();
  leader->AddToArea(w.to.area.get(), {800, 600}, 0, 0);
  for (int16_t hp : {-5, -10}) {
    SCOPED_TRACE(hp);
    StubCreature* c = w.Joiner(300);
    ASSERT_EQ(c->JoinParty(0), kDone);
    // Hit points are stored unsigned but stand for a signed number: -5 is written as 0xFFFB.
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp));
    c->LeaveParty();
    if (hp == -5) {
      EXPECT_EQ(c->m_pArea, w.to.area.get());
      // The leader's point (800, 600) is cell (800 / 16, 600 / 12) = (50, 50). The body may land
      // up to four cell steps away, counted along x plus y.
      EXPECT_LE(std::abs(Cell(c->m_pos).x - 50) + std::abs(Cell(c->m_pos).y - 50), 4);
    } else {
      EXPECT_EQ(c->m_pArea, w.from.area.get());
    }
  }
}

TEST(PartyLeave, ACreatureOutsideThePartyOnlyChangesItsAllegiance) {
  PartyWorld w;
  StubCreature* c = w.Joiner(100);
  // Allegiance 2 without a slot looks like a member by allegiance alone, yet the dialog must stay
  // untouched.
  c->m_liveTypeAI.m_EnemyAlly = 2;
  c->SetDialogResRef("KEEP");
  c->LeaveParty();
  EXPECT_EQ(c->m_liveTypeAI.m_EnemyAlly, 128);
  EXPECT_EQ(c->m_dialogResRef, "KEEP");
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(PartyJoin, EmptyQuickItemSlotsGetFreshButtonsAndAWaitingJoinerKeepsItsOwn) {
  PartyWorld w;
  StubCreature* joiner = w.Joiner(100);
  joiner->m_quickItems[1].m_count = 5;  // stale: slot 16 holds nothing
  ASSERT_EQ(w.Run(*joiner, CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kDone);
  EXPECT_EQ(joiner->m_quickItems[1].m_count, 0);
  // 0xFFFF marks a button that points at no slot.
  EXPECT_EQ(joiner->m_quickItems[1].m_slot, 0xFFFF);
  // The party is full: the seventh waits and its buttons stay.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(w.Run(*w.Joiner(140 + 20 * i), CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kDone);
  StubCreature* seventh = w.Joiner(300);
  seventh->m_quickItems[1].m_count = 5;
  ASSERT_EQ(w.Run(*seventh, CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kDone);
  EXPECT_EQ(w.game.GetCharacterSlot(seventh->m_id), -1);
  // Buttons are rebuilt on taking a character slot, so the stale count of 5 survives while the
  // creature waits.
  EXPECT_EQ(seventh->m_quickItems[1].m_count, 5);
}

// On the host of a session the character slot showing the creature is
// taken on joining (change 11) and freed on leaving (change 12), and the
// party's composition goes to the other players each time.
TEST(PartyJoin, OnTheHostJoiningAndLeavingChangeTheCharacterSlotAndTellThePlayers) {
  PartyWorld w;
  // The role has to be set before the join, since the slot change and the messages are the host's
  // work.
  w.services.SetRole(1);
  StubCreature* c = w.Joiner(100);
  ASSERT_EQ(w.Run(*c, CScriptAction(19, CScriptObjectSpec::ANYONE, 0, 0, 0)), kDone);
  // Kept from before the departure, because the checks after LeaveParty still need the index the
  // creature had.
  const int32_t slot = w.game.GetPortraitIndex(c->m_id);
  ASSERT_GE(slot, 0);
  const CSessionSettings& settings = w.game.m_sessionSettings;
  EXPECT_EQ(settings.m_characterSlotChange[slot], 11);
  EXPECT_EQ(settings.m_characterSlotStatus[slot], 1);
  std::vector<std::string>& sent = w.services.handler.m_sent;
  // rfind with position 0 matches only at the start of a line, so this counts the messages
  // beginning with the prefix.
  auto count = [&](const std::string& prefix) {
    int n = 0;
    for (const std::string& line : sent) n += line.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("party "), 1);
  // The slot's change, then the settings that go ahead of the party lists.
  EXPECT_EQ(count("settings"), 2);
  EXPECT_EQ(w.queue.Count('C', 68), 1);  // the dialog's name

  c->LeaveParty();
  EXPECT_EQ(settings.m_characterSlotChange[slot], 12);
  EXPECT_EQ(settings.m_characterSlotStatus[slot], 0);
  // The log is not cleared in between: one list from joining plus one from leaving.
  EXPECT_EQ(count("party "), 2);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(PartyLeave, StoryItemsGoToTheLeadersBackpackAndTheFistStays) {
  AttachItem("STORYIT", R"({"flags": 1})");
  AttachItem("PLAINIT", R"({"flags": 0})");
  PartyWorld w;
  StubCreature* leader = w.Joiner(100);
  ASSERT_EQ(leader->JoinParty(0), kDone);
  StubCreature* c = w.Joiner(300);
  ASSERT_EQ(c->JoinParty(0), kDone);
  // The handover goes to the group's leader, so the receiver must be the creature that joined
  // first.
  ASSERT_EQ(w.game.GetGroupLeaderId(), leader->m_id);
  auto item = [](const char* name) { return std::make_unique<CItemInstance>(CResRef(name), 1, 0, 0, 0, 0); };
  c->m_equipment[20] = item("STORYIT");
  c->m_equipment[21] = item("PLAINIT");
  c->m_equipment[10] = item("STORYIT");  // the fist is never handed over
  // Filling slot 18 pushes the handed-over item to slot 19, which proves that occupied slots are
  // skipped.
  leader->m_equipment[18] = item("PLAINIT");
  // Joining may already have queued messages of this kind, so only the increase counts. One more
  // means that slot 20 alone was emptied.
  const int removedBefore = w.queue.Count('C', 34);
  c->LeaveParty();
  EXPECT_FALSE(c->m_equipment[20]);
  ASSERT_TRUE(c->m_equipment[21]);
  ASSERT_TRUE(c->m_equipment[10]);
  ASSERT_TRUE(leader->m_equipment[19]);  // the first free backpack slot
  EXPECT_EQ(leader->m_equipment[19]->GetResRef(), CResRef("STORYIT"));
  EXPECT_EQ(w.queue.Count('C', 34) - removedBefore, 1);
}

}  // namespace
}  // namespace vortan::testing
