// Importing characters into generation: the import codes, the experience caps, the dual-class repair, the import step over character files, and the export name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ChargenTestSupport.h"
#include "game/GameServices.h"
#include "net/session/MultiplayerSession.h"
#include "screens/ScreenMultiPlayer.h"
#include "rules/tables/GameRulesSeam.h"
#include "screens/frontend/chargen/Chargen_local.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr int32_t kChrType = 1018;

// Small start values so that the experience table below reaches past them.
struct Import : Chargen {
  Import() : saved(GetStartExperience()) {
    GetStartExperience() = StartExperience{3000, 6000, 20000, 30000};
    game->m_rules.Table(RuleTable::XPLevel)
        .LoadText("2DA V1.0\n0\n 1 2 3 4 5\nMAGE 0 2500 5000 10000 20000\nFIGHTER 0 2000 4000 8000 16000\n"
                  "CLERIC 0 1500 3000 6000 12000\nTHIEF 0 1250 2500 5000 10000\n");
  }
  ~Import() {
    GetStartExperience() = saved;
    for (const std::string& name : attached) dimmUnloadResource(dimmFindResource(CResRef(name.c_str()), kChrType, false));
    Lua("list_GUICG_20_2 = nil character_select = nil chargenExportCharacterEdit = nil");
  }
  void Attach(const std::string& name, const Bytes& bytes) {
    AttachBytes(name, kChrType, bytes);
    attached.push_back(name);
  }
  Bytes Fixture(const char* file) { return GeneratedFixture("charfiles", file); }
  // The character's class and levels as the live statistics hold them.
  void Shape(uint8_t cls, uint16_t l1, uint16_t l2, uint32_t xp) {
    Spec().m_Class = cls;
    chargen::SyncIdentity(C());
    CCreatureStats& s = C().GetLiveStats();
    s.m_nLevel1 = l1;
    s.m_nLevel2 = l2;
    s.m_nXP = xp;
  }
  // Picks the named file at the file import step: once to choose, once
  // more to import.
  void ImportFile(const char* name) {
    screen.OnImportCharacterFileButtonClick();
    ASSERT_EQ(screen.m_nCurrentStep, 19);
    int32_t index = 0;
    for (POSITION pos = screen.m_pImportList->GetHeadPosition(); pos != nullptr; ++index)
      if (screen.m_pImportList->GetNext(pos) == CString(name)) break;
    screen.OnCharacterImportItemSelect(index);
    ASSERT_EQ(screen.m_nImportIndex, index);
    screen.OnCharacterImportItemSelect(index);
  }
  StartExperience saved;
  std::vector<std::string> attached;
};

TEST(ChargenImport, OldFormatsAreClassifiedByHowFarTheirExperienceReaches) {
  Import f;
  struct Case {
    uint8_t cls;
    uint16_t l1, l2;
    uint32_t xp;
    uint8_t code;
  } cases[] = {
      {2, 2, 0, 3000, 0x10},   // at the start experience, whatever the level
      {2, 1, 0, 3001, 0x10},   // past it, but level 2 was within reach
      {2, 2, 0, 3500, 0x11},   // past it and nothing to catch up
      {2, 2, 0, 4001, 0x10},   // behind: level 3 needs 4000
      {3, 3, 0, 6001, 0x10},   // the levels held need exactly the start experience
      {2, 3, 0, 8001, 0x11},   // the levels held need more than the start
      {7, 1, 1, 4002, 0x10},   // a share of 2001 puts the fighter behind
      {7, 1, 1, 4000, 0x11},   // a share of 2000 puts neither behind
      {14, 1, 1, 3200, 0x10},  // the cleric half is behind
      {22, 1, 0, 100, 0x10},   // no components, within the start
      {22, 1, 0, 5000, 0x11},  // no components to share out among
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + " L" + std::to_string(k.l1) + " xp " + std::to_string(k.xp));
    f.Shape(k.cls, k.l1, k.l2, k.xp);
    EXPECT_EQ(CScreenCreateChar::ClassifyImport(f.C()), k.code);
  }
  // A thief gone mage (mage levels first, thief second): the levels it
  // left and the experience since.
  f.C().m_baseStats.SetU32(CCreatureFileHeader::kFlags, 0x40);
  f.C().m_dwFlags = 0x40;
  Case duals[] = {
      {13, 1, 2, 1750, 0x10},  // 1250 left behind plus 1750 is the start
      {13, 1, 2, 1751, 0x11},
      {13, 2, 1, 5001, 0x10},  // the mage levels need 2500 and level 3 is within reach
      {13, 2, 1, 5000, 0x11},
      {13, 3, 1, 10001, 0x11},  // the mage levels need 5000
  };
  for (const Case& k : duals) {
    SCOPED_TRACE("dual L" + std::to_string(k.l1) + "/" + std::to_string(k.l2) + " xp " + std::to_string(k.xp));
    f.Shape(k.cls, k.l1, k.l2, k.xp);
    EXPECT_EQ(CScreenCreateChar::ClassifyImport(f.C()), k.code);
  }
}

TEST(ChargenImport, EachCodeCapsTheExperienceAndTheCurrentFormatPicksItsCode) {
  Import f;
  struct Cap {
    uint8_t code;
    uint32_t xp, kept;
  } caps[] = {
      {0x10, 5000, 3000}, {0x10, 100, 100},     {0x11, 9000, 6000},  {0x11, 5000, 5000},
      {0x20, 9000, 6000}, {0x20, 100, 3000},    {0x20, 4000, 4000},  {0x21, 40000, 30000},
      {0x21, 100, 3000},  {0x21, 25000, 25000},
  };
  for (const Cap& k : caps) {
    SCOPED_TRACE(std::to_string(k.code) + " xp " + std::to_string(k.xp));
    f.Shape(2, 1, 0, k.xp);
    EXPECT_EQ(CScreenCreateChar::CappedImportExperience(f.C(), k.code), k.kept);
  }
  struct Code {
    uint8_t version;
    uint32_t xp;
    uint8_t code;
    int32_t resume;
  } codes[] = {{0x20, 30000, 0x20, 9}, {0x20, 30001, 0x21, 15}, {0x21, 100, 0x21, 9}, {0x10, 100, 0x10, 9}};
  for (const Code& k : codes) {
    SCOPED_TRACE(std::to_string(k.version) + " xp " + std::to_string(k.xp));
    f.Shape(2, 1, 0, k.xp);
    int32_t resume = 9;
    EXPECT_EQ(CScreenCreateChar::ImportCodeFor(f.C(), k.version, resume), k.code);
    EXPECT_EQ(resume, k.resume);
  }
}

TEST(ChargenImport, ADualClassGoesBackToTheClassItLeft) {
  Import f;
  struct Case {
    uint8_t cls;
    uint32_t flags;
    uint8_t after;
  } cases[] = {
      {7, 0x10, 1},  {7, 0x08, 2},   {13, 0x40, 4}, {13, 0x10, 1}, {18, 0x100, 12}, {18, 0x20, 3},
      {16, 0x80, 11}, {7, 0x40, 7},  // a mark of neither class keeps the class
      {2, 0x08, 2},                  // a single class has nothing to go back to
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.cls) + "/" + std::to_string(k.flags));
    f.Spec().m_Class = k.cls;
    f.C().m_baseStats.SetU32(CCreatureFileHeader::kFlags, k.flags | 0x800);
    CScreenCreateChar::FixImportedDualClassFlags(f.C());
    EXPECT_EQ(f.Spec().m_Class, k.after);
    EXPECT_EQ(f.C().m_liveSpec.m_Class, k.after);
    EXPECT_EQ(f.C().m_baseStats.U32(CCreatureFileHeader::kFlags), 0x800u);
  }
  // No mark: the class stays.
  f.Spec().m_Class = 7;
  CScreenCreateChar::FixImportedDualClassFlags(f.C());
  EXPECT_EQ(f.Spec().m_Class, 7);
}

TEST(ChargenImport, CharacterFilesResumeWithTheirCodeAndCappedExperience) {
  struct Case {
    const char* file;
    uint32_t xp;  // 0: the file's own
    uint8_t version, code;
    uint32_t kept;
    int32_t step;
  } cases[] = {
      {"OLDONE", 0, 0x10, 0x10, 1500, 9},       // old and within the start
      {"OLDONE", 9000, 0x10, 0x11, 6000, 9},    // old and past it
      {"HERO", 0, 0x20, 0x20, 3000, 15},        // raised to the start experience
      {"HERO", 30001, 0x20, 0x21, 30000, 15},   // past the multiplayer cap
      {"NEWONE", 40000, 0x21, 0x21, 30000, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + std::to_string(k.xp));
    Import f;
    Bytes bytes = f.Fixture((std::string(k.file) + ".chr").c_str());
    ASSERT_GT(bytes.size(), 100u + 0x1C);
    if (k.xp != 0)
      for (int i = 0; i < 4; ++i) bytes[100 + 0x18 + i] = uint8_t(k.xp >> (8 * i));
    f.Attach("PICK", bytes);
    f.ImportFile("PICK");
    CGameSprite* c = f.screen.Creature();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(f.screen.m_nImportVersion, k.version);
    EXPECT_EQ(f.screen.m_nImportCode, k.code);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kXP), k.kept);
    EXPECT_EQ(c->GetLiveStats().m_nXP, k.kept);
    EXPECT_EQ(f.screen.m_nCurrentStep, k.step);
    EXPECT_EQ(f.screen.m_nResumeStep, k.step);
    EXPECT_NE(f.screen.m_nImportedHitPoints, 0);
    EXPECT_EQ(f.Eval("chargen.name"), std::string(c->m_sName.GetString()));
    // The oldest formats start a single class over at level 1.
    EXPECT_EQ(c->m_baseStats.U8(CCreatureFileHeader::kLevels), k.version < 0x20 ? 1 : 3);
    EXPECT_EQ(f.screen.m_nNewClass, 0);
  }
}

TEST(ChargenImport, AnOldDualClassKeepsItsLevelsAndRemembersTheClassItLeft) {
  Import f;
  f.Attach("OLDDUAL", f.Fixture("OLDDUAL.chr"));
  f.ImportFile("OLDDUAL");
  CGameSprite* c = f.screen.Creature();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(f.screen.m_nImportCode, 0x11);
  // The thief's two levels needed 1250 of the cap of 6000.
  EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kXP), 4750u);
  EXPECT_EQ(f.screen.m_nNewClass, 4);
  EXPECT_EQ(f.screen.m_bFormerClassRegained, 1);
  EXPECT_EQ(f.screen.m_nImportedKit, 0x4003u);
  EXPECT_EQ(c->m_baseStats.U8(CCreatureFileHeader::kLevels), 3);
  EXPECT_EQ(c->m_baseStats.U8(CCreatureFileHeader::kLevels + 1), 2);
  for (int s = 0; s < 7; ++s) EXPECT_EQ(c->GetThiefSkill(uint8_t(s), 0, false), 0) << s;
  EXPECT_EQ(f.screen.m_nCurrentStep, 9);
}

TEST(ChargenImport, AFileTheReaderRefusesImportsNothingAndGenerationStartsAgain) {
  Import f;
  f.Attach("SHORT", f.Fixture("SHORT.chr"));
  f.ImportFile("SHORT");
  CGameSprite* c = f.screen.Creature();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->m_resRef == CResRef("CHARBASE"));
  EXPECT_EQ(f.screen.m_nImportedHitPoints, 0);
  EXPECT_EQ(f.screen.m_nCurrentStep, 0);
}

TEST(ChargenImport, TheImportListTakesOnlyItsOwnRowsAndAChoiceTwiceImports) {
  Import f;
  f.Attach("HERO", f.Fixture("HERO.chr"));
  const int32_t before = f.screen.m_nSpriteId;
  f.screen.OnImportCharacterFileButtonClick();
  const int32_t count = int32_t(f.screen.m_pImportList->GetCount());
  int32_t hero = 0;
  for (POSITION pos = f.screen.m_pImportList->GetHeadPosition(); pos != nullptr; ++hero)
    if (f.screen.m_pImportList->GetNext(pos) == CString("HERO")) break;
  ASSERT_LT(hero, count);
  EXPECT_EQ(f.Eval("#character_select"), std::to_string(count));
  for (int32_t bad : {-1, count, count + 50}) {
    f.screen.OnCharacterImportItemSelect(bad);
    EXPECT_EQ(f.screen.m_nImportIndex, -1) << bad;
  }
  EXPECT_FALSE(f.screen.IsDoneButtonClickable(0));
  f.screen.OnCharacterImportItemSelect(hero);
  EXPECT_TRUE(f.screen.IsDoneButtonClickable(0));
  EXPECT_EQ(f.screen.m_nSpriteId, before) << "one click only chooses";
  f.screen.OnCharacterImportItemSelect(hero);
  EXPECT_NE(f.screen.m_nSpriteId, before);
  EXPECT_EQ(f.screen.m_nCurrentStep, 15);
}

// A game whose world teardowns are counted.
struct CountingGame : CMerGame {
  void DestroyGameWorld() override {
    ++destroyed;
    CMerGame::DestroyGameWorld();
  }
  int destroyed = 0;
};

TEST(ChargenImport, LeavingThePrerolledChoiceFromPartyCreationKeepsTheWorld) {
  for (int32_t state : {5, 1}) {
    SCOPED_TRACE(state);
    Import f;
    std::unique_ptr<CGameSprite> forgotten(f.screen.Creature());
    auto* game = new CountingGame;
    LoadChargenTables(game->m_rules);
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game;
    SetScreenBaseLinks(links);
    ASSERT_TRUE(f.screen.ResetToCharBase(-1, state));
    f.screen.m_nCurrentStep = 0;
    f.screen.OnMainCancelButtonClick();
    EXPECT_EQ(game->destroyed, state == 5 ? 0 : 1);
    EXPECT_EQ(f.host.active, state == 5 ? static_cast<CVortanEngine*>(&f.createParty) : &f.start);
    EXPECT_EQ(f.screen.Creature(), nullptr);
    links.game = f.game.get();
    SetScreenBaseLinks(links);
    delete game;
  }
}

// Leaving the pre-roll in a hosted session: the slot being made is handed
// back as released (code 9, status 0) in every state that leaves but the
// export's (4, which makes its character in no slot), the
// start screen comes back in its new-game mode (3 after a tutorial's), the
// lobby refreshes, and only the new games lose their world.
TEST(ChargenImport, LeavingThePrerollReleasesTheSlotAndReturnsWhereGenerationCameFrom) {
  struct Case {
    int32_t state;
    bool tutorial;
    int destroyed;
    int32_t startMode;  // -1: the start screen is not shown
    bool released;
  } cases[] = {{1, false, 1, 1, true},
               {1, true, 1, 3, true},
               {2, false, 1, -1, true},
               {4, false, 1, 1, false},
               {3, false, 0, -1, true},
               {5, false, 0, -1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << k.state << " tutorial " << k.tutorial);
    Import f;
    std::unique_ptr<CGameSprite> forgotten(f.screen.Creature());
    auto* game = new CountingGame;
    LoadChargenTables(game->m_rules);
    CScreenMultiPlayer lobby;
    CScreenConnection connection;
    connection.m_nProtocol = 5;
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game;
    links.multiPlayer = &lobby;
    links.connection = &connection;
    SetScreenBaseLinks(links);
    CMultiplayerSession session;
    session.m_bSessionActive = 1;
    session.m_bHosting = 1;
    GameServices services;
    services.session = &session;
    services.game = game;
    SetGameServicesForTest(&services);
    constexpr int32_t kSlot = 2;
    ASSERT_TRUE(f.screen.ResetToCharBase(kSlot, k.state));
    CSessionSettings& slots = game->m_sessionSettings;
    slots.m_characterSlotOwner[kSlot] = session.m_nLocalPlayerId;
    slots.m_characterSlotStatus[kSlot] = 2;
    slots.m_characterSlotChange[kSlot] = 0;
    game->m_bTutorial = k.tutorial ? 1 : 0;
    f.start.m_nEngineState = 0;
    f.screen.m_nCurrentStep = 0;
    f.screen.OnMainCancelButtonClick();
    EXPECT_EQ(slots.m_characterSlotChange[kSlot], k.released ? 9 : 0);
    EXPECT_EQ(slots.m_characterSlotStatus[kSlot], k.released ? 0 : 2);
    EXPECT_EQ(f.screen.m_nEngineState, 0);
    EXPECT_EQ(f.screen.m_nCharacterSlot, -1);
    EXPECT_EQ(f.screen.Creature(), nullptr);
    EXPECT_EQ(game->destroyed, k.destroyed);
    CVortanEngine* expected = k.state == 3   ? static_cast<CVortanEngine*>(&lobby)
                              : k.state == 5 ? static_cast<CVortanEngine*>(&f.createParty)
                              : k.state == 2 ? static_cast<CVortanEngine*>(&connection)
                                             : &f.start;
    EXPECT_EQ(f.host.active, expected);
    // The lobby comes back as the pre-game lobby, where slots are made.
    EXPECT_EQ(lobby.m_nMode, k.state == 3 ? 1 : 0);
    // Only the connection screen's own generation leaves the session, and
    // that screen comes back as from the start screen (protocol 0).
    EXPECT_EQ(session.m_bSessionActive, k.state == 2 ? 0 : 1);
    EXPECT_EQ(connection.m_nProtocol, k.state == 2 ? 0 : 5);
    if (k.startMode >= 0) {
      EXPECT_EQ(f.start.m_nEngineState, k.startMode);
    }
    SetGameServicesForTest(nullptr);
    links.game = f.game.get();
    links.multiPlayer = nullptr;
    links.connection = nullptr;
    SetScreenBaseLinks(links);
    delete game;
  }
}

// A pre-rolled character is accepted at once with the game's difficulty:
// 1 in story mode, 7 in the difficulty-7 mode, else the stored level + 1.
TEST(ChargenImport, APrerolledPickTakesTheDifficultyOfTheGameModes) {
  struct Case {
    int32_t story, nightmare, stored;
    int32_t difficulty;
  } cases[] = {{1, 0, 2, 1}, {0, 1, 2, 7}, {1, 1, 2, 1}, {0, 0, 2, 3}, {0, 0, 4, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "story " << k.story << " nightmare " << k.nightmare << " stored " << k.stored);
    Import f;
    f.Attach("HERO", f.Fixture("HERO.chr"));
    CGameOptions& options = f.game->m_options;
    options.m_bStoryMode = k.story;
    options.m_bNightmareMode = k.nightmare;
    options.m_nDifficultyLevel = k.stored;
    f.screen.GetImportableCharacters();
    int32_t hero = 0;
    for (POSITION pos = f.screen.m_pImportList->GetHeadPosition(); pos != nullptr; ++hero)
      if (f.screen.m_pImportList->GetNext(pos) == CString("HERO")) break;
    ASSERT_LT(hero, int32_t(f.screen.m_pImportList->GetCount()));
    // Nothing pending: the acceptance only finishes the character.
    f.screen.m_nEngineState = 0;
    f.screen.m_calls.clear();
    f.screen.OnPrerollCharacterPick(hero);
    std::string accepted;
    for (const std::string& call : f.screen.m_calls)
      if (call.rfind("AcceptCharacter(", 0) == 0) accepted = call;
    EXPECT_EQ(accepted, "AcceptCharacter(" + std::to_string(k.difficulty) + ")");
    f.Lua("prerollCharacters = nil");
  }
}

TEST(ChargenImport, TheExportStepWritesAPlainNameAndAnImportExportsTheSameAgain) {
  // Outside the expansion both files are written in the older of the
  // current versions; in it, in the newer.
  for (const bool expansion : {false, true})
  for (const char* file : {"HERO", "NEWONE"}) {
    SCOPED_TRACE(::testing::Message() << file << (expansion ? " in the expansion" : ""));
    TempDir dir;
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ComputeRoots("App");
    const std::filesystem::path folder = std::filesystem::path(dir.str()) / "docs" / "App" / "characters";
    {
      Import f;
      f.game->m_bExpansion = expansion ? 1 : 0;
      f.Attach(file, f.Fixture((std::string(file) + ".chr").c_str()));
      // Export, import what was written, export again.
      auto exportAs = [&](const char* source, const char* typed) {
        ASSERT_TRUE(f.screen.ResetToCharBase(0, 4));
        f.ImportFile(source);
        ASSERT_NE(f.screen.Creature(), nullptr);
        // Accepting a character made for export opens the export step.
        f.screen.AcceptCharacter(-1);
        ASSERT_EQ(f.screen.m_nCurrentStep, 20);
        f.Lua(std::string("chargenExportCharacterEdit = '") + typed + "'");
        f.screen.OnDoneButtonClick();
        EXPECT_EQ(f.screen.Creature(), nullptr);
        EXPECT_EQ(f.host.active, &f.start);
        EXPECT_EQ(f.start.m_nEngineState, 1);
      };
      // Each pass writes names of its own (a name once written stays known
      // to the resource folder).
      // The typed name is cut to eight characters before it is made plain:
      // the file is named by what is left ("HEROx/b:c" would be "HEROx_b_").
      const std::string stem = std::string(file).substr(0, 3) + (expansion ? "x" : "");
      const std::string typed = " " + stem + "/b:c ";
      exportAs(file, typed.c_str());
      const std::string written = CScreenCreateChar::SanitizeExportName(typed);
      ASSERT_EQ(written, stem + "_b_c");
      const Bytes first = ReadFile(folder / (written + ".chr")).value_or(Bytes{});
      ASSERT_GT(first.size(), 100u);
      EXPECT_EQ(std::string(first.begin() + 4, first.begin() + 8), expansion ? "V2.1" : "V2.0");
      f.Attach("AGAIN", first);
      exportAs("AGAIN", (stem + "2").c_str());
      EXPECT_EQ(ReadFile(folder / (stem + "2.chr")).value_or(Bytes{}), first);
    }
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
  }
}

TEST(ChargenImport, TheExportNameIsAPlainFileName) {
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {{"con", "con_"},        {"a:b", "a_b"},   {"abcdefghij", "abcdefgh"}, {"  Aux ", "Aux_"},
               {"a/b:c", "a_b_c"},    {"x\"y|z*", "x_y_z_"}, {"<.?\\>", "_____"},  {"console", "console"},
               {"PRN", "PRN_"},       {"   ", ""}};
  for (const Case& k : cases) EXPECT_EQ(CScreenCreateChar::SanitizeExportName(k.typed), k.name) << k.typed;
}

}  // namespace
}  // namespace vortan::testing
