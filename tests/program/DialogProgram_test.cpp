// Whole program on the demo installation with Developer Mode on: the start area's NPC opens her dialog towards the party's leader, the scripted replies answer it, and the reply's view action centres the view on her, as the X server shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/LogLines.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

bool Dark(uint32_t c) { return (c >> 16 & 0xFF) < 8 && (c >> 8 & 0xFF) < 8 && (c & 0xFF) < 8; }

// The first column of row y, from the left, whose pixel is not black.
int FirstLitColumn(const ScreenPicture& p, int y, int fromX, int toX) {
  for (int x = fromX; x < toX; ++x)
    if (!Dark(p.At(x, y))) return x;
  return -1;
}

int FirstLitRow(const ScreenPicture& p, int x, int fromY, int toY) {
  for (int y = fromY; y < toY; ++y)
    if (!Dark(p.At(x, y))) return y;
  return -1;
}

TEST(DialogProgram, TheNpcTalksTheScriptedRepliesRunAndHerViewActionCentresHer) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--option", "Program Options/Developer Mode/1"}),
            0);
  ASSERT_EQ(RunFixtureGen({"dialog-scene", install.str() + "/cucumber.lua"}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialog scene: world before", 120000)) << run.log();
  // The server's dump is read until it shows what the frames drew: the area
  // from the window's edge on, then the view about the NPC.
  const auto litFrom = [&](const ScreenPicture& p, int& column, int& row) {
    const WindowState w = x.State(window);
    if (!w.found || p.width < w.x + 500 || p.height < w.y + 300) return false;
    column = FirstLitColumn(p, w.y + 300, w.x, w.x + 400) - w.x;
    row = FirstLitRow(p, w.x + 500, w.y, w.y + 300) - w.y;
    return true;
  };
  int column = -1, row = -1;
  ScreenPicture corner;
  run.WaitUntil([&] { return x.ReadDump(corner) && litFrom(corner, column, row) && column >= 0 && column < 3; },
                60000, "the area at the window's edge in the dump");
  ASSERT_GT(corner.width, 0) << "no dump of the screen";
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialog scene: settled", 120000)) << run.log();
  ScreenPicture shown;
  run.WaitUntil(
      [&] {
        return x.ReadDump(shown) && litFrom(shown, column, row) && std::abs(column - 112) <= 2 &&
               std::abs(row - 84) <= 2;
      },
      60000, "the view about the NPC in the dump");
  ASSERT_GT(shown.width, 0) << "no dump of the screen";
  const WindowState place = x.State(window);
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: dialog scene: new game true"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: dialog scene: start true"), std::string::npos) << log;
  // The console's picker set the scripted replies the dialog step reads.
  EXPECT_NE(log.find("LPRINT: dialog scene: picked 1"), std::string::npos) << log;

  // Action 137 of the NPC towards the leader opens her dialog: the leader
  // talks, she owns it.
  const int leader = NumberAfter(log, "Dialog VNTALK starts: ");
  const size_t start = log.find("Dialog VNTALK starts: ");
  ASSERT_NE(start, std::string::npos) << log;
  const int npc = NumberAfter(log, " talks to ", start);
  ASSERT_GT(leader, 0);
  ASSERT_GT(npc, 0);
  EXPECT_NE(log.find("Dialog line: Orla the Smith: Well met, traveller. The forge is cold today."), std::string::npos);
  EXPECT_NE(log.find("Dialog line: Orla the Smith: It burns again when the ore comes."), std::string::npos);

  // Both sides were told who talked to them (event trigger 0x0007).
  EXPECT_NE(log.find("LPRINT: dialog scene: named sees 7"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: dialog scene: hero sees 7"), std::string::npos) << log;

  // The menu's table held the first state's replies as the world screen
  // files them: the marker, and the coloured label and text. The last
  // state's one reply is taken by the scripted picker in the step that
  // shows it, and the dialog's end empties the table before the scene's
  // next tick, so that state is read from the dialog's own lines.
  const std::vector<std::string> choices = LinesWith(log, "LPRINT: dialog scene: choices");
  ASSERT_FALSE(choices.empty()) << log;
  EXPECT_EQ(choices[0], "LPRINT: dialog scene: choices [0|^0xffb7d49b1^-: ^0xff212effFarewell.^-] "
                        "[1|^0xffb7d49b2^-: ^0xff212effTell me of the forge.^-]");
  EXPECT_NE(log.find("Dialog reply 0: 1 Show me where it stands."), std::string::npos) << log;

  // The scripted replies were used up and the dialog ended.
  const size_t end = log.find("Dialog VNTALK ends");
  ASSERT_NE(end, std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: dialog scene: replies used up"), std::string::npos);

  // The chosen replies' actions were queued on the owner in their order,
  // each reply bracketed by action 86: SetVariable (30); SetVariable and
  // the view action (59).
  const std::string on = "Dialog reply queues on " + std::to_string(npc) + ":";
  std::vector<std::string> queued;
  for (const std::string& line : LinesWith(log, on)) queued.push_back(line.substr(line.find(on) + on.size()));
  const std::vector<std::string> expected = {" 86 30 86", " 86 30 59 86"};
  EXPECT_EQ(queued, expected) << log.substr(start);
  // The owner's queue held the second reply's actions (the first runs out
  // within the update that queued it).
  EXPECT_NE(log.find("LPRINT: dialog scene: queue 86 30 59 86"), std::string::npos) << log.substr(start);
  // Both replies' variable actions ran on the owner.
  EXPECT_NE(log.find("LPRINT: dialog scene: globals 1 2"), std::string::npos) << log.substr(start);

  // The reply's journal entry joined the journal.
  const std::string text = "type 1 text \"Orla's forge waits for ore.\"";
  const size_t before = log.find("LPRINT: dialog scene: world before");
  ASSERT_NE(before, std::string::npos) << log;
  EXPECT_EQ(log.find(text, before), log.find(text, end)) << "the entry was there before";
  EXPECT_NE(log.find(text, end), std::string::npos) << log.substr(end);

  // What the X server shows: the view position is the NPC's point (400,
  // 300) less half of the 1024 x 768 view, so the area's left edge lies 112
  // pixels into the window and its top edge 84; black lies beyond them.
  ASSERT_TRUE(place.found) << log;
  const int wx = place.x, wy = place.y;
  // (The edge pixel itself may blend with the black.)
  EXPECT_NEAR(FirstLitColumn(shown, wy + 300, wx, wx + 400) - wx, 112, 2) << log.substr(end);
  EXPECT_NEAR(FirstLitRow(shown, wx + 500, wy, wy + 300) - wy, 84, 2);
  // Before the dialog the view stood at the area's corner: the area from
  // the window's edge on.
  EXPECT_LT(FirstLitColumn(corner, wy + 300, wx, wx + 400) - wx, 3);
}

}  // namespace
}  // namespace vortan::testing
