// Whole program, two machines in one network namespace of their own, each window on an X server of its own: a player kicked from the lobby, and a host killed under the world or the lobby, leave the other window on the connection screen with the generic network message.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LobbyWindows.h"
#include "ScriptedRun.h"
#include "SessionScene.h"
#include "TwoMachines.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Reads the client's log until `seconds` of the wall clock after `from`:
// true when it has not given the host up by then. The client's own rule
// counts 15 s of its clock, so this window is the wall clock's, not a
// wait that a loaded machine stretches.
bool QuietUntil(ProgramRun& client, Clock::time_point from, double seconds) {
  const auto given = [&] { return client.log().find("no word from the host") != std::string::npos; };
  client.WaitUntil([&] { return given() || SecondsSince(from) >= seconds; }, 60000,
                   "the end of the window after the host's end");
  return !given();
}

using namespace lobbywindows;

// The lobby's kick button of player row i sits at 150 80+34(i-1) 40 30,
// right of its name.
// "MP_ERRORTWO" and "POPUP_INFO": 400 x 160 centred, at (312, 304); the
// confirm button at 20 110 170 40, the popup's text at 10 10 380 90.
constexpr int kPopupX = 312, kPopupY = 304;
// "CONNECTION": 400 x 300 centred, at (312, 234).
constexpr int kConnectionX = 312, kConnectionY = 234;
// The demo's text of the generic network message.
const char* const kLostText = "The connection to the game was lost.";

int Ink(const ScreenPicture& p, int left, int top, int width, int height) {
  int n = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) n += p.At(x, y) != kPanel;
  return n;
}

// The connection screen's panel with the information popup over it: the
// list's panel above and below the popup, nothing of the lobby's wider
// panel, the popup's text drawn.
bool ConnectionWithMessageShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kConnectionX + 4, kConnectionY + 4) == kPanel &&
         p.At(kConnectionX + 395, kConnectionY + 295) == kPanel && p.At(kLobbyX + 4, kLobbyY + 4) != kPanel &&
         p.At(kPopupX + 4, kPopupY + 4) == kPanel && Ink(p, kPopupX + 10, kPopupY + 10, 380, 90) > 60;
}

// The player row `row` (1-based) of the lobby: the ink of its name.
int RowInk(const ScreenPicture& p, int row) { return Ink(p, kLobbyX + 22, kLobbyY + 82 + 34 * (row - 1), 126, 26); }

// The machine's scene in the lobby: the start screen's multiplayer button,
// then the menus are the player's; it reports what is on the stack, what
// the lobby lists, the host's kick button and confirmation, and, once the
// lobby was left, the connection screen's popup text.
std::string LobbyScene(const std::string& who) {
  return "local who = '" + who + "'\n" + R"(
local t, said, lobbyAt = 0, {}, nil
local function once(key, line) if not said[key] then said[key] = true print('kick ' .. who .. ': ' .. line) end end
function tick_cucumber()
  t = t + 1
  if t == 5 then startEngine:OnMultiPlayerButtonClick() end
  if Meridian_IsMenuOnStack('CONNECTION_IP') then once('ip', 'address menu') end
  if connectionIPEdit == '127.0.0.1' then once('typed', 'address typed') end
  if Meridian_IsMenuOnStack('CONNECTION_CREATE') then once('create', 'create menu') end
  if connectionSessionNameEdit == 'Demo' then once('named', 'session named') end
  if Meridian_IsMenuOnStack('MULTIPLAYER') then
    once('lobby', 'lobby')
    if mpPlayerName(1) ~= '' and mpPlayerName(2) ~= '' then once('players', 'players ' .. mpPlayerName(1) .. ', ' .. mpPlayerName(2)) end
    if said['players'] and mpMayKick(2) then once('may kick', 'may kick row 2') end
    if Meridian_IsMenuOnStack('MP_ERRORTWO') then once('confirm', 'confirm ' .. string.format('0x%X', mpErrorText)) end
    if said['players'] and mpPlayerName(2) == '' then once('row 2 empty', 'row 2 empty, row 1 ' .. mpPlayerName(1)) end
  end
  if said['lobby'] and Meridian_IsMenuOnStack('CONNECTION') and Meridian_IsMenuOnStack('POPUP_INFO') then
    once('popup', string.format('connection screen, popup 0x%X "%s"', TEXT_popup_info, frontPopupText()))
  end
end
)";
}

// Two machines walked through the connection dialogs into one lobby (the
// host "Hal" with every confirmation asked, the client "Ann", the game
// "Demo").
class SessionKickProgram : public TwoLobbyWindows {
 protected:
  void JoinInTheLobby();
  // The client's window once it shows the connection screen with the
  // message; the time it took from `from`.
  void ExpectTheMessageOnTheClient(Clock::time_point from, double within);
};

void SessionKickProgram::JoinInTheLobby() {
  ASSERT_NO_FATAL_FAILURE(Start(LobbyScene("host"), LobbyScene("client"), 240000,
                                {"--set", "Game Options", "Over Confirm Everything", "1"}));
  ASSERT_NO_FATAL_FAILURE(HostAndJoin("kick"));
  ASSERT_TRUE(host->WaitForLog("LPRINT: kick host: players Hal, Ann", 60000)) << logs();
  ASSERT_TRUE(client->WaitForLog("LPRINT: kick client: players Hal, Ann", 60000)) << logs();
}

void SessionKickProgram::ExpectTheMessageOnTheClient(Clock::time_point from, double within) {
  const int left = std::max(0, int((within - SecondsSince(from)) * 1000));
  ASSERT_TRUE(client->WaitForLog(std::string("LPRINT: kick client: connection screen, popup 0xF004A2 \"") + kLostText,
                                 left))
      << SecondsSince(from) << " s\n" << logs();
  ScreenPicture shown;
  EXPECT_TRUE(XServer::WaitUntil([&] { return clientScreen.Capture(clientWindow, shown) && ConnectionWithMessageShown(shown); },
                                 60000))
      << "ink " << Ink(shown, kPopupX + 10, kPopupY + 10, 380, 90) << "\n" << logs();
  std::printf("the message on the client's window %.1f s on\n", SecondsSince(from));
  // It stays until the player dismisses it: the screen's own dialogs come
  // after it.
  client->ReadFor(4000);
  EXPECT_TRUE(clientScreen.Capture(clientWindow, shown) && ConnectionWithMessageShown(shown))
      << "ink " << Ink(shown, kPopupX + 10, kPopupY + 10, 380, 90) << "\n" << logs();
}

// The host's kick button on the client's row, its confirmation, and the
// client is out: its window shows the connection screen with the message,
// the host's second row empties on its window.
TEST_F(SessionKickProgram, AKickedClientShowsTheConnectionScreenWithTheMessageAndTheHostsRowEmpties) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  ASSERT_NO_FATAL_FAILURE(JoinInTheLobby());
  ScreenPicture before;
  ASSERT_TRUE(XServer::WaitUntil([&] { return hostScreen.Capture(hostWindow, before) && LobbyShown(before) &&
                                              RowInk(before, 2) > 30; }, 60000))
      << logs();
  ASSERT_TRUE(host->WaitForLog("LPRINT: kick host: may kick row 2", 60000)) << logs();
  ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kLobbyX + 170, RowY(2), *host, "LPRINT: kick host: confirm 0xF00397"))
      << logs();
  // Only the confirmation kicks.
  EXPECT_EQ(client->log().find("connection screen, popup"), std::string::npos) << logs();
  const auto kicked = Clock::now();
  ASSERT_TRUE(hostScreen.Click(hostWindow, kPopupX + 105, kPopupY + 130));
  ASSERT_NO_FATAL_FAILURE(ExpectTheMessageOnTheClient(kicked, 20));
  EXPECT_NE(client->log().find("session closed under the game: back to the connection screen"), std::string::npos)
      << logs();
  // The host stays in its lobby, alone.
  ASSERT_TRUE(host->WaitForLog("LPRINT: kick host: row 2 empty, row 1 Hal", 60000)) << logs();
  ScreenPicture after;
  EXPECT_TRUE(XServer::WaitUntil([&] { return hostScreen.Capture(hostWindow, after) && LobbyShown(after) &&
                                              RowInk(after, 1) > 30 && RowInk(after, 2) == 0; }, 60000))
      << logs();
  EXPECT_EQ(host->log().find("no word from"), std::string::npos) << logs();
  EXPECT_FALSE(net.WatchdogFired());
  host->Signal(SIGKILL);
  client->Signal(SIGKILL);
}

// The host's program dies while both wait in the lobby: the client's
// window keeps the lobby until the host has been silent for 15 s, then
// shows the connection screen with the message.
TEST_F(SessionKickProgram, AKilledHostLeavesTheLobbysClientOnTheConnectionScreenAfterFifteenSeconds) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  ASSERT_NO_FATAL_FAILURE(JoinInTheLobby());
  host->Signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(host->Wait(60000));
  // Ten seconds on (at most five of them the host's last keep-alive
  // before), the lobby is still there.
  EXPECT_TRUE(QuietUntil(*client, killed, 9)) << logs();
  ScreenPicture still;
  EXPECT_TRUE(clientScreen.Capture(clientWindow, still) && LobbyShown(still)) << logs();
  // The transport would give the host up only later (at 25 s).
  ASSERT_NO_FATAL_FAILURE(ExpectTheMessageOnTheClient(killed, 19));
  const double waited = SecondsSince(killed);
  const std::string log = client->log();
  ASSERT_NE(log.find("no word from the host for "), std::string::npos) << logs();
  const std::string line = log.substr(log.find("no word from the host for "));
  const long silent = std::strtol(line.c_str() + std::string("no word from the host for ").size(), nullptr, 10);
  EXPECT_GT(silent, 15000) << line;
  EXPECT_LT(silent, 17000) << line;
  EXPECT_GT(waited, 10.0);
  std::printf("the client left %.1f s after the kill: %s\n", waited, line.substr(0, line.find('\n')).c_str());
  EXPECT_FALSE(net.WatchdogFired());
  client->Signal(SIGKILL);
}

// The world: both machines in the played travel world of the test session
// (as the other session tests build it); the client reports its
// connection screen's popup once it has one.
constexpr int kPort = 47681;
std::string WorldScene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = 31, .area = "VNTRVA",
      .globals = "left = false",
      .beforePump = "  if Meridian_IsMenuOnStack('CONNECTION') and Meridian_IsMenuOnStack('POPUP_INFO') then\n"
                    "    once(string.format('kick client: connection screen, popup 0x%X \"%s\"', TEXT_popup_info, frontPopupText()))\n"
                    "    left = true\n"
                    "  end\n"
                    "  if left then return end\n",
      .body = "  if n == ready + 60 then once(role .. ' in the world ' .. TestHook_PartyLeader()) end\n"}
      .Lua();
}

// The host's program dies under the running world: the client's window
// keeps the world until the host has been silent for 15 s, then shows the
// connection screen with the message.
TEST(SessionKillProgram, AKilledHostLeavesTheWorldsClientOnTheConnectionScreenAfterFifteenSeconds) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return WorldScene(role); }, false, screens));
  const unsigned long window = screens[1].FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host in the world", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client in the world", 60000)) << m.Logs();
  m.host().Signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(m.host().Wait(60000));
  EXPECT_TRUE(QuietUntil(m.client(), killed, 9)) << m.Logs();
  ScreenPicture still;
  EXPECT_TRUE(screens[1].Capture(window, still) && !ConnectionWithMessageShown(still)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog(std::string("LPRINT: kick client: connection screen, popup 0xF004A2 \"") + kLostText,
                                    std::max(0, int((19 - SecondsSince(killed)) * 1000))))
      << SecondsSince(killed) << " s\n" << m.Logs();
  const double waited = SecondsSince(killed);
  ScreenPicture shown;
  EXPECT_TRUE(XServer::WaitUntil([&] { return screens[1].Capture(window, shown) && ConnectionWithMessageShown(shown); },
                                 60000))
      << "ink " << Ink(shown, kPopupX + 10, kPopupY + 10, 380, 90) << "\n" << m.Logs();
  const std::string log = m.client().log();
  ASSERT_NE(log.find("no word from the host for "), std::string::npos) << m.Logs();
  const std::string line = log.substr(log.find("no word from the host for "));
  const long silent = std::strtol(line.c_str() + std::string("no word from the host for ").size(), nullptr, 10);
  EXPECT_GT(silent, 15000) << line;
  EXPECT_LT(silent, 17000) << line;
  EXPECT_GT(waited, 10.0);
  std::printf("the client left %.1f s after the kill: %s\n", waited, line.substr(0, line.find('\n')).c_str());
  EXPECT_FALSE(m.net.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
