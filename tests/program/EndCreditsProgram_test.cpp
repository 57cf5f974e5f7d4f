// Whole program, machines in one network namespace of their own, each on an X screen of its own: a member ends the game with its script action (a client's through the host), every machine answers the host's poll and every window shows the end credits; the demo's end-of-game scene does it on two windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

// The chapter screen's CHAPTER menu over the end credits: its panel fill
// (the demo's colour "panel") over most of a 600 x 400 box, with the light
// ink of the credits' texts on it. The world screen shows neither.
struct CreditsPicture {
  ScreenPicture shown;
  int panel = 0, ink = 0;
  bool Take(XServer& x, unsigned long window) {
    if (!x.Capture(window, shown) || shown.width < 640) return false;
    panel = CountNear(shown, 0x182860, 0, 0, shown.width, shown.height, 10);
    ink = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x2 = 0; x2 < shown.width; ++x2) {
        const uint32_t c = shown.At(x2, y);
        ink += (c >> 16 & 0xFF) > 0xA0 && (c >> 8 & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
      }
    return true;
  }
  bool Credits() const { return panel > 200000 && ink > 200; }
};

// Plays the scene in `folder` of the demo installation (the host's, then
// its peers' "peer", "peer2", ...) with one program and X screen per
// machine, and checks that each window goes from the world to the credits.
// `generated` writes the scene first (`byClient`: the first client's member
// ends the game).
void PlayToTheCredits(const std::string& scene, int machines, bool generated, bool byClient = false) {
  std::vector<XServer> screens(machines);
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir demo;
  std::vector<TempDir> documents(machines);
  ASSERT_EQ(RunFixtureGen({"demo", demo.str()}), 0);
  const std::string folder = demo.str() + "/scenes/" + scene;
  if (generated) {
    std::vector<std::string> words = {"endgame-scene", folder, "--players", std::to_string(machines)};
    if (byClient) words.push_back("--by-client");
    ASSERT_EQ(RunFixtureGen(words), 0);
  }
  NetProcesses net;
  ASSERT_TRUE(net.Open(600000));
  std::vector<ProgramRun*> runs(machines, nullptr);
  auto logs = [&] {
    std::string all;
    for (int i = 0; i < machines; ++i) all += "--- machine " + std::to_string(i) + "\n" + runs[i]->log() + "\n";
    return all;
  };
  for (int i = 0; i < machines; ++i) {
    ProgramRunOptions o;
    o.installFolder = demo.str();
    o.home = documents[i].str();
    o.env.push_back({"XDG_DOCUMENTS_DIR", documents[i].str()});
    o.env.push_back({"CUCUMBER_TEST_ROOT", folder + (i == 0   ? ""
                                                     : i == 1 ? "/peer"
                                                              : "/peer" + std::to_string(i))});
    o.env.push_back({"DISPLAY", screens[i].display()});
    o.args = {"--set", "Program Options", "Cucumber", "1"};
    runs[i] = net.StartWith(o);
    ASSERT_NE(runs[i], nullptr);
    const std::string role = i == 0 ? "host" : "client";
    ASSERT_TRUE(runs[i]->WaitForLog("endgame scene: " + role + " started", 120000)) << runs[i]->log();
  }
  for (int i = 0; i < machines; ++i)
    ASSERT_TRUE(runs[i]->WaitForLog(std::string("endgame scene: ") + (i == 0 ? "host" : "client") + " in the session",
                                    120000))
        << logs();
  std::vector<unsigned long> windows(machines);
  for (int i = 0; i < machines; ++i) {
    windows[i] = screens[i].FindWindow("Vortan", 60000);
    ASSERT_NE(windows[i], 0ul) << logs();
    CreditsPicture world;
    ASSERT_TRUE(world.Take(screens[i], windows[i])) << i;
    EXPECT_FALSE(world.Credits()) << i << ": panel " << world.panel << " ink " << world.ink;
    std::printf("machine %d, the world: panel %d ink %d\n", i, world.panel, world.ink);
  }
  ASSERT_TRUE(runs[byClient ? 1 : 0]->WaitForLog(
      std::string("endgame scene: ") + (byClient ? "client" : "host") + " ends the game: true", 60000))
      << logs();
  ASSERT_TRUE(runs[0]->WaitForLog("Polls: every player reached the end credits", 60000)) << logs();
  for (int i = 0; i < machines; ++i) {
    CreditsPicture credits;
    EXPECT_TRUE(runs[i]->WaitUntil([&] { return credits.Take(screens[i], windows[i]) && credits.Credits(); }, 60000,
                                   "the end credits on the screen"))
        << "machine " << i << ": panel " << credits.panel << " ink " << credits.ink << "\n"
        << logs();
    std::printf("machine %d, the credits: panel %d ink %d\n", i, credits.panel, credits.ink);
  }
  // Every machine went through the poll and out of the session.
  for (int i = 0; i < machines; ++i) {
    EXPECT_TRUE(runs[i]->WaitForLog(std::string("endgame scene: ") + (i == 0 ? "host" : "client") + " left the session",
                                    60000))
        << logs();
  }
  for (int i = 1; i < machines; ++i)
    EXPECT_NE(runs[i]->log().find("Polls: the game ended, the end credits follow"), std::string::npos) << logs();
  for (ProgramRun* r : runs) r->Signal(SIGKILL);
}

TEST(EndCreditsProgram, ThreeScreensShowTheEndCreditsWhenTheHostEndsTheGame) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  PlayToTheCredits("endgame3", 3, true);
}

// A client's member ends the game: the client asks the host, whose export
// ends it for both.
TEST(EndCreditsProgram, AClientsMemberEndsTheGameThroughTheHost) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  PlayToTheCredits("endgame-client", 2, true, true);
}

// The demo's scene "endgame" as run.sh plays it: two programs, two windows.
TEST(EndCreditsProgram, TheDemoSceneRunsTheEndOfGamePollOnTwoWindows) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  PlayToTheCredits("endgame", 2, false);
}

}  // namespace
}  // namespace vortan::testing
