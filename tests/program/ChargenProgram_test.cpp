// Whole program on the X server: New game on the start menu enters character generation, and a player walks its first steps with the mouse on the demo's menus; the chargen scene walks them through the bound methods.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/menus.py and
// vgen/chargendemo.py): START 400 x 520 at (312, 124); CHARGEN 300 x 400 at
// (0, 184); CHARGEN_SELECTPREGEN 400 x 200 at (312, 284); every step's
// sub-menu 400 x 560 at (312, 104), its rows at y 181 + 40 n.
struct Point {
  int x, y;
};
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
constexpr Point kStartNew{512, 244}, kStartQuit{512, 304};
constexpr Point kPregenCreate{512, 344}, kPregenCancel{512, 424};
constexpr Point kStepMenu{150, 264}, kBack{150, 314}, kMainCancel{150, 364};
constexpr Point kDone{427, 624};
constexpr Point kNextPortrait{597, 221};
constexpr Point kBiography{150, 474}, kAccept{150, 524};
constexpr Point kReroll{402, 431}, kStore{512, 431}, kRecall{622, 431};
constexpr Point Row(int n) { return {512, 181 + 40 * (n - 1)}; }
constexpr Point Minus(int n) { return {607, 181 + 40 * (n - 1)}; }
constexpr Point Plus(int n) { return {647, 181 + 40 * (n - 1)}; }
// Inside a sub-menu's panel, outside the pre-generation menu and any text.
constexpr Point kSubMenuProbe{330, 130};

// Watches: whenever the generation's menus, the screen's step, the
// creature or the `chargen` table's lists and rolls change, one line.
constexpr char kObserver[] = R"(
local last = ''
local watched = { 'START', 'CHARGEN_SELECTPREGEN', 'CHARGEN', 'CHARGEN_GENDER', 'CHARGEN_PORTRAIT', 'CHARGEN_RACE',
  'CHARGEN_CLASS', 'CHARGEN_KIT', 'CHARGEN_ALIGNMENT', 'CHARGEN_ABILITIES', 'CHARGEN_SKILLS', 'CHARGEN_PROFICIENCIES',
  'CHARGEN_CHOOSE_SPELLS', 'CHARGEN_MEMORIZE_MAGE', 'CHARACTER_COLOR', 'CHARGEN_CUSTOMSOUNDS', 'CHARGEN_NAME',
  'CHARGEN_BIO', 'CHARGEN_DIFFICULTY', 'WORLD_ACTIONBAR' }
local function ids(field)
  local out = {}
  local list = chargen and chargen[field] or {}
  for k = 1, 12 do if list[k] then out[#out + 1] = k .. ':' .. list[k].id end end
  return table.concat(out, ',')
end
function tick_cucumber()
  local names = {}
  for _, m in ipairs(watched) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local rolls = {}
  for i = 1, 6 do rolls[i] = tostring(chargen.ability[i].roll or '-') end
  local now = 'menus ' .. table.concat(names, ',') .. ' | ' .. TestHook_ChargenState() ..
    ' | races ' .. ids('races') .. ' class ' .. ids('class') .. ' kit ' .. ids('kit') ..
    ' alignment ' .. ids('alignment') .. ' | rolls ' .. table.concat(rolls, ' ') ..
    ' total ' .. tostring(chargen.totalRoll) .. ' recall ' .. tostring(createCharScreen:IsAbilityRecallButtonClickable()) ..
    ' | portrait ' .. createCharScreen:GetCurrentPortrait() .. ' | slots ' .. tostring(chargen.extraProficiencySlots) ..
    ' spells ' .. tostring(chargen.extraSpells) .. ' | made ' .. TestHook_ChargenCharacter() .. ' | ' ..
    TestHook_PartyLeader() .. ' |'
  if now ~= last then
    last = now
    print('chargen: ' .. now)
  end
end
)";

// Makes each character of the plan by its own steps through the bound
// methods: every step takes the first choice offered, spends what it has to
// spend one point a tick, and the path of steps is logged with what the
// character has become; the main Cancel then starts the next one.
constexpr char kClassPaths[] = R"(
local plans = {
  { label = 'fighter', gender = 1, race = 1, class = 2, name = 'Garrick' },
  { label = 'mage', gender = 2, race = 1, class = 1, name = 'Mira' },
  { label = 'cleric/mage', gender = 1, race = 3, class = 14, name = 'Tobin' },
  { label = 'cleric/ranger', gender = 2, race = 3, class = 18, name = 'Sela' },
  { label = 'sorcerer', gender = 1, race = 1, class = 19, name = 'Vex' },
}
local tick, current, path, spent, lastStep = 0, 0, {}, 0, -1
local function step() return createCharScreen:GetCurrentStep() end
local function onStack(m) return Meridian_IsMenuOnStack(m) end
local function say(text) print('chargen path: ' .. text) end
local function spendOne()
  local s = step()
  if s == 9 or s == 14 then
    if onStack('CHARGEN_SKILLS') then
      for _, e in ipairs(chargen.thief_skill or {}) do
        local before = chargen.extraSkillPoints
        createCharScreen:OnThiefSkillPlusMinusButtonClick(e.id, true)
        if chargen.extraSkillPoints ~= before then return true end
      end
    else
      for _, e in ipairs(chargen.proficiency or {}) do
        local before = chargen.extraProficiencySlots
        createCharScreen:OnProficiencyPlusMinusButtonClick(e.id, true)
        if chargen.extraProficiencySlots ~= before then return true end
      end
    end
  elseif s == 11 then
    for i, e in ipairs(chargen.choose_spell or {}) do
      if not e.enabled and not e.known then createCharScreen:OnLearnMageSpellButtonClick(i) return true end
    end
  elseif s == 12 then
    for i in ipairs(chargen.choose_spell or {}) do createCharScreen:OnMemorizeMageSpellButtonClick(i, 1) end
    return true
  elseif s == 13 then
    for i in ipairs(chargen.choose_spell or {}) do createCharScreen:OnMemorizePriestSpellButtonClick(i, 1) end
    return true
  elseif s == 10 then
    createCharScreen:OnRacialEnemySelectButtonClick(chargen.hatedRace[1].id)
    return true
  end
  return false
end
local function advance(p)
  local s = step()
  if s ~= lastStep then path[#path + 1] = tostring(s) lastStep = s end
  if s == 0 then createCharScreen:OnMenuButtonClick() createCharScreen:OnGenderSelectButtonClick(p.gender) chargenDone('CHARGEN_GENDER')
  elseif s == 1 then chargenDone('CHARGEN_PORTRAIT')
  elseif s == 3 then createCharScreen:OnMenuButtonClick() createCharScreen:OnRaceSelectButtonClick(p.race) createCharScreen:OnDoneButtonClick()
  elseif s == 4 then createCharScreen:OnMenuButtonClick() createCharScreen:OnClassSelectButtonClick(p.class) createCharScreen:OnDoneButtonClick()
  elseif s == 6 then createCharScreen:OnKitSelectButtonClick(chargen.kit[1].id) createCharScreen:OnDoneButtonClick()
  elseif s == 7 then createCharScreen:OnMenuButtonClick() chargenAlignment(1) createCharScreen:OnDoneButtonClick()
  elseif s == 8 then createCharScreen:OnMenuButtonClick() createCharScreen:OnDoneButtonClick()
  elseif s == 9 and not onStack('CHARGEN_SKILLS') and not onStack('CHARGEN_PROFICIENCIES') then createCharScreen:OnMenuButtonClick()
  elseif s == 15 then createCharScreen:OnMenuButtonClick() createCharScreen:OnDoneButtonClick()
  elseif s == 16 then chargenSound(1) createCharScreen:OnDoneButtonClick()
  elseif s == 17 then createCharScreen:OnMenuButtonClick() charNameEdit = '  ' .. p.name .. ' ' createCharScreen:OnDoneButtonClick()
  elseif s == 18 then return true
  elseif createCharScreen:IsDoneButtonClickable() then createCharScreen:OnDoneButtonClick()
  else
    spent = spent + 1
    if not spendOne() or spent > 60 then say(p.label .. ' stuck at ' .. s .. ' | ' .. TestHook_ChargenState()) return true end
  end
  return false
end
function tick_cucumber()
  tick = tick + 1
  if tick == 30 then TestHook_SeedRandom(7) startEngine:OnNewGameButtonClick() end
  if tick == 40 then Meridian_PushMenu('CHARGEN') current = 1 end
  if current < 1 or tick % 3 ~= 0 then return end
  local p = plans[current]
  if p == nil then return end
  if advance(p) then
    say(p.label .. ' steps ' .. table.concat(path, ' ') .. ' | ' .. TestHook_ChargenCharacter() .. ' | ' .. TestHook_ChargenState())
    current = current + 1
    path, spent, lastStep = {}, 0, -1
    if plans[current] then createCharScreen:OnMainCancelButtonClick() else say('done') end
  end
end
)";

class ChargenJourney : public ::testing::Test {
 protected:
  // Clicks until a line after the click holds every one of `texts` (the
  // first clicks may come before the menu takes input); the line is kept.
  // A click the menu took answers within a few of the program's ticks, so
  // the first tries wait a shorter bound than the last.
  bool ClickUntil(Point p, std::initializer_list<std::string> texts) {
    std::string what = "a chargen line with";
    for (const std::string& t : texts) what += " \"" + t + "\"";
    for (int attempt = 0; attempt < 3; ++attempt) {
      const size_t from = run.log().size();
      if (!x.Click(window, p.x, p.y)) return false;
      const bool seen = run.WaitUntil(
          [&] {
            line = LastLine(from);
            if (line.empty()) return false;
            for (const std::string& t : texts)
              if (line.find(t) == std::string::npos) return false;
            return true;
          },
          attempt < 2 ? 15000 : 60000, what);
      if (seen) return true;
    }
    return false;
  }
  // One click, and a line with `text` within `ms` of the program's
  // progress: a window in which a click that does nothing stays unanswered.
  bool ClickOnce(Point p, const std::string& text, int ms = 2000) {
    const size_t from = run.log().size();
    if (!x.Click(window, p.x, p.y)) return false;
    return run.WaitUntil([&] { return LastLine(from).find(text) != std::string::npos; }, ms,
                         "a chargen line with \"" + text + "\" (none, for a click that does nothing)");
  }
  // The last observer line logged after `from` ("" when none).
  std::string LastLine(size_t from) const {
    const std::string log = run.log();
    const size_t at = log.rfind("LPRINT: chargen: ");
    if (at == std::string::npos || at < from) return "";
    return log.substr(at, log.find('\n', at) - at);
  }
  // The field after `key` in the kept line, up to the next " |".
  std::string Field(const std::string& key) const {
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    return line.substr(start, line.find(" |", start) - start);
  }
  bool SubMenuShown() {
    ScreenPicture shown;
    return x.Capture(window, shown) && shown.width == 1024 && shown.At(kSubMenuProbe.x, kSubMenuProbe.y) == kPanel;
  }
  // The demo with the observer on this fixture's X server, up to its start
  // menu.
  void StartOnTheStartMenu() {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    fs::create_directories(scripts);
    std::ofstream(scripts + "/cucumber.lua") << kObserver;
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: chargen: menus START |", 120000)) << run.log();
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
  std::string line;
};

// START, New game (the pre-generation menu of the demo's engine mode 2),
// Create; gender (clicked twice it is none again), portrait, race, class
// and kit, alignment and abilities, each with its sub-menu on the screen,
// Back at each step undoing its choice, and the main Cancel starting again.
TEST_F(ChargenJourney, NewGameWalksTheFirstStepsWithBackAtEachAndACancel) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartNew, {"menus CHARGEN_SELECTPREGEN |", "step 0 state 1 creature"})) << run.log();
  EXPECT_EQ(run.log().find("CHARBASE cannot"), std::string::npos) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCreate, {"menus CHARGEN_SELECTPREGEN,CHARGEN |"})) << run.log();
  EXPECT_FALSE(SubMenuShown());

  // Gender: male, male again (none), female; done opens the portraits.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_GENDER |", "gender 0"})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(Row(1), {"gender 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"gender 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(2), {"gender 2 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN,CHARGEN_PORTRAIT |", "step 1 ", "portrait DEMOPF |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 3 "})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return !SubMenuShown(); }, 60000, "the step's sub-menu gone"))
      << line;
  // Back at 3: the gender goes, the step is 0 again.
  ASSERT_TRUE(ClickUntil(kBack, {"step 0 ", "gender 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_GENDER |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"gender 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 1 ", "portrait DEMOPM |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kNextPortrait, {"portrait DEMOPM2 |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 3 "})) << run.log();

  // Race: the elves' row is a hole at key 2.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_RACE |", "races 1:1,3:3 "})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(Row(1), {"race 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 4 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kBack, {"step 3 ", "race 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_RACE |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(3), {"race 3 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 4 "})) << run.log();

  // Class: a half-elf may be no paladin or sorcerer, and the fallen
  // paladin is never listed; the fighter's two kits open the kit step.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_CLASS |", "class 1:1,2:2,3:3,4:4,5:12,6:14,7:18 "})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(Row(2), {"class 2 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN,CHARGEN_KIT |", "step 6 ", "kit 1:0,2:1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(2), {"kit 0x4001 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 7 ", "kit 0x4001 "})) << run.log();
  // Back at 7: the class goes; the mage's one kit goes straight to 7.
  ASSERT_TRUE(ClickUntil(kBack, {"step 4 ", "class 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_CLASS |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"class 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 7 ", "kit 0x4000 "})) << run.log();

  // Alignment: all nine for a mage, in the order lawful good ... chaotic
  // evil by the moral axis first.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_ALIGNMENT |", "alignment 1:17,2:33,3:49,4:18,5:34,6:50,7:19,8:35,9:51 "}))
      << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(Row(2), {"alignment 0x21 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 8 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kBack, {"step 7 ", "alignment 0x0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_ALIGNMENT |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"alignment 0x11 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 8 "})) << run.log();

  // Abilities: reroll, store, reroll, recall gives the stored set back;
  // minus then plus on intelligence moves one point out and back.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_ABILITIES |"})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(kReroll, {"recall false |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kStore, {"recall true |"})) << run.log();
  const std::string stored = Field("abilities ");
  ASSERT_FALSE(stored.empty()) << run.log();
  ASSERT_TRUE(ClickUntil(kReroll, {"step 8 "})) << run.log();
  EXPECT_NE(Field("abilities "), stored) << run.log();
  ASSERT_TRUE(ClickUntil(kRecall, {"abilities " + stored + " |"})) << run.log();
  // Minus on the first ability above its minimum moves a point out; plus
  // puts it back. One at its minimum answers nothing: the window for each
  // is long enough that an answer is not taken for the next one's.
  int lowered = 0;
  for (int i = 1; i <= 6 && lowered == 0; ++i)
    if (ClickOnce(Minus(i), "extra 1 |", 5000)) lowered = i;
  ASSERT_NE(lowered, 0) << run.log();
  ASSERT_TRUE(ClickUntil(Plus(lowered), {"abilities " + stored + " |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 9 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kBack, {"step 8 "})) << run.log();

  // The main Cancel: a fresh character at step 0.
  ASSERT_TRUE(ClickUntil(kMainCancel, {"step 0 state 1 creature", "gender 0 race 0 class 0 "})) << run.log();
  // Back at 0 leaves generation's panel; the pre-generation menu's cancel
  // the whole generation, back to START; its quit ends the program.
  ASSERT_TRUE(ClickUntil(kBack, {"menus CHARGEN_SELECTPREGEN |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCancel, {"menus START |", "no creature"})) << run.log();
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(x.Click(window, kStartQuit.x, kStartQuit.y));
    ended = WaitForEnd(run, attempt < 2 ? 15000 : 60000);
  }
  ASSERT_TRUE(ended) << "Quit on the start menu did not end the program\n" << run.log();
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
}

// A mage made with the mouse from New game into the world: its one
// proficiency slot, its one spell learned and memorised, colours, voice,
// the typed name (trimmed), a biography typed from the main panel, accept
// and the difficulty; the world screen then shows the start area.
TEST_F(ChargenJourney, NewGameMakesAMageWithTheMouseAndStartsTheGame) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  StartOnTheStartMenu();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(ClickUntil(kStartNew, {"menus CHARGEN_SELECTPREGEN |", "step 0 state 1 creature"})) << run.log();
  ASSERT_TRUE(ClickUntil(kPregenCreate, {"menus CHARGEN_SELECTPREGEN,CHARGEN |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_GENDER |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(2), {"gender 2 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 3 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_RACE |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"race 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 4 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_CLASS |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"class 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 7 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_ALIGNMENT |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(5), {"alignment 0x22 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"step 8 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_ABILITIES |"})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 9 "})) << run.log();

  // Skills: a mage has no thief points, so the proficiencies come at once;
  // done waits for the one slot to be spent.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_PROFICIENCIES |", "step 14 ", "slots 1 "})) << run.log();
  EXPECT_FALSE(ClickOnce(kDone, "step 11 ")) << run.log();
  ASSERT_TRUE(ClickUntil(Plus(1), {"slots 0 "})) << run.log();
  // Spells: one to learn, then one slot to fill with it.
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN_CHOOSE_SPELLS |", "step 11 ", "spells 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(1), {"spells 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN_MEMORIZE_MAGE |", "step 12 ", "spells 1 "})) << run.log();
  ASSERT_TRUE(ClickUntil(Plus(1), {"spells 0 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 15 "})) << run.log();
  EXPECT_NE(Field("made "), "") << run.log();
  // The offered spells come in the catalogue's table order, which the
  // script state's string hashing makes differ from run to run: the spell
  // learnt is whichever level-1 spell came first, and the one memorised.
  const size_t known = line.find("known 1:SPWI1");
  ASSERT_NE(known, std::string::npos) << line;
  const std::string spell = line.substr(known + 8, 7);
  EXPECT_NE(line.find("memorised 1:" + spell), std::string::npos) << line;

  // Colours, voice, name.
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARACTER_COLOR |"})) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return SubMenuShown(); }, 60000, "the step's sub-menu on the screen"))
      << line;
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN_CUSTOMSOUNDS |", "step 16 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 17 "})) << run.log();
  ASSERT_TRUE(ClickUntil(kStepMenu, {"CHARGEN_NAME |"})) << run.log();
  EXPECT_FALSE(ClickOnce(kDone, "step 18 ")) << run.log();
  ASSERT_TRUE(x.Click(window, Row(1).x, Row(1).y));
  ASSERT_TRUE(x.Type(window, " Aveline "));
  ASSERT_TRUE(ClickUntil(kDone, {"CHARGEN |", "step 18 ", "name 'Aveline'"})) << run.log();

  // The biography from the main panel comes back to the step it left.
  ASSERT_TRUE(ClickUntil(kBiography, {"CHARGEN_BIO |", "step 21 "})) << run.log();
  ASSERT_TRUE(x.Click(window, Row(1).x, Row(1).y));
  ASSERT_TRUE(x.Type(window, "Raised by owls"));
  ASSERT_TRUE(ClickUntil(kDone, {"menus CHARGEN_SELECTPREGEN,CHARGEN |", "step 18 "})) << run.log();
  const std::string made = Field("made ");
  EXPECT_NE(made.find("name 'Aveline' hp "), std::string::npos) << made;

  // Accept asks for the difficulty; the chosen level starts the game: the
  // world screen over the start area, the party placed at the start.
  ASSERT_TRUE(ClickUntil(kAccept, {"CHARGEN_DIFFICULTY |"})) << run.log();
  ASSERT_TRUE(ClickUntil(Row(3), {"menus WORLD_ACTIONBAR |", "party 1 leader 'Aveline' hp ", " at AR0100 ("}))
      << run.log();
  EXPECT_EQ(line.find("CHARGEN"), std::string::npos) << line;
  ScreenPicture shown;
  std::set<uint32_t> colours;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        colours.clear();
        if (!x.Capture(window, shown) || shown.width != 1024) return false;
        for (int yy = 0; yy < shown.height; yy += 8)
          for (int xx = 0; xx < shown.width; xx += 8) colours.insert(shown.At(xx, yy));
        return shown.At(kSubMenuProbe.x, kSubMenuProbe.y) != kPanel && colours.size() > 4;
      },
      60000, "the start area on the world screen"))
      << colours.size() << " colours once the game started\n"
      << line;
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

TEST(ChargenProgram, TheChargenSceneWalksEveryStepAndStartsTheGame) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  ProgramRun run;
  ASSERT_TRUE(run.Start(RunShOptions(work, home, "chargen")));
  // run.sh makes its demo folder before the program starts.
  ASSERT_TRUE(run.WaitForLog("LPRINT: chargen scene: made name 'Aveline' hp ", 180000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: chargen scene: in the world party 1 leader 'Aveline' hp ", 60000)) << run.log();
  EXPECT_NE(run.log().find("' hp ", run.log().find("chargen scene: in the world")), std::string::npos) << run.log();
  const std::string& log = run.log();
  for (const char* step : {"entered step 0", "gender step 1", "portrait  step 3", "race step 4", "class step 6",
                           "kit step 7", "alignment step 8", "abilities ", "proficiencies step 14", "colours step 15",
                           "voice step 16", "name step 17", "complete step 18"})
    EXPECT_NE(log.find(std::string("LPRINT: chargen scene: ") + step), std::string::npos) << step << "\n" << log;
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// A fighter, a mage, a cleric/mage, a cleric/ranger and a sorcerer, each by
// its own path: the kit step only for the fighter, spell choice and
// memorising for the wizards, priest memorising for the clerics, the
// racial enemy for the ranger, no memorising for the sorcerer; the hidden
// spell is never learned, and the name is the trimmed edit's text.
TEST(ChargenProgram, EachClassFinishesByItsOwnStepPath) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/paths";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kClassPaths;
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: chargen path: done", 180000)) << run.log();
  const std::string log = run.log();
  // The sections of a path line: the steps, then name, hit points and the
  // known wizard spells, the known priest spells, the memorised wizard and
  // priest spells.
  auto sections = [](const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
      out.push_back(line.substr(from, bar - from));
    out.push_back(line.substr(from));
    return out;
  };
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* label;
    const char* steps;
    const char* name;
    int die;  // the most hit points the first level may roll
    int knownWizard, knownPriest, memorisedWizard, memorisedPriest;
  } cases[] = {
      {"fighter", "0 1 3 4 6 7 8 9 14 15 16 17 18 ", "Garrick", 10, 0, 0, 0, 0},
      {"mage", "0 1 3 4 7 8 9 14 11 12 15 16 17 18 ", "Mira", 4, 1, 0, 1, 0},
      {"cleric/mage", "0 1 3 4 7 8 9 14 11 12 13 15 16 17 18 ", "Tobin", 6, 1, 2, 1, 2},
      {"cleric/ranger", "0 1 3 4 7 8 9 14 13 10 15 16 17 18 ", "Sela", 10, 0, 2, 0, 2},
      {"sorcerer", "0 1 3 4 7 8 9 14 11 15 16 17 18 ", "Vex", 4, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string key = std::string("LPRINT: chargen path: ") + c.label + " steps ";
    const size_t at = log.find(key);
    ASSERT_NE(at, std::string::npos) << c.label << "\n" << log;
    const std::string line = log.substr(at + key.size(), log.find('\n', at) - at - key.size());
    const std::vector<std::string> part = sections(line);
    ASSERT_GE(part.size(), 6u) << c.label << ": " << line;
    EXPECT_EQ(part[0], c.steps) << c.label << ": " << line;
    EXPECT_EQ(part[1].find(std::string(" name '") + c.name + "' hp "), 0u) << c.label << ": " << line;
    int hp = 0, maxHp = 0;
    EXPECT_EQ(std::sscanf(part[1].c_str() + part[1].find(" hp ") + 4, "%d/%d", &hp, &maxHp), 2) << line;
    EXPECT_EQ(hp, maxHp) << c.label << ": " << line;
    // The maximum takes the constitution's bonus on top of the roll: the
    // demo's table gives at most CON - 14 (a warrior's).
    const size_t abilities = line.find(" abilities ");
    ASSERT_NE(abilities, std::string::npos) << line;
    std::istringstream fields(line.substr(abilities + 11));
    std::string strength, dexterity;
    int con = 0;
    fields >> strength >> dexterity >> con;
    const int bonus = std::max(0, con - 14);
    EXPECT_TRUE(hp >= 1 && hp <= c.die + bonus) << c.label << ": con " << con << ": " << line;
    EXPECT_EQ(count(part[1], " 1:SPWI"), c.knownWizard) << c.label << ": " << line;
    EXPECT_EQ(count(part[2], " 1:SPPR"), c.knownPriest) << c.label << ": " << line;
    EXPECT_EQ(count(part[3], " 1:SPWI"), c.memorisedWizard) << c.label << ": " << line;
    EXPECT_EQ(count(part[4], " 1:SPPR"), c.memorisedPriest) << c.label << ": " << line;
    EXPECT_EQ(line.find("SPWI103"), std::string::npos) << c.label << ": " << line;
  }
  EXPECT_EQ(log.find("stuck at"), std::string::npos) << log;
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

// The party creation screen on the demo's menu "IMPORTPARTY": its places
// show the party's names through `partyImport`, and the last place's
// button deletes that member.
TEST(ChargenProgram, ThePartyMenuShowsThePlacesAndDeletesAMember) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/party";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << R"(
local tick = 0
local function places()
  local names = {}
  for i = 1, 6 do names[i] = chargenPartyName(i) end
  return table.concat(names, ',')
end
function tick_cucumber()
  tick = tick + 1
  if tick == 30 then startEngine:OnCreatePartyButtonClick() end
  if tick == 60 then print('party menu: ' .. tostring(Meridian_IsMenuOnStack('IMPORTPARTY')) .. ' ' .. places()) end
  if tick == 70 then createPartyScreen:OnCreateDeleteButtonClick(5) end
  if tick == 90 then print('party after delete: ' .. places()) end
end
)";
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: party after delete: ", 120000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: party menu: 1 Tamsin,Orrin,Brenna,Corvin,Ilse,Perrin\n"), std::string::npos)
      << run.log();
  EXPECT_NE(run.log().find("LPRINT: party after delete: Tamsin,Orrin,Brenna,Corvin,Ilse,\n"), std::string::npos)
      << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
