// Whole program, two machines with windows of their own: the client's pause key is a request that the host answers before either clock stops, with the pausing permission taken away the key only shows the refusal in the client's window; a dialog of the host's shows on both windows and only the host's clicks step it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SessionScene.h"
#include "TwoMachines.h"
#include "program/ProgramPictures.h"
#include "support/LogLines.h"

namespace vortan::testing {
namespace {

constexpr int kPausePort = 47681;

// Both machines build the played travel world and join; the host gives the
// client's slot the pausing permission. Each logs its clock every ten
// frames and whenever its pause changes ("ROLE clock|paused STATE" after a
// "World time" line). At frame 60 the host stops answering for five
// seconds ("host busy"): the client's request waits for it. Once the
// host has been paused by the request for 90 frames it resumes, then takes
// the pausing permission from the client's slot ("host locks the pause");
// the client notes when it learns that ("client may pause false").
std::string PauseScene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPausePort, .timer = true, .area = "VNTRVA",
      .globals = "was = nil pausedAt = -1 resumed = false",
      .functions = "function mark(what, paused) TestHook_LogWorldTime(0) print(role .. ' ' .. what .. ' ' .. tostring(paused)) end\n",
      .onReady = "      if role == 'host' then TestHook_SetSessionPermission(1, 4, true) end\n",
      .body = "  local k = n - ready\n"
              "  local paused = worldScreen:CheckIfPaused()\n"
              "  if paused ~= was then was = paused mark('paused', paused) end\n"
              "  if k % 10 == 0 then mark('clock', paused) end\n"
              "  if role == 'client' and not TestHook_HasPermission(4) then once('client may pause false') end\n"
              "  if role ~= 'host' then return end\n"
              "  if k == 60 then\n"
              "    print('host busy')\n"
              "    local t = TestHook_SteadyMilliseconds()\n"
              "    while TestHook_SteadyMilliseconds() - t < 5000 do end\n"
              "    print('host free')\n"
              "  end\n"
              "  if paused and pausedAt < 0 then pausedAt = k end\n"
              "  if pausedAt >= 0 and not resumed and k == pausedAt + 90 then\n"
              "    resumed = true worldScreen:TogglePauseGame(false)\n"
              "  end\n"
              "  if resumed and not paused and not said['host locks the pause'] then\n"
              "    TestHook_SetSessionPermission(1, 4, false) once('host locks the pause')\n"
              "  end\n"}
      .Lua();
}

// The clock marks "ROLE clock|paused STATE" of a log from `from` to `to`,
// each with the world time logged just before it.
struct Mark {
  size_t at;
  bool paused;
  long long ticks;
};
std::vector<Mark> Marks(const std::string& log, const std::string& role, size_t from, size_t to) {
  std::vector<Mark> out;
  for (size_t at = log.find("LPRINT: " + role + " ", from); at != std::string::npos && at < to;
       at = log.find("LPRINT: " + role + " ", at + 1)) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    if (line.find(" clock ") == std::string::npos && line.find(" paused ") == std::string::npos) continue;
    const size_t time = log.rfind("World time: ", at);
    long long ticks = -1;
    if (time == std::string::npos || std::sscanf(log.c_str() + time, "World time: %lld ticks", &ticks) != 1) continue;
    out.push_back({at, line.size() >= 4 && line.compare(line.size() - 4, 4, "true") == 0, ticks});
  }
  return out;
}

// The red ink (every other point) of the world screen's message box, the
// strip 0..1023 x 588..707 of the 1024 x 768 window: the pause lines and
// the refusal are red.
int BoxRedInk(const ScreenPicture& p) {
  int ink = 0;
  for (int y = 588; y < 708 && y < p.height; y += 2)
    for (int x = 0; x < 1024 && x < p.width; x += 2) {
      const uint32_t c = p.At(x, y);
      ink += (c >> 16 & 0xFF) > 0x80 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40;
    }
  return ink;
}

TEST(SessionPauseDialogProgram, TheClientsPauseKeyWaitsForTheHostAndWithoutThePermissionOnlyShowsTheRefusal) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return PauseScene(role); }, false, screens));
  const unsigned long client = screens[1].FindWindow("Vortan - ", 60000);
  ASSERT_NE(client, 0u) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client ready", 60000)) << m.Logs();

  // The client's pause key while the host does not answer: the request
  // goes out, the client's clock runs on until the host's word.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host busy", 60000)) << m.Logs();
  const size_t asked = m.client().log().size();
  ASSERT_TRUE(screens[1].KeyDown(client, "space"));
  ASSERT_TRUE(screens[1].KeyUp(client, "space"));
  ASSERT_TRUE(m.client().WaitForLogAfter(asked, "Pause: the host is asked to pause", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("pause request from player 2 to pause: taken", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host paused true", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client paused true", 60000)) << m.Logs();
  {
    const std::string c = m.client().log();
    const size_t request = c.find("Pause: the host is asked to pause", asked);
    const size_t answer = c.find("Pause: the host's state paused, asked by player 2", request);
    ASSERT_NE(answer, std::string::npos) << m.Logs();
    const std::vector<Mark> waiting = Marks(c, "client", request, answer);
    ASSERT_GE(waiting.size(), 2u) << c.substr(request);
    for (const Mark& w : waiting) EXPECT_FALSE(w.paused) << c.substr(request, answer - request);
    EXPECT_GT(waiting.back().ticks, waiting.front().ticks) << "the client's clock ran while it waited";
    // From the host's word on, the client's clock stands.
    ASSERT_TRUE(m.client().WaitForLogAfter(answer, "LPRINT: client clock true", 60000)) << m.Logs();
    const std::string after = m.client().log();
    const std::vector<Mark> held = Marks(after, "client", answer, after.find("LPRINT: client clock true", answer) + 1);
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(held.back().paused);
    EXPECT_EQ(held.front().ticks, held.back().ticks) << after.substr(answer);
    // Both show the pause line with the client's name.
    for (ProgramRun* r : {&m.host(), &m.client()})
      EXPECT_EQ(LinesWith(r->log(), "Client: Game Paused").size(), 1u) << m.Logs();
  }

  // The host resumes and takes the permission; the client's key then only
  // shows the refusal, in red, and asks nothing.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host locks the pause", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client may pause false", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client paused false", 60000)) << m.Logs();
  ScreenPicture before, after;
  ASSERT_TRUE(screens[1].Capture(client, before));
  const size_t hostMark = m.host().log().size(), clientMark = m.client().log().size();
  ASSERT_TRUE(screens[1].KeyDown(client, "space"));
  ASSERT_TRUE(screens[1].KeyUp(client, "space"));
  ASSERT_TRUE(m.client().WaitForLogAfter(clientMark, "You may not pause now.", 60000)) << m.Logs();
  // The client's window shows one red line more in its message box.
  const int inkBefore = BoxRedInk(before);
  EXPECT_TRUE(XServer::WaitUntil([&] { return screens[1].Capture(client, after) && BoxRedInk(after) > inkBefore + 80; },
                                 60000))
      << inkBefore << " -> " << BoxRedInk(after);
  // Twenty frames on, nothing has paused anywhere.
  const size_t refused = m.client().log().find("You may not pause now.", clientMark);
  ASSERT_TRUE(m.client().WaitForLogAfter(refused, "LPRINT: client clock false", 60000)) << m.Logs();
  const size_t next = m.client().log().find("LPRINT: client clock false", refused);
  ASSERT_TRUE(m.client().WaitForLogAfter(next + 1, "LPRINT: client clock false", 60000)) << m.Logs();
  m.host().WaitForLogAfter(m.host().log().size(), "LPRINT: host clock", 60000);
  const std::string h = m.host().log(), c = m.client().log();
  EXPECT_EQ(c.find("Pause: the host is asked", clientMark), std::string::npos) << c.substr(clientMark);
  EXPECT_EQ(h.find("pause request from player 2", hostMark), std::string::npos) << h.substr(hostMark);
  EXPECT_EQ(h.find("LPRINT: host paused true", hostMark), std::string::npos) << h.substr(hostMark);
  EXPECT_EQ(c.find("LPRINT: client paused true", clientMark), std::string::npos) << c.substr(clientMark);
  const std::vector<Mark> running = Marks(c, "client", refused, std::string::npos);
  ASSERT_GE(running.size(), 2u);
  EXPECT_GT(running.back().ticks, running.front().ticks) << c.substr(refused);
}


constexpr int kDialogPort = 47682;
// The menu "WORLD_DIALOG" is 600 x 330 at (212, 438) of the 1024 x 768
// window, filled with the panel colour; its reply rows are 560 x 30 at
// (232, 528 + 34 (i - 1)).
constexpr uint32_t kPanel = 0x182860;
constexpr int kPanelLeft = 212, kPanelTop = 438;
constexpr int kReplyX = 512;
constexpr int ReplyY(int i) { return 528 + 34 * (i - 1) + 15; }

// Both machines build the played travel world and the demo's talking NPC
// (VNCRE1, the host's) beside member 0, and join. At frame 60 the host's
// NPC opens her dialog towards member 0, the host's. Each machine prints
// whether its panel is open and it controls the dialog, the panel's text
// and its replies whenever they change.
std::string DialogScene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kDialogPort, .timer = true,
      .setUp = "    talker = TestHook_AddSessionTalker('VNCRE1', 200, 380)\n",
      .globals = "talker = nil last = {}",
      .functions =
          "function show(key, now) if last[key] ~= now then last[key] = now print(role .. ' ' .. key .. ' ' .. now) end end\n"
          "function watch()\n"
          "  show('panel', tostring(Meridian_IsMenuOnStack('WORLD_DIALOG') and true or false) .. ' control ' .. tostring(worldScreen:GetInControlOfDialog()))\n"
          "  show('text', '[' .. tostring(worldNPCDialogText or '') .. ']')\n"
          "  local t = ''\n"
          "  for i, c in ipairs(worldPlayerDialogChoices or {}) do t = t .. (i > 1 and ' [' or '[') .. tostring(c.marker) .. '|' .. tostring(c.text) .. ']' end\n"
          "  show('choices', t)\n"
          "end\n",
      .body = "  watch()\n"
              "  if role == 'host' and n - ready == 60 then\n"
              "    print('host talks ' .. tostring(TestHook_QueueAction(talker, 137, 0, 0, 0, 'VNTALK', '', 'party member 0')))\n"
              "  end\n"}
      .Lua();
}

TEST(SessionPauseDialogProgram, TheHostsDialogShowsOnBothWindowsAndOnlyTheHostsClicksStepIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return DialogScene(role); }, false, screens));
  unsigned long windows[2] = {screens[0].FindWindow("Vortan - ", 60000), screens[1].FindWindow("Vortan - ", 60000)};
  ASSERT_NE(windows[0], 0u) << m.Logs();
  ASSERT_NE(windows[1], 0u) << m.Logs();
  ProgramRun* runs[2] = {&m.host(), &m.client()};
  auto panelShown = [&](int i, bool shown) {
    ScreenPicture p;
    return XServer::WaitUntil(
        [&] {
          if (!screens[i].Capture(windows[i], p)) return false;
          const int n = CountNear(p, kPanel, kPanelLeft, kPanelTop, kPanelLeft + 600, kPanelTop + 330, 3);
          return shown ? n > 60000 : n < 1000;
        },
        60000);
  };
  // The host's NPC talks to the host's member: the host controls the
  // dialog, the client watches it; both panels show her first line and
  // its two replies.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host talks true", 90000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host panel true control true", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client panel true control false", 60000)) << m.Logs();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    const std::string role = i == 0 ? "host" : "client";
    // The panel's text (its print ends with the colour's close and "]").
    ASSERT_TRUE(runs[i]->WaitForLog("Well met, traveller. The forge is cold today.^-]", 60000)) << m.Logs();
    ASSERT_TRUE(runs[i]->WaitForLog("LPRINT: " + role + " choices [0|", 60000)) << m.Logs();
    const std::vector<std::string> choices = LinesWith(runs[i]->log(), "LPRINT: " + role + " choices [0|");
    EXPECT_NE(choices.back().find("Tell me of the forge."), std::string::npos) << m.Logs();
    EXPECT_TRUE(panelShown(i, true)) << m.Logs();
  }

  // The client's click on "Tell me of the forge." steps nothing anywhere.
  const size_t hostMark = m.host().log().size(), clientMark = m.client().log().size();
  ASSERT_TRUE(screens[1].Click(windows[1], kReplyX, ReplyY(2)));
  ASSERT_TRUE(m.client().WaitForLogAfter(clientMark, "Dialog reply 1 clicked on a watching machine: not taken", 60000))
      << m.Logs();
  // Two seconds of the programs' progress in which neither steps on.
  m.client().ReadFor(2000);
  m.host().ReadFor(100);
  EXPECT_EQ(m.host().log().find("It burns again", hostMark), std::string::npos) << m.Logs();
  EXPECT_EQ(m.client().log().find("It burns again", clientMark), std::string::npos) << m.Logs();
  EXPECT_EQ(m.host().log().find("Dialog reply", hostMark), std::string::npos) << m.Logs();

  // The host's click on it takes both machines to her second line.
  ASSERT_TRUE(screens[0].Click(windows[0], kReplyX, ReplyY(2)));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    ASSERT_TRUE(runs[i]->WaitForLog("It burns again when the ore comes.^-]", 60000)) << m.Logs();
    ASSERT_TRUE(runs[i]->WaitForLog("Show me where it stands.", 60000)) << m.Logs();
  }
  // Its one reply, the host's click, ends the dialog on both.
  const size_t marks[2] = {m.host().log().size(), m.client().log().size()};
  ASSERT_TRUE(screens[0].Click(windows[0], kReplyX, ReplyY(1)));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    const std::string role = i == 0 ? "host" : "client";
    ASSERT_TRUE(runs[i]->WaitForLogAfter(marks[i], "LPRINT: " + role + " panel false", 60000)) << m.Logs();
    EXPECT_TRUE(panelShown(i, false)) << m.Logs();
  }
}

}  // namespace
}  // namespace vortan::testing
