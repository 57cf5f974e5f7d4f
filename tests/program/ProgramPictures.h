// Shared by the whole-program picture tests: the demo mosaic's expected pixels and PNG screenshots as pictures.
#pragma once

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {

// Whether two 0xRRGGBB colours are within the tolerance in every channel.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// The pixels of the rectangle (clipped to the picture) near the colour.
inline int CountNear(const ScreenPicture& p, uint32_t colour, int left, int top, int right, int bottom, int tolerance) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(p.width, right); ++x) n += Near(p.At(x, y), colour, tolerance);
  return n;
}

// The demo mosaic's gradient: palette index (x + y) * 255 / 1791 of a
// palette whose entry i is (20 + i / 4, 30 + i / 3, 60 + i / 2).
inline uint32_t MosaicColour(int x, int y) {
  const int i = std::min(255, (x + y) * 255 / 1791);
  return uint32_t(20 + i / 4) << 16 | uint32_t(30 + i / 3) << 8 | uint32_t(60 + i / 2);
}

// The background mosaic (1024 x 768 virtual pixels from the top-left) on a
// black virtual screen; its right and bottom edges are not judged where a
// scaled picture blends them with the black.
inline int64_t MosaicFrame(double vx, double vy) {
  if (vx >= 1025.5 || vy >= 769.5) return 0;
  if (vx >= 1022.5 || vy >= 766.5) return -1;
  return MosaicColour(int(vx), int(vy));
}

// A PNG screenshot as a picture of the whole window.
inline bool ReadPng(const std::string& path, ScreenPicture& out) {
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!png) return false;
  out = ScreenPicture();
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = uint32_t(png[i * 3]) << 16 | uint32_t(png[i * 3 + 1]) << 8 | png[i * 3 + 2];
  stbi_image_free(png);
  return true;
}

// The box of the strongly red pixels of a picture (a red tile of the door's
// cells in the start area; nothing else on the screen is that red).
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
inline Box RedBox(const ScreenPicture& p) {
  Box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.At(x, y);
      if ((c >> 16 & 0xFF) < 160 || (c >> 8 & 0xFF) > 40 || (c & 0xFF) > 40) continue;
      ++b.count;
      b.left = std::min(b.left, x), b.right = std::max(b.right, x);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
  return b;
}

// The screenshots in a folder, in name order.
inline std::vector<std::string> Screenshots(const std::string& folder) {
  std::vector<std::string> shots;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) shots.push_back(e.path().string());
  std::sort(shots.begin(), shots.end());
  return shots;
}

// The generator's picture of the demo area with its view at (viewX, viewY),
// 1024 x 768; an empty picture when the generator fails.
inline ScreenPicture DemoAreaView(int viewX = 0, int viewY = 0) {
  TempDir dir;
  const std::string file = dir.str() + "/view.raw";
  ScreenPicture p;
  if (RunFixtureGen({"areaview", file, std::to_string(viewX), std::to_string(viewY), "1024", "768"}) != 0) return p;
  std::optional<Bytes> raw = ReadFile(file);
  if (!raw || raw->size() != size_t(1024) * 768 * 4) return p;
  p.width = 1024;
  p.height = 768;
  p.pixels.resize(size_t(1024) * 768);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* b = raw->data() + 4 * i;
    p.pixels[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
  }
  return p;
}

// Clicks at (px, py) until the log shows `text` after the click: the first
// clicks may come before the menu takes input, and a loaded machine may
// still be on a click, so a later try waits longer.
inline bool ClickUntilLogged(XServer& x, unsigned long window, ProgramRun& run, int px, int py,
                             const std::string& text) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const size_t from = run.log().size();
    if (!x.Click(window, px, py)) return false;
    if (run.WaitForLogAfter(from, text, attempt < 3 ? 15000 : 60000)) return true;
  }
  return false;
}

// How a picture test starts the program: in the fixture installation with
// its own HOME, the automation script's root at the installation, its
// window on the test's own X server.
inline ProgramRunOptions ProgramOnServer(const XServer& x, const TempDir& install, const TempDir& home) {
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  options.env.push_back({"DISPLAY", x.display()});
  return options;
}

// The program's settings of each back end under test.
struct BackendCase {
  const char* name;
  std::vector<std::string> options;  // "Section/Key/Value" for the options file
};
inline void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

// Pixels of the box about a foot point (x, y) of a window at (left, top)
// that differ by more than 40 in a channel between two pictures.
inline int ChangedAboutFootPoint(const ScreenPicture& a, const ScreenPicture& b, int left, int top, int x, int y) {
  int n = 0;
  for (int py = y - 24; py <= y + 6; ++py)
    for (int px = x - 10; px <= x + 10; ++px) {
      const int sx = left + px, sy = top + py;
      if (sx < 0 || sy < 0 || sx >= a.width || sy >= a.height || sx >= b.width || sy >= b.height) continue;
      const uint32_t p = a.At(sx, sy), q = b.At(sx, sy);
      int d = 0;
      for (int s : {0, 8, 16}) d = std::max(d, std::abs(int(p >> s & 0xFF) - int(q >> s & 0xFF)));
      n += d > 40;
    }
  return n;
}

// Every line of the log holding `text`, in order.
inline std::vector<std::string> Lines(const std::string& log, const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
}

// The pixels that differ between two captures inside a box.
inline int Changed(const ScreenPicture& a, const ScreenPicture& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min({bottom, a.height, b.height}); ++y)
    for (int x = std::max(left, 0); x < std::min({right, a.width, b.width}); ++x)
      n += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
  return n;
}


// A capture of a whole window (it starts at the window's corner and is at
// least 640 wide), read at points of the virtual screen that the frame in
// it shows.
struct VirtualScreenPicture {
  ScreenPicture shown;
  FrameLayout layout;
  bool Take(XServer& x, unsigned long window) {
    if (!x.Capture(window, shown) || shown.originX != 0 || shown.originY != 0 || shown.width < 640) return false;
    layout = LayoutFor(shown.width, shown.height);
    return true;
  }
  // The window pixel under the virtual point, black outside the capture.
  uint32_t AtVirtual(int vx, int vy) const {
    const int px = layout.left + int((vx + 0.5) * layout.width / layout.virtualWidth);
    const int py = layout.top + int((vy + 0.5) * layout.height / layout.virtualHeight);
    return px < shown.width && py < shown.height ? shown.At(px, py) : 0;
  }
};

}  // namespace vortan::testing
