// Whole program, three machines in one network namespace of their own, each window on an X server of its own: the host opens a new game through the connection dialogs, two clients join it by address; the host frees the slots of its ready-made party and gives one empty slot to each client; each client creates its character by clicks through generation and accepts it into the lobby; all ready, the host starts and the three reach the world with one party of three.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

struct Point {
  int x, y;
};

// The connection dialogs (vgen/connectiondialogs.py): 400 x 200 centred,
// the edit at (40, 70) 320 x 34, buttons on the row at y 140.
constexpr int kDialogX = 312, kDialogY = 284;
constexpr Point kEdit{kDialogX + 200, kDialogY + 87};
constexpr Point kFirstButton{kDialogX + 75, kDialogY + 160}, kSecondButton{kDialogX + 195, kDialogY + 160};

// The lobby "MULTIPLAYER" (vgen/lobbymenus.py): 600 x 460 centred, corner
// (212, 154); row i's character name at x 210, ready at 360, owner at 430.
constexpr int kLobbyX = 212, kLobbyY = 154;
constexpr uint32_t kPanel = 0x182860;
constexpr int RowY(int i) { return kLobbyY + 95 + 34 * (i - 1); }
constexpr Point CharacterName(int i) { return {kLobbyX + 285, RowY(i)}; }
constexpr Point Ready(int i) { return {kLobbyX + 395, RowY(i)}; }
constexpr Point Owner(int i) { return {kLobbyX + 480, RowY(i)}; }
constexpr Point kStart{kLobbyX + 535, kLobbyY + 420};
// "MP_PICKPLAYER" 400 x 300 centred, player row i at 40 50+34(i-1) 320 30.
constexpr Point Pick(int i) { return {312 + 200, 234 + 65 + 34 * (i - 1)}; }
// "MP_MODIFYCHARACTER" 400 x 200 centred: create at 20 70, delete at 210 70.
constexpr Point kModifyCreate{312 + 105, 284 + 90}, kModifyDelete{312 + 295, 284 + 90};

// Character generation (vgen/chargendemo.py), as the one-player walk uses it.
constexpr Point kPregenCreate{512, 344};
constexpr Point kStepMenu{150, 264}, kDone{427, 624}, kAccept{150, 524};
constexpr Point GenRow(int n) { return {512, 181 + 40 * (n - 1)}; }
constexpr Point Plus(int n) { return {647, 181 + 40 * (n - 1)}; }

bool LobbyShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kLobbyX + 4, kLobbyY + 4) == kPanel &&
         p.At(kLobbyX + 595, kLobbyY + 455) == kPanel && p.At(kLobbyX - 4, kLobbyY - 4) != kPanel;
}
// The ink of character row `row`'s name button off the panel: the drawn name.
int NameInk(const ScreenPicture& p, int row) {
  int n = 0;
  const int top = kLobbyY + 80 + 34 * (row - 1);
  for (int y = top + 2; y < top + 28; ++y)
    for (int x = kLobbyX + 212; x < kLobbyX + 358; ++x) n += p.At(x, y) != kPanel;
  return n;
}
std::string NameRow(const ScreenPicture& p, int row) {
  std::string ink;
  const int top = kLobbyY + 80 + 34 * (row - 1);
  for (int y = top + 2; y < top + 28; ++y)
    for (int x = kLobbyX + 212; x < kLobbyX + 358; ++x) ink += p.At(x, y) != kPanel ? '#' : '.';
  return ink;
}

// Every machine's scene: the start screen's multiplayer button, then the
// menus are the player's. Whenever what it watches changes it prints one
// line: the menus on the stack, the lobby's players, its six character
// rows (name/owner, "+" when ready) and portraits, whether the start is
// clickable, and the generation's state; in the world, the party's leader
// and roster.
constexpr char kScene[] = R"(
local t, world = 0, nil
local last = ''
local watched = { 'CONNECTION_IP', 'CONNECTION_CREATE', 'MULTIPLAYER', 'MP_PICKPLAYER', 'MP_MODIFYCHARACTER',
  'CHARGEN_SELECTPREGEN', 'CHARGEN', 'CHARGEN_GENDER', 'CHARGEN_PORTRAIT', 'CHARGEN_RACE', 'CHARGEN_CLASS',
  'CHARGEN_ALIGNMENT', 'CHARGEN_ABILITIES', 'CHARGEN_PROFICIENCIES', 'CHARGEN_CHOOSE_SPELLS',
  'CHARGEN_MEMORIZE_MAGE', 'CHARACTER_COLOR', 'CHARGEN_CUSTOMSOUNDS', 'CHARGEN_NAME', 'CHARGEN_DIFFICULTY',
  'WORLD_ACTIONBAR' }
function tick_cucumber()
  t = t + 1
  if t == 5 then startEngine:OnMultiPlayerButtonClick() end
  local menus = {}
  for _, m in ipairs(watched) do if Meridian_IsMenuOnStack(m) then menus[#menus + 1] = m end end
  local rows = {}
  for n = 1, 6 do
    local c = mpCharacters and mpCharacters[n] or {}
    rows[n] = mpCharacterText(n, 'name') .. '/' .. mpCharacterText(n, 'controlled') .. (c.ready and '+' or '')
  end
  local players = {}
  for n = 1, 6 do players[n] = mpPlayerName(n) end
  local portraits = {}
  for n = 1, 6 do portraits[n] = mpCharacterText(n, 'portrait') end
  local now = 'menus ' .. table.concat(menus, ',') .. ' | edits ' .. tostring(connectionIPEdit) .. ' ' ..
    tostring(connectionSessionNameEdit) .. ' | players ' .. table.concat(players, ',') .. ' | rows ' ..
    table.concat(rows, ',') .. ' | portraits ' .. table.concat(portraits, ',') .. ' | start ' .. tostring(mpFlag('donebuttonclickable')) .. ' | ' ..
    TestHook_ChargenState() .. ' | slots ' .. tostring(chargen and chargen.extraProficiencySlots) .. ' spells ' ..
    tostring(chargen and chargen.extraSpells) .. ' | made ' .. TestHook_ChargenCharacter() .. ' |'
  if now ~= last then
    last = now
    print('seen: ' .. now)
  end
  if Meridian_IsMenuOnStack('WORLD_ACTIONBAR') then
    world = world or t
    if t == world + 30 then
      print('world: ' .. TestHook_PartyLeader())
      TestHook_LogPartyRoster()
    end
  end
end
)";

// One machine: its program, its window and the last line its scene saw.
// The texts awaited, for a wait's line.
std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += " \"" + t + "\"";
  return out;
}

struct Machine {
  explicit Machine(std::string who) : name(std::move(who)) {}
  std::string name;
  XServer x;
  TempDir home;
  ProgramRun* run = nullptr;
  unsigned long window = 0;
  std::string line;

  std::string LastLine(size_t from) const {
    const std::string log = run->log();
    const size_t at = log.rfind("LPRINT: seen: ");
    if (at == std::string::npos || at < from) return "";
    return log.substr(at, log.find('\n', at) - at);
  }
  // Until the scene's latest line holds every one of `texts`.
  bool WaitFor(const std::vector<std::string>& texts, int ms) {
    return run->WaitUntil(
        [&] {
          line = LastLine(0);
          for (const std::string& t : texts)
            if (line.find(t) == std::string::npos) return false;
          return !line.empty();
        },
        ms, name + "'s line with " + Joined(texts));
  }
  // Clicks until a line after the click holds every one of `texts` (the
  // first clicks may come before the menu takes input).
  bool ClickUntil(Point p, const std::vector<std::string>& texts) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const size_t from = run->log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      const bool seen = run->WaitUntil(
          [&] {
            line = LastLine(from);
            if (line.empty()) return false;
            for (const std::string& t : texts)
              if (line.find(t) == std::string::npos) return false;
            return true;
          },
          attempt < 3 ? 10000 : 60000, name + "'s line with " + Joined(texts) + " after a click");
      if (seen) return true;
    }
    return false;
  }
};

// What went wrong in a walk, "" when it went through.
using Outcome = std::string;
#define WALK(step)                                                              \
  do {                                                                          \
    if (!(step)) return m.name + ": " #step " failed; last line: " + m.line;   \
  } while (0)

// A client creates the character of its slot `row`: the name button opens
// the character panel, its create enters generation for the slot, and a
// mage is made with the mouse as a player of one makes it, named `hero`;
// accept brings the character back into the slot.
Outcome CreateByGeneration(Machine& m, int row, const std::string& hero) {
  WALK(m.ClickUntil(CharacterName(row), {"MP_MODIFYCHARACTER |"}));
  WALK(m.ClickUntil(kModifyCreate, {"CHARGEN_SELECTPREGEN |", "step 0 state 3 creature"}));
  WALK(m.ClickUntil(kPregenCreate, {"CHARGEN_SELECTPREGEN,CHARGEN |"}));
  struct Step {
    Point at;
    std::vector<std::string> texts;
  } const steps[] = {
      {kStepMenu, {"CHARGEN_GENDER |"}},      {GenRow(2), {"gender 2 "}},
      {kDone, {"step 1 "}},                   {kDone, {"CHARGEN |", "step 3 "}},
      {kStepMenu, {"CHARGEN_RACE |"}},        {GenRow(1), {"race 1 "}},
      {kDone, {"step 4 "}},                   {kStepMenu, {"CHARGEN_CLASS |"}},
      {GenRow(1), {"class 1 "}},              {kDone, {"CHARGEN |", "step 7 "}},
      {kStepMenu, {"CHARGEN_ALIGNMENT |"}},   {GenRow(5), {"alignment 0x22 "}},
      {kDone, {"step 8 "}},                   {kStepMenu, {"CHARGEN_ABILITIES |"}},
      {kDone, {"CHARGEN |", "step 9 "}},      {kStepMenu, {"CHARGEN_PROFICIENCIES |", "slots 1 "}},
      {Plus(1), {"slots 0 "}},                {kDone, {"CHARGEN_CHOOSE_SPELLS |", "spells 1 "}},
      {GenRow(1), {"spells 0 "}},             {kDone, {"CHARGEN_MEMORIZE_MAGE |", "spells 1 "}},
      {Plus(1), {"spells 0 "}},               {kDone, {"CHARGEN |", "step 15 "}},
      {kStepMenu, {"CHARACTER_COLOR |"}},     {kDone, {"CHARGEN_CUSTOMSOUNDS |", "step 16 "}},
      {kDone, {"CHARGEN |", "step 17 "}},     {kStepMenu, {"CHARGEN_NAME |"}},
  };
  for (const Step& s : steps)
    if (!m.ClickUntil(s.at, s.texts)) return m.name + ": generation stuck before '" + s.texts[0] + "'; last line: " + m.line;
  WALK(m.x.Click(m.window, GenRow(1).x, GenRow(1).y));
  WALK(m.x.Type(m.window, hero));
  WALK(m.ClickUntil(kDone, {"CHARGEN |", "step 18 ", "name '" + hero + "'"}));
  // Accept: no difficulty for a slot of the lobby; back in the lobby with
  // the new character in the slot, owned by this player.
  WALK(m.ClickUntil(kAccept, {"menus MULTIPLAYER |"}));
  WALK(m.WaitFor({"rows ", hero + "/" + m.name}, 60000));
  return "";
}
#undef WALK

class LobbyThreePlayersProgram : public ::testing::Test {
 protected:
  std::string Logs() {
    std::string out;
    for (Machine* m : {&host, &ann, &bea}) out += "--- " + m->name + "\n" + (m->run ? m->run->log() : "") + "\n";
    return out;
  }
  void StartMachine(Machine& m, const std::string& demo, const std::string& scene) {
    ASSERT_TRUE(m.x.Start(1024, 768)) << "Xvfb could not be started";
    ProgramRunOptions o = DemoRunOptions(demo, m.home.str(), scene);
    o.env.push_back({"DISPLAY", m.x.display()});
    o.args.insert(o.args.end(), {"--set", "Multiplayer", "Last Protocol Used", "2", "--set", "Multiplayer",
                                 "Player Name", m.name});
    m.run = net.StartWith(o);
    ASSERT_NE(m.run, nullptr);
  }
  void Join(Machine& m) {
    ASSERT_TRUE(m.WaitFor({"menus CONNECTION_IP |"}, 60000)) << Logs();
    ASSERT_TRUE(m.x.Click(m.window, kEdit.x, kEdit.y));
    ASSERT_TRUE(m.x.Type(m.window, "127.0.0.1"));
    ASSERT_TRUE(m.WaitFor({"edits 127.0.0.1 "}, 60000)) << Logs();
    ASSERT_TRUE(m.x.Click(m.window, kFirstButton.x, kFirstButton.y));
    ASSERT_TRUE(m.WaitFor({"menus MULTIPLAYER |"}, 60000)) << Logs();
  }

  Machine host{"Hal"}, ann{"Ann"}, bea{"Bea"};
  TempDir work, scene;
  NetProcesses net;
};

TEST_F(LobbyThreePlayersProgram, TwoClientsCreateTheirCharactersInTheLobbyAndAllThreeStartWithOneParty) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ASSERT_TRUE(WriteFile(scene.str() + "/cucumber.lua", kScene));
  ASSERT_TRUE(net.Open(900000));
  for (Machine* m : {&host, &ann, &bea}) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(*m, demo, scene.str()));
  }
  for (Machine* m : {&host, &ann, &bea}) {
    m->window = m->x.FindWindow("Vortan - ", 120000);
    ASSERT_NE(m->window, 0u) << Logs();
  }

  // The host: "Host" on the address dialog, the game's name, "New".
  ASSERT_TRUE(host.WaitFor({"menus CONNECTION_IP |"}, 60000)) << Logs();
  ASSERT_TRUE(host.ClickUntil(kSecondButton, {"menus CONNECTION_CREATE |"})) << Logs();
  ASSERT_TRUE(host.x.Click(host.window, kEdit.x, kEdit.y));
  ASSERT_TRUE(host.x.Type(host.window, "Trio"));
  ASSERT_TRUE(host.WaitFor({" Trio |"}, 60000)) << Logs();
  ASSERT_TRUE(host.x.Click(host.window, kFirstButton.x, kFirstButton.y));
  ASSERT_TRUE(host.WaitFor({"menus MULTIPLAYER |", "rows Tamsin/Hal,Orrin/Hal,"}, 60000)) << Logs();
  // The clients join by address, one after the other.
  ASSERT_NO_FATAL_FAILURE(Join(ann));
  ASSERT_NO_FATAL_FAILURE(Join(bea));
  for (Machine* m : {&host, &ann, &bea})
    EXPECT_TRUE(m->WaitFor({"players Hal,Ann,Bea,,,"}, 60000)) << m->name << "\n" << Logs();

  // The host frees rows 2 to 6: each ready-made member's name opens the
  // character panel, its delete empties the slot.
  for (int row = 2; row <= 6; ++row) {
    ASSERT_TRUE(host.ClickUntil(CharacterName(row), {"MP_MODIFYCHARACTER |"})) << row << "\n" << Logs();
    const std::string was = host.line.substr(host.line.find("rows "));
    ASSERT_TRUE(host.ClickUntil(kModifyDelete, {"menus MULTIPLAYER |"})) << row << "\n" << Logs();
    ASSERT_TRUE(host.run->WaitUntil(
        [&] {
          host.line = host.LastLine(0);
          return host.line.find("rows ") != std::string::npos && host.line.substr(host.line.find("rows ")) != was &&
                 host.line.find("menus MULTIPLAYER |") != std::string::npos;
        },
        60000, "the host's slot emptied"))
        << row << "\n" << Logs();
  }
  ASSERT_TRUE(host.WaitFor({"rows Tamsin/Hal,"}, 60000));
  for (const char* gone : {"Orrin", "Brenna", "Corvin", "Ilse", "Perrin"})
    EXPECT_EQ(host.line.find(gone), std::string::npos) << gone << ": " << host.line;
  // Row 2 goes to Ann (player 2), row 3 to Bea (player 3).
  ASSERT_TRUE(host.ClickUntil(Owner(2), {"MP_PICKPLAYER |"})) << Logs();
  ASSERT_TRUE(host.ClickUntil(Pick(2), {"menus MULTIPLAYER |", "/Ann,"})) << Logs();
  ASSERT_TRUE(host.ClickUntil(Owner(3), {"MP_PICKPLAYER |"})) << Logs();
  ASSERT_TRUE(host.ClickUntil(Pick(3), {"menus MULTIPLAYER |", "/Bea,"})) << Logs();
  ASSERT_TRUE(ann.WaitFor({"/Ann,", "/Bea,"}, 60000)) << Logs();
  ASSERT_TRUE(bea.WaitFor({"/Ann,", "/Bea,"}, 60000)) << Logs();

  // Each client makes its character by generation, both at once.
  Outcome annWalk, beaWalk;
  std::thread annThread([&] { annWalk = CreateByGeneration(ann, 2, "Wren"); });
  std::thread beaThread([&] { beaWalk = CreateByGeneration(bea, 3, "Lark"); });
  annThread.join();
  beaThread.join();
  ASSERT_EQ(annWalk, "") << Logs();
  ASSERT_EQ(beaWalk, "") << Logs();

  // All three lobbies list the new characters in their rows, and the
  // windows draw the same names there.
  for (Machine* m : {&host, &ann, &bea})
    EXPECT_TRUE(m->WaitFor({"rows Tamsin/Hal,Wren/Ann,Lark/Bea,"}, 60000)) << m->name << "\n" << Logs();
  std::vector<ScreenPicture> shown(3);
  int i = 0;
  for (Machine* m : {&host, &ann, &bea}) {
    ScreenPicture& p = shown[size_t(i++)];
    EXPECT_TRUE(m->run->WaitUntil(
        [&] { return m->x.Capture(m->window, p) && LobbyShown(p) && NameInk(p, 2) > 30 && NameInk(p, 3) > 30; },
            60000, "the three players' names in the lobby"))
        << m->name << "\n" << Logs();
  }
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(NameRow(shown[0], row), NameRow(shown[1], row)) << row;
    EXPECT_EQ(NameRow(shown[0], row), NameRow(shown[2], row)) << row;
  }
  EXPECT_NE(NameRow(shown[0], 2), NameRow(shown[0], 3));

  // Each player readies its own row; the host starts.
  ASSERT_TRUE(host.ClickUntil(Ready(1), {"rows Tamsin/Hal+,"})) << Logs();
  ASSERT_TRUE(ann.ClickUntil(Ready(2), {"Wren/Ann+,"})) << Logs();
  ASSERT_TRUE(bea.ClickUntil(Ready(3), {"Lark/Bea+,"})) << Logs();
  ASSERT_TRUE(host.WaitFor({"start true"}, 60000)) << Logs();
  ASSERT_TRUE(host.x.Click(host.window, kStart.x, kStart.y));
  ASSERT_TRUE(host.run->WaitForLog("multiplayer lobby: the game started (host)", 120000)) << Logs();
  for (Machine* m : {&ann, &bea})
    ASSERT_TRUE(m->run->WaitForLog("multiplayer lobby: the game started (client)", 120000)) << m->name << Logs();

  // One party on all three: the host's leader and both made characters.
  std::string leader[3], roster[3];
  i = 0;
  for (Machine* m : {&host, &ann, &bea}) {
    ASSERT_TRUE(m->run->WaitForLog("LPRINT: world: ", 60000)) << m->name << "\n" << Logs();
    ASSERT_TRUE(m->run->WaitForLog("Party roster: ", 60000)) << m->name << "\n" << Logs();
    const std::string log = m->run->log();
    const size_t at = log.find("LPRINT: world: ");
    leader[i] = log.substr(at + 15, log.find('\n', at) - at - 15);
    // The roster's names: "NAME voice N loop N; ...".
    const size_t r = log.find("Party roster: ", at);
    const std::string text = log.substr(r + 14, log.find('\n', r) - r - 14);
    for (size_t from = 0; from < text.size();) {
      const size_t end = text.find(" voice ", from);
      roster[i] += (roster[i].empty() ? "" : ",") + text.substr(from, end - from);
      const size_t next = text.find("; ", end);
      from = next == std::string::npos ? text.size() : next + 2;
    }
    std::printf("%s: %s | %s\n", m->name.c_str(), leader[i].c_str(), roster[i].c_str());
    ++i;
  }
  EXPECT_EQ(leader[0].substr(0, leader[0].find(" hp ")), "party 3 leader 'Tamsin'") << Logs();
  EXPECT_EQ(roster[0], "Tamsin,Wren,Lark");
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(leader[k], leader[0]) << k;
    EXPECT_EQ(roster[k], roster[0]) << k;
  }
  // Each window draws the world: the lobby's panel gone, the area shown.
  for (Machine* m : {&host, &ann, &bea}) {
    ScreenPicture world;
    size_t colours = 0;
    EXPECT_TRUE(m->run->WaitUntil(
        [&] {
          if (!m->x.Capture(m->window, world) || LobbyShown(world)) return false;
          colours = std::set<uint32_t>(world.pixels.begin(), world.pixels.end()).size();
          return colours > 200;
        }, 60000, "the world drawn in place of the lobby"))
        << m->name << ": colours " << colours;
  }
  EXPECT_FALSE(net.WatchdogFired());
  for (Machine* m : {&host, &ann, &bea}) m->run->Signal(SIGKILL);
}

}  // namespace
}  // namespace vortan::testing
