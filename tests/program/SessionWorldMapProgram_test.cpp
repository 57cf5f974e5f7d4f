// Whole program, two machines with windows of their own: the host opens the world map for travel, both windows show it, the client's click chooses nothing, the host's click takes both machines and the whole party to the linked area.
#include <gtest/gtest.h>

#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"
#include "program/ProgramPictures.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47676;
// The menu "WORLD_MAP" is 1000 x 616 at (12, 76) of the 1024 x 768 window;
// its map item starts at the menu's corner. The session map's picture
// WMSMALL (640 x 400, one colour) is smaller than the 1000 x 564 view both
// ways, so it is centred with the scroll (-180, -82): map point (x, y)
// stands at window (192 + x, 158 + y). VNTRVB's icon (40 x 20) is centred
// at map point (500, 200).
constexpr int kMapLeft = 12 + 180, kMapTop = 76 + 82;
constexpr int kVntrvbX = kMapLeft + 500, kVntrvbY = kMapTop + 200;
constexpr int kTravelX = 12 + 660, kTravelY = 76 + 598;
constexpr uint32_t kMapColour = 0x285028;

// Both machines build the played travel world (members 0 and 1 the host's,
// 2 the client's), read the session travel map with the party at VNTRVA
// and join. The host opens the travel for everybody; each machine prints
// the map it was shown and how many members stand on VNTRVB whenever that
// changes.
std::string Scene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = 31, .area = "VNTRVA",
      .setUp = "    TestHook_ReadWorldMap('W7TMAP')\n"
               "    TestHook_SetWorldMapArea('VNTRVA')\n",
      .globals = "inB = -1",
      .body = "  if role == 'host' and n == ready + 30 then print('host opens ' .. tostring(TestHook_StartSessionMapTravel(4))) end\n"
              "  local open, mode, chooser = TestHook_MapTravelState()\n"
              "  if open then once(role .. ' map ' .. mode .. ' chooser ' .. chooser) end\n"
              "  local now = TestHook_PartyInArea('VNTRVB')\n"
              "  if now ~= inB then inB = now print(role .. ' party in VNTRVB ' .. now .. ', map open ' .. tostring(open)) end\n"}
      .Lua();
}

TEST(SessionWorldMapProgram, BothWindowsShowTheMapOnlyTheLeadersClickTravelsAndBothArrive) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return Scene(role); }, false, screens));
  unsigned long windows[2] = {screens[0].FindWindow("Vortan - ", 60000), screens[1].FindWindow("Vortan - ", 60000)};
  ASSERT_NE(windows[0], 0u) << m.Logs();
  ASSERT_NE(windows[1], 0u) << m.Logs();
  // The host (player 1) leads: both maps open in travel mode naming it.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host map 1 chooser 1", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client map 1 chooser 1", 60000)) << m.Logs();
  EXPECT_NE(m.client().log().find("World map: opened in mode 1 for travel chosen by player 1\n"), std::string::npos)
      << m.Logs();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    ScreenPicture shown;
    // The map's picture reaches the window once a frame was drawn with it.
    EXPECT_TRUE(XServer::WaitUntil(
        [&] { return screens[i].Capture(windows[i], shown) && CountNear(shown, kMapColour, kMapLeft + 20, kMapTop + 250, kMapLeft + 620, kMapTop + 390, 3) > 50000; },
        60000))
        << m.Logs();
  }
  // The client's player watches: its click on VNTRVB and on "Travel" choose nothing.
  const size_t hostMark = m.host().log().size(), clientMark = m.client().log().size();
  ASSERT_TRUE(screens[1].Click(windows[1], kVntrvbX, kVntrvbY));
  m.client().ReadFor(500);
  ASSERT_TRUE(screens[1].Click(windows[1], kTravelX, kTravelY));
  // Two seconds of the programs' progress in which neither travels.
  m.client().ReadFor(2000);
  m.host().ReadFor(100);
  EXPECT_EQ(m.client().log().find("is asked of the host", clientMark), std::string::npos) << m.Logs();
  EXPECT_EQ(m.client().log().find("arrived in VNTRVB", clientMark), std::string::npos) << m.Logs();
  EXPECT_EQ(m.host().log().find("arrived in VNTRVB", hostMark), std::string::npos) << m.Logs();
  // The leader's click on VNTRVB and on "Travel" takes everybody there.
  ASSERT_TRUE(screens[0].Click(windows[0], kVntrvbX, kVntrvbY));
  m.host().ReadFor(500);
  ASSERT_TRUE(screens[0].Click(windows[0], kTravelX, kTravelY));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host party in VNTRVB 3, map open false", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client party in VNTRVB 3, map open false", 60000)) << m.Logs();
  const std::string h = m.host().log(), c = m.client().log();
  // Each machine moved its own members; the client signalled its arrival
  // and the host released it.
  EXPECT_NE(h.find("World map: 2 members arrived in VNTRVB"), std::string::npos) << m.Logs();
  EXPECT_NE(c.find("World map: 1 members arrived in VNTRVB"), std::string::npos) << m.Logs();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    ScreenPicture shown;
    // The world screen again: the map's picture has gone from the window.
    EXPECT_TRUE(XServer::WaitUntil(
        [&] { return screens[i].Capture(windows[i], shown) && CountNear(shown, kMapColour, kMapLeft + 20, kMapTop + 250, kMapLeft + 620, kMapTop + 390, 3) < 1000; },
        60000))
        << m.Logs();
  }
}

}  // namespace
}  // namespace vortan::testing
