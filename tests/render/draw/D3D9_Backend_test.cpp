// Direct3D 9 back end under Xvfb: the same pixels as OpenGL, primitive counts, sampler caching, lost devices, start-up.
#include <gtest/gtest.h>

// Built only with the device layer (VORTAN_D3D9_LAYER).
#ifdef VORTAN_D3D9_LAYER

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "render/d3d9/D3D9Loader.h"
#include "render/d3d9/D3D9Testing.h"
#include "render/draw/D3D9Backend.h"
#include "render/draw/Dxt.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"
#include "support/CoreLuaState.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr int kW = 320, kH = 240;

// R | G << 8 | B << 16 of a read-back pixel, top row first.
uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)] & 0xFFFFFF; }

class D3D9Draw : public ::testing::Test {
 public:
  // One installation with both sets of texts serves every test.
  static void SetUpTestSuite() {
    s_install = new TempDir();
    ASSERT_EQ(RunFixtureGen({"effects", s_install->str()}), 0);
    ASSERT_EQ(RunFixtureGen({"shaders", s_install->str()}), 0);
  }
  static void TearDownTestSuite() {
    delete s_install;
    s_install = nullptr;
  }

  void SetUp() override {
    ResetProcessContext();
    OpenCoreLuaState();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    SetShaderFolder(*s_install / "override");
    SetShaderTextSource(ShaderTextFromFolder);
    SetEffectTextSource(ShaderTextFromFolder);
    g_nVirtualWidth = kW;
    g_nVirtualHeight = kH;
    d3d9::ResetFaults();
    d3d9::ResetPresentLibraries();
    d3d9::SetCallLogging(true);
    d3d9::ClearCallLog();
  }
  void TearDown() override {
    TheDrawRecorder().SetBackend(nullptr);
    backend.reset();
    gl.reset();
    if (context) SDL_GL_DeleteContext(context);
    for (SDL_Window* w : windows) SDL_DestroyWindow(w);
    SetShaderTextSource(nullptr);
    SetEffectTextSource(nullptr);
    SetShaderFolder("override");
    d3d9::SetCallLogging(false);
    d3d9::ResetFaults();
    d3d9::ResetPresentLibraries();
    ResetProcessContext();
  }

  // A window without the OpenGL flag and the recorder on a new Direct3D back end.
  bool Open() {
    SDL_Window* w = SDL_CreateWindow("d3d", 0, 0, kW, kH, 0);
    if (!w) return false;
    windows.push_back(w);
    window = w;
    backend = std::make_unique<D3D9Backend>();
    TheDrawRecorder().SetBackend(backend.get());
    if (!TheDrawRecorder().Init(w)) return false;
    TheDrawRecorder().SetScreenSize(kW, kH, false);
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
    return true;
  }
  // The same on OpenGL, for comparisons.
  bool OpenGL() {
    SDL_Window* w = SDL_CreateWindow("gl", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    if (!w) return false;
    windows.push_back(w);
    context = SDL_GL_CreateContext(w);
    gl = std::make_unique<GLBackend>();
    TheDrawRecorder().SetBackend(gl.get());
    if (!context || !TheDrawRecorder().Init(w)) return false;
    TheDrawRecorder().SetScreenSize(kW, kH, false);
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
    return true;
  }
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> bottomUp(kW * kH), out(kW * kH);
    TheDrawRecorder().ReadPixels(0, 0, kW, kH, bottomUp.data());
    for (int y = 0; y < kH; ++y) std::copy_n(&bottomUp[size_t(kH - 1 - y) * kW], kW, &out[size_t(y) * kW]);
    return out;
  }
  int32_t Texture(int32_t filter, int w, int h, const std::vector<uint32_t>& texels) {
    int32_t slot = DrawCreateTexture(filter, false, 0, false);
    DrawBindTexture(slot);
    DrawTexImage2D(w, h, texels.data(), false);
    return slot;
  }

  // Fills exact and blended, a nearest and a linear texture, an outline and
  // the grey tone: each path of the flush that both back ends share.
  std::vector<uint32_t> Scene() {
    TheDrawRecorder().BeginFrame();
    const CRect all(0, 0, kW, kH);
    DrawFillRect(CRect(10, 10, 60, 60), all, 0xFF2040E0);
    DrawEnable(kDrawBlend);
    DrawBlendFunc(6, 7);
    DrawFillRect(CRect(40, 40, 90, 90), all, 0x8010F020);
    DrawDisable(kDrawBlend);
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i) texels[size_t(i)] = 0xFF000000u | uint32_t(i * 16) << 16 | uint32_t(255 - i * 16) << 8 | 0x40;
    const int32_t nearest = Texture(kDrawNearest, 4, 4, texels);
    const int32_t linear = Texture(kDrawLinear, 4, 4, texels);
    DrawSetColor(0xFFFFFFFF);
    DrawBindTexture(nearest);
    DrawTexturedQuad(CRect(100, 10, 132, 42), CRect(0, 0, 4, 4));
    DrawBindTexture(linear);
    DrawTexturedQuad(CRect(140, 10, 172, 42), CRect(0, 0, 4, 4));
    DrawRectOutline(CRect(180, 10, 230, 60), CRect(), 0x00FFFFFF);
    DrawSetProgram(1);
    DrawFillRect(CRect(240, 10, 260, 30), all, 0xFF20C0F0);
    DrawSetProgram(0);
    return Read();
  }

  // The scene on OpenGL, then on this back end; the largest channel difference.
  int CompareWithOpenGL(std::vector<uint32_t> (D3D9Draw::*scene)(), std::vector<uint32_t>& mine,
                        std::vector<uint32_t>& theirs) {
    if (!OpenGL()) return 256;
    theirs = (this->*scene)();
    TheDrawRecorder().SetBackend(nullptr);
    if (!Open()) return 256;
    mine = (this->*scene)();
    int worst = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(int((mine[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF)));
      }
    }
    return worst;
  }

  // A movie frame's three planes in one luminance texture, through both movie programs.
  std::vector<uint32_t> MovieScene() {
    TheDrawRecorder().BeginFrame();
    const int32_t slot = DrawCreateTexture(kDrawNearest, true, 0, false);
    DrawBindTexture(slot);
    uint8_t planes[4 * 6];
    for (int i = 0; i < 16; ++i) planes[i] = uint8_t(16 + i * 13);          // Y, 4 x 4
    for (int i = 16; i < 24; ++i) planes[i] = uint8_t(60 + (i - 16) * 20);  // U | V, 2 x 2 each
    DrawTexImage2D(4, 6, planes, false);
    DrawSetColor(0xFFFFFFFF);
    for (int program : {3, 4}) {
      DrawSetProgram(program);
      DrawBindTexture(slot);
      DrawTexturedQuad(CRect(10 + (program - 3) * 40, 10, 42 + (program - 3) * 40, 42), CRect(0, 0, 4, 4));
    }
    DrawSetProgram(0);
    return Read();
  }

  static TempDir* s_install;
  std::vector<SDL_Window*> windows;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<D3D9Backend> backend;
  std::unique_ptr<GLBackend> gl;
};
TempDir* D3D9Draw::s_install = nullptr;

TEST_F(D3D9Draw, SceneMatchesOpenGL) {
  std::vector<uint32_t> mine, theirs;
  EXPECT_LE(CompareWithOpenGL(&D3D9Draw::Scene, mine, theirs), 1);
  // Fills and nearest texels are exact, not merely close.
  for (auto [x, y] : {std::pair{20, 20}, {115, 20}, {180, 30}, {250, 20}, {70, 70}}) {
    EXPECT_EQ(At(mine, x, y), At(theirs, x, y)) << x << "," << y;
  }
  EXPECT_EQ(At(mine, 20, 20), 0x2040E0u);
  EXPECT_EQ(At(mine, 9, 20), 0u);
  const uint32_t grey = At(mine, 250, 20);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
}

TEST_F(D3D9Draw, MovieProgramsMatchOpenGL) {
  std::vector<uint32_t> mine, theirs;
  EXPECT_LE(CompareWithOpenGL(&D3D9Draw::MovieScene, mine, theirs), 1);
  EXPECT_NE(At(mine, 20, 20), 0u);
  const uint32_t grey = At(mine, 60, 20);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
}

// Viewport and scissor both count rows from the bottom, as on OpenGL.
TEST_F(D3D9Draw, ViewportAndScissorCountRowsFromTheBottom) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  // Viewports act when the device draws, at the flush: one per flush here.
  DrawViewport(0, 0, kW, kH / 2);
  DrawFillRect(CRect(0, 0, kW, kH), CRect(0, 0, kW, kH), 0xFF0000FF);
  TheDrawRecorder().Flush();
  DrawViewport(0, 0, kW, kH);
  DrawScissor(0, 0, 10, 10);
  DrawEnable(kDrawScissorTest);
  DrawFillRect(CRect(0, 0, kW, kH), CRect(0, 0, kW, kH), 0xFF00FF00);
  DrawDisable(kDrawScissorTest);
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(At(px, 100, kH / 4), 0u);
  EXPECT_EQ(At(px, 100, kH * 3 / 4), 0x0000FFu);
  EXPECT_EQ(At(px, 5, kH - 5), 0x00FF00u);
  EXPECT_EQ(At(px, 15, kH - 5), 0x0000FFu);
  EXPECT_EQ(At(px, 5, 5), 0u);
}

// Primitive counts from vertex counts, and the pixels of a strip's third triangle.
TEST_F(D3D9Draw, PrimitiveCountsFollowThePrimitive) {
  ASSERT_TRUE(Open());
  struct Case {
    int32_t primitive, vertices;
    const char* call;
  };
  for (const Case& c : {Case{kDrawTriangleStrip, 5, "DrawPrimitive 5 0 3"}, Case{kDrawLines, 7, "DrawPrimitive 2 0 3"},
                        Case{kDrawTriangles, 7, "DrawPrimitive 4 0 2"}, Case{kDrawPoints, 3, "DrawPrimitive 1 0 3"}}) {
    TheDrawRecorder().BeginFrame();
    d3d9::ClearCallLog();
    DrawDisable(kDrawTexture2D);
    DrawSetColor(0xFFFFFFFF);
    DrawBegin(c.primitive);
    const int xs[7] = {10, 10, 30, 30, 50, 50, 70}, ys[7] = {10, 30, 10, 30, 10, 30, 10};
    for (int i = 0; i < c.vertices; ++i) DrawVertex(xs[i], ys[i]);
    DrawEnd();
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(d3d9::CountCalls("DrawPrimitive "), 1) << c.call;
    EXPECT_EQ(d3d9::CountCalls(c.call), 1) << c.call;
    if (c.primitive == kDrawTriangleStrip) {
      EXPECT_EQ(At(px, 36, 12), 0xFFFFFFu);  // inside (30,10) (30,30) (50,10)
      EXPECT_EQ(At(px, 46, 27), 0u);         // a fourth triangle would cover this
    }
  }
}

TEST_F(D3D9Draw, SamplerStatesAreSentOnlyWhenTheyChange) {
  ASSERT_TRUE(Open());
  const std::vector<uint32_t> texels(4, 0xFFFFFFFF);
  const int32_t a = Texture(kDrawNearest, 2, 2, texels);
  const int32_t b = Texture(kDrawLinear, 2, 2, texels);
  const int32_t c = Texture(kDrawNearest, 2, 2, texels);
  TheDrawRecorder().BeginFrame();
  d3d9::ClearCallLog();
  for (int32_t slot : {a, b, c, a}) {
    DrawBindTexture(slot);
    DrawTexturedQuad(CRect(0, 0, 8, 8), CRect(0, 0, 2, 2));
  }
  Read();
  // Clamped point sampling first, then only the filters change, twice.
  const std::vector<std::string> want = {"SetSamplerState 0 1 3", "SetSamplerState 0 2 3", "SetSamplerState 0 5 1",
                                         "SetSamplerState 0 6 1", "SetSamplerState 0 5 2", "SetSamplerState 0 6 2",
                                         "SetSamplerState 0 5 1", "SetSamplerState 0 6 1"};
  std::vector<std::string> got;
  for (const std::string& line : d3d9::CallLog()) {
    if (line.rfind("SetSamplerState", 0) == 0) got.push_back(line);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(d3d9::CountCalls("DrawPrimitive "), 4);
}

// One white triangle over (10,10), (60,10), (10,60), in the same state each
// time, swapped; answers the pixel at (15,15) of a back buffer `h` high.
uint32_t WhiteTriangle(int h) {
  TheDrawRecorder().BeginFrame();
  DrawDisable(kDrawTexture2D);
  DrawSetColor(0xFFFFFFFF);
  DrawBegin(kDrawTriangles);
  DrawVertex(10, 10);
  DrawVertex(60, 10);
  DrawVertex(10, 60);
  DrawEnd();
  uint8_t px[4] = {};
  TheDrawRecorder().ReadPixels(15, h - 16, 1, 1, px);
  TheDrawRecorder().SwapBuffers();
  return uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
}

// A reset forgets every state the device held; the next batch must send
// them all again even when it has the same state as the one before.
TEST_F(D3D9Draw, LostDeviceIsResetAndEffectsReloaded) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(WhiteTriangle(kH), 0xFFFFFFu);
  TheDrawRecorder().BeginFrame();
  d3d9::Faults().loseDeviceAtNextPresent = true;
  d3d9::ClearCallLog();
  TheDrawRecorder().SwapBuffers();
  EXPECT_EQ(d3d9::CountCalls("Reset 320 240"), 1);
  EXPECT_EQ(d3d9::CountCalls("D3DXCreateEffect"), D3D9Backend::kEffectCount);
  EXPECT_FALSE(backend->ResetPending());
  EXPECT_TRUE(DrawIsDeviceReady());
  EXPECT_NE(backend->Effect(0).effect, nullptr);
  EXPECT_EQ(WhiteTriangle(kH), 0xFFFFFFu);

  // A reset that fails is logged; the device stays lost until the next
  // present resets it again.
  d3d9::Faults().failReset = true;
  d3d9::Faults().loseDeviceAtNextPresent = true;
  ::testing::internal::CaptureStderr();
  TheDrawRecorder().SwapBuffers();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("the device reset to 320 x 240 (windowed) failed"), std::string::npos) << logged;
  EXPECT_NE(logged.find("Error: D3DERR_INVALIDCALL error description: "), std::string::npos) << logged;
  EXPECT_FALSE(DrawIsDeviceReady());
  d3d9::Faults().failReset = false;
  d3d9::ClearCallLog();
  TheDrawRecorder().SwapBuffers();
  EXPECT_EQ(d3d9::CountCalls("Reset "), 1);
  EXPECT_TRUE(DrawIsDeviceReady());
  EXPECT_EQ(WhiteTriangle(kH), 0xFFFFFFu);
}

// A new size resets the device (only when something changed); the frame
// the program then lays out for it draws as before.
TEST_F(D3D9Draw, SizeChangeResetsOnlyWhenSomethingChanged) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(WhiteTriangle(kH), 0xFFFFFFu);
  d3d9::ClearCallLog();
  TheDrawRecorder().SetScreenSize(kW, kH, false);
  EXPECT_EQ(d3d9::CountCalls("Reset "), 0);
  TheDrawRecorder().SetScreenSize(200, 100, false);
  EXPECT_EQ(d3d9::CountCalls("Reset 200 100"), 1);
  DrawViewport(0, 0, 200, 100);
  DrawOrtho(0, 200, 100, 0, 0);
  EXPECT_EQ(WhiteTriangle(100), 0xFFFFFFu);
}

// The read-back's first row is the window's bottom row.
TEST_F(D3D9Draw, TwoByTwoReadBackRunsBottomUp) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  const CRect all(0, 0, kW, kH);
  DrawFillRect(CRect(0, kH - 1, 1, kH), all, 0xFF0000FF);  // bottom-left: red
  DrawFillRect(CRect(1, kH - 1, 2, kH), all, 0xFF00FF00);  // green
  DrawFillRect(CRect(0, kH - 2, 1, kH - 1), all, 0xFFFF0000);  // above it: blue
  DrawFillRect(CRect(1, kH - 2, 2, kH - 1), all, 0xFFFFFFFF);
  Bytes px(16);
  TheDrawRecorder().ReadPixels(0, 0, 2, 2, px.data());
  const Bytes want = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(Hex(px), Hex(want));
}

TEST_F(D3D9Draw, PresentCopiesIntoTheWindow) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  DrawFillRect(CRect(10, 20, 30, 40), CRect(0, 0, kW, kH), 0xFF2040E0);
  TheDrawRecorder().SwapBuffers();
  SDL_Surface* s = SDL_GetWindowSurface(window);
  ASSERT_NE(s, nullptr);
  SDL_LockSurface(s);
  auto pixel = [s](int x, int y) {
    uint32_t v = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
    uint8_t r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  };
  EXPECT_EQ(pixel(15, 25), 0x2040E0u);
  EXPECT_EQ(pixel(15, 45), 0u);
  SDL_UnlockSurface(s);
}

TEST_F(D3D9Draw, StartUpFindsTheLibrariesAndSetsTheVersion) {
  d3d9::SetPresentLibraries({"d3d9.dll", "D3DX9_42.DLL", "d3dx9_43.dll", "d3dx9_41.dll"});
  ASSERT_TRUE(Open());
  EXPECT_EQ(backend->EffectLibraryName(), "D3DX9_43.dll");
  char buf[64];
  GetOptionString("Graphics", "version", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "DirectX 9.0c");
  EXPECT_EQ(backend->Id(), 1);
}

TEST_F(D3D9Draw, StartUpFailures) {
  // Without the device library nothing is created.
  d3d9::SetPresentLibraries({"d3dx9_43.dll"});
  EXPECT_FALSE(Open());
  EXPECT_EQ(d3d9::CountCalls("CreateDevice"), 0);
  // One failed creation falls back to software vertex processing.
  d3d9::ResetPresentLibraries();
  d3d9::ClearCallLog();
  d3d9::Faults().failDeviceCreations = 1;
  EXPECT_TRUE(Open());
  EXPECT_EQ(d3d9::CountCalls("CreateDevice 0 1 0x40"), 1);
  EXPECT_EQ(d3d9::CountCalls("CreateDevice 0 1 0x20"), 1);
  // Two failures end the start-up.
  TheDrawRecorder().SetBackend(nullptr);
  d3d9::Faults().failDeviceCreations = 2;
  EXPECT_FALSE(Open());
}

TEST_F(D3D9Draw, ShaderModelChoosesTheEffectColumn) {
  static std::vector<std::string> names;
  SetEffectTextSource([](const char* name, std::string& text) {
    names.push_back(name);
    return ShaderTextFromFolder(name, text);
  });
  for (auto [version, first, last] : {std::tuple{0xFFFF0200u, "dxdraw2", "dxseam2"},
                                      std::tuple{0xFFFF0300u, "dxdraw", "dxseam"}}) {
    names.clear();
    d3d9::Faults().pixelShaderVersion = version;
    TheDrawRecorder().SetBackend(nullptr);
    ASSERT_TRUE(Open());
    // Start-up loads the nine, and the first size change reloads them.
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0], first);
    EXPECT_EQ(names[8], last);
    EXPECT_EQ(names[9], first);
  }
}

TEST_F(D3D9Draw, ShaderModelBelowTwoExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  d3d9::Faults().pixelShaderVersion = 0xFFFF0104u;
  EXPECT_EXIT(Open(), ::testing::ExitedWithCode(1), "This game requires at least shader model 2 to run");
}

TEST_F(D3D9Draw, MissingOrBrokenEffectExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dropped, broken;
  ASSERT_EQ(RunFixtureGen({"effects", dropped.str(), "--drop", "dxseam"}), 0);
  ASSERT_EQ(RunFixtureGen({"effects", broken.str(), "--broken", "dxfont"}), 0);
  for (const TempDir* dir : {&dropped, &broken}) {
    SetShaderFolder(*dir / "override");
    EXPECT_EXIT(Open(), ::testing::ExitedWithCode(1), "Could not compile DirectX shaders");
  }
}

// A texture whose lock fails is logged and keeps no image; drawing goes on.
TEST_F(D3D9Draw, FailedTextureLockIsLoggedAndDrawingGoesOn) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  d3d9::Faults().failLocks = 1;
  const std::vector<uint32_t> red(4, 0xFF0000FF);
  const int32_t slot = Texture(kDrawNearest, 2, 2, red);
  EXPECT_NE(slot, 0);
  DrawFillRect(CRect(10, 10, 20, 20), CRect(0, 0, kW, kH), 0xFF00FF00);
  EXPECT_EQ(At(Read(), 15, 15), 0x00FF00u);
}

// Luminance rows are tight, sub-images land at their place, DXT images
// decode as the software decoder says, all scaled 4 times with nearest texels.
TEST_F(D3D9Draw, TextureImagesOfEveryKindReachThePixels) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  DrawSetColor(0xFFFFFFFF);
  const int32_t lum = DrawCreateTexture(kDrawNearest, true, 0, false);
  DrawBindTexture(lum);
  const uint8_t lumTexels[6] = {10, 20, 30, 40, 50, 60};
  DrawTexImage2D(3, 2, lumTexels, false);
  DrawBindTexture(lum);
  DrawTexturedQuad(CRect(10, 10, 22, 18), CRect(0, 0, 3, 2));

  std::vector<uint32_t> grey(16, 0xFF808080);
  const int32_t sub = Texture(kDrawNearest, 4, 4, grey);
  const uint32_t patch[2] = {0xFF0000FF, 0xFF00FF00};  // blue, then green (B, G, R, A bytes)
  DrawBindTexture(sub);
  DrawTexSubImage2D(1, 2, 2, 1, patch, false);
  DrawTexturedQuad(CRect(40, 10, 56, 26), CRect(0, 0, 4, 4));

  // Two colours and every index, so each decoding rule shows.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0x1B, 0x1B};
  const int32_t dxt = DrawCreateTexture(kDrawNearest, false, 0, false);
  DrawBindTexture(dxt);
  ASSERT_TRUE(DrawCompressedTexImage2D(4, 4, 7, sizeof block, block));
  DrawTexturedQuad(CRect(70, 10, 86, 26), CRect(0, 0, 4, 4));
  std::vector<uint32_t> px = Read();

  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(At(px, 10 + (i % 3) * 4 + 2, 10 + (i / 3) * 4 + 2), uint32_t(lumTexels[i]) * 0x010101u) << i;
  }
  EXPECT_EQ(At(px, 42, 12), 0x808080u);
  EXPECT_EQ(At(px, 46, 18), 0xFF0000u);  // texel (1, 2): blue
  EXPECT_EQ(At(px, 50, 18), 0x00FF00u);  // texel (2, 2): green
  EXPECT_EQ(At(px, 54, 18), 0x808080u);
  std::vector<uint8_t> want;
  ASSERT_TRUE(DecodeDXTImage(4, 4, 7, block, sizeof block, want));
  // The driver decodes the blocks; its blends of the two colours may round
  // one step away from the software decoder's.
  for (int i = 0; i < 16; ++i) {
    const uint32_t got = At(px, 70 + (i % 4) * 4 + 2, 10 + (i / 4) * 4 + 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(int((got >> (8 * c)) & 0xFF), int(want[size_t(i) * 4 + size_t(c)]), 1) << "texel " << i;
    }
  }
}

// The alpha texture replaces the main image's alpha, sampled through sampler 1.
TEST_F(D3D9Draw, AlphaTextureGivesTheAlpha) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  DrawFillRect(CRect(0, 0, 40, 40), CRect(0, 0, kW, kH), 0xFF00FF00);
  const int32_t slot = DrawCreateTexture(kDrawNearest, false, 0, true);
  DrawBindTexture(slot);
  const std::vector<uint32_t> red(4, 0xFFFF0000);
  const uint32_t alpha[4] = {0x00000000, 0xFF000000, 0x00000000, 0xFF000000};  // left clear, right opaque
  DrawTexImage2D(2, 2, red.data(), false);
  DrawTexImage2D(2, 2, alpha, true);
  d3d9::ClearCallLog();
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawSetColor(0xFFFFFFFF);
  DrawBindTexture(slot);
  DrawTexturedQuad(CRect(0, 0, 40, 40), CRect(0, 0, 2, 2));
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(At(px, 10, 10), 0x00FF00u);
  EXPECT_EQ(At(px, 30, 10), 0x0000FFu);
  EXPECT_GE(d3d9::CountCalls("SetSamplerState 1 "), 1);
}

// A texture the device cannot create is logged; its slot then shows nothing
// of the texture bound before it.
TEST_F(D3D9Draw, FailedTextureCreationShowsNothing) {
  ASSERT_TRUE(Open());
  TheDrawRecorder().BeginFrame();
  DrawSetColor(0xFFFFFFFF);
  const int32_t white = Texture(kDrawNearest, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
  DrawBindTexture(white);
  DrawTexturedQuad(CRect(0, 0, 10, 10), CRect(0, 0, 2, 2));
  const int32_t huge = DrawCreateTexture(kDrawNearest, false, 0, false);
  DrawBindTexture(huge);
  DrawTexImage2D(5000, 2, nullptr, false);
  DrawBindTexture(huge);
  DrawTexturedQuad(CRect(20, 0, 30, 10), CRect(0, 0, 2, 2));
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(At(px, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(At(px, 25, 5), 0u);
}

}  // namespace
}  // namespace vortan::testing

#endif  // VORTAN_D3D9_LAYER
