// A real window for the drawing tests: a private Xvfb with a frame-buffer dump, an OpenGL context and the draw interface over it.
#pragma once

#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"
#include "support/CoreLuaState.h"
#include "support/FrameEndWork.h"

namespace vortan::testing {

// Starts an Xvfb of its own whose screen is dumped to a file (-fbdir), so a
// test can compare what reached the screen with what the program read.
class PrivateDisplay {
 public:
  static PrivateDisplay& Get() {
    static PrivateDisplay* d = new PrivateDisplay;
    return *d;
  }
  bool ok() const { return ok_; }
  std::string DumpPath() const { return dir_.str() + "/Xvfb_screen0"; }

 private:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The server goes with the test process, however that ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-fbdir", dir_.str().c_str(),
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = 0, got = 0;
    while (got < ssize_t(sizeof buf) - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - size_t(got))) > 0) {
      got += n;
      if (std::memchr(buf, '\n', size_t(got))) break;
    }
    close(fds[0]);
    if (got <= 0) return;
    setenv("DISPLAY", (":" + std::string(buf, std::strcspn(buf, "\n"))).c_str(), 1);
    std::atexit([] {
      PrivateDisplay& d = Get();
      if (d.pid_ > 0) {
        kill(d.pid_, SIGTERM);
        waitpid(d.pid_, nullptr, 0);
      }
    });
    ok_ = true;
  }
  TempDir& dir_ = LastingTempDir();
  pid_t pid_ = -1;
  bool ok_ = false;
};

// The screen as 0xAARRGGBB words, top row first (XWD dump, 24 bits at 32).
inline std::vector<uint32_t> ReadDump(const std::string& path, int x, int y, int w, int h) {
  std::optional<Bytes> file = ReadFile(path);
  if (!file || file->size() < 100) return {};
  auto be = [&](size_t i) {
    const uint8_t* p = file->data() + 4 * i;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  const uint32_t headerSize = be(0), bpp = be(11), bpl = be(12), ncolors = be(19);
  if (bpp != 32) return {};
  const size_t base = headerSize + size_t(ncolors) * 12;
  std::vector<uint32_t> out;
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) {
      size_t at = base + size_t(r) * bpl + size_t(c) * 4;
      if (at + 4 > file->size()) return {};
      const uint8_t* p = file->data() + at;
      out.push_back(0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
  return out;
}

// A window with the draw interface on it, projected 1:1 in pixels.
class ScreenTest : public ImageTest {
 public:
  static constexpr int kW = 320, kH = 240;

 protected:
  static void SetUpTestSuite() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
      if (!PrivateDisplay::Get().ok()) return;
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    }
    ResetProcessContext();
    OpenCoreLuaState();
    // The installation's program texts, found from this file when the
    // source folder is not in the environment.
    const char* src = std::getenv("VORTAN_SOURCE_DIR");
    SetShaderFolder(src ? std::string(src) + "/data/shaders"
                        : (std::filesystem::path(__FILE__).parent_path() / "../../../data/shaders").string());
    SetShaderTextSource(ShaderTextFromFolder);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window_ = SDL_CreateWindow("images", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window_) return;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_ || !vortan::drawapi::Init(window_)) return;
    DrawInit(window_);
    vortan::drawapi::SetScreenSize(kW, kH, false);
    ready_ = true;
  }
  // The suite's Lua state goes with the suite; the window stays for the next.
  static void TearDownTestSuite() { ResetProcessContext(); }

  void SetUp() override {
    ImageTest::SetUp();
    if (!ready_) GTEST_SKIP() << "no display";
    for (int i = 0; i < 10; ++i) SDL_PumpEvents();
    DrawViewport(0, 0, kW, kH);
    DrawOrtho(0, float(kW), float(kH), 0, 0);
    vortan::drawapi::BeginFrame();
  }

  // Flushes and reads the frame: 0xAARRGGBB words, top row first.
  std::vector<uint32_t> Read() {
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    vortan::drawapi::ReadPixels(0, 0, kW, kH, rgba.data());
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* p = rgba.data() + (size_t(kH - 1 - y) * kW + x) * 4;
        out[size_t(y) * kW + x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    return out;
  }
  static uint32_t At(const std::vector<uint32_t>& s, int x, int y) { return s[size_t(y) * kW + size_t(x)]; }

  // A frame's end takes the screenshot and draws the cursor, as in the program.
  ScopedFrameEndWork frameEnd_;

  static inline SDL_Window* window_ = nullptr;
  static inline SDL_GLContext context_ = nullptr;
  static inline bool ready_ = false;
};

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

}  // namespace vortan::testing
