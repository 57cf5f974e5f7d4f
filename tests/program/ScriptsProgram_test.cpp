// Whole program in the demo installation: the area runner answers its creation while paused, the door answers a trigger at the pass its ID schedules, the game runner runs its script from slot 6, and the scripts scene logs passes, responses and statuses.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace vortan::testing;

namespace {

// Ticks 1 to 80: a new game (paused), the area runner's first update and
// two more while paused, the game runner stepped, variables read, then the
// clock started; an action queued on the door at tick 8, its timer's
// trigger raised at tick 12; quits at tick 80.
constexpr char kScript[] = R"(
local ticks = 0
local function state(name)
  local s = TestHook_ScriptState(name)
  if s == nil then return "none" end
  return string.format("type 0x%02X update %d passes %d slot %d block %d action %d queue [%s]",
                       s.type, s.update, s.passes, s.slot, s.block, s.action, table.concat(s.queue, " "))
end
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 1 then
    TestHook_LogScriptPasses(true)
    print("new game " .. tostring(TestHook_NewGame()))
    TestHook_RunVisibleArea()
    print("area runner first: " .. state("area runner"))
    TestHook_RunVisibleArea()
    TestHook_RunVisibleArea()
    print("area runner paused: " .. state("area runner"))
    print("game runner stepped " .. tostring(TestHook_StepGameRunner(1)))
    print("game runner: " .. state("game runner"))
    TestHook_StepGameRunner(2)
    print("variable AR0100 SEEN " .. tostring(TestHook_ReadVariable("AR0100", "SEEN")))
    print("variable MYAREA COUNT " .. tostring(TestHook_ReadVariable("MYAREA", "COUNT", "Door1")))
    print("variable GLOBAL START_FLAG " .. tostring(TestHook_ReadVariable("GLOBAL", "START_FLAG")))
    print("variable GLOBAL NOSUCH " .. tostring(TestHook_ReadVariable("GLOBAL", "NOSUCH")))
    print("queue on nobody " .. tostring(TestHook_QueueAction("nobody", 36)))
    print("trigger on nobody " .. tostring(TestHook_AddTrigger("nobody", 0x22, 1)))
    TestHook_StartWorldTimer()
  end
  TestHook_UpdateWorldTimer()
  TestHook_RunVisibleArea()
  if ticks == 8 then print("queued on the door " .. tostring(TestHook_QueueAction("Door1", 1))) end
  if ticks == 12 then print("trigger on the door " .. tostring(TestHook_AddTrigger("Door1", 0x22, 1))) end
  if ticks == 80 then
    print("scripts run: done")
    TestHook_Quit()
  end
end
)";

ProgramRunOptions DemoRun(const std::string& demo, const std::string& home, const std::string& scriptFolder) {
  ProgramRunOptions o = DemoRunOptions(demo, home, scriptFolder);
  return o;
}

std::string LineAt(const std::string& log, size_t at) { return log.substr(at, log.find('\n', at) - at); }

std::string LineWith(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  return at == std::string::npos ? std::string() : LineAt(log, at);
}

}  // namespace

TEST(ScriptsProgram, RunnersAndTheDoorAnswerTheirScriptsOnSchedule) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo", folder = work.str() + "/script";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(folder);
  std::ofstream(folder + "/cucumber.lua") << kScript;
  const std::unique_ptr<ProgramRun> run = RunToExit(DemoRun(demo, home.str(), folder), 120000);
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(run->exited()) << run->log();
  EXPECT_EQ(run->exitCode(), 0) << run->log();
  const std::string& log = run->log();
  ASSERT_NE(log.find("LPRINT: scripts run: done"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: new game true"), std::string::npos) << log;

  // The area script answers the creation trigger at the runner's first,
  // paused update: both creation blocks joined by Continue, from slot 6.
  // The instant actions ran (the mark, the timer, Continue; the door's
  // timer went to the door), the wait holds until the clock runs.
  EXPECT_NE(log.find("LPRINT: area runner first: type 0x61 update 1 passes 1 slot 6 block 2 action 63 queue [86]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("LPRINT: area runner paused: type 0x61 update 1 passes 1 slot 6 block 2 action 63 queue [86]"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("(area runner), slot 6 block 2 response "), std::string::npos) << log;
  EXPECT_NE(log.find("(area runner), action 36 status 0xFFFF"), std::string::npos) << log;
  // The forwarded timer ran on the door.
  EXPECT_NE(log.find("(Door1), action 61 status 0xFFFF"), std::string::npos) << log;
  // Once the clock runs the wait of a second ends and the mark goes.
  EXPECT_NE(log.find("(area runner), action 63 status 0xFFFF"), std::string::npos) << log;
  EXPECT_NE(log.find("(area runner), action 86 status 0xFFFF"), std::string::npos) << log;

  // The game runner's first step queues VORTAN's creation response from
  // slot 6; it stands on no area, so the update stops before running it.
  EXPECT_NE(log.find("LPRINT: game runner stepped true"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: game runner: type 0x71 update 1 passes 1 slot 6 block 1 action 86 queue [30 86]"),
            std::string::npos)
      << log;
  // Paused, its next steps run the instant chain.
  EXPECT_NE(log.find("(game runner), action 30 status "), std::string::npos) << log;

  // Variables of each scope, missing ones nil.
  EXPECT_NE(log.find("LPRINT: variable AR0100 SEEN 1"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: variable MYAREA COUNT 7"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: variable GLOBAL START_FLAG 1"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: variable GLOBAL NOSUCH nil"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: queue on nobody false"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: trigger on nobody false"), std::string::npos) << log;

  // An action queued through the hook runs on the door: 1 fails there.
  EXPECT_NE(log.find("LPRINT: queued on the door true"), std::string::npos) << log;
  EXPECT_NE(log.find("(Door1), action 1 status 0xFFFE"), std::string::npos) << log;

  // The door's timer trigger: its next due pass answers it, at the first
  // update after the trigger whose low four bits are the door's ID's.
  const std::string raised = LineWith(log, "TestHook_AddTrigger: trigger 0x0022 on object ");
  int door = -1;
  unsigned at = 0;
  ASSERT_EQ(std::sscanf(raised.c_str() + raised.find("object "), "object %d at update %u", &door, &at), 2) << raised;
  const unsigned expected = at + 1 + ((unsigned(door) - (at + 1)) & 15u);
  const std::string who = "object " + std::to_string(door) + " (Door1)";
  // The timer's response holds Continue, so the levels after the door's own
  // could add theirs: it is queued as the last level's.
  const size_t response = log.find("Script response: " + who + ", slot 6 block 2 ", log.find(raised));
  ASSERT_NE(response, std::string::npos) << log;
  const size_t pass = log.rfind("Script pass: " + who + ", update ", response);
  ASSERT_NE(pass, std::string::npos) << log;
  unsigned update = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + pass, ("Script pass: " + who + ", update %u").c_str(), &update), 1);
  EXPECT_EQ(update, expected) << LineAt(log, pass);
  EXPECT_GT(pass, log.find(raised));
}

TEST(ScriptsProgram, TheScriptsSceneLogsPassesResponsesAndStatuses) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRun(demo, home.str(), demo + "/scenes/scripts")));
  ASSERT_TRUE(run.WaitForLog("LPRINT: scripts scene: true", 120000)) << run.log();
  // The area's creation response while paused, then the door's answer to
  // its timer once the clock runs (the trigger comes at tick 60).
  ASSERT_TRUE(run.WaitForLog("(area runner), slot 6 block 2 response ", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("(Door1), slot 6 block 2 response ", 60000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("Script pass: object "), std::string::npos) << log;
  EXPECT_NE(log.find("(area runner), action 86 status 0xFFFF"), std::string::npos) << log;
  EXPECT_NE(log.find("(Door1), action 61 status 0xFFFF"), std::string::npos) << log;
  run.Signal(SIGKILL);
  run.Wait();
}
