// Whole program, two machines in one network namespace of their own: a door the host opens opens on the client, a global a client sets holds on both, a spoken text's line and sound reach the machines it is shown on, and both X screens show the opened door and the line.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "program/ProgramPictures.h"
#include "support/WaveFile.h"
#include "SessionScene.h"
#include "TwoMachines.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47660;

// One machine's scene: the travel world (members 0 and 1 the host's, 2 the
// client's) with the host's closed door, joined over the session. Once both
// are in, the host's member 0 opens the door and the client's member 2 sets
// the global "SHAREDVAL" to 42; each machine prints what it sees of both.
std::string Scene(const std::string& role, const std::string& act = "", const std::string& later = "", int actAt = 90,
                  bool played = false) {
  return SessionScene{
      .role = role, .port = kPort, .world = std::string("'VNJOIN', ") + (played ? "true" : "false"),
      .afterBuild = "    TestHook_AddTravelDoor()\n",
      .timer = true, .area = "VNTRVA",
      .beforePump = std::string("  if not ") + (played ? "true" : "false") + " then TestHook_RunVisibleArea() end\n",
      .onReady = "      if TestHook_TravelDoorOpen() then once(role .. ' door open too early') end\n",
      .body = "  if n == ready + " + std::to_string(actAt) + " then\n" +
              (act.empty() ? "    if role == 'host' then TestHook_ToggleTravelDoor(0) else TestHook_SetMemberGlobal(2, 'SHAREDVAL', 42) end\n"
                           : act) +
              "  end\n"
              "  if n == ready + 200 and role == 'host' then " + later + " end\n"
              "  if n == ready + 400 then once(role .. ' done') end\n"
              "  if TestHook_TravelDoorOpen() then once(role .. ' door open') end\n"
              "  if TestHook_GlobalValue('SHAREDVAL') == 42 then once(role .. ' variable 42') end\n"}
      .Lua();
}

// The scene with `act` in place of the door and the global (`actAt` ticks
// after both are in), and the host's `later` a little after.
struct Machines : TwoMachines {
  void Start(const std::string& act = "", const std::string& later = "", bool withSound = false,
             const XServer* screens = nullptr, int actAt = 90, bool played = false) {
    TwoMachines::Start([&](const std::string& role) { return Scene(role, act, later, actAt, played); }, withSound,
                       screens);
  }
};

TEST(WorldMessagesProgram, TheHostsDoorOpensOnTheClientAndAClientsGlobalHoldsOnBoth) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  Machines m;
  ASSERT_NO_FATAL_FAILURE(m.Start());
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host door open", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client door open", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client variable 42", 60000)) << m.Logs();
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host variable 42", 60000)) << m.Logs();
  EXPECT_EQ(m.Logs().find("door open too early"), std::string::npos) << m.Logs();
}

// The strongest tenth of a second of a tone in a wave output, and what its
// neighbours 60 Hz off carry in that same stretch.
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

// vgen/creatureui.py: the talk table's entry 200 + e says sound-set entry
// e's line with its tone of 300 + 20 e Hz (entry 29: 880 Hz, clear of the
// demo songs' tones).
constexpr int kBroadcastRef = 229, kOwnerRef = 212;
constexpr double kBroadcastHz = 300 + 20 * 29, kOwnerHz = 300 + 20 * 12;

// The host's member 0 speaks a line every machine shows and sounds, its
// tone read back from both machines' wave output; then the host makes the client's
// member 2 speak a line that is shown and sounded only where that member is
// controlled.
TEST(WorldMessagesProgram, ASpokenTextsLineAndSoundReachTheMachinesThatShowIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  // A screen each, so that neither window takes the other's focus away.
  XServer screens[2];
  for (XServer& x : screens) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  Machines m;
  ASSERT_NO_FATAL_FAILURE(
      m.Start("    if role == 'host' then TestHook_SayMemberText(0, " + std::to_string(kBroadcastRef) + ", 0) end\n",
              "TestHook_SayMemberText(2, " + std::to_string(kOwnerRef) + ", 1)", true, screens));
  ASSERT_TRUE(m.host().WaitForLog("Hush.", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("Hush.", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("Did you hear that?", 60000)) << m.Logs();
  // The line and sound of the string with sound stay on the member's
  // controller; the host has seen its run go by then.
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host done", 60000)) << m.Logs();
  EXPECT_EQ(m.host().log().find("Did you hear that?"), std::string::npos) << m.Logs();

  // A terminating signal ends each run through the program's own exit,
  // which closes the sound device, so the wave writer completes its file.
  std::vector<int16_t> samples[2];
  for (int i = 0; i < 2; ++i) {
    m.run[i]->Signal(SIGTERM);
    ASSERT_TRUE(m.run[i]->Wait(60000)) << m.Logs();
    samples[i] = WaveSamples(ReadFile(m.wave[i]).value_or(Bytes()));
    ASSERT_GT(samples[i].size(), 22050u) << i;
  }
  for (int machine = 0; machine < 2; ++machine) {
    const Tone t = Strongest(samples[machine], kBroadcastHz);
    EXPECT_GT(t.level, 1000.0) << "machine " << machine;
    EXPECT_GT(t.level, 4 * t.others) << "machine " << machine;
  }
  // The string with sound sounds at its creature, in the first loaded
  // area, on the member's controller alone.
  const Tone owner = Strongest(samples[1], kOwnerHz);
  EXPECT_GT(owner.level, 1000.0);
  EXPECT_GT(owner.level, 4 * owner.others);
  EXPECT_LT(Strongest(samples[0], kOwnerHz).level, owner.level / 4);
}

// What a machine's window shows of the travel area at view (0, 0) and of
// the world screen's message box. The door "TRVDOOR" covers the tile cells
// (6, 1) and (7, 1) of VNTRVA (vgen/travelworld.py), red and blue while
// closed; the demo's message box is the strip 0..1023 x 588..707 of the
// virtual screen (vgen/menus.py).
struct WorldPicture : VirtualScreenPicture {
  // The channel 0 red, 1 green, 2 blue outweighs the others three times
  // over at a point.
  bool Dominant(int vx, int vy, int channel) const {
    const uint32_t c = AtVirtual(vx, vy);
    const int v[3] = {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
    return v[channel] >= 0x18 && v[channel] > 3 * v[(channel + 1) % 3] && v[channel] > 3 * v[(channel + 2) % 3];
  }
  // Over the middle of both door cells.
  bool DoorClosed() const {
    for (int vy = 76; vy < 116; vy += 8)
      for (int d = -20; d <= 20; d += 8)
        if (!Dominant(416 + d, vy, 0) || !Dominant(480 + d, vy, 2)) return false;
    return true;
  }
  bool DoorOpen() const {
    for (int vy = 76; vy < 116; vy += 8)
      for (int d = -20; d <= 20; d += 8)
        if (Dominant(416 + d, vy, 0) || Dominant(480 + d, vy, 2)) return false;
    return true;
  }
  // Points of the message box (every other one) in the light ink of its
  // lines: the box is black without one.
  int BoxInk() const {
    int ink = 0;
    for (int vy = 588; vy < 708; vy += 2)
      for (int vx = 0; vx < 1024; vx += 2) {
        const uint32_t c = AtVirtual(vx, vy);
        ink += (c >> 16 & 0xFF) > 0x80 && (c >> 8 & 0xFF) > 0x80 && (c & 0xFF) > 0x80;
      }
    return ink;
  }
};

// Both machines' windows, each on an X server of its own, found and read
// until `done` holds for both pictures or the time runs out.
struct TwoScreens {
  XServer x[2];
  unsigned long window[2] = {0, 0};
  bool Find() {
    for (int i = 0; i < 2; ++i)
      if ((window[i] = x[i].FindWindow("Vortan", 60000)) == 0) return false;
    return true;
  }
  bool WaitUntil(WorldPicture (&shown)[2], const std::function<bool(int, const WorldPicture&)>& done, int timeoutMs) {
    bool ok[2] = {false, false};
    for (int i = 0; i < 2; ++i)
      ok[i] = XServer::WaitUntil([&] { return shown[i].Take(x[i], window[i]) && done(i, shown[i]); }, timeoutMs);
    return ok[0] && ok[1];
  }
};

// The host's member opens the host's door and speaks a line every machine
// shows: on both X screens the door's cells turn from their closed tiles
// to their open ones and the message box shows the line. The act waits
// long enough after the session formed for the closed door to be read
// first.
TEST(WorldMessagesProgram, TheOpenedDoorAndTheSpokenLineAreShownOnBothScreens) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoScreens screens;
  for (XServer& x : screens.x) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  Machines m;
  ASSERT_NO_FATAL_FAILURE(
      m.Start("    if role == 'host' then TestHook_ToggleTravelDoor(0) TestHook_SayMemberText(0, " +
                  std::to_string(kBroadcastRef) + ", 0) end\n",
              "", false, screens.x, 450, true));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host ready", 120000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client ready", 60000)) << m.Logs();
  ASSERT_TRUE(screens.Find()) << m.Logs();
  WorldPicture closed[2], open[2];
  ASSERT_TRUE(screens.WaitUntil(closed, [](int, const WorldPicture& p) { return p.DoorClosed(); }, 60000))
      << std::hex << closed[0].AtVirtual(416, 96) << " " << closed[1].AtVirtual(416, 96) << "\n" << m.Logs();
  // The closed pictures were read before the act: neither machine had the
  // door open or the line by then, and the boxes were empty.
  for (ProgramRun* r : m.run) r->ReadFor(300);  // what the logs hold so far
  ASSERT_EQ(m.Logs().find("door open"), std::string::npos) << m.Logs();
  ASSERT_EQ(m.Logs().find("Hush."), std::string::npos) << m.Logs();
  EXPECT_EQ(closed[0].BoxInk(), 0);
  EXPECT_EQ(closed[1].BoxInk(), 0);

  ASSERT_TRUE(m.host().WaitForLog("LPRINT: host door open", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: client door open", 60000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("Hush.", 60000)) << m.Logs();
  EXPECT_TRUE(screens.WaitUntil(
      open, [](int, const WorldPicture& p) { return p.DoorOpen() && p.BoxInk() > 10; }, 60000))
      << std::hex << open[0].AtVirtual(416, 96) << " " << open[1].AtVirtual(416, 96) << std::dec << " box "
      << open[0].BoxInk() << " " << open[1].BoxInk() << "\n"
      << m.Logs();
}

// The demo's scene "worlddoor" as run.sh plays it (the scene's own program
// and its peer's, each with a Documents folder and here an X screen of its
// own): the host's member opens the host's door and speaks, and both
// machines see the door open and show the line, in their logs and on their
// screens.
TEST(WorldMessagesProgram, TheDemoSceneOpensTheHostsDoorOnBothMachines) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoScreens screens;
  for (XServer& x : screens.x) ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  DemoScenePair m;
  ASSERT_NO_FATAL_FAILURE(m.Start("worlddoor", screens.x));
  auto& runs = m.run;
  const char* roles[2] = {"host", "client"};
  ASSERT_TRUE(screens.Find()) << runs[0]->log();
  WorldPicture closed[2], open[2];
  EXPECT_TRUE(screens.WaitUntil(closed, [](int, const WorldPicture& p) { return p.DoorClosed(); }, 90000))
      << std::hex << closed[0].AtVirtual(416, 96) << " " << closed[1].AtVirtual(416, 96);
  for (int i = 0; i < 2; ++i) {
    const std::string closed = std::string("worlddoor scene: ") + roles[i] + " door closed";
    ASSERT_TRUE(runs[i]->WaitForLog(std::string("worlddoor scene: ") + roles[i] + " door open", 90000)) << runs[i]->log();
    EXPECT_LT(runs[i]->log().find(closed), runs[i]->log().find(std::string("worlddoor scene: ") + roles[i] + " door open"))
        << runs[i]->log();
    EXPECT_TRUE(runs[i]->WaitForLog("Hush.", 60000)) << runs[i]->log();
  }
  // The door stays open for ten seconds, the line in the box longer.
  EXPECT_TRUE(screens.WaitUntil(open, [](int, const WorldPicture& p) { return p.DoorOpen() && p.BoxInk() > 10; }, 60000))
      << std::hex << open[0].AtVirtual(416, 96) << " " << open[1].AtVirtual(416, 96) << std::dec << " box "
      << open[0].BoxInk() << " " << open[1].BoxInk();
  for (ProgramRun* r : runs) r->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
