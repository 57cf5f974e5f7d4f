// CAreaSpawnSet, CAreaSpawnEvent, CAreaSpawnCritter, CAreaSpawnVarRef: an area's creatures from its spawn INI, and the world they ask.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/Geometry.h"

class CGameArea;
class CIniFile;
class CIniSection;

// A creature a critter made: what the spawn sets on it.
class ISpawnSetCreature {
 public:
  virtual ~ISpawnSetCreature() = default;
  virtual int32_t GetId() const = 0;
  virtual CScriptObjectSpec GetObjectSpec() const = 0;
  // Sets the specifier and its live and starting copies.
  virtual void SetObjectSpecs(const CScriptObjectSpec& spec) = 0;
  // The 32-character script name (up to 31 characters kept).
  virtual void SetScriptName(const std::string& name) = 0;
  virtual void SetScript(int32_t level, const std::string& resref) = 0;
  virtual void SetDialog(const std::string& resref) = 0;
  // Adds it at the point, height 0, in the list kind its animation gives.
  virtual void AddToArea(CGameArea* area, const CPoint& p) = 0;
  virtual void JumpToPoint(const CPoint& p) = 0;
};

// What a spawn set asks of the session, clock, the area's script runner
// variables, its counts, vision map and viewport, and the creature factory.
// The null form answers "no session, time 0, nothing there, nothing seen,
// nothing can be made" and records the creatures asked for.
class ISpawnSetWorld {
 public:
  virtual ~ISpawnSetWorld() = default;
  // Session active and this machine is not the host: spawn events run only
  // on the host.
  virtual bool IsSessionClient() const = 0;
  virtual uint32_t GetGameTime() const = 0;
  // The area runner's variable, or null when the runner or the variable is
  // missing.
  virtual int32_t* FindVariable(CGameArea* area, const std::string& scope, const std::string& name) = 0;
  virtual int32_t CountMatching(CGameArea* area, const CScriptObjectSpec& spec) = 0;
  virtual int32_t CountInRange(CGameArea* area, const CPoint& p, int16_t range, const CScriptObjectSpec& spec) = 0;
  virtual bool IsPointSeen(CGameArea* area, const CPoint& p) const = 0;
  virtual bool IsPointOnScreen(CGameArea* area, const CPoint& p) const = 0;
  // A creature from its resource: no spawn-point mark, no expiry, the hour
  // schedule, point and facing; null when it cannot be made.
  virtual ISpawnSetCreature* CreateCreature(CGameArea* area, const std::string& resref, uint32_t schedule,
                                            const CPoint& p, int32_t facing) = 0;
  virtual void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) = 0;
};

class CRecordingSpawnSetWorld : public ISpawnSetWorld {
 public:
  bool IsSessionClient() const override { return false; }
  uint32_t GetGameTime() const override { return 0; }
  int32_t* FindVariable(CGameArea*, const std::string&, const std::string&) override { return nullptr; }
  int32_t CountMatching(CGameArea*, const CScriptObjectSpec&) override { return 0; }
  int32_t CountInRange(CGameArea*, const CPoint&, int16_t, const CScriptObjectSpec&) override { return 0; }
  bool IsPointSeen(CGameArea*, const CPoint&) const override { return false; }
  bool IsPointOnScreen(CGameArea*, const CPoint&) const override { return false; }
  ISpawnSetCreature* CreateCreature(CGameArea*, const std::string& resref, uint32_t, const CPoint&, int32_t) override {
    createRequests.push_back(resref);
    return nullptr;
  }
  void SetAreaVariable(CGameArea*, const std::string&, int32_t) override {}
  std::vector<std::string> createRequests;
};

ISpawnSetWorld& GetSpawnSetWorld();
void SetSpawnSetWorld(ISpawnSetWorld* world);  // null restores the null world

// A variable named by scope and name; an absent reference is one whose
// name is empty.
class CAreaSpawnVarRef {
 public:
  CAreaSpawnVarRef() = default;
  CAreaSpawnVarRef(std::string scope, std::string name) : m_scope(std::move(scope)), m_name(std::move(name)) {}
  // "scope::name" (the "::" at 1 or later), else GLOBAL and the whole text.
  static CAreaSpawnVarRef Parse(const std::string& value);
  // The same split; false when the text holds no "::" at 1 or later.
  static bool ParseScoped(const std::string& value, CAreaSpawnVarRef& out);
  bool IsSet() const { return !m_name.empty() || !m_scope.empty(); }
  int32_t GetValue(CGameArea* area, ISpawnSetWorld& world) const;
  // x from the high 16 bits, y from the low 16; (0, 0) when missing.
  void GetPoint(CGameArea* area, ISpawnSetWorld& world, CPoint& out) const;
  // Writes (x << 16) | (y & 0xFFFF) into an existing variable only.
  void SetPoint(CGameArea* area, ISpawnSetWorld& world, const CPoint& p) const;
  std::string m_scope;
  std::string m_name;
};

// The INI value forms.
namespace spawnini {
std::string Trim(const std::string& s);
// Cut at ',' and '.', empty items dropped; items trimmed unless asked not to.
std::vector<std::string> List(const std::string& value, bool trimItems = true);
// Bit (start - i) for every character i other than '0' and 'o'.
uint32_t HourMask(const std::string& value);
// Bit (game time mod day) div hour.
bool HourTest(uint32_t mask, uint32_t gameTime);
}  // namespace spawnini

// One spawn-point entry of a critter.
struct SpawnSetPoint {
  int32_t x = 0, y = 0, facing = 0;
  bool operator==(const SpawnSetPoint&) const = default;
};

// One critter section: which creatures, how many should stand in the area,
// where they go and what identity, scripts and dialog they get.
class CAreaSpawnCritter {
 public:
  enum class PointMode : uint8_t { Random, Sequential, Indexed, FromVariable };
  enum class CountMode : uint8_t { WholeArea, InRange, Nothing };

  CAreaSpawnCritter() = default;
  CAreaSpawnCritter(CIniFile& ini, CIniSection* section);
  virtual ~CAreaSpawnCritter() = default;
  // Reads the section; false (and the critter cleared) when it lacks a
  // required part.
  bool Read(CIniFile& ini, CIniSection* section);
  // Creatures made; 0 when a condition stops it; -1 when no point qualified.
  int32_t Spawn(CGameArea* area, ISpawnSetWorld& world);
  // 1 with a point and facing chosen (kept here), 0 when none qualified.
  int32_t ChoosePoint(CGameArea* area, ISpawnSetWorld& world);
  size_t GetPointIndex(CGameArea* area, ISpawnSetWorld& world);
  // The spawn_point entries: [x,y] or [x.y] with an optional ":facing".
  static std::vector<SpawnSetPoint> ParsePoints(const std::string& value, int32_t defaultFacing);

  std::string m_section;
  bool m_valid = false;
  CScriptObjectSpec m_spec;
  CAreaSpawnVarRef m_specVar;
  int32_t m_wanted = 1;
  CAreaSpawnVarRef m_wantedVar;
  bool m_hasWantedVar = false;
  CountMode m_countMode = CountMode::WholeArea;
  CPoint m_countPoint{0, 0};
  int16_t m_countRange = 0;
  std::vector<std::string> m_creFiles;
  bool m_hasCreate = false;
  bool m_hasCreateVar = false;
  int32_t m_create = 0;
  CAreaSpawnVarRef m_createVar;
  std::string m_scriptName;
  // EA, General, Race, Class, Gender, Specific, Alignment.
  std::array<uint8_t, 7> m_ai{};
  // Levels 0, 1, 2, 4, 5, 6, 7: override, area, specifics, class, race, general, default.
  std::array<std::string, 7> m_scripts;
  std::vector<std::string> m_dialogs;
  uint32_t m_schedule = 0x7FFFFFFF;
  bool m_hasSchedule = false;
  int32_t m_facing = 0;
  PointMode m_mode = PointMode::Random;
  std::vector<SpawnSetPoint> m_points;
  CAreaSpawnVarRef m_pointVar, m_facingVar, m_indexVar, m_savePointVar, m_saveFacingVar;
  bool m_hasFacingVar = false, m_hasIndexVar = false, m_hasSaveFacing = false;
  bool m_incIndex = false, m_holdPoint = false, m_ignoreCanSee = false, m_findSafest = false, m_doNotSpawn = false;
  int32_t m_counter = 0;
  SpawnSetPoint m_chosen;
};

// One event section: its critters, interval, control variable and hours.
class CAreaSpawnEvent {
 public:
  static constexpr uint32_t kDefaultInterval = 0x7FFFFFFF;
  CAreaSpawnEvent(CIniFile& ini, const std::string& section);
  virtual ~CAreaSpawnEvent() = default;
  int32_t Run(CGameArea* area, bool force, ISpawnSetWorld& world);

  std::string m_section;
  std::vector<std::unique_ptr<CAreaSpawnCritter>> m_critters;
  uint32_t m_interval = kDefaultInterval;
  bool m_hasControl = false;
  CAreaSpawnVarRef m_control;
  bool m_hasHours = false;
  uint32_t m_hours = 0;
  bool m_started = false;
  uint32_t m_lastRun = 0;
};

// An area's spawn events: the timed ones in list order, the enter and the
// exit event. Built empty it runs nothing. Timed runs are counted.
class CAreaSpawnSet {
 public:
  CAreaSpawnSet() = default;
  explicit CAreaSpawnSet(CIniFile& ini, ISpawnSetWorld* world = nullptr);
  virtual ~CAreaSpawnSet() = default;
  int32_t RunTimedEvents(CGameArea* area);
  int32_t RunEnterEvent(CGameArea* area);
  int32_t RunExitEvent(CGameArea* area);

  std::vector<std::unique_ptr<CAreaSpawnEvent>> m_events;
  std::unique_ptr<CAreaSpawnEvent> m_exit;
  std::unique_ptr<CAreaSpawnEvent> m_enter;
  uint32_t m_nTimedRuns = 0;

 private:
  ISpawnSetWorld& World() const;
  ISpawnSetWorld* m_world = nullptr;
};
