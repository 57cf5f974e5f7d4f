// Whole program, the demo's join scene: two programs in a network namespace of their own, the client takes over the host's session settings and the party's characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// The words of a scene's "args" file, as run.sh reads them.
std::vector<std::string> ArgsFile(const std::string& path) {
  std::vector<std::string> words;
  const std::optional<Bytes> bytes = ReadFile(path);
  if (!bytes) return words;
  std::string word;
  for (uint8_t b : *bytes) {
    if (b == ' ' || b == '\n' || b == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += char(b);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The text after the last "join scene: NAME settings " line of a log.
std::string LastSettings(const std::string& log, const std::string& name) {
  const std::string key = "join scene: " + name + " settings ";
  const size_t at = log.rfind(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return log.substr(from, log.find('\n', from) - from);
}

// The two programs as run.sh starts them for the scene (the scene's folder
// and its peer's, each with its args file), here each in the test's
// namespace under its own HOME.
TEST(JoinScene, TheClientTakesOverTheHostsSettingsAndCharacters) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TempDir work, hostHome, clientHome;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = demo + "/scenes/join";
  NetProcesses group;
  ASSERT_TRUE(group.Open(600000));
  ProgramRunOptions h = DemoRunOptions(demo, hostHome.str(), scene);
  for (const std::string& w : ArgsFile(scene + "/args")) h.args.push_back(w);
  ProgramRun* host = group.StartWith(h);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForLog("connection screen: hosting \"Demo\" as Hal", 120000)) << host->log();
  ProgramRunOptions c = DemoRunOptions(demo, clientHome.str(), scene + "/peer");
  for (const std::string& w : ArgsFile(scene + "/peer/args")) c.args.push_back(w);
  ProgramRun* client = group.StartWith(c);
  ASSERT_NE(client, nullptr);

  ASSERT_TRUE(host->WaitForLog("LPRINT: join scene: Hal shared ", 120000)) << host->log() << client->log();
  ASSERT_TRUE(host->WaitForLog("Shared party: 6 characters to 1 players", 60000)) << host->log();
  // The host's line of its six characters, each now held by its player
  // (ID 1) with a character in it.
  ASSERT_TRUE(host->WaitForLog("LPRINT: join scene: Hal characters 6: ", 60000)) << host->log();
  // Every character arrives whole on the client, under the same name and
  // owner (the object IDs are each machine's own).
  ASSERT_TRUE(client->WaitForLog("LPRINT: join scene: Ann characters 6: ", 60000)) << client->log();
  const auto withoutIds = [](const std::string& log, const std::string& key) {
    const size_t at = log.rfind(key);
    std::string line = log.substr(at + key.size(), log.find('\n', at) - at - key.size());
    for (size_t id = line.find(" (id "); id != std::string::npos; id = line.find(" (id ", id + 1))
      line.erase(id, line.find(')', id) + 1 - id);
    return line;
  };
  const std::string hostCharacters = withoutIds(host->log(), "LPRINT: join scene: Hal characters 6: ");
  // The client's lobby lists the host's new game's party before the
  // shared characters replace it: its last line is the one compared.
  std::string clientCharacters;
  client->WaitUntil(
      [&] {
        clientCharacters = withoutIds(client->log(), "LPRINT: join scene: Ann characters 6: ");
        return clientCharacters == hostCharacters;
      },
      60000, "the client's characters as the host's");
  EXPECT_EQ(clientCharacters, hostCharacters) << "the client's last characters line";
  EXPECT_NE(hostCharacters.find("0: Tamsin owner 1 status 1; 1: Orrin owner 1 status 1"), std::string::npos)
      << hostCharacters;

  // The settings the host changed reach the client whole: the import mode
  // 2, pause for newcomers (kind 4 of the default set) and party travel
  // for Ann (kind 1 of player slot 1).
  std::string hostSettings, clientSettings;
  // Both logs are read between the looks (each read gives up at once).
  WaitUntilProgress(
      [&] {
        hostSettings = LastSettings(host->log(), "Hal");
        clientSettings = LastSettings(client->log(), "Ann");
        return !hostSettings.empty() && hostSettings == clientSettings &&
               hostSettings.find("import 2") != std::string::npos;
      },
      60000,
      [&](int ms) {
        host->ReadFor(ms / 2);
        client->ReadFor(ms / 2);
      });
  EXPECT_EQ(clientSettings, hostSettings) << client->log() << "\n--- host\n" << host->log();
  EXPECT_NE(hostSettings.find("import 2, "), std::string::npos) << hostSettings;
  EXPECT_NE(hostSettings.find("default 00001001"), std::string::npos) << hostSettings;
  EXPECT_NE(hostSettings.find("players 11111111 01000001 00001001 "), std::string::npos) << hostSettings;
  EXPECT_NE(hostSettings.find("characters 1/1 1/1 1/1 1/1 1/1 1/1"), std::string::npos) << hostSettings;
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
