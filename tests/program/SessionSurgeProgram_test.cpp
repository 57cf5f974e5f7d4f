// Whole program, two machines in one network namespace of their own: the host's surge key forces a wild surge, its member's cast rolls the weather and both machines' world screens start it.
#include <gtest/gtest.h>

#include <string>

#include "program/SessionScene.h"
#include "program/TwoMachines.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47694;
constexpr int kWeatherRoll = 51;

// One machine's scene: the travel world on the world screen, its area made
// an outdoor one with weather, in a session. Every tick logs the world screen's weather once it has one. Once
// the file `go` exists, the host's first member casts the demo's bolt at
// itself through the console, as a player's console line would.
std::string Scene(const std::string& role, const std::string& go) {
  return SessionScene{
      .role = role, .port = kPort, .world = "'VNJOIN', true", .timer = true,
      .setUp = "    TestHook_SetLeaderAreaFlags(1, 5)\n",  // outdoors, with weather
      .globals = "go = '" + go + "' cast = false",
      .body = "  local kind = TestHook_WorldWeather()\n"
              "  if kind ~= 0 then once(role .. ' weather ' .. kind) end\n"
              "  if role == 'host' and not cast and TestHook_FileExists(go) then\n"
              "    cast = true print('host casts') C:Eval('SpellNoDecRES(\"ABBOLT\",Myself)', 0)\n"
              "  end\n"}
      .Lua();
}

// The surge key of the world screen (a debug key with Ctrl, in debug mode
// with the surge keys on) raises the forced roll by one a press; the host's
// next cast rolls it and the weather that roll starts reaches the client.
TEST(SessionSurgeProgram, TheHostsForcedWeatherSurgeStartsTheWeatherOnBothMachines) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir signal;
  const std::string go = signal.str() + "/go";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([&](const std::string& role) { return Scene(role, go); }, false, screens,
                                  {"Program Options/Debug Mode/1", "Game Options/WILD SURGE KEYS/1"}));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host ready", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client ready", 60000)) << m.Logs();
  EXPECT_EQ(m.host().log().find("LPRINT: host weather"), std::string::npos) << "no weather before the surge";
  const unsigned long window = screens[0].FindWindow("Vortan", 60000);
  ASSERT_NE(window, 0ul) << m.Logs();
  for (int press = 1; press <= kWeatherRoll; ++press) {
    ASSERT_TRUE(screens[0].Key(window, "ctrl", "h"));
    ASSERT_TRUE(m.host().WaitForLog("Surge Number " + std::to_string(press) + "\n", 30000)) << m.Logs();
  }
  ASSERT_TRUE(WriteFile(go, "go\n"));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host casts", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host weather ", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client weather ", 60000)) << m.Logs();
  // The same kind on both: rain (1) or snow (2).
  const std::string h = m.host().log(), c = m.client().log();
  const size_t at = h.find("LPRINT: host weather ") + 21;
  const std::string kind = h.substr(at, 1);
  EXPECT_TRUE(kind == "1" || kind == "2") << h;
  EXPECT_NE(c.find("LPRINT: client weather " + kind), std::string::npos) << m.Logs();
}

}  // namespace
}  // namespace vortan::testing
