// Whole program: three party members travel through a region that needs the whole party into the installation's area AR0100, but not while one of them stands 300 pixels away.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(TravelProgram, ThePartyGathersThenTravelsThroughTheRegionOntoFreeCellsAtTheEntrance) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // Members stand at (160, 420), (200, 420) and (240, 420) of TRAVEL; the
  // region lies under the first.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then\n"
      "    TestHook_BuildTravelWorld()\n"
      "    TestHook_PlaceMember(2, 460, 420)\n"
      "    print('apart ' .. tostring(TestHook_TravelThroughRegion(4)))\n"
      "    TestHook_LogTravellers()\n"
      "  elseif n == 3 then\n"
      "    TestHook_PlaceMember(2, 240, 420)\n"
      "    print('gathered ' .. tostring(TestHook_TravelThroughRegion(4)))\n"
      "    TestHook_LogTravellers()\n"
      "    print('travel done')\n"
      "  end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Travel", script, {"--start-area"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: travel done", 60000)) << run.log();
  const std::string log = run.log();
  // Apart: the gather text, nobody moves.
  const size_t apart = log.find("LPRINT: apart 65534");
  ASSERT_NE(apart, std::string::npos) << log;
  EXPECT_NE(log.rfind("Travel: text 0xF003EC", apart), std::string::npos) << log;
  const size_t gathered = log.find("LPRINT: gathered 65535");
  ASSERT_NE(gathered, std::string::npos) << log;
  EXPECT_NE(log.find("Traveller 2: TRAVEL (460, 420)", apart), std::string::npos) << log;
  // Gathered: all three stand on distinct free cells about the entrance
  // "Start" (320, 240), at cell centres.
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < 3; ++i) {
    const std::string key = "Traveller " + std::to_string(i) + ": AR0100 (";
    const size_t at = log.find(key, gathered);
    ASSERT_NE(at, std::string::npos) << log;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at + key.size(), "%d, %d", &x, &y), 2) << log;
    EXPECT_EQ(x % 16, 8);
    EXPECT_EQ(y % 12, 6);
    EXPECT_LE(std::abs(x / 16 - 20) + std::abs(y / 12 - 20), 8) << x << "," << y;
    cells.insert({x / 16, y / 12});
  }
  EXPECT_EQ(cells.size(), 3u);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
