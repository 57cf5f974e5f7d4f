// What the X server shows: a private X server for one test, its windows, their pixels, and input sent to them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vortan::testing {

// Pixels as the X server holds them (0xRRGGBB, rows top-down). A capture
// of a window holds only the part of it that lies on the screen: `originX`
// and `originY` say where that part starts inside the window.
struct ScreenPicture {
  int width = 0, height = 0;
  int originX = 0, originY = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Where the program lays a frame out in a drawable of the given size: the
// picture (aspect held between 1.25 and 2.6) centred in it, and the size of
// the virtual screen the picture shows.
struct FrameLayout {
  int drawableWidth = 0, drawableHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int virtualWidth = 0, virtualHeight = 0;
};
FrameLayout LayoutFor(int drawableWidth, int drawableHeight);

// What a frame should show at a virtual position (the centre of a window
// pixel mapped onto the virtual screen): a colour 0xRRGGBB, or -1 where
// the test does not judge (an edge that filtering blurs).
using VirtualPicture = std::function<int64_t(double vx, double vy)>;
// Counts the pixels of `shown` (a window capture) that differ by more than
// `tolerance` in a channel from the frame: `picture` inside the layout's
// picture, black around it. `first` describes the first one.
int CountWrongPixels(const ScreenPicture& shown, const FrameLayout& layout, const VirtualPicture& picture,
                     int tolerance, std::string* first = nullptr);
// Counts the pixels where two pictures of one window differ, over the part
// both hold (`whole` is a picture of the whole window, as a screenshot).
int CountDifferences(const ScreenPicture& shown, const ScreenPicture& whole, std::string* first = nullptr);

// Where a window is and how big, in screen coordinates.
struct WindowState {
  bool found = false;
  bool viewable = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// An X server (Xvfb, a display number of its own) with one screen of the
// given size, optionally with a window manager (openbox), for one test.
// Whole-program picture tests run the program on it, so no other test's
// window can cover theirs, and read back what the server shows. Everything
// started is ended with the object.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // False when Xvfb (or the window manager) could not be started. With a
  // dump folder set before it starts, the server keeps its screen in that
  // folder as an XWD file (-fbdir), read by ReadDump.
  bool Start(int width, int height, bool windowManager = false);
  std::string dumpFolder;
  // The whole screen from the server's frame-buffer dump (what reached the
  // screen, read without asking the server); false without a dump.
  bool ReadDump(ScreenPicture& out) const;
  // ":N", for the program's DISPLAY.
  const std::string& display() const { return display_; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  // The program's window: the client window whose name starts with
  // `titlePrefix`, waited for up to timeoutMs. 0 when none appears.
  unsigned long FindWindow(const std::string& titlePrefix, int timeoutMs = 20000);
  WindowState State(unsigned long window);
  // What the server shows of the window (its part on the screen).
  bool Capture(unsigned long window, ScreenPicture& out);
  // Polls `done` (every 50 ms) until it answers true or the time runs out
  // (a progress deadline: time the programs were starved does not count).
  static bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

  // Input as a user gives it, through xdotool: a new window size (the
  // window manager may refuse it), and a key pressed with a modifier held
  // ("alt", "Return"), sent to the window after giving it the focus.
  bool Resize(unsigned long window, int width, int height);
  bool Key(unsigned long window, const std::string& modifier, const std::string& key);
  // One key pressed, or released, and left so (for keys held together).
  bool KeyDown(unsigned long window, const std::string& key);
  bool KeyUp(unsigned long window, const std::string& key);
  // The pointer moved to (x, y) inside the window, then optionally a click
  // of that button (1 left, 3 right); typing a UTF-8 text into the window.
  bool MoveTo(unsigned long window, int x, int y);
  bool Click(unsigned long window, int x, int y, int button = 1);
  bool Type(unsigned long window, const std::string& text);
  // The keyboard layout of the server ("fr"), as setxkbmap sets it.
  bool SetKeyboardLayout(const std::string& layout);
  // The left button pressed at one point, moved to another and released.
  bool Drag(unsigned long window, int x0, int y0, int x1, int y1);

 private:
  bool Run(const std::string& command);
  void* Connection();

  pid_t server_ = -1, manager_ = -1;
  std::string display_;
  int width_ = 0, height_ = 0;
  void* connection_ = nullptr;  // Display*
};

}  // namespace vortan::testing
