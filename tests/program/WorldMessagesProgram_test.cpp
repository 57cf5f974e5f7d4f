// Whole program, two machines in one network namespace of their own: a door the host opens opens on the client, and a global a client sets holds on both.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47660;

// One machine's scene: the travel world (members 0 and 1 the host's, 2 the
// client's) with the host's closed door, joined over the session. Once both
// are in, the host's member 0 opens the door and the client's member 2 sets
// the global "SHAREDVAL" to 42; each machine prints what it sees of both.
std::string Scene(const std::string& role) {
  return "role = '" + role + "'\n"
         "n = 0 started = false ready = -1 said = {}\n"
         "function once(text) if not said[text] then said[text] = true print(text) end end\n"
         "function tick_cucumber()\n"
         "  n = n + 1\n"
         "  if n == 2 then\n"
         "    TestHook_BuildTravelWorld('VNJOIN')\n"
         "    TestHook_AddTravelDoor()\n"
         "    TestHook_ShowWorld()\n"
         "    TestHook_StartWorldTimer()\n"
         "    TestHook_ShowArea('VNTRVA', 0, 0)\n"
         "    started = TestHook_StartTestSession(role, " +
         std::to_string(kPort) +
         ", 30)\n"
         "  end\n"
         "  if not started then return end\n"
         "  TestHook_RunVisibleArea()\n"
         "  local e = TestHook_PumpSession()\n"
         "  if ready < 0 then\n"
         "    if (role == 'host' and TestHook_HasPlayer('Client')) or (role == 'client' and e == 'joined') then\n"
         "      ready = n once(role .. ' ready')\n"
         "      if TestHook_TravelDoorOpen() then once(role .. ' door open too early') end\n"
         "    end\n"
         "    return\n"
         "  end\n"
         "  if n == ready + 90 then\n"
         "    if role == 'host' then TestHook_ToggleTravelDoor(0) else TestHook_SetMemberGlobal(2, 'SHAREDVAL', 42) end\n"
         "  end\n"
         "  if TestHook_TravelDoorOpen() then once(role .. ' door open') end\n"
         "  if TestHook_GlobalValue('SHAREDVAL') == 42 then once(role .. ' variable 42') end\n"
         "end\n";
}

struct Machines {
  TempDir install[2], home[2];
  NetProcesses net;
  ProgramRun* run[2] = {nullptr, nullptr};

  void Start() {
    ASSERT_TRUE(net.Open(240000));
    for (int i = 0; i < 2; ++i) {
      const std::string role = i == 0 ? "host" : "client";
      ASSERT_EQ(RunFixtureGen({"demo", install[i].str()}), 0);
      ASSERT_EQ(RunFixtureGen({"install", install[i].str(), "--no-engine", "--user-folder",
                               home[i].str() + "/Documents/Vortan", "--option", "Program Options/Cucumber/1",
                               "--cucumber", Scene(role)}),
                0);
      ProgramRunOptions o;
      o.installFolder = install[i].str();
      o.home = home[i].str();
      o.env.push_back({"CUCUMBER_TEST_ROOT", install[i].str()});
      run[i] = net.StartWith(o);
      ASSERT_NE(run[i], nullptr);
      if (i == 0) {
        ASSERT_TRUE(run[0]->WaitForLog("Test session: host, player 1", 60000)) << run[0]->log();
      }
    }
  }
  ProgramRun& host() { return *run[0]; }
  ProgramRun& client() { return *run[1]; }
  std::string Logs() { return host().log() + "\n--- client\n" + client().log(); }
  ~Machines() {
    for (ProgramRun* r : run)
      if (r != nullptr) r->Signal(SIGKILL);
  }
};

TEST(WorldMessagesProgram, TheHostsDoorOpensOnTheClientAndAClientsGlobalHoldsOnBoth) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  Machines m;
  ASSERT_NO_FATAL_FAILURE(m.Start());
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host door open", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client door open", 30000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client variable 42", 30000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host variable 42", 30000)) << m.Logs();
  EXPECT_EQ(m.Logs().find("door open too early"), std::string::npos) << m.Logs();
}

}  // namespace
}  // namespace vortan::testing
