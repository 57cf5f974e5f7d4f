// The options functions: the options file's values, game options, key bindings, language, highlight colours and the window.
#include <gtest/gtest.h>

#include "ProgramStateApiTest.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceSources.h"
#include "game/MerGame.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"

namespace vortan::testing {
namespace {

using OptionApiTest = ProgramStateApiTest;

// Values joins the results of a Lua expression into one text, so an empty text can mean no result
// or an empty string; select('#') counts the results where that matters. The default serves only
// for a missing entry: 'letters' is present but holds no number and gives 0, not 9. A default of
// 9.8 is cut to 9, and 700 characters come back uncut.
TEST_F(OptionApiTest, IniValuesReadTheLeadingIntegerAndStringsComeBackWhole) {
  SetOptionString("S", "mixed", "12abc");
  SetOptionString("S", "letters", "abc");
  const std::string longText(700, 'x');
  SetOptionString("S", "long", longText.c_str());
  struct Case {
    const char* call;
    const char* expected;
  };
  const Case cases[] = {
      {"Meridian_GetINIValue('S', 'mixed', 9)", "12"},
      {"Meridian_GetINIValue('S', 'letters', 9)", "0"},  // present: atoi, not the default
      {"Meridian_GetINIValue('S', 'missing', 9.8)", "9"},
      {"Meridian_GetINIValue('S', 'missing')", "0"},
      {"Meridian_GetINIValue('none', 'mixed', -3)", "-3"},
      {"select('#', Meridian_GetINIValue({}, 'mixed', 1))", "0"},  // no section text: nothing to find
      {"Meridian_GetINIString('S', 'mixed', 'd')", "12abc"},
      {"Meridian_GetINIString('S', 'missing', 'the default')", "the default"},
      {"Meridian_GetINIString('S', 'missing')", ""},
      {"#Meridian_GetINIString('S', 'long', '')", "700"},
      {"select('#', Meridian_GetINIString('S', nil, 'd'))", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.call), c.expected) << c.call;
}

// The changed mark is cleared before each step under test, so a mark left by an earlier call
// cannot pass for a new one.
TEST_F(OptionApiTest, SetAndRemoveEntriesMarkTheOptionsChanged) {
  SetOptionsChanged(false);
  Run("Meridian_SetINIValue('Game', 'Speed', 5)");
  EXPECT_EQ(Values("options.Game.Speed"), "5");
  // The entry is stored as text even when a number was given.
  EXPECT_EQ(Values("type(options.Game.Speed)"), "string");
  EXPECT_TRUE(OptionsChanged());
  SetOptionsChanged(false);
  Run("Meridian_SetINIValue('Game', 'Speed', {})");  // neither text nor number: removed
  EXPECT_EQ(Values("options.Game.Speed"), "nil");
  EXPECT_TRUE(OptionsChanged());
  SetOptionsChanged(false);
  // Removing through Meridian_SetINIValue sets the mark even when there was nothing to remove.
  // Meridian_RemoveINIEntry on a missing section, further down, does not.
  Run("Meridian_SetINIValue('Fresh', 'Key')");  // removing from a section not there yet
  EXPECT_TRUE(OptionsChanged());
  // Puts the entry back so that there is something to remove. The mark it sets is cleared next.
  Run("Meridian_SetINIValue('Game', 'Speed', 'fast')");
  SetOptionsChanged(false);
  Run("Meridian_RemoveINIEntry('Nothing', 'Speed')");
  EXPECT_FALSE(OptionsChanged());
  Run("Meridian_RemoveINIEntry('Game', 'Speed')");
  EXPECT_EQ(Values("options.Game.Speed"), "nil");
  EXPECT_TRUE(OptionsChanged());
}

// The value is rounded but the group is cut: 2.7 becomes 3, while 6.9 means group 6. Halves go to
// the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Large values are held at the 32-bit limits,
// and a NaN, a table or a text that is no number gives 0.
TEST_F(OptionApiTest, ChangeOptionRoundsHalfToEvenAndReadsBooleans) {
  CMerGame game;
  struct Case {
    const char* value;
    int32_t expected;
  };
  const Case cases[] = {{"true", 1},  {"false", 0},           {"2.7", 3},       {"2.5", 2},
                        {"3.5", 4},   {"-2.5", -2},           {"'x'", 0},       {"'6.5'", 6},
                        {"1e300", INT32_MAX}, {"-1e300", INT32_MIN}, {"0/0", 0}, {"{}", 0}};
  for (const Case& c : cases) {
    // 77 is no expected result, so the cases that expect 0 prove that a 0 was really written.
    game.m_options.m_nCombatUI = 77;
    Run(std::string("Meridian_ChangeOption(65, ") + c.value + ", 6.9)");  // the group truncates to 6
    EXPECT_EQ(game.m_options.m_nCombatUI, c.expected) << c.value;
  }
  game.m_options.m_nCombatUI = 4;
  EXPECT_EQ(Values("Meridian_GetOption(65, 6)"), "4");
  // Tables as arguments count as 0, so this must equal option 0 of group 0.
  EXPECT_EQ(Values("Meridian_GetOption({}, {})"), std::to_string(game.m_options.GetOptionValue(0, 0)));
}

// No CMerGame is built here. Meridian_GetOption then returns the id it was given, and the other
// two return nothing and must not fail.
TEST_F(OptionApiTest, WithoutAGameOptionsReadTheirIdAndChangeNothing) {
  EXPECT_EQ(Values("Meridian_GetOption(7, 11)"), "7");
  EXPECT_EQ(Values("Meridian_ChangeOption(65, 1, 6)"), "");
  EXPECT_EQ(Values("Meridian_SetKey(97, 3)"), "");
}

TEST_F(OptionApiTest, SetKeyNumbersSlotsFromOneAndKeepsOneSlotPerKey) {
  CMerGame game;
  Run("Meridian_SetKey(97, 7)");
  EXPECT_EQ(game.m_keyBindings.keys[6], 97);
  // Key 97 moves from slot 7 to slot 3, and its old slot is set to 0. Slot n is stored at index n
  // - 1, so these are keys[6] and keys[2].
  Run("Meridian_SetKey(97, 3)");
  EXPECT_EQ(game.m_keyBindings.keys[6], 0);
  EXPECT_EQ(game.m_keyBindings.keys[2], 97);
  Run("Meridian_SetKey(98, 500) Meridian_SetKey(99, 1)");
  EXPECT_EQ(game.m_keyBindings.keys[499], 98);
  EXPECT_EQ(game.m_keyBindings.keys[0], 99);
  // Outside 1..500 nothing is written, nor cleared.
  for (const char* slot : {"0", "501", "-1", "1e300", "{}"}) {
    // Key 97 still sits in slot 3. If the old slot were cleared before the new number is checked,
    // the key would be lost here.
    Run(std::string("Meridian_SetKey(97, ") + slot + ")");
    EXPECT_EQ(game.m_keyBindings.keys[2], 97) << slot;
  }
  EXPECT_EQ(Values("Meridian_SetKey({}, {})"), "");  // a table is no error
}

TEST_F(OptionApiTest, KeybindCaptureFlagAndHighlightColours) {
  Run("Meridian_StartKeybind(3)");
  EXPECT_TRUE(ui::InputState().keyBinding);
  Run("Meridian_StopKeybind()");
  EXPECT_FALSE(ui::InputState().keyBinding);
  // The twelve arguments are three colours of red, green, blue and alpha, packed with red in the
  // lowest byte. Only the low 8 bits count: 300 - 256 = 44, or 0x2C, and -1 gives 0xFF. 0.9 is cut
  // to 0, the text '16' is read as a number, and a table gives 0.
  Run("Meridian_SetHighlightColors(255, 0, 0, 255, 300, 1, 2, 3, -1, 0.9, '16', {})");
  EXPECT_EQ(ui::HighlightColor(0), 0xFF0000FFu);
  EXPECT_EQ(ui::HighlightColor(1), 0x0302012Cu);  // 300 keeps 44
  EXPECT_EQ(ui::HighlightColor(2), 0x001000FFu);
  // The colours are kept outside the fixture, so they are put back for the tests that follow.
  ui::SetHighlightColors(0xCC000088u, 0x88000088u, 0x00000088u);
}

// The gradient runs from the first colour through the second to the third.
TEST_F(OptionApiTest, TheHighlightGradientDrawsTheColoursTheScriptsSet) {
  Run("Meridian_SetHighlightColors(10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120)");
  auto drawn = [&](int32_t clipX) {
    // Clears what was recorded before, so the list returned holds only the vertices of this one
    // draw.
    rec().ResetRecording();
    ui::DrawHighlightGradient(0, 0, 100, 10, clipX, 0, 1024, 768);
    std::vector<uint32_t> colors;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) {
      const DrawBatch& b = rec().Batch(i);
      for (int32_t v = b.first; v < b.first + b.count; ++v) {
        const DrawVertexRecord& d = rec().VertexAt(v);
        // Packs the vertex in the same byte order as the highlight colours, so the two compare
        // directly: 10, 20, 30, 40 becomes 0x281E140A.
        colors.push_back(uint32_t(d.r) | uint32_t(d.g) << 8 | uint32_t(d.b) << 16 | uint32_t(d.a) << 24);
      }
    }
    return colors;
  };
  const std::vector<uint32_t> whole = drawn(0);
  // Clipped at a quarter: the edge keeps its place halfway into the fade.
  const std::vector<uint32_t> clipped = drawn(25);
  // The colours are put back before the first ASSERT, because a failing ASSERT leaves the test at
  // once.
  ui::SetHighlightColors(0xCC000088u, 0x88000088u, 0x00000088u);
  ASSERT_FALSE(whole.empty());
  ASSERT_FALSE(clipped.empty());
  EXPECT_EQ(whole.front(), 0x281E140Au);
  EXPECT_NE(std::find(whole.begin(), whole.end(), 0x50463C32u), whole.end());
  EXPECT_EQ(whole.back(), 0x786E645Au);
  // The first fade covers the left half, 0 to 50, so 25 is its middle. Red is (10 + 50) / 2 = 30,
  // or 0x1E, and the other channels are 40, 50 and 60.
  EXPECT_EQ(clipped.front(), 0x3C32281Eu);
}

TEST_F(OptionApiTest, ScreenSizeCloseAndShutdownGoThroughTheApplication) {
  const int16_t w = g_nVirtualWidth, h = g_nVirtualHeight;
  EXPECT_EQ(Values("Meridian_GetScreenSize()"), std::to_string(w) + "," + std::to_string(h));
  // The fraction is cut and a number given as text is accepted.
  Run("Meridian_SetScreenSize(800.5, '600')");
  EXPECT_EQ(LogCount("Changing resolution to: 800, 600"), 1) << Log();
  Run("Meridian_CloseEngine()");
  Run("Meridian_ShutdownGame()");
  host.multiplayer = true;
  Run("Meridian_ShutdownGame()");
  // The host only records the requests, so nothing is really closed and the test can go on. In a
  // multiplayer game the logout is asked for before the exit.
  EXPECT_EQ(host.requests, (std::vector<std::string>{"size 800 600", "world", "exit", "logout", "exit"}));
}

TEST_F(OptionApiTest, SetLanguageTakesOnlyAPlainCodeAndRunsItsTranslationTable) {
  // The language is set outside the fixture, so the test puts the old one back at its end.
  const std::string before = dimmGetLanguage();
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // The translation table is a Lua script in a resource named L_ and the code. Running it sets a
  // global, which shows that it ran.
  RegisterResource("L_de_DE", 1033, text("translated = 'de_DE'"));
  Run("Meridian_SetLanguage('de_DE', 0.5)");
  EXPECT_EQ(Values("translated"), "de_DE");
  EXPECT_EQ(Values("options.Language.Text"), "de_DE");
  EXPECT_EQ(Values("options['Program Options']['Display Subtitles']"), "0");
  Run("Meridian_SetLanguage('de_DE', 2)");
  // The subtitle setting is cut to a whole number and stored as it is, so 0.5 becomes 0 and 2
  // stays 2. The host is told only on or off.
  EXPECT_EQ(Values("options['Program Options']['Display Subtitles']"), "2");
  EXPECT_EQ(host.requests, (std::vector<std::string>{"subtitles off", "subtitles on"}));
  // Slashes, dots and spaces, an empty code, 17 characters, and values that are no text are all
  // refused.
  for (const char* code : {"'../x'", "'a/b'", "''", "'abcdefghijklmnopq'", "'de DE'", "{}", "nil"}) {
    Run(std::string("Meridian_SetLanguage(") + code + ", 1)");
    EXPECT_EQ(Values("options.Language.Text"), "de_DE") << code;
  }
  // A refused code stops the whole call: the second argument has no effect either, so no further
  // subtitle request arrives.
  EXPECT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(LogCount("is not a language code"), 7) << Log();
  Run("Meridian_SetLanguage('abcdefghijklmnop', 1)");  // sixteen characters
  EXPECT_EQ(Values("options.Language.Text"), "abcdefghijklmnop");
  dimmSetLanguage(before.c_str());
}

// The chosen language reaches the drawing code's per-language font rule;
// an options file that has the code only under the older key counts too.
TEST_F(OptionApiTest, TheChosenLanguageSetsTheButtonFontRule) {
  const std::string before = dimmGetLanguage();
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 1 1 text 'x' text point 14 } }"));
  SetOptionString("Fonts", "ja_JP", "MEIRYO");
  ui::UiItem* button = Item("A", "b");
  EXPECT_EQ(ui::ItemFontSize(button), 14);
  Run("Meridian_SetLanguage('ja_JP', 0)");
  // The size doubles from 14 to 28 once the language is ja_JP. The options are read again when the
  // size is asked for, so the changes below show at once.
  EXPECT_EQ(ui::ItemFontSize(button), 28);
  RemoveOption("Language", "Text");
  EXPECT_EQ(ui::ItemFontSize(button), 14);
  // The older entry has section and key the other way round: section Text, key Language.
  SetOptionString("Text", "Language", "ja_JP");
  EXPECT_EQ(ui::ItemFontSize(button), 28);
  // The current key wins over the older one.
  SetOptionString("Language", "Text", "en_US");
  EXPECT_EQ(ui::ItemFontSize(button), 14);
  dimmSetLanguage(before.c_str());
}

}  // namespace
}  // namespace vortan::testing
