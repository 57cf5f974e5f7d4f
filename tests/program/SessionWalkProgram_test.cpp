// Whole program, two machines in one network namespace of their own: the host's member walks and the client's copy follows it within one cell; a death on either machine is seen on the other; both windows show the walker where it stands.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "program/SessionScene.h"
#include "program/TwoMachines.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47640;
// Member 0 (the host's) walks from (160, 420) to here; member 2 is the
// client's own.
constexpr int kGoalX = 480, kGoalY = 204;

// One machine's scene. Both build the same travel world (members 0 and 1
// the host's, 2 the client's, from the demo's creature files VNJOIN1..3),
// show it on the world screen over the travel pair's tiles and join over
// the session. The host waits for the client, then, as `plan` says, walks
// member 0 ("walk") or kills it ("death"); the client kills its own member
// 2 once it has seen member 0 dead. Every tick logs the walker (and, for a
// death, member 2) as "Walker <role>..." lines.
std::string Scene(const std::string& role, const std::string& plan) {
  return SessionScene{
      .role = role, .port = kPort, .world = "'VNJOIN'", .timer = true, .area = "VNTRVA",
      .globals = "plan = '" + plan + "' walked = false goalX, goalY = " + std::to_string(kGoalX / 16) + ", " +
                 std::to_string(kGoalY / 12),
      .beforePump = "  TestHook_RevealMembers()\n"
                    "  TestHook_RunVisibleArea()\n",
      .onReady = "      print('traffic start ' .. TestHook_ReceivedGameBytes(57) .. ' ' .. TestHook_ReceivedGameBytes(49))\n",
      .body = "  local x, y, walking, alive = TestHook_LogWalker(0, role)\n"
              "  if not alive then once(role .. ' sees member 0 dead') end\n"
              "  if plan == 'death' then\n"
              "    local _, _, _, alive2 = TestHook_LogWalker(2, role .. ' own')\n"
              "    if not alive2 then once(role .. ' sees member 2 dead') end\n"
              "  end\n"
              "  if said[role .. ' sees member 2 dead'] then\n"
              "    deadAt = deadAt or n\n"
              "    if n == deadAt + 90 then print(role .. ' settled') end\n"
              "  end\n"
              "  if role == 'host' then\n"
              "    if n == ready + 60 then once('host still') end\n"
              "    if n == ready + 90 then\n"
              "      once('host standing')\n"
              "      if plan == 'walk' then TestHook_WalkMember(0, " +
              std::to_string(kGoalX) + ", " + std::to_string(kGoalY) +
              ") else TestHook_KillMember(0) end\n"
              "    end\n"
              "    if n > ready + 95 and plan == 'walk' and not walking then once('host arrived') end\n"
              "  else\n"
              "    if walking then walked = true end\n"
              "    if walked and not walking and x == goalX and y == goalY and not said['copy arrived'] then\n"
              "      print('traffic end ' .. TestHook_ReceivedGameBytes(57) .. ' ' .. TestHook_ReceivedGameBytes(49))\n"
              "      once('copy arrived')\n"
              "    end\n"
              "    if said['copy arrived'] then arrivedAt = arrivedAt or n if n == arrivedAt + 60 then print('copy still') end end\n"
              "    if not alive and not said.killed then said.killed = true TestHook_KillMember(2) end\n"
              "  end\n"}
      .Lua();
}

// The two machines, each running the scene of `plan`; with X servers,
// each program on its own server.
struct Machines : TwoMachines {
  void Start(const std::string& plan, const XServer* screens = nullptr) {
    TwoMachines::Start([&](const std::string& role) { return Scene(role, plan); }, false, screens);
  }
};

struct WalkerLine {
  long long ms = 0;
  int cx = 0, cy = 0, x = 0, y = 0, sequence = 0, hitPoints = 0;
  bool alive = true, walking = false;
};

// The "Walker <tag> at ..." lines of a log, in order.
std::vector<WalkerLine> Walker(const std::string& log, const std::string& tag) {
  std::vector<WalkerLine> out;
  const std::string key = "Walker " + tag + " at ";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    WalkerLine w;
    char life[8] = {}, motion[10] = {};
    if (std::sscanf(log.c_str() + at + key.size(),
                    "%lld: cell (%d, %d), point (%d, %d), sequence %d, hit points %d, %7[a-z], %9[a-z]", &w.ms, &w.cx,
                    &w.cy, &w.x, &w.y, &w.sequence, &w.hitPoints, life, motion) != 9)
      continue;
    w.alive = std::string(life) == "alive";
    w.walking = std::string(motion) == "walking";
    out.push_back(w);
  }
  return out;
}

int CellDistance(const WalkerLine& a, const WalkerLine& b) { return std::max(std::abs(a.cx - b.cx), std::abs(a.cy - b.cy)); }

TEST(SessionWalkProgram, TheClientsCopyFollowsTheHostsWalkingMemberWithinOneCell) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  Machines m;
  ASSERT_NO_FATAL_FAILURE(m.Start("walk"));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host arrived", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: copy arrived", 60000)) << m.Logs();
  const std::vector<WalkerLine> owner = Walker(m.host().log(), "host"), copy = Walker(m.client().log(), "client");
  // The walk: from the host's first walking line to its arrival.
  const auto first = std::find_if(owner.begin(), owner.end(), [](const WalkerLine& w) { return w.walking; });
  ASSERT_NE(first, owner.end()) << m.Logs();
  const auto arrived = std::find_if(first, owner.end(), [](const WalkerLine& w) { return !w.walking; });
  ASSERT_NE(arrived, owner.end()) << m.Logs();
  EXPECT_EQ(arrived->cx, kGoalX / 16);
  EXPECT_EQ(arrived->cy, kGoalY / 12);
  EXPECT_GE(std::abs(arrived->cx - 160 / 16), 10) << "the member walked a long way";
  // Each machine moves its creature one step a frame of its own, so the
  // checkpoints are frames counted from each one's first walking frame:
  // at every frame of the owner's walk the copy stands within one cell of
  // the owner's member at the same count (machines under different loads
  // run at different frame rates, so wall-clock moments would not match).
  const auto copyStart = std::find_if(copy.begin(), copy.end(), [](const WalkerLine& w) { return w.walking; });
  ASSERT_NE(copyStart, copy.end()) << "the copy never walked";
  const size_t walkFrames = size_t(arrived - first);
  ASSERT_GE(size_t(copy.end() - copyStart), walkFrames) << m.Logs();
  int worst = 0;
  for (size_t k = 0; k < walkFrames; ++k) {
    const WalkerLine& o = first[long(k)];
    const WalkerLine& c = copyStart[long(k)];
    const int d = CellDistance(o, c);
    worst = std::max(worst, d);
    EXPECT_LE(d, 1) << "frame " << k << ": copy at (" << c.cx << ", " << c.cy << "), owner at (" << o.cx << ", "
                    << o.cy << ")";
  }
  EXPECT_GT(walkFrames, 10u) << m.Logs();
  std::printf("%zu walking frames, the copy at most %d cells off\n", walkFrames, worst);
  // What the walk cost the client's link: the snapshot and path bytes it
  // received from joining (the host's member standing) to the copy's
  // arrival, over the seconds the copy walked.
  long long s0 = 0, p0 = 0, s1 = 0, p1 = 0;
  const std::string& clientLog = m.client().log();
  const size_t ts = clientLog.find("LPRINT: traffic start "), te = clientLog.find("LPRINT: traffic end ");
  ASSERT_NE(ts, std::string::npos);
  ASSERT_NE(te, std::string::npos);
  ASSERT_EQ(std::sscanf(clientLog.c_str() + ts, "LPRINT: traffic start %lld %lld", &s0, &p0), 2);
  ASSERT_EQ(std::sscanf(clientLog.c_str() + te, "LPRINT: traffic end %lld %lld", &s1, &p1), 2);
  const auto copyEnd = std::find_if(copyStart, copy.end(), [](const WalkerLine& w) { return !w.walking; });
  ASSERT_NE(copyEnd, copy.end());
  const double seconds = double(copyEnd->ms - copyStart->ms) / 1000.0;
  ASSERT_GT(seconds, 0.0);
  EXPECT_GT(s1 + p1, s0 + p0) << "the walk reached the client as messages";
  std::printf("one walking creature: %lld snapshot and %lld path bytes in %.2f s, %.0f bytes a second\n", s1 - s0,
              p1 - p0, seconds, double(s1 - s0 + p1 - p0) / seconds);
  // The copy walked (it did not only jump) and stands where the owner's
  // member stands.
  EXPECT_TRUE(std::any_of(copy.begin(), copy.end(), [](const WalkerLine& w) { return w.walking; }));
  EXPECT_EQ(copy.back().cx, kGoalX / 16);
  EXPECT_EQ(copy.back().cy, kGoalY / 12);
}

TEST(SessionWalkProgram, ADeathOnEitherMachineIsSeenOnTheOther) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  Machines m;
  ASSERT_NO_FATAL_FAILURE(m.Start("death"));
  // The host's member 0 dies there and the client sees it; then the
  // client's own member 2 dies there and the host sees it.
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client sees member 0 dead", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client sees member 2 dead", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host sees member 2 dead", 60000)) << m.Logs();
  // A few frames more, so that both poses have settled on both machines.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host settled", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client settled", 60000)) << m.Logs();
  const std::vector<WalkerLine> hostMember = Walker(m.host().log(), "host"),
                                clientCopy = Walker(m.client().log(), "client"),
                                clientMember = Walker(m.client().log(), "client own"),
                                hostCopy = Walker(m.host().log(), "host own");
  for (const auto* lines : {&hostMember, &clientCopy, &clientMember, &hostCopy}) {
    ASSERT_FALSE(lines->empty()) << m.Logs();
    EXPECT_TRUE(lines->front().alive) << m.Logs();
  }
  // On both machines each dead creature is dead, has no hit points left and
  // shows the same pose, and stays where it fell.
  const std::pair<const std::vector<WalkerLine>*, const std::vector<WalkerLine>*> pairs[] = {
      {&hostMember, &clientCopy}, {&clientMember, &hostCopy}};
  for (auto [own, other] : pairs) {
    const WalkerLine& died = own->back();
    const WalkerLine& seen = other->back();
    EXPECT_FALSE(died.alive);
    EXPECT_FALSE(seen.alive);
    EXPECT_LE(seen.hitPoints, 0);
    EXPECT_EQ(seen.sequence, died.sequence);
    EXPECT_EQ(seen.cx, died.cx);
    EXPECT_EQ(seen.cy, died.cy);
  }
}


// Both programs on X servers of their own, each view at the area's top
// left: before the walk each screen shows member 0 at its start, after it
// each shows it at the goal and no longer at the start (the server's
// frame-buffer dumps), and the two screens agree about the goal.
TEST(SessionWalkProgram, BothWindowsShowTheWalkerWhereItStands) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TempDir dumps[2];
  XServer screens[2];
  for (int i = 0; i < 2; ++i) {
    screens[i].dumpFolder = dumps[i].str();
    ASSERT_TRUE(screens[i].Start(1024, 768)) << "Xvfb could not be started";
  }
  Machines m;
  ASSERT_NO_FATAL_FAILURE(m.Start("walk", screens));
  unsigned long windows[2] = {screens[0].FindWindow("Vortan - ", 60000), screens[1].FindWindow("Vortan - ", 60000)};
  ASSERT_NE(windows[0], 0u) << m.Logs();
  ASSERT_NE(windows[1], 0u) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host still", 120000)) << m.Logs();
  ScreenPicture before[2], after[2];
  // A dump read while the server writes it may come out cut: read again.
  auto read = [&](int i, ScreenPicture& out) {
    return XServer::WaitUntil([&] { return screens[i].ReadDump(out); }, 60000);
  };
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(read(i, before[i]));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host arrived", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: copy still", 60000)) << m.Logs();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(read(i, after[i]));
  const std::vector<WalkerLine> owner = Walker(m.host().log(), "host"), copy = Walker(m.client().log(), "client");
  ASSERT_FALSE(owner.empty());
  ASSERT_FALSE(copy.empty());
  const WalkerLine* stood[2] = {&owner.back(), &copy.back()};
  for (int i = 0; i < 2; ++i) {
    const WindowState place = screens[i].State(windows[i]);
    SCOPED_TRACE(i == 0 ? "host" : "client");
    EXPECT_GT(ChangedAboutFootPoint(before[i], after[i], place.x, place.y, 160, 420), 30);
    EXPECT_GT(ChangedAboutFootPoint(before[i], after[i], place.x, place.y, stood[i]->x, stood[i]->y), 30);
  }
  EXPECT_EQ(stood[0]->cx, stood[1]->cx);
  EXPECT_EQ(stood[0]->cy, stood[1]->cy);
  const WindowState h = screens[0].State(windows[0]), c = screens[1].State(windows[1]);
  ASSERT_EQ(h.width, c.width);
  ASSERT_EQ(h.height, c.height);
  // The one screen against the other about where the member stands: the
  // same creature in the same place, so only a pose's few pixels differ.
  ScreenPicture hostWindow = after[0], clientWindow;
  clientWindow.width = after[0].width, clientWindow.height = after[0].height;
  clientWindow.pixels.assign(hostWindow.pixels.size(), 0);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      if (h.x + x < after[0].width && h.y + y < after[0].height && c.x + x < after[1].width && c.y + y < after[1].height)
        clientWindow.pixels[size_t(h.y + y) * size_t(after[0].width) + size_t(h.x + x)] = after[1].At(c.x + x, c.y + y);
  const int apart = ChangedAboutFootPoint(hostWindow, clientWindow, h.x, h.y, stood[0]->x, stood[0]->y);
  const int moved = ChangedAboutFootPoint(before[0], hostWindow, h.x, h.y, stood[0]->x, stood[0]->y);
  std::printf("pixels about the goal: %d differ between the screens, %d changed by the walk\n", apart, moved);
  EXPECT_LT(apart * 4, moved);
}

// The demo's scene "sessionwalk" as run.sh plays it (the scene's own
// program and its peer's, each with a Documents folder of its own): the
// host's member walks its first leg, and the client's copy is seen at the
// leg's end too.
TEST(SessionWalkProgram, TheDemoSceneWalksTheHostsMemberOnBothMachines) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  DemoScenePair m;
  ASSERT_NO_FATAL_FAILURE(m.Start("sessionwalk"));
  auto& runs = m.run;
  ASSERT_TRUE(runs[0]->WaitForLog("sessionwalk scene: leg 1 to (480, 204)", 60000)) << runs[0]->log();
  const std::string atGoal = "cell (" + std::to_string(480 / 16) + ", " + std::to_string(204 / 12) + ")";
  for (ProgramRun* r : runs)
    EXPECT_TRUE(r->WaitForLog(atGoal, 60000)) << r->log();
  for (ProgramRun* r : runs) r->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
