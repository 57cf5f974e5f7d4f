// Accepting a character: the new-character defaults, the finishing, and what each engine state does with the character.
#include <gtest/gtest.h>

#include "AcceptTestSupport.h"
#include "ai/CScript.h"
#include "area/GameArea.h"
#include "game/FeedbackMessages.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// Puts a generated character through FinishCharacter and AcceptCharacter and checks where it ends
// up. Finishing settles the creature's own data; accepting finishes it too and then follows
// m_nEngineState: 1 starts a game, 3 returns to the lobby, 4 exports and 5 returns to party
// creation. A new game accepts twice when no difficulty is given, first with -1 to open the
// difficulty menu and then with the chosen button. Starting can cut the party and destroy
// creatures, so tests keep the id and resolve it again afterwards.
constexpr size_t kReputationField = 0x44;
// The biography's strref stands 74 four-byte entries, 296 bytes, after the start of the sound set;
// 0xFFFFFFFF there means none.
constexpr size_t kBiographyField = CCreatureFileHeader::kSoundSet + 4 * 74;

// Reputation is stored times ten, so the table's 3 shows up as 30 in the tests. A test that
// changes Spec() again repeats SyncIdentity, as here.
struct Accept : Accepting {
  Accept() {
    Spec().m_Alignment = 0x11;  // REPSTART: 3
    chargen::SyncIdentity(C());
  }
  uint32_t Gold() { return C().m_baseStats.U32(CCreatureFileHeader::kGold); }
};

TEST(ChargenAccept, ANewCharacterStartsFromTheDefaults) {
  Accept f;
  CGameSprite& c = f.C();
  EXPECT_EQ(c.m_baseStats.U32(CCreatureFileHeader::kFlags), 0x800u);
  EXPECT_EQ(c.m_baseStats.U8(CCreatureFileHeader::kAttacks), 1);
  EXPECT_EQ(c.m_baseStats.U16(CCreatureFileHeader::kArmorClass), 10);
  EXPECT_EQ(c.m_baseStats.U8(CCreatureFileHeader::kMorale), 10);
  EXPECT_EQ(c.m_baseStats.U8(kReputationField), 100);
  EXPECT_EQ(c.m_baseStats.U32(kBiographyField), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(c.m_dialogResRef.GetString()), "MULTIG");

  // The start experience of the tables loaded, the expansion's outside
  // engine mode 2 only; a biography's override text goes with its strref.
  struct Case {
    int32_t mode;
    uint32_t expansion, xp;
  } cases[] = {{2, 0, 1000}, {2, 1, 1000}, {1, 1, 4000}, {1, 0, 1000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.expansion));
    SetEngineMode(k.mode);
    f.game->m_bExpansion = k.expansion;
    // The same character is reset in each pass, so a typed biography is planted again, both strref
    // and text; otherwise later passes would have nothing to drop.
    c.m_baseStats.SetU32(kBiographyField, 0xF0000D);
    f.talk.talk.SetOverrideString(0xF0000D, CString("typed"));
    f.screen.SetNewCharacterDefaults(c);
    EXPECT_EQ(c.m_baseStats.U32(CCreatureFileHeader::kXP), k.xp);
    CString text;
    EXPECT_FALSE(f.talk.talk.GetOverrideString(0xF0000D, text));
    EXPECT_EQ(c.m_baseStats.U32(kBiographyField), 0xFFFFFFFFu);
  }
}

TEST(ChargenAccept, FinishingSettlesStrengthScriptReputationAndTheImportMarks) {
  Accept f;
  CGameSprite& c = f.C();
  f.SetAbilities({17, 10, 10, 10, 10, 10});
  c.m_baseStats.SetU8(CScreenCreateChar::kStrengthExtraField, 50);
  f.screen.m_nImportedHitPoints = 12;
  f.screen.m_nNewClass = 2;
  f.screen.m_nImportedKit = 0x4001;
  c.m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 12);
  f.screen.FinishCharacter(c);
  EXPECT_EQ(c.m_baseStats.U8(CScreenCreateChar::kStrengthExtraField), 0);
  EXPECT_EQ(c.m_baseStats.U8(kReputationField), 30);
  // An imported character keeps its hit points.
  EXPECT_EQ(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints), 12);
  // The import marks are used up by finishing, so the second finish below starts without them.
  EXPECT_EQ(f.screen.m_nImportedHitPoints, 0);
  EXPECT_EQ(f.screen.m_nNewClass, 0);
  EXPECT_EQ(f.screen.m_nImportedKit, CScreenCreateChar::kNoKit);

  // Exceptional strength stays with 18.
  f.SetAbilities({18, 10, 10, 10, 10, 10});
  c.m_baseStats.SetU8(CScreenCreateChar::kStrengthExtraField, 50);
  f.screen.FinishCharacter(c);
  EXPECT_EQ(c.m_baseStats.U8(CScreenCreateChar::kStrengthExtraField), 50);
}

TEST(ChargenAccept, FinishingDropsTheSpellsTheTablesRemoveAndTheMainCharactersPowersOutsideACampaign) {
  Accept f;
  CGameSprite& c = f.C();
  // SPWI101 and SPPR101 go because IS_REMOVED is 1, and SPWI102 stays with 0. SPIN900 is only
  // hidden here yet is dropped as well, while SPIN101, which has no row, is kept.
  f.game->m_rules.Table(RuleTable::HIDESPL)
      .LoadText("2DA V1.0\n0\n IS_HIDDEN IS_REMOVED\nSPWI101 0 1\nSPWI102 0 0\nSPPR101 0 1\nSPIN900 1 0\n");
  auto known = [](const char* name, uint16_t level, uint16_t type) {
    CCreatureFileKnownSpell s;
    CResRef(name).CopyTo(s.m_spell);
    s.m_level = level;
    s.m_type = type;
    return s;
  };
  // SPWI101 stands on both sides of the spell that stays, so dropping only the first match would
  // leave one behind.
  c.m_knownSpellsWizard[0] = {known("SPWI101", 0, 1), known("SPWI102", 0, 1), known("SPWI101", 0, 1)};
  c.m_knownSpellsPriest[0] = {known("SPPR101", 0, 0)};
  c.m_knownSpellsInnate = {known("SPIN900", 0, 2), known("SPIN101", 0, 2)};
  SetEngineMode(0);
  f.screen.FinishCharacter(c);
  ASSERT_EQ(c.m_knownSpellsWizard[0].size(), 1u);
  EXPECT_EQ(CResRef(c.m_knownSpellsWizard[0][0].m_spell), CResRef("SPWI102"));
  EXPECT_TRUE(c.m_knownSpellsPriest[0].empty());
  ASSERT_EQ(c.m_knownSpellsInnate.size(), 1u);
  EXPECT_EQ(CResRef(c.m_knownSpellsInnate[0].m_spell), CResRef("SPIN101"));
  // The default script (level 7) is the player's.
  ASSERT_NE(c.m_scripts[6], nullptr);
  EXPECT_EQ(c.m_scripts[6]->m_cResRef, CResRef("DPLAYER3"));
}

TEST(ChargenAccept, ANewGameAsksForTheDifficultyThenFinishesAgainAndStarts) {
  Accept f;
  SetEngineMode(1);
  const int32_t id = f.C().m_id;
  // One tick short of the fourth span of 4500: the join time checked at the end is rounded down to
  // 3 * 4500 = 13500, not 17999.
  f.game->m_worldTimer.m_gameTime = 3 * 4500 + 4499;
  f.screen.AcceptCharacter(-1);
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_DIFFICULTY");
  // Waiting for the difficulty, the character is finished, guarded and already in the first
  // portrait place, but the party size is still 0 and the world screen is not active.
  EXPECT_EQ(f.game->GetPortraitId(0), id);
  EXPECT_EQ(f.C().m_baseStats.U8(kReputationField), 30);
  EXPECT_EQ(f.C().m_bRemovalGuard, 1);
  EXPECT_EQ(f.screen.m_nEngineState, 1);
  EXPECT_NE(f.host.active, &f.world);
  EXPECT_EQ(f.game->m_nPartySize, 0);

  // Clearing the reputation lets the second accept show that it finishes again; the 40 gold has to
  // leave the creature and turn up in one party gold message.
  f.C().m_baseStats.SetU8(kReputationField, 0);
  f.C().m_baseStats.SetU32(CCreatureFileHeader::kGold, 40);
  f.screen.AcceptCharacter(5);
  CGameSprite* c = ResolveCreature(id);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_baseStats.U8(kReputationField), 30);  // finished once more
  EXPECT_EQ(f.game->m_options.GetDifficulty(true), 4);  // hard
  EXPECT_EQ(f.game->m_options.m_nDifficultyMultiplier, 50);
  EXPECT_EQ(f.host.active, &f.world);
  EXPECT_EQ(f.world.m_bGameStarting, 1);
  EXPECT_EQ(f.game->m_nPartySize, 1);
  EXPECT_EQ(f.screen.m_nEngineState, 0);
  EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kGold), 0u);
  EXPECT_EQ(f.GoldPosted(), std::vector<int32_t>{40});
  EXPECT_EQ(c->m_characterStats.m_nJoinTime, 3u * 4500u);
}

TEST(ChargenAccept, TheStoryModeTurnsTheHighlightsOn) {
  Accept f;
  f.game->m_options.m_bStoryMode = 1;
  f.screen.AcceptCharacter(1);
  EXPECT_EQ(f.Eval("highlightButtonToggle"), "1");
  EXPECT_EQ(f.Eval("groundItemsButtonToggle"), "1");
  f.Lua("highlightButtonToggle = nil groundItemsButtonToggle = nil");
}

TEST(ChargenAccept, ThePartyGoldMessageOnlyOutsideEngineModeTwoAndTheArena) {
  struct Case {
    int32_t mode;
    uint32_t arena;
    bool partyCreation;
    std::vector<int32_t> posted;
  } cases[] = {{0, 0, false, {25}}, {2, 0, false, {}}, {0, 1, false, {}}, {0, 0, true, {}}};
  // The creature loses its 25 gold in all four cases, but only the first posts it to the party.
  // Party creation is recognised by IMPORTPARTY on the menu stack, not by the engine state.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.arena) + "/" + std::to_string(k.partyCreation));
    Accept f;
    SetEngineMode(k.mode);
    f.game->m_bArenaCampaign = k.arena;
    if (k.partyCreation) f.menus.stack.push_back("IMPORTPARTY");
    const int32_t id = f.C().m_id;
    f.C().m_baseStats.SetU32(CCreatureFileHeader::kGold, 25);
    f.screen.AcceptCharacter(3);
    EXPECT_EQ(f.GoldPosted(), k.posted);
    EXPECT_EQ(ResolveCreature(id)->m_baseStats.U32(CCreatureFileHeader::kGold), 0u);
  }
}

TEST(ChargenAccept, ANewGameKeepsOnlyTheFirstMember) {
  Accept f;
  SetEngineMode(0);
  const int32_t id = f.C().m_id;
  f.screen.m_nImportState = 0;
  // Two members already in the places after the first.
  std::vector<int32_t> others;
  for (const char* name : {"PARTY1", "PARTY2"}) {
    CResourceHolder<1009> holder;
    holder.SetResRef(CResRef(name));
    // The test never deletes these creatures: the cut to one member has to destroy them, which the
    // null lookups at the end confirm.
    auto* other = new CGameSprite(holder.GetData(), holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1,
                                  0, true, name);
    others.push_back(other->m_id);
  }
  // Each place is filled in both the slot and the portrait arrays. Place 0 stays free for the
  // accepted character, which is why the size is already 3.
  f.game->m_characterSlots[1] = others[0];
  f.game->m_portraitOrder[1] = others[0];
  f.game->m_characterSlots[2] = others[1];
  f.game->m_portraitOrder[2] = others[1];
  f.game->m_nPartySize = 3;
  f.screen.AcceptCharacter(3);
  EXPECT_EQ(f.game->m_nPartySize, 1);
  EXPECT_EQ(f.game->GetPortraitId(0), id);
  for (int32_t other : others) EXPECT_EQ(ResolveCreature(other), nullptr);
}

TEST(ChargenAccept, ACharacterBehindTheFirstPlaceGoesWithTheCutAndIsNotTouchedAgain) {
  Accept f;
  SetEngineMode(0);
  CResourceHolder<1009> holder;
  holder.SetResRef(CResRef("PARTY1"));
  auto* first = new CGameSprite(holder.GetData(), holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0,
                                true, "PARTY1");
  ASSERT_TRUE(f.game->AddCharacterToParty(first->m_id, -1));
  ASSERT_TRUE(f.game->AddCharacterToParty(f.C().m_id, -1));
  f.screen.m_nCharacterSlot = 1;
  LogCapture log;
  // The accepted character sits in place 1, so cutting the party to its first member destroys it
  // in the middle of the start. The screen has to notice, log it and forget the id; f.C() is not
  // used after this point.
  f.screen.AcceptCharacter(3);
  EXPECT_TRUE(log.Has("left with the party's cut"));
  EXPECT_EQ(f.screen.m_nSpriteId, -1);
  EXPECT_EQ(f.game->GetPortraitId(0), first->m_id);
}

TEST(ChargenAccept, AnExportOnlyCharacterStaysOutOfTheParty) {
  Accept f;
  f.screen.m_nEngineState = 4;
  f.screen.m_nCharacterSlot = 0;
  f.screen.AcceptCharacter(-1);
  // Although slot 0 was set, state 4 gives the character no party place and no removal guard; it
  // goes on to the export step with a filled list and an empty name field.
  EXPECT_EQ(f.game->GetPortraitId(0), -1);
  EXPECT_EQ(f.C().m_bRemovalGuard, 0);
  EXPECT_EQ(f.screen.m_nCurrentStep, 20);
  EXPECT_EQ(f.menus.stack.back(), "CHARGEN_EXPORT");
  EXPECT_EQ(f.Eval("type(list_GUICG_21_2)"), "table");
  EXPECT_EQ(f.Eval("chargenExportCharacterEdit"), "");
  f.Lua("list_GUICG_21_2 = nil chargenExportCharacterEdit = nil");
}

TEST(ChargenAccept, ACampaignCharacterWithItemsTurnsTheGearScriptOffAndOneWithoutGetsItsEquipment) {
  struct Case {
    // The variable is set only for a character with items, in an area and not imported. Starting
    // equipment goes to a character without items and also to one with items but no area to set
    // the variable in. The imported one gets neither.
    bool items, inArea, fromImport;
    int32_t variable;  // -1: none
    bool equipped;
  } cases[] = {{true, true, false, 1, false},
               {false, true, false, -1, true},
               {true, false, false, -1, true},
               {true, true, true, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.items) + std::to_string(k.inArea) + std::to_string(k.fromImport));
    Accept f;
    CountingKitServices kits;
    RegisterGeneratedRecord("STAFF", 1005, "itm", "{}");
    // The campaign's equipment table gives a fighter the staff (row 3: the
    // backpack).
    AttachTable("25STWEAP", "2DA V1.0\n*\n A B C D E\nR0 * * * * *\nR1 * * * * *\nR2 * * * * *\n"
                            "R3 * * * * STAFF\n");
    f.game->m_rules.Table(RuleTable::CAMPAIGN).LoadText("2DA V1.0\n*\n DESCRIPTION\nWQCAMP 1\n");
    ASSERT_TRUE(f.game->SetCampaign(CString("WQCAMP")));
    f.Spec().m_Class = 2;
    chargen::SyncIdentity(f.C());
    if (k.fromImport) f.game->SetGlobalVariable("WQCAMP_fromimport", 1);
    const int32_t id = f.C().m_id;
    if (k.items) f.C().m_equipment[1] = std::make_unique<CItemInstance>(CResRef("STAFF"), 1, 0, 0, 0, 0);
    CGameArea area(0);
    if (k.inArea) f.C().m_pArea = &area;
    f.screen.AcceptCharacter(3);
    CGameSprite* c = ResolveCreature(id);
    ASSERT_NE(c, nullptr);
    CGameVariable* v = area.m_variables.FindVariable("WQ_TURNOFF_GEARSCRIPT");
    EXPECT_EQ(v != nullptr ? v->m_intValue : -1, k.variable);
    // A creature that was given nothing has no entry in the map, and the lookup then yields 0.
    EXPECT_EQ(kits.given[id], k.equipped ? 1 : 0);
    // The area is a local declared after the fixture, so it is destroyed first; the creature must
    // not still point at it when the fixture removes the party.
    c->m_pArea = nullptr;
    dimmUnloadResource(dimmFindResource(CResRef("STAFF"), 1005, false));
    dimmUnloadResource(dimmFindResource(CResRef("25STWEAP"), 1012, false));
  }
}

// A character made for a slot of the lobby takes its party place and the
// lobby comes back as the pre-game lobby, so that it can be readied.
TEST(ChargenAccept, ALobbyCharacterReturnsToThePreGameLobby) {
  Accept f;
  CScreenMultiPlayer lobby;
  ScreenBaseLinks links = GetScreenBaseLinks();
  links.multiPlayer = &lobby;
  SetScreenBaseLinks(links);
  const int32_t id = f.C().m_id;
  f.screen.m_nEngineState = 3;
  f.screen.m_nCharacterSlot = 1;
  f.screen.AcceptCharacter(-1);
  EXPECT_EQ(f.host.active, &lobby);
  EXPECT_EQ(lobby.m_nMode, 1);
  EXPECT_EQ(f.game->GetPortraitId(1), id);
  EXPECT_EQ(f.screen.m_nEngineState, 0);
  // The lobby is a local too, so the shared link is cleared before it goes out of scope.
  links.multiPlayer = nullptr;
  SetScreenBaseLinks(links);
}

TEST(ChargenAccept, APartyCreationCharacterReturnsToTheParty) {
  Accept f;
  const int32_t id = f.C().m_id;
  f.screen.m_nEngineState = 5;
  f.screen.m_nCharacterSlot = 0;
  // The same -1 that makes a new game ask for its difficulty leads straight back to the party
  // here, and the size is counted at once.
  f.screen.AcceptCharacter(-1);
  EXPECT_EQ(f.host.active, &f.createParty);
  EXPECT_EQ(f.game->GetPortraitId(0), id);
  EXPECT_EQ(f.game->m_nPartySize, 1);
  EXPECT_EQ(f.screen.m_nEngineState, 0);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// Marshal hands over an array that the caller must free; copying it into Bytes first lets tests
// compare images without owning raw memory.
Bytes MarshalImage(CGameSprite& c) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  c.Marshal(image, size, facing, true);
  Bytes out(image, image + size);
  delete[] image;
  return out;
}

// What acceptance leaves in a character (spells, memorisation, an item, the
// player's script) survives the creature file's writer and reader exactly.
TEST(ChargenAccept, AnAcceptedCharactersFileReadsBackByteForByte) {
  Accept f;
  CGameSprite& c = f.C();
  f.Spec().m_Class = 1;
  chargen::SyncIdentity(c);
  CCreatureFileKnownSpell spell;
  CResRef("SPWI101").CopyTo(spell.m_spell);
  spell.m_type = 1;
  c.m_knownSpellsWizard[0].push_back(spell);
  c.m_equipment[1] = std::make_unique<CItemInstance>(CResRef("STAFF"), 1, 0, 0, 0, 0);
  f.screen.m_nEngineState = 4;  // made for export: it stays the screen's
  // The reference c stays usable after this call because an exported character is neither put into
  // the party nor cut from it.
  f.screen.AcceptCharacter(-1);
  const Bytes image = MarshalImage(c);
  CCreatureFile file;
  ASSERT_TRUE(ReadCreatureFile(image, "accepted", file));
  EXPECT_EQ(WriteCreatureFile(file), image);
  // The counts show that the item and the spell really reached the file; two images that both
  // lacked them would also be equal.
  EXPECT_EQ(file.m_items.size(), 1u);
  EXPECT_EQ(file.m_knownSpells.size(), 1u);

  // A creature made from the image writes the same image again.
  auto* copy = new CGameSprite(image.data(), uint32_t(image.size()), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0,
                               true, "accepted");
  EXPECT_EQ(MarshalImage(*copy), image);
  // The copy never joins the party, so the fixture will not remove it. It is taken out of the
  // registry first and deleted only if it was still registered.
  if (CObjectRegistry::Remove(copy->m_id) == CObjectRegistry::kFound) delete copy;
}

}  // namespace
}  // namespace vortan::testing
