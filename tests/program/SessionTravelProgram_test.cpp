// Whole program, two machines: each program with its own HOME, both in one network namespace of their own, joined
// by their sessions over ENet on its loopback; a transition and a party travel end alike on both, a forged request
// gets 0 and a silent client is dropped at the time-out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Why the machine cannot give the programs network namespaces of their own,
// or empty when it can.
std::string NetNamespaceRefusal() {
  if (access("/usr/bin/unshare", X_OK) != 0) return "no /usr/bin/unshare";
  if (access("/usr/bin/nsenter", X_OK) != 0) return "no /usr/bin/nsenter";
  const int rc = std::system("/usr/bin/unshare -n sh -c 'ip link set lo up' >/dev/null 2>&1");
  if (rc != 0) return "unshare -n refused (exit " + std::to_string(rc) + "): no network namespaces here";
  return "";
}

// Writes the installation (with the start areas AR0100 and AR0200) and
// starts the program in it: the host in a new network namespace with only
// its loopback up (`unshare -n`), the client inside the host's namespace
// (`nsenter --net`), so that their traffic reaches nothing else.
void StartMachine(ProgramRun& run, const TempDir& install, const TempDir& home, const std::string& name,
                  const std::string& script, pid_t hostPid) {
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", name, "--user-folder",
                           home.str() + "/Documents/" + name, "--start-area", "--option",
                           "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  if (hostPid < 0) {
    options.program = "/usr/bin/unshare";
    options.args = {"-n", "/bin/sh", "-c", "ip link set lo up && exec \"$0\"", ProgramPath()};
  } else {
    options.program = "/usr/bin/nsenter";
    options.args = {"--net=/proc/" + std::to_string(hostPid) + "/ns/net", ProgramPath()};
  }
  ASSERT_TRUE(run.Start(options));
}

// The "Traveller i: AREA (x, y) facing f" lines of a log, in order.
std::vector<std::string> Travellers(const std::string& log) {
  std::vector<std::string> out;
  for (size_t at = log.find("Traveller "); at != std::string::npos; at = log.find("Traveller ", at + 1)) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
}

// The host grants what the client asks; once the client's last request (a
// forged one) is answered, the host moves a member of its own while the
// client no longer listens.
std::string HostScript() {
  return "n = 0 started = false silentAt = -1\n"
         "function tick_cucumber()\n"
         "  n = n + 1\n"
         "  if n == 1 then\n"
         "    TestHook_BuildTravelWorld()\n"
         "    started = TestHook_StartTestSession('host', 47630, 4)\n"
         "  end\n"
         "  if not started then return end\n"
         "  if silentAt < 0 then\n"
         "    local e = TestHook_PumpSession()\n"
         "    if e == 'granted X 1' then TestHook_LogTravellers() end\n"
         "    if e == 'granted x 1' then TestHook_LogTravellers() print('host travelled') end\n"
         "    if e == 'granted X 0' then silentAt = n + 60 end\n"
         "  elseif n == silentAt then\n"
         "    TestHook_TransitionToArea(0, 'AR0200', 40, 100, 2)\n"
         "    TestHook_LogTravellers()\n"
         "    print('host done')\n"
         "  end\n"
         "end\n";
}

// The client joins, moves its member to AR0200, leads the party to AR0100,
// then asks to move a member of the host's and goes silent (its travel
// receivers stop answering). The member is sent
// with an even facing: every pose but walking keeps only the even
// directions, and the idle pose the client's machine gives its idle member
// after a number of updates (more of them under load) would round an odd
// one down on the client alone.
std::string ClientScript() {
  return "n = 0 started = false step = -1 joinedAt = 0\n"
         "function tick_cucumber()\n"
         "  n = n + 1\n"
         "  if n == 1 then\n"
         "    TestHook_BuildTravelWorld()\n"
         "    started = TestHook_StartTestSession('client', 47630, 30)\n"
         "  end\n"
         "  if not started or step == 4 then return end\n"
         "  local e = TestHook_PumpSession()\n"
         "  if step == -1 and e == 'joined' then joinedAt = n step = 0\n"
         "  elseif step == 0 and n == joinedAt + 10 then\n"
         "    TestHook_RequestTransition(2, 'AR0200', 40, 100, 6) step = 1\n"
         "  elseif step == 1 and e == 'X 1' then\n"
         "    TestHook_LogTravellers() print('client transition')\n"
         "    TestHook_RequestPartyTravel(2) step = 2\n"
         "  elseif step == 2 and e == 'x 1' then\n"
         "    TestHook_LogTravellers() print('client travelled')\n"
         "    TestHook_RequestTransition(0, 'AR0200', 40, 100, 0) step = 3\n"
         "  elseif step == 3 and e ~= nil then\n"
         "    TestHook_StopTravelReceivers() print('client forged ' .. e) step = 4\n"
         "  end\n"
         "end\n";
}

TEST(SessionTravelProgram, TwoMachinesTravelAlikeRefuseAForgedRequestAndDropASilentClient) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const std::string refusal = NetNamespaceRefusal();
  if (!refusal.empty()) {
    std::printf("skipped: %s\n", refusal.c_str());
    GTEST_SKIP() << refusal;
  }
  TempDir hostInstall, hostHome, clientInstall, clientHome;
  ProgramRun host, client;
  ASSERT_NO_FATAL_FAILURE(StartMachine(host, hostInstall, hostHome, "HostMachine", HostScript(), -1));
  // The client starts once the host listens (on the default port).
  ASSERT_TRUE(host.WaitForLog("Test session: host, player 1", 60000)) << host.log();
  ASSERT_NO_FATAL_FAILURE(
      StartMachine(client, clientInstall, clientHome, "ClientMachine", ClientScript(), host.pid()));

  ASSERT_TRUE(client.WaitForLog("LPRINT: client forged", 120000)) << client.log() << "\n--- host\n" << host.log();
  ASSERT_TRUE(host.WaitForLog("LPRINT: host done", 60000)) << host.log();
  const std::string& h = host.log();
  const std::string& c = client.log();
  EXPECT_NE(h.find("Test session: host, player 1"), std::string::npos) << h;
  EXPECT_NE(c.find("Test session: client, player 2"), std::string::npos) << c;

  // The transition: the client's member stands on AR0200 where the client
  // put it, on both machines.
  const size_t clientTransition = c.find("LPRINT: client transition");
  ASSERT_NE(clientTransition, std::string::npos) << c;
  const std::vector<std::string> afterTransition = Travellers(c);
  ASSERT_EQ(afterTransition.size(), 6u) << c;  // after the transition and after the travel
  EXPECT_EQ(afterTransition[2].rfind("Traveller 2: AR0200 (", 0), 0u) << afterTransition[2];
  EXPECT_NE(afterTransition[2].find("facing 6"), std::string::npos) << afterTransition[2];
  EXPECT_NE(h.find("transition request of player 2 answered 1"), std::string::npos) << h;

  // The party travel: the same three places on AR0100 on both machines, in
  // formation around the entrance "Start" (320, 240), facing its way (4).
  const std::vector<std::string> clientTravel(afterTransition.begin() + 3, afterTransition.end());
  const std::vector<std::string> hostLines = Travellers(h);
  // After the transition, the travel and the silent transition.
  ASSERT_EQ(hostLines.size(), 9u) << h;
  EXPECT_EQ(std::vector<std::string>(hostLines.begin(), hostLines.begin() + 3),
            std::vector<std::string>(afterTransition.begin(), afterTransition.begin() + 3));
  const std::vector<std::string> hostTravel(hostLines.begin() + 3, hostLines.begin() + 6);
  EXPECT_EQ(hostTravel, clientTravel) << h << "\n--- client\n" << c;
  std::set<std::pair<int, int>> cells;
  for (const std::string& line : clientTravel) {
    int i = 0, x = 0, y = 0, f = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Traveller %d: AR0100 (%d, %d) facing %d", &i, &x, &y, &f), 4) << line;
    EXPECT_LE(std::abs(x / 16 - 20), 4) << line;
    EXPECT_LE(std::abs(y / 12 - 20), 4) << line;
    EXPECT_EQ(f, 4) << line;
    cells.insert({x / 16, y / 12});
  }
  EXPECT_EQ(cells.size(), 3u);

  // A request to move the host's member gets 0 and moves nobody.
  EXPECT_NE(c.find("LPRINT: client forged X 0"), std::string::npos) << c;
  EXPECT_NE(h.find("transition request of player 2 answered 0"), std::string::npos) << h;

  // The silent client: counted down from the time-out, dropped at 0; the
  // host's member moved all the same.
  const size_t silent = h.find("transition request of player 2 answered 0");
  ASSERT_NE(silent, std::string::npos) << h;
  const size_t from = h.find("Session: countdown 3", silent);
  ASSERT_NE(from, std::string::npos) << h;
  const size_t zero = h.find("Session: countdown 0", from);
  ASSERT_NE(zero, std::string::npos) << h;
  EXPECT_NE(h.find("Session: player 2 dropped: no sync signal within the client time-out", zero), std::string::npos)
      << h;
  EXPECT_EQ(hostLines[6].rfind("Traveller 0: AR0200 (", 0), 0u) << hostLines[6];
  host.Signal(SIGKILL);
  client.Signal(SIGKILL);
  host.Wait();
  client.Wait();
}

}  // namespace
}  // namespace vortan::testing
