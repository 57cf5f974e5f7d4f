// Whole program on the X server: character generation's import with the mouse on the demo's menus: a character file from New game, a member of the demo save's party from the start screen's Import and from party creation, and the save's whole party for a campaign.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/menus.py,
// vgen/chargendemo.py, vgen/chargenimport.py, vgen/frontdoor_menus.py):
// START 400 x 520 at (312, 124), its Import button at y 580..608; CHARGEN
// 300 x 400 at (0, 184), its Import button at y 544..578; every step's
// sub-menu 400 x 560 at (312, 104), its rows at y 181 + 40 n; LOAD
// 400 x 390 at (312, 189), its rows at y 286 + 40 n.
struct Point {
  int x, y;
};
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
constexpr Point kStartNew{512, 244}, kStartImport{512, 594};
constexpr Point kPregenCreate{512, 344};
constexpr Point kStepMenu{150, 264}, kAccept{150, 524}, kChargenImport{150, 561};
constexpr Point kDone{427, 624}, kCancel{597, 624};
constexpr Point kImportFiles{427, 421}, kImportSaves{597, 421};
// The party menu's create or delete button of its sixth place.
constexpr Point kPlaceButton6{627, 381};
constexpr Point Row(int n) { return {512, 181 + 40 * (n - 1)}; }
constexpr Point LoadRow(int n) { return {512, 286 + 40 * (n - 1)}; }
// Inside a sub-menu's panel, outside any text.
constexpr Point kSubMenuProbe{330, 130};

// Watches the menus, the generation's state, the import lists, the load
// list and the party: one line whenever any of them changes. A campaign
// chosen by `w8iCampaign` (set by the test's script before the import)
// stands in for the campaign choice the demo's start menu does not offer.
constexpr char kObserver[] = R"(
local last = ''
local watched = { 'START', 'CHARGEN_SELECTPREGEN', 'CHARGEN', 'CHARGEN_IMPORT', 'CHARACTER_SELECT', 'LOAD',
  'CHARACTER_COLOR', 'CHARGEN_CUSTOMSOUNDS', 'CHARGEN_NAME', 'CHARGEN_HATEDRACE', 'CHARGEN_DIFFICULTY',
  'IMPORTPARTY', 'WORLD_ACTIONBAR' }
local function rows(text)
  local out = {}
  for i = 1, 6 do
    local r = text(i)
    if r ~= '' then out[#out + 1] = r end
  end
  return table.concat(out, ',')
end
local tick = 0
function tick_cucumber()
  tick = tick + 1
  if w8iParty and Meridian_IsMenuOnStack('START') then
    startEngine:OnCreatePartyButtonClick()
    print('party creation opened')
    w8iParty = nil
  end
  if w8iCampaign and Meridian_IsMenuOnStack('START') then
    startEngine:OnCampaignButtonClick(w8iCampaign, false)
    print('campaign chosen ' .. w8iCampaign .. ' ' .. tostring(startEngine:GetCampaign()))
    w8iCampaign = nil
  end
  local names = {}
  for _, m in ipairs(watched) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = 'menus ' .. table.concat(names, ',') .. ' | ' .. TestHook_ChargenState() ..
    ' | import ' .. createCharScreen:GetImportState() .. ' list ' .. rows(chargenImportRowText) ..
    ' | files ' .. rows(characterSelectRowText) .. ' | saves ' .. rows(frontSaveRowText) ..
    ' | done ' .. tostring(createCharScreen:IsDoneButtonClickable()) ..
    ' | made ' .. TestHook_ChargenCharacter() .. ' | ' .. TestHook_PartyLeader() .. ' | places ' ..
    rows(chargenPartyName) .. ' |'
  if now ~= last then
    last = now
    print('import: ' .. now)
  end
end
)";

class ChargenImportWalk : public ::testing::Test {
 protected:
  // Clicks until a line after the click holds every one of `texts` (the
  // first clicks may come before the menu takes input); the line is kept.
  // A click the menu took answers within a few of the program's ticks, so
  // the first tries wait a shorter bound than the last.
  bool ClickUntil(Point p, std::initializer_list<std::string> texts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t from = run.log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      if (WaitForLine(from, texts, attempt < 2 ? 15000 : 60000)) return true;
    }
    return false;
  }
  bool WaitForLine(size_t from, std::initializer_list<std::string> texts, int ms) {
    std::string what = "an import line with";
    for (const std::string& t : texts) what += " \"" + t + "\"";
    return run.WaitUntil(
        [&] {
          line = LastLine(from);
          if (line.empty()) return false;
          for (const std::string& t : texts)
            if (line.find(t) == std::string::npos) return false;
          return true;
        },
        ms, what);
  }
  std::string LastLine(size_t from) const {
    const std::string log = run.log();
    const size_t at = log.rfind("LPRINT: import: ");
    if (at == std::string::npos || at < from) return "";
    return log.substr(at, log.find('\n', at) - at);
  }
  bool SubMenuShown() {
    ScreenPicture shown;
    return x.Capture(window, shown) && shown.width == 1024 && shown.At(kSubMenuProbe.x, kSubMenuProbe.y) == kPanel;
  }
  // The demo with the observer (and `prelude` before it) on this fixture's
  // X server, in the demo's Documents folder, up to its start menu (or
  // the log line `ready`).
  void StartOnTheStartMenu(const std::string& prelude = "", const std::string& ready = "LPRINT: import: menus START |") {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    fs::create_directories(scripts);
    std::ofstream(scripts + "/cucumber.lua") << prelude << kObserver;
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog(ready, 120000)) << run.log();
  }
  // From the colours step the imported character's steps to the world:
  // colours, voice and name are the file's, accept on the third level.
  void FinishIntoTheWorld(const std::string& name) {
    ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARACTER_COLOR |"})) << run.log();
    ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN_CUSTOMSOUNDS |", "step 16 "})) << run.log();
    ASSERT_TRUE(ClickUntil(kDone, {"step 17 "})) << run.log();
    ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_NAME |"})) << run.log();
    ASSERT_TRUE(ClickUntil(kDone, {"step 18 ", "name '" + name + "'"})) << run.log();
    ASSERT_TRUE(ClickUntil(kAccept, {"CHARGEN_DIFFICULTY |"})) << run.log();
    ASSERT_TRUE(ClickUntil(Row(3), {"menus WORLD_ACTIONBAR |", "party 1 leader '" + name + "' hp ", " at AR0100 ("}))
        << run.log();
    EXPECT_EQ(line.find("CHARGEN"), std::string::npos) << line;
    EXPECT_TRUE(run.WaitUntil([&] { return !SubMenuShown(); }, 60000, "the sub-menu gone from the screen"))
        << "in the world as " << name << "\n"
        << line;
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  std::string line;
};

// START, New game, Create, then generation's Import: the demo's character
// file is listed; a row outside the list does nothing, the first click on
// the file chooses it and the second imports it. The level-1 fighter with
// no experience resumes at the colours step with its name, and accepting
// it starts the game with it at the head of the party.
TEST_F(ChargenImportWalk, NewGameImportsTheDemoCharacterFileAndPlaysIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartNew, {"menus CHARGEN_SELECTPREGEN |", "step 0 state 1 creature"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCreate, {"menus CHARGEN_SELECTPREGEN,CHARGEN |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kChargenImport, {"CHARGEN_IMPORT |", "step 19 ", "import 0 list RHIANNON |", "done false"}))
      << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the import list's sub-menu on the screen"))
      << line;
  // Row 2 is empty and never enabled: nothing is chosen (a window of the
  // program's progress in which no "done true" may come).
  {
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Click(window, Row(2).x, Row(2).y));
    EXPECT_FALSE(WaitForLine(from, {"done true"}, 1500)) << line;
  }
  ASSERT_TRUE(ClickUntil(Row(1), {"list > RHIANNON |", "done true", "step 19 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"menus CHARGEN_SELECTPREGEN,CHARGEN |", "step 15 ", "class 2 ", "name 'Rhiannon'"}))
      << run.log();
  FinishIntoTheWorld("Rhiannon");
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// Generation's import list leads to the character-file choice: its Cancel
// comes back to the step the import left, and Done imports the chosen
// file.
TEST_F(ChargenImportWalk, TheFileChoiceCancelsToTheStepAndImportsOnDone) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartNew, {"menus CHARGEN_SELECTPREGEN |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCreate, {"menus CHARGEN_SELECTPREGEN,CHARGEN |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kChargenImport, {"CHARGEN_IMPORT |", "step 19 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kImportFiles, {"CHARACTER_SELECT |", "step 19 ", "files RHIANNON |"})) << run.log();
  EXPECT_EQ(line.find("CHARGEN_IMPORT"), std::string::npos) << line;
  ASSERT_TRUE(ClickUntil(kCancel, {"menus CHARGEN_SELECTPREGEN,CHARGEN |", "step 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kChargenImport, {"CHARGEN_IMPORT |", "step 19 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kImportFiles, {"CHARACTER_SELECT |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"files > RHIANNON |", "done true"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"menus CHARGEN_SELECTPREGEN,CHARGEN |", "step 15 ", "name 'Rhiannon'"})) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// START's Import opens the saved games (the load screen's import mode);
// the demo save's party is listed, its one member imported at the colours
// step and played into the world.
TEST_F(ChargenImportWalk, StartImportTakesAMemberOfTheDemoSave) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartImport, {"LOAD |", "state 7 ", "saves "})) << run.log();
  // The rows are newest first; find the demo save's.
  int row = 0;
  for (int n = 1; n <= 6 && row == 0; ++n) {
    const size_t at = line.find("| saves ");
    std::string saves = line.substr(at + 8, line.find(" |", at + 8) - at - 8);
    size_t from = 0;
    for (int k = 1; k <= n; ++k) {
      const size_t comma = saves.find(',', from);
      const std::string name = saves.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      if (k == n && name == "Demo") row = n;
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  ASSERT_NE(row, 0) << line;
  ASSERT_TRUE(ClickUntil(LoadRow(row), {"CHARGEN_IMPORT |", "step 19 ", "import 2 list Aria |"})) << run.log();
  EXPECT_EQ(line.find("LOAD"), std::string::npos) << line;
  ASSERT_TRUE(ClickUntil(Row(1), {"list > Aria |", "done true"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 15 ", "name 'Aria'"})) << run.log();
  FinishIntoTheWorld("Aria");
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// Cancel on the save's party list goes back to the start menu with no
// character made; the start menu's Import then lists the saves again.
TEST_F(ChargenImportWalk, CancelOnTheSavesPartyGoesBackToTheStartMenu) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartImport, {"LOAD |", "state 7 ", "saves World,Demo |"})) << run.log();
  ASSERT_TRUE(ClickUntil(LoadRow(2), {"CHARGEN_IMPORT |", "import 2 list Aria |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kCancel, {"menus START |", "step 0 "})) << run.log();
  EXPECT_EQ(line.find("made name 'Aria'"), std::string::npos) << line;
  ASSERT_TRUE(ClickUntil(kStartImport, {"LOAD |", "state 7 ", "saves World,Demo |"})) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// Party creation: a place emptied and created again enters generation,
// whose import goes on to the saved games; the demo save's member is
// imported, accepted, and joins the party.
TEST_F(ChargenImportWalk, PartyCreationImportsAMemberOfTheDemoSaveIntoAPlace) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu("w8iParty = true\n", "LPRINT: party creation opened");
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kPlaceButton6, {"IMPORTPARTY |", "places Tamsin,Orrin,Brenna,Corvin,Ilse |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPlaceButton6, {"state 5 creature"})) << run.log();
  if (line.find("CHARGEN |") == std::string::npos) {
    ASSERT_TRUE(ClickUntil(kPregenCreate, {"CHARGEN |"})) << run.log();
  }
  ASSERT_TRUE(ClickUntil(kChargenImport, {"CHARGEN_IMPORT |", "step 19 ", "list RHIANNON |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kImportSaves, {"LOAD |", "saves World,Demo |"})) << run.log();
  ASSERT_TRUE(ClickUntil(LoadRow(2), {"CHARGEN_IMPORT |", "import 2 list Aria |", "state 5 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"list > Aria |", "done true"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 15 ", "name 'Aria'"})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARACTER_COLOR |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 16 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 17 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_NAME |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 18 ", "name 'Aria'"})) << run.log();
  // Back on the party menu; the accepted character leads, the new game's
  // members not being exportable.
  ASSERT_TRUE(ClickUntil(kAccept, {"IMPORTPARTY |", "party 6 leader 'Aria' hp 24/24",
                                   "places Aria,Tamsin,Orrin,Brenna,Corvin,Ilse |"}))
      << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// With a campaign running, START's Import of a saved game takes its whole
// party: party creation applies the save's party and starts the game.
TEST_F(ChargenImportWalk, StartImportOfASaveInACampaignTakesItsParty) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu("w8iCampaign = 'W8ICAMP'\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(run.WaitForLog("LPRINT: campaign chosen W8ICAMP", 60000)) << run.log();

  ASSERT_TRUE(ClickUntil(kStartImport, {"LOAD |", "state 7 ", "saves World,Demo |"})) << run.log();
  // The new game's party of six gives way to the save's one member.
  ASSERT_TRUE(ClickUntil(LoadRow(2), {"menus WORLD_ACTIONBAR |", "party 1 leader 'Aria' hp 24/24 at AR0100 ("}))
      << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return !SubMenuShown(); }, 60000, "the sub-menu gone from the screen")) << line;
  EXPECT_EQ(run.log().find("cannot join the party"), std::string::npos) << run.log();
  EXPECT_NE(run.log().find("the imported party replaces the 6 members"), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
