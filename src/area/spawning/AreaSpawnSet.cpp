// The spawn INI of an area: its value forms, critters, events and the set that runs them.
#include "area/spawning/AreaSpawnSet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"

namespace {

// Turns an area's spawn INI into events and critters, then makes creatures from them on request.
// The set reads its main section and builds events, each event builds its critters, and a section
// that fails its checks is dropped while loading, so running needs no parsing. A run goes from set
// to event to critter; the critter checks its conditions, counts who is present, chooses a point
// and asks the world interface for creatures. Between runs the state lives in the event's start
// time, the critter's counter and chosen point, and script variables reached through the world.
CRecordingSpawnSetWorld g_nullSetWorld;
ISpawnSetWorld* g_setWorld = nullptr;

// Text without a leading number gives 0 and trailing text is ignored, so a missing key, read as
// empty text, also counts as 0.
int32_t Atoi(const std::string& s) { return int32_t(std::strtol(s.c_str(), nullptr, 10)); }

// ((rand() AND 0x7FFF) * n) >> 15.
size_t Pick(size_t n) { return size_t((int64_t(vortan::Rand15() & 0x7FFF) * int64_t(n)) >> 15); }

const CIniEntry* Key(CIniFile& ini, CIniSection* s, const char* key) { return ini.FindKey(s, CString(key)); }
// A missing key and an empty value look the same here; callers that must tell them apart test the
// entry pointer instead.
std::string Value(const CIniEntry* e) { return e != nullptr ? std::string(e->m_value.GetString()) : std::string(); }

// A section that exists and holds at least one key.
CIniSection* FilledSection(CIniFile& ini, const std::string& name) {
  CIniSection* s = ini.FindSection(CString(name.c_str()));
  return s != nullptr && !s->m_entries.empty() ? s : nullptr;
}

}  // namespace

// The pointer is only borrowed: whoever sets a world must keep it alive until it is replaced or
// reset with null.
ISpawnSetWorld& GetSpawnSetWorld() { return g_setWorld != nullptr ? *g_setWorld : g_nullSetWorld; }
void SetSpawnSetWorld(ISpawnSetWorld* world) { g_setWorld = world; }

namespace spawnini {

std::string Trim(const std::string& s) {
  // The kept text is the half-open range [b, e). For all-blank text b reaches e and the result is
  // empty. The unsigned char casts matter because isspace is undefined for negative char values.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::vector<std::string> List(const std::string& value, bool trimItems) {
  std::vector<std::string> out;
  const std::string v = Trim(value);
  size_t start = 0;
  // The loop runs one step past the last character so that the final item, which has no separator
  // after it, is also stored. "a, b.c" gives a, b and c. Because '.' separates too, an item cannot
  // contain a dot.
  for (size_t i = 0; i <= v.size(); ++i) {
    if (i < v.size() && v[i] != ',' && v[i] != '.') continue;
    std::string item = v.substr(start, i - start);
    // Without trimming, inner blanks stay: "a, b" gives "a" and " b", and an item of blanks alone
    // counts as non-empty.
    if (trimItems) item = Trim(item);
    if (!item.empty()) out.push_back(item);
    start = i + 1;
  }
  return out;
}

uint32_t HourMask(const std::string& value) {
  std::string v = Trim(value);
  if (v.empty()) return 0;
  for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Only the first 32 characters count, which keeps the shift below 32. The last counted character
  // is bit 0: "0110" has start 3 and sets bits 1 and 2, giving 6.
  const size_t start = std::min<size_t>(31, v.size() - 1);
  uint32_t mask = 0;
  for (size_t i = 0; i <= start; ++i) {
    const char c = v[start - i];
    if (c != '0' && c != 'o') mask |= 1u << i;
  }
  return mask;
}

// A day is 108000 ticks and an hour 4500, so the shift is 0 to 23. Time 117000 is 9000 into its
// day and tests bit 2. An empty hour text gives mask 0, which no hour passes.
bool HourTest(uint32_t mask, uint32_t gameTime) { return (mask >> ((gameTime % 108000) / 4500)) & 1; }

}  // namespace spawnini

bool CAreaSpawnVarRef::ParseScoped(const std::string& value, CAreaSpawnVarRef& out) {
  // The first "::" splits, so "A::B::C" is scope A and name "B::C". On failure out is left
  // untouched, which lets callers keep its default.
  const size_t at = value.find("::");
  if (at == std::string::npos || at < 1) return false;
  out = CAreaSpawnVarRef(value.substr(0, at), value.substr(at + 2));
  return true;
}

CAreaSpawnVarRef CAreaSpawnVarRef::Parse(const std::string& value) {
  CAreaSpawnVarRef r;
  // The scope is filled in even for empty text, so a reference made here always answers true to
  // IsSet.
  if (!ParseScoped(value, r)) r = CAreaSpawnVarRef("GLOBAL", value);
  return r;
}

int32_t CAreaSpawnVarRef::GetValue(CGameArea* area, ISpawnSetWorld& world) const {
  const int32_t* v = world.FindVariable(area, m_scope, m_name);
  // A missing variable reads as 0, so a condition on a variable that does not exist counts as not
  // met.
  return v != nullptr ? *v : 0;
}

void CAreaSpawnVarRef::GetPoint(CGameArea* area, ISpawnSetWorld& world, CPoint& out) const {
  // Both halves come back as 0 to 65535: 6553650 is 0x00640032 and gives (100, 50). A negative
  // coordinate stored by SetPoint does not return negative; -1 reads as 65535.
  const uint32_t v = uint32_t(GetValue(area, world));
  out = CPoint{int32_t((v >> 16) & 0xFFFF), int32_t(v & 0xFFFF)};
}

void CAreaSpawnVarRef::SetPoint(CGameArea* area, ISpawnSetWorld& world, const CPoint& p) const {
  if (int32_t* v = world.FindVariable(area, m_scope, m_name))
    *v = int32_t((uint32_t(p.x) << 16) | (uint32_t(p.y) & 0xFFFF));
}

// ---------------------------------------------------------------- critter

CAreaSpawnCritter::CAreaSpawnCritter(CIniFile& ini, CIniSection* section) { m_valid = Read(ini, section); }

// "[100.200:4][300,400]" with default facing 2 gives (100, 200) facing 4 and (300, 400) facing 2.
// Text outside brackets is ignored, and an unclosed '[' ends the scan with the points found so
// far.
std::vector<SpawnSetPoint> CAreaSpawnCritter::ParsePoints(const std::string& value, int32_t defaultFacing) {
  std::vector<SpawnSetPoint> out;
  size_t pos = 0;
  for (;;) {
    const size_t open = value.find('[', pos);
    if (open == std::string::npos) break;
    const size_t close = value.find(']', open + 1);
    if (close == std::string::npos) break;
    std::string inner = value.substr(open + 1, close - open - 1);
    // The position must move on before the skip below, or a malformed entry would be found again
    // forever.
    pos = close + 1;
    SpawnSetPoint p;
    p.facing = defaultFacing;
    // The facing is cut off first, so that the y text ends before the colon.
    const size_t colon = inner.rfind(':');
    if (colon != std::string::npos) {
      p.facing = Atoi(inner.substr(colon + 1));
      inner = inner.substr(0, colon);
    }
    // x and y around the first ',' or '.', which needs text on both sides.
    const size_t sep = inner.find_first_of(",.");
    if (sep == std::string::npos || sep < 1 || sep + 1 >= inner.size()) continue;
    p.x = Atoi(inner.substr(0, sep));
    p.y = Atoi(inner.substr(sep + 1));
    out.push_back(p);
  }
  return out;
}

// Required are spec, at least one cre_file item, and a source of points that fits the point mode.
// Everything else falls back to the member defaults, which is why the object is reset before
// reading.
bool CAreaSpawnCritter::Read(CIniFile& ini, CIniSection* section) {
  *this = CAreaSpawnCritter();
  if (section == nullptr) return false;
  m_section = section->m_name.GetString();
  // A critter that fails keeps only its section name.
  auto fail = [&] {
    // Copied first, because the reset clears the member too.
    const std::string keep = m_section;
    *this = CAreaSpawnCritter();
    m_section = keep;
    return false;
  };
  auto get = [&](const char* key) { return Key(ini, section, key); };
  auto scoped = [&](const char* key, CAreaSpawnVarRef& out) {
    const CIniEntry* e = get(key);
    return e != nullptr && CAreaSpawnVarRef::ParseScoped(Value(e), out);
  };

  // spec: "[n, n, ...]" in the order EA, General, Race, Class, Specific,
  // Gender, Alignment, or a plain name.
  const CIniEntry* spec = get("spec");
  if (spec == nullptr) return fail();
  const std::string specText = Value(spec);
  const size_t open = specText.find('[');
  if (open != std::string::npos) {
    const size_t close = specText.find(']', open + 1);
    if (close == std::string::npos || close == open + 1) return fail();
    std::array<uint8_t, 7> n{};
    std::vector<std::string> items = spawnini::List(specText.substr(open + 1, close - open - 1));
    // Missing numbers stay 0 and those after the seventh are ignored. Each keeps only its low 8
    // bits.
    for (size_t i = 0; i < items.size() && i < n.size(); ++i) n[i] = uint8_t(Atoi(items[i]));
    m_spec = CScriptObjectSpec(n[0], n[1], n[2], n[3], n[4], n[5], n[6], -1);
  } else {
    m_spec = CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, -1);
    m_spec.m_name = CString(spawnini::Trim(specText).c_str());
  }
  if (const CIniEntry* e = get("spec_var")) m_specVar = CAreaSpawnVarRef::Parse(Value(e));
  if (const CIniEntry* e = get("spec_qty")) {
    // A scoped text is a variable to look up at each spawn; any other text is a fixed number.
    // Parse would not do here, since it would turn "3" into a GLOBAL variable named 3.
    m_hasWantedVar = CAreaSpawnVarRef::ParseScoped(Value(e), m_wantedVar);
    if (!m_hasWantedVar) m_wanted = Atoi(Value(e));
  }
  if (const CIniEntry* e = get("spec_area")) {
    std::vector<std::string> nums = spawnini::List(Value(e));
    // Four numbers switch counting off, so the critter always sees nobody present. Two, three, or
    // more than four give a point and range (0 if absent); fewer than two leave the whole area
    // counted.
    if (nums.size() == 4) {
      m_countMode = CountMode::Nothing;
    } else if (nums.size() >= 2) {
      m_countMode = CountMode::InRange;
      m_countPoint = CPoint{Atoi(nums[0]), Atoi(nums[1])};
      m_countRange = nums.size() >= 3 ? int16_t(uint16_t(Atoi(nums[2]))) : 0;
    }
  }
  m_creFiles = spawnini::List(Value(get("cre_file")));
  if (m_creFiles.empty()) return fail();
  if (const CIniEntry* e = get("create_qty")) {
    // Kept apart from the number, so that an explicit create_qty of 0 differs from no key at all.
    m_hasCreate = true;
    m_hasCreateVar = CAreaSpawnVarRef::ParseScoped(Value(e), m_createVar);
    if (!m_hasCreateVar) m_create = Atoi(Value(e));
  }
  m_scriptName = Value(get("script_name"));
  // The order must match the fields array in Spawn, and the script keys below must match kLevels
  // there, since both are paired by index alone. It differs from the order of the spec list, where
  // Specific precedes Gender.
  static const char* const kAi[7] = {"ai_ea",     "ai_general",   "ai_race",     "ai_class",
                                     "ai_gender", "ai_specifics", "ai_alignment"};
  for (size_t i = 0; i < 7; ++i) m_ai[i] = uint8_t(Atoi(Value(get(kAi[i]))));
  static const char* const kScripts[7] = {"script_override", "script_area",    "script_specifics", "script_class",
                                          "script_race",     "script_general", "script_default"};
  for (size_t i = 0; i < 7; ++i) m_scripts[i] = spawnini::Trim(Value(get(kScripts[i])));
  m_dialogs = spawnini::List(Value(get("dialog")));
  if (const CIniEntry* e = get("time_of_day")) {
    m_hasSchedule = true;
    m_schedule = spawnini::HourMask(Value(e));
  }
  // Must be read before the points, which take it as their default facing.
  m_facing = Atoi(Value(get("facing")));
  if (const CIniEntry* e = get("point_select")) {
    const std::string word = spawnini::Trim(Value(e));
    // Only the first letter decides, in either case; an empty or unknown word means Random.
    const char c = word.empty() ? 'r' : char(std::tolower(static_cast<unsigned char>(word[0])));
    m_mode = c == 's'   ? PointMode::Sequential
             : c == 'i' ? PointMode::Indexed
             : c == 'e' ? PointMode::FromVariable
                        : PointMode::Random;
  }
  m_points = ParsePoints(Value(get("spawn_point")), m_facing);
  // This mode takes its place from a variable, so it may have no spawn_point entries; the other
  // modes need at least one well-formed entry.
  if (m_mode == PointMode::FromVariable) {
    const CIniEntry* e = get("spawn_point_global");
    if (e == nullptr) return fail();
    m_pointVar = CAreaSpawnVarRef::Parse(Value(e));
    m_hasFacingVar = scoped("spawn_facing_global", m_facingVar);
  } else if (m_points.empty()) {
    return fail();
  }
  if (m_mode == PointMode::Indexed) {
    // The key must exist, but its value may lack a scope; then there is no index variable and the
    // index is always 0.
    if (get("point_select_var") == nullptr) return fail();
    m_hasIndexVar = scoped("point_select_var", m_indexVar);
  }
  // For this and the other flags that test against nullptr, the key's presence is what counts: a
  // value of 0 still turns them on.
  m_incIndex = get("inc_spawn_point_index") != nullptr;
  if (const CIniEntry* e = get("Save_selected_point")) m_savePointVar = CAreaSpawnVarRef::Parse(Value(e));
  m_hasSaveFacing = scoped("save_selected_facing", m_saveFacingVar);
  m_holdPoint = get("hold_selected_point_key") != nullptr;
  m_ignoreCanSee = get("ignore_can_see") != nullptr;
  m_findSafest = get("find_safest_point") != nullptr;
  m_doNotSpawn = get("do_not_spawn") != nullptr;
  m_valid = true;
  return true;
}

size_t CAreaSpawnCritter::GetPointIndex(CGameArea* area, ISpawnSetWorld& world) {
  const size_t n = m_points.size();
  if (n == 0) return 0;
  switch (m_mode) {
    case PointMode::Random:
      return Pick(n);
    case PointMode::Indexed: {
      int32_t* v = m_hasIndexVar ? world.FindVariable(area, m_indexVar.m_scope, m_indexVar.m_name) : nullptr;
      if (v == nullptr) return 0;
      // The value is taken before the increment, so this call uses the old index and the next call
      // the new one. With three points, 4 gives index 1 and -1 gives 2. The unsigned addition
      // wraps at the top of the range instead of overflowing.
      const int64_t value = *v;
      if (m_incIndex) *v = int32_t(uint32_t(*v) + 1u);
      // A negative index takes the non-negative remainder.
      return size_t(((value % int64_t(n)) + int64_t(n)) % int64_t(n));
    }
    default:
      // Steps before it answers: with three points a counter of 0 yields 1, then 2, then 0.
      m_counter = m_counter + 1 > int32_t(n) - 1 ? 0 : m_counter + 1;
      return size_t(m_counter);
  }
}

int32_t CAreaSpawnCritter::ChoosePoint(CGameArea* area, ISpawnSetWorld& world) {
  if (m_mode == PointMode::FromVariable) {
    CPoint p;
    m_pointVar.GetPoint(area, world, p);
    m_chosen.x = p.x;
    m_chosen.y = p.y;
    // The mask keeps the facing within 0 to 15. Neither sight nor screen is tested in this mode,
    // and a missing point variable gives (0, 0).
    m_chosen.facing = m_hasFacingVar ? (m_facingVar.GetValue(area, world) & 15) : 0;
    return 1;
  }
  if (m_points.empty()) {
    m_chosen.x = m_chosen.y = 0;
    return 1;
  }
  const size_t n = m_points.size();
  // Asked once per choice, because it may advance the counter or the index variable. The searches
  // below walk on from s and wrap around without advancing either again.
  const size_t s = GetPointIndex(area, world);
  auto seen = [&](const SpawnSetPoint& p) { return world.IsPointSeen(area, CPoint{p.x, p.y}); };
  auto onScreen = [&](const SpawnSetPoint& p) { return world.IsPointOnScreen(area, CPoint{p.x, p.y}); };
  // The strict pass wants a point neither seen nor on screen. If there is none, the looser rules
  // below still apply.
  if (m_findSafest) {
    for (size_t k = 0; k < n; ++k) {
      const SpawnSetPoint& p = m_points[(s + k) % n];
      if (!seen(p) && !onScreen(p)) {
        m_chosen = p;
        return 1;
      }
    }
  }
  if (m_ignoreCanSee) {
    m_chosen = m_points[s];
    return 1;
  }
  for (size_t k = 0; k < n; ++k) {
    const SpawnSetPoint& p = m_points[(s + k) % n];
    // A point is refused only when it is both seen and on screen; one of the two alone is
    // accepted. So 0 is returned only when every point fails both tests.
    if (!(seen(p) && onScreen(p))) {
      m_chosen = p;
      return 1;
    }
  }
  return 0;
}

int32_t CAreaSpawnCritter::Spawn(CGameArea* area, ISpawnSetWorld& world) {
  if (!m_valid) return 0;
  if (m_specVar.IsSet() && m_specVar.GetValue(area, world) == 0) return 0;
  int32_t wanted = m_wanted;
  if (m_hasWantedVar) {
    wanted = m_wantedVar.GetValue(area, world);
    if (wanted < 1) return 0;
  }
  int32_t present = 0;
  if (m_countMode == CountMode::InRange)
    present = world.CountInRange(area, m_countPoint, m_countRange, m_spec);
  else if (m_countMode == CountMode::WholeArea)
    present = world.CountMatching(area, m_spec);
  // A fixed wanted number of 0 or less also ends here, as long as the count is not negative.
  if (present >= wanted) return 0;
  // With 5 wanted and 2 present this is 3. A create_qty replaces the difference rather than
  // capping it, so a quantity of 10 then makes 10.
  int32_t count = wanted - present;
  if (m_hasCreateVar) {
    count = m_createVar.GetValue(area, world);
    if (count < 1) return 0;
  } else if (m_hasCreate) {
    count = m_create;
  }
  if (ChoosePoint(area, world) == 0) return -1;
  // Saved before the do_not_spawn test, so such a critter can still choose a point and publish it
  // in variables. Points chosen later in the loop are not saved.
  if (m_savePointVar.IsSet()) m_savePointVar.SetPoint(area, world, CPoint{m_chosen.x, m_chosen.y});
  if (m_hasSaveFacing) {
    if (int32_t* v = world.FindVariable(area, m_saveFacingVar.m_scope, m_saveFacingVar.m_name)) *v = m_chosen.facing;
  }
  if (m_doNotSpawn) return 0;
  // Restarts the sequence after the first point is taken, so in Sequential mode the next choice is
  // index 1 when there is more than one point.
  m_counter = 0;
  if (count <= 0) return 0;
  static const int32_t kLevels[7] = {0, 1, 2, 4, 5, 6, 7};
  for (int32_t made = 0; made < count; ++made) {
    const CPoint at{m_chosen.x, m_chosen.y};
    // Drawn anew for each creature, so one spawn can mix files; a single file uses up no random
    // number.
    const std::string& file = m_creFiles.size() == 1 ? m_creFiles[0] : m_creFiles[Pick(m_creFiles.size())];
    ISpawnSetCreature* c = world.CreateCreature(area, file, m_schedule, at, m_chosen.facing);
    // The first failure ends the spawn and answers how many were made before it.
    if (c == nullptr) return made;
    // Edited as a copy and handed back through SetObjectSpecs; an ai value of 0 leaves the
    // creature's own field as it is.
    CScriptObjectSpec spec = c->GetObjectSpec();
    uint8_t* fields[7] = {&spec.m_EnemyAlly, &spec.m_General,   &spec.m_Race,     &spec.m_Class,
                          &spec.m_Gender,    &spec.m_Specifics, &spec.m_Alignment};
    for (size_t i = 0; i < 7; ++i)
      if (m_ai[i] != 0) *fields[i] = m_ai[i];
    if (!m_scriptName.empty()) {
      spec.m_name = CString(m_scriptName.c_str());
      // The specifier gets the full name, while the script name is cut to 31 characters.
      c->SetScriptName(m_scriptName.substr(0, 31));
    }
    c->SetObjectSpecs(spec);
    for (size_t i = 0; i < 7; ++i)
      if (!m_scripts[i].empty()) c->SetScript(kLevels[i], m_scripts[i]);
    if (!m_dialogs.empty()) c->SetDialog(m_dialogs.size() == 1 ? m_dialogs[0] : m_dialogs[Pick(m_dialogs.size())]);
    c->AddToArea(area, at);
    // Every creature of this spawn writes the same variable, so it ends up holding the ID of the
    // last one.
    if (!m_scriptName.empty()) world.SetAreaVariable(area, m_scriptName, c->GetId());
    c->JumpToPoint(at);
    // The result is ignored on purpose of the loop's own state: when no point qualifies, m_chosen
    // is unchanged and the next creature uses the same place. It also runs after the last
    // creature, so an index variable advances once more.
    if (!m_holdPoint) ChoosePoint(area, world);
  }
  return count;
}

// ---------------------------------------------------------------- event

CAreaSpawnEvent::CAreaSpawnEvent(CIniFile& ini, const std::string& section) : m_section(section) {
  CIniSection* s = ini.FindSection(CString(section.c_str()));
  if (s == nullptr) return;
  for (const std::string& name : spawnini::List(Value(Key(ini, s, "critters")))) {
    CIniSection* cs = FilledSection(ini, name);
    if (cs == nullptr) continue;
    auto critter = std::make_unique<CAreaSpawnCritter>(ini, cs);
    if (critter->m_valid) m_critters.push_back(std::move(critter));
  }
  // Compared unsigned: below 15 is 15, a negative value is very long.
  if (const CIniEntry* e = Key(ini, s, "interval")) m_interval = std::max<uint32_t>(uint32_t(Atoi(Value(e))), 15);
  if (const CIniEntry* e = Key(ini, s, "control_var")) {
    CAreaSpawnVarRef r;
    // A control text without a scope, or with a name shorter than two characters, is ignored, and
    // the event then runs without a control variable.
    if (CAreaSpawnVarRef::ParseScoped(Value(e), r) && r.m_name.size() >= 2) {
      m_hasControl = true;
      m_control = r;
    }
  }
  if (const CIniEntry* e = Key(ini, s, "spawn_time_of_day")) {
    m_hasHours = true;
    m_hours = spawnini::HourMask(Value(e));
  }
}

int32_t CAreaSpawnEvent::Run(CGameArea* area, bool force, ISpawnSetWorld& world) {
  if (m_critters.empty()) return 0;
  const uint32_t now = world.GetGameTime();
  // The control variable and the hours bind forced runs too; force skips only the interval.
  if (m_hasControl && m_control.GetValue(area, world) == 0) return 0;
  if (m_hasHours && !spawnini::HourTest(m_hours, now)) return 0;
  // The first timed spawn comes one interval after the event first qualified.
  if (!m_started) {
    // Reached only once control and hours have passed. With interval 15 and a first qualifying
    // call at time 100, a call at 114 does nothing and one at 115 spawns.
    m_started = true;
    m_lastRun = now;
    if (!force) return 0;
  }
  // The unsigned difference stays right when the game time wraps past its maximum.
  if (!force && now - m_lastRun < m_interval) return 0;
  m_lastRun = now;
  int32_t sum = 0;
  // Each critter runs whatever the earlier ones answered. A -1 for no point enters the sum, so 3
  // and -1 give 2.
  for (auto& c : m_critters) sum += c->Spawn(area, world);
  return sum;
}

// ---------------------------------------------------------------- set

CAreaSpawnSet::CAreaSpawnSet(CIniFile& ini, ISpawnSetWorld* world) : m_world(world) {
  CIniSection* main = FilledSection(ini, "spawn_main");
  if (main == nullptr) return;
  const std::string events = Value(Key(ini, main, "events"));
  const std::string enter = spawnini::Trim(Value(Key(ini, main, "enter")));
  const std::string exit = spawnini::Trim(Value(Key(ini, main, "exit")));
  for (const std::string& name : spawnini::List(events, false)) {
    // A timed event is kept only if at least one critter survived loading. The exit and enter
    // events below are kept without that test, and Run answers 0 for them when they have no
    // critters.
    if (ini.FindSection(CString(name.c_str())) == nullptr) continue;
    auto ev = std::make_unique<CAreaSpawnEvent>(ini, name);
    if (!ev->m_critters.empty()) m_events.push_back(std::move(ev));
  }
  if (!exit.empty() && FilledSection(ini, exit) != nullptr) m_exit = std::make_unique<CAreaSpawnEvent>(ini, exit);
  if (!enter.empty() && FilledSection(ini, enter) != nullptr) m_enter = std::make_unique<CAreaSpawnEvent>(ini, enter);
}

// Resolved on each call, so a set built without a world follows later changes of the global one.
ISpawnSetWorld& CAreaSpawnSet::World() const { return m_world != nullptr ? *m_world : GetSpawnSetWorld(); }

int32_t CAreaSpawnSet::RunTimedEvents(CGameArea* area) {
  // Counted before the client test, so the count rises on clients too, where no event runs.
  ++m_nTimedRuns;
  ISpawnSetWorld& w = World();
  if (w.IsSessionClient()) return 0;
  int32_t sum = 0;
  for (auto& ev : m_events) sum += ev->Run(area, false, w);
  return sum;
}

int32_t CAreaSpawnSet::RunEnterEvent(CGameArea* area) {
  ISpawnSetWorld& w = World();
  // Forced, so entering spawns at once without waiting for the interval; the run also restarts the
  // event's clock.
  return (m_enter && !w.IsSessionClient()) ? m_enter->Run(area, true, w) : 0;
}

int32_t CAreaSpawnSet::RunExitEvent(CGameArea* area) {
  ISpawnSetWorld& w = World();
  return (m_exit && !w.IsSessionClient()) ? m_exit->Run(area, true, w) : 0;
}
