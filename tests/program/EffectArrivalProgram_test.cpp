// Whole program: the demo creature is handed a fixture effect with a feedback line and two blocks of a saving throw it makes; the log shows the line, the save message once, and the effect ending at its tick.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EffectArrivalProgram, FeedbackSaveMessageAndExpiry) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // Opcode 300 has an EFFTEXT row in the demo ("Feels the fixture") and
  // lasts 2 seconds; the two opcode-20 blocks save against death.
  const std::string script =
      "n = 0\n"
      "id = -1\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then print(TestHook_LoadArea('AR0100') and 'loaded' or 'failed') end\n"
      "  if n == 3 then TestHook_StartWorldTimer() end\n"
      "  if n == 4 then\n"
      "    id = TestHook_HandEffect(-1, 300, 2, 0, false)\n"
      "    TestHook_HandEffect(id, 20, 6, 4, true)\n"
      "    TestHook_HandEffect(id, 20, 6, 4, true)\n"
      "  end\n"
      "  if n > 2 then TestHook_UpdateWorldTimer() TestHook_UpdateShownArea() end\n"
      "  if n > 5 and n < 120 then TestHook_LogEffect(id, 300) end\n"
      "  if n == 120 then print('handed') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Areas", script, {"--start-area", "--effect-texts"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: handed", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: loaded"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Feels the fixture"), 1u) << log;
  EXPECT_EQ(Count(log, "Save vs. death"), 1u) << log;
  // The effect runs until its expiry and is gone at most one refresh round
  // (15 ticks) after it.
  const size_t until = log.find("TestHook_LogEffect: 300 at ");
  ASSERT_NE(until, std::string::npos) << log;
  unsigned at = 0, mode = 0, expiry = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + until, "TestHook_LogEffect: 300 at %u: mode %u until %u", &at, &mode, &expiry), 3)
      << log.substr(until, 80);
  EXPECT_EQ(mode, 4096u);
  const size_t gone = log.find(": gone", until);
  ASSERT_NE(gone, std::string::npos) << log;
  const size_t line = log.rfind("TestHook_LogEffect: 300 at ", gone);
  unsigned goneAt = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + line, "TestHook_LogEffect: 300 at %u", &goneAt), 1);
  EXPECT_GE(goneAt, expiry);
  EXPECT_LT(goneAt, expiry + 15);
  const size_t before = log.rfind("TestHook_LogEffect: 300 at ", line - 1);
  unsigned lastSeen = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + before, "TestHook_LogEffect: 300 at %u", &lastSeen), 1);
  // The game clock may stand for a frame, so the last sighting can share
  // the game time of the frame that removed it.
  EXPECT_LE(lastSeen, goneAt);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
