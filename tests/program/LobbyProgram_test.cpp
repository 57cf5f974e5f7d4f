// Whole program over the lobby: a chat service (prosody) and two programs in a network namespace of their own; the host's game appears as a row of the client's connection list on the X screen, and the client joins it.
#include <gtest/gtest.h>

#include <string>

#include "program/SessionMachine.h"
#include "support/Fixtures.h"
#include "support/LobbyServers.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// Both sides select the lobby provider with one game type and wait until it
// is signed on; the host then opens "Demo", the client shows the connection
// list, asks for the games three seconds later and joins the first one
// listed. Each prints its steps ("lobby NAME: ...").
constexpr char kGameType[] = "VNRC-MAIN-v2.5.17";
// The tunnels stay on the namespace's loopback.
constexpr char kTunnels[] = "Lobby/Tunnel Address/127.0.0.1";
std::string Script(const std::string& name, bool hosting) {
  return "local me, hosting = '" + name + "', " + (hosting ? "true" : "false") + "\n" +
         "local state, wait, lastCount = 'select', 0, -1\n"
         "function tick_cucumber()\n"
         "  if state == 'select' then\n"
         "    if TestHook_SelectProvider(1, '" + kGameType + "') then state = 'signing on' end\n"
         "  elseif state == 'signing on' then\n"
         "    if TestHook_ProviderReady() then\n"
         "      print('lobby ' .. me .. ': signed on')\n"
         "      if hosting then\n"
         "        print('lobby ' .. me .. ': hosting ' .. tostring(TestHook_HostSession('Demo', me)))\n"
         "        state = 'in session'\n"
         "      else\n"
         "        e:SelectEngine(connectionScreen)\n"
         "        Meridian_PushMenu('CONNECTION')\n"
         "        print('lobby ' .. me .. ': list shown')\n"
         "        state = 'shown'\n"
         "      end\n"
         "    end\n"
         "  elseif state == 'shown' then\n"
         "    wait = wait + 1\n"
         "    if wait == 90 then print('lobby ' .. me .. ': listing ' .. tostring(TestHook_ListSessions())) end\n"
         "    local row = connectionRows[1]\n"
         "    if row ~= nil then\n"
         "      print('lobby ' .. me .. ': listed ' .. row.name)\n"
         "      local s = mp_sessions[row.index]\n"
         "      s.password = s.password or ''\n"
         "      print('lobby ' .. me .. ': joining ' .. tostring(TestHook_JoinSession(row.index, me)))\n"
         "      state = 'joining'\n"
         "    end\n"
         "  elseif state == 'joining' then\n"
         "    local r = TestHook_PollJoin()\n"
         "    if r ~= 'pending' then\n"
         "      print('lobby ' .. me .. ': join ' .. r)\n"
         "      state = r == 'joined' and 'in session' or 'failed'\n"
         "    end\n"
         "  elseif state == 'in session' then\n"
         "    local n = TestHook_SessionPlayerCount()\n"
         "    if n ~= lastCount then lastCount = n print('lobby ' .. me .. ': players ' .. n) end\n"
         "  end\n"
         "end\n";
}

// The demo interface's "CONNECTION" (vgen/connectionmenus.py), 400 x 300
// centred on the 1024 x 768 window: its first row at (40, 60), 320 x 34.
constexpr int kListX = 312, kListY = 234;
constexpr uint32_t kPanel = 0x182860;
// The first row's pixels that are not the list's fill: its text.
int RowInk(const ScreenPicture& p) {
  if (p.width < 1024 || p.height < 768) return -1;
  int ink = 0;
  for (int y = kListY + 62; y < kListY + 92; ++y)
    for (int x = kListX + 42; x < kListX + 358; ++x) ink += p.At(x, y) != kPanel ? 1 : 0;
  return ink;
}
bool ListShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.At(kListX + 4, kListY + 4) == kPanel && p.At(kListX + 395, kListY + 295) == kPanel;
}

TEST(LobbyProgram, TheHostsGameIsARowOfTheClientsConnectionListAndTheClientJoinsIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  if (!InPrivateNetwork()) return;
  ChatService chat;
  ASSERT_TRUE(chat.Start()) << chat.log();
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir hostInstall, hostHome, clientInstall, clientHome;
  ProgramRunOptions h = SessionMachine(hostInstall, hostHome, "Hal", Script("Hal", true), {}, {kTunnels}, {"--menus"});
  h.env.push_back({"DISPLAY", x.display()});
  ProgramRun host;
  ASSERT_TRUE(host.Start(h));
  ASSERT_TRUE(host.WaitForLog("LPRINT: lobby Hal: hosting true", 60000)) << host.log() << chat.log();

  ProgramRunOptions c = SessionMachine(clientInstall, clientHome, "Ann", Script("Ann", false), {}, {kTunnels}, {"--menus"});
  c.env.push_back({"DISPLAY", x.display()});
  ProgramRun client;
  ASSERT_TRUE(client.Start(c));
  ASSERT_TRUE(client.WaitForLog("LPRINT: lobby Ann: list shown", 60000)) << client.log();
  const unsigned long window = x.FindWindow("Ann - ", 30000);
  ASSERT_NE(window, 0u) << client.log();
  // The list before the lobby is asked: its first row is empty.
  ScreenPicture before;
  ASSERT_TRUE(XServer::WaitUntil([&] { return x.Capture(window, before) && ListShown(before); }, 20000))
      << client.log();
  const bool askedAlready = client.log().find("lobby Ann: listing") != std::string::npos;
  const int emptyInk = RowInk(before);
  if (!askedAlready) {
    EXPECT_LT(emptyInk, 20) << "the first row holds text before any game was listed";
  }

  ASSERT_TRUE(client.WaitForLog("LPRINT: lobby Ann: listed Demo", 60000)) << client.log() << "\n--- host\n"
                                                                          << host.log();
  // The row appears on the X screen: the game's name drawn in it.
  ScreenPicture listed;
  int listedInk = -1;
  EXPECT_TRUE(XServer::WaitUntil(
      [&] {
        listedInk = x.Capture(window, listed) && ListShown(listed) ? RowInk(listed) : -1;
        return listedInk > 50;
      },
      20000))
      << "row ink " << listedInk << "\n" << client.log();
  const auto lobbyLog = [](const TempDir& home, const std::string& name) {
    const std::optional<Bytes> bytes = ReadFile(home.str() + "/Documents/" + name + "/jingle.log");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(no jingle.log)");
  };
  EXPECT_TRUE(client.WaitForLog("LPRINT: lobby Ann: join joined", 60000))
      << client.log() << "\n--- client's lobby\n" << lobbyLog(clientHome, "Ann") << "\n--- host's lobby\n"
      << lobbyLog(hostHome, "Hal");
  EXPECT_TRUE(client.WaitForLog("LPRINT: lobby Ann: players 2", 30000)) << client.log();
  EXPECT_TRUE(host.WaitForLog("LPRINT: lobby Hal: players 2", 30000)) << host.log();
}

}  // namespace
}  // namespace vortan::testing
