// Whole program, two machines in one network namespace of their own: a client stopped in the middle of the host's
// transition is counted down on the host's X screen and dropped at the client time-out, and the host goes on; the
// demo's transition scene shows the host's countdown on the client's screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"
#include "program/ProgramPictures.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47670;
constexpr int kTimeout = 31;  // the shortest client time-out the options allow

// Both machines build the played travel world and join; once the file `go`
// exists (the test has stopped the client by then), the host moves its
// member 0 to VNTRVB and waits for the client's signal.
std::string Scene(const std::string& role, const std::string& go) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = kTimeout, .area = "VNTRVA",
      .globals = "go = '" + go + "' moved = false",
      .body = "  if role == 'host' and not moved and n > ready + 30 and TestHook_FileExists(go) then\n"
              "    moved = true print('host transition')\n"
              "    TestHook_TransitionToArea(0, 'VNTRVB', 320, 240, 0)\n"
              "    TestHook_LogTravellers()\n"
              "    print('host done')\n"
              "  end\n"}
      .Lua();
}

// What the host's window shows of the progress screen: the bar across the
// middle of the virtual screen, the countdown's digits under it
// (framework/app/ProgressScreen.h lays them out).
struct ProgressPicture : VirtualScreenPicture {
  // The filled bar (the transition's load is complete): its colour over
  // the inner part of the bar, judged on a grid.
  bool BarFilled() const {
    const int w = layout.virtualWidth, h = layout.virtualHeight;
    for (int vx = w / 5 + 8; vx < w - w / 5 - 8; vx += 16)
      for (int vy = h / 2 - 8; vy <= h / 2 + 8; vy += 8)
        if (!Near(AtVirtual(vx, vy), 0xC8A040, 12)) return false;
    return true;
  }
  // The light ink of the countdown's digits: (count, a hash of where).
  std::pair<int, unsigned long long> CountdownInk() const {
    const int w = layout.virtualWidth, h = layout.virtualHeight;
    int ink = 0;
    unsigned long long where = 0;
    for (int vy = h / 2 + 36; vy < h / 2 + 108; ++vy)
      for (int vx = w / 5; vx < w - w / 5; ++vx) {
        const uint32_t c = AtVirtual(vx, vy);
        if ((c >> 16 & 0xFF) > 0x80 && (c >> 8 & 0xFF) > 0x80 && (c & 0xFF) > 0x80) {
          ++ink;
          where = where * 1000003ull + unsigned(vy * w + vx);
        }
      }
    return {ink, where};
  }
};

TEST(SessionCountdownProgram, AStoppedClientIsCountedDownOnTheHostsScreenAndDroppedAtTheTimeOut) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir signal;
  const std::string go = signal.str() + "/go";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([&](const std::string& role) { return Scene(role, go); }, false, screens));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host ready", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client ready", 60000)) << m.Logs();
  const unsigned long window = screens[0].FindWindow("Vortan", 60000);
  ASSERT_NE(window, 0ul) << m.Logs();

  // The client stops before the host announces the transition: it never
  // signals that it has arrived.
  m.client().Signal(SIGSTOP);
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(WriteFile(go, "go\n"));
  ASSERT_TRUE(m.host().WaitForLog("Session: countdown " + std::to_string(kTimeout), 60000)) << m.Logs();

  // The host's screen shows the progress screen with the seconds left, and
  // the digits change as the countdown goes down.
  ProgressPicture first, later;
  ASSERT_TRUE(XServer::WaitUntil([&] { return first.Take(screens[0], window) && first.BarFilled() &&
                                              first.CountdownInk().first > 40; }, 60000))
      << std::hex << first.AtVirtual(512, 384) << std::dec << " ink " << first.CountdownInk().first << "\n"
      << m.Logs();
  ASSERT_TRUE(XServer::WaitUntil([&] { return later.Take(screens[0], window) && later.BarFilled() &&
                                              later.CountdownInk().first > 40 &&
                                              later.CountdownInk().second != first.CountdownInk().second; },
                                 60000))
      << m.Logs();

  // At the time-out the host drops the client and finishes its transition.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host done", 60000)) << m.Logs();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
  const std::string h = m.host().log();
  // Every whole second from the time-out down to 0, in order, then the drop.
  size_t zero = 0;
  for (int left = kTimeout; left >= 0; --left) {
    zero = h.find("Session: countdown " + std::to_string(left) + "\n", zero);
    ASSERT_NE(zero, std::string::npos) << left << "\n" << h;
  }
  EXPECT_NE(h.find("Session: player 2 dropped: no sync signal within the client time-out", zero), std::string::npos)
      << h;
  EXPECT_GE(waited, kTimeout - 1.0) << h;
  EXPECT_NE(h.find("Traveller 0: VNTRVB ("), std::string::npos) << h;
  std::printf("dropped %.1f s after the client stopped\n", waited);

  // The client goes on where it stopped and ends as asked.
  m.client().Signal(SIGCONT);
  m.client().Signal(SIGTERM);
  EXPECT_TRUE(m.client().Wait(60000)) << m.Logs();
}

// The demo's scene "transition" as run.sh plays it (the scene's own program
// and its peer's, each with a Documents folder and here an X screen of its
// own): while the host waits for the client, which holds its arrival back,
// the client's window shows the progress screen with the host's seconds
// left, and the digits change as they count down; the move then completes.
TEST(SessionCountdownProgram, TheDemoSceneShowsTheHostsCountdownOnTheClientsScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  DemoScenePair m;
  ASSERT_NO_FATAL_FAILURE(m.Start("transition", screens));
  auto& runs = m.run;
  ProgramRun& host = *runs[0];
  ASSERT_TRUE(host.WaitForLog("transition scene: host moves its member to VNTRVB", 120000)) << host.log();
  const unsigned long window = screens[1].FindWindow("Vortan", 60000);
  ASSERT_NE(window, 0ul) << runs[1]->log();
  ProgressPicture first, later;
  ASSERT_TRUE(XServer::WaitUntil([&] { return first.Take(screens[1], window) && first.BarFilled() &&
                                              first.CountdownInk().first > 40; }, 60000))
      << std::hex << first.AtVirtual(512, 384) << std::dec << " ink " << first.CountdownInk().first << "\n"
      << host.log() << "\n--- client\n" << runs[1]->log();
  ASSERT_TRUE(XServer::WaitUntil([&] { return later.Take(screens[1], window) && later.BarFilled() &&
                                              later.CountdownInk().first > 40 &&
                                              later.CountdownInk().second != first.CountdownInk().second; },
                                 60000))
      << host.log();
  // The client arrived before the time-out: nobody was dropped.
  ASSERT_TRUE(host.WaitForLog("transition scene: host moved its member to VNTRVB", 60000)) << host.log();
  EXPECT_NE(host.log().find("Session: countdown 25"), std::string::npos) << host.log();
  EXPECT_EQ(host.log().find("dropped"), std::string::npos) << host.log();
  for (ProgramRun* r : runs) r->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
