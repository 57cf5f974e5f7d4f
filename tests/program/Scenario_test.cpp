// Whole-program test of the README's scenario: its command line run as written, through run.sh and the demo installation.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The README's section on scenarios, from its heading to the next one.
std::string ScenarioSection() {
  std::ifstream in(std::string(VORTAN_TEST_SOURCE_DIR) + "/README.md");
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  size_t start = text.find("\n## Scenarios and demo scenes\n");
  if (start == std::string::npos) return std::string();
  size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first command of the section's indented blocks that starts run.sh.
std::string ReadmeCommand(const std::string& section) {
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    ./run.sh", 0) == 0) return line.substr(4);
  }
  return std::string();
}

// The first "build/demo/...png" the section names.
std::string ReadmeScreenshot(const std::string& section) {
  size_t at = section.find("`build/demo/");
  while (at != std::string::npos) {
    size_t close = section.find('`', at + 1);
    std::string path = section.substr(at + 1, close - at - 1);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return path;
    at = section.find("`build/demo/", close);
  }
  return std::string();
}

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
  // run.sh with a shell command line, from the source tree as a user types
  // it; the program of this build and a demo folder of the test's own.
  ProgramRunOptions Shell(const std::string& command) const {
    ProgramRunOptions o;
    o.program = "/bin/bash";
    o.args = {"-c", command};
    o.installFolder = VORTAN_TEST_SOURCE_DIR;
    o.home = home.str();
    o.env.push_back({"VORTAN_PROGRAM", ProgramPath()});
    o.env.push_back({"VORTAN_DEMO", demo()});
    o.env.push_back({"CUCUMBER_TEST_ROOT", std::nullopt});
    return o;
  }
  std::string demo() const { return work.str() + "/demo"; }

  TempDir work;
  TempDir home;
};

TEST_F(ScenarioTest, TheReadmesScenarioTakesAScreenshotAndQuits) {
  const std::string section = ScenarioSection();
  ASSERT_FALSE(section.empty()) << "README.md has no scenario section";
  const std::string command = ReadmeCommand(section);
  ASSERT_EQ(command, "./run.sh --scene screenshot");
  const std::string shot = ReadmeScreenshot(section);
  ASSERT_FALSE(shot.empty()) << "the section names no screenshot file";

  const std::unique_ptr<ProgramRun> ended = RunToExit(Shell(command), 90000);
  ASSERT_NE(ended, nullptr);
  const ProgramRun& run = *ended;
  ASSERT_TRUE(run.exited()) << run.log();
  EXPECT_EQ(run.termSignal(), 0) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  EXPECT_NE(run.log().find("LPRINT: screenshot scene: done"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("CUCUMBER: "), std::string::npos) << run.log();

  // The picture lies where the README says, inside the demo folder.
  const fs::path picture = fs::path(demo()) / shot.substr(std::string("build/demo/").size());
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(picture.c_str(), &w, &h, &n, 3);
  ASSERT_NE(png, nullptr) << picture << "\n" << run.log();
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  stbi_image_free(png);
  // The scene's automation switch stayed in the demo's own Documents folder.
  EXPECT_FALSE(fs::exists(home.path() / "Documents" / "Vortan"));
}

TEST_F(ScenarioTest, UnknownOrUnsafeScenesAreRefused) {
  for (const char* name : {"nosuch", "../scenes/screenshot", "screenshot/.."}) {
    ProgramRun run;
    ASSERT_TRUE(run.Start(Shell(std::string("./run.sh --scene '") + name + "'")));
    ASSERT_TRUE(run.Wait(60000)) << run.log();
    EXPECT_EQ(run.exitCode(), 2) << name << "\n" << run.log();
    // The list names every scene, in order; other scenes may sit between.
    const size_t list = run.log().find("the scenes are: ");
    ASSERT_NE(list, std::string::npos) << run.log();
    const std::string names = run.log().substr(list, run.log().find('\n', list) - list) + " ";
    size_t at = 0;
    for (const char* scene : {" animations ", " area ", " fog ", " party ", " rain ", " screenshot ", " sound "}) {
      at = names.find(scene, at);
      EXPECT_NE(at, std::string::npos) << scene << " in " << names;
    }
  }
  ProgramRun missing;
  ASSERT_TRUE(missing.Start(Shell("./run.sh --scene")));
  ASSERT_TRUE(missing.Wait(60000));
  EXPECT_EQ(missing.exitCode(), 2) << missing.log();
}

}  // namespace
}  // namespace vortan::testing
