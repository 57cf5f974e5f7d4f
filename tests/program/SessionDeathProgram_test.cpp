// Whole program, two machines in one network namespace of their own: each machine selects its own party member, which then dies; it leaves the selection there and both machines show both deaths' texts.
#include <gtest/gtest.h>

#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47674;

// Both machines build the travel world (members 0 and 1 the host's, 2 the
// client's) with the death's event text switched on. Each selects its own
// member (the host 1, the client 2) and tells how many it has selected;
// the host kills member 1, and the client kills member 2 once it has seen
// member 1 dead. Each tells its selection in the tick its own member's
// death has run (the death runs with the messages, after the world's
// update and before the scene's tick) and thirty ticks after both died.
std::string Scene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = 31, .timer = true, .area = "VNTRVA",
      .globals = "bothDeadAt = -1",
      .functions = "function selected() return TestHook_PartyVoiceState():match('^(%d+) selected') end\n"
                   "function alive(i) local _, _, _, a = TestHook_LogWalker(i, role .. ' member ' .. i) return a end\n",
      .beforePump = "  TestHook_RevealMembers()\n",
      .body = "  local own = role == 'host' and 1 or 2\n"
              "  if n == ready + 30 then TestHook_SelectMember(own) end\n"
              "  if n == ready + 45 then print(role .. ' selected before ' .. selected()) end\n"
              "  local first, second = alive(1), alive(2)\n"
              "  if not first then once(role .. ' sees member 1 dead') end\n"
              "  if not second then once(role .. ' sees member 2 dead') end\n"
              "  if not alive(own) then once(role .. ' selected at death ' .. selected()) end\n"
              "  if role == 'host' and n == ready + 60 then TestHook_KillMember(1) end\n"
              "  if role == 'client' and not first and not said.killed then said.killed = true TestHook_KillMember(2) end\n"
              "  if not first and not second and bothDeadAt < 0 then bothDeadAt = n end\n"
              "  if bothDeadAt >= 0 and n == bothDeadAt + 30 then print(role .. ' selected after ' .. selected()) end\n"}
      .Lua();
}

// The machines of TwoMachines, each with the auto-pause reason of a death
// (0x10) among its game options.
struct DeathMachines : TwoMachines {
  void Start() {
    ASSERT_TRUE(net.Open(240000));
    for (int i = 0; i < 2; ++i) {
      const std::string role = i == 0 ? "host" : "client";
      ASSERT_EQ(RunFixtureGen({"demo", install[i].str()}), 0);
      ASSERT_EQ(RunFixtureGen({"install", install[i].str(), "--no-engine", "--user-folder",
                               home[i].str() + "/Documents/Vortan", "--option", "Program Options/Cucumber/1",
                               "--option", "Game Options/Auto Pause State/16", "--cucumber", Scene(role)}),
                0);
      ProgramRunOptions o;
      o.installFolder = install[i].str();
      o.home = home[i].str();
      o.env.push_back({"CUCUMBER_TEST_ROOT", install[i].str()});
      run[i] = net.StartWith(o);
      ASSERT_NE(run[i], nullptr);
      if (i == 0) {
        ASSERT_TRUE(run[0]->WaitForLog("Test session: host, player 1", 120000)) << run[0]->log();
      }
    }
  }
};

// The number of lines of a log that end with `text`.
int LinesEndingWith(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text + "\n"); at != std::string::npos; at = log.find(text + "\n", at + 1)) ++n;
  return n;
}

TEST(SessionDeathProgram, AMemberWhoDiesLeavesTheSelectionAndBothMachinesShowTheDeath) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  DeathMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start());
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host selected after ", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client selected after ", 60000)) << m.Logs();
  const std::string h = m.host().log(), c = m.client().log();
  // Each had its own member selected, and has none once it died.
  EXPECT_NE(h.find("LPRINT: host selected before 1"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client selected before 1"), std::string::npos) << m.Logs();
  EXPECT_NE(h.find("LPRINT: host selected at death 0"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client selected at death 0"), std::string::npos) << m.Logs();
  EXPECT_NE(h.find("LPRINT: host selected after 0"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("LPRINT: client selected after 0"), std::string::npos) << m.Logs();
  // Both deaths reached both machines, and each shows the death text of
  // both members.
  for (const std::string& log : {h, c})
    for (const char* seen : {"sees member 1 dead", "sees member 2 dead"})
      EXPECT_NE(log.find(seen), std::string::npos) << seen << "\n" << m.Logs();
  EXPECT_GE(LinesEndingWith(h, ": Party member killed"), 2) << m.Logs();
  EXPECT_GE(LinesEndingWith(c, ": Party member killed"), 2) << m.Logs();
}

}  // namespace
}  // namespace vortan::testing
