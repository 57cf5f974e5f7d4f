// Tests of the application's options round trip, interface music, add-on and movie helpers, the workshop wait and the cloud-failure notices.
#include <cfloat>
#include <SDL.h>

#include <filesystem>
#include <lua.hpp>

#include "AppTestSupport.h"
#include "audio/SoundMixer.h"
#include "framework/app/AppServices.h"
#include "framework/app/Options.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/AddOnCatalogue.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Clock.h"
#include "framework/core/Containers.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

class AppInterfaceTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    GetAppProcessValues() = {};
    DefinePrintIni();
  }
  void TearDown() override {
    ClearDLCCatalogue();
    GetAppProcessValues() = {};
    ProcessTest::TearDown();
  }
  // Gives Lua a printIni that walks the global options table, section by section, and writes one
  // SetPrivateProfileString line per key. It needs a live Lua state, so SetUp calls it after the
  // base class has started one.
  void DefinePrintIni() {
    RegisterMeridianApi(LuaState());
    Run("function printIni(f) for s, t in pairs(options) do for k, v in pairs(t) do "
        "Meridian_WriteINILine(f, string.format('SetPrivateProfileString(%q, %q, %q)\\n', s, k, v)) end end end");
  }
};

// Options are clamped on reading, the clamped values are what the exit path
// writes, and a restart over the written file reads the same values back.
TEST_F(AppInterfaceTest, ClampedOptionsSurviveASaveAndARestart) {
  // The readers take both objects because a clamped value may sit in the game's options, in the
  // application or in the process values. "Volume Music" set to 150 reads as 100 and is saved as
  // "100", while "Brightness Correction" set to 41 reads as 0 but keeps its text "41", since the
  // save leaves that key alone.
  struct Case {
    const char* section;
    const char* key;
    const char* set;
    int32_t (*read)(CVortanKestra&, CMerGame&);
    int32_t expected;
    const char* written;  // the file's text after the save; null: the key is not saved
  } cases[] = {
      {"Program Options", "Brightness Correction", "41", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nBrightness; }, 0, nullptr},
      {"Program Options", "Volume Music", "150", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nVolumeMusic; }, 100, "100"},
      {"Program Options", "Volume SFX", "55", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nVolumeSFX; }, 55, "55"},
      {"Program Options", "String Buffer", "0", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nStringBuffer; }, 256, nullptr},
      {"Program Options", "Tooltips", "100", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nTooltipDelay; }, 60, "60"},
      {"Program Options", "Path Search Nodes", "500000", [](CVortanKestra&, CMerGame&) { return GetAppProcessValues().pathSearchNodes; }, 32000, "32000"},
      {"Program Options", "SR Curve Radius", "-4", [](CVortanKestra& a, CMerGame&) { return a.m_nSRCurveRadius; }, 0, nullptr},
      {"Program Options", "Sprite Mirror", "1", [](CVortanKestra&, CMerGame&) { return GetAppProcessValues().spriteMirror; }, 1, "1"},
      {"Fonts", "Zoom", "90", [](CVortanKestra&, CMerGame& g) { return g.m_options.m_nFontZoom; }, 90, "90"},
  };
  {
    // Options belong to the Lua state and not to the application, so they can be set before it
    // exists.
    for (const Case& c : cases) SetOptionString(c.section, c.key, c.set);
    CVortanKestra app(0, nullptr);
    CMerGame game;
    app.m_pGame = &game;
    app.LoadOptions();
    for (const Case& c : cases) EXPECT_EQ(c.read(app, game), c.expected) << c.key << " " << c.set;
    app.SaveOptions();
    SaveOptionsIfChanged();
    app.m_pGame = nullptr;
  }
  // Closing the old state drops the options held in memory, so the values checked below have to
  // come from the file. The HOME folder belongs to the fixture and stays the same. printIni is not
  // defined again because this half only reads.
  ResetProcessContext();
  GetAppProcessValues() = {};
  LuaStartup();
  LoadOptionsFile("Vortan");
  for (const Case& c : cases) {
    const char* raw = GetOptionRaw(c.section, c.key);
    ASSERT_NE(raw, nullptr) << c.key;
    // A key that is not saved back still carries the text it was set to: "String Buffer" stays "0"
    // in the file although it was read as 256.
    EXPECT_STREQ(raw, c.written != nullptr ? c.written : c.set) << c.key;
  }
  CVortanKestra app(0, nullptr);
  CMerGame game;
  app.m_pGame = &game;
  app.LoadOptions();
  // Loading clamps once more, so unsaved keys such as "String Buffer" get their corrected value
  // again, and saved ones such as "100" pass through unchanged.
  for (const Case& c : cases) EXPECT_EQ(c.read(app, game), c.expected) << c.key << " after the restart";
  app.m_pGame = nullptr;
}

TEST_F(AppInterfaceTest, SpriteBlurReachesTheDrawInterfaceAndDebugModeTheWorldScreen) {
  SetOptionString("Graphics", "Sprite Blur Amount", "2.75");
  CVortanKestra app(0, nullptr);
  app.LoadOptions();
  EXPECT_FLOAT_EQ(GetAppProcessValues().spriteBlur, 2.75f);
  EXPECT_FLOAT_EQ(TheDrawRecorder().SpriteBlurAmount(), 2.75f);
  // The application is loaded once without this screen being set and then again with it, because
  // LoadOptions is what carries the debug switch over to the screen.
  app.m_pWorld = new CScreenWorld();
  app.LoadOptions();
  EXPECT_FALSE(app.m_pWorld->m_bDebugMode);
  SetOptionString("Program Options", "Debug Mode", "1");
  app.LoadOptions();
  EXPECT_TRUE(app.m_pWorld->m_bDebugMode);
  // Numbers a float cannot hold are held at its largest; no number keeps
  // the default.
  for (auto [set, expected] : {std::pair{"1e300", FLT_MAX}, {"-1e300", -FLT_MAX}, {"nan", 5.0f}}) {
    SetOptionString("Graphics", "Sprite Blur Amount", set);
    app.LoadOptions();
    EXPECT_FLOAT_EQ(GetAppProcessValues().spriteBlur, expected) << set;
  }
}

// Both ends of the range belong to it: 2000 and 400000 are kept. One step outside, at 1999 or
// 400001, the value becomes the default 32000 and not the nearest end.
TEST_F(AppInterfaceTest, PathSearchBudgetKeepsValuesInsideItsRange) {
  for (auto [set, expected] : {std::pair{"2000", 2000}, {"400000", 400000}, {"1999", 32000}, {"400001", 32000}}) {
    SetOptionString("Program Options", "Path Search Nodes", set);
    CVortanKestra app(0, nullptr);
    app.LoadOptions();
    EXPECT_EQ(GetAppProcessValues().pathSearchNodes, expected) << set;
  }
}

// A mixer that plays: it keeps the song it was asked for.
class RecordingMixer : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t mode, int32_t) override {
    started = song;
    startedMode = mode;
  }
  int32_t GetCurrentSong() const override { return playing; }
  // Set by the test and untouched by StartSong. With -1 CheckGUISong starts a song; with 12 it
  // takes one to be playing and starts nothing.
  int32_t playing = -1;
  // Still -1 after a check means that StartSong was not called.
  int32_t started = -1;
  int32_t startedMode = -1;
};

// A game whose campaign table is filled from text, so a test decides which rows and cells exist.
class CampaignGame : public CMerGame {
 public:
  const C2DATable* GetCampaignTable() const override { return withTable ? &table : nullptr; }
  C2DATable table;
  bool withTable = true;
};

TEST_F(AppInterfaceTest, InterfaceSongComesFromTheCampaignOrTheGameVariant) {
  // A number in the campaign's MUSIC cell wins, so MAIN gives 5. Without one, the flags and the
  // mode decide: expansion gives 81 even when the arena flag is set too; arena alone gives 88 in
  // mode 0 and 106 in mode 1; with neither flag, mode 0 gives 82 and modes 1 and 2 give 33.
  struct Case {
    int32_t mode;
    const char* campaign;
    uint32_t expansion, arena;
    int32_t song;
  } cases[] = {
      {0, "MAIN", 0, 0, 5},   {2, "ARENA", 0, 0, 33}, {0, "ARENA", 0, 0, 82}, {0, "ARENA", 0, 1, 88},
      {0, "ARENA", 1, 1, 81}, {1, "SIDE", 0, 0, 33},  {1, "SIDE", 0, 1, 106}, {1, "NONE", 1, 0, 81},
  };
  for (const Case& c : cases) {
    CVortanKestra app(0, nullptr);
    auto* mixer = new RecordingMixer();
    // The mixer the application came with has to be freed before its pointer is overwritten, or it
    // would leak.
    delete app.m_pSoundMixer;
    app.m_pSoundMixer = mixer;
    CampaignGame game;
    // SIDE's cell is missing (an empty text); NONE is not a row (the default).
    game.table.LoadText("2DA V1.0\n*\n      MUSIC\nMAIN   5\nARENA  *\nSIDE\n");
    game.m_activeCampaignName = c.campaign;
    game.m_bExpansion = c.expansion;
    game.m_bArenaCampaign = c.arena;
    app.m_pGame = &game;
    SetEngineMode(c.mode);
    app.CheckGUISong();
    EXPECT_EQ(mixer->started, c.song) << "mode " << c.mode << " " << c.campaign;
    EXPECT_EQ(mixer->startedMode, 1);
    app.m_pGame = nullptr;
  }
  CVortanKestra app(0, nullptr);
  auto* mixer = new RecordingMixer();
  delete app.m_pSoundMixer;
  app.m_pSoundMixer = mixer;
  mixer->playing = 12;
  app.CheckGUISong();
  EXPECT_EQ(mixer->started, -1);  // a song already playing is left alone
  mixer->playing = -1;
  // The loop ended in mode 1, where a game without flags gets 33; the 82 expected below belongs to
  // mode 0.
  SetEngineMode(0);
  app.CheckGUISong();  // no game object at all
  EXPECT_EQ(mixer->started, 82);
}

// Content leads to an add-on number, the number to a catalogue entry, and the entry's key name to
// an option in the DLC section. "ship" thus goes through number 1 to "Tides", and setting that
// option to "0" turns it off.
TEST_F(AppInterfaceTest, AddOnSwitchesFollowTheCatalogueAndTheDLCSection) {
  CDLCEntry keyed;
  keyed.m_keyName = CString("Tides");
  keyed.m_secondName = CString("TidesAlt");
  AddDLCEntry(keyed);  // number 1
  CDLCEntry unkeyed;
  unkeyed.m_thirdName = CString("Loose");
  AddDLCEntry(unkeyed);  // number 2
  AddDLCContent(CString("ship"), 1);
  AddDLCContent(CString("rope"), 2);
  AddDLCContent(CString("sail"), 7);
  CVortanKestra app(0, nullptr);

  EXPECT_TRUE(app.IsDLCEnabled("ship"));  // no option: on
  SetOptionString("DLC", "Tides", "0");
  EXPECT_FALSE(app.IsDLCEnabled("ship"));
  EXPECT_FALSE(app.IsDLCSwitchedOn("Tides"));
  app.SwitchDLCOn("Tides");
  EXPECT_STREQ(GetOptionRaw("DLC", "Tides"), "1");
  EXPECT_TRUE(app.IsDLCEnabled("ship"));
  EXPECT_FALSE(app.IsDLCEnabled("rope"));   // its add-on has no key
  EXPECT_FALSE(app.IsDLCEnabled("sail"));   // its add-on does not exist
  EXPECT_FALSE(app.IsDLCEnabled("anchor"));  // unknown content
  SetOptionString("DLC", "Other", "2");
  EXPECT_FALSE(app.IsDLCSwitchedOn("Other"));  // only 1 counts as on
  EXPECT_TRUE(app.IsDLCSwitchedOn("Unset"));

  // The search ignores letter case and also looks at the second and third names: "tidesalt" finds
  // TidesAlt, "LOOSE" finds Loose.
  EXPECT_TRUE(app.HasDLC("tidesalt"));
  EXPECT_TRUE(app.HasDLC("LOOSE"));
  EXPECT_FALSE(app.HasDLC("Nothing"));
}

TEST_F(AppInterfaceTest, WatchedMoviesListOnlyPositiveEntriesThatCanBePlayed) {
  const fs::path oldCwd = fs::current_path();
  const fs::path install = home.dir().path() / "install";
  fs::create_directories(install / "movies");
  // The install root is taken from the current folder, so the folder has to change before
  // ComputeRoots runs.
  fs::current_path(install);
  ComputeRoots();
  dimmSetRoots();
  // Empty files are enough, since the list asks whether a movie can be found and does not open it
  // for playing. The name "INTRO" finds intro.mp4 in spite of its case.
  WriteFile(install / "movies" / "intro.mp4", Bytes{});
  WriteFile(install / "movies" / "outro.mp4", Bytes{});
  {
    CVortanKestra app(0, nullptr);
    app.MarkMovieWatched("INTRO");
    EXPECT_STREQ(GetOptionRaw("MOVIES", "INTRO"), "1");
    SetOptionString("MOVIES", "OUTRO", "0");     // not watched
    SetOptionString("MOVIES", "GONE", "1");      // no movie of that name
    SetOptionString("MOVIES", "../intro", "1");  // a name is never a path
    // The caller owns the returned list and has to free it.
    std::unique_ptr<CStringList> list(app.GetWatchedMovieList());
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->GetHead().GetString(), "INTRO");
  }
  // The current folder is shared by the whole process, so later tests would otherwise start inside
  // this test's folder.
  fs::current_path(oldCwd);
}

// The platform as far as the workshop wait needs it: two subscribed items
// whose details arrive at the next pump, or never.
class WorkshopStore : public StoreBackend {
 public:
  bool Init() override { return true; }
  void Shutdown() override {}
  void RunCallbacks(StoreResultSink& sink) override {
    if (!deliver) return;
    // Works on a copy because a result can make the receiver ask for the next item, which appends
    // to pending during the loop. That request then waits for the next pump: handle 111 arrives in
    // the first and 112 in the second, hence two pumps.
    auto now = pending;
    pending.clear();
    for (auto [handle, id] : now) {
      StoreCallResult r;
      r.result = 2;  // details failed: the item is only counted as examined
      sink.OnCallResult(handle, 3402, r, false);
    }
    ++pumps;
  }
  void RegisterCallResult(uint64_t, int32_t, uint32_t) override {}
  void UnregisterCallResult(uint64_t, int32_t) override {}
  StoreMiniDumpWriter MiniDumpWriter() override { return nullptr; }
  uint64_t UserId() override { return 1; }
  void RequestCurrentStats() override {}
  void SetAchievement(const char*) override {}
  void StoreStats() override {}
  void ResetAllStats(bool) override {}
  int32_t FileCount() override { return 0; }
  std::string FileNameAndSize(int32_t, int32_t& size) override { return size = 0, std::string(); }
  int32_t FileRead(const char*, void*, int32_t) override { return 0; }
  bool FileWrite(const char*, const void*, int32_t) override { return false; }
  bool FileDelete(const char*) override { return false; }
  int64_t FileTimestamp(const char*) override { return 0; }
  bool Quota(uint64_t&, uint64_t&) override { return false; }
  uint32_t SubscribedItems(uint64_t* ids, uint32_t max) override {
    // Fills both places or none, so a buffer too small for two ids is never written to.
    if (max < 2) return 0;
    ids[0] = 11;
    ids[1] = 12;
    return 2;
  }
  uint64_t RequestItemDetails(uint64_t id, uint32_t) override {
    pending.push_back({100 + id, 3402});
    return 100 + id;
  }
  bool ItemInstallFolder(uint64_t, std::string&) override { return false; }
  uint64_t CreateUserItemsQuery(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
  uint64_t SendQuery(uint64_t) override { return 0; }
  bool QueryResult(uint64_t, uint32_t, StoreItemSummary&) override { return false; }
  void ReleaseQuery(uint64_t) override {}
  uint64_t CreateItem(uint32_t, int32_t) override { return 0; }
  uint64_t StartItemUpdate(uint32_t, uint64_t) override { return 0; }
  bool SetItemTitle(uint64_t, const char*) override { return false; }
  bool SetItemContent(uint64_t, const char*) override { return false; }
  uint64_t SubmitItemUpdate(uint64_t, const char*) override { return 0; }

  bool deliver = true;
  int pumps = 0;
  std::vector<std::pair<uint64_t, int32_t>> pending;
};

TEST_F(AppInterfaceTest, WorkshopRefreshPumpsUntilDoneAndGivesUpOnASilentPlatform) {
  ManualClock clock;
  SetClock(&clock);
  // Takes the manual clock out again even when an ASSERT leaves the test early. Declared after the
  // clock, it runs before the clock is destroyed.
  struct Restore {
    ~Restore() { SetClock(nullptr); }
  } restore;
  for (bool deliver : {true, false}) {
    CVortanKestra app(0, nullptr);
    auto backend = std::make_unique<WorkshopStore>();
    // Ownership moves to the platform below, so this plain pointer is kept for the checks and is
    // valid only while the application holds that platform.
    WorkshopStore* store = backend.get();
    store->deliver = deliver;
    delete app.m_pStorePlatform;
    app.m_pStorePlatform = new CStorePlatform(std::move(backend));
    ASSERT_TRUE(app.IsSteamEnabled());
    // Starting each round at zero lets the final time be compared directly with the waiting limit.
    clock.now = 0;
    LogCapture log;
    AppResourceServices services;
    services.RefreshWorkshopItems();
    if (deliver) {
      EXPECT_TRUE(app.m_pStorePlatform->IsWorkshopSyncDone());
      EXPECT_EQ(store->pumps, 2);  // one item per pump
      EXPECT_LT(clock.now, 1000u);
    } else {
      EXPECT_FALSE(app.m_pStorePlatform->IsWorkshopSyncDone());
      // The silent platform uses up the whole limit and no more, because manual time moves only as
      // the refresh waits.
      EXPECT_EQ(clock.now, AppResourceServices::kWorkshopWaitMs);
      EXPECT_TRUE(log.Has("did not finish examining the subscribed items"));
    }
  }
  // Without a platform the refresh is done at once.
  CVortanKestra app(0, nullptr);
  // The rounds above added to the slept time, so it is cleared to show that this refresh does not
  // wait at all.
  clock.slept = 0;
  AppResourceServices().RefreshWorkshopItems();
  EXPECT_EQ(clock.slept, 0u);
  EXPECT_FALSE(app.IsSteamEnabled());
  EXPECT_EQ(app.GetCloudLoadState(), 0);
  app.FetchCloudSaves();
  EXPECT_EQ(app.GetCloudLoadState(), -1);  // no platform: the fetch failed
  EXPECT_STREQ(app.GetStorePlatformName(), "STEAM");
}

TEST_F(AppInterfaceTest, CloudFailureEventsReachThePlayer) {
  // SDL takes pushed events only while its event subsystem is running.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    CVortanKestra app(0, nullptr);
    app.m_pWorld = new CScreenWorld();
    InstallCloudEventWatch();
    InstallCloudEventWatch();  // one watch, however often installed
    LogCapture log;
    for (int32_t code : {6, 3}) {
      SDL_Event event{};
      event.type = CStorePlatform::kCloudEventType;
      event.user.code = code;
      // SDL calls its event watches from within SDL_PushEvent, so the message can be checked
      // without polling the queue.
      SDL_PushEvent(&event);
    }
    SDL_Event other{};
    other.type = SDL_USEREVENT;
    SDL_PushEvent(&other);
    // Comparing the whole list shows three things at once: code 6 was reported a single time
    // despite the double installation, code 3 gave the player no message, and the other event type
    // was ignored.
    EXPECT_EQ(app.m_pWorld->m_messages, std::vector<std::string>{"The save does not fit the space left in the cloud."});
    EXPECT_TRUE(log.Has("event with unknown code 3"));
    // A watch sees events without taking them off the queue, so they are removed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // The watch outlives the application and would still fire in later tests. SDL finds it by
  // function and user data together, so both must match the installation.
  SDL_DelEventWatch(&HandleCloudEvent, nullptr);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(AppInterfaceTest, QueriesAnswerFromTheOptionsAndTheGame) {
  CVortanKestra app(0, nullptr);
  CMerGame game;
  // The answer is minus the square of what the volume lacks to 100: 90 gives -(10 * 10) = -100,
  // and 40 gives -(60 * 60) = -3600.
  EXPECT_EQ(app.Query34(), -100);  // default movie volume 90
  app.m_pGame = &game;
  game.m_options.m_nVolumeMovie = 40;
  EXPECT_EQ(app.Query34(), -3600);
  EXPECT_FALSE(app.Test50());
  game.m_nInteractionMode = 0x1016E;
  EXPECT_TRUE(app.Test50());
  app.m_pGame = nullptr;

  EXPECT_EQ(app.GetGameSpySettings(), 0);  // enabled by default, port 0
  SetOptionString("GameSpy", "Port", "6500");
  EXPECT_EQ(app.GetGameSpySettings(), 6500);
  // 65537 is 0x10001, and its low 16 bits are 1, so the port is still answered.
  SetOptionString("GameSpy", "Enabled", "65537");  // 1 as a 16-bit value
  EXPECT_EQ(app.GetGameSpySettings(), 6500);
  SetOptionString("GameSpy", "Enabled", "0");
  EXPECT_EQ(app.GetGameSpySettings(), 0);
  SetOptionString("Multiplayer", "Port", "47630");
  EXPECT_EQ(app.GetMultiplayerPort(), 47630);

  CString text("x");
  app.TextQuery43(text);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(app.GetToggleWord(), 0);
  // Flips every bit and does not negate: 0 becomes -1.
  app.ComplementToggleWord();
  EXPECT_EQ(app.GetToggleWord(), -1);
}

TEST_F(AppInterfaceTest, ResolutionTextFollowsTheTouchInterfaceAndWidth) {
  // Without the touch interface the text is "10" even at width 1920. With it, the widths sit on
  // both sides of each step: "10" up to 1226, "12" from 1227 to 1364, "13" from 1365.
  struct Case {
    bool touch;
    int16_t width;
    const char* text;
  } cases[] = {{false, 1920, "10"}, {true, 1226, "10"}, {true, 1227, "12"}, {true, 1364, "12"}, {true, 1365, "13"}};
  // The width is a global that other tests share, so it is put back at the end.
  const int16_t oldWidth = g_nVirtualWidth;
  for (const Case& c : cases) {
    CVortanKestra app(0, nullptr);
    app.m_bTouchUI = c.touch;
    g_nVirtualWidth = c.width;
    // Emptied first so that the text left by the case before cannot satisfy the check.
    g_resolutionText = CString();
    app.LoadResolutionOptions();
    EXPECT_STREQ(g_resolutionText, c.text) << c.width;
  }
  g_nVirtualWidth = oldWidth;
  g_resolutionText = CString();
}

}  // namespace
}  // namespace vortan::testing
