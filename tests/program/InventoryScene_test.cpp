// Whole program on the demo installation: in the scene "inventory" the pointer of a private X server drags a stack between backpack slots and splits it; the X server shows the dragged icon with its count and the split-off items in their new slot, the items' sounds reach OpenAL Soft's wave output, and the encumbrance item shows its backpack picture, weight and limit, and a held sword tints the portraits of the members who gain most from it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/WaveFile.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The scene as the demo carries it, with a line whenever the counts of the
// backpack slots 30, 34 and 35 (the screen's numbers of equipment slots
// 18, 22 and 23) change.
constexpr char kSlotCounts[] = R"(
local sceneTick = tick_cucumber
local last = ''
function tick_cucumber()
  sceneTick()
  if id == nil or not Meridian_IsMenuOnStack('INVENTORY') then return end
  local s = 'slots 30=' .. invCount(30) .. ' 34=' .. invCount(34) .. ' 35=' .. invCount(35)
  if s ~= last then print(s) last = s end
end
)";

// Virtual points of the demo menu (vgen/inventoryscene.py): slot N's
// rectangle is 40 x 40 at (380 + 50 (N - 18), 90) on the backpack's first row.
constexpr int kSlot = 40;
int SlotX(int n) { return 380 + 50 * (n - 18); }
constexpr int kSlotY = 90;
constexpr int kSplitX = 380 + 60, kSplitY = 200 + 15;  // the split button's centre
constexpr int kRestX = 700, kRestY = 450;             // a bare part of the panel

// The icon colour of the demo arrows, and the digits 1 and 0 of the count
// pictures (vgen/imagefixtures.py: digit d in (255 - i, 13 i, 7 i), i = d + 10).
constexpr uint32_t kArrowIcon = 0xFF0000;
constexpr uint32_t kDigitOne = 0xF48F4D, kDigitZero = 0xF58246;

struct Seen {
  int icon = 0, one = 0, zero = 0;
};

class InventorySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    // The item comparison writes tempStats outside engine mode 2 only.
    std::ofstream(demo + "/engine.lua") << "engine_name = \"Vortan\"\nengine_mode = \"1\"\n";
    std::ifstream scene(demo + "/scenes/inventory/cucumber.lua");
    ASSERT_TRUE(scene) << "the demo has no scene \"inventory\"";
    std::stringstream text;
    text << scene.rdbuf() << kSlotCounts << ExtraScript();
    const std::string scripts = work.str() + "/script";
    fs::create_directories(scripts);
    std::ofstream(scripts + "/cucumber.lua") << text.str();
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
    o.env.push_back({"DISPLAY", x.display()});
    // The mixer's output goes to a wave file the tests can read back.
    wave = work.str() + "/out.wav";
    const std::string conf = work.str() + "/alsoft.conf";
    ASSERT_TRUE(WriteFile(conf, "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                    wave + "\n"));
    // The demo's songs play a 440 Hz tone, next to the arrows' sound.
    o.args.insert(o.args.end(), {"--set", "Program Options", "Volume Music", "0"});
    if (!ShowsHitPoints()) o.args.insert(o.args.end(), {"--set", "Game Options", "Show Character HP", "0"});
    o.env.push_back({"ALSOFT_DRIVERS", "wave"});
    o.env.push_back({"ALSOFT_CONF", conf});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: inventory scene: shown", 120000)) << run.log();
    const WindowState state = x.State(window);
    layout = LayoutFor(state.width, state.height);
  }
  // Lua appended to the scene after the slot counts.
  virtual const char* ExtraScript() const { return ""; }
  // False: the portraits leave out the hit points drawn over their images.
  virtual bool ShowsHitPoints() const { return true; }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }
  // A virtual point in window pixels.
  int WX(int vx) const { return layout.left + vx * layout.width / layout.virtualWidth; }
  int WY(int vy) const { return layout.top + vy * layout.height / layout.virtualHeight; }
  // The arrows' icon and the count's digits inside a virtual rectangle, as
  // the X server shows them.
  Seen Look(int vx, int vy, int w, int h) {
    Seen seen;
    ScreenPicture shown;
    if (!x.Capture(window, shown)) return seen;
    for (int y = WY(vy); y < WY(vy + h) && y < shown.height; ++y)
      for (int px = WX(vx); px < WX(vx + w) && px < shown.width; ++px) {
        const uint32_t c = shown.At(px, y) & 0xFFFFFF;
        seen.icon += c == kArrowIcon;
        seen.one += c == kDigitOne;
        seen.zero += c == kDigitZero;
      }
    return seen;
  }
  bool ShowsStackOfTen(int vx, int vy) {
    const Seen s = Look(vx, vy, kSlot, kSlot);
    return s.icon > 400 && s.one > 0 && s.zero > 0;
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  FrameLayout layout;
  std::string wave;
};

// The strongest tenth of a second of a tone in the wave output, and what
// its neighbours 60 Hz off carry in that same stretch.
struct Tone {
  double level = 0, others = 0;
};
Tone Strongest(const std::vector<int16_t>& samples, double hz) {
  Tone t;
  for (size_t at = 0; at + 2205 <= samples.size(); at += 1102) {
    const double v = ToneLevel(samples, at, 2205, hz, 22050);
    if (v > t.level) {
      t.level = v;
      t.others = std::max(ToneLevel(samples, at, 2205, hz - 60, 22050), ToneLevel(samples, at, 2205, hz + 60, 22050));
    }
  }
  return t;
}

TEST_F(InventorySceneTest, AStackIsDraggedAndSplitWithThePointer) {
  // What the scene printed: the quick-loot bar's first ground entry and the
  // comparison's figures for the two-handed sword.
  EXPECT_NE(run.log().find("LPRINT: inventory scene: ground 0 = DEMOARW in"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("LPRINT: inventory scene: pick up 1"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("LPRINT: inventory scene: tempStats dmgMin"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("LPRINT: inventory scene: put back 2"), std::string::npos) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: slots 30=20 34=0 35=0", 60000)) << run.log();
  ASSERT_TRUE(run.WaitUntil([&] { return Look(SlotX(18), kSlotY, kSlot, kSlot).icon > 400; },
      60000, "the arrows in backpack slot 18"))
      << "the arrows are not shown in backpack slot 18";

  // The whole stack from slot 18 into slot 22.
  size_t from = run.log().size();
  ASSERT_TRUE(x.Drag(window, WX(SlotX(18) + 20), WY(kSlotY + 20), WX(SlotX(22) + 20), WY(kSlotY + 20)));
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: slots 30=0 34=20 35=0", 60000)) << run.log();
  // On the screen the icon has left slot 18 and shows in slot 22.
  EXPECT_TRUE(run.WaitUntil(
      [&] { return Look(SlotX(18), kSlotY, kSlot, kSlot).icon == 0 && Look(SlotX(22), kSlotY, kSlot, kSlot).icon > 400; },
          60000, "the arrows moved to slot 22 on the screen"))
      << "the dragged arrows did not move from slot 18 to slot 22 on the screen";

  // Split: half the stack hangs on the pointer, its count drawn with it.
  from = run.log().size();
  ASSERT_TRUE(x.Click(window, WX(kSplitX), WY(kSplitY)));
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: slots 30=0 34=10 35=0", 60000)) << run.log();
  ASSERT_TRUE(x.MoveTo(window, WX(kRestX), WY(kRestY)));
  EXPECT_TRUE(run.WaitUntil([&] { return ShowsStackOfTen(kRestX - 20, kRestY - 20); },
      60000, "the split stack of ten at the pointer"))
      << "no dragged icon with the count 10 at the pointer";
  EXPECT_EQ(Look(kRestX - 60, kRestY - 60, 30, 30).icon, 0) << "the icon is drawn away from the pointer";

  // Put down in slot 23: both slots hold ten, nothing hangs on the pointer.
  from = run.log().size();
  ASSERT_TRUE(x.Click(window, WX(SlotX(23) + 20), WY(kSlotY + 20)));
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: slots 30=0 34=10 35=10", 60000)) << run.log();
  ASSERT_TRUE(x.MoveTo(window, WX(kRestX), WY(kRestY)));
  EXPECT_TRUE(run.WaitUntil(
      [&] { return ShowsStackOfTen(SlotX(23), kSlotY) && ShowsStackOfTen(SlotX(22), kSlotY); },
          60000, "both stacks of ten in their slots"));
  EXPECT_TRUE(run.WaitUntil([&] { return Look(kRestX - 20, kRestY - 20, kSlot, kSlot).icon == 0; },
      60000, "no icon left at the pointer"))
      << "the dragged icon stays after the drop";
  EXPECT_EQ(Look(SlotX(18), kSlotY, kSlot, kSlot).icon, 0);
  EXPECT_EQ(run.log().find("CUCUMBER:"), std::string::npos) << run.log();
}

// An item's sound reaches OpenAL Soft's output: the demo's built-in
// sounds are square tones of 8000 / (2 (4 + k)) Hz for their k-th number
// (vgen/inventoryitems.py); the scroll (type 11, sound 25, k 10) dragged
// by the pointer from backpack slot 33 to 37 is picked up and put down
// with its tone.
TEST_F(InventorySceneTest, TheDraggedItemsSoundReachesTheOutput) {
  constexpr double kScrollHz = 8000.0 / 28;
  constexpr uint32_t kScrollIcon = 0xFFFF00;
  auto scrollIn = [&](int equipmentSlot) {
    ScreenPicture shown;
    int n = 0;
    if (!x.Capture(window, shown)) return 0;
    for (int y = WY(kSlotY); y < WY(kSlotY + kSlot) && y < shown.height; ++y)
      for (int px = WX(SlotX(equipmentSlot)); px < WX(SlotX(equipmentSlot) + kSlot) && px < shown.width; ++px)
        n += (shown.At(px, y) & 0xFFFFFF) == kScrollIcon;
    return n;
  };
  ASSERT_TRUE(run.WaitUntil([&] { return scrollIn(21) > 400; },
      60000, "the scroll in backpack slot 33")) << "no scroll in backpack slot 33";
  ASSERT_TRUE(x.Drag(window, WX(SlotX(21) + 20), WY(kSlotY + 20), WX(SlotX(25) + 20), WY(kSlotY + 20)));
  ASSERT_TRUE(run.WaitUntil([&] { return scrollIn(21) == 0 && scrollIn(25) > 400; },
      60000, "the scroll moved to slot 37"))
      << "the scroll did not move from slot 33 to slot 37";
  run.ReadFor(1000);  // the sounds play out
  // A terminating signal ends the run through the program's own exit,
  // which closes the sound device, so the wave writer completes its file.
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  const std::vector<int16_t> samples = WaveSamples(ReadFile(wave).value_or(Bytes()));
  ASSERT_GT(samples.size(), 22050u);
  const Tone t = Strongest(samples, kScrollHz);
  EXPECT_GT(t.level, 2000.0);
  EXPECT_GT(t.level, 10 * t.others);
}

struct Point {
  int x, y;
};

// The digits of a number drawn in the demo's NUMBER font along one row:
// digit d is 4 pixels wide in (255 - i, 13 i, 7 i), i = d + 10
// (vgen/imagefixtures.py); "" when the row shows none.
std::string DigitsAlong(const ScreenPicture& shown, int y, int left, int right) {
  std::string out;
  int last = -1, run = 0;
  for (int px = left; px <= right && px < shown.width; ++px) {
    const uint32_t c = px < right ? shown.At(px, y) & 0xFFFFFF : 0;
    int digit = -1;
    for (int d = 0; d < 10; ++d) {
      const uint32_t i = uint32_t(d + 10);
      if (c == ((255 - i) << 16 | (13 * i) << 8 | 7 * i)) digit = d;
    }
    if (digit == last && digit >= 0) {
      ++run;
      continue;
    }
    // A run of one digit's colour is one digit per 4 pixels.
    for (int k = 0; last >= 0 && k < (run + 3) / 4; ++k) out += char('0' + last);
    last = digit;
    run = 1;
  }
  return out;
}

// The encumbrance item (120 x 40 at (520, 200), vgen/inventoryscene.py):
// the backpack picture's first frame while the backpack has room, centred;
// the weight's digits from its top left; the limit's right-aligned at its
// bottom; the limit above the weight the member carries.
TEST_F(InventorySceneTest, TheEncumbranceItemShowsTheBackpackTheWeightAndTheLimit) {
  constexpr int kLeft = 520, kTop = 200, kWidth = 120, kHeight = 40;
  constexpr uint32_t kRoom = 0x00A000, kFull = 0xA000A0;
  ScreenPicture shown;
  int room = 0, full = 0;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        room = full = 0;
        if (!x.Capture(window, shown)) return false;
        for (int y = WY(kTop); y < WY(kTop + kHeight); ++y)
          for (int px = WX(kLeft); px < WX(kLeft + kWidth); ++px) {
            room += (shown.At(px, y) & 0xFFFFFF) == kRoom;
            full += (shown.At(px, y) & 0xFFFFFF) == kFull;
          }
        return room > 0;
      }, 60000, "the encumbrance item's backpack picture"));
  // The picture of 100 x 30 is centred, the digits drawn over it.
  EXPECT_GT(room, 2500);
  EXPECT_EQ(full, 0);
  for (const Point& p : {Point{kLeft + 10, kTop + 20}, Point{kLeft + 109, kTop + 20}, Point{kLeft + 60, kTop + 5},
                         Point{kLeft + 60, kTop + 34}})
    EXPECT_EQ((shown.At(WX(p.x), WY(p.y)) & 0xFFFFFF), kRoom) << p.x << "," << p.y << ": the picture is not centred";
  for (const Point& p : {Point{kLeft + 9, kTop + 20}, Point{kLeft + 110, kTop + 20}, Point{kLeft + 60, kTop + 4},
                         Point{kLeft + 60, kTop + 35}})
    EXPECT_NE((shown.At(WX(p.x), WY(p.y)) & 0xFFFFFF), kRoom) << p.x << "," << p.y << ": the picture is not centred";
  // Each number ends in the font's unit sign (its frame 10), which the
  // demo's font of ten digits lacks: its place shows the digit 0.
  std::string weight = DigitsAlong(shown, WY(kTop + 2 + 3), WX(kLeft), WX(kLeft + kWidth / 2));
  std::string limit = DigitsAlong(shown, WY(kTop + kHeight - 2 - 3), WX(kLeft + kWidth / 2), WX(kLeft + kWidth));
  ASSERT_GE(weight.size(), 2u) << "no weight at the top left";
  ASSERT_GE(limit.size(), 2u) << "no limit at the bottom right";
  weight.pop_back();
  limit.pop_back();
  EXPECT_GT(std::stoi(limit), std::stoi(weight)) << weight << " of " << limit;
  // Right-aligned: the limit's last digit ends 2 pixels from the edge.
  EXPECT_NE((shown.At(WX(kLeft + kWidth - 3), WY(kTop + kHeight - 5)) & 0xFFFFFF), kRoom);
}

// Members 3 to 5 wield a two-handed sword like the one in the first
// member's backpack slot 32: each gets one in its backpack and the
// inventory moves it into its first weapon slot, which selects it. The
// sword the first member holds up then gains those three nothing.
constexpr char kArmThree[] = R"(
local tintTick = tick_cucumber
local armed = false
function tick_cucumber()
  tintTick()
  if armed or id == nil or not Meridian_IsMenuOnStack('INVENTORY') then return end
  armed = true
  for m = 3, 5 do
    TestHook_PutItem(m, 20, 'DEMO2HS')
    Meridian_OnPortraitLClick(m)
    Meridian_UpdateLuaStats()
    local up = Meridian_SwapSlot(32)
    local down = Meridian_SwapSlot(1)
    print('tint scene: member ' .. m .. ' armed ' .. tostring(up) .. ' ' .. tostring(down) .. ' ' .. invCount(1) .. ' ' .. invIcon(1))
  end
  Meridian_OnPortraitLClick(0)
  Meridian_UpdateLuaStats()
  print('tint scene: armed, shown ' .. tostring(id))
end
)";

class InventoryTintTest : public InventorySceneTest {
 protected:
  const char* ExtraScript() const override { return kArmThree; }
  // The hit points' text in the floating-text font covers a good part of
  // an image; the tint is read on the image alone.
  bool ShowsHitPoints() const override { return false; }
};

// What the portrait of member k shows at (dx, dy) from the top left of
// its image (38 x 34 at (50 + 110 k, 22) in the menu, vgen/inventoryscene.py).
uint32_t PortraitPixel(const ScreenPicture& shown, const FrameLayout& l, int k, int dx, int dy) {
  const int x = l.left + (50 + 110 * k + dx) * l.width / l.virtualWidth;
  const int y = l.top + (22 + dy) * l.height / l.virtualHeight;
  return shown.At(x, y) & 0xFFFFFF;
}

// 0x5500FFFF over a colour: yellow at a third, by channel.
uint32_t Tinted(uint32_t under) {
  const auto mix = [](uint32_t over, uint32_t c) { return (over * 0x55 + c * (255 - 0x55) + 127) / 255; };
  return mix(255, under >> 16) << 16 | mix(255, (under >> 8) & 0xFF) << 8 | mix(0, under & 0xFF);
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

// Picking up the sword with the pointer: members 0 to 2 go bare and gain
// alike from it, members 3 to 5 already wield one and gain nothing. Each
// tinted portrait shows its image under a third of yellow, compared
// pixel by pixel with an untinted member of the same image (the members'
// images alternate); the names and hit points are drawn over the tint, so
// most pixels of the image, not all, are counted.
TEST_F(InventoryTintTest, EqualBestGainsTintTheirPortraits) {
  ASSERT_TRUE(run.WaitForLog("LPRINT: tint scene: armed, shown", 60000)) << run.log();
  for (int m = 3; m <= 5; ++m)
    ASSERT_NE(run.log().find("tint scene: member " + std::to_string(m) + " armed 1 2 0 ISWORD2H"), std::string::npos)
        << run.log();
  // Slot 32 (backpack slot 20) holds the sword; it hangs on the pointer.
  ASSERT_TRUE(x.Drag(window, WX(SlotX(20) + 20), WY(kSlotY + 20), WX(kRestX), WY(kRestY)));
  struct Count {
    int tinted = 0, same = 0, all = 0;
  };
  // Member k against the untinted reference r of the same image.
  auto compare = [&](const ScreenPicture& shown, int k, int r) {
    Count c;
    for (int dy = 2; dy < 32; ++dy)
      for (int dx = 2; dx < 36; ++dx) {
        const uint32_t ref = PortraitPixel(shown, layout, r, dx, dy);
        const uint32_t got = PortraitPixel(shown, layout, k, dx, dy);
        c.tinted += Near(got, Tinted(ref)) && !Near(got, ref);
        c.same += Near(got, ref);
        ++c.all;
      }
    return c;
  };
  ScreenPicture shown;
  Count bare1, bare2, armed;
  EXPECT_TRUE(run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown)) return false;
        bare1 = compare(shown, 1, 5);
        bare2 = compare(shown, 2, 4);
        armed = compare(shown, 3, 5);
        return bare1.tinted * 2 > bare1.all && bare2.tinted * 2 > bare2.all;
      }, 60000, "the tinted portraits"))
      << "member 1: " << bare1.tinted << " of " << bare1.all << " tinted; member 2: " << bare2.tinted << " of "
      << bare2.all;
  EXPECT_EQ(armed.tinted, 0) << "member 3 gains nothing and is tinted";
  EXPECT_GT(armed.same * 2, armed.all);
  // Putting the sword back clears the marks.
  ASSERT_TRUE(x.Click(window, WX(SlotX(20) + 20), WY(kSlotY + 20)));
  EXPECT_TRUE(run.WaitUntil(
      [&] { return x.Capture(window, shown) && compare(shown, 1, 5).tinted == 0 && compare(shown, 2, 4).tinted == 0; },
          60000, "the tint gone from the portraits"))
      << "the tint stays after the sword is put down";
}

}  // namespace
}  // namespace vortan::testing
