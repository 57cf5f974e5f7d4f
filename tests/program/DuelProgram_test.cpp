// Whole program: a party member casts the demo's bolt at a hostile creature and then fights it: the cast and attack lines in order, every swing logged, the spell's and the swings' effects handed out, the runners told of the cast, the glow given and both duellists on the screen; and the demo's duel scene.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/LogLines.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

int Count(const std::string& log, const std::string& what, size_t from = 0) {
  int n = 0;
  for (size_t at = log.find(what, from); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

bool PositionOf(const std::string& log, int id, int& x, int& y) {
  const std::string prefix = "Position " + std::to_string(id) + ": (";
  const size_t at = log.find(prefix);
  return at != std::string::npos && std::sscanf(log.c_str() + at + prefix.size(), "%d, %d", &x, &y) == 2;
}

// Pixels of the box above a foot point (where the walking monster's body
// stands) that differ from the picture taken before anyone stood there.
int BodyPixels(const ScreenPicture& now, const ScreenPicture& before, int left, int top, int x, int y) {
  int n = 0;
  for (int py = y - 16; py <= y - 6; ++py)
    for (int px = x - 3; px <= x + 9; ++px) {
      const int sx = left + px, sy = top + py;
      if (sx < 0 || sy < 0 || sx >= now.width || sy >= now.height) continue;
      const uint32_t a = now.At(sx, sy), b = before.At(sx, sy);
      int d = 0;
      for (int s : {0, 8, 16}) d = std::max(d, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
      n += d > 40;
    }
  return n;
}

// The demo's new game; the duel's two creatures (vgen/duelscene.py) at the
// view's centre, the hero joined to the party in the place of its sixth
// member. They come once the test has taken its picture of the empty
// ground and written kGoFile, ten ticks after "empty" at the earliest
// (tick t counts from there as if they had come at 20). At
// tick 30 the hero casts the bolt at the foe (action 191) and then attacks
// it (action 3); the foe only stands. Both runners' pending triggers are
// read before each world step, while the cast's trigger waits for their
// next pass.
const char* const kGoFile = "duel-go.lua";
const char* const kScript = R"(
n = 0
seen = {}
function tick_cucumber()
  n = n + 1
  if n == 1 then
    TestHook_NewGame()
    TestHook_ShowArea('AR0100', 0, 0)
    TestHook_ExploreShownArea()
    gameOptions.m_nEffectTextLevel = 63
    TestHook_LogHandOuts(true)
  end
  if n == 10 then print('empty') end
  if came == nil and n >= 20 and TestHook_FileExists('duel-go.lua') then came = n end
  local t = came and n - came + 20 or 0
  if t == 20 then
    C:CreateCreature('duelhero')
    C:CreateCreature('duelfoe')
    hero = TestHook_ScriptState('duelhero').id
    foe = TestHook_ScriptState('duelfoe').id
    print('hero ' .. hero .. ' foe ' .. foe)
    TestHook_LeaveParty(TestHook_ScriptState('bard').id)
    TestHook_JoinCreature(hero)
    TestHook_LogPosition(hero)
    TestHook_LogPosition(foe)
  end
  if n == 2 then TestHook_StartWorldTimer() end
  if t == 30 then
    print('cast queued ' .. tostring(TestHook_QueueAction('duelhero', 191, 0, 0, 0, 'DUELBOLT', '', 'duelfoe')))
    print('attack queued ' .. tostring(TestHook_QueueAction(hero, 3, 0, 0, 0, '', '', foe)))
    print('no target ' .. tostring(TestHook_QueueAction(hero, 3, 0, 0, 0, '', '', 'nobody')))
  end
  for _, runner in ipairs({'area runner', 'game runner'}) do
    if not seen[runner] then
      for _, id in ipairs(TestHook_PendingTriggers(runner) or {}) do
        if id == 0x91 then seen[runner] = true print(runner .. ' sees the cast') end
      end
    end
  end
  TestHook_FollowVisibleArea()
  if t > 30 and t <= 90 then TestHook_LogEffects(hero) end
  if t == 90 then print('casting over') end
  if t == 250 then
    TestHook_LogLaunches()
    TestHook_LogEffects(foe)
    print('duel over')
  end
end
)";

TEST(DuelProgram, AMemberCastsAtAFoeThenFightsItSwingBySwing) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", kScript}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: empty", 120000)) << run.log();
  // The empty ground, before the program makes the duellists: it waits for
  // this file, however late the test takes its picture.
  ScreenPicture before;
  ASSERT_TRUE(x.ReadDump(before));
  ASSERT_TRUE(WriteFile(install.str() + "/" + kGoFile, "return true\n"));
  ASSERT_TRUE(run.WaitForLog("LPRINT: casting over", 120000)) << run.log();
  const WindowState place = x.State(window);
  // The server's dump is read until the duel's frames reach it: both
  // duellists where they stand.
  ScreenPicture during;
  int hero = 0, foe = 0;
  std::vector<int> bodies(2, 0);
  const auto bothShown = [&] {
    if (!x.ReadDump(during)) return false;
    const std::string& log = run.log();
    hero = NumberAfter(log, "LPRINT: hero "), foe = NumberAfter(log, " foe ");
    bool shown = true;
    for (int i = 0; i < 2; ++i) {
      int px = 0, py = 0;
      bodies[i] = PositionOf(log, i == 0 ? hero : foe, px, py) ? BodyPixels(during, before, place.x, place.y, px, py)
                                                             : -1;
      shown = shown && bodies[i] > 30;
    }
    return shown;
  };
  run.WaitUntil(bothShown, 60000, "both duellists in the server's dump");
  ASSERT_TRUE(run.WaitForLog("LPRINT: duel over", 120000)) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
  // What came before the end of tick 250: a swing logged later may not have
  // had its hand-out logged yet.
  const std::string whole = run.log();
  const std::string log = whole.substr(0, whole.find("LPRINT: duel over"));

  ASSERT_EQ(hero, NumberAfter(log, "LPRINT: hero "));
  ASSERT_EQ(foe, NumberAfter(log, " foe "));
  ASSERT_GT(hero, 0) << log;
  ASSERT_GT(foe, 0);
  EXPECT_NE(log.find("TestHook_JoinCreature: creature " + std::to_string(hero) + " joined the party"),
            std::string::npos);
  // The target named by script name and by ID queues; a missing one does not.
  EXPECT_NE(log.find("LPRINT: cast queued true"), std::string::npos);
  EXPECT_NE(log.find("LPRINT: attack queued true"), std::string::npos);
  EXPECT_NE(log.find("LPRINT: no target false"), std::string::npos);

  // The cast's line (kind 5) comes first, then the attack's (kind 6) once,
  // then the swings, each with its attack roll.
  const size_t cast = log.find("Duel hero: Casts Duel bolt : Duel foe");
  const size_t attack = log.find("Duel hero: Attacking Duel foe");
  ASSERT_NE(cast, std::string::npos) << log;
  ASSERT_NE(attack, std::string::npos) << log;
  EXPECT_LT(cast, attack);
  EXPECT_EQ(Count(log, "Duel hero: Attacking"), 1);
  EXPECT_EQ(Count(log, "Duel hero: Attack roll", 0), Count(log, "Duel hero: Attack roll", attack));
  const int swings = Count(log, "Duel hero: Attack roll");
  EXPECT_GE(swings, 3) << log;
  // Every hit hands the foe its damage effect from the hero; a miss none.
  const std::string damage = "Effect handed out: opcode 12 ";
  const std::string fromHero = " from " + std::to_string(hero) + " to " + std::to_string(foe);
  int hits = 0;
  for (size_t at = log.find("Duel hero: Attack roll"); at != std::string::npos;
       at = log.find("Duel hero: Attack roll", at + 1))
    hits += log.compare(log.find('\n', at) - 5, 5, ": Hit") == 0;
  int handed = 0;
  for (size_t at = log.find(damage); at != std::string::npos; at = log.find(damage, at + 1))
    handed += log.compare(log.find(" from ", at), fromHero.size(), fromHero) == 0;
  // The bolt's projectile arrives too and hands the foe its carried damage:
  // one hand-out more than the hits.
  EXPECT_EQ(handed, hits + 1) << log;
  // The spell's effects ride its projectile: the launch carries both, from
  // the hero at the foe, and nothing else is launched.
  EXPECT_NE(log.find("Launch 0: type 2" + fromHero + ", effects [12 17]"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Launch "), 1);
  // The glow of casting animation 20 (opcode 41, colour 4) is handed to the
  // hero itself while it casts; its sparkles are placed at once, so the
  // effect does not stay in the hero's lists.
  const std::string glow =
      "Effect handed out: opcode 41 (4, 3) from " + std::to_string(hero) + " to " + std::to_string(hero) + "\n";
  EXPECT_NE(log.find(glow), std::string::npos) << log;
  // Both runners hear of the cast.
  EXPECT_NE(log.find("LPRINT: area runner sees the cast"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: game runner sees the cast"), std::string::npos) << log;

  // The screen (the server's dump) shows both duellists where they stand,
  // on ground that was empty before they came.
  for (int i = 0; i < 2; ++i) {
    int px = 0, py = 0;
    ASSERT_TRUE(PositionOf(log, i == 0 ? hero : foe, px, py)) << log;
    EXPECT_GT(bodies[i], 30) << (i == 0 ? "the hero" : "the foe") << " while the duel went on";
  }
}

// The demo's "duel" scene: both creatures cast the bolt and attack, and
// their swings are logged.
TEST(DuelProgram, TheDuelSceneCastsAndFights) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), demo + "/scenes/duel");
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.WaitForLog("LPRINT: duel scene: round of", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("Duel foe: Attack roll", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("Duel hero: Attack roll", 60000)) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  for (const char* pair : {"Duel hero: Casts Duel bolt : Duel foe", "Duel foe: Casts Duel bolt : Duel hero",
                           "Duel hero: Attacking Duel foe", "Duel foe: Attacking Duel hero"})
    EXPECT_NE(log.find(pair), std::string::npos) << pair << "\n" << log;
  EXPECT_NE(log.find("TestHook_JoinCreature: creature"), std::string::npos);
  EXPECT_EQ(log.find("did not join"), std::string::npos);
}

}  // namespace
}  // namespace vortan::testing
