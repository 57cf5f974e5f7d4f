// Movies through the draw interface: the adapter that the renderer installs puts each frame on the real window's pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/resources/Movie_Fixtures.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceTypes.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/draw/MovieDrawAdapter.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "support/CoreLuaState.h"
#include "support/Fixtures.h"
#include "support/ProcessSources.h"

namespace vortan::testing {
namespace {

constexpr int kW = 64, kH = 64;

// The movie resource as the resource manager makes it for type 1023, over
// bytes the test holds.
struct Movie {
  explicit Movie(Bytes b) : bytes(std::move(b)), resource(dimmCreateResObject(1023)) {
    movie = dynamic_cast<CWbmResource*>(resource.get());
    if (!movie) return;
    movie->m_name = "TESTMOV";
    movie->m_type = 1023;
    movie->m_data = bytes.data();
    movie->m_size = uint32_t(bytes.size());
  }
  ~Movie() {
    if (!movie) return;
    movie->OnUnload();
    movie->m_data = nullptr;
  }
  Bytes bytes;
  std::unique_ptr<CResource> resource;
  CWbmResource* movie = nullptr;
};

// A windowed video object whose virtual screen is the window's pixels.
class MovieAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    OpenCoreLuaState();
    const char* source = std::getenv("VORTAN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SetShaderFolder(std::string(source) + "/data/shaders");
    SetOptionString("Window", "Full Screen", "0");
    SetOptionString("Window", "w", std::to_string(kW).c_str());
    SetOptionString("Window", "h", std::to_string(kH).c_str());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
  }
  void TearDown() override {
    delete videoSource.get();
    videoSource.set(nullptr);
    // Without the renderer, movies fall back to frames in memory.
    EXPECT_NE(&TheMovieDrawTarget(), static_cast<MovieDrawTarget*>(&TheMovieDrawAdapter()));
#ifdef VORTAN_D3D9_LAYER
    SetEffectTextSource(nullptr);
#endif
    ResetProcessContext();
  }
  CVideo* Open() {
    CVideo* video = CreateVideoObject();
    if (!video->CreateMainWindow()) return nullptr;
    video->Initialize();
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    video->ApplyViewport();
    return video;
  }
  // The window's pixels; a read-back ends the frame's drawing, so one read
  // serves every look at it.
  struct Frame {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(kW * kH * 4);
    Frame() { DrawReadPixels(0, 0, kW, kH, rgba.data()); }
    // RGB at (x, y), top-left origin.
    std::vector<int> operator()(int x, int y) const {
      const uint8_t* p = &rgba[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
      return {p[0], p[1], p[2]};
    }
  };

  ScopedHome home;
  // The video object made becomes the process's, as the framework object
  // keeps its own.
  ScopedProcessVideo videoSource;
};

TEST_F(MovieAdapter, EachFrameReachesTheWindowInEveryTexturePath) {
  struct Case {
    const char* shaders;  // "Graphics" "Shaders": 1 decodes YUV on the device, 0 uploads RGB
    bool grey;
    std::vector<std::vector<int>> want;
  };
  const Case cases[] = {
      {"1", false, {{255, 0, 0}, {0, 255, 0}, {32, 64, 96}}},
      {"0", false, {{255, 0, 0}, {0, 255, 0}, {32, 64, 96}}},
      // Grey frames: equal channels, the red one darker than the green one.
      {"1", true, {{76, 76, 76}, {150, 150, 150}, {59, 59, 59}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("shaders ") + c.shaders + (c.grey ? " grey" : ""));
    SetOptionString("Graphics", "Shaders", c.shaders);
    CVideo* video = Open();
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(&TheMovieDrawTarget(), static_cast<MovieDrawTarget*>(&TheMovieDrawAdapter()));
    EXPECT_EQ(TheMovieDrawTarget().SupportsNPOTTextures(), c.shaders[0] == '1');
    EXPECT_TRUE(TheMovieDrawTarget().WantsBlueFirst());

    TempDir dir;
    Movie m(WriteMovie(dir, "a.webm", "--size 32x32 --color FF0000FF:1 --color 00FF00FF:1 --color 204060FF:1"));
    ASSERT_NE(m.movie, nullptr);
    ASSERT_TRUE(m.movie->Parse(m.movie->m_data));
    m.movie->SetGreyscale(c.grey);
    m.movie->SetRect(8, 8, 56, 56);
    for (size_t i = 0; i < c.want.size(); ++i) {
      ASSERT_TRUE(m.movie->UpdateFrame());
      video->BeginFrame();
      const uint32_t before = TheDrawRecorder().State();
      m.movie->Draw();
      // The movie's blending, texture and program do not leak into what follows.
      EXPECT_EQ(TheDrawRecorder().State(), before);
      const Frame px;
      for (auto [x, y] : {std::pair{32, 32}, std::pair{9, 9}, std::pair{54, 54}, std::pair{12, 50}})
        EXPECT_TRUE(ColorNear(px(x, y), c.want[i], 10)) << "frame " << i << " at " << x << "," << y;
      // Outside its rectangle the frame stays cleared.
      for (auto [x, y] : {std::pair{6, 32}, std::pair{32, 57}})
        EXPECT_TRUE(ColorNear(px(x, y), {0, 0, 0}, 0)) << "frame " << i << " at " << x << "," << y;
      video->FinishFrame();
    }
    delete video;
    videoSource.set(nullptr);
  }
}

// A movie's alpha channel blends it over what was drawn before on every draw
// path: the fixed-function combiner over RGBA frames, the GLSL programs over
// YUV frames, and the Direct3D effects over YUV frames whose alpha texture is
// one byte a texel. An alpha image of two halves, opaque over clear, shows
// where each path samples it: the alpha image is the Y plane's size while the
// YUV frame texture is half as tall again.
TEST_F(MovieAdapter, AlphaChannelBlendsOverWhatWasDrawnFirst) {
  struct Case {
    const char* path;
    const char* backend;  // "Graphics" "Backend"
    const char* shaders;  // "Graphics" "Shaders"; Direct3D always has effects
  };
  const Case cases[] = {
      {"OpenGL fixed function", "0", "0"},
      {"OpenGL programs", "0", "1"},
#ifdef VORTAN_D3D9_LAYER
      {"Direct3D effects", "1", "1"},
#endif
  };
  TempDir install;
  ASSERT_EQ(RunFixtureGen({"shaders", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"effects", install.str()}), 0);
  SetShaderFolder(install / "override");
#ifdef VORTAN_D3D9_LAYER
  SetEffectTextSource(ShaderTextFromFolder);
#endif
  TempDir dir;
  const Bytes bytes =
      WriteMovie(dir, "a.webm", "--size 32x32 --alpha --color FFFF00FF:1 --color FFFF0000:1 --color FFFF0080:1");
  const std::vector<int> yellow = {255, 255, 0}, background = {0, 0, 128};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SetOptionString("Graphics", "Backend", c.backend);
    SetOptionString("Graphics", "Shaders", c.shaders);
    CVideo* video = Open();
    ASSERT_NE(video, nullptr);
    Movie m(bytes);
    ASSERT_NE(m.movie, nullptr);
    ASSERT_TRUE(m.movie->Parse(m.movie->m_data));
    m.movie->SetRect(0, 0, kW, kH);
    const auto drawn = [&] {
      video->BeginFrame();
      DrawFillRect(CRect(0, 0, kW, kH), CRect(0, 0, kW, kH), 0xFF800000);
      m.movie->Draw();
    };
    // Opaque, clear and half-transparent frames.
    const std::vector<std::vector<int>> want = {yellow, background, {128, 128, 64}};
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_TRUE(m.movie->UpdateFrame());
      drawn();
      EXPECT_TRUE(ColorNear(Frame()(32, 32), want[i], 10)) << "frame " << i;
      video->FinishFrame();
    }
    // The top 16 of the alpha image's 32 rows opaque, the rest clear; the
    // frame's texture rows 1 to 31 fill the window's 64.
    std::vector<uint8_t> halves(32 * 32, 0);
    std::fill(halves.begin(), halves.begin() + 32 * 16, uint8_t(255));
    TheMovieDrawAdapter().BindTexture(m.movie->GetTextureSlot());
    TheMovieDrawAdapter().TexSubImage2D(0, 0, 32, 32, halves.data(), true);
    drawn();
    const Frame px;
    for (auto [y, opaque] : {std::pair{8, true}, std::pair{24, true}, std::pair{42, false}, std::pair{58, false}})
      EXPECT_TRUE(ColorNear(px(32, y), opaque ? yellow : background, 10)) << "row " << y;
    video->FinishFrame();
    delete video;
    videoSource.set(nullptr);
  }
}

}  // namespace
}  // namespace vortan::testing
