// The party creation screen: the arena party, `partyImport`, deleting and creating members, an imported party, and starting the game.
#include <gtest/gtest.h>

#include <string>

#include "game/PreviousGame.h"
#include "screens/frontend/chargen/AcceptTestSupport.h"

namespace vortan::testing {
namespace {

// The Lua table is made before the screen is activated. The destructor clears it together with
// currentID, which a portrait click sets, so neither global reaches the next test.
struct Party : Accepting {
  Party() {
    Lua("partyImport = {}");
    // The generated creature of character generation is not part of these.
    ReleaseCreature();
    // After the release the screen must not keep the old id; -1 names no creature.
    createChar.m_nSpriteId = -1;
    createParty.OnActivate();  // its menu on the stack, as the screen shows
  }
  ~Party() { Lua("partyImport = nil currentID = nil"); }
  // Joins the names of the six places with commas, so a party of nobody reads as five bare commas.
  // Every place needs a name, if only an empty one, because table.concat raises an error on nil.
  std::string Names() {
    return Eval("(function() local t = {} for i = 1, 6 do t[i] = partyImport.character[i].name end "
                "return table.concat(t, ',') end)()");
  }
  // Looks the member up by its present place, so the same index can mean another creature after a
  // deletion. The result is dereferenced unchecked: the place must be filled.
  CGameSprite& Member(int32_t i) { return *ResolveCreature(game->GetPortraitId(i)); }
};

TEST(CreateParty, TheArenaPartyFillsAnEmptyPartyOnce) {
  Party f;
  f.createParty.FillArenaParty(0);
  // Stops the test here on a short party, since the loop below dereferences all six members.
  ASSERT_EQ(f.game->m_nPartySize, 6);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CGameSprite& c = f.Member(i);
    EXPECT_EQ(c.m_resRef, CResRef(("PARTY" + std::to_string(i + 1)).c_str()));
    EXPECT_EQ(c.m_liveTypeAI.m_EnemyAlly, 2);
    EXPECT_EQ(c.m_fileSpec.m_EnemyAlly, 2);
    // The defaults and the finishing of a new character.
    EXPECT_EQ(c.m_baseStats.U32(CCreatureFileHeader::kFlags), 0x800u);
    EXPECT_EQ(c.m_baseStats.U8(0x44), 30);
    EXPECT_EQ(std::string(c.m_dialogResRef.GetString()), "MULTIG");
    EXPECT_EQ(c.m_bInPartyFlag, 1);
  }
  EXPECT_EQ(f.Eval("partyImport.playbuttonclickable"), "true");
  // Lua counts the places from 1, so these are the first and the last. Only their being equal is
  // checked, not the value itself.
  EXPECT_EQ(f.Eval("partyImport.character[1].createdelete"), f.Eval("partyImport.character[6].createdelete"));

  // Coming back after a creation adds nobody.
  const int32_t first = f.game->GetPortraitId(0);
  f.createParty.FillArenaParty(0);
  EXPECT_EQ(f.game->m_nPartySize, 6);
  EXPECT_EQ(f.game->GetPortraitId(0), first);
}

TEST(CreateParty, ReturningFromACreationKeepsTheArenaPartyAndAddsTheNewMember) {
  Party f;
  f.createParty.FillArenaParty(0);
  f.createParty.OnCreateDeleteButtonClick(5);  // PARTY6 and PARTY5 leave
  f.createParty.OnCreateDeleteButtonClick(4);
  ASSERT_EQ(f.game->m_nPartySize, 4);
  // The same button that deleted PARTY5 now creates: with four members, places 0 to 3 are filled
  // and place 4 is the first empty one.
  f.createParty.OnCreateDeleteButtonClick(4);  // the empty place: a new character
  EXPECT_EQ(f.host.active, &f.createChar);
  EXPECT_EQ(f.createChar.m_nEngineState, 5);
  EXPECT_EQ(f.createChar.m_nCharacterSlot, 4);
  // Taken before the acceptance, so that the check on place 4 proves this very creature joined and
  // not a freshly made PARTY5.
  const int32_t id = f.createChar.m_nSpriteId;
  f.createChar.AcceptCharacter(-1);
  EXPECT_EQ(f.host.active, &f.createParty);
  EXPECT_EQ(f.game->m_nPartySize, 5);
  EXPECT_EQ(f.game->GetPortraitId(4), id);
  EXPECT_EQ(f.Member(0).m_resRef, CResRef("PARTY1"));
}

TEST(CreateParty, DeletingTheLeaderMakesTheNextExportableMemberLead) {
  Party f;
  f.createParty.FillArenaParty(0);
  // The second member cannot lead.
  f.Member(1).m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0);
  // The ids are read before the deletion because places shift afterwards. PARTY1 goes, PARTY2
  // cannot lead, so PARTY3 moves from place 2 to place 0 and PARTY2 stays at place 1.
  const int32_t second = f.game->GetPortraitId(1), third = f.game->GetPortraitId(2);
  const int32_t leader = f.game->GetPortraitId(0);
  f.createParty.OnCreateDeleteButtonClick(0);
  EXPECT_EQ(ResolveCreature(leader), nullptr);
  EXPECT_EQ(f.game->m_nPartySize, 5);
  EXPECT_EQ(f.game->GetPortraitId(0), third);
  EXPECT_EQ(f.game->GetPortraitId(1), second);
  EXPECT_EQ(f.game->m_nProtagonist, third);
  // Five members are left, so the sixth place of the table must have been emptied as well.
  EXPECT_EQ(f.Eval("partyImport.character[6].name"), "");

  // A member that is not the leader leaves the order as it is.
  f.createParty.OnCreateDeleteButtonClick(1);
  // Place 1 held PARTY2 by now, so PARTY3 keeps the lead and PARTY2's creature is gone.
  EXPECT_EQ(f.game->GetPortraitId(0), third);
  EXPECT_EQ(ResolveCreature(second), nullptr);
}

TEST(CreateParty, AnEmptyPartyKeepsPlayOffAndShowsEmptyPlaces) {
  struct Case {
    int32_t mode;
    const char* portrait;
  } cases[] = {{2, "noportsm"}, {1, "noportls"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    Party f;
    SetEngineMode(k.mode);
    // The fixture activated the screen before the engine mode was set, so the table has to be
    // rebuilt to show this mode's portrait.
    f.createParty.UpdatePartyImportTable();
    EXPECT_EQ(f.Eval("partyImport.playbuttonclickable"), "false");
    EXPECT_EQ(f.Names(), ",,,,,");
    EXPECT_EQ(f.Eval("partyImport.character[3].portrait"), k.portrait);
  }
  // A leader that cannot be exported keeps it off too.
  Party f;
  f.createParty.FillArenaParty(0);
  f.Member(0).m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0);
  // The flags were changed behind the screen's back; the play button follows only once the table
  // is written again.
  f.createParty.UpdatePartyImportTable();
  EXPECT_EQ(f.Eval("partyImport.playbuttonclickable"), "false");
}

TEST(CreateParty, UnderTheExpansionAMemberWithItemsGetsNoStartingEquipment) {
  Party f;
  CountingKitServices kits;
  RegisterGeneratedRecord("STAFF", 1005, "itm", "{}");
  // Only row R3 names an item, in column E; the asterisks are the table's empty entries.
  f.game->m_rules.Table(RuleTable::StWeap25)
      .LoadText("2DA V1.0\n*\n A B C D E\nR0 * * * * *\nR1 * * * * *\nR2 * * * * *\nR3 * * * * STAFF\n");
  f.createParty.FillArenaParty(0);
  f.game->m_bExpansion = 1;
  f.game->m_bExpansionTables = 1;  // the transition has run
  f.game->m_bArenaCampaign = 1;    // no gold or class equipment of its own
  // The kits are counted by creature id, not by place, so the ids are noted in party order before
  // the game starts.
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 6; ++i) ids.push_back(f.game->GetPortraitId(i));
  f.createParty.OnDoneButtonClick();
  ASSERT_TRUE(f.Member(2).m_equipment[1] != nullptr);  // PARTY3 wears its armour
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Index 2 is PARTY3, whose filled slot was just asserted: it gets no kit, while the other five
    // get exactly one each.
    EXPECT_EQ(kits.given[ids[i]], i == 2 ? 0 : 1);
  }
  dimmUnloadResource(dimmFindResource(CResRef("STAFF"), 1005, false));
}

TEST(CreateParty, DoneMovesTheGoldAndStartsTheGameWithTheGamesDifficulty) {
  Party f;
  SetEngineMode(2);
  f.createParty.FillArenaParty(0);
  f.game->m_options.m_nDifficultyLevel = 4;
  f.createParty.OnDoneButtonClick();
  // Every member's 7 gold but PARTY5's none; the starting gold roll of the
  // finishing gives nothing without a gold table.
  EXPECT_EQ(f.GoldPosted(), (std::vector<int32_t>{7, 7, 7, 7, 7}));
  // The gold is moved and not copied, so no creature may still hold its own share; otherwise it
  // would count twice.
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(f.Member(i).m_baseStats.U32(CCreatureFileHeader::kGold), 0u);
  EXPECT_EQ(f.game->m_options.GetDifficulty(true), 4);
  EXPECT_EQ(f.host.active, &f.world);
  EXPECT_EQ(f.game->m_nPartySize, 6);
  EXPECT_EQ(f.game->m_nProtagonist, f.game->GetPortraitId(0));
}

TEST(CreateParty, BackLeavesForTheStartScreenOrShowsTheFirstMemberForAcceptance) {
  {
    Party f;
    SetEngineMode(2);
    f.createParty.FillArenaParty(0);
    f.createParty.OnBackButtonClick();
    EXPECT_EQ(f.host.active, &f.start);
  }
  {
    // In mode 1 the way back leads to character generation, at step 18 with the creature from
    // place 0 instead of a new one.
    Party f;
    SetEngineMode(1);
    f.createParty.FillArenaParty(0);
    f.createParty.OnBackButtonClick();
    EXPECT_EQ(f.host.active, &f.createChar);
    EXPECT_EQ(f.createChar.m_nCurrentStep, 18);
    EXPECT_EQ(f.createChar.m_nSpriteId, f.game->GetPortraitId(0));
    f.createChar.m_nSpriteId = -1;  // a party member, not the fixture's to free
  }
  {
    // With nobody in the party there is no member to show, so generation opens in state 1 for slot
    // 0. Creating from an empty place uses state 5 instead.
    Party f;
    SetEngineMode(1);
    f.createParty.OnBackButtonClick();
    EXPECT_EQ(f.host.active, &f.createChar);
    EXPECT_EQ(f.createChar.m_nEngineState, 1);
    EXPECT_EQ(f.createChar.m_nCharacterSlot, 0);
  }
}

TEST(CreateParty, APortraitClickShowsTheMembersRecord) {
  Party f;
  // This global belongs to this test alone and is cleared at its end, as the fixture's destructor
  // does not do it.
  f.Lua("characters = {}");
  f.createParty.FillArenaParty(0);
  f.createParty.OnPortraitButtonClick(4);  // an empty place does nothing
  f.createParty.OnPortraitButtonClick(3);
  EXPECT_EQ(f.createParty.m_nLastPortrait, 3);
  // The menu is handed the creature's id, not the place that was clicked.
  EXPECT_EQ(f.Eval("currentID"), std::to_string(f.game->GetPortraitId(3)));
  EXPECT_EQ(f.menus.stack.back(), "CHARACTER");
  f.Lua("characters = nil");
}

TEST(CreateParty, AnImportedPartyJoinsWithItsGoldAndReputation) {
  Party f;
  CGameImport data;
  for (const char* name : {"PARTY1", "PARTY2"}) {
    CResourceHolder<1009> holder;
    holder.SetResRef(CResRef(name));
    // The bytes are copied into the import data because the holder lives only for this pass of the
    // loop.
    data.m_partyImages.emplace_back(holder.GetData(), holder.GetData() + holder.GetDataSize());
    // The zero fill also ends the names: each copy below writes the six letters without a
    // terminator.
    std::vector<uint8_t> record(CGameImport::kRecordSize, 0);
    std::memcpy(record.data() + 12, name, 6);
    std::memcpy(record.data() + 192, name, 6);
    data.m_partyRecords.push_back(record);
  }
  data.m_nPartyGold = 300;
  data.m_nReputation = 145;
  f.game->m_rules.Table(RuleTable::CAMPAIGN).LoadText("2DA V1.0\n*\n DESCRIPTION\nWQCAMP 1\n");
  ASSERT_TRUE(f.game->SetCampaign(CString("WQCAMP")));
  // Read before the import, since the imported 300 is added to what the party already has and does
  // not replace it.
  const uint32_t gold = f.game->m_nPartyGold;
  f.createParty.ApplyImportedParty(data);
  EXPECT_EQ(f.game->m_nPartySize, 2);
  EXPECT_EQ(f.game->m_nPartyGold, gold + 300);
  // Unlike the gold, the reputation is not taken over as it stands: 145 comes out as 140.
  EXPECT_EQ(f.game->m_nReputation, 140);
  EXPECT_NE(f.game->m_variables.FindVariable("WQCAMP_fromimport"), nullptr);
  // Applying the party uses up its records, so the same import data cannot add these members a
  // second time.
  EXPECT_TRUE(data.m_partyRecords.empty());
  EXPECT_EQ(f.Eval("partyImport.playbuttonclickable"), "true");
}

}  // namespace
}  // namespace vortan::testing
