// Starts the program in a fresh installation whose automation script drives it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Waits up to `ms` of the program's progress for its process to end, and
// leaves it running when it does not (run.Wait kills it at its bound). An
// ended process stays a zombie until run.Wait reaps it.
inline bool WaitForEnd(ProgramRun& run, int ms) {
  const auto ended = [&] {
    std::ifstream stat("/proc/" + std::to_string(run.pid()) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
  };
  // The log closes as the program ends; its state then says whether it did.
  return run.WaitUntil(ended, ms, "the program's end") || ended();
}

// Writes an installation called `name` into `install`, its user folder
// under home's Documents, automation on and `script` (which defines
// tick_cucumber) as its per-frame script; `extra` are further generator
// flags. Then starts the program there. Call under ASSERT_NO_FATAL_FAILURE.
inline void StartScriptedRun(ProgramRun& run, const TempDir& install, const TempDir& home, const std::string& name,
                             const std::string& script, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"install", install.str(), "--name", name, "--user-folder",
                                   home.str() + "/Documents/" + name};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"--option", "Program Options/Cucumber/1", "--cucumber", script});
  ASSERT_EQ(RunFixtureGen(args), 0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  ASSERT_TRUE(run.Start(options));
}

// Where a demo run keeps its Documents folder: the user's own (under home)
// or the demo's, as ./run.sh's scenes do.
enum DemoDocuments { kDocumentsInHome, kDocumentsInDemo };

// The options that start this build's program on the demo installation in
// `demo` with automation on and the per-frame script found in `scripts`.
inline ProgramRunOptions DemoRunOptions(const std::string& demo, const std::string& home, const std::string& scripts,
                                        DemoDocuments documents = kDocumentsInHome) {
  ProgramRunOptions o;
  o.installFolder = demo;
  o.home = home;
  o.args = {"--set", "Program Options", "Cucumber", "1"};
  o.env.push_back({"CUCUMBER_TEST_ROOT", scripts});
  if (documents == kDocumentsInDemo) o.env.push_back({"XDG_DOCUMENTS_DIR", demo + "/documents"});
  return o;
}

// Runs ./run.sh from the source tree with this build's program and a demo
// folder under `work`, as a user would start the demo.
// `scene` empty: as a player starts it, on the start screen.
inline ProgramRunOptions RunShOptions(const TempDir& work, const TempDir& home, const std::string& scene = "") {
  ProgramRunOptions o;
  o.program = "/bin/bash";
  o.args = {"-c", scene.empty() ? std::string("exec ./run.sh") : "exec ./run.sh --scene " + scene};
  o.installFolder = VORTAN_TEST_SOURCE_DIR;
  o.home = home.str();
  o.env.push_back({"VORTAN_PROGRAM", ProgramPath()});
  o.env.push_back({"VORTAN_DEMO", work.str() + "/demo"});
  o.env.push_back({"CUCUMBER_TEST_ROOT", std::nullopt});
  return o;
}

}  // namespace vortan::testing
