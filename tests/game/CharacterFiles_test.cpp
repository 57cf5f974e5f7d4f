// Character files: import then export byte for byte, versions, biographies, portraits, refused files and names; creation support.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/AddOnCatalogue.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/detail/ResourceSources_local.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/PreviousGame.h"
#include "game/CharacterTableSeam.h"
#include "screens/ScreenStandIns.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// Drives character files through import, edits and export in a temporary home folder, and then the
// importer for a previous game's save. Generated fixtures are registered as resources; an import
// turns one into a registered creature whose base stats the tests inspect or change, and an export
// writes it below the characters folder, where the bytes are read back. Biographies tie the two
// ends together: a strref in the stats leads through the talk table to the text that is exported.
// The fixture must set up roots, Lua and the talk table before it makes the game.
constexpr size_t kBio = CCreatureFileHeader::kSoundSet + 4 * 74;

// Owns the temporary folder, talk table and game shared by the tests. The talk table is installed
// by pointer, so it has to be withdrawn before the fixture's fields are destroyed.
class CharacterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    // The roots are computed from this variable, so it is set first; that places home inside the
    // temporary folder instead of the user's documents.
    setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
    ComputeRoots("App");
    home = dir.path() / "docs" / "App";
    ASSERT_EQ(RunFixtureGen({"charfiles", (dir.path() / "fx").string()}), 0);
    // Talk entries: 0 empty, 1 the first default biography, 2 the second.
    ASSERT_EQ(RunFixtureGen({"tlk", (dir.path() / "dialog.tlk").string(), "--entry", "0::", "--entry", "1::Default one",
                             "--entry", "1::Default two"}),
              0);
    ASSERT_TRUE(talk.OpenFile(0, (dir.path() / "dialog.tlk").c_str()));
    // Maps engine strrefs to talk entries by their distance from the first engine strref. Unmapped
    // ones hold 0xFFFFFFFF; 0xF003B0 leads to entry 1, "Default one", and 0xF00353 to entry 2,
    // "Default two".
    std::vector<uint32_t> engine(CTalkTable::kEngineStringCount, 0xFFFFFFFF);
    engine[0xF003B0 - CTalkTable::kFirstEngineStrref] = 1;
    engine[0xF00353 - CTalkTable::kFirstEngineStrref] = 2;
    talk.SetEngineStrings(CTalkTable::kFirstEngineStrref, int32_t(engine.size()), engine.data());
    talk.SetLuaState(LuaState());
    talk.ReadOverrideStrings();
    SetApplicationTalkTable(&talk);
    game = std::make_unique<CMerGame>();
    // LONG and SHORT are registered like the good files, so their refusal comes from their content
    // and not from a failed lookup.
    for (const char* n : {"HERO", "OLDONE", "NEWONE", "LONG", "SHORT", "PORT", "FULLNAME"}) Register(n, 1018, ".chr");
  }
  void TearDown() override {
    // The touch setting is static and outlives the game, so the value a test forced is put back to
    // -1.
    CMerGame::SetTouchUIForTest(-1);
    // The game goes while the talk table and roots it was built with are still in place.
    game.reset();
    SetApplicationTalkTable(nullptr);
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
    ResetProcessContext();
  }
  // A fixture that cannot be read is registered as empty bytes, so the failure shows up later in
  // the test's own expectations.
  void Register(const char* name, int32_t type, const char* ext) {
    files.push_back(ReadFile(dir.path() / "fx" / (std::string(name) + ext)).value_or(Bytes{}));
    RegisterResource(name, type, files.back());
  }
  Bytes Fixture(const char* file) { return ReadFile(dir.path() / "fx" / file).value_or(Bytes{}); }
  std::optional<Bytes> Exported(const std::string& file) { return ReadFile(home / "characters" / file); }
  // Returns the new creature's id, or 0 when the file is refused. The default slot 6 is outside
  // the slots that replace the biography strref; the version code is dropped unless the caller
  // passes a place for it.
  int32_t Import(const char* name, uint8_t slot = 6, uint8_t* code = nullptr) {
    uint8_t c = 0;
    return game->ImportCharacter(CString(name), code != nullptr ? code : &c, slot);
  }
  TempDir dir;
  fs::path home;
  CTalkTable talk;
  std::unique_ptr<CMerGame> game;
  std::vector<Bytes> files;
};

TEST_F(CharacterFiles, ImportThenExportIsByteExact) {
  for (const char* name : {"HERO", "FULLNAME"}) {
    const int32_t id = Import(name);
    ASSERT_GT(id, 0) << name;
    game->ExportCharacter(id, CString("COPY"), false);
    std::optional<Bytes> out = Exported("COPY.chr");
    ASSERT_TRUE(out.has_value()) << name;
    // Compares the whole file, so a field that import drops or export normalises shows up even if
    // no other test reads it.
    EXPECT_EQ(*out, Fixture((std::string(name) + ".chr").c_str())) << name;
  }
}

TEST_F(CharacterFiles, TheVersionCodeAndTheExportedVersion) {
  struct Case {
    const char* name;
    uint8_t code;
  };
  for (const Case& k : {Case{"OLDONE", 0x10}, Case{"HERO", 0x20}, Case{"NEWONE", 0x21}}) {
    uint8_t code = 0;
    EXPECT_GT(Import(k.name, 6, &code), 0);
    EXPECT_EQ(code, k.code) << k.name;
  }
  const int32_t id = Import("HERO");
  CGameSprite* c = ResolveCreature(id);
  ASSERT_NE(c, nullptr);
  // The experience alone must raise the exported version here, since the expansion flag has not
  // been set yet.
  c->m_baseStats.SetU32(CCreatureFileHeader::kXP, 2950001);  // above the multiplayer cap
  game->ExportCharacter(id, CString("CAPPED"), false);
  // Eight zero bytes replace an absent file, so the slice from 4 to 8 stays in range and the
  // comparison fails cleanly.
  const Bytes capped = Exported("CAPPED.chr").value_or(Bytes(8));
  EXPECT_EQ(std::string(capped.begin() + 4, capped.begin() + 8), "V2.1");
  // Back to a low value, so that V2.1 in the second export can come only from the expansion flag.
  c->m_baseStats.SetU32(CCreatureFileHeader::kXP, 10);
  game->m_bExpansion = 1;
  game->ExportCharacter(id, CString("EXP"), false);
  const Bytes expansion = Exported("EXP.chr").value_or(Bytes(8));
  EXPECT_EQ(std::string(expansion.begin() + 4, expansion.begin() + 8), "V2.1");
}

TEST_F(CharacterFiles, UnusableFilesBuildNoCreature) {
  // HERO is registered, yet "../HERO" must not find it: the path part is not stripped from the
  // name.
  for (const char* name : {"LONG", "SHORT", "MISSING", "../HERO"}) EXPECT_EQ(Import(name), 0) << name;
  // Nothing was registered for them: the next import gets the first ID.
  EXPECT_GT(Import("HERO"), 0);
}

TEST_F(CharacterFiles, EveryCutAndEveryHeaderFlipIsRefusedOrReadWhole) {
  const Bytes hero = Fixture("HERO.chr");
  ASSERT_EQ(hero.size(), 904u);
  // Tries each length up to 120, where the header lies, then steps by 61 through the body. Length
  // 0 is included and the full 904 bytes are not, so 0 is the right answer throughout.
  for (size_t n = 0; n < hero.size(); n += (n < 120 ? 1 : 61)) {
    // Registering the same name again replaces the previous cut, which the loop relies on.
    RegisterResource("CUT", 1018, Bytes(hero.begin(), hero.begin() + long(n)));
    EXPECT_EQ(Import("CUT"), 0) << n;
  }
  // Flipped signature, version or sizes refuse the file; any other header
  // byte (name, buttons) still reads.
  for (size_t off = 0; off < 100; ++off) {
    Bytes flipped = hero;
    // Inverting all eight bits guarantees a different value whatever the byte was.
    flipped[off] ^= 0xFF;
    RegisterResource("FLIP", 1018, flipped);
    // Bytes 0 to 7 and 0x28 to 0x2F must match, 16 of the 100 offsets; 0x27 and 0x30 on either
    // side of the second range still read.
    const bool refused = off < 8 || (off >= 0x28 && off < 0x30);
    EXPECT_EQ(Import("FLIP") == 0, refused) << off;
  }
}

TEST_F(CharacterFiles, TheBiographyOverrideDependsOnTheSlot) {
  Register("HERO", 1022, ".bio");
  const int32_t own = Import("HERO", 2);
  CGameSprite* c = ResolveCreature(own);
  ASSERT_NE(c, nullptr);
  // A slot's own strref is 0xF0000D plus the slot number, so slot 2 gives 0xF0000F. Its text comes
  // from the .bio resource of the same name.
  EXPECT_EQ(c->m_baseStats.U32(kBio), 0xF0000Fu);
  EXPECT_STREQ(GetStrrefText(0xF0000F).GetString(), "Born by the river.");
  // Slot 6 keeps the file's strref unless it is one of the slots' own.
  EXPECT_EQ(ResolveCreature(Import("HERO", 6))->m_baseStats.U32(kBio), 0u);
  EXPECT_EQ(ResolveCreature(Import("PORT", 6))->m_baseStats.U32(kBio), 0xFFFFFFFFu);
  game->m_bArenaCampaign = 1;
  // In the arena campaign even slot 1 leaves the file's 0 in place instead of giving 0xF0000E.
  EXPECT_EQ(ResolveCreature(Import("HERO", 1))->m_baseStats.U32(kBio), 0u);
}

TEST_F(CharacterFiles, AMissingLargePortraitTakesTheMediumOne) {
  // Neither picture is registered yet, so the file's own large portrait name is kept.
  EXPECT_EQ(ResolveCreature(Import("PORT"))->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge), CString("PORTL"));
  // With the medium picture present and the large one still absent, the medium name is taken.
  Register("PORTM", 1, ".bmp");
  EXPECT_EQ(ResolveCreature(Import("PORT"))->m_baseStats.ResRef(CCreatureFileHeader::kPortraitLarge), CString("PORTM"));
}

TEST_F(CharacterFiles, AnEmptyBiographyDeletesTheOldFileAndTheBiographyIsWritten) {
  const int32_t id = Import("HERO");
  // HERO's biography strref is 0, an empty talk entry. A file left by an earlier export under this
  // name would otherwise be read as this character's biography.
  ASSERT_TRUE(WriteFile(home / "characters" / "HERO2.bio", BytesOf("old text")));
  game->ExportCharacter(id, CString("HERO2"), false);
  EXPECT_FALSE(fs::exists(home / "characters" / "HERO2.bio"));
  ResolveCreature(id)->m_baseStats.SetU32(kBio, 0xF003B0);
  game->ExportCharacter(id, CString("HERO2"), false);
  EXPECT_EQ(ReadFile(home / "characters" / "HERO2.bio").value_or(Bytes{}), BytesOf("Default one"));
}

TEST_F(CharacterFiles, ANameThatLeavesTheFolderWritesNothing) {
  const int32_t id = Import("HERO");
  for (const char* bad : {"../x", "a/b", "..", "", "c:d", "x\\y"}) {
    game->ExportCharacter(id, CString(bad), false);
    // "../x" taken from the characters folder would land exactly here.
    EXPECT_FALSE(fs::exists(home / "x.chr")) << bad;
  }
  // The folder is made only when an export goes ahead, so its absence shows that the bad names
  // were refused before any disk work.
  EXPECT_FALSE(fs::exists(home / "characters")) << "nothing should have been made";
  // The name is fine this time but the id resolves to no creature, and that too writes nothing.
  game->ExportCharacter(0x7FFF0001, CString("STALE"), false);
  EXPECT_FALSE(Exported("STALE.chr").has_value());
}

TEST_F(CharacterFiles, TheTouchInterfacePacksTheFilesIntoOneArchive) {
  const int32_t id = Import("HERO");
  ResolveCreature(id)->m_baseStats.SetU32(kBio, 0xF003B0);
  game->ExportCharacter(id, CString("DESK"), false);
  EXPECT_FALSE(fs::exists(home / "characters" / "DESK.vn1character"));
  CMerGame::SetTouchUIForTest(1);
  game->ExportCharacter(id, CString("TOUCH"), true);
  std::optional<Bytes> zip = Exported("TOUCH.vn1character");
  ASSERT_TRUE(zip.has_value());
  // A zip archive keeps its entry names uncompressed, so a search of the raw bytes finds them
  // without unpacking.
  const std::string text(zip->begin(), zip->end());
  EXPECT_NE(text.find("TOUCH.chr"), std::string::npos);
  EXPECT_NE(text.find("TOUCH.bio"), std::string::npos);
  // DESK.chr lies in the same folder; the archive must hold just the files of the character being
  // exported.
  EXPECT_EQ(text.find("DESK"), std::string::npos);
}

TEST_F(CharacterFiles, BiographiesAndNamesOfTheSlots) {
  const int32_t id = Import("HERO");
  game->m_characterSlots[1] = id;
  CGameSprite* c = ResolveCreature(id);
  // Text equal to a default biography is stored as that default's strref, and no override string
  // is made.
  game->SetBiography(1, CString("Default two"));
  EXPECT_EQ(c->m_baseStats.U32(kBio), 0xF00353u);
  CString text;
  EXPECT_FALSE(talk.GetOverrideString(0xF0000E, text));
  // Any other text becomes an override under the slot's own strref, 0xF0000D + 1.
  game->SetBiography(1, CString("Mine"));
  EXPECT_EQ(c->m_baseStats.U32(kBio), 0xF0000Eu);
  EXPECT_STREQ(GetStrrefText(0xF0000E).GetString(), "Mine");
  game->SetBiography(1, CString("Default one"));  // the old override goes first
  EXPECT_EQ(c->m_baseStats.U32(kBio), 0xF003B0u);
  EXPECT_FALSE(talk.GetOverrideString(0xF0000E, text));
  // Slot 4 would use 0xF0000D + 4 = 0xF00011. With no creature there to refer to it, the override
  // must not be stored.
  game->SetBiography(4, CString("Nobody"));  // an empty slot, no character generation
  EXPECT_FALSE(talk.GetOverrideString(0xF00011, text));

  TestServices services;
  // Role 2 is a client: it sends a 'c' packet and keeps the old name. Role 1 applies the name at
  // once and sends 'C'.
  services.SetRole(2);
  game->SetCharacterName(1, CString("Renamed"));
  ASSERT_EQ(services.handler.m_characterPackets.size(), 1u);
  EXPECT_EQ(services.handler.m_characterPackets[0].first, 'c');
  EXPECT_STREQ(c->GetNameText().GetString(), "Hero");  // the host decides
  services.SetRole(1);
  game->SetCharacterName(1, CString("Renamed"));
  EXPECT_STREQ(c->GetNameText().GetString(), "Renamed");
  EXPECT_EQ(services.handler.m_characterPackets.back().first, 'C');

  // In a session an open character record rebuilds the member's table entry
  // and its menus refresh; another screen is left alone.
  ICharacterTableExport exports;
  SetCharacterTableExport(&exports);
  // Counts its calls from nil, so one refresh leaves exactly 1.
  ASSERT_EQ(luaL_dostring(LuaState(), "function updateAttrTable() attrRefreshes = (attrRefreshes or 0) + 1 end"), 0);
  CVortanKestra app(0, nullptr);
  if (app.m_pCharacter == nullptr) app.m_pCharacter = new CScreenCharacter();
  game->SetBiography(1, CString("Elsewhere"));
  // The member is in the session, but the character screen is not the active engine, so nothing is
  // exported.
  EXPECT_TRUE(exports.exported.empty());
  app.m_pActiveEngine = app.m_pCharacter;
  game->SetBiography(1, CString("Shown"));
  EXPECT_EQ(exports.exported, std::vector<int32_t>{id});
  lua_getglobal(LuaState(), "attrRefreshes");
  EXPECT_EQ(lua_tointeger(LuaState(), -1), 1);
  // Takes the counter off the Lua stack, which the rest of the process shares.
  lua_pop(LuaState(), 1);
  app.m_pActiveEngine = nullptr;
  // The export object is a local, so the seam must drop its pointer before the test ends.
  SetCharacterTableExport(nullptr);
}

TEST_F(CharacterFiles, PaletteSizesAndThePortraitList) {
  // Kinds without a palette answer -1, including 4 and 5, which lie between valid ones.
  for (auto [kind, size] : std::vector<std::pair<int, int>>{{1, 126}, {2, 126}, {3, 52}, {6, 33}, {4, -1}, {5, -1}, {7, -1}})
    EXPECT_EQ(CMerGame::GetPaletteSize(kind), size) << kind;
  const Bytes small = Fixture("PORTM.bmp");
  // The last letter is the size, so the three KNIGHT files give one entry and ELFM alone is enough
  // for ELF. A name of one letter or of nine is not listed.
  for (const char* n : {"KNIGHTL", "KNIGHTM", "KNIGHTS", "ELFM", "A", "NINECHARS"}) WriteFile(home / "portraits" / (std::string(n) + ".bmp"), small);
  Bytes wide = small;
  // Bytes 18 and 19 are the low half of the bitmap's little-endian width: 0x0401 = 1025. WIDEL is
  // a well-formed name and is left out for its size.
  wide[18] = 0x01;  // 1025 pixels wide
  wide[19] = 0x04;
  WriteFile(home / "portraits" / "WIDEL.bmp", wide);
  // The caller owns the returned list.
  std::unique_ptr<CStringList> list(game->GetPortraitList());
  std::vector<std::string> names;
  for (POSITION p = list->GetHeadPosition(); p != nullptr;) names.push_back(list->GetNext(p).GetString());
  // The list is sorted: ELF comes first although it was written after KNIGHT.
  EXPECT_EQ(names, (std::vector<std::string>{"ELF", "KNIGHT"}));
}

TEST_F(CharacterFiles, SoundSetsAreNamedWithoutTheirLastLetterAndAnAddOnsOnlyWhileItIsOn) {
  // The generator's sets, loose in a sounds folder, and one wave elsewhere.
  ASSERT_EQ(RunFixtureGen({"rest-data", (dir.path() / "rest").string()}), 0);
  AddFolder("home:/sounds", 14);
  // The folder just added is the last one, so its index is the count less one.
  const int32_t sounds = dimmGetSearchFolderCount() - 1;
  std::vector<Bytes> waves;
  // Six waves follow, so the vector does not reallocate while resources are being registered from
  // its elements.
  waves.reserve(8);
  auto wave = [&](const char* name, int32_t folder) {
    waves.push_back(ReadFile(dir.path() / "rest" / "sounds" / "CHSETAA.wav").value_or(Bytes{}));
    if (CResource* r = RegisterResource(name, 4, waves.back())) r->m_folderIndex = folder;
  };
  for (const char* n : {"CHSETAA", "CHSETAB", "CHSETAC", "CHSETBA", "EXTRAZ1"}) wave(n, sounds);
  // Not in the sounds folder, so LOOSEX must not appear among the sets.
  wave("LOOSEXA", -1);
  CDLCEntry addOn;
  addOn.m_keyName = CString("EXTRAZ");
  AddDLCEntry(addOn);
  // Ties the EXTRAZ set to the add-on of that key; the set is then listed only while the add-on's
  // option allows it.
  AddDLCContent(CString("EXTRAZ"), 1);
  CVortanKestra app(0, nullptr);
  auto names = [&]() {
    std::unique_ptr<CStringList> list(game->GetSoundSetList());
    std::vector<std::string> v;
    for (POSITION p = list->GetHeadPosition(); p != nullptr;) v.push_back(list->GetNext(p).GetString());
    return v;
  };
  // CHSETAA, CHSETAB and CHSETAC lose their last letter and fold into one CHSETA; EXTRAZ1 becomes
  // EXTRAZ.
  EXPECT_EQ(names(), (std::vector<std::string>{"CHSETA", "CHSETB", "EXTRAZ"}));
  SetOptionString("DLC", "EXTRAZ", "0");
  EXPECT_EQ(names(), (std::vector<std::string>{"CHSETA", "CHSETB"}));
  vortan::ClearDLCCatalogue();
  // The sounds folder was this test's own mount.
  ResetSources();
}

// Reuses the whole character-file setup under a suite name of its own.
class PreviousGame : public CharacterFiles {};

TEST_F(PreviousGame, TheImporterReadsPartyNamesVariablesAndDeaths) {
  ASSERT_EQ(RunFixtureGen({"prevgame", (dir.path() / "prev").string()}), 0);
  CGameImport import;
  ASSERT_TRUE(import.ImportPreviousGameVariables(CString((dir.path() / "prev").c_str())));
  EXPECT_EQ(import.m_nVersion, 0x20);
  EXPECT_EQ(import.m_bDeadFlag, 1);
  EXPECT_EQ(import.m_nPartyGold, 777u);
  // The list belongs to the caller, so the helper deletes it after copying the names.
  auto names = [](CStringList* l) {
    std::vector<std::string> v;
    for (POSITION p = l->GetHeadPosition(); p != nullptr;) v.push_back(l->GetNext(p).GetString());
    delete l;
    return v;
  };
  // The flag widens the list from Ann to all three records, the unnamed one showing as NONAME.
  EXPECT_EQ(names(import.ListPartyNames(false)), std::vector<std::string>{"Ann"});
  EXPECT_EQ(names(import.ListPartyNames(true)), (std::vector<std::string>{"Ann", "NONAME", "Zed"}));
  // With three records the valid indices are 0 to 2; one past the end and a negative index both
  // give -1.
  EXPECT_EQ(import.CreatePartyMember(3), -1);
  EXPECT_EQ(import.CreatePartyMember(-1), -1);
  const int32_t ann = import.CreatePartyMemberByName(CString("Ann"));
  ASSERT_GT(ann, 0);
  EXPECT_STREQ(ResolveCreature(ann)->GetNameText().GetString(), "Ann");
  // Party names are matched with case, unlike the campaign's script names in the expansion tests.
  EXPECT_EQ(import.CreatePartyMemberByName(CString("ann")), -1);

  // The table is a filter: a variable is copied when it is listed here and also present in the
  // save. NEVER_SAVED is listed but has no saved value, so it must not be created in the game.
  RegisterResource("VARIMPRT", 1012, BytesOf("2DA V1.0\n*\nNAME\n0 KEEP_ME\n1 CHAPTER\n2 NEVER_SAVED\n"));
  import.ImportVariables(*game, false);
  EXPECT_EQ(game->m_variables.FindVariable("KEEP_ME")->m_intValue, 9);
  EXPECT_EQ(game->m_variables.FindVariable("CHAPTER")->m_intValue, 4);
  EXPECT_EQ(game->m_variables.FindVariable("NOT_LISTED"), nullptr);
  EXPECT_EQ(game->m_variables.FindVariable("NEVER_SAVED"), nullptr);
  // Deaths are carried over only when the second argument is true; the same importer is run again
  // below with it set.
  EXPECT_EQ(game->m_removedCreatures.FindVariable("DEADGUY"), nullptr);
  import.ImportVariables(*game, true);
  EXPECT_NE(game->m_removedCreatures.FindVariable("DEADGUY"), nullptr);
  EXPECT_EQ(game->m_removedCreatures.FindVariable("ALIVE"), nullptr);
}

TEST_F(PreviousGame, VersionsAndBrokenFilesAreRefused) {
  struct Case {
    const char* version;
    bool ok;
  };
  for (const Case& k : {Case{"V1.1", true}, Case{"V2.1", true}, Case{"V3.0", false}, Case{"V1.2", false}}) {
    const fs::path folder = dir.path() / (std::string("p") + k.version);
    ASSERT_EQ(RunFixtureGen({"prevgame", folder.string(), "--version", k.version}), 0);
    // A new importer per version, so an accepted save cannot lend its data to the next case.
    CGameImport import;
    EXPECT_EQ(import.ImportPreviousGameVariables(CString(folder.c_str())), k.ok) << k.version;
  }
  CGameImport import;
  EXPECT_FALSE(import.ImportPreviousGameVariables(CString((dir.path() / "nowhere").c_str())));
  ASSERT_EQ(RunFixtureGen({"prevgame", (dir.path() / "prev").string()}), 0);
  const Bytes good = ReadFile(dir.path() / "prev" / "VORTAN.gam").value();
  // Every cut and every flipped header byte: refused or read, never a crash,
  // and a refusal keeps nothing.
  for (size_t n = 0; n < good.size(); n += (n < 200 ? 1 : 97)) {
    Bytes cut(good.begin(), good.begin() + long(n));
    // Some cuts may still read, so acceptance is not judged; a refusal must leave no party
    // records, even those read before the cut was reached.
    if (!import.ReadGameFileBytes(cut)) {
      EXPECT_TRUE(import.m_partyRecords.empty()) << n;
    }
  }
  // The same importer goes on through all 180 flips, so variables left over from an accepted one
  // would be caught at the next refusal.
  for (size_t off = 0; off < 180; ++off) {
    Bytes flipped = good;
    flipped[off] ^= 0xFF;
    if (!import.ReadGameFileBytes(flipped)) {
      EXPECT_TRUE(import.m_variables.empty()) << off;
    }
  }
  // After all those refusals the importer still reads the intact save.
  EXPECT_TRUE(import.ReadGameFileBytes(good));
}

}  // namespace
}  // namespace vortan::testing
