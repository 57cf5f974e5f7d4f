// A private Xvfb (with openbox when asked) for one test: windows found by name, their pixels read back, input through xdotool.
#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vortan::testing {
namespace {

// Starts a program with its output thrown away; -1 when fork failed.
pid_t Spawn(const std::vector<std::string>& args, const std::string& display, int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // A test that dies takes its server and window manager with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keepFd) close(fd);
  }
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    usleep(50000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// The process id written in an X server's lock file, or -1.
pid_t LockHolder(const std::string& lock) {
  FILE* f = std::fopen(lock.c_str(), "r");
  if (!f) return -1;
  long pid = -1;
  if (std::fscanf(f, "%ld", &pid) != 1) pid = -1;
  std::fclose(f);
  return pid_t(pid);
}

// Quietly answers errors of windows that went away between two requests.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The name as its bytes, whatever its encoding says: SDL names some windows
// (its message boxes) in UTF-8, which XFetchName does not read.
bool NameStartsWith(Display* d, Window w, const std::string& prefix) {
  XTextProperty name{};
  if (!XGetWMName(d, w, &name) || name.value == nullptr) return false;
  const bool match = name.format == 8 && name.nitems >= prefix.size() &&
                     std::memcmp(name.value, prefix.data(), prefix.size()) == 0;
  XFree(name.value);
  return match;
}

Window FindNamed(Display* d, Window w, const std::string& prefix, int depth) {
  if (NameStartsWith(d, w, prefix)) return w;
  if (depth > 4) return 0;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = FindNamed(d, children[i], prefix, depth + 1);
  if (children) XFree(children);
  return found;
}

// The root's children as "id name (map state) WxH+X+Y", one a line: what a
// failed window search saw, for its message.
std::string DescribeTopWindows(Display* d) {
  std::string out;
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return "  (the window tree could not be read)\n";
  for (unsigned int i = 0; i < count; ++i) {
    XTextProperty name{};
    std::string text;
    if (XGetWMName(d, children[i], &name) && name.value != nullptr) {
      text.assign(reinterpret_cast<const char*>(name.value), name.nitems);
      XFree(name.value);
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a)) continue;
    const char* state = a.map_state == IsViewable ? "viewable" : a.map_state == IsUnviewable ? "unviewable" : "unmapped";
    char line[256];
    std::snprintf(line, sizeof line, "  0x%lx \"%.80s\" (%s) %dx%d+%d+%d\n", static_cast<unsigned long>(children[i]),
                  text.c_str(), state, a.width, a.height, a.x, a.y);
    out += line;
  }
  if (children) XFree(children);
  return out.empty() ? "  (no windows)\n" : out;
}

std::string Describe(int x, int y, uint32_t got, int64_t want) {
  char text[96];
  std::snprintf(text, sizeof text, "at %d,%d: 0x%06X, expected 0x%06X", x, y, got, unsigned(want));
  return text;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace

FrameLayout LayoutFor(int drawableWidth, int drawableHeight) {
  FrameLayout l;
  l.drawableWidth = drawableWidth;
  l.drawableHeight = drawableHeight;
  int w = drawableWidth, h = drawableHeight;
  float a = float(w) / float(h);
  if (a < 1.25f) {
    a = 1.25f;
    h = w * 4 / 5;
  }
  if (a > 2.6) {
    a = 2.6f;
    w = int(h * 2.6);
  }
  l.width = w;
  l.height = h;
  if (h < 768 || w < 1024) {
    l.virtualHeight = 768;
    l.virtualWidth = int(int16_t(a * 768.0f));
  } else {
    l.virtualWidth = w;
    l.virtualHeight = h;
  }
  l.left = (drawableWidth - w) / 2;
  l.top = (drawableHeight - h) / 2;
  return l;
}

int CountWrongPixels(const ScreenPicture& shown, const FrameLayout& layout, const VirtualPicture& picture,
                     int tolerance, std::string* first) {
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const int wx = x + shown.originX, wy = y + shown.originY;
      int64_t want = 0;
      if (wx >= layout.left && wx < layout.left + layout.width && wy >= layout.top && wy < layout.top + layout.height) {
        const double vx = (wx - layout.left + 0.5) * layout.virtualWidth / layout.width;
        const double vy = (wy - layout.top + 0.5) * layout.virtualHeight / layout.height;
        want = picture(vx, vy);
        if (want < 0) continue;
      }
      const uint32_t got = shown.At(x, y);
      if (Near(got, uint32_t(want), tolerance)) continue;
      if (wrong++ == 0 && first) *first = Describe(wx, wy, got, want);
    }
  }
  return wrong;
}

int CountDifferences(const ScreenPicture& shown, const ScreenPicture& whole, std::string* first) {
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const int wx = x + shown.originX, wy = y + shown.originY;
      if (wx >= whole.width || wy >= whole.height) {
        ++wrong;
        continue;
      }
      const uint32_t got = shown.At(x, y), want = whole.At(wx, wy);
      if (got == want) continue;
      if (wrong++ == 0 && first) *first = Describe(wx, wy, got, want);
    }
  }
  return wrong;
}

XServer::~XServer() {
  if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
  Stop(manager_);
  Stop(server_);
}

bool XServer::Start(int width, int height, bool windowManager) {
  width_ = width;
  height_ = height;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Each server takes a display number of its own from a wide range, held
  // by the server's lock file. A server that picks its number itself
  // (-displayfd) probes its abstract sockets, which belong to one network
  // namespace: a test run inside another namespace then takes the same
  // number, replaces the socket file and removes it when it ends, and the
  // programs that reach the server through the file (those in a network
  // namespace of their own) land on the other server or on none. The lock
  // file lies in the file system every namespace shares.
  static unsigned calls = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    const unsigned spread = unsigned(getpid()) * 2654435761u + (calls++) * 40503u + unsigned(attempt) * 7919u;
    const int number = 2000 + int(spread % 60000u);
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0) continue;
    std::vector<std::string> args = {"Xvfb", ":" + std::to_string(number), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    if (!dumpFolder.empty()) args.insert(args.end(), {"-fbdir", dumpFolder});
    server_ = Spawn(args, "");
    if (server_ < 0) return false;
    // Ours once its lock names it and the display answers; a server that
    // lost the number to another one ends at once.
    display_ = ":" + std::to_string(number);
    bool up = false;
    ProgressDeadline deadline(20000);
    while (!deadline.Passed()) {
      if (waitpid(server_, nullptr, WNOHANG) == server_) {
        server_ = -1;
        break;
      }
      if (LockHolder(lock) == server_) {
        if (Display* d = XOpenDisplay(display_.c_str())) {
          connection_ = d;
          up = true;
          break;
        }
      }
      usleep(20000);
    }
    if (up) break;
    display_.clear();
    if (server_ > 0) {
      Stop(server_);
      return false;
    }
  }
  if (display_.empty()) return false;
  XSetErrorHandler(IgnoreErrors);
  if (!Connection()) return false;
  if (!windowManager) return true;
  manager_ = Spawn({"openbox", "--sm-disable"}, display_);
  if (manager_ < 0) return false;
  // The manager is up once it names itself on the root window.
  Display* d = static_cast<Display*>(Connection());
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  return WaitUntil(
      [&] {
        Atom type;
        int format;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                                            &format, &items, &after, &data) == Success &&
                         items > 0;
        if (data) XFree(data);
        return has;
      },
      20000);
}

void* XServer::Connection() {
  if (!connection_ && !display_.empty()) connection_ = XOpenDisplay(display_.c_str());
  return connection_;
}

bool XServer::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  return WaitUntilProgress(done, timeoutMs);
}

unsigned long XServer::FindWindow(const std::string& titlePrefix, int timeoutMs) {
  Display* d = static_cast<Display*>(Connection());
  if (!d) return 0;
  Window found = 0;
  const bool shown = WaitUntil(
      [&] {
        found = FindNamed(d, DefaultRootWindow(d), titlePrefix, 0);
        return found != 0 && State(found).viewable;
      },
      timeoutMs);
  // A window that never shows is a failure the test reports; what the
  // server held then tells a program that never made its window from one
  // whose window stayed unmapped.
  if (!shown)
    std::fprintf(stderr, "no viewable window named \"%s...\" on %s after %d ms; its top-level windows:\n%s",
                 titlePrefix.c_str(), display_.c_str(), timeoutMs, DescribeTopWindows(d).c_str());
  return found;
}

WindowState XServer::State(unsigned long window) {
  WindowState s;
  Display* d = static_cast<Display*>(Connection());
  XWindowAttributes a;
  if (!d || !window || !XGetWindowAttributes(d, window, &a)) return s;
  Window child;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return s;
  s.found = true;
  s.viewable = a.map_state == IsViewable;
  s.x = x;
  s.y = y;
  s.width = a.width;
  s.height = a.height;
  return s;
}

bool XServer::ReadDump(ScreenPicture& out) const {
  out = ScreenPicture();
  if (dumpFolder.empty()) return false;
  FILE* f = std::fopen((dumpFolder + "/Xvfb_screen0").c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> file;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file.insert(file.end(), chunk, chunk + n);
  std::fclose(f);
  // The XWD header: 25 big-endian words, then the colour map (12 bytes an
  // entry), then rows of 32-bit pixels (blue, green, red, pad).
  auto word = [&](size_t i) {
    const uint8_t* p = file.data() + 4 * i;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  if (file.size() < 100) return false;
  const uint32_t headerSize = word(0), width = word(4), height = word(5), bpp = word(11), bpl = word(12),
                 colours = word(19);
  const size_t base = size_t(headerSize) + size_t(colours) * 12;
  if (bpp != 32 || width == 0 || height == 0 || base > file.size() ||
      size_t(bpl) * height > file.size() - base || size_t(width) * 4 > bpl)
    return false;
  out.width = int(width);
  out.height = int(height);
  out.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = file.data() + base + size_t(y) * bpl + size_t(x) * 4;
      out.pixels[size_t(y) * width + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  return true;
}

bool XServer::Capture(unsigned long window, ScreenPicture& out) {
  out = ScreenPicture();
  const WindowState s = State(window);
  if (!s.viewable) return false;
  // What the screen shows where the window lies: read from the root window,
  // so a part outside the screen is left out rather than refused.
  const int left = std::max(0, s.x), top = std::max(0, s.y);
  const int right = std::min(width_, s.x + s.width), bottom = std::min(height_, s.y + s.height);
  if (right <= left || bottom <= top) return false;
  Display* d = static_cast<Display*>(Connection());
  XSync(d, False);
  XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, unsigned(right - left), unsigned(bottom - top),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  out.width = right - left;
  out.height = bottom - top;
  out.originX = left - s.x;
  out.originY = top - s.y;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return true;
}

bool XServer::Run(const std::string& command) {
  const std::string line = "DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

bool XServer::Resize(unsigned long window, int width, int height) {
  return Run("xdotool windowsize " + std::to_string(window) + " " + std::to_string(width) + " " +
             std::to_string(height));
}

bool XServer::Key(unsigned long window, const std::string& modifier, const std::string& key) {
  // Under a window manager the window is activated through it; on a bare
  // server the focus is set directly. The keys go through the XTEST
  // extension, as from a keyboard, held a moment as a hand holds them: a
  // program that reads its events once a frame must see the modifier down
  // when the key comes up.
  const std::string id = std::to_string(window);
  // Bounded: a window manager that never answers must not hang the test.
  if (manager_ > 0) Run("timeout 5 xdotool windowactivate --sync " + id);
  Run("timeout 5 xdotool windowfocus --sync " + id);
  return Run("xdotool keydown " + modifier + " keydown " + key + " sleep 0.1 keyup " + key + " sleep 0.1 keyup " +
             modifier);
}

bool XServer::KeyDown(unsigned long window, const std::string& key) {
  Run("timeout 5 xdotool windowfocus --sync " + std::to_string(window));
  return Run("xdotool keydown " + key + " sleep 0.1");
}

bool XServer::KeyUp(unsigned long window, const std::string& key) {
  Run("timeout 5 xdotool windowfocus --sync " + std::to_string(window));
  return Run("xdotool keyup " + key + " sleep 0.1");
}

bool XServer::MoveTo(unsigned long window, int x, int y) {
  return Run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
             std::to_string(y));
}

bool XServer::Click(unsigned long window, int x, int y, int button) {
  // Moved first and held a moment, so the program sees the motion, the
  // press and the release in frames of their own.
  if (!MoveTo(window, x, y)) return false;
  const std::string b = std::to_string(button);
  return Run("xdotool sleep 0.1 mousedown " + b + " sleep 0.1 mouseup " + b);
}

bool XServer::SetKeyboardLayout(const std::string& layout) { return Run("setxkbmap " + layout); }

bool XServer::Drag(unsigned long window, int x0, int y0, int x1, int y1) {
  if (!MoveTo(window, x0, y0) || !Run("xdotool sleep 0.1 mousedown 1 sleep 0.1")) return false;
  // Two steps, so the program sees the pointer leave the first point.
  const bool moved = MoveTo(window, (x0 + x1) / 2, (y0 + y1) / 2) && Run("xdotool sleep 0.1") &&
                     MoveTo(window, x1, y1);
  return Run("xdotool sleep 0.1 mouseup 1") && moved;
}

bool XServer::Type(unsigned long window, const std::string& text) {
  const std::string id = std::to_string(window);
  if (manager_ > 0) Run("timeout 5 xdotool windowactivate --sync " + id);
  Run("timeout 5 xdotool windowfocus --sync " + id);
  // The text goes in single quotes; the tests' own texts hold none.
  if (text.find('\'') != std::string::npos) return false;
  return Run("xdotool type --delay 80 '" + text + "'");
}

}  // namespace vortan::testing
