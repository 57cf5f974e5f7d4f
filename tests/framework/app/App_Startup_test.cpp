// Tests of the application's start-up: every screen created and registered in its fixed order, and the sound settings read from the installation's tables.
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ai/ScriptCache.h"
#include "audio/SoundMixer.h"
#include "framework/app/AppServices.h"
#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/GlobalConstants.h"
#include "framework/resources/KeyFile.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Paths.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "framework/screen/ScreenHost.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "game/GameServices.h"
#include "screens/GameCursor.h"
#include "screens/BlankEngine.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// A mixer that keeps the song list and channel settings it was handed.
class SettingsMixer : public CSoundMixer {
 public:
  bool LoadSongList(int32_t count, const char* const* names) override {
    for (int32_t i = 0; i < count; ++i) songs.emplace_back(names[i]);
    return true;
  }
  std::vector<std::string> songs;
};

class AppStartupTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    oldCwd_ = fs::current_path();
    install = home.dir().path() / "install";
    fs::create_directories(install / "override");
    fs::current_path(install);
    ClearPathCache();
    ComputeRoots();
  }
  void TearDown() override {
    dimmShutdownResources();
    SetResourceServices(nullptr);
    fs::current_path(oldCwd_);
    ProcessTest::TearDown();
  }
  void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

  fs::path install;

 private:
  fs::path oldCwd_;
};

TEST_F(AppStartupTest, ScreensAreCreatedAndRegisteredInTheirOrderAndTheSoundTablesAreRead) {
  WriteText(install / "override" / "SONGLIST.2DA", "2DA V1.0\n****\n      NAME     FILE\n0     Silence  ****\n1     Theme    THEME\n");
  WriteText(install / "override" / "SNDCHANN.2DA", "2DA V1.0\n50\n      VOLUME\nAREA   90\nVOICE  70\n");
  CVortanKestra app(0, nullptr);
  app.ApplicationStartup();

  const std::vector<CVortanEngine*> expected = {
      app.m_pBlankEngine, app.m_pProjector,  app.m_pSplash,   app.m_pCharacter,   app.m_pCreateChar,
      app.m_pCreateParty, app.m_pInventory,  app.m_pJournal,  app.m_pLoad,        app.m_pMap,
      app.m_pOptions,     app.m_pPriestSpell, app.m_pSave,    app.m_pStart,       app.m_pWizSpell,
      app.m_pWorld,       app.m_pStore,      app.m_pMultiPlayer, app.m_pConnection, app.m_pWorldMap,
      app.m_pChapter,     app.m_pMovies};
  for (CVortanEngine* screen : expected) ASSERT_NE(screen, nullptr);
  EXPECT_EQ(app.m_engines, expected);
  EXPECT_EQ(app.m_pFirstEngine, app.m_pBlankEngine);
  EXPECT_NE(app.m_pGame, nullptr);
  EXPECT_NE(app.m_pCursor, nullptr);

  auto* mixer = new SettingsMixer();
  delete app.m_pSoundMixer;
  app.m_pSoundMixer = mixer;
  app.LoadSoundSettings();
  EXPECT_EQ(mixer->songs, (std::vector<std::string>{"****", "THEME"}));
  for (int32_t n = 0; n < CSoundMixer::kChannels; ++n) {
    EXPECT_EQ(mixer->m_channelMode[n], (n == 0 || (n >= 6 && n <= 12)) ? 3 : 0) << n;
    // Rows the table lacks take its default value.
    EXPECT_EQ(mixer->m_channelVolume[n], n == 0 ? 90 : n == 1 ? 70 : 50) << n;
  }
}

// The application built, torn down and built again in one process: after
// each teardown no process-wide pointer leads to the dead objects (under
// AddressSanitizer the game's music upkeep through the screens' mixer pointer
// would read freed memory), the option values it spread are back at their
// start values, and the second object runs on its own.
TEST_F(AppStartupTest, AnApplicationBuiltAgainAfterItsTeardownFindsNothingOfTheFirst) {
  WriteText(install / "override" / "SONGLIST.2DA", "2DA V1.0\n****\n      NAME     FILE\n0     Silence  ****\n");
  SetOptionString("Program Options", "Strref On", "1");
  SetOptionString("Program Options", "Path Search Nodes", "5000");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      CVortanKestra app(0, nullptr);
      // What the game's loading does to keep the music going, before any
      // screen of this object exists: the mixer is this object's already.
      EXPECT_EQ(ProcessSoundMixer(), app.m_pSoundMixer);
      if (ProcessSoundMixer() != nullptr) ProcessSoundMixer()->UpdateMusic();
      app.ApplicationStartup();
      app.LoadOptions();
      ASSERT_NE(app.m_pGame, nullptr);
      EXPECT_NE(GetScreenHost(), nullptr);
      EXPECT_EQ(ProcessSoundMixer(), app.m_pSoundMixer);
      EXPECT_EQ(ProcessVideo(), app.m_pVideo);
      EXPECT_EQ(GetScreenBaseLinks().game, app.m_pGame);
      EXPECT_EQ(GetScreenBaseLinks().start, app.m_pStart);
      EXPECT_EQ(GetAppProcessValues().strrefOn, 1);
      EXPECT_EQ(GetAppProcessValues().pathSearchNodes, 5000);
      EXPECT_NE(dynamic_cast<AppResourceServices*>(&GetResourceServices()), nullptr);
      ProcessSoundMixer()->UpdateMusic();
      g_nMaxFrameRate = 60;
      g_nVirtualWidth = 1024;
    }
    EXPECT_EQ(g_pKestra, nullptr);
    EXPECT_EQ(g_pVortanKestra, nullptr);
    EXPECT_EQ(GetScreenHost(), nullptr);
    EXPECT_EQ(ProcessSoundMixer(), nullptr);
    EXPECT_EQ(ProcessVideo(), nullptr);
    EXPECT_EQ(ApplicationTalkTable(), nullptr);
    EXPECT_EQ(GetScriptCache(), nullptr);
    EXPECT_EQ(GetScreenBaseLinks().game, nullptr);
    EXPECT_EQ(GetScreenBaseLinks().world, nullptr);
    EXPECT_EQ(dynamic_cast<AppResourceServices*>(&GetResourceServices()), nullptr);
    EXPECT_EQ(dimmGetResourceCount(), 0);
    EXPECT_EQ(GetAppProcessValues().strrefOn, 0);
    EXPECT_EQ(GetAppProcessValues().pathSearchNodes, 32000);
    EXPECT_EQ(g_nMaxFrameRate, 30);
    EXPECT_EQ(g_nVirtualWidth, 640);
    EXPECT_EQ(g_nVirtualHeight, 480);
  }
}

// The world's services are the application's while it stands: its session,
// handler, queue, progress record, world screen, cursor and game object, and
// screen-side calls that act on its screens; its teardown takes them away.
TEST_F(AppStartupTest, TheWorldsServicesAreTheApplicationsWhileItStands) {
  {
    CVortanKestra app(0, nullptr);
    app.ApplicationStartup();
    const GameServices s = CurrentGameServices();
    EXPECT_EQ(s.session, app.m_pSession);
    EXPECT_EQ(s.handler, &app.m_messageHandler);
    EXPECT_EQ(s.queue, &app.m_messageQueue);
    EXPECT_EQ(s.progress, &app.m_progress);
    EXPECT_EQ(s.world, static_cast<WorldScreenSeam*>(app.m_pWorld));
    EXPECT_EQ(s.cursor, static_cast<CursorSeam*>(app.m_pCursor));
    EXPECT_EQ(s.game, app.m_pGame);
    ASSERT_NE(s.screens, nullptr);
    GameScreenHooks& hooks = ScreenHooks(s);

    app.SelectEngine(app.m_pInventory);
    hooks.SelectWorldScreen();
    EXPECT_EQ(app.m_pActiveEngine, app.m_pWorld);
    app.SelectEngine(app.m_pMap);
    hooks.SwitchToWorldScreen();
    EXPECT_EQ(app.m_pActiveEngine, app.m_pWorld);
    EXPECT_FALSE(hooks.MoviePlayerActive());
    // Without a movie the player hands back at once; with the player
    // shown, the hook says so.
    app.SelectEngine(app.m_pProjector);
    EXPECT_EQ(app.m_pActiveEngine, app.m_pWorld);
    app.m_pActiveEngine = app.m_pProjector;
    EXPECT_TRUE(hooks.MoviePlayerActive());
    app.m_pActiveEngine = app.m_pWorld;

    app.m_pCreateChar->m_nSpriteId = 77;
    EXPECT_EQ(hooks.CreateCharSpriteId(), 77);
    EXPECT_FALSE(hooks.MultiPlayerStartingGame());
    app.m_pMultiPlayer->m_bStartingGame = 1;
    EXPECT_TRUE(hooks.MultiPlayerStartingGame());
    app.m_pMultiPlayer->m_bStartingGame = 0;
    EXPECT_EQ(hooks.IsCloudSaveEnabled(), app.IsSteamEnabled());

    // A test's own services stand over the application's until taken away.
    GameServices own;
    SetGameServicesForTest(&own);
    EXPECT_EQ(CurrentGameServices().world, nullptr);
    SetGameServicesForTest(nullptr);
    EXPECT_EQ(CurrentGameServices().game, app.m_pGame);
  }
  const GameServices gone = CurrentGameServices();
  EXPECT_EQ(gone.session, nullptr);
  EXPECT_EQ(gone.handler, nullptr);
  EXPECT_EQ(gone.queue, nullptr);
  EXPECT_EQ(gone.world, nullptr);
  EXPECT_EQ(gone.cursor, nullptr);
  EXPECT_EQ(gone.game, nullptr);
  EXPECT_EQ(gone.progress, nullptr);
  EXPECT_EQ(gone.screens, nullptr);
}

}  // namespace
}  // namespace vortan::testing
