// Whole program on a private X server: the demo's action bar scene takes orders from the keyboard and the pointer (portrait keys, the attack and cast buttons, quick spells, Escape, the F keys) and draws its buttons on both back ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The last "actionbar: bar ..." line (the bar's and the pointer's state).
std::string LastState(const std::string& log) {
  const size_t at = log.rfind("LPRINT: actionbar: bar ");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

// The number after " field " in the last state line (-1 without one).
int Field(const std::string& log, const std::string& field) {
  const std::string line = LastState(log);
  const size_t f = line.find(" " + field + " ");
  if (f == std::string::npos) return -1;
  return std::atoi(line.c_str() + f + field.size() + 2);
}

// A state line follows the click or key that changed it within a few of
// the program's ticks; the bound is for a machine loaded past its cores.
constexpr int kStateMs = 60000;

bool WaitField(ProgramRun& run, const std::string& field, int value, int ms = kStateMs) {
  return run.WaitUntil([&] { return Field(run.log(), field) == value; }, ms,
                       "the bar's " + field + " " + std::to_string(value));
}

// Waits until the last state line holds `text`.
bool WaitState(ProgramRun& run, const std::string& text, int ms = kStateMs) {
  return run.WaitUntil([&] { return LastState(run.log()).find(text) != std::string::npos; }, ms,
                       "a state line with \"" + text + "\"");
}

// "WORLD_ACTIONBAR" of the demo interface: button i is 52 x 52 at
// (4 + 56 i, 712); the bar draws its 48 x 48 frames at the button's corner.
constexpr int kBarTop = 712;
int ButtonLeft(int i) { return 4 + 56 * i; }
int ButtonX(int i) { return ButtonLeft(i) + 24; }
constexpr int kButtonY = kBarTop + 24;

bool Press(XServer& x, unsigned long window, const std::string& key) {
  return x.KeyDown(window, key) && x.KeyUp(window, key);
}

// A click just above the foe's foot point, where it stands now (it may
// have stepped since the party met it).
bool ClickFoe(ProgramRun& run, XServer& x, unsigned long window) {
  const int fx = Field(run.log(), "foex"), fy = Field(run.log(), "foey");
  return fx >= 0 && fy >= 0 && x.Click(window, fx, fy - 4);
}

// vgen/actionbarcells.py's palette: index i is (i ^ 0x55, 255 - i, i).
constexpr uint32_t Palette(uint32_t i) { return (i ^ 0x55u) << 16 | (255u - i) << 8 | i; }
// A colour darkened by the disabled tint 0x3C3C3C.
constexpr uint32_t Tinted(uint32_t c) {
  return ((c >> 16 & 0xFF) * 0x3C / 255) << 16 | ((c >> 8 & 0xFF) * 0x3C / 255) << 8 | (c & 0xFF) * 0x3C / 255;
}
// vgen/menuframes.py's NUMBER digits: digit d is (255 - i, 13 i, 7 i), i = d + 10.
constexpr uint32_t Digit(uint32_t d) { return (255u - (d + 10)) << 16 | (13u * (d + 10)) << 8 | 7u * (d + 10); }

struct Scene {
  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  int foeId = -1, foeX = -1, foeY = -1;

  // Starts the demo's "actionbar" scene and waits for its party.
  void Start(const std::vector<std::string>& options) {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), demo + "/scenes/actionbar", kDocumentsInDemo);
    for (size_t i = 0; i + 2 < options.size(); i += 3)
      o.args.insert(o.args.end(), {"--set", options[i], options[i + 1], options[i + 2]});
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: actionbar: party joined, foe ", 120000)) << run.log();
    const std::string log = run.log();
    const size_t at = log.find("LPRINT: actionbar: party joined, foe ");
    ASSERT_EQ(std::sscanf(log.c_str() + at, "LPRINT: actionbar: party joined, foe %d at %d %d", &foeId, &foeX, &foeY), 3)
        << log;
    // The window takes the keys once it is mapped: the first portrait's key
    // leaves the fighter the one selected, with its own bar. A key sent
    // before the window took the focus is lost, so it is pressed again.
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
      ASSERT_TRUE(x.MoveTo(window, 1000, 300));
      ASSERT_TRUE(Press(x, window, "1"));
      selected = WaitField(run, "bar", 2, attempt < 2 ? 10000 : kStateMs) && WaitField(run, "class", 2);
    }
    ASSERT_TRUE(selected) << "the first portrait's key selected no fighter\n" << run.log();
  }
  ~Scene() {
    run.Signal(SIGKILL);
    run.Wait();
  }
};

TEST(ActionBarProgram, TheBarOrdersTheSelectedMember) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  Scene s;
  ASSERT_NO_FATAL_FAILURE(s.Start({}));
  ProgramRun& run = s.run;
  XServer& x = s.x;
  const unsigned long w = s.window;
  // The fighter's bar: its sword (quick weapon 1) is the current weapon.
  ASSERT_TRUE(WaitState(run, "current 1;")) << LastState(run.log());
  const std::string foe = "(" + std::to_string(s.foeId) + ",)";

  // A click on the current weapon is its attack button: targeting with the
  // attack cursor 12, which the pointer shows over the hostile creature; a
  // click there queues the attack (action 3) on it.
  ASSERT_TRUE(x.Click(w, ButtonX(1), kButtonY));
  ASSERT_TRUE(WaitField(run, "targeting", 12)) << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "input"), 2);
  ASSERT_TRUE(x.MoveTo(w, Field(run.log(), "foex"), Field(run.log(), "foey") - 4));
  EXPECT_TRUE(WaitField(run, "cursor", 12)) << LastState(run.log());
  ASSERT_TRUE(ClickFoe(run, x, w));
  EXPECT_TRUE(WaitState(run, " 3" + foe)) << LastState(run.log());
  EXPECT_TRUE(WaitField(run, "input", 0)) << LastState(run.log());
  // The order releases the weapon button (the area's orders reach the bar).
  EXPECT_TRUE(WaitField(run, "sel", 100)) << LastState(run.log());

  // Escape cancels a targeting mode: input 0, no pressed button, the
  // game's forced pointer back to none.
  ASSERT_TRUE(x.MoveTo(w, 1000, 300));
  ASSERT_TRUE(x.Click(w, ButtonX(0), kButtonY));  // talk
  ASSERT_TRUE(WaitField(run, "targeting", 18)) << LastState(run.log());
  ASSERT_TRUE(WaitField(run, "sel", 5));
  ASSERT_TRUE(Press(x, w, "Escape"));
  EXPECT_TRUE(WaitField(run, "input", 0)) << LastState(run.log());
  EXPECT_TRUE(WaitField(run, "sel", 100));
  EXPECT_EQ(Field(run.log(), "override"), 4);

  // The mage (portrait 2): a right click on its first quick spell opens
  // its chooser (102); the bolt becomes that quick spell and, wanting a
  // creature, leaves it pressed in targeting (the spell's cursor 20).
  // Escape ends that; a click on the quick spell aims it again, and a click
  // on the foe puts the cast (action 31) on it first in the queue.
  ASSERT_TRUE(Press(x, w, "2"));
  ASSERT_TRUE(WaitField(run, "class", 1)) << LastState(run.log());
  ASSERT_TRUE(WaitField(run, "bar", 1));
  const int mage = Field(run.log(), "member");
  ASSERT_TRUE(x.Click(w, ButtonX(3), kButtonY, 3));
  ASSERT_TRUE(WaitField(run, "bar", 102)) << LastState(run.log());
  ASSERT_TRUE(x.Click(w, ButtonX(0), kButtonY));
  ASSERT_TRUE(WaitField(run, "bar", 1)) << LastState(run.log());
  ASSERT_TRUE(WaitState(run, "icons ,ABSWRDI,ABAXEI,ABBOLTI,")) << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "sel"), 24);
  EXPECT_EQ(Field(run.log(), "input"), 2);
  EXPECT_EQ(Field(run.log(), "targeting"), 20);
  ASSERT_TRUE(Press(x, w, "Escape"));
  ASSERT_TRUE(WaitField(run, "input", 0)) << LastState(run.log());
  ASSERT_TRUE(x.Click(w, ButtonX(3), kButtonY));
  ASSERT_TRUE(WaitField(run, "input", 2)) << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "targeting"), 20);
  EXPECT_TRUE(WaitState(run, "chose ABBOLT")) << LastState(run.log());
  size_t from = run.log().size();
  ASSERT_TRUE(ClickFoe(run, x, w));
  EXPECT_TRUE(run.WaitForLogAfter(from, " 31" + foe, kStateMs)) << "the click on the foe queued no cast\n"
                                                                 << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "member"), mage);
  ASSERT_TRUE(WaitState(run, "doing - queue;")) << "the mage did not take up its queued cast\n"
                                                << LastState(run.log());
  ASSERT_TRUE(x.MoveTo(w, 1000, 300));

  // It casts from the cast button's list (state 103): its first entry, the
  // bolt, wants a creature (the spell's cursor 20); the click on the foe
  // ends the targeting and releases the cast button.
  ASSERT_TRUE(x.Click(w, ButtonX(6), kButtonY));
  ASSERT_TRUE(WaitField(run, "bar", 103)) << LastState(run.log());
  EXPECT_TRUE(WaitState(run, "icons ABBOLTI,ABSHLDI,")) << LastState(run.log());
  ASSERT_TRUE(x.Click(w, ButtonX(0), kButtonY));
  ASSERT_TRUE(WaitField(run, "input", 2)) << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "targeting"), 20);
  EXPECT_EQ(Field(run.log(), "bar"), 1);
  ASSERT_TRUE(ClickFoe(run, x, w));
  EXPECT_TRUE(WaitField(run, "input", 0)) << LastState(run.log());
  EXPECT_TRUE(WaitField(run, "sel", 100)) << LastState(run.log());
  EXPECT_EQ(Field(run.log(), "member"), mage);

  // F1..F12 press the buttons by place: F7 opens the cast list, Escape
  // closes it; F1 starts talk targeting and F1 again ends it.
  const struct {
    const char* key;
    const char* field;
    int value;
  } keys[] = {{"F7", "bar", 103}, {"Escape", "bar", 1}, {"F1", "targeting", 18}, {"F1", "input", 0}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    ASSERT_TRUE(Press(x, w, k.key));
    EXPECT_TRUE(WaitField(run, k.field, k.value)) << LastState(run.log());
  }

  // The other portraits: the thief, the bard, the cleric/mage and class 22,
  // each with its class's bar.
  const struct {
    const char* key;
    int cls, bar;
  } members[] = {{"3", 4, 4}, {"4", 5, 5}, {"5", 14, 14}, {"6", 22, 112}};
  for (const auto& m : members) {
    SCOPED_TRACE(m.key);
    ASSERT_TRUE(Press(x, w, m.key));
    EXPECT_TRUE(WaitField(run, "class", m.cls)) << LastState(run.log());
    EXPECT_TRUE(WaitField(run, "bar", m.bar)) << LastState(run.log());
  }
}

// ./run.sh --scene actionbar (this build's program, a demo folder of the
// test's own) shows the party's bar: the talk frame of the first button.
TEST(ActionBarProgram, RunShShowsTheBar) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  ProgramRunOptions o = RunShOptions(work, home, "actionbar");
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  // run.sh makes its demo folder before the program starts.
  ASSERT_TRUE(run.WaitForLog("LPRINT: actionbar: party joined, foe ", 180000)) << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture shown;
  const auto talkFrame = [&] {
    return CountNear(shown, Palette(44), ButtonLeft(0), kBarTop, ButtonLeft(0) + 48, kBarTop + 48, 3);
  };
  run.WaitUntil([&] { return x.Capture(window, shown) && talkFrame() > 1500; }, 60000, "the bar's talk frame");
  EXPECT_GT(talkFrame(), 1500) << "the bar after the party joined\n" << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
}

class ActionBarPictures : public ::testing::TestWithParam<BackendCase> {};

TEST_P(ActionBarPictures, GreyedHighlightedCountedAndTooltip) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  Scene s;
  std::vector<std::string> options;
  for (const std::string& o : GetParam().options) {
    // "Section/Key/Value"
    const size_t a = o.find('/'), b = o.find('/', a + 1);
    options.insert(options.end(), {o.substr(0, a), o.substr(a + 1, b - a - 1), o.substr(b + 1)});
  }
  ASSERT_NO_FATAL_FAILURE(s.Start(options));
  ProgramRun& run = s.run;
  ASSERT_TRUE(WaitState(run, "current 1;")) << LastState(run.log());
  // The fighter: no innate ability greys the special abilities (button
  // 11), and the use-item button (7) is greyed too, the quick items being
  // no part of its list; the wand and the potions show their numbers.
  ASSERT_TRUE(WaitState(run, "off 7,11;")) << LastState(run.log());
  ASSERT_TRUE(WaitState(run, "counts 8:0/5,9:5/0;")) << LastState(run.log());
  ASSERT_TRUE(s.x.MoveTo(s.window, 1000, 300));
  const int top = kBarTop, bottom = kBarTop + 48;
  // The picture is awaited until it shows the bar as its state line says:
  // the talk frame, the greyed special abilities and the highlight.
  ScreenPicture shown;
  run.WaitUntil(
      [&] {
        return s.x.Capture(s.window, shown) &&
               CountNear(shown, Palette(44), ButtonLeft(0), top, ButtonLeft(0) + 48, bottom, 3) > 1500 &&
               CountNear(shown, Tinted(Palette(78)), ButtonLeft(11), top, ButtonLeft(11) + 48, bottom, 3) > 1500 &&
               CountNear(shown, Palette(230), ButtonLeft(1), top, ButtonLeft(1) + 48, bottom, 3) > 400;
      },
      60000, "the fighter's bar on the screen");
  ASSERT_GT(shown.width, 0) << "no picture of the window\n" << run.log();
  // GUIBTACT frame f is index 40 + f: talk (frame 4) as it is, the special
  // abilities (frame 38) darkened by the disabled tint.
  EXPECT_GT(CountNear(shown, Palette(44), ButtonLeft(0), top, ButtonLeft(0) + 48, bottom, 3), 1500)
      << std::hex << shown.At(ButtonX(0), kButtonY);
  EXPECT_GT(CountNear(shown, Tinted(Palette(78)), ButtonLeft(11), top, ButtonLeft(11) + 48, bottom, 3), 1500)
      << std::hex << shown.At(ButtonX(11), kButtonY);
  EXPECT_EQ(CountNear(shown, Palette(78), ButtonLeft(11), top, ButtonLeft(11) + 48, bottom, 3), 0);
  // HIGHLGHT (index 230) under the current sword only, round its icon.
  const uint32_t highlight = Palette(230);
  EXPECT_GT(CountNear(shown, highlight, ButtonLeft(1), top, ButtonLeft(1) + 48, bottom, 3), 400)
      << std::hex << shown.At(ButtonLeft(1) + 1, kBarTop + 1);
  EXPECT_EQ(CountNear(shown, highlight, ButtonLeft(2), top, ButtonLeft(2) + 48, bottom, 3), 0);
  EXPECT_GT(CountNear(shown, Palette(120), ButtonLeft(1), top, ButtonLeft(1) + 48, bottom, 3), 300);
  // The potions' count 5 and the wand's charges 5 in the NUMBER digits.
  for (int b : {8, 9})
    EXPECT_GT(CountNear(shown, Digit(5), ButtonLeft(b), top, ButtonLeft(b) + 52, top + 52, 8), 4) << b;
  EXPECT_EQ(CountNear(shown, Digit(5), ButtonLeft(10), top, ButtonLeft(10) + 52, top + 52, 8), 0);

  // The tooltip box comes up after its delay while the pointer rests on a
  // button (the menus draw it about the pointer); not at once.
  ASSERT_TRUE(s.x.MoveTo(s.window, ButtonX(0), kButtonY));
  ScreenPicture tip;
  ASSERT_TRUE(s.x.Capture(s.window, tip));
  const auto boxPixels = [&](const ScreenPicture& p) {
    // Near the pointer, but for the button under it (its pressed look).
    return Changed(shown, p, 0, kBarTop - 250, 400, 768) -
           Changed(shown, p, ButtonLeft(0), kBarTop, ButtonLeft(0) + 52, kBarTop + 52);
  };
  EXPECT_LT(boxPixels(tip), 50);
  int changed = 0;
  run.WaitUntil([&] { return s.x.Capture(s.window, tip) && (changed = boxPixels(tip)) > 200; }, 60000,
                "the tooltip box");
  EXPECT_GT(changed, 200) << "the pointer rested on the talk button\n" << run.log();
}

const BackendCase kOpenGL{"OpenGL", {}};
const BackendCase kDirect3D{"Direct3D", {"Graphics/Backend/1"}};
INSTANTIATE_TEST_SUITE_P(Backends, ActionBarPictures, ::testing::Values(kOpenGL, kDirect3D),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vortan::testing
