// The save's portraits taken from a real window: numbered in the order taken, the expansion's copy of the first.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "creature/GameSprite.h"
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
