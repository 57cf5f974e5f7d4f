// Whole program, two machines in one network namespace of their own, each window on an X server of its own: the host opens a new game through the demo's connection dialogs, the client joins it by the address typed into its dialog, both windows show both players' names in the lobby's rows; then both ready a character, the host starts and both reach the world with one party.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <string>

#include "LobbyWindows.h"
#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

using namespace lobbywindows;

// The machine's scene: the start screen's multiplayer button, then the
// menus are the player's; the script reports what is on the stack and what
// the lobby lists. With `play` on, once both players are listed it also
// reports the lobby's buttons as they become clickable (the new game's
// party fills the slots; the test clicks the owner, ready and start
// buttons) and, once the second slot is the client's, deletes the last four
// slots' characters through the lobby's bound methods.
std::string Scene(const std::string& who, bool play) {
  std::string s = "local who, play = '" + who + "', " + (play ? "true" : "false") + "\n";
  s += R"(
local t, said = 0, {}
local function once(key, line) if not said[key] then said[key] = true print('walk ' .. who .. ': ' .. line) end end
local mine = who == 'host' and 0 or 1
local phase, world = 'lobby', nil
local function slot(n) return multiplayer and multiplayer.character and multiplayer.character[n + 1] or {} end
local function playStep()
  if phase == 'lobby' and who == 'host' then
    if slot(1).controlledclickable then once('give', 'may give slot 2') end
    if Meridian_IsMenuOnStack('MP_PICKPLAYER') then once('pick', 'pick menu') end
    if slot(1).controlled == 'Ann' then
      once('given', 'slot 2 given to Ann')
      -- The four others leave the party through the lobby's bound methods
      -- (the three-machine walk deletes them by clicks).
      for n = 2, 5 do
        multiplayerScreen:SetModifiedCharacterSlot(n)
        multiplayerScreen:OnModifyCharacterDelete()
      end
      phase = 'given'
    end
  elseif (phase == 'given' or (phase == 'lobby' and who == 'client')) and slot(mine).readyclickable then
    once('own', 'own slot ' .. tostring(slot(mine).name) .. ' of ' .. tostring(slot(mine).controlled))
    if slot(mine).ready then
      once('ready', 'ready')
      phase = 'ready'
    end
  elseif phase == 'ready' and who == 'host' and mpFlag('donebuttonclickable') then
    once('start', 'may start')
  end
end
function tick_cucumber()
  t = t + 1
  if t == 5 then startEngine:OnMultiPlayerButtonClick() end
  if Meridian_IsMenuOnStack('CONNECTION_IP') then once('ip', 'address menu') end
  if connectionIPEdit == '127.0.0.1' then once('typed', 'address typed') end
  if Meridian_IsMenuOnStack('CONNECTION_CREATE') then once('create', 'create menu') end
  if connectionSessionNameEdit == 'Demo' then once('named', 'session named') end
  if Meridian_IsMenuOnStack('MULTIPLAYER') then
    once('lobby', 'lobby')
    if mpPlayerName(1) ~= '' and mpPlayerName(2) ~= '' then
      once('players', 'players ' .. mpPlayerName(1) .. ', ' .. mpPlayerName(2) .. ', "' .. mpPlayerName(3) .. '"')
    end
  end
  if play and said['players'] then playStep() end
  if Meridian_IsMenuOnStack('WORLD_ACTIONBAR') then
    world = world or t
    if t == world + 30 then print('walk ' .. who .. ': in the world, ' .. TestHook_PartyLeader()) end
  end
end
)";
  return s;
}

// The first line of a log that holds `text`, from `text` on.
std::string Line(const std::string& log, const std::string& text) {
  const size_t at = log.find(text);
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

// Two machines in one network namespace, each window on an X server of its
// own, walked from the start screen into one lobby (the host's name "Hal",
// the client's "Ann", the game "Demo").
class LobbyJoinWindowsProgram : public TwoLobbyWindows {
 protected:
  void JoinInTheLobby(bool play);
};

void LobbyJoinWindowsProgram::JoinInTheLobby(bool play) {
  ASSERT_NO_FATAL_FAILURE(Start(Scene("host", play), Scene("client", play), 600000));
  ASSERT_NO_FATAL_FAILURE(HostAndJoin("walk"));

  // Both lobbies list the two players, host first.
  EXPECT_TRUE(host->WaitForLog("LPRINT: walk host: players Hal, Ann, \"\"", 60000)) << logs();
  EXPECT_TRUE(client->WaitForLog("LPRINT: walk client: players Hal, Ann, \"\"", 60000)) << logs();
  // What the X servers show: each window the lobby's panel with a name in
  // the first two player rows, the same names in both, the third row empty.
  ScreenPicture hostShown, clientShown;
  auto rowsShown = [&](XServer& x, unsigned long window, ScreenPicture& shown) {
    return x.Capture(window, shown) && LobbyShown(shown) && Ink(PlayerRow(shown, 1)) > 30 &&
           Ink(PlayerRow(shown, 2)) > 30;
  };
  EXPECT_TRUE(host->WaitUntil([&] { return rowsShown(hostScreen, hostWindow, hostShown); },
      60000, "both players' rows in the host's lobby")) << logs();
  EXPECT_TRUE(client->WaitUntil([&] { return rowsShown(clientScreen, clientWindow, clientShown); },
      60000, "both players' rows in the client's lobby"))
      << logs();
  EXPECT_EQ(PlayerRow(hostShown, 1), PlayerRow(clientShown, 1));
  EXPECT_EQ(PlayerRow(hostShown, 2), PlayerRow(clientShown, 2));
  EXPECT_NE(PlayerRow(hostShown, 1), PlayerRow(hostShown, 2));
  EXPECT_EQ(Ink(PlayerRow(hostShown, 3)), 0);
  EXPECT_EQ(Ink(PlayerRow(clientShown, 3)), 0);
  EXPECT_EQ(logs().find("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST"), std::string::npos) << logs();
}

TEST_F(LobbyJoinWindowsProgram, AHostedGameAndAClientJoinedByAddressShowBothPlayersInTheLobby) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  ASSERT_NO_FATAL_FAILURE(JoinInTheLobby(false));
  EXPECT_FALSE(net.WatchdogFired());
  host->Signal(SIGKILL);
  client->Signal(SIGKILL);
}

// Then each player has the character of its slot, both are ready, the host
// starts, and both windows show the world with one party of two.
TEST_F(LobbyJoinWindowsProgram, BothPlayersTakeACharacterAndStartInTheWorldWithOneParty) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  ASSERT_NO_FATAL_FAILURE(JoinInTheLobby(true));
  // The host gives the second slot to the client: its owner button, then
  // the client's row of the player list.
  ASSERT_TRUE(host->WaitForLog("LPRINT: walk host: may give slot 2", 60000)) << logs();
  ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kLobbyX + 480, RowY(2), *host, "LPRINT: walk host: pick menu"))
      << logs();
  ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kPickX, kPickY + 34, *host, "LPRINT: walk host: slot 2 given to Ann"))
      << logs();
  // Each player's own ready button, then the host's start.
  ASSERT_TRUE(host->WaitForLog("LPRINT: walk host: own slot Tamsin of Hal", 60000)) << logs();
  ASSERT_TRUE(client->WaitForLog("LPRINT: walk client: own slot Orrin of Ann", 60000)) << logs();
  ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kLobbyX + 395, RowY(1), *host, "LPRINT: walk host: ready"))
      << logs();
  ASSERT_TRUE(ClickUntil(clientScreen, clientWindow, kLobbyX + 395, RowY(2), *client, "LPRINT: walk client: ready"))
      << logs();
  ASSERT_TRUE(host->WaitForLog("LPRINT: walk host: may start", 60000)) << logs();
  ASSERT_TRUE(hostScreen.Click(hostWindow, kLobbyX + 535, kLobbyY + 420));
  ASSERT_TRUE(host->WaitForLog("multiplayer lobby: the game started (host)", 120000)) << logs();
  ASSERT_TRUE(client->WaitForLog("multiplayer lobby: the game started (client)", 120000)) << logs();
  ASSERT_TRUE(host->WaitForLog("LPRINT: walk host: in the world", 60000)) << logs();
  ASSERT_TRUE(client->WaitForLog("LPRINT: walk client: in the world", 60000)) << logs();
  // One party: the host's two members, at their start points, on both.
  const std::string hostWorld = Line(host->log(), "LPRINT: walk host: in the world, ");
  const std::string clientWorld = Line(client->log(), "LPRINT: walk client: in the world, ");
  std::printf("%s\n%s\n", hostWorld.c_str(), clientWorld.c_str());
  EXPECT_EQ(hostWorld.substr(hostWorld.find(", ") + 2), "party 2 leader 'Tamsin' hp 24/24 at AR0100 (380,300)");
  EXPECT_EQ(clientWorld.substr(clientWorld.find(", ") + 2), hostWorld.substr(hostWorld.find(", ") + 2)) << logs();
  // Both windows show the world: the lobby's panel gone, the area drawn.
  struct Machine {
    XServer* x;
    unsigned long window;
    ProgramRun* run;
  };
  for (const Machine& m : {Machine{&hostScreen, hostWindow, host}, Machine{&clientScreen, clientWindow, client}}) {
    XServer* x = m.x;
    const unsigned long window = m.window;
    ProgramRun& run = *m.run;
    ScreenPicture world;
    size_t colours = 0;
    EXPECT_TRUE(run.WaitUntil(
        [&] {
          if (!x->Capture(window, world) || LobbyShown(world)) return false;
          colours = std::set<uint32_t>(world.pixels.begin(), world.pixels.end()).size();
          return colours > 200;
        }, 60000, "the world drawn in place of the lobby"))
        << "colours " << colours << "\n" << logs();
    std::printf("the world on %s: %zu colours\n", x->display().c_str(), colours);
  }
  EXPECT_FALSE(net.WatchdogFired());
  host->Signal(SIGKILL);
  client->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
