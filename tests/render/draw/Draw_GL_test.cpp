// OpenGL back end on a real window under Xvfb: fills, texels, outlines and tones on the pixels, in every path.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"
#include "support/CoreLuaState.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr int kW = 640, kH = 480;

// R | G << 8 | B << 16 of a read-back pixel, top row first.
uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

// The texts the installation ships, found from this file when the source
// folder is not in the environment.
std::string ShaderDir() {
  const char* src = std::getenv("VORTAN_SOURCE_DIR");
  if (src) return std::string(src) + "/data/shaders";
  return (std::filesystem::path(__FILE__).parent_path() / "../../../data/shaders").lexically_normal().string();
}

class DrawGL : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    OpenCoreLuaState();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    SetShaderFolder(ShaderDir());
    SetShaderTextSource(ShaderTextFromFolder);
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
  }
  void TearDown() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SetShaderTextSource(nullptr);
    ResetProcessContext();
  }
  // A window, its context and the draw interface on it, 1:1 virtual.
  bool Open() {
    window = SDL_CreateWindow("draw", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context || !drawapi::Init(window)) return false;
    drawapi::SetScreenSize(kW, kH, false);
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
    return true;
  }
  GLBackend& Backend() { return *static_cast<GLBackend*>(TheDrawRecorder().Backend()); }
  // Window pixels, top row first, as 0xAABBGGRR words.
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> bottomUp(kW * kH), out(kW * kH);
    drawapi::ReadPixels(0, 0, kW, kH, bottomUp.data());
    for (int y = 0; y < kH; ++y) std::copy_n(&bottomUp[size_t(kH - 1 - y) * kW], kW, &out[size_t(y) * kW]);
    return out;
  }

  // A fill, a 4 x 4 texture shown 8 times larger with nearest filtering, and
  // an outline, on a cleared frame.
  std::vector<uint32_t> Scene() {
    drawapi::BeginFrame();
    DrawFillRect(CRect(100, 100, 200, 200), CRect(0, 0, kW, kH), 0xFF2040E0);
    int32_t slot = DrawCreateTexture(kDrawNearest, false, 0, false);
    DrawBindTexture(slot);
    uint32_t texels[16];
    for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | 0x40;
    DrawTexImage2D(4, 4, texels, false);
    DrawSetColor(0xFFFFFFFF);
    DrawDisable(kDrawBlend);
    DrawBindTexture(slot);
    DrawTexturedQuad(CRect(300, 100, 332, 132), CRect(0, 0, 4, 4));
    DrawRectOutline(CRect(400, 100, 450, 150), CRect(), 0x00FFFFFF);
    return Read();
  }

  void Close() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
  }

  // Over a grey ground: an RGBA slot and a luminance slot whose alpha comes
  // from their alpha textures, then a plain slot with alpha of its own drawn
  // after them. Each texture is 2 x 1 texels shown as 16 x 16 squares.
  std::vector<uint32_t> AlphaScene() {
    drawapi::BeginFrame();
    DrawFillRect(CRect(0, 0, 200, 40), CRect(0, 0, kW, kH), 0xFF808080);
    auto quad = [](int32_t slot, int32_t x) {
      DrawSetColor(0xFFFFFFFF);
      DrawEnable(kDrawBlend);
      DrawBlendFunc(6, 7);
      DrawBindTexture(slot);
      DrawTexturedQuad(CRect(x, 10, x + 32, 26), CRect(0, 0, 2, 1));
    };
    // Opaque colours whose alpha texture says 0x40 and 0xC0 (an RGBA alpha
    // image carries the value in every byte, as the movie adapter writes it).
    const int32_t rgba = DrawCreateTexture(kDrawNearest, false, 0, true);
    DrawBindTexture(rgba);
    const uint32_t colours[2] = {0xFF00FF00, 0xFFFF0000}, alphas[2] = {0x40404040, 0xC0C0C0C0};
    DrawTexImage2D(2, 1, colours, false);
    DrawTexImage2D(2, 1, alphas, true);
    quad(rgba, 10);
    // Luminance 0xFF and 0x20 with one alpha byte a texel.
    const int32_t lum = DrawCreateTexture(kDrawNearest, true, 0, true);
    DrawBindTexture(lum);
    const uint8_t lumTexels[4] = {0xFF, 0x20, 0, 0}, lumAlpha[4] = {0x80, 0xFF, 0, 0};
    DrawTexImage2D(2, 1, lumTexels, false);
    DrawTexImage2D(2, 1, lumAlpha, true);
    quad(lum, 60);
    // Its own alpha 0x80 and 0xFF, nothing of the alpha textures before it.
    const int32_t plain = DrawCreateTexture(kDrawNearest, false, 0, false);
    DrawBindTexture(plain);
    const uint32_t own[2] = {0x800000FF, 0xFF00FFFF};
    DrawTexImage2D(2, 1, own, false);
    quad(plain, 110);
    return Read();
  }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

void ExpectScene(const std::vector<uint32_t>& px) {
  // The fill: exact inside, absent one pixel outside. Read-back bytes are
  // R, G, B: the colour word's red is its low byte.
  for (int y = 100; y < 200; y += 33) {
    EXPECT_EQ(At(px, 100, y), 0x2040E0u);
    EXPECT_EQ(At(px, 199, y), 0x2040E0u);
    EXPECT_EQ(At(px, 99, y), 0u);
    EXPECT_EQ(At(px, 200, y), 0u);
  }
  EXPECT_EQ(At(px, 150, 99), 0u);
  EXPECT_EQ(At(px, 150, 200), 0u);
  // Each texel covers 8 x 8 pixels; texel i is BGRA (0x40, 255 - 16i, 16i).
  for (int i = 0; i < 16; ++i) {
    const int x = 300 + (i % 4) * 8 + 4, y = 100 + (i / 4) * 8 + 4;
    const uint32_t want = uint32_t(i * 16) | uint32_t(255 - i * 16) << 8 | 0x40u << 16;
    EXPECT_EQ(At(px, x, y), want) << "texel " << i;
  }
  // The outline is one pixel wide on each side.
  for (int x : {400, 449}) EXPECT_EQ(At(px, x, 125), 0xFFFFFFu) << x;
  for (int x : {399, 401, 448, 450}) EXPECT_EQ(At(px, x, 125), 0u) << x;
  for (int y : {100, 149}) EXPECT_EQ(At(px, 425, y), 0xFFFFFFu) << y;
  for (int y : {99, 101, 148, 150}) EXPECT_EQ(At(px, 425, y), 0u) << y;
}

TEST_F(DrawGL, SceneIsExactWithShaders) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Backend().UseShaders());
  ExpectScene(Scene());
  // Reading pixels leaves the frame cleared.
  std::vector<uint32_t> after = Read();
  EXPECT_EQ(At(after, 150, 150), 0u);
}

TEST_F(DrawGL, SceneIsTheSameWithoutShaders) {
  SetOptionString("Graphics", "Shaders", "0");
  ASSERT_TRUE(Open());
  ASSERT_FALSE(Backend().UseShaders());
  EXPECT_FALSE(DrawSupportsNPOTTextures());
  ExpectScene(Scene());
}

// Writes the scene's pixels where the parent test asks; skipped otherwise.
TEST_F(DrawGL, SceneToFile) {
  const char* out = std::getenv("VORTAN_DRAW_SCENE_OUT");
  if (!out) GTEST_SKIP() << "run by the tests that start a driver of another version";
  ASSERT_TRUE(Open());
  std::vector<uint32_t> px = Scene();
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size() * 4));
  std::ofstream(std::string(out) + ".facts") << Backend().MajorVersion() << "." << Backend().MinorVersion() << " "
                                             << Backend().UseShaders() << " " << std::hex << Backend().UploadType();
}

TEST_F(DrawGL, SceneIsTheSameOnOpenGL11) {
  ASSERT_TRUE(Open());
  std::vector<uint32_t> mine = Scene();
  TempDir dir;
  const std::string out = (dir.path() / "scene.bin").string();
  const std::string cmd = "MESA_GL_VERSION_OVERRIDE=1.1 VORTAN_DRAW_SCENE_OUT='" + out +
                          "' '" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_filter=DrawGL.SceneToFile >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<uint32_t> old(mine.size());
  in.read(reinterpret_cast<char*>(old.data()), std::streamsize(old.size() * 4));
  ASSERT_TRUE(in);
  std::string facts;
  std::getline(std::ifstream(out + ".facts"), facts);
  // OpenGL 1.1: bytes uploaded as GL_UNSIGNED_BYTE (programs only where the
  // driver still names the shader-objects extension).
  EXPECT_EQ(facts.substr(0, 4), "1.1 ");
  EXPECT_EQ(facts.substr(facts.size() - 5), " 1401");
  size_t differ = 0;
  for (size_t i = 0; i < mine.size(); ++i) differ += (mine[i] & 0xFFFFFF) != (old[i] & 0xFFFFFF);
  EXPECT_EQ(differ, 0u);
  ExpectScene(old);
}

// Below OpenGL 2 the programs also need the driver to name the shader-objects
// extension; from 2 on the entry points alone decide. From 1.2 on pixels go up
// as packed words. Each driver runs in a child process, as the override is
// read when the context is made.
TEST_F(DrawGL, ShaderObjectsExtensionMattersOnlyBelowVersionTwo) {
  struct Row {
    const char* env;
    const char* facts;  // version and shader flag
  } rows[] = {
      {"MESA_GL_VERSION_OVERRIDE=1.5", "1.5 1"},
      {"MESA_GL_VERSION_OVERRIDE=1.5 MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects", "1.5 0"},
      {"MESA_GL_VERSION_OVERRIDE=2.1 MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects", "2.1 1"},
      {"MESA_GL_VERSION_OVERRIDE=1.2", "1.2 1"},
  };
  TempDir dir;
  const std::string out = (dir.path() / "scene.bin").string();
  for (const Row& row : rows) {
    std::filesystem::remove(out + ".facts");
    const std::string cmd = std::string(row.env) + " VORTAN_DRAW_SCENE_OUT='" + out + "' '" +
                            std::filesystem::read_symlink("/proc/self/exe").string() +
                            "' --gtest_filter=DrawGL.SceneToFile >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << row.env;
    std::string facts;
    std::getline(std::ifstream(out + ".facts"), facts);
    EXPECT_EQ(facts.substr(0, 5), row.facts) << row.env;
    ASSERT_GE(facts.size(), 5u) << row.env;
    EXPECT_EQ(facts.substr(facts.size() - 5), " 8367") << row.env;
  }
}

// Programs take a slot's alpha from its alpha texture as the fixed-function
// combiner does, and a slot without one after it keeps its own alpha.
TEST_F(DrawGL, AlphaTexturesAreTheSameWithAndWithoutShaders) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Backend().UseShaders());
  const std::vector<uint32_t> shaded = AlphaScene();
  Close();
  SetOptionString("Graphics", "Shaders", "0");
  ASSERT_TRUE(Open());
  ASSERT_FALSE(Backend().UseShaders());
  const std::vector<uint32_t> fixed = AlphaScene();
  // c over grey 0x80 with alpha a, per channel.
  auto over = [](uint32_t c, uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t v = (c >> shift & 0xFF) * a + 0x80 * (255 - a);
      out |= (v + 127) / 255 << shift;
    }
    return out;
  };
  struct Probe {
    int x;
    uint32_t want;  // R | G << 8 | B << 16
  } probes[] = {
      {18, over(0x00FF00, 0x40)},   // green
      {34, over(0x0000FF, 0xC0)},   // red
      {68, over(0xFFFFFF, 0x80)},   // luminance 0xFF
      {84, over(0x202020, 0xFF)},   // luminance 0x20, opaque
      {118, over(0xFF0000, 0x80)},  // blue with the plain slot's own alpha
      {134, over(0xFFFF00, 0xFF)},  // cyan
  };
  for (const Probe& p : probes) {
    for (const auto* px : {&shaded, &fixed}) {
      const uint32_t got = At(*px, p.x, 18);
      for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_NEAR(int(got >> shift & 0xFF), int(p.want >> shift & 0xFF), 1)
            << (px == &shaded ? "shaders" : "fixed function") << " at x " << p.x << std::hex << " got " << got
            << " want " << p.want;
      }
    }
  }
  size_t differ = 0;
  for (size_t i = 0; i < shaded.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8)
      differ += std::abs(int(shaded[i] >> shift & 0xFF) - int(fixed[i] >> shift & 0xFF)) > 1;
  }
  EXPECT_EQ(differ, 0u);
}

TEST_F(DrawGL, GreyToneGivesEqualChannelsAndSepiaDoesNot) {
  ASSERT_TRUE(Open());
  drawapi::BeginFrame();
  DrawSetProgram(1);
  DrawFillRect(CRect(10, 10, 20, 20), CRect(0, 0, kW, kH), 0xFF20C0F0);
  DrawSetProgram(2);
  DrawFillRect(CRect(30, 10, 40, 20), CRect(0, 0, kW, kH), 0xFF20C0F0);
  DrawSetProgram(0);
  DrawFillRect(CRect(50, 10, 60, 20), CRect(0, 0, kW, kH), 0xFF20C0F0);
  std::vector<uint32_t> px = Read();
  const uint32_t grey = At(px, 15, 15);
  const uint8_t r = grey & 0xFF, g = (grey >> 8) & 0xFF, b = (grey >> 16) & 0xFF;
  EXPECT_EQ(r, g);
  EXPECT_EQ(g, b);
  EXPECT_GT(r, 0);
  const uint32_t sepia = At(px, 35, 15);
  EXPECT_GT(sepia & 0xFF, (sepia >> 16) & 0xFF);  // red above blue
  EXPECT_EQ(At(px, 55, 15), 0x20C0F0u);
}

TEST_F(DrawGL, ClearBatchInTheMiddleClearsWhatCameBefore) {
  ASSERT_TRUE(Open());
  drawapi::BeginFrame();
  DrawFillRect(CRect(10, 10, 20, 20), CRect(0, 0, kW, kH), 0xFFFFFFFF);
  drawapi::BeginFrame();
  DrawFillRect(CRect(30, 10, 40, 20), CRect(0, 0, kW, kH), 0xFFFFFFFF);
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(At(px, 15, 15), 0u);
  EXPECT_EQ(At(px, 35, 15), 0xFFFFFFu);
}

TEST_F(DrawGL, StreamingBlockAndNonPowerOfTwoImageWithoutShaders) {
  SetOptionString("Graphics", "Shaders", "0");
  ASSERT_TRUE(Open());
  drawapi::BeginFrame();
  // A 3 x 2 streaming block drawn 4 times larger.
  uint8_t* block = DrawAllocStreamingBlock(3, 2, kDrawNearest);
  ASSERT_NE(block, nullptr);
  const int pitch = DrawGetStreamingPitch() / 4;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) reinterpret_cast<uint32_t*>(block)[y * pitch + x] = 0xFF000000u | uint32_t(x * 80 + y);
  DrawSetColor(0xFFFFFFFF);
  DrawTexturedQuad(CRect(10, 10, 22, 18), CRect(0, 0, 3, 2));
  // A 5 x 3 image becomes an 8 x 4 texture; its texels keep their places.
  int32_t slot = DrawCreateTexture(kDrawNearest, false, 0, false);
  DrawBindTexture(slot);
  std::vector<uint32_t> img(15);
  for (int i = 0; i < 15; ++i) img[size_t(i)] = 0xFF000000u | uint32_t(i * 10) << 8;
  DrawTexImage2D(5, 3, img.data(), false);
  EXPECT_EQ(TheDrawRecorder().Slot(slot).width, 8);
  DrawBindTexture(slot);
  DrawTexturedQuad(CRect(100, 10, 120, 22), CRect(0, 0, 5, 3));
  std::vector<uint32_t> px = Read();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(px, 10 + x * 4 + 2, 10 + y * 4 + 2), uint32_t(x * 80 + y) << 16);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(At(px, 100 + (i % 5) * 4 + 2, 10 + (i / 5) * 4 + 2), uint32_t(i * 10) << 8) << i;
}

// Luminance rows of 3 bytes are tight: the second row starts at byte 3.
TEST_F(DrawGL, LuminanceImageWithOddRows) {
  ASSERT_TRUE(Open());
  drawapi::BeginFrame();
  int32_t slot = DrawCreateTexture(kDrawNearest, true, 0, false);
  DrawBindTexture(slot);
  const uint8_t lum[6] = {10, 20, 30, 40, 50, 60};
  DrawTexImage2D(3, 2, lum, false);
  DrawSetColor(0xFFFFFFFF);
  DrawBindTexture(slot);
  DrawTexturedQuad(CRect(10, 10, 22, 18), CRect(0, 0, 3, 2));
  std::vector<uint32_t> px = Read();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(At(px, 10 + (i % 3) * 4 + 2, 10 + (i / 3) * 4 + 2), uint32_t(lum[i]) * 0x010101u) << i;
  }
}

TEST_F(DrawGL, MissingProgramExitsWithTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto noSeam = [](const char* name, std::string& text) {
    return std::string(name) != "fpSEAM" && ShaderTextFromFolder(name, text);
  };
  SetShaderTextSource(noSeam);
  EXPECT_EXIT(Open(), ::testing::ExitedWithCode(1), "Could not compile OpenGL shaders");
}

TEST_F(DrawGL, ProgramThatDoesNotCompileExitsToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto broken = [](const char* name, std::string& text) {
    if (std::string(name) == "fpFONT") {
      text = "void main() { gl_FragColor = undefinedThing; }\n";
      return true;
    }
    return ShaderTextFromFolder(name, text);
  };
  SetShaderTextSource(broken);
  EXPECT_EXIT(Open(), ::testing::ExitedWithCode(1), "fpFONT.glsl does not compile");
}

// Without a source of the test's own, the texts come from the resources or
// the installation's override folder that the fixture generator writes.
TEST_F(DrawGL, DefaultSourceReadsTheGeneratedInstallation) {
  TempDir install;
  ASSERT_EQ(RunFixtureGen({"shaders", install.str()}), 0);
  SetShaderTextSource(nullptr);
  SetShaderFolder(install / "override");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Backend().UseShaders());
  std::string text;
  EXPECT_FALSE(ShaderTextFromFolder("../override/vpDraw", text));
  SetShaderFolder("override");
}

TEST_F(DrawGL, StartUpWritesTheOptions) {
  ASSERT_TRUE(Open());
  char buf[256];
  GetOptionString("Graphics", "version", "", buf, sizeof buf);
  EXPECT_EQ(std::string(buf).rfind("OpenGL version ", 0), 0u);
  EXPECT_NE(std::string(buf).find(" - build XXXX"), std::string::npos);
  EXPECT_EQ(Backend().UploadType(), GLenum(GL_UNSIGNED_INT_8_8_8_8_REV));
  EXPECT_EQ(Backend().UploadFormat(), GLenum(GL_BGRA));
  EXPECT_EQ(Backend().ProgramSlot(2).program, 0u);
  EXPECT_NE(Backend().ProgramSlot(8).program, 0u);
}

}  // namespace
}  // namespace vortan::testing
