// The spawn INI over a fake world: value forms, event timing, critters, point choice and the set's runs.
#include "area/spawning/AreaSpawnSet.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace vortan::testing;

namespace {

struct FakeSetWorld;

// Keeps what each setter was given so that tests can read it back. The spec starts as 1 to 7 and
// jumped as -1,-1, so an untouched value shows up against one that was written.
struct Made : ISpawnSetCreature {
  int32_t id = 0;
  std::string resref;
  CPoint at, jumped{-1, -1};
  int32_t facing = 0;
  uint32_t schedule = 0;
  CScriptObjectSpec spec{1, 2, 3, 4, 5, 6, 7, -1};
  std::string scriptName, dialog;
  std::map<int32_t, std::string> scripts;
  int32_t GetId() const override { return id; }
  CScriptObjectSpec GetObjectSpec() const override { return spec; }
  void SetObjectSpecs(const CScriptObjectSpec& s) override { spec = s; }
  void SetScriptName(const std::string& n) override { scriptName = n; }
  void SetScript(int32_t level, const std::string& r) override { scripts[level] = r; }
  void SetDialog(const std::string& r) override { dialog = r; }
  // Overwrites the point already stored by CreateCreature, so at ends as the place where the
  // creature was last put into the area.
  void AddToArea(CGameArea*, const CPoint& p) override { at = p; }
  void JumpToPoint(const CPoint& p) override { jumped = p; }
};

// Game world held in plain fields that a test sets before a call and reads after it. Nothing here
// advances by itself: time, visibility and the number of creatures present change when the test
// changes them.
struct FakeSetWorld : CRecordingSpawnSetWorld {
  bool IsSessionClient() const override { return client; }
  uint32_t GetGameTime() const override { return now; }
  // Hands out a pointer into the map, so a write through it changes vars. An unknown name gives
  // null and is not inserted, which lets tests tell a missing variable from one holding 0.
  int32_t* FindVariable(CGameArea*, const std::string& scope, const std::string& name) override {
    auto it = vars.find(scope + "::" + name);
    return it == vars.end() ? nullptr : &it->second;
  }
  int32_t CountMatching(CGameArea*, const CScriptObjectSpec& s) override {
    lastSpec = s;
    ++wholeCounts;
    return present;
  }
  int32_t CountInRange(CGameArea*, const CPoint& p, int16_t range, const CScriptObjectSpec&) override {
    rangeCounts.push_back({p, range});
    return present;
  }
  // The flag covers the whole area and the set names single points; either is enough.
  // IsPointOnScreen works the same way with its own pair.
  bool IsPointSeen(CGameArea*, const CPoint& p) const override { return allSeen || seen.count({p.x, p.y}); }
  bool IsPointOnScreen(CGameArea*, const CPoint& p) const override {
    return allOnScreen || onScreen.count({p.x, p.y});
  }
  ISpawnSetCreature* CreateCreature(CGameArea*, const std::string& r, uint32_t sched, const CPoint& p,
                                    int32_t f) override {
    // Recorded before the failure check, so a refused creation still leaves its request behind.
    createRequests.push_back(r);
    if (failCreate) return nullptr;
    auto m = std::make_unique<Made>();
    // Ids run from 100 in order of creation and start at 100 again after made is cleared.
    m->id = 100 + int32_t(made.size());
    m->resref = r;
    m->at = p;
    m->facing = f;
    m->schedule = sched;
    made.push_back(std::move(m));
    // The creature lives on the heap, so this pointer survives growth of the vector but not a
    // clear of made.
    return made.back().get();
  }
  void SetAreaVariable(CGameArea*, const std::string& n, int32_t v) override { areaVars[n] = v; }
  bool client = false, failCreate = false, allSeen = false, allOnScreen = false;
  uint32_t now = 0;
  // Answer of both counting calls. Creating creatures does not raise it, so repeated spawns see
  // the same number until the test changes it.
  int32_t present = 0;
  int wholeCounts = 0;
  CScriptObjectSpec lastSpec;
  std::vector<std::pair<CPoint, int16_t>> rangeCounts;
  std::set<std::pair<int32_t, int32_t>> seen, onScreen;
  std::map<std::string, int32_t> vars, areaVars;
  std::vector<std::unique_ptr<Made>> made;
};

std::unique_ptr<CIniFile> Ini(const std::string& text) {
  auto ini = std::make_unique<CIniFile>();
  ini->LoadText(text);
  return ini;
}

// A critter read from one section text.
CAreaSpawnCritter Critter(const std::string& body) {
  // The ini is destroyed on return while the critter lives on, so a critter must not keep pointers
  // into the file it was read from.
  auto ini = Ini("[c]\n" + body);
  return CAreaSpawnCritter(*ini, ini->FindSection(CString("c")));
}

// Smallest body used for a valid critter. With nobody present and no spec_qty it makes one
// creature.
const char* const kBasic = "spec=[2]\ncre_file=ORC\nspawn_point=[10,20]\n";

}  // namespace

TEST(SpawnIniForms, ListsHoursAndVariables) {
  // A dot separates as well as a comma, blanks are trimmed and empty pieces vanish. With false as
  // second argument the blank before b survives.
  EXPECT_EQ(spawnini::List(" a, b.c ,, "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(spawnini::List(" a, b", false), (std::vector<std::string>{"a", " b"}));
  // The last of 24 characters is hour 0 and the first is hour 23, so 23 zeros and a 1 give bit 0.
  // An x sets its hour, while the letter O in either case clears it like a zero. Text longer than
  // a day goes on filling bits up to 32.
  const std::string zeros23(23, '0');
  struct {
    std::string text;
    uint32_t mask;
  } hours[] = {
      {zeros23 + "1", 1u},
      {"1" + zeros23, 1u << 23},
      {std::string(24, 'x'), 0xFFFFFFu},
      {"O" + std::string(22, 'o') + "1", 1u},
      {"  ", 0u},
      {std::string(40, 'x'), 0xFFFFFFFFu},
  };
  for (const auto& h : hours) EXPECT_EQ(spawnini::HourMask(h.text), h.mask) << h.text;
  // An hour is 4500 ticks: 4499 / 4500 is hour 0 and 4500 is hour 1. A day is 24 * 4500 = 108000
  // ticks, so its last tick falls in hour 23.
  EXPECT_TRUE(spawnini::HourTest(1, 4499));
  EXPECT_FALSE(spawnini::HourTest(1, 4500));
  EXPECT_TRUE(spawnini::HourTest(1u << 23, 108000 - 1));

  CAreaSpawnVarRef r = CAreaSpawnVarRef::Parse("LOCALS::count");
  EXPECT_EQ(r.m_scope, "LOCALS");
  EXPECT_EQ(r.m_name, "count");
  // With nothing before the colons the text is not split: all of it becomes the name, and the
  // scope falls back to GLOBAL.
  r = CAreaSpawnVarRef::Parse("::count");
  EXPECT_EQ(r.m_scope, "GLOBAL");
  EXPECT_EQ(r.m_name, "::count");
  EXPECT_FALSE(CAreaSpawnVarRef::ParseScoped("plain", r));

  FakeSetWorld w;
  // A point is packed into one integer, x in the upper 16 bits and y in the lower 16.
  w.vars["GLOBAL::pt"] = (100 << 16) | 200;
  CPoint p;
  CAreaSpawnVarRef("GLOBAL", "pt").GetPoint(nullptr, w, p);
  EXPECT_EQ(p, (CPoint{100, 200}));
  CAreaSpawnVarRef("GLOBAL", "none").GetPoint(nullptr, w, p);
  EXPECT_EQ(p, (CPoint{0, 0}));
  // y is cut to 16 bits, 0x12345 to 0x2345, so that its excess cannot spill into x.
  CAreaSpawnVarRef("GLOBAL", "pt").SetPoint(nullptr, w, CPoint{3, 0x12345});
  EXPECT_EQ(w.vars["GLOBAL::pt"], (3 << 16) | 0x2345);
  // Writing to a variable that does not exist is dropped. The check uses count because indexing
  // the map would itself insert the name.
  CAreaSpawnVarRef("GLOBAL", "none").SetPoint(nullptr, w, CPoint{3, 4});
  EXPECT_EQ(w.vars.count("GLOBAL::none"), 0u);
}

TEST(SpawnIniCritter, SpecsPointsAndValidity) {
  // The two numbers may be parted by a dot or a comma, and 9 is the facing for entries that give
  // none. [100200] has no separator and [,5] and [5,] lack a number, so these are skipped without
  // ending the parse.
  EXPECT_EQ(CAreaSpawnCritter::ParsePoints("[100.200:4] junk [300,400] [100200] [,5] [5,]", 9),
            (std::vector<SpawnSetPoint>{{100, 200, 4}, {300, 400, 9}}));
  // A colon with nothing after it means facing 0, not the default 9. The entry without a closing
  // bracket is dropped.
  EXPECT_EQ(CAreaSpawnCritter::ParsePoints("[1,2:] [3,4", 9), (std::vector<SpawnSetPoint>{{1, 2, 0}}));

  // One number fills the first field; the others become 0, except the instance, which becomes -1.
  CAreaSpawnCritter c = Critter("spec=[255]\ncre_file=ORC\nspawn_point=[10,20]\n");
  ASSERT_TRUE(c.m_valid);
  EXPECT_EQ(c.m_spec.m_EnemyAlly, 255);
  EXPECT_EQ(c.m_spec.m_General, 0);
  EXPECT_EQ(c.m_spec.m_Instance, -1);
  c = Critter("spec= [1,2,3,4,5,6,7,8]\ncre_file=ORC\nspawn_point=[10,20]\n");
  EXPECT_EQ(c.m_spec.m_Specifics, 5);
  EXPECT_EQ(c.m_spec.m_Gender, 6);
  EXPECT_EQ(c.m_spec.m_Alignment, 7);
  // Text without a bracket is a creature name, trimmed at both ends with its inner blank kept.
  c = Critter("spec=  Guard Bob \ncre_file=ORC\nspawn_point=[10,20]\n");
  ASSERT_TRUE(c.m_valid);
  EXPECT_TRUE(c.m_spec.NameEquals("Guard Bob"));

  const char* const invalid[] = {
      "cre_file=ORC\nspawn_point=[1,2]\n",                          // no spec
      "spec=[2\ncre_file=ORC\nspawn_point=[1,2]\n",                 // unclosed bracket
      "spec=[]\ncre_file=ORC\nspawn_point=[1,2]\n",                 // empty bracket
      "spec=[2]\ncre_file= , \nspawn_point=[1,2]\n",                // no file names
      "spec=[2]\ncre_file=ORC\nspawn_point=[100200]\n",             // no entries
      "spec=[2]\ncre_file=ORC\npoint_select=e\n",                   // e without its variable
      "spec=[2]\ncre_file=ORC\nspawn_point=[1,2]\npoint_select=index\n",  // i without its variable
  };
  for (const char* body : invalid) {
    c = Critter(body);
    EXPECT_FALSE(c.m_valid) << body;
    // Rejection must also leave the file list empty, even for the bodies that name a valid file.
    EXPECT_TRUE(c.m_creFiles.empty()) << body;
  }
  // Exact works like the short form e, and the point variable stands in for spawn_point, which is
  // absent here.
  EXPECT_TRUE(Critter("spec=[2]\ncre_file=ORC\npoint_select=Exact\nspawn_point_global=pt\n").m_valid);
}

TEST(SpawnIniCritter, CountsWantedAndCreateNumbers) {
  FakeSetWorld w;
  // spec_qty 3 with two present makes one.
  w.present = 2;
  CAreaSpawnCritter c = Critter(std::string(kBasic) + "spec_qty=3\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 1);
  EXPECT_EQ(w.wholeCounts, 1);
  EXPECT_EQ(w.lastSpec.m_EnemyAlly, 2);
  // Range mode with three numbers, and two; four numbers count nothing.
  c = Critter(std::string(kBasic) + "spec_qty=3\nspec_area=100,200,300\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 1);
  // 7.8 splits at the dot into the two numbers 7 and 8, which form the centre; the range is then
  // 0.
  c = Critter(std::string(kBasic) + "spec_area=7.8\n");
  c.Spawn(nullptr, w);
  ASSERT_EQ(w.rangeCounts.size(), 2u);
  EXPECT_EQ(w.rangeCounts[0].first, (CPoint{100, 200}));
  EXPECT_EQ(w.rangeCounts[0].second, 300);
  EXPECT_EQ(w.rangeCounts[1].second, 0);
  // With four numbers neither count is taken, so the two creatures present are not subtracted and
  // all three are made on each call. wholeCounts stays at 1 from the first critter.
  c = Critter(std::string(kBasic) + "spec_qty=3\nspec_area=1,2,3,4\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 3);
  EXPECT_EQ(c.Spawn(nullptr, w), 3);
  EXPECT_EQ(w.wholeCounts, 1);
  // Variables: spec_var 0 stops; a quantity variable below 1 stops; create_qty.
  c = Critter(std::string(kBasic) + "spec_var=go\nspec_qty=9\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 0);
  w.vars["GLOBAL::go"] = 1;
  w.present = 0;
  EXPECT_EQ(c.Spawn(nullptr, w), 9);
  c = Critter(std::string(kBasic) + "spec_qty=LOCALS::want\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 0);
  w.vars["LOCALS::want"] = 2;
  EXPECT_EQ(c.Spawn(nullptr, w), 2);
  // create_qty replaces the computed shortfall: five are missing, but the variable says 2. A
  // literal 0 below makes none.
  c = Critter(std::string(kBasic) + "spec_qty=5\ncreate_qty=LOCALS::want\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 2);
  c = Critter(std::string(kBasic) + "spec_qty=5\ncreate_qty=0\n");
  EXPECT_EQ(c.Spawn(nullptr, w), 0);
}

TEST(SpawnIniCritter, CreaturesGetIdentityScriptsDialogAndPlace) {
  FakeSetWorld w;
  CAreaSpawnCritter c = Critter(std::string(kBasic) +
                                "ai_ea=9\nai_gender=3\nscript_name=" + std::string(40, 'n') +
                                "\nscript_override=OVR\nscript_default=DEF\ndialog=TALK\n"
                                "time_of_day=" + std::string(23, '0') + "1\n");
  ASSERT_EQ(c.Spawn(nullptr, w), 1);
  const Made& m = *w.made[0];
  EXPECT_EQ(m.spec.m_EnemyAlly, 9);
  EXPECT_EQ(m.spec.m_General, 2);  // kept: ai_general is 0
  EXPECT_EQ(m.spec.m_Gender, 3);
  // The creature's script name is cut to 31 characters, while the area variable checked below
  // keeps all 40 in its name and holds the creature's id, 100 for the first one made.
  EXPECT_EQ(m.scriptName.size(), 31u);
  // The override script goes to level 0 and the default script to level 7; the size check shows
  // that no other level is touched.
  EXPECT_EQ(m.scripts.at(0), "OVR");
  EXPECT_EQ(m.scripts.at(7), "DEF");
  EXPECT_EQ(m.scripts.size(), 2u);
  EXPECT_EQ(m.dialog, "TALK");
  EXPECT_EQ(m.schedule, 1u);
  EXPECT_EQ(m.at, (CPoint{10, 20}));
  EXPECT_EQ(m.jumped, (CPoint{10, 20}));
  EXPECT_EQ(w.areaVars[std::string(40, 'n')], 100);
  // Without time_of_day every hour; a creature that cannot be made ends it.
  c = Critter(std::string(kBasic) + "spec_qty=4\n");
  w.failCreate = true;
  EXPECT_EQ(c.Spawn(nullptr, w), 0);
  w.failCreate = false;
  c.Spawn(nullptr, w);
  EXPECT_EQ(w.made.back()->schedule, 0x7FFFFFFFu);
}

TEST(SpawnIniCritter, PointChoice) {
  FakeSetWorld w;
  // Sequential over three entries, two per spawn: 1 1, then 0 1 every time.
  CAreaSpawnCritter c =
      Critter("spec=[2]\ncre_file=ORC\npoint_select=Seq\nspec_qty=2\nspawn_point=[0,0][10,0][20,0]\n");
  std::vector<int32_t> xs;
  for (int spawn = 0; spawn < 3; ++spawn) {
    w.made.clear();
    ASSERT_EQ(c.Spawn(nullptr, w), 2);
    for (auto& m : w.made) xs.push_back(m->at.x);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{10, 10, 0, 10, 0, 10}));

  // The safest point: the first from the start that is neither seen nor on
  // screen; with all on screen the first not seen; all seen and on screen
  // gives nothing (-1) unless ignore_can_see.
  const std::string three = "spec=[2]\ncre_file=ORC\npoint_select=s\nspawn_point=[0,0][10,0][20,0]\n";
  c = Critter(three + "find_safest_point=1\n");
  w.seen = {{10, 0}};
  w.onScreen = {{20, 0}};
  ASSERT_EQ(c.ChoosePoint(nullptr, w), 1);  // starts at 1: seen; 2 on screen; 0
  EXPECT_EQ(c.m_chosen.x, 0);
  w.allOnScreen = true;
  // Back to 0 so that the search starts at entry 1 again. That one is seen, so entry 2 at x 20
  // wins before entry 0 is tried.
  c.m_counter = 0;
  ASSERT_EQ(c.ChoosePoint(nullptr, w), 1);
  EXPECT_EQ(c.m_chosen.x, 20);
  w.allSeen = true;
  // -1 tells that no point was found, as opposed to 0 for a spawn that had nothing to make.
  EXPECT_EQ(c.Spawn(nullptr, w), -1);
  // All points are still seen and on screen here, yet the starting entry 1 is taken as it is.
  c = Critter(three + "ignore_can_see=1\n");
  ASSERT_EQ(c.ChoosePoint(nullptr, w), 1);
  EXPECT_EQ(c.m_chosen.x, 10);
  w.allSeen = w.allOnScreen = false;
  w.seen.clear();
  w.onScreen.clear();

  // Indexed: the variable's value mod n, incremented on every read;
  // negative values take the non-negative remainder.
  c = Critter("spec=[2]\ncre_file=ORC\npoint_select=i\npoint_select_var=LOCALS::ix\ninc_spawn_point_index=yes\n"
              "spawn_point=[0,0][10,0][20,0]\n");
  // -1 with three entries gives index 2, where the plain C++ remainder would be -1. The read then
  // raises the variable to 0, so the next read gives index 0. Once the variable is erased the
  // index is 0 too.
  w.vars["LOCALS::ix"] = -1;
  EXPECT_EQ(c.GetPointIndex(nullptr, w), 2u);
  EXPECT_EQ(w.vars["LOCALS::ix"], 0);
  EXPECT_EQ(c.GetPointIndex(nullptr, w), 0u);
  w.vars.erase("LOCALS::ix");
  EXPECT_EQ(c.GetPointIndex(nullptr, w), 0u);

  // From a variable, facing from its own variable AND 15.
  c = Critter("spec=[2]\ncre_file=ORC\npoint_select=e\nspawn_point_global=pt\nspawn_facing_global=LOCALS::f\n");
  w.vars["GLOBAL::pt"] = (5 << 16) | 6;
  // 0x23 AND 15 leaves 3, which keeps the facing within 0 to 15.
  w.vars["LOCALS::f"] = 0x23;
  ASSERT_EQ(c.ChoosePoint(nullptr, w), 1);
  EXPECT_EQ(c.m_chosen, (SpawnSetPoint{5, 6, 3}));

  // do_not_spawn with Save_selected_point only writes the point.
  c = Critter(std::string("spec=[2]\ncre_file=ORC\nspawn_point=[300,400:2]\ndo_not_spawn=0\n") +
              "Save_selected_point=LOCALS::saved\nsave_selected_facing=LOCALS::sf\n");
  // Both variables must exist beforehand, since saving does not create them.
  w.vars["LOCALS::saved"] = 0;
  w.vars["LOCALS::sf"] = 0;
  w.made.clear();
  EXPECT_EQ(c.Spawn(nullptr, w), 0);
  EXPECT_TRUE(w.made.empty());
  EXPECT_EQ(w.vars["LOCALS::saved"], (300 << 16) | 400);
  EXPECT_EQ(w.vars["LOCALS::sf"], 2);
}

TEST(SpawnIniEvent, IntervalsControlAndForcedRuns) {
  const std::string critter = std::string("[c]\n") + kBasic;
  struct {
    const char* interval;
    uint32_t expect;
  } intervals[] = {{"5", 15}, {"0", 15}, {"-1", 0xFFFFFFFFu}, {"100", 100}};
  for (const auto& i : intervals) {
    auto ini = Ini(std::string("[e]\ncritters=c\ninterval=") + i.interval + "\n" + critter);
    EXPECT_EQ(CAreaSpawnEvent(*ini, "e").m_interval, i.expect) << i.interval;
  }
  auto ini = Ini(std::string("[e]\ncritters=c\n") + critter);
  // Without an interval key the event gets the largest signed value, which in practice leaves it
  // to forced runs.
  EXPECT_EQ(CAreaSpawnEvent(*ini, "e").m_interval, 0x7FFFFFFFu);
  ini = Ini(std::string("[e]\ncritters=c\ncontrol_var=GLOBAL::x\n") + critter);
  // GLOBAL::x is too short to count as a control variable, so the event runs uncontrolled; one
  // more character is enough.
  EXPECT_FALSE(CAreaSpawnEvent(*ini, "e").m_hasControl);
  ini = Ini(std::string("[e]\ncritters=c\ncontrol_var=GLOBAL::xy\n") + critter);
  EXPECT_TRUE(CAreaSpawnEvent(*ini, "e").m_hasControl);

  // Control variable 0: neither starts nor spawns; once it is set the event
  // starts and spawns one interval later.
  FakeSetWorld w;
  ini = Ini(std::string("[e]\ncritters=c, missing\ninterval=30\ncontrol_var=GLOBAL::go\n") + critter);
  CAreaSpawnEvent ev(*ini, "e");
  // The name without a section is left out, and the event keeps its one real critter.
  ASSERT_EQ(ev.m_critters.size(), 1u);
  w.now = 1000;
  EXPECT_EQ(ev.Run(nullptr, false, w), 0);
  EXPECT_FALSE(ev.m_started);
  w.vars["GLOBAL::go"] = 1;
  // The first allowed run only notes the time, 2000. At 2029 just 29 of the 30 ticks have passed,
  // so the spawn comes at 2030.
  w.now = 2000;
  EXPECT_EQ(ev.Run(nullptr, false, w), 0);
  EXPECT_TRUE(ev.m_started);
  w.now = 2029;
  EXPECT_EQ(ev.Run(nullptr, false, w), 0);
  w.now = 2030;
  EXPECT_EQ(ev.Run(nullptr, false, w), 1);
  EXPECT_EQ(ev.m_lastRun, 2030u);
  // A forced run ignores the interval but sets the time of the last run.
  w.present = 0;
  w.now = 2031;
  EXPECT_EQ(ev.Run(nullptr, true, w), 1);
  EXPECT_EQ(ev.m_lastRun, 2031u);
  // Hours: only hour 0 allowed.
  ini = Ini(std::string("[e]\ncritters=c\nspawn_time_of_day=") + std::string(23, '0') + "1\n" + critter);
  CAreaSpawnEvent hours(*ini, "e");
  w.now = 4500;
  // Being forced skips the interval but not the hour check: tick 4500 is hour 1. Tick 108010 is 10
  // ticks into the next day and so hour 0 again.
  EXPECT_EQ(hours.Run(nullptr, true, w), 0);
  w.now = 108000 + 10;
  EXPECT_EQ(hours.Run(nullptr, true, w), 1);
}

TEST(SpawnIniSet, GeneratedIniBuildsEventsAndRunsOnTheHostOnly) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"spawn-records", dir.str()}), 0);
  auto text = ReadFile(dir / "spawn.ini");
  ASSERT_TRUE(text);
  CIniFile ini;
  ini.LoadText(std::string(text->begin(), text->end()));
  // Declared before the set, which holds its address, so the world is destroyed after it.
  FakeSetWorld w;
  CAreaSpawnSet set(ini, &w);
  // "empty" has no valid critter and is dropped; "ghost" does not exist.
  ASSERT_EQ(set.m_events.size(), 1u);
  EXPECT_EQ(set.m_events[0]->m_section, "timed");
  ASSERT_TRUE(set.m_enter);
  EXPECT_FALSE(set.m_exit);  // its section has no keys
  EXPECT_EQ(set.RunEnterEvent(nullptr), 2);
  w.client = true;
  w.now = 100000;
  EXPECT_EQ(set.RunTimedEvents(nullptr), 0);
  EXPECT_EQ(set.RunEnterEvent(nullptr), 0);
  // A refused run on a client must leave the event unstarted; otherwise the host's first run below
  // would count the interval from the wrong moment.
  EXPECT_FALSE(set.m_events[0]->m_started);
  w.client = false;
  EXPECT_EQ(set.RunTimedEvents(nullptr), 0);  // starts
  w.now += 15;
  EXPECT_EQ(set.RunTimedEvents(nullptr), 1);
  // Calls are counted, not spawns: the one refused on the client, the one that started the event
  // and the one that spawned. Enter events do not add to it.
  EXPECT_EQ(set.m_nTimedRuns, 3u);

  // No spawn_main keys: nothing at all.
  auto empty = Ini("[spawn_main]\n[timed]\ncritters=c\n");
  CAreaSpawnSet none(*empty, &w);
  EXPECT_TRUE(none.m_events.empty());
  EXPECT_FALSE(none.m_enter);
}
