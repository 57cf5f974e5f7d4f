// Save folders: the roots, the save-name check, slot names and rotation, the save lists, slot descriptions and deletion.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>

#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// Turns a list of CString into std::string values, so that whole lists can be compared and printed
// by one EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<CString>& list) {
  std::vector<std::string> out;
  for (const CString& s : list) out.emplace_back(s.GetString());
  return out;
}

// Takes the place of the cloud and only notes the names it is asked to delete. IsActive hands back
// the public flag, so a test can switch the cloud off halfway through.
class RecordingCloud : public ISaveCloud {
 public:
  bool IsActive() const override { return active; }
  void DeleteCloudSave(const char* name) override { deleted.emplace_back(name); }
  bool active = true;
  std::vector<std::string> deleted;
};

// A user folder made by the generator's save tree, a talk table with the
// SAVENAME texts (strrefs 10..15) and the arena chapter text, and the
// SAVENAME table: kind 0 auto-save, kind 1 quick-save rotating over kinds
// 6..8, kind 2 the dated save, kinds 3..5 the same for the expansion.
class SaveFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    // The variable has to be set before ComputeRoots, so that the roots fall inside the temporary
    // folder and "home:/save" is the generated tree under docs/App.
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ComputeRoots("App");
    home = dir.path() / "docs" / "App";
    ASSERT_EQ(RunFixtureGen({"savetree", home.string()}), 0);
    // The entries follow ten generated texts, so they take strrefs 10 to 15 in this order:
    // "Auto-Save" is 10 and "Quick-Save-3" is 15. The SAVENAME rows below depend on that order.
    std::vector<std::string> args = {"tlk", dir / "dialog.tlk", "--generated", "10"};
    for (const char* t : {"Auto-Save", "Quick-Save", "Named", "Quick-Save-1", "Quick-Save-2", "Quick-Save-3"}) {
      args.push_back("--entry");
      args.push_back(std::string("1::") + t);
    }
    ASSERT_EQ(RunFixtureGen(args), 0);
    ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir / "dialog.tlk").c_str()));
    SetApplicationTalkTable(&talk);
    game = std::make_unique<CMerGame>();
    // Row 1 has its own name at strref 11, then FIRST 6 and COUNT 3: its slots are rows 6, 7 and
    // 8, whose strrefs 13 to 15 give "Quick-Save-1" to "Quick-Save-3". Rows with COUNT 1 point at
    // themselves.
    game->m_rules.Table(RuleTable::SAVENAME)
        .LoadText("2DA V1.0\n-1\n NAME FIRST COUNT\n0 10 0 1\n1 11 6 3\n2 12 2 1\n3 10 3 1\n4 11 6 3\n5 12 5 1\n"
                  "6 13 6 1\n7 14 7 1\n8 15 8 1\n");
    SetSaveCloud(&cloud);
  }
  void TearDown() override {
    // The cloud and the talk table were registered by address and are members of this fixture, so
    // both are unregistered here, while the objects still exist. The game goes before the talk
    // table is taken away.
    SetSaveCloud(nullptr);
    game.reset();
    SetApplicationTalkTable(nullptr);
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
    ResetProcessContext();
  }
  // Makes a save just complete enough to be listed and to have a file time: its game file holds
  // the eight bytes of signature and version and nothing more. A failed assertion leaves this
  // helper only; the calling test runs on.
  void MakeSave(const std::string& name) {
    fs::create_directories(home / "save" / name);
    ASSERT_TRUE(WriteFile(home / "save" / name / "VORTAN.gam", std::string("GAMEV2.0")));
  }
  // Members are destroyed in reverse order, so the folder declared first is removed last, after
  // whatever may still use files in it.
  TempDir dir;
  fs::path home;
  CTalkTable talk;
  TestServices services;
  std::unique_ptr<CMerGame> game;
  RecordingCloud cloud;
};

}  // namespace

TEST(SaveNameCheck, OnePathComponentOnly) {
  // 255 characters is the longest name accepted; the list of bad names adds one more to it.
  const std::string longest(255, 'a');
  // Dots are refused only as the whole names "." and "..", so "a.b" and "..." pass.
  for (const std::string& ok : {std::string("Alpha"), std::string("000000001-Quick Save"), std::string("a.b"),
                                std::string("..."), longest})
    EXPECT_TRUE(IsValidSaveName(ok)) << ok;
  // The length 3 keeps the zero byte inside the string. Without it the constructor would stop
  // after "a", which is a valid name, and the case would test nothing.
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                 std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3), std::string("a\nb"),
                                 std::string("\x7f"), longest + "a"})
    EXPECT_FALSE(IsValidSaveName(bad)) << bad;
  // A run of digits followed directly by a dash is cut off as a prefix. "12345-" therefore leaves
  // an empty name, while "12ab-c" stays whole because letters come between the digits and the
  // dash.
  EXPECT_STREQ(SaveSlotName("000000002-Alpha").GetString(), "Alpha");
  EXPECT_STREQ(SaveSlotName("12345-").GetString(), "");
  EXPECT_STREQ(SaveSlotName("Gamma").GetString(), "Gamma");
  EXPECT_STREQ(SaveSlotName("12ab-c").GetString(), "12ab-c");
}

TEST_F(SaveFolders, RootsForEveryMode) {
  // Indexed by mode. Modes 6 to 8 have no folder without a campaign.
  const char* plain[] = {"home:/save", "home:/save", "home:/mpsave", "home:/arenas", "home:/pxsave", "home:/mppxsave",
                         "", "", ""};
  for (int32_t mode = 0; mode <= 8; ++mode) EXPECT_STREQ(game->GetSaveFolder(mode).GetString(), plain[mode]) << mode;
  game->m_bArenaCampaign = 1;
  EXPECT_STREQ(game->GetSaveFolder(0).GetString(), "home:/pxsave");
  // The cloud prefix is the save folder without "home:", followed by an underscore; a save's name
  // is appended to it.
  EXPECT_STREQ(game->GetCloudSavePrefix().GetString(), "/pxsave_");
  game->m_bArenaCampaign = 0;
  game->m_rules.Table(RuleTable::CAMPAIGN).LoadText("2DA V1.0\n*\n SAVE_DIR\nMYCAMP mycamp\n");
  game->m_bCampaignSet = 1;
  game->m_activeCampaignName = "MYCAMP";
  // SAVE_DIR takes the place of "save", and the multiplayer modes 2 and 5 put "mp" before it. Mode
  // 3 has no folder in a campaign, and modes 6 and 7 climb out of the home folder into a
  // neighbouring one.
  const char* campaign[] = {"home:/mycamp", "home:/mycamp", "home:/mpmycamp", "", "home:/mycamp", "home:/mpmycamp",
                            "home:/../Vortan's Reach - Renewal Cut/save",
                            "home:/../Vortan's Reach - Renewal Cut/mpsave", ""};
  for (int32_t mode = 0; mode <= 8; ++mode)
    EXPECT_STREQ(game->GetSaveFolder(mode).GetString(), campaign[mode]) << mode;
}

TEST_F(SaveFolders, QuickSaveRotationUsesAMissingSlotFirst) {
  EXPECT_STREQ(game->GetSaveSlotName(0, 1).GetString(), "Auto-Save");
  MakeSave("Quick-Save-1");
  MakeSave("Quick-Save-3");
  // Slots 1 and 3 exist, so the gap at 2 is chosen and no existing save has to be overwritten.
  EXPECT_STREQ(game->GetSaveSlotName(1, 1).GetString(), "Quick-Save-2");
  EXPECT_GE(game->GetSaveFileTime("Quick-Save-1"), 0);
  EXPECT_EQ(game->GetSaveFileTime("Quick-Save-2"), -1);
  // The time of this save was already asked for above; after the removal the answer must be -1,
  // not the earlier value.
  fs::remove_all(home / "save" / "Quick-Save-1");
  EXPECT_EQ(game->GetSaveFileTime("Quick-Save-1"), -1);
  EXPECT_GE(game->GetSaveFileTime("Quick-Save-3"), 0);
  // Only one of the three slots is left by now, so the result doesn't hang on how finely the file
  // system keeps times.
  EXPECT_STREQ(game->GetSaveSlotName(1, 2).GetString(), "Quick-Save-3");  // the newest that exists
  const std::string dated = game->GetSaveSlotName(2, 0).GetString();
  EXPECT_EQ(dated.rfind("Named - ", 0), 0u) << dated;
  // The name becomes a folder name, and a colon isn't allowed in one on Windows.
  EXPECT_EQ(dated.find(':'), std::string::npos);
  EXPECT_EQ(dated.find('\n'), std::string::npos);
  // No such folder exists here: a name is reserved because the table lists it, whatever the letter
  // case.
  EXPECT_TRUE(game->IsReservedSaveName("quick-save-2"));
  EXPECT_FALSE(game->IsReservedSaveName("Alpha"));
}

TEST_F(SaveFolders, ListsSortRegularSavesAndFilterByKind) {
  MakeSave("Quick-Save-1");
  // A save being written and an old one set aside are no saves of their own.
  MakeSave("Gamma.saving.AbC123");
  MakeSave("Gamma.replaced.AbC123");
  const std::vector<std::string> all = {"000000002-Alpha", "000000003-beta", "12345-", "Broken",
                                        "Gamma", "OldOne", "Quick-Save-1"};
  std::vector<std::string> plain = all;
  // Drops "000000003-beta", the one save that the filter treats as belonging to the expansion.
  plain.erase(plain.begin() + 1);
  EXPECT_EQ(Texts(game->ListSaveGames(false, false, false, true, false, false)), plain);
  EXPECT_EQ(Texts(game->ListSaveGames(false, false, false, false, true, false)),
            std::vector<std::string>{"000000003-beta"});
  EXPECT_EQ(game->m_options.m_bFilterGames, 1);
  SetOptionString("Game Options", "Filter Games", "0");
  EXPECT_EQ(Texts(game->ListSaveGames(false, false, false, true, false, false)), all);
  EXPECT_EQ(game->m_options.m_bFilterGames, 0);  // the listing keeps what it read
  EXPECT_EQ(Texts(game->ListSaveGames(false, false, false, false, true, false)), all);
  // With both roots listed the entries are full paths, and the multiplayer folder adds its single
  // save to the seven.
  const std::vector<std::string> both = Texts(game->ListSaveGames(true, true, false, false, false, true));
  ASSERT_EQ(both.size(), all.size() + 1);
  EXPECT_EQ(both.front(), "home:/mpsave/000000001-Multi");
  EXPECT_EQ(both.back(), "home:/save/Quick-Save-1");  // reserved names after the rest

  // Imports: engine mode 0 offers nothing; mode 2 both roots; the
  // expansion leaves the marked saves out.
  EXPECT_TRUE(game->ListImportSaves().empty());
  SetEngineMode(2);
  EXPECT_EQ(game->ListImportSaves(), game->ListSaveGames(true, true, false, false, false, false));
  game->m_bExpansion = 1;
  const std::vector<std::string> imports = Texts(game->ListImportSaves());
  // Seven saves plus the multiplayer one, less the marked one, make seven again. The filter option
  // is still off, so the import list leaves that save out by itself.
  EXPECT_EQ(imports.size(), all.size());
  EXPECT_EQ(std::count(imports.begin(), imports.end(), "home:/save/000000003-beta"), 0);
  SetEngineMode(0);
}

TEST_F(SaveFolders, SlotInfoFromOtherFoldersFiles) {
  std::unique_ptr<CSaveGameSlot> slot = game->BuildSaveSlotInfo("000000002-Alpha", "home:/save/000000002-Alpha", false);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->slotName.GetString(), "Alpha");
  EXPECT_STREQ(slot->characterName.GetString(), "Aria");
  EXPECT_EQ(slot->portraitName, "PORT01");
  EXPECT_EQ(slot->time, 15u * 1234 - 600);
  EXPECT_EQ(slot->chapter, 3);
  EXPECT_TRUE(slot->screenshot.HasData());
  EXPECT_TRUE(slot->portraits[0].HasData());
  EXPECT_FALSE(slot->portraits[1].HasData());

  game->m_bArenaCampaign = 1;  // its chapter variable is missing: chapter 0
  // With the last argument true, fileName holds the whole path instead of the bare name.
  slot = game->BuildSaveSlotInfo("Gamma", "home:/save/Gamma", true);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->fileName.GetString(), "home:/save/Gamma");
  EXPECT_EQ(slot->chapter, 0);
  // The pictures as the save names them ("VORTAN.bmp", "PORTRT0.bmp").
  EXPECT_TRUE(slot->screenshot.HasData());
  EXPECT_TRUE(slot->portraits[0].HasData());
  const std::string arena = slot->chapterText.GetString();  // the text of 0xF004C1, " 0 -"
  EXPECT_EQ(arena.substr(arena.size() - 4), " 0 -") << arena;
  game->m_bArenaCampaign = 0;

  // A save of another version gives no slot at all, whereas the damaged one below still gives a
  // slot with empty fields.
  EXPECT_EQ(game->BuildSaveSlotInfo("OldOne", "home:/save/OldOne", false), nullptr);
  LogCapture log;
  slot = game->BuildSaveSlotInfo("Broken", "home:/save/Broken", false);
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot->characterName.GetString(), "");
  EXPECT_EQ(slot->time, 0u);
  EXPECT_TRUE(log.Has("damaged"));
  // The path is a good one; the name alone is enough to refuse the slot.
  EXPECT_EQ(game->BuildSaveSlotInfo("../save/Gamma", "home:/save/Gamma", false), nullptr);

  lua_State* L = LuaState();
  slot = game->BuildSaveSlotInfo("000000002-Alpha", "home:/save/000000002-Alpha", false);
  game->PushSaveSlotInfo(L, *slot, 4);
  // Each lua_getfield pushes a value, so the table sinks by one and the index goes from -1 to -6.
  // The final pop of 7 removes six values and the table.
  lua_getfield(L, -1, "sName");
  EXPECT_STREQ(lua_tostring(L, -1), "Aria");
  lua_getfield(L, -2, "hasScreenShot");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_getfield(L, -3, "hasPortrait1");
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_getfield(L, -4, "slotIndex");
  EXPECT_EQ(lua_tointeger(L, -1), 4);
  lua_getfield(L, -5, "fileTime");
  EXPECT_GT(lua_tonumber(L, -1), 0);
  lua_getfield(L, -6, "portrait0");
  // The table holds a pointer into the slot, not a copy, so the slot must outlive any use of the
  // picture from Lua.
  EXPECT_EQ(lua_touserdata(L, -1), &slot->portraits[0]);
  lua_pop(L, 7);

  // The start-up's list: every save by name; with details, each slot.
  LogCapture listed;
  game->LogSaveList(true);
  EXPECT_TRUE(listed.Has("Saved games in home:/save: 6"));
  EXPECT_TRUE(listed.Has("Saved game: 000000002-Alpha, slot \"Alpha\", Aria, chapter 3"));
  EXPECT_TRUE(listed.Has("Saved game: OldOne (another version)"));
  EXPECT_TRUE(listed.Has("Saved game: Broken, slot \"Broken\", , chapter 0"));
}

TEST_F(SaveFolders, SlotReaderSurvivesCutsAndDamagedHeaders) {
  const std::optional<Bytes> file = ReadFile(home / "save" / "000000002-Alpha" / "VORTAN.gam");
  ASSERT_TRUE(file.has_value());
  const CSaveSlotGameInfo whole = ReadSaveSlotGameInfo(*file, "CHAPTER");
  ASSERT_TRUE(whole.read);
  EXPECT_EQ(whole.chapter, 3);
  // Cut anywhere: never more than the bytes hold, and a cut inside the
  // header or the first record reads nothing.
  for (size_t n = 0; n < file->size(); ++n) {
    const CSaveSlotGameInfo cut = ReadSaveSlotGameInfo(std::span<const uint8_t>(file->data(), n), "CHAPTER");
    // A cut at 531 bytes must fail. From 532 on the result isn't checked, only that the reader
    // copes with the shorter span.
    if (n < 180 + 352) {
      EXPECT_FALSE(cut.read) << n;
    }
  }
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool read;
    int32_t chapter;
  };
  // Damage to the header or party makes the whole read fail. Bad variables cost only the chapter,
  // which becomes -1, and a bad image leaves even that intact. The wrapping offset matters because
  // 0xFFFFFF00 + 0x100 is 0 in 32 bits, which would look like a place inside the file.
  const Case cases[] = {
      {"version", 4, 0x312E3156, false, -1},               // "V1.1"
      {"party offset past the end", 0x20, 0xFFFFFFF0, false, -1},
      {"no party", 0x24, 0, false, -1},
      {"variables past the end", 0x3C, 0x7FFFFFFF, true, -1},
      {"variables offset wrapping", 0x38, 0xFFFFFF00, true, -1},
      {"image past the end", 180 + 8, 0xFFFFFFFF, true, 3},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    Bytes b = *file;
    // Writes the value lowest byte first: 0x312E3156 becomes 56 31 2E 31, the text "V1.1".
    for (int i = 0; i < 4; ++i) b[c.at + i] = uint8_t(c.value >> (8 * i));
    const CSaveSlotGameInfo info = ReadSaveSlotGameInfo(b, "CHAPTER");
    EXPECT_EQ(info.read, c.read) << c.what;
    EXPECT_EQ(info.chapter, c.chapter) << c.what;
  }
}

TEST_F(SaveFolders, DeleteSaveStaysInsideTheRootAndReachesTheCloudOnlyWithTheOption) {
  // This folder lies beside "save", exactly where "../x" would lead if the name were simply joined
  // to the root.
  fs::create_directories(home / "x");
  ASSERT_TRUE(WriteFile(home / "x" / "keep.txt", std::string("keep")));
  LogCapture log;
  EXPECT_FALSE(game->DeleteSave("../x"));
  EXPECT_TRUE(fs::exists(home / "x" / "keep.txt"));
  EXPECT_TRUE(log.Has("not a save name"));
  // Joined to the root, this name would mean the home folder itself, with every save in it.
  EXPECT_FALSE(game->DeleteSave(".."));
  EXPECT_TRUE(fs::exists(home / "save" / "Gamma"));

  EXPECT_TRUE(game->DeleteSave("Gamma"));
  EXPECT_FALSE(fs::exists(home / "save" / "Gamma"));
  EXPECT_TRUE(cloud.deleted.empty());  // the option is off

  game->m_options.m_bCloudSaves = 1;
  fs::create_directories(home / "cloudsave");
  // The local cloud files carry the cloud prefix without its slash, then the save's name; deleting
  // the save must take both files along.
  ASSERT_TRUE(WriteFile(home / "cloudsave" / "save_OldOne.cloud", std::string("c")));
  ASSERT_TRUE(WriteFile(home / "cloudsave" / "save_OldOne.meta", std::string("m")));
  EXPECT_TRUE(game->DeleteSave("OldOne"));
  EXPECT_EQ(cloud.deleted, std::vector<std::string>{"/save_OldOne"});
  EXPECT_FALSE(fs::exists(home / "cloudsave" / "save_OldOne.cloud"));
  EXPECT_FALSE(fs::exists(home / "cloudsave" / "save_OldOne.meta"));
  cloud.active = false;  // no store platform: the cloud is left alone
  // A damaged save can still be deleted, and the inactive cloud doesn't make the deletion fail.
  EXPECT_TRUE(game->DeleteSave("Broken"));
  EXPECT_EQ(cloud.deleted.size(), 1u);
}

}  // namespace vortan::testing
