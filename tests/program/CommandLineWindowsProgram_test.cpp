// Whole program, two machines in one network namespace of their own, each window on an X server of its own: "+host" opens the demo's create dialog with the game's name, one click on New makes the lobby; "+connect ADDRESS +name NAME" joins it with no click at all, and the joiner's lobby shows both players; the game hosted this way starts for both.
#include <gtest/gtest.h>
#include <signal.h>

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

// The machine's scene reports the menus on the stack and what the lobby
// lists (its players, the first character slot's name); it touches
// nothing until both players have been listed for five seconds. Then, to start the new game, it
// plays the lobby through its bound methods: the host gives the second
// slot to the other player, lets the four others go and readies its own,
// the other readies the slot it was given, and the host starts.
std::string Scene(const std::string& who) {
  return "local who = '" + who + "'\n" + R"(
local said, phase, world, t, listed = {}, 'join', nil, 0, nil
local function once(key, line) if not said[key] then said[key] = true print('start ' .. who .. ': ' .. line) end end
local function slot(n) return multiplayer and multiplayer.character and multiplayer.character[n + 1] or {} end
local function play()
  local mine = who == 'host' and 0 or 1
  if who == 'host' and phase == 'join' then
    multiplayerScreen:SetModifiedCharacterSlot(1)
    multiplayerScreen:OnPlayerSelection(1)
    phase = 'giving'
  elseif who == 'host' and phase == 'giving' and slot(1).controlled == 'Bob' then
    for n = 2, 5 do
      multiplayerScreen:SetModifiedCharacterSlot(n)
      multiplayerScreen:OnModifyCharacterDelete()
    end
    phase = 'ready'
  elseif who == 'client' and phase == 'join' then
    phase = 'ready'
  elseif phase == 'ready' and slot(mine).readyclickable and not slot(mine).ready then
    multiplayerScreen:OnReadyButtonClick(mine)
  elseif phase == 'ready' and slot(mine).ready then
    once('ready', 'ready with ' .. tostring(slot(mine).name))
    phase = 'start'
  elseif phase == 'start' and who == 'host' and mpFlag('donebuttonclickable') then
    multiplayerScreen:OnMainDoneButtonClick(0)
    phase = 'started'
  end
end
function tick_cucumber()
  t = t + 1
  if Meridian_IsMenuOnStack('START') then once('start', 'start menu') end
  if Meridian_IsMenuOnStack('CONNECTION_CREATE') then once('create', 'create menu, game ' .. connectionSessionNameEdit) end
  if Meridian_IsMenuOnStack('CONNECTION_IP') then once('ip', 'address menu') end
  if Meridian_IsMenuOnStack('MULTIPLAYER') then
    once('lobby', 'lobby')
    if slot(0).name ~= nil and slot(0).name ~= '' then once('party', 'first slot ' .. slot(0).name) end
    if mpPlayerName(1) ~= '' and mpPlayerName(2) ~= '' then
      once('players', 'players ' .. mpPlayerName(1) .. ', ' .. mpPlayerName(2) .. ', "' .. mpPlayerName(3) .. '"')
    end
    -- Five seconds for the test's captures of both lobbies first.
    if said['players'] then listed = listed or t end
    if listed and t > listed + 150 then play() end
  end
  if Meridian_IsMenuOnStack('WORLD_ACTIONBAR') then
    world = world or t
    if t == world + 30 then print('start ' .. who .. ': in the world, ' .. TestHook_PartyLeader()) end
  end
end
)";
}

TEST(CommandLineWindowsProgram, HostClicksNewConnectingMachineJoinsWithoutClicksAndTheGameStarts) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer hostScreen, clientScreen;
  ASSERT_TRUE(hostScreen.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_TRUE(clientScreen.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, hostHome, clientHome, hostScene, clientScene;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ASSERT_TRUE(WriteFile(hostScene.str() + "/cucumber.lua", Scene("host")));
  ASSERT_TRUE(WriteFile(clientScene.str() + "/cucumber.lua", Scene("client")));
  NetProcesses net;
  ASSERT_TRUE(net.Open(600000));
  auto machine = [&](const TempDir& home, const TempDir& scene, const XServer& x,
                     std::initializer_list<const char*> words) {
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene.str());
    o.env.push_back({"DISPLAY", x.display()});
    o.args.insert(o.args.end(), words.begin(), words.end());
    return o;
  };
  // No name anywhere: the host takes the command line's own.
  ProgramRun* host = net.StartWith(machine(hostHome, hostScene, hostScreen, {"+host", "demo"}));
  ASSERT_NE(host, nullptr);
  auto logs = [&](ProgramRun* client) {
    return "--- host\n" + host->log() + (client != nullptr ? "\n--- client\n" + client->log() : std::string());
  };
  const unsigned long hostWindow = hostScreen.FindWindow("Vortan - ", 120000);
  ASSERT_NE(hostWindow, 0u) << logs(nullptr);
  ASSERT_TRUE(host->WaitForLog("LPRINT: start host: create menu, game demo", 120000)) << logs(nullptr);
  // The window shows the create dialog with the game's name in its edit.
  ScreenPicture shown;
  EXPECT_TRUE(host->WaitUntil(
      [&] { return hostScreen.Capture(hostWindow, shown) && DialogShown(shown) && EditInk(shown) > 40; }, 60000,
      "the create dialog with the game's name"))
      << logs(nullptr);
  ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kFirstButtonX, kButtonY, *host,
                         "connection screen: hosting \"demo\" as Host, player 1"))
      << logs(nullptr);
  ASSERT_TRUE(host->WaitForLog("LPRINT: start host: lobby", 60000)) << logs(nullptr);
  // The new game's party fills the slots, as a game hosted from the
  // dialogs does.
  EXPECT_TRUE(host->WaitForLog("LPRINT: start host: first slot ", 60000)) << logs(nullptr);

  ProgramRun* client = net.StartWith(
      machine(clientHome, clientScene, clientScreen, {"+connect", "127.0.0.1", "+name", "Bob"}));
  ASSERT_NE(client, nullptr);
  const unsigned long clientWindow = clientScreen.FindWindow("Vortan - ", 120000);
  ASSERT_NE(clientWindow, 0u) << logs(client);
  ASSERT_TRUE(client->WaitForLog("connection screen: registered as Bob, player 2", 120000)) << logs(client);
  ASSERT_TRUE(client->WaitForLog("LPRINT: start client: lobby", 60000)) << logs(client);
  EXPECT_TRUE(client->WaitForLog("LPRINT: start client: players Host, Bob, \"\"", 60000)) << logs(client);
  EXPECT_TRUE(host->WaitForLog("LPRINT: start host: players Host, Bob, \"\"", 60000)) << logs(client);
  ScreenPicture hostShown, clientShown;
  auto rowsShown = [&](XServer& x, unsigned long window, ScreenPicture& picture) {
    return x.Capture(window, picture) && LobbyShown(picture) && Ink(PlayerRow(picture, 1)) > 30 &&
           Ink(PlayerRow(picture, 2)) > 30;
  };
  EXPECT_TRUE(client->WaitUntil([&] { return rowsShown(clientScreen, clientWindow, clientShown); }, 60000,
                                "both players' rows in the client's lobby"))
      << logs(client);
  EXPECT_TRUE(host->WaitUntil([&] { return rowsShown(hostScreen, hostWindow, hostShown); }, 60000,
                              "both players' rows in the host's lobby"))
      << logs(client);
  EXPECT_EQ(PlayerRow(hostShown, 1), PlayerRow(clientShown, 1));
  EXPECT_EQ(PlayerRow(hostShown, 2), PlayerRow(clientShown, 2));
  EXPECT_EQ(Ink(PlayerRow(clientShown, 3)), 0);
  // Neither passed through the start menu, the joiner through no dialog.
  for (const char* line : {"LPRINT: start host: start menu", "LPRINT: start client: start menu",
                                  "LPRINT: start client: create menu", "LPRINT: start client: address menu"})
    EXPECT_EQ(logs(client).find(line), std::string::npos) << line << "\n" << logs(client);
  EXPECT_EQ(logs(client).find("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST"), std::string::npos) << logs(client);

  // The new game hosted this way starts: both reach the world with one
  // party, its first member the host's.
  ASSERT_TRUE(host->WaitForLog("LPRINT: start host: ready with ", 60000)) << logs(client);
  ASSERT_TRUE(client->WaitForLog("LPRINT: start client: ready with ", 60000)) << logs(client);
  ASSERT_TRUE(host->WaitForLog("multiplayer lobby: the game started (host)", 120000)) << logs(client);
  ASSERT_TRUE(client->WaitForLog("multiplayer lobby: the game started (client)", 120000)) << logs(client);
  ASSERT_TRUE(host->WaitForLog("LPRINT: start host: in the world, ", 60000)) << logs(client);
  ASSERT_TRUE(client->WaitForLog("LPRINT: start client: in the world, ", 60000)) << logs(client);
  auto world = [](const std::string& log, const std::string& key) {
    const size_t at = log.find(key);
    return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  };
  const std::string hostWorld = world(host->log(), "LPRINT: start host: in the world, ");
  EXPECT_EQ(hostWorld.rfind("party 2 leader '", 0), 0u) << hostWorld;
  EXPECT_EQ(world(client->log(), "LPRINT: start client: in the world, "), hostWorld);
  EXPECT_FALSE(net.WatchdogFired());
  host->Signal(SIGKILL);
  client->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
