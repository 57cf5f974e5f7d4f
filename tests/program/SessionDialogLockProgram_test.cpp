// Whole program, two machines with windows of their own: the client's order to talk takes the host's dialog lock, and the host's own dialog waits for the lock until the client's dialog is over and the lock has come back.
#include <gtest/gtest.h>

#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"
#include "support/LogLines.h"

namespace vortan::testing {
namespace {

constexpr int kLockPort = 47684;
// The dialog panel's reply rows of the 1024 x 768 window (560 x 30 at
// (232, 528 + 34 (i - 1))).
constexpr int kReplyX = 512;
constexpr int ReplyY(int i) { return 528 + 34 * (i - 1) + 15; }

// Both machines build the played travel world and the demo's talking NPC
// (VNCRE1, the host's) just above member 2, the client's, and join; the
// host gives the client's slot the dialog permission. At frame 60 the
// client orders member 2 to go and talk to her. Once the host has watched
// that dialog and it has ended, every fifth frame it asks her to open her
// dialog towards member 0 until its own panel opens. Each machine prints
// whether its panel is open and whether it controls the dialog, and the
// panel's replies, whenever they change.
std::string LockScene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kLockPort, .timer = true,
      .setUp = "    talker = TestHook_AddSessionTalker('VNCRE1', 240, 396)\n",
      .globals = "talker = nil last = {} watched = false mine = false",
      .functions =
          "function show(key, now) if last[key] ~= now then last[key] = now print(role .. ' ' .. key .. ' ' .. now) end end\n"
          "function choices()\n"
          "  local t = ''\n"
          "  for i, c in ipairs(worldPlayerDialogChoices or {}) do t = t .. (i > 1 and ' [' or '[') .. tostring(c.marker) .. '|' .. tostring(c.text) .. ']' end\n"
          "  show('choices', t)\n"
          "end\n",
      .onReady = "      if role == 'host' then TestHook_SetSessionPermission(1, 2, true) end\n",
      .body = "  local k = n - ready\n"
              "  local open = Meridian_IsMenuOnStack('WORLD_DIALOG') and true or false\n"
              "  local control = worldScreen:GetInControlOfDialog()\n"
              "  show('panel', tostring(open) .. ' control ' .. tostring(control))\n"
              "  choices()\n"
              "  if role == 'client' and k == 60 then\n"
              "    print('client talks ' .. tostring(TestHook_QueueAction('party member 2', 139, 0, 0, 0, '', '', talker)))\n"
              "  end\n"
              "  if role ~= 'host' then return end\n"
              "  if open and not control then watched = true end\n"
              "  if open and control then mine = true end\n"
              "  if watched and not open and not mine and k % 5 == 0 then\n"
              "    print('host asks ' .. tostring(TestHook_QueueAction(talker, 137, 0, 0, 0, 'VNTALK', '', 'party member 0')))\n"
              "  end\n"}
      .Lua();
}

TEST(SessionDialogLockProgram, TheClientsDialogHoldsTheLockAndTheHostsDialogWaitsUntilItComesBack) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return LockScene(role); }, false, screens));
  const unsigned long client = screens[1].FindWindow("Vortan - ", 60000);
  ASSERT_NE(client, 0u) << m.Logs();

  // The client's order asks the host, which grants the free lock to the
  // client's player; the client controls the dialog, the host watches it.
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client talks true", 90000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("Dialog lock: player 2 asks (kind 1), answer 1", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client panel true control true", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host panel true control false", 60000)) << m.Logs();

  // The client's clicks answer her and end the dialog on both machines.
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client choices [0|", 60000)) << m.Logs();
  ASSERT_NE(LinesWith(m.client().log(), "LPRINT: client choices [0|").back().find("Tell me of the forge."),
            std::string::npos)
      << m.Logs();
  ASSERT_TRUE(screens[1].Click(client, kReplyX, ReplyY(2)));
  ASSERT_TRUE(m.client().WaitForLog("Show me where it stands.", 60000)) << m.Logs();
  const size_t ended = m.host().log().size();
  ASSERT_TRUE(screens[1].Click(client, kReplyX, ReplyY(1)));
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client panel false", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLogAfter(ended, "LPRINT: host panel false", 60000)) << m.Logs();

  // The host's own dialog waits while the client's player still holds the
  // lock; the watchdog's check brings it back, and then the host's dialog
  // takes it and opens on both machines.
  ASSERT_TRUE(m.host().WaitForLogAfter(ended, "LPRINT: host asks true", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLogAfter(ended, "Dialog lock: this machine waits, player 2 holds it", 60000))
      << m.Logs();
  ASSERT_TRUE(m.host().WaitForLogAfter(ended, "Dialog lock: granted to player 1", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLogAfter(ended, "LPRINT: host panel true control true", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client panel true control false", 60000)) << m.Logs();
  const std::string h = m.host().log();
  const size_t waited = h.find("Dialog lock: this machine waits, player 2 holds it", ended);
  const size_t back = h.find("Dialog lock: given back by player 2", ended);
  const size_t granted = h.find("Dialog lock: granted to player 1", ended);
  ASSERT_NE(back, std::string::npos) << h.substr(ended);
  EXPECT_LT(waited, back) << h.substr(ended);
  EXPECT_LT(back, granted) << h.substr(ended);
  // Nothing opened on the host while it waited.
  EXPECT_EQ(LinesWith(h.substr(ended, granted - ended), "LPRINT: host panel true").size(), 0u) << h.substr(ended);
}

}  // namespace
}  // namespace vortan::testing
