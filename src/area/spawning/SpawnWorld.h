// ISpawnWorld: what a spawn point asks of the clock, rules, party, maps and creature factory; a recording null form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CGameArea;

// One creature a spawn point made. The creature subsystem's sprite
// implements it once creature construction and placement land.
class ISpawnedCreature {
 public:
  virtual ~ISpawnedCreature() = default;
  // Statistic 44: the experience value counted against the power limit.
  virtual int32_t GetExperienceValue() const = 0;
  // Marked dead in its file (state 0x800) and its animation can lie down.
  virtual bool IsDeadAndCanLie() const = 0;
  // The draw-list kind its animation gives.
  virtual uint8_t GetListKind() const = 0;
  // Direction 0..15 toward a point.
  virtual int32_t GetDirectionTo(const CPoint& target) const = 0;
  virtual void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) = 0;
  virtual void SetFacing(int32_t direction) = 0;
  // Deletes a creature that never appeared; the handle is dead afterwards.
  virtual void Delete() = 0;
};

// What every creature of a spawn is given when it is made.
struct SpawnCreatureParams {
  bool madeBySpawnPoint = true;
  uint32_t expiry = 0;
  uint16_t paramA = 0;
  uint16_t paramB = 0;
  uint32_t schedule = 0x7FFFFFFF;
  CPoint pos{0, 0};
  int32_t facing = 0;
  int32_t facingMode = 1;
};

// A party member as the spawn check reads it.
struct SpawnPartyMember {
  int32_t levelSum = 0;  // the sum of its classes' levels
  bool inArea = false;   // stands in the spawn point's area
  CPoint pos{0, 0};
};

// The services of the clock, rules, party, vision and search maps, the
// selection group's formation points and the creature factory. The game
// object's real services implement it; the null form answers "time stands
// still, nothing seen, nobody there, nothing can be made" and records the
// calls a test looks for.
class ISpawnWorld {
 public:
  virtual ~ISpawnWorld() = default;
  virtual uint32_t GetGameTime() const = 0;
  virtual bool IsTimeRunning() const = 0;
  virtual bool IsNight() const = 0;
  // The game's difficulty adjustment in percent (the session's in a session).
  virtual int32_t GetDifficultyPercent() const = 0;
  virtual bool IsControlledHere(int32_t objectId) const = 0;
  // True when the vision cell holding that point is seen by an observer.
  virtual bool IsPointSeen(CGameArea* area, const CPoint& p) const = 0;
  virtual std::vector<SpawnPartyMember> GetParty(CGameArea* area) const = 0;
  // Positions of the game's second list of non-party creatures that stand
  // in that area, in list order.
  virtual std::vector<CPoint> GetListedOthers(CGameArea* area) const = 0;
  // True when creatures made by spawn points live in the area.
  virtual bool HasLivingSpawnedCreatures(CGameArea* area) const = 0;
  // The "SpawnGrp" table: the integer of a column's "Difficulty" row (0 for
  // a missing column) and a member cell of rows 1, 2, ... ("*" for a row
  // or column the table lacks).
  virtual int32_t GetGroupDifficulty(const std::string& group) const = 0;
  virtual std::string GetGroupMember(const std::string& group, int32_t row) const = 0;
  // A new creature from its resource, or null when it cannot be made.
  virtual ISpawnedCreature* CreateCreature(const std::string& resref, const SpawnCreatureParams& params) = 0;
  // Seven formation offsets (in thousandths of a search-map cell).
  virtual std::vector<CPoint> ComputeFormationPoints(int32_t formation, int32_t angle, bool atLeastSeven) = 0;
  // The nearest open search-map cell for the creature's personal space.
  virtual CPoint FindNearestOpenPoint(CGameArea* area, const CPoint& cell, const uint8_t* terrainTable,
                                      ISpawnedCreature* creature) = 0;
  // The area variable naming the spawn point by its object ID.
  virtual void SetAreaVariable(CGameArea* area, const std::string& name, int32_t value) = 0;
};

// The null form; every call of interest lands in a public field.
class CRecordingSpawnWorld : public ISpawnWorld {
 public:
  uint32_t GetGameTime() const override { return gameTime; }
  bool IsTimeRunning() const override { return timeRunning; }
  bool IsNight() const override { return night; }
  int32_t GetDifficultyPercent() const override { return difficulty; }
  bool IsControlledHere(int32_t) const override { return true; }
  bool IsPointSeen(CGameArea*, const CPoint&) const override { return false; }
  std::vector<SpawnPartyMember> GetParty(CGameArea*) const override { return {}; }
  std::vector<CPoint> GetListedOthers(CGameArea*) const override { return {}; }
  bool HasLivingSpawnedCreatures(CGameArea*) const override { return false; }
  int32_t GetGroupDifficulty(const std::string&) const override { return 0; }
  std::string GetGroupMember(const std::string&, int32_t) const override { return "*"; }
  ISpawnedCreature* CreateCreature(const std::string& resref, const SpawnCreatureParams&) override {
    createRequests.push_back(resref);
    return nullptr;
  }
  std::vector<CPoint> ComputeFormationPoints(int32_t, int32_t, bool) override {
    return std::vector<CPoint>(7, CPoint{0, 0});
  }
  CPoint FindNearestOpenPoint(CGameArea*, const CPoint& cell, const uint8_t*, ISpawnedCreature*) override {
    return cell;
  }
  void SetAreaVariable(CGameArea*, const std::string& name, int32_t value) override {
    variables.emplace_back(name, value);
  }

  uint32_t gameTime = 0;
  bool timeRunning = false;
  bool night = false;
  int32_t difficulty = 0;
  std::vector<std::string> createRequests;
  std::vector<std::pair<std::string, int32_t>> variables;
};

// The world the spawn points of the running game ask; a recording null
// world until the game object installs its services.
ISpawnWorld& GetSpawnWorld();
void SetSpawnWorld(ISpawnWorld* world);  // null restores the null world

// The "SpawnGrp" rule table as the spawn check reads it: a column per group,
// the row "Difficulty" and the member rows "1", "2", ... (a missing cell
// reads as the table's default "*"). The game's world answers its group
// questions through one of these over the rules' table.
class C2DATable;
class CSpawnGroupTable {
 public:
  explicit CSpawnGroupTable(const C2DATable& table) : m_table(table) {}
  int32_t GetDifficulty(const std::string& group) const;
  // "*" past the last member or for a group the table lacks.
  std::string GetMember(const std::string& group, int32_t row) const;

 private:
  const C2DATable& m_table;
};
