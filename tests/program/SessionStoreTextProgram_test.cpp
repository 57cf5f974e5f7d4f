// Whole program, two machines with windows of their own: a client without the store permission is refused the shared store and nothing opens, with it the store opens on both and the customer's Done closes it on both; a text screen opens on both, the host's done alone leaves both waiting, the client's done closes it on both.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "SessionScene.h"
#include "TwoMachines.h"
#include "program/ProgramPictures.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47688;

// The demo's menus on the 1024 x 768 window. The store chooser
// (vgen/storedemo.py): its first panel button at (20, 640) and Done at
// (560, 640), 120 x 40 each. "CHAPTER" is 600 x 400
// centred, at (212, 184): its fill shows alone in its left margin (20 wide)
// and its Done button is at (340, 340), 200 x 40. The players' wait
// "CHAPTER_WAITING_FOR_PROVIDER" is 400 x 80 centred, at (312, 344): its
// left margin (10 wide) shows the fill alone.
struct Box {
  int left, top, right, bottom;
};
constexpr Box kChooserPanel{22, 642, 138, 678};
constexpr Box kChapterMargin{214, 190, 230, 520};
constexpr Box kWaitMargin{314, 348, 320, 420};
constexpr int kChapterDoneX = 212 + 440, kChapterDoneY = 184 + 360;
constexpr int kStoreDoneX = 620, kStoreDoneY = 660;

// Both machines build the played travel world (members 0 and 1 the host's,
// 2 the client's) and join. The travel area forbids saving, and so a store;
// the client's copy is cleared of that flag for its store, the host's keeps
// it, so that the host serves no in-game join (which would take it to the
// lobby). Each machine prints the watched menus
// and the session settings whenever they change, and runs each of its
// commands once when the test has written the command's file into DIR:
// the client asks for the shop VNSHOP for its own member through the
// console's action text ("store", "store2"), the host grants the client's
// slot the store permission ("grant"); the client's member asks for the
// text screen DEBUGTXT by a script action, which the host shows to everyone
// ("text").
std::string Scene(const std::string& role, const std::string& dir) {
  return SessionScene{
      .role = role, .port = kPort, .timeout = 31,
      .afterBuild = "    if role == 'client' then TestHook_SetLeaderAreaFlags(0, 0) end\n",
      .timer = true,
      .globals = "dir = '" + dir + "' last = {} done = {}",
      .functions =
          "function say(kind, text) if last[kind] ~= text then last[kind] = text print(role .. ' ' .. kind .. ': ' .. text) end end\n"
          "function go(name) if done[name] or not TestHook_FileExists(dir .. '/' .. name) then return false end done[name] = true return true end\n"
          "watched = {'STORE_CHOOSER', 'CHAPTER', 'CHAPTER_WAITING_FOR_PROVIDER'}\n",
      .body = "  local names = {}\n"
              "  for _, m in ipairs(watched) do if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end end\n"
              "  say('menus', '[' .. table.concat(names, ',') .. ']')\n"
              "  say('settings', TestHook_SessionSettingsText())\n"
              "  if role == 'client' and (go('store') or go('store2')) then\n"
              "    C:Eval('StartStore(\"VNSHOP\",Myself)', 2) print('client asks for the store')\n"
              "  end\n"
              "  if role == 'host' and go('grant') then TestHook_SetSessionPermission(1, 0, true) print('host grants') end\n"
              "  if role == 'client' and go('text') then C:Eval('TextScreen(\"DEBUGTXT\")', 2) print('client starts the text') end\n"}
      .Lua();
}

class SessionStoreTextProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    SKIP_WITHOUT_NAMESPACES();
    for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    ASSERT_NO_FATAL_FAILURE(
        m.Start([&](const std::string& role) { return Scene(role, commands.str()); }, false, screens));
    for (int i = 0; i < 2; ++i) {
      windows[i] = screens[i].FindWindow("Vortan - ", 60000);
      ASSERT_NE(windows[i], 0u) << m.Logs();
    }
    ASSERT_TRUE(m.host().WaitForLog("LPRINT: host ready", 120000)) << m.Logs();
    ASSERT_TRUE(m.client().WaitForLog("LPRINT: client ready", 60000)) << m.Logs();
    ASSERT_TRUE(m.client().WaitForLog("LPRINT: client menus: []", 60000)) << m.Logs();
    ASSERT_TRUE(m.host().WaitForLog("LPRINT: host menus: []", 60000)) << m.Logs();
  }
  ProgramRun& Run(int i) { return i == 0 ? m.host() : m.client(); }
  void Command(const std::string& name) { std::ofstream(commands.str() + "/" + name) << name; }
  // The last "ROLE KIND: ..." line of machine i.
  std::string Last(int i, const std::string& kind) {
    const std::string log = Run(i).log();
    const std::string key = std::string("LPRINT: ") + (i == 0 ? "host " : "client ") + kind + ": ";
    const size_t at = log.rfind(key);
    if (at == std::string::npos) return "";
    return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  }
  bool MenusBecome(int i, const std::string& menus, int ms) {
    return XServer::WaitUntil(
        [&] {
          Run(i).ReadFor(50);
          return Last(i, "menus") == menus;
        },
        ms);
  }
  // Pixels of the fill in a box of machine i's window: the colour of the
  // chooser's panel button, or of the chapter's margin while it shows; a
  // box counts as shown when a third of it has that colour (a button's
  // label covers the rest).
  int FillIn(int i, const Box& b) {
    ScreenPicture shown;
    if (!screens[i].Capture(windows[i], shown) || shown.width != 1024) return -1;
    return CountNear(shown, fill, b.left, b.top, b.right, b.bottom, 8);
  }
  bool Shows(int i, const Box& b, bool shown, int ms) {
    const int area = (b.right - b.left) * (b.bottom - b.top);
    return XServer::WaitUntil(
        [&] {
          const int n = FillIn(i, b);
          return n >= 0 && (shown ? n > area / 3 : n < area / 10);
        },
        ms);
  }

  XServer screens[2];
  TwoMachines m;
  TempDir commands;
  unsigned long windows[2] = {0, 0};
  uint32_t fill = 0;
};

TEST_F(SessionStoreTextProgram, AClientWithoutTheStorePermissionIsRefusedAndWithItTheSharedStoreOpens) {
  // Without the permission: the refusal's line in both message boxes, and
  // no store anywhere.
  const size_t clientMark = m.client().log().size(), hostMark = m.host().log().size();
  Command("store");
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client asks for the store", 60000)) << m.Logs();
  EXPECT_TRUE(m.client().WaitForLogAfter(clientMark, "You may not open a store now.", 60000)) << m.Logs();
  EXPECT_TRUE(m.host().WaitForLogAfter(hostMark, "You may not open a store now.", 60000)) << m.Logs();
  // Two seconds of the programs' progress in which nothing more may come.
  m.host().ReadFor(2000);
  m.client().ReadFor(100);
  EXPECT_EQ(m.client().log().find("STORE_CHOOSER", clientMark), std::string::npos) << m.Logs();
  EXPECT_EQ(m.host().log().find("STORE_CHOOSER", hostMark), std::string::npos) << m.Logs();

  // The host grants it; once the client holds it, its ask opens the shared
  // store on its own window and on the host's.
  Command("grant");
  ASSERT_TRUE(XServer::WaitUntil(
      [&] {
        m.client().ReadFor(50);
        const std::string s = Last(1, "settings");
        const size_t players = s.find("players ");
        return players != std::string::npos && s.compare(players + 8 + 9, 1, "1") == 0;
      },
      30000))
      << m.Logs();
  const size_t refusals = m.client().log().find("You may not open a store now.", clientMark);
  Command("store2");
  ASSERT_TRUE(MenusBecome(1, "[STORE_CHOOSER]", 60000)) << m.Logs();
  EXPECT_TRUE(MenusBecome(0, "[STORE_CHOOSER]", 60000)) << m.Logs();
  EXPECT_EQ(m.client().log().find("You may not open a store now.", refusals + 1), std::string::npos) << m.Logs();
  ScreenPicture shown;
  ASSERT_TRUE(XServer::WaitUntil(
      [&] {
        if (!screens[1].Capture(windows[1], shown) || shown.width != 1024) return false;
        fill = shown.At(80, 645);
        return CountNear(shown, fill, kChooserPanel.left, kChooserPanel.top, kChooserPanel.right, kChooserPanel.bottom, 8) >
               1500;
      },
      60000))
      << m.Logs();
  EXPECT_TRUE(Shows(0, kChooserPanel, true, 60000)) << m.Logs();
  // The customer's Done leaves it on both machines.
  ASSERT_TRUE(screens[1].Click(windows[1], kStoreDoneX, kStoreDoneY));
  EXPECT_TRUE(MenusBecome(1, "[]", 60000)) << m.Logs();
  EXPECT_TRUE(MenusBecome(0, "[]", 60000)) << m.Logs();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    EXPECT_TRUE(Shows(i, kChooserPanel, false, 60000)) << m.Logs();
  }
}

// Not yet passing: the text screen a script action asks for does not reach
// either window, and both machines' automation ticks stop once it is asked.
TEST_F(SessionStoreTextProgram, TheTextScreenWaitsForEveryPlayersDone) {
  Command("text");
  ASSERT_TRUE(MenusBecome(0, "[CHAPTER]", 60000)) << m.Logs();
  ASSERT_TRUE(MenusBecome(1, "[CHAPTER]", 60000)) << m.Logs();
  // Both windows show the scroll's panel.
  ScreenPicture shown;
  ASSERT_TRUE(XServer::WaitUntil(
      [&] {
        if (!screens[0].Capture(windows[0], shown) || shown.width != 1024) return false;
        fill = shown.At(kChapterMargin.left + 2, kChapterMargin.top + 2);
        return CountNear(shown, fill, kChapterMargin.left, kChapterMargin.top, kChapterMargin.right,
                         kChapterMargin.bottom, 8) > 4000;
      },
      60000))
      << m.Logs();
  EXPECT_TRUE(Shows(1, kChapterMargin, true, 60000)) << m.Logs();

  // The host's done: the host waits, the client still reads.
  ASSERT_TRUE(screens[0].Click(windows[0], kChapterDoneX, kChapterDoneY));
  ASSERT_TRUE(MenusBecome(0, "[CHAPTER_WAITING_FOR_PROVIDER]", 60000)) << m.Logs();
  EXPECT_TRUE(Shows(0, kChapterMargin, false, 60000)) << m.Logs();
  EXPECT_TRUE(Shows(0, kWaitMargin, true, 60000)) << m.Logs();
  // Two seconds of the programs' progress in which nothing more may come.
  m.host().ReadFor(2000);
  m.client().ReadFor(100);
  EXPECT_EQ(Last(0, "menus"), "[CHAPTER_WAITING_FOR_PROVIDER]") << m.Logs();
  EXPECT_EQ(Last(1, "menus"), "[CHAPTER]") << m.Logs();
  EXPECT_TRUE(Shows(1, kChapterMargin, true, 60000)) << m.Logs();

  // The client's done closes it on both.
  ASSERT_TRUE(screens[1].Click(windows[1], kChapterDoneX, kChapterDoneY));
  EXPECT_TRUE(MenusBecome(1, "[]", 60000)) << m.Logs();
  EXPECT_TRUE(MenusBecome(0, "[]", 60000)) << m.Logs();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "host" : "client");
    EXPECT_TRUE(Shows(i, kChapterMargin, false, 60000)) << m.Logs();
    EXPECT_TRUE(Shows(i, kWaitMargin, false, 60000)) << m.Logs();
  }
}

}  // namespace
}  // namespace vortan::testing
