// The whole program places characters and monsters on the demo area through the automation mode; the X server and the screenshots show the generator's expected pixels.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kW = 1024, kH = 768;

// The generator's picture of a scene in a state (animscenes.py), 1024 x 768.
ScreenPicture Expected(const std::string& scene, int state) {
  TempDir dir;
  const std::string file = dir.str() + "/view.raw";
  ScreenPicture p;
  if (RunFixtureGen({"animview", file, scene, std::to_string(state)}) != 0) return p;
  std::optional<Bytes> raw = ReadFile(file);
  if (!raw || raw->size() != size_t(kW) * kH * 4) return p;
  p.width = kW;
  p.height = kH;
  p.pixels.resize(size_t(kW) * kH);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* b = raw->data() + 4 * i;
    p.pixels[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
  }
  return p;
}

// The differing pixels, and the first few of them for the failure message.
struct Difference {
  int count = 0;
  std::string first;
};

Difference Compare(const ScreenPicture& shown, const ScreenPicture& expected) {
  Difference d;
  if (shown.width != expected.width || shown.height != expected.height) {
    d.count = -1;
    d.first = "sizes differ";
    return d;
  }
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const uint32_t a = shown.At(x, y) & 0xFFFFFF, b = expected.At(x, y) & 0xFFFFFF;
      if (a == b) continue;
      if (++d.count <= 8) {
        char line[96];
        snprintf(line, sizeof line, "(%d, %d) shows %06x, expected %06x; ", x, y, a, b);
        d.first += line;
      }
    }
  return d;
}

// Runs a scene's script in the program and judges the window on the X
// server (the last state) and each screenshot (one per state).
void RunScene(const std::string& scene, int states, const std::vector<std::string>& logged) {
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home, scripts;
  const std::string user = home.str() + "/Documents/AnimScene";
  const std::string script = scripts.str() + "/cucumber.lua";
  ASSERT_EQ(RunFixtureGen({"animscript", script, scene}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AnimScene", "--user-folder", user, "--demo-area",
                           "--demo-animations", "--option", "Program Options/Cucumber/1", "--cucumber-file", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: taken", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos) << run.log();
  // Every placing and sequence change took: no printed answer is -1.
  std::istringstream lines(run.log());
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("LPRINT: ", 0) == 0) {
      EXPECT_FALSE(line.ends_with(" -1")) << line;
    }
  }
  for (const std::string& line : logged) EXPECT_NE(run.log().find(line), std::string::npos) << line;

  const ScreenPicture last = Expected(scene, states - 1);
  ASSERT_EQ(last.width, kW);
  const unsigned long window = x.FindWindow("AnimScene - ");
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  const Difference onScreen = Compare(shown, last);
  EXPECT_EQ(onScreen.count, 0) << "X server: " << onScreen.first;
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), size_t(states)) << run.log();
  for (int state = 0; state < states; ++state) {
    ScreenPicture shot;
    ASSERT_TRUE(ReadPng(shots[size_t(state)], shot));
    const Difference d = Compare(shot, Expected(scene, state));
    EXPECT_EQ(d.count, 0) << "screenshot " << state << ": " << d.first;
  }
}

// Two equipped characters (directions 0 and 12: the layer orders of both
// and the mirroring about each centre; the colour numbers through the
// gradient) and an old-kind figure over its shadow.
TEST(AnimationProgram, CharactersWithTheirEquipmentOnTheDemoArea) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  RunScene("characters", 1, {});
}

// A monster with its weapon layer, mirrored at direction 12; a burrowing
// monster below ground, emerging, then standing above ground.
TEST(AnimationProgram, ArmedMonsterAndBurrowingMonsterEmerging) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  RunScene("monsters", 3, {"LPRINT: emerge 14", "LPRINT: ready 7"});
}

// A dragon of nine pieces joined at its anchor, a bird and a monster drawn
// from one file per action with its weapon.
TEST(AnimationProgram, DragonBirdAndOneFilePerActionMonster) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  RunScene("large", 1, {});
}

}  // namespace
}  // namespace vortan::testing
