// The save's portraits taken from a real window: numbered in the order taken, the expansion's copy of the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "area/AreaDrawSeam.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "framework/core/CTalkTable.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/core/ReplacingFile.h"
#include "framework/resources/TalkTableResources.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "support/Fixtures.h"
#include "support/FrameEndWork.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

// Last: the X headers it brings define plain words as macros.
#include <SDL_syswm.h>

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

class PicturesKestra : public CKestra {
 public:
  PicturesKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  bool ConfirmQuit() override { return false; }
};

// An area view whose tiles are bands of colour over the whole virtual
// screen: eight columns, the lower half brighter, so that the picture's
// orientation and each block's mean are both tested.
class BandedView : public CRecordingDrawViewport {
 public:
  int32_t DrawTiles(CVideo*, int32_t) override {
    const CRect all(0, 0, g_nVirtualWidth, g_nVirtualHeight);
    for (int32_t band = 0; band < 8; ++band)
      for (int32_t half = 0; half < 2; ++half) {
        const uint32_t rgb = uint32_t(band * 30) << 16 | uint32_t(200 - band * 20) << 8 | uint32_t(half * 120 + 40);
        DrawFillRect(CRect(band * g_nVirtualWidth / 8, half * g_nVirtualHeight / 2, (band + 1) * g_nVirtualWidth / 8,
                           (half + 1) * g_nVirtualHeight / 2),
                     all, 0xFF000000u | rgb);
      }
    return 2;  // no objects
  }
};

uint32_t BmpPixel(const Bytes& bmp, int32_t col, int32_t rowFromBottom) {
  const int32_t w = bmp[18] | bmp[19] << 8;
  const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
  const uint8_t* p = bmp.data() + 54 + size_t(rowFromBottom) * stride + size_t(col) * 3;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

// The auto-save's screenshot is taken by the save itself, of the area as
// the window shows it: each pixel of the picture is the mean of its block
// of the pixels the X server shows there. The next frame takes no
// second one; a save of another name is taken again on that frame.
TEST(SavePictures, TheAutoSavesScreenshotIsWhatTheWindowShows) {
  // Reading the window back needs that no other window covers it: an X
  // server of the test's own.
  XServer server;
  if (SDL_WasInit(SDL_INIT_VIDEO) || ::testing::UnitTest::GetInstance()->test_to_run_count() != 1 ||
      !server.Start(640, 480))
    GTEST_SKIP() << "needs an X server of its own (run alone, with Xvfb installed)";
  setenv("DISPLAY", server.display().c_str(), 1);
  ResetProcessContext();
  LuaStartup();
  const char* source = std::getenv("VORTAN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  SetShaderFolder(std::string(source) + "/data/shaders");
  SetOptionString("Window", "Full Screen", "0");
  SetOptionString("Window", "w", "640");
  SetOptionString("Window", "h", "480");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  CTalkTable talk;
  ASSERT_EQ(RunFixtureGen({"tlk", dir / "dialog.tlk", "--generated", "10", "--entry", "1::Auto-Save"}), 0);
  ASSERT_TRUE(vortan::OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
  SetApplicationTalkTable(&talk);
  {
    auto kestra = std::make_unique<PicturesKestra>();
    CVideo* video = CreateVideoObject();
    const ScopedFrameEndWork frameEnd;
    ASSERT_TRUE(video->CreateMainWindow());
    auto game = std::make_unique<CMerGame>();
    game->m_rules.Table(RuleTable::SAVENAME).LoadText("2DA V1.0\n-1\n NAME FIRST COUNT\n0 10 0 1\n");
    BandedView view;
    view.m_rect = CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight);
    // A bare area: nothing of it draws but its view's bands.
    auto area = std::make_unique<CGameArea>(0);
    area->m_resRef = "TESTAREA";
    area->SetAreaSize(640, 480);
    area->m_bAreaLoaded = 1;
    area->m_pDrawViewport = &view;
    game->m_gameAreas[0] = area.get();
    game->SetVisibleAreaIndex(0);
    const fs::path save = dir.path() / "docs" / "App" / "save";

    // The window's map and configure reach SDL before the first frame.
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
    video->ApplyViewport();
    // A frame of the world screen shows the area; the read-back of a
    // capture clears the frame it reads, so the save draws the area again
    // for its picture in a frame of its own.
    area->m_pVideo = video;
    video->BeginFrame();
    area->Render(video);
    video->FinishFrame();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(video->m_pWindow, &info));
    ScreenPicture shown;
    ASSERT_TRUE(server.Capture(info.info.x11.window, shown));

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
    const int32_t w = (*shot)[18] | (*shot)[19] << 8, h = (*shot)[22] | (*shot)[23] << 8;
    ASSERT_EQ(w, (right - left) / scale);
    ASSERT_EQ(h, (bottom - top) / scale);
    int wrong = 0;
    std::string first;
    for (int32_t row = 0; row < h; ++row)
      for (int32_t col = 0; col < w; ++col) {
        const int32_t x0 = left + col * scale, bw = col == w - 1 ? right - left - col * scale : scale;
        uint32_t sum[3] = {};
        for (int32_t dy = 0; dy < scale; ++dy)
          for (int32_t dx = 0; dx < bw; ++dx) {
            const uint32_t p = shown.At(x0 + dx - shown.originX, bottom - 1 - row * scale - dy - shown.originY);
            sum[0] += p >> 16, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
          }
        const uint32_t n = uint32_t(bw * scale);
        const uint32_t want = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
        const uint32_t got = BmpPixel(*shot, col, row);
        if (got != want && wrong++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "%d,%d: saved %06X, shown %06X", int(col), int(row), got, want);
          first = text;
        }
      }
    EXPECT_EQ(wrong, 0) << "first at " << first;
    EXPECT_NE(BmpPixel(*shot, 0, 0), BmpPixel(*shot, 0, h - 1)) << "the bands should show";

    // The next frame takes no second screenshot.
    video->BeginFrame();
    game->ProcessPendingSave();
    video->FinishFrame();
    EXPECT_EQ(ReadFile(save / "Auto-Save" / "VORTAN.bmp"), shot);

    // Another name carries its screenshot from the save on, and the next
    // frame takes it again.
    game->m_saveName = "Mine";
    ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    EXPECT_EQ(ReadFile(save / "Mine" / "VORTAN.bmp"), shot);
    fs::remove(save / "Mine" / "VORTAN.bmp");
    video->BeginFrame();
    game->ProcessPendingSave();
    video->FinishFrame();
    EXPECT_EQ(ReadFile(save / "Mine" / "VORTAN.bmp"), shot);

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
    const ScopedFrameEndWork frameEnd;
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

    // A portrait that cannot be written fails the save: the disk fills
    // right after the game file and the archive, and the save of the name
    // made before stays as it was.
    game->m_saveName = "full";
    video->BeginFrame();
    ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    video->FinishFrame();
    const fs::path full = dir.path() / "docs" / "App" / "save" / "full";
    const std::optional<Bytes> gam = ReadFile(full / "VORTAN.gam"), sav = ReadFile(full / "VORTAN.SAV");
    const std::optional<Bytes> portrait = ReadFile(full / "PORTRT0.bmp");
    ASSERT_TRUE(gam && sav && portrait);
    game->m_nPartyGold = 7;  // a game file of the same size, other bytes
    SetWriteFaultAfter(gam->size() + sav->size());
    video->BeginFrame();
    EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 0);
    video->FinishFrame();
    SetWriteFaultAfter(SIZE_MAX);
    EXPECT_EQ(ReadFile(full / "VORTAN.gam"), gam);
    EXPECT_EQ(ReadFile(full / "PORTRT0.bmp"), portrait);
    size_t folders = 0;
    for (const auto& e : fs::directory_iterator(full.parent_path())) folders += e.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 2u) << "pics and full, nothing of the failed save";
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
