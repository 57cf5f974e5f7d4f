// The save's portraits taken from a real window: numbered in the order taken, the expansion's copy of the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/app/Kestra.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Video.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

class PicturesKestra : public CKestra {
 public:
  PicturesKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

}  // namespace

// The auto-save's screenshot is taken by the save itself; the next frame
// takes no second one. A save of another name leaves it to that frame.
TEST(SavePictures, TheAutoSaveTakesItsScreenshotInTheSave) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ResetProcessContext();
  LuaStartup();
  const char* source = std::getenv("VORTAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  SetShaderFolder(std::string(source) + "/data/shaders");
  SetOptionString("Window", "Full Screen", "0");
  SetOptionString("Window", "w", "640");
  SetOptionString("Window", "h", "480");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  CTalkTable talk;
  ASSERT_EQ(RunFixtureGen({"tlk", dir / "dialog.tlk", "--generated", "10", "--entry", "1::Auto-Save"}), 0);
  ASSERT_TRUE(talk.OpenFile(0, (dir.path() / "dialog.tlk").c_str()));
  SetApplicationTalkTable(&talk);
  {
    auto kestra = std::make_unique<PicturesKestra>();
    CVideo* video = CreateVideoObject();
    ASSERT_TRUE(video->CreateMainWindow());
    auto game = std::make_unique<CMerGame>();
    game->m_rules.Table(RuleTable::SAVENAME).LoadText("2DA V1.0\n-1\n NAME FIRST COUNT\n0 10 0 1\n");
    auto area = std::make_unique<CGameArea>(0);
    area->m_resRef = "TESTAREA";
    area->SetAreaSize(640, 480);
    area->m_bAreaLoaded = 1;
    game->m_gameAreas[0] = area.get();
    game->SetVisibleAreaIndex(0);
    const fs::path save = dir.path() / "docs" / "App" / "save";

    game->m_saveName = "Auto-Save";
    video->BeginFrame();
    ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    video->FinishFrame();
    const std::optional<Bytes> shot = ReadFile(save / "Auto-Save" / "VORTAN.bmp");
    ASSERT_TRUE(shot.has_value()) << "the save itself takes the auto-save's screenshot";

    // The rectangle and reduction the save uses: 510 x 384 virtual pixels
    // about the middle, in window pixels, means of 2 x 2 below 400 wide.
    const float ratio = video->GetHeightRatio();
    const int32_t left = int32_t(float(g_nVirtualWidth / 2 - 255) * ratio);
    const int32_t top = int32_t(float(g_nVirtualHeight / 2 - 192) * ratio);
    const int32_t right = int32_t(float(left) + 510.0f * ratio), bottom = int32_t(float(top) + 384.0f * ratio);
    const int32_t scale = right - left < 400 ? 2 : 3;
    EXPECT_EQ((*shot)[18] | (*shot)[19] << 8, (right - left) / scale);
    EXPECT_EQ((*shot)[22] | (*shot)[23] << 8, (bottom - top) / scale);

    // The next frame takes no second screenshot.
    video->BeginFrame();
    game->ProcessPendingSave();
    video->FinishFrame();
    EXPECT_EQ(ReadFile(save / "Auto-Save" / "VORTAN.bmp"), shot);

    // Another name gets its screenshot from the next frame.
    game->m_saveName = "Mine";
    ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    EXPECT_FALSE(fs::exists(save / "Mine" / "VORTAN.bmp"));
    video->BeginFrame();
    game->ProcessPendingSave();
    video->FinishFrame();
    EXPECT_TRUE(fs::exists(save / "Mine" / "VORTAN.bmp"));

    game->m_gameAreas[0] = nullptr;
    area.reset();  // the area's objects before the game's registry
    game.reset();
    delete kestra->m_pVideo;
    kestra->m_pVideo = nullptr;
  }
  SetApplicationTalkTable(nullptr);
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
  ResetProcessContext();
}

TEST(SavePictures, AHoleAmongThePositionsGivesPortraitsZeroToFourAndTheCopyEqualsTheFirst) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ResetProcessContext();
  LuaStartup();
  const char* source = std::getenv("VORTAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  SetShaderFolder(std::string(source) + "/data/shaders");
  SetOptionString("Window", "Full Screen", "0");
  SetOptionString("Window", "w", "640");
  SetOptionString("Window", "h", "480");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  {
    auto kestra = std::make_unique<PicturesKestra>();
    CVideo* video = CreateVideoObject();
    ASSERT_TRUE(video->CreateMainWindow());
    auto game = std::make_unique<CMerGame>();
    for (int i = 0; i < CMerGame::kPartySlots; ++i) {
      if (i == 1) continue;  // the hole
      auto* c = new CGameSprite();
      int32_t id = -1;
      CObjectRegistry::Add(id, c);
      game->m_portraitOrder[i] = id;
    }
    game->m_bExpansion = 1;
    game->m_saveName = "pics";
    const fs::path folder = dir.path() / "docs" / "App" / "save" / "pics";
    fs::create_directories(folder);
    video->BeginFrame();
    game->CapturePictures(nullptr);  // no area: no screenshot
    video->FinishFrame();
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(fs::exists(folder / ("PORTRT" + std::to_string(n) + ".bmp"))) << n;
    EXPECT_FALSE(fs::exists(folder / "PORTRT5.bmp"));
    EXPECT_FALSE(fs::exists(folder / "VORTAN.bmp"));
    const std::optional<Bytes> first = ReadFile(folder / "PORTRT0.bmp"), copy = ReadFile(folder / "CRXTEMP.bmp");
    ASSERT_TRUE(first && copy);
    EXPECT_EQ(*copy, *first);
    // A 54 x 84 picture of 24 bits.
    ASSERT_GT(first->size(), 54u);
    EXPECT_EQ((*first)[18] | (*first)[19] << 8, 54);
    EXPECT_EQ((*first)[22] | (*first)[23] << 8, 84);
    game.reset();
    delete kestra->m_pVideo;
    kestra->m_pVideo = nullptr;
  }
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
  ResetProcessContext();
}

}  // namespace vortan::testing
