// The world screen's message box: the coloured lines, the line and character limits, the dialog text and the chat.
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/ingame/world/WorldLua_local.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

using world::EvaluateNumber;
using world::GetGlobalNumber;
using world::GetGlobalString;

// Expected strings go through the screen's own ColourPart, so they follow its markup; only
// LinesAreColouredParts and the chat test spell the codes out.
std::string Coloured(uint32_t colour, const std::string& text) { return CScreenWorld::ColourPart(colour, text); }

struct MessageBox : WorldFixture {
  // Tests below lower this option, so it is written at both ends and each test starts and leaves
  // with 256.
  MessageBox() { SetOptionString("Program Options", "String Buffer", "256"); }
  ~MessageBox() { SetOptionString("Program Options", "String Buffer", "256"); }
  // Text and count are read back from the Lua globals, so a line counts as shown only once it has
  // reached Lua.
  std::string Text() { return GetGlobalString("worldMessageBoxText"); }
  int Count() { return int(GetGlobalNumber("worldMessageBoxLength")); }
};

TEST(WorldMessageBox, LinesAreColouredParts) {
  MessageBox f;
  // The first colour is the name's and the second the text's; each comes out as six hex digits
  // behind 0xff.
  f.world.DisplayTextColored("Ann", "hello", 0x00FF00, 0x0000FF);
  EXPECT_EQ(f.Text(), "^0xff00ff00Ann^-: ^0xff0000ffhello^-");
  f.world.DisplayTextColored("Ann", "", 0x00FF00, 0x0000FF);  // a name alone
  f.world.DisplayText("", "plain");
  // Newlines stand between lines and not after the last. The name alone keeps its ": " but gets no
  // empty coloured part, and DisplayText colours its text white.
  EXPECT_EQ(f.Text(), "^0xff00ff00Ann^-: ^0xff0000ffhello^-\n^0xff00ff00Ann^-: \n^0xffffffffplain^-");
  EXPECT_EQ(f.Count(), 3);
  EXPECT_EQ(EvaluateNumber("#combatLog"), 3);
  EXPECT_EQ(GetGlobalNumber("chatboxScrollToBottom"), 1);
  // Nothing at all adds nothing; without a game nothing reaches Lua.
  f.world.DisplayText("", "");
  EXPECT_EQ(f.Count(), 3);
  f.game->m_bGameLoaded = 0;
  f.world.DisplayText("", "gone");
  EXPECT_EQ(f.Count(), 3);
  // The option silences every line.
  f.game->m_bGameLoaded = 1;
  // The game counts as loaded again here, so only the option can hold the next line back.
  SetOptionString("Game Options", "Disable Display Text", "1");
  f.world.DisplayText("", "silent");
  SetOptionString("Game Options", "Disable Display Text", "0");
  EXPECT_EQ(f.Count(), 3);
}

TEST(WorldMessageBox, TheLineLimitDropsTheOldest) {
  MessageBox f;
  SetOptionString("Program Options", "String Buffer", "3");
  // With a limit of 3 the fourth line pushes out "one", and the count stays at 3 instead of rising
  // to 4.
  for (const char* t : {"one", "two", "three", "four"}) f.world.DisplayText("", t);
  EXPECT_EQ(f.Count(), 3);
  EXPECT_EQ(f.Text(), Coloured(0xFFFFFF, "two") + "\n" + Coloured(0xFFFFFF, "three") + "\n" + Coloured(0xFFFFFF, "four"));
  // Out of range counts as 256.
  for (const char* v : {"0", "32768", "-5"}) {
    // 0 and -5 lie below the range and 32768 is one past its top, 32767, which is still accepted
    // below.
    SetOptionString("Program Options", "String Buffer", v);
    EXPECT_EQ(CScreenWorld::StringBufferLimit(), 256) << v;
  }
  SetOptionString("Program Options", "String Buffer", "32767");
  EXPECT_EQ(CScreenWorld::StringBufferLimit(), 32767);
}

TEST(WorldMessageBox, TheCharacterLimitKeepsTheCountTrue) {
  MessageBox f;
  // The markup adds 13 characters to a line, so three lines and two newlines make 3 x 9013 + 2 =
  // 27041, still under the limit.
  const std::string big(9000, 'x');
  for (int i = 0; i < 3; ++i) f.world.DisplayText("", CString(big.c_str()));
  EXPECT_EQ(f.Count(), 3);
  // A fourth line takes the text past 29000: the oldest go, one each.
  f.world.DisplayText("", CString(std::string(5000, 'y').c_str()));
  // The fourth line adds 5013 and a newline, 32055 in all; dropping one old line with its newline
  // takes off 9014 and leaves 23041, so three lines remain.
  const std::string text = f.Text();
  EXPECT_LT(text.size(), 29000u);
  const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
  EXPECT_EQ(f.Count(), lines);
  EXPECT_EQ(lines, 3);
}

TEST(WorldMessageBox, TheCombatLogIsTrimmedOncePastTheLimitAndTen) {
  MessageBox f;
  SetOptionString("Program Options", "String Buffer", "2");
  for (int i = 0; i < 13; ++i) f.world.DisplayText("", CString(std::to_string(i).c_str()));
  EXPECT_EQ(EvaluateNumber("#combatLog"), 13);  // 12 before the last: 12 - 10 is not above 2
  f.world.DisplayText("", "13");                // 13 before it: entry 11 goes
  EXPECT_EQ(EvaluateNumber("#combatLog"), 13);
  // Entries 1 to 10 still hold "0" to "9". Entry 11 held "10", and its removal moves "11" into
  // that place, so the log loses a line from its middle while the box text keeps just the last
  // two.
  EXPECT_EQ(EvaluateNumber("combatLog[11] == '" + Coloured(0xFFFFFF, "11") + "' and 1 or 0"), 1);
  EXPECT_EQ(GetGlobalString("worldMessageBoxText"), Coloured(0xFFFFFF, "12") + "\n" + Coloured(0xFFFFFF, "13"));
}

TEST(WorldMessageBox, TheKeptHistoryHoldsTheNewestLines) {
  // A long game's lines: the screen's plain history, its coloured lines and
  // the chat keep a bound, dropping the oldest first.
  MessageBox f;
  const size_t bound = CScreenWorld::kKeptHistoryLines;
  f.world.m_messages.clear();
  f.world.m_coloredLines.clear();
  f.world.m_chat.clear();
  // The lines run from 0 to bound + 2, three too many, so 0, 1 and 2 go and "3" becomes the
  // oldest.
  for (size_t i = 0; i < bound + 3; ++i) f.world.DisplayText("", std::to_string(i).c_str());
  ASSERT_EQ(f.world.m_messages.size(), bound);
  ASSERT_EQ(f.world.m_coloredLines.size(), bound);
  EXPECT_EQ(f.world.m_messages.front(), "3");
  EXPECT_EQ(f.world.m_coloredLines.front().text, "3");
  EXPECT_EQ(f.world.m_messages.back(), std::to_string(bound + 2));
  // Chat lines enter both the chat and the plain history. One more than the bound drops "chat 0"
  // from the chat.
  for (size_t i = 0; i < bound + 1; ++i) f.world.AppendMessageBoxText(("chat " + std::to_string(i)).c_str());
  ASSERT_EQ(f.world.m_chat.size(), bound);
  EXPECT_EQ(f.world.m_chat.front(), "chat 1");
  EXPECT_EQ(f.world.m_messages.size(), bound);
  EXPECT_EQ(f.world.m_messages.back(), "chat " + std::to_string(bound));
}

TEST(WorldMessageBox, DialogLinesContinueTheText) {
  MessageBox f;
  f.world.m_bDialogOpen = 1;
  // The fifth argument, -1, marks a line that is no reply. The last one chooses between starting
  // the dialog text afresh (0) and continuing it (1).
  f.world.DisplayTextColored("Mira", "first", 0xFF, 0xFFFFFF, -1, 0, 0, 0);
  f.world.DisplayTextColored("Mira", "second", 0xFF, 0xFFFFFF, -1, 0, 0, 1);
  f.world.DisplayTextColored("", "third", 0xFF, 0xFFFFFF, -1, 0, 0, 1);
  const std::string name = Coloured(0xFF, "Mira");
  // A continued line with a name follows a blank line and has its text beside the name; one
  // without a name follows a single newline.
  EXPECT_EQ(GetGlobalString("worldNPCDialogText"), name + "\n" + Coloured(0xFFFFFF, "first") + "\n\n" + name + " " +
                                                       Coloured(0xFFFFFF, "second") + "\n" +
                                                       Coloured(0xFFFFFF, "third"));
  f.world.DisplayTextColored("", "again", 0xFF, 0xFFFFFF, -1, 0, 0, 0);
  EXPECT_EQ(GetGlobalString("worldNPCDialogText"), Coloured(0xFFFFFF, "again"));
  // A reply goes to the choices, not to the box.
  const int count = f.Count();
  // A fifth argument of 7 or 8 makes the line a reply and is kept as the marker of its choice.
  f.world.DisplayTextColored("", "Yes.", 0xFF, 0xFFFFFF, 7);
  f.world.DisplayTextColored("", "No.", 0xFF, 0xFFFFFF, 8);
  EXPECT_EQ(f.Count(), count);
  EXPECT_EQ(EvaluateNumber("#worldPlayerDialogChoices"), 2);
  EXPECT_EQ(EvaluateNumber("worldPlayerDialogChoices[2].marker"), 8);
}

TEST(WorldMessageBox, ChatLinesAndClearing) {
  MessageBox f;
  f.world.AppendMessageBoxText("^0xff7a7affhi^-");
  f.world.AppendMessageBoxText("^0xff7a7affthere^-");
  EXPECT_EQ(GetGlobalString("mpChatText"), "^0xff7a7affhi^-\n^0xff7a7affthere^-");
  EXPECT_EQ(GetGlobalNumber("mpChatLength"), 2);
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(GetGlobalNumber("mpChatboxScrollToBottom"), 1);
  // The Lua length and the screen's own m_nChatLines are separate counts, and clearing must bring
  // both to zero.
  f.world.ClearChat();
  EXPECT_EQ(GetGlobalString("mpChatText"), "");
  EXPECT_EQ(GetGlobalNumber("mpChatLength"), 0);
  EXPECT_EQ(f.world.m_nChatLines, 0u);
  EXPECT_EQ(f.Count(), 2);  // the message box keeps them
}

}  // namespace
}  // namespace vortan::testing
