// Whole program, two machines in a network namespace of their own: a client whose maximum frame rate or version differs
// from the host's is refused by the host's version check when it joins (reasons 3 and 1), and its connection screen
// shows the reason's text with both values in its popup in the window.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program/SessionMachine.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// A machine of the given maximum frame rate; `gen`: more words of its
// installation.
ProgramRunOptions Machine(const TempDir& install, const TempDir& home, const std::string& name, const char* frameRate,
                          std::vector<std::string> args, const std::vector<std::string>& gen = {}) {
  return SessionMachine(install, home, name, PressNewScript("Demo") + "function tick_cucumber() pressNew() end\n",
                        std::move(args),
                        {std::string("Program Options/Maximum Frame Rate/") + frameRate}, gen);
}

// The demo interface's "POPUP_INFO" (vgen/frontdoor_menus.py), 400 x 160
// centred on the 1024 x 768 window: its fill 'panel', its text label
// (10, 10, 380 x 90) and its button below.
constexpr int kPopupX = 312, kPopupY = 304;
constexpr uint32_t kPanel = 0x182860;
struct PopupPicture {
  bool shown = false;          // the fill stands beside the text and below it
  std::vector<bool> ink;       // the text label's pixels that are not the fill
  size_t inkCount = 0;
};
PopupPicture ReadPopup(const ScreenPicture& p) {
  PopupPicture out;
  if (p.width < 1024 || p.height < 768) return out;
  out.shown = p.At(kPopupX + 4, kPopupY + 4) == kPanel && p.At(kPopupX + 395, kPopupY + 104) == kPanel &&
              p.At(kPopupX + 40, kPopupY + 150) == kPanel;
  for (int y = kPopupY + 10; y < kPopupY + 100; ++y)
    for (int x = kPopupX + 10; x < kPopupX + 390; ++x) {
      const bool ink = p.At(x, y) != kPanel;
      out.ink.push_back(ink);
      out.inkCount += ink ? 1 : 0;
    }
  return out;
}

// Waits until the window of `name` shows the popup with text in it.
PopupPicture WaitForPopup(XServer& x, const std::string& name) {
  PopupPicture popup;
  const unsigned long window = x.FindWindow(name + " - ", 60000);
  if (window == 0) return popup;
  ScreenPicture shown;
  XServer::WaitUntil(
      [&] {
        popup = x.Capture(window, shown) ? ReadPopup(shown) : PopupPicture();
        return popup.shown && popup.inkCount > 100;
      },
      60000);
  return popup;
}

TEST(SessionRefusalProgram, AClientWithAnotherFrameRateIsRefusedWithBothRates) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(150000));
  TempDir hostInstall, hostHome, clientInstall, clientHome;
  ProgramRun* host = group.StartWith(Machine(hostInstall, hostHome, "Hal", "30", {"+host", "Demo", "+name", "Hal"}));
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForLog("connection screen: hosting \"Demo\" as Hal, player 1", 120000)) << host->log();
  ProgramRun* client = group.StartWith(
      Machine(clientInstall, clientHome, "Ann", "60", {"+connect", "127.0.0.1:47630", "+name", "Ann"}));
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->WaitForLog("refused by the host (reason 3): host 30, here 60", 120000))
      << client->log() << "\n--- host\n" << host->log();
  // The fixture's talk table has no text for the reason: the line is the
  // two values alone.
  EXPECT_TRUE(client->WaitForLog("Connection refused (reason 3): host 30, here 60\n", 60000)) << client->log();
  EXPECT_EQ(client->log().find("reason 1"), std::string::npos) << client->log();  // the versions agree
  EXPECT_FALSE(group.WatchdogFired());
}

// The refusal's popup in the window: the reason's text of the talk table
// with the two values in its tokens, logged as the popup's line and drawn
// in the popup; a version refusal (the test build's "TestHook Version"
// gives the client another version) shows other text than a frame rate's.
TEST(SessionRefusalProgram, TheRefusalPopupShowsTheReasonsTextWithBothValues) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  NetProcesses group;
  ASSERT_TRUE(group.Open(240000));
  const std::vector<std::string> withPopup = {"--menus", "--refusal-texts"};
  TempDir hostInstall, hostHome, rateInstall, rateHome, versionInstall, versionHome;
  ProgramRunOptions hostOptions = Machine(hostInstall, hostHome, "Hal", "30", {"+host", "Demo", "+name", "Hal"});
  hostOptions.env.push_back({"DISPLAY", x.display()});
  ProgramRun* host = group.StartWith(hostOptions);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForLog("connection screen: hosting \"Demo\" as Hal, player 1", 120000)) << host->log();

  ProgramRunOptions rate = Machine(rateInstall, rateHome, "Ann", "60", {"+connect", "127.0.0.1:47630", "+name", "Ann"},
                                   withPopup);
  rate.env.push_back({"DISPLAY", x.display()});
  ProgramRun* rateClient = group.StartWith(rate);
  ASSERT_NE(rateClient, nullptr);
  EXPECT_TRUE(rateClient->WaitForLog(
      "Connection refused (reason 3): Host runs at 30 frames, this machine at 60\n", 60000))
      << rateClient->log() << "\n--- host\n" << host->log();
  const PopupPicture ratePopup = WaitForPopup(x, "Ann");
  EXPECT_TRUE(ratePopup.shown) << rateClient->log();
  EXPECT_GT(ratePopup.inkCount, 100u);
  EXPECT_EQ(rateClient->log().find("no POPUP_INFO menu"), std::string::npos) << rateClient->log();
  rateClient->Signal(SIGTERM);
  EXPECT_TRUE(rateClient->Wait(60000));

  ProgramRunOptions version = Machine(
      versionInstall, versionHome, "Bob", "30",
      {"+connect", "127.0.0.1:47630", "+name", "Bob", "--set", "Program Options", "TestHook Version", "v9.9.9"},
      withPopup);
  version.env.push_back({"DISPLAY", x.display()});
  ProgramRun* versionClient = group.StartWith(version);
  ASSERT_NE(versionClient, nullptr);
  ASSERT_TRUE(versionClient->WaitForLog("Connection refused (reason 1): Version v9.9.9 cannot join a host of version v",
                                        60000))
      << versionClient->log() << "\n--- host\n" << host->log();
  EXPECT_EQ(versionClient->log().find("reason 3"), std::string::npos) << versionClient->log();  // the rates agree
  const PopupPicture versionPopup = WaitForPopup(x, "Bob");
  EXPECT_TRUE(versionPopup.shown) << versionClient->log();
  EXPECT_GT(versionPopup.inkCount, 100u);
  // Another text: other pixels in the same popup.
  EXPECT_TRUE(versionPopup.ink != ratePopup.ink) << "both popups drew the same text pixels\n" << versionClient->log();
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
