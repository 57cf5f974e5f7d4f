// The game object: initial members, destruction order in a session, whole-object questions, spell visuals and familiars.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Random.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/MerGame.h"
#include "game/GameTestSupport.h"
#include "game/GameTableMessages.h"
#include "net/messages/NetMessageQueue.h"

namespace vortan::testing {
namespace {

// Checks the game object together with the process-wide services around it: the object registry,
// the world timer, the rules seams and the installed game services. Building a CMerGame makes it
// the current game and restarts the registry; its destructor deletes objects that are still
// registered. Tests therefore hand it heap objects, or take stack objects out again before the
// scope closes. Where a test installs its own services, these must be in place before the calls
// they are to record. The last tests cover the spell visual table and the familiar lists, whose
// draws consume names.
TEST(MerGame, StartsWithTheFixedInitialValues) {
  TestServices services;
  CMerGame game;
  EXPECT_EQ(game.m_nCurrentFormation, 1);
  for (uint16_t button : game.m_formationButtons) EXPECT_EQ(button, 0xFFFF);
  EXPECT_EQ(game.m_nInteractionMode, -1);
  EXPECT_EQ(game.m_nTargetingCursor, 255);
  EXPECT_EQ(game.m_nCursorOverride, 4);
  // The field holds the character '1', which is 49, not the number 1.
  EXPECT_EQ(game.m_nDebugArmourLevel, '1');
  EXPECT_TRUE(game.m_pathQueues.drainedA);
  EXPECT_NE(game.m_pPathSearch, nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(game.m_characterSlots[i], -1);
    EXPECT_EQ(game.m_portraitOrder[i], -1);
    EXPECT_EQ(game.m_perPlayerValues[i], -1);
  }
  EXPECT_EQ(game.m_variables.GetCapacity(), 512);
  EXPECT_EQ(game.m_removedCreatures.GetCapacity(), 512);
  EXPECT_EQ(game.m_remoteObjectMap.m_nChains, 100);
  EXPECT_EQ(&GetWorldTimer(), &game.GetWorldTimer());
  EXPECT_EQ(GetGame(), &game);
  EXPECT_EQ(game.m_rules.GetGame(), &game);
  EXPECT_FALSE(game.IsClient());
  // The registry starts again with the game object.
  CountedObject o;
  int32_t id = -1;
  CObjectRegistry::Add(id, &o);
  // The slot stands in the high 16 bits and the tag in the low 16: slot 2001 with tag 2000 gives
  // 131139536.
  EXPECT_EQ(id, (2001 << 16) | 2000);
  // The object is on the stack, so it must leave the registry before the game's destructor deletes
  // what is still registered.
  CObjectRegistry::Remove(id);
}

TEST(MerGame, TheRulesReadTheExpansionTablesFlagNotTheGameFileFlag) {
  CMerGame game;
  // This flag is raised alone first: with both set at once, an answer of 1 would not show which
  // one the rules read.
  game.m_bExpansion = 1;
  EXPECT_EQ(GetExpansionFlag(&game), 0u);
  game.m_bExpansionTables = 1;
  EXPECT_EQ(GetExpansionFlag(&game), 1u);
  EXPECT_EQ(game.GetMissionPackInfo25(), 1u);
}

// The rules ask the game through their own seams: the game's answers are in
// place, follow the game object and read its clock, else the standing one.
TEST(MerGame, TheRulesSeamsAnswerFromTheGameAndItsClock) {
  GameRuleServices& g = GetGameRuleServices();
  EXPECT_EQ(g.DifficultyMultiplier(nullptr, false), 0);
  EXPECT_EQ(g.CharacterSlot(nullptr, 5), -1);
  // No game exists yet, so this writes the standing timer. An hour is 4500 ticks: 13500 / 4500 =
  // 3.
  GetWorldTimer().m_gameTime = 4500 * 3;
  EXPECT_EQ(GetGameHour(), 3u);
  // The standing timer outlives the game built below, and the checks after that game's end expect
  // it to read 0.
  GetWorldTimer().m_gameTime = 0;
  {
    CMerGame game;
    game.m_bArenaCampaign = 1;
    game.m_options.m_nDifficultyMultiplier = 50;
    // A negative value of its own shows that the bool argument selects the multiplayer multiplier
    // and that the sign survives.
    game.m_options.m_nMPDifficultyMultiplier = -25;
    game.m_options.m_bMaximumHP = 1;
    game.m_worldTimer.m_gameTime = 9000;
    game.m_worldTimer.m_active = 1;
    EXPECT_EQ(g.ArenaCampaignFlag(&game), 1u);
    EXPECT_EQ(g.DifficultyMultiplier(&game, false), 50);
    EXPECT_EQ(g.DifficultyMultiplier(&game, true), -25);
    EXPECT_EQ(g.Chapter(&game), game.GetChapter());
    EXPECT_EQ(g.CountSummons(&game), game.CountSummons());
    EXPECT_TRUE(g.MaximumHitPoints());
    EXPECT_EQ(GetItemWorldClock().GameTime(), 9000u);
    EXPECT_TRUE(GetItemWorldClock().IsRunning());
  }
  // The game's 9000 ticks went with it; the clock is back on the standing timer.
  EXPECT_EQ(GetItemWorldClock().GameTime(), 0u);
  EXPECT_FALSE(GetItemWorldClock().IsRunning());
}

TEST(MerGame, DestructionInASessionLeavesItBeforeTheWorldGoes) {
  struct OrderedSession : CMultiplayerSession {
    void Leave(bool) override { events.push_back("leave"); }
    std::vector<std::string> events;
  } session;
  session.m_bSessionActive = 1;
  GameServices s{&session, nullptr, nullptr};
  // Installed outside the inner scope, so that the session is still reachable while the game's
  // destructor runs at the closing brace.
  SetGameServicesForTest(&s);
  struct Watched : CAreaObject {
    explicit Watched(std::vector<std::string>* e) : CAreaObject(0x41), events(e) {}
    ~Watched() override { events->push_back("object deleted"); }
    std::vector<std::string>* events;
  };
  {
    CMerGame game;
    // This flag decides whether the destructor leaves the session; the second half of the test
    // omits it and sees no "leave".
    game.m_bGameLoaded = 1;
    int32_t id = -1;
    // The registry takes over the object. Its destructor writes to the same list as Leave, which
    // is what makes the order visible.
    CObjectRegistry::Add(id, new Watched(&session.events));
  }
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(session.events, std::vector<std::string>({"leave", "object deleted"}));

  // Without a game world the session is not left, but the objects still go.
  session.events.clear();
  SetGameServicesForTest(&s);
  {
    CMerGame game;
    int32_t id = -1;
    CObjectRegistry::Add(id, new Watched(&session.events));
  }
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(session.events, std::vector<std::string>({"object deleted"}));
}

TEST(MerGame, DestroyGameWorldEmptiesTheWorldAndKeepsTheObject) {
  CMerGame game;
  game.m_bGameLoaded = 1;
  int deaths = 0;
  int32_t id = -1;
  CObjectRegistry::Add(id, new CountedObject(0x41, &deaths));
  // The object table is emptied separately from the registry: one object in each gives the two
  // deaths expected below.
  game.m_objectTable[7] = new CountedObject(0x41, &deaths);
  auto* entrant = new AreaEntrant;
  for (uint8_t*& block : entrant->blocks) block = new uint8_t[16];
  game.m_areaEntrants.AddTail(entrant);
  game.m_entrantsArea = CString("AR0100");
  game.m_entrantsPoint = CPoint(5, 6);

  game.DestroyGameWorld();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(game.m_objectTable[7], nullptr);
  EXPECT_EQ(game.m_bGameLoaded, 0u);
  EXPECT_TRUE(game.m_areaEntrants.IsEmpty());
  EXPECT_TRUE(game.m_entrantsArea.IsEmpty());
  EXPECT_EQ(game.m_entrantsPoint.x, 0);
  CountedObject next;
  CObjectRegistry::Add(id, &next);
  EXPECT_EQ(id, (2001 << 16) | 2000);  // the next game starts the IDs again
  CObjectRegistry::Remove(id);
}

TEST(MerGame, GameSoundChannels) {
  const bool expected[22] = {false, false, true, true, true, false, true, true, true, true, true,
                             true,  true,  true, true, true, false, false, true, true, true, false};
  for (uint32_t c = 0; c < 22; ++c) EXPECT_EQ(CMerGame::IsGameSoundChannel(c), expected[c]) << c;
  // This is -1 seen as unsigned, far past the 22 channels, and must be answered with false.
  EXPECT_FALSE(CMerGame::IsPositionalChannel(0xFFFFFFFFu));
  // The application's sound queries: positioned channels and the
  // environmental audio option (on unless the options turn it off).
  CMerGame game;
  for (int32_t c = 0; c < 22; ++c) EXPECT_EQ(game.AnswerQuery46(c), expected[c] ? 1 : 0) << c;
  EXPECT_EQ(game.AnswerQuery47(), 1);
  ResetProcessContext();
  LuaStartup();
  SetOptionString("Game Options", "Environmental Audio", "0");
  // The same game object answered 1 before, so the option is read at the time of the query, not
  // kept from construction.
  EXPECT_EQ(game.AnswerQuery47(), 0);
  ResetProcessContext();
}

TEST(MerGame, SavedLocationsAskTheSecondListOnlyWhenTheFirstHasEntries) {
  CMerGame game;
  auto location = [](const char* area) {
    auto* l = new SavedLocation;
    // Copies the name without its terminator: six bytes for "AR0100".
    std::memcpy(l->area, area, std::strlen(area));
    return l;
  };
  game.m_savedLocations2.AddTail(location("AR0100"));
  // AR0100 is in the second list, but the first is still empty, so the second is not consulted.
  EXPECT_FALSE(game.IsAreaInSavedLocations(CResRef("AR0100")));
  game.m_savedLocations1.AddTail(location("AR0200"));
  // The AR0200 entry opens the way to the second list, where AR0100 is found whatever the case of
  // the letters.
  EXPECT_TRUE(game.IsAreaInSavedLocations(CResRef("ar0100")));
  EXPECT_TRUE(game.IsAreaListed(CResRef("AR0200")));
  EXPECT_FALSE(game.IsAreaInSavedLocations(CResRef("AR0300")));
}

TEST(MerGame, LoadedAreasByNameOwnerAndFlag) {
  CMerGame game;
  RecordingArea a, b;
  a.m_resRef = CResRef("AR0100");
  a.m_nLoadingPlayer = 4;
  b.m_resRef = CResRef("AR0200");
  b.m_areaFlags = 0x40;
  game.m_gameAreas[2] = &a;
  EXPECT_FALSE(game.AnyLoadedAreaHasFlag());
  game.m_gameAreas[7] = &b;
  EXPECT_EQ(game.GetLoadedArea(CResRef("ar0200")), &b);
  EXPECT_EQ(game.GetLoadedArea(CResRef("")), nullptr);
  EXPECT_EQ(game.GetLoadedArea(CResRef("AR9999")), nullptr);
  EXPECT_TRUE(game.AnyLoadedAreaHasFlag());
  EXPECT_TRUE(game.IsLoadedAreaOwner(4));
  game.m_options.m_scrollSpeed = 55;
  game.m_options.m_nKeyBoardScrollAmount = 70;
  game.SetVisibleAreaIndex(7);
  EXPECT_EQ(game.GetScrollSpeed(), 55u);
  // A nonzero value in the visible area switches to the keyboard amount. The 3 is not itself the
  // speed: the answer is 70, from the options.
  b.m_nKeyboardScroll = 3;
  EXPECT_EQ(game.GetScrollSpeed(), 70u);
  EXPECT_FALSE(game.IsAreaOfPlayerLoaded(5));
  // Both areas are declared after the game and so are destroyed before it; left in place, these
  // slots would dangle when its destructor runs.
  for (CGameArea*& slot : game.m_gameAreas) slot = nullptr;
}

TEST(MerGame, PartyPositionsAndDeferredDeletions) {
  CMerGame game;
  game.m_portraitOrder[0] = 50;
  game.m_portraitOrder[1] = 40;
  game.m_nPartySize = 2;
  EXPECT_EQ(game.GetCharacterSlot(40), 1);
  // Unused portrait entries hold -1 too, so a search for -1 must not report the first free
  // position.
  EXPECT_EQ(game.GetCharacterSlot(-1), -1);
  EXPECT_EQ(game.GetCharacterSlot(60), -1);

  int deaths = 0;
  auto* kept = new CountedObject(0x41, &deaths);
  game.AddDeferredMessage(new CountedObject(0x41, &deaths));
  game.AddDeferredDelete(kept);
  game.AddDeferredMessage(nullptr);
  // Queued through AddDeferredDelete yet withdrawn here: both ways of adding are undone by this
  // call, and the object belongs to the test again.
  game.RemoveDeferredMessage(kept);
  game.DeleteDeferredObjects();
  EXPECT_EQ(deaths, 1);
  delete kept;
}

TEST(SpellVisuals, BuiltInEntriesAndGrowth) {
  CSpellVisualTable table;
  const CSpellVisualTable::Entry* e = table.Find(CResRef("sparm2"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->drawLevel, 15);
  EXPECT_EQ(e->ownMask, 8u);
  EXPECT_EQ(e->sharedMask, 0u);
  EXPECT_EQ(table.Find(CResRef("SPFIRESB"))->drawLevel, 14);
  EXPECT_EQ(table.Find(CResRef("SPGLBBLD"))->sharedMask, 16u);
  EXPECT_EQ(table.Find(CResRef("NOTLISTD")), nullptr);
  table.Insert({CResRef(""), 1, 1, 1});  // nothing stored

  for (int i = 0; i < 120; ++i) table.Insert({CResRef(("VIS" + std::to_string(i)).c_str()), uint16_t(i), 0, 0});
  // The table has grown to 200 entries; the lookups that follow check that neither the inserted
  // names nor a built-in one got lost on the way.
  EXPECT_EQ(table.GetCapacity(), 200u);
  for (int i = 0; i < 120; ++i) ASSERT_NE(table.Find(CResRef(("VIS" + std::to_string(i)).c_str())), nullptr) << i;
  EXPECT_EQ(table.Find(CResRef("SPCONFUS"))->ownMask, 4u);
}

TEST(Familiars, DrawnWithoutRepetitionThenTheDefault) {
  TestServices services;
  // The other machines' lists lose the name through the name-list message.
  struct : CNetMessageQueue {
    int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override {
      // The message is destroyed when this call returns, so its name, row and column are copied
      // out as text.
      if (auto* r = dynamic_cast<CNetMessageRemoveGameResRef*>(m.get()))
        sent.push_back(std::string(static_cast<const char*>(r->m_name.ToString())) + " " + std::to_string(r->m_row) + " " +
                       std::to_string(r->m_column));
      return 1;
    }
    std::vector<std::string> sent;
  } queue;
  GameServices withQueue = CurrentGameServices();
  withQueue.queue = &queue;
  SetGameServicesForTest(&withQueue);
  CMerGame game;
  game.m_defaultFamiliars[4] = CResRef("FAMDEF");
  // Row 4 belongs to alignment 0x22, as 0 does to 0x11 and 8 to 0x33; the column is the level less
  // one.
  game.AddFamiliar(CResRef("FAMCAT"), 4, 0);
  CResRef picked;
  game.PickFamiliar(0, 0x22, picked);  // level 0 draws from the level-1 list
  EXPECT_TRUE(picked == "FAMCAT");
  EXPECT_EQ(queue.sent, std::vector<std::string>({"FAMCAT 4 0"}));
  // The first draw took FAMCAT off its list, so the same list is now empty and row 4's default
  // steps in.
  game.PickFamiliar(1, 0x22, picked);
  EXPECT_TRUE(picked == "FAMDEF");
  EXPECT_EQ(queue.sent.size(), 1u);  // the default is no list's name
  services.Install();

  game.AddFamiliar(CResRef("FAMOWL"), 0, 8);
  game.PickFamiliar(12, 0x11, picked);  // above 9: the level-9 list
  EXPECT_TRUE(picked == "FAMOWL");

  // Each of these has a hex digit outside 1 to 3, so no row fits it.
  for (uint8_t alignment : {0x00, 0x10, 0x34}) {
    game.GetFamiliarResource(3, alignment, picked);
    // The variable still held FAMOWL before the loop, so the call must clear it, not merely leave
    // it alone.
    EXPECT_FALSE(picked.IsValid()) << int(alignment);
  }
}

TEST(Familiars, TheDrawPositionComesFromThe15BitGenerator) {
  TestServices services;
  CMerGame game;
  for (const char* name : {"FAM0", "FAM1", "FAM2", "FAM3"}) game.AddFamiliar(CResRef(name), 8, 2);
  // Seeding twice with the same value lets the test see the number that PickFamiliar is about to
  // draw.
  SeedRand15(99);
  const int r = Rand15();
  SeedRand15(99);
  CResRef picked;
  game.PickFamiliar(3, 0x33, picked);
  // Scales 0..32767 to the four positions: 8191 * 4 >> 15 is 0, 8192 gives 1 and 32767 gives 3.
  EXPECT_TRUE(picked == ("FAM" + std::to_string((r * 4) >> 15)).c_str());
  EXPECT_EQ(game.GetFamiliarCount(8, 2), 3);

  game.RemoveFromResRefList(CResRef("FAM9"), 8, 2);  // not listed
  // Rows run from 0 to 8, so 9 must be ignored and the three names left after the draw stay.
  game.RemoveFamiliar(CResRef("FAM0"), 9, 2);          // no such alignment
  EXPECT_EQ(game.GetFamiliarCount(8, 2), 3);
}

}  // namespace
}  // namespace vortan::testing
