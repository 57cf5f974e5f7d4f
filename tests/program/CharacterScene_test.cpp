// The demo scene "character": the menu that reads characters[id] shows the character's name, class and a details line on the X server's screen, and the entry the program built matches its golden lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

struct Rect {
  int x, y, w, h;
};

// Pixels of the rectangle whose colour is not the panel's.
int Ink(const ScreenPicture& p, const Rect& r, uint32_t fill) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) n += (p.At(x, y) & 0xFFFFFF) != fill;
  return n;
}

// The scene's "character: " lines, in the order logged.
std::vector<std::string> EntryLines(const std::string& log) {
  std::vector<std::string> out;
  const std::string mark = "LPRINT: character: ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t start = at + mark.size(), end = log.find('\n', start);
    out.push_back(log.substr(start, end - start));
  }
  return out;
}

TEST(CharacterScene, ShowsTheEntryThatTheProgramBuilt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir scenes, install, home;
  ASSERT_EQ(RunFixtureGen({"scenes", scenes.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--character", "--name", "CharacterScene", "--user-folder",
                           home.str() + "/Documents/CharacterScene", "--option", "Program Options/Cucumber/1",
                           "--cucumber-file", scenes.str() + "/scenes/character/cucumber.lua"}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("CharacterScene - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: character scene: shown", 120000)) << run.log();
  // The menu is drawn from the next frame on: the panel's two far corners
  // show the same fill once it is, and its lines have been drawn on it.
  const std::vector<Rect> lines = {Rect{20, 20, 440, 28}, Rect{20, 56, 440, 28}, Rect{20, 128, 440, 28}};
  ScreenPicture shown;
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown) || shown.width < 1024 || shown.height < 768) return false;
        const uint32_t a = shown.At(470, 230) & 0xFFFFFF, b = shown.At(300, 200) & 0xFFFFFF;
        if (a != b || b == 0 || Ink(shown, {300, 160, 150, 70}, b) != 0) return false;
        for (const Rect& r : lines)
          if (Ink(shown, r, b) <= 20) return false;
        return true;
      },
      60000, "the CHARACTER menu on the screen");
  ASSERT_GE(shown.width, 1024) << "no whole picture of the window\n" << run.log();
  // The panel's fill where no line is drawn; each line's rectangle has ink.
  const uint32_t fill = shown.At(300, 200) & 0xFFFFFF;
  ASSERT_NE(fill, 0u) << "the CHARACTER menu's panel is not shown";
  EXPECT_EQ(Ink(shown, {300, 160, 150, 70}, fill), 0);
  for (const Rect& r : lines)
    EXPECT_GT(Ink(shown, r, fill), 20) << "no text at " << r.x << "," << r.y;

  // The entry as the scene logged it against the golden lines.
  std::string actual;
  for (const std::string& line : EntryLines(run.log())) actual += line + "\n";
  const std::string path = std::string(VORTAN_TEST_SOURCE_DIR) + "/tests/program/golden/character_scene.txt";
  if (std::getenv("VORTAN_WRITE_GOLDEN")) std::ofstream(path) << actual;
  std::ifstream in(path);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str());
  EXPECT_NE(actual.find("name = \"Vara Quickhand\""), std::string::npos) << actual;
  EXPECT_NE(actual.find("class = \"Fighter/Thief\""), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vortan::testing
