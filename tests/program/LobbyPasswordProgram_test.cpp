// Whole program over the lobby with protected games: two hosts and a player, each through the connection screen, in a network namespace of their own with a chat service; every protected game asks for its own password, a wrong one is refused, and no password reaches a log or a file of the player's.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/LobbyServers.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// Every file under a folder, read whole, one after another.
std::string FolderText(const std::string& folder) {
  std::string all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (const std::optional<Bytes> bytes = ReadFile(entry.path().string()))
      all += entry.path().string() + "\n" + std::string(bytes->begin(), bytes->end()) + "\n";
  }
  return all;
}

// The demo's "lobbypassword" scene: Hal hosts "Demo" (password
// "alpha-7731"), Bo hosts "Second" ("beta-4409"), Ann joins "Demo" typing
// "wrong-5521" and then "Second" typing "beta-4409"; Ann's window is on an
// X server of its own.
TEST(LobbyPasswordProgram, EachProtectedGameAsksForItsPasswordAndAWrongOneIsRefused) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  if (!InPrivateNetwork()) return;
  TempDir work, halHome, boHome, annHome;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = demo + "/scenes/lobbypassword";
  ProgramRun chat;
  ProgramRunOptions p;
  p.program = "/usr/bin/prosody";
  p.home = work.str();
  p.args = {"--config", scene + "/prosody.cfg.lua", "-F"};
  ASSERT_TRUE(chat.Start(p));
  const bool listening = chat.WaitUntil([] { return ChatService::PortOpen(5222); }, 60000, "the chat service's port");
  ASSERT_TRUE(listening) << chat.log();

  ProgramRun hal, bo, ann;
  ASSERT_TRUE(hal.Start(DemoRunOptions(demo, halHome.str(), scene)));
  ASSERT_TRUE(bo.Start(DemoRunOptions(demo, boHome.str(), scene + "/second")));
  ASSERT_TRUE(hal.WaitForLog("LPRINT: lobby Hal: hosting true", 120000)) << hal.log() << chat.log();
  ASSERT_TRUE(bo.WaitForLog("LPRINT: lobby Bo: hosting true", 120000)) << bo.log() << chat.log();

  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ProgramRunOptions a = DemoRunOptions(demo, annHome.str(), scene + "/peer");
  a.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(ann.Start(a));
  ASSERT_NE(x.FindWindow("Vortan - ", 120000), 0u) << ann.log();

  // The first protected game asks; the wrong password is refused with the
  // host's refusal text of a wrong password.
  ASSERT_TRUE(ann.WaitForLog("LPRINT: lobby Ann: password asked for Demo", 120000)) << ann.log();
  ASSERT_TRUE(ann.WaitForLog("LPRINT: lobby Ann: join refused 0xF00406", 60000)) << ann.log();
  // The second protected game asks again: the password typed before is
  // not taken for it.
  ASSERT_TRUE(ann.WaitForLog("LPRINT: lobby Ann: password asked for Second", 60000)) << ann.log();
  EXPECT_TRUE(ann.WaitForLog("LPRINT: lobby Ann: join joined Second", 60000)) << ann.log();
  EXPECT_TRUE(ann.WaitForLog("connection screen: registered as Ann", 60000)) << ann.log();
  EXPECT_TRUE(bo.WaitForLog("LPRINT: lobby Bo: players 2", 60000)) << bo.log();
  EXPECT_EQ(hal.log().find("lobby Hal: players 2"), std::string::npos) << hal.log();

  // No password typed by Ann is in her log or in any file of her home
  // (options, the lobby's own log).
  const std::string annFiles = FolderText(annHome.str());
  for (const char* secret : {"wrong-5521", "beta-4409"}) {
    EXPECT_EQ(ann.log().find(secret), std::string::npos) << secret;
    EXPECT_EQ(annFiles.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(annFiles.find("jingle.log"), std::string::npos) << "the lobby wrote no log to look into";
  chat.Signal(SIGKILL);
  chat.Wait(5000);
}

}  // namespace
}  // namespace vortan::testing
