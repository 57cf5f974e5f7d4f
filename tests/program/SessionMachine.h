// One machine of the whole-program session tests: a fixture installation with a Documents folder under its own HOME, started with command-line arguments.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The installation runs `script` as its scenario; each of `options` is one
// more "Section/Key/Value" of its options, and `gen` more words of the
// generator's install command ("--menus").
inline ProgramRunOptions SessionMachine(const TempDir& install, const TempDir& home, const std::string& name,
                                        const std::string& script, std::vector<std::string> args,
                                        const std::vector<std::string>& options = {},
                                        const std::vector<std::string>& gen = {}) {
  std::vector<std::string> words = {"install", install.str(), "--name", name, "--user-folder",
                                    home.str() + "/Documents/" + name, "--option", "Program Options/Cucumber/1",
                                    "--cucumber", script};
  for (const std::string& o : options) words.insert(words.end(), {"--option", o});
  words.insert(words.end(), gen.begin(), gen.end());
  ProgramRunOptions o;
  EXPECT_EQ(RunFixtureGen(words), 0);
  o.installFolder = install.str();
  o.home = home.str();
  o.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  o.args = std::move(args);
  return o;
}

// Lua for the scene of a "+host NAME" machine: the command line opens the
// create menu with NAME in its name edit, and `pressNew()` (called from the
// scene's tick) presses its New once then, as the player would.
inline std::string PressNewScript(const std::string& session) {
  return "local pressedNew = false\n"
         "local function pressNew()\n"
         "  if not pressedNew and connectionSessionNameEdit == '" + session + "' then\n"
         "    pressedNew = true\n"
         "    connectionScreen:OnNewGameButtonClick()\n"
         "  end\n"
         "end\n";
}

}  // namespace vortan::testing
