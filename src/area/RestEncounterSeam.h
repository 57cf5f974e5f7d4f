// What a rest encounter asks of the creature factory, the spawn-group table, the formations and the search map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "area/spawning/SpawnWorld.h"
#include "framework/core/CResRef.h"
#include "framework/core/Geometry.h"

class CGameArea;

// One creature an encounter made: the spawned creature's questions plus
// its removal time.
class IRestEncounterCreature : public ISpawnedCreature {
 public:
  virtual void SetRemovalTime(uint32_t time) = 0;
  virtual const uint8_t* GetTerrainTable() const = 0;
};

// The encounter's neighbours. The game's own form builds creatures from
// their creature resources, reads the rules' "SpawnGrp" table, asks the
// game's selection group for formation points and the area's search map
// for open cells; a test installs its own.
class IRestEncounterWorld {
 public:
  virtual ~IRestEncounterWorld() = default;
  // Null only when no memory could be had for the creature.
  virtual IRestEncounterCreature* CreateCreature(const CResRef& name, const SpawnCreatureParams& params) = 0;
  // The "Difficulty" row of the group's column as a number (0 when missing).
  virtual int32_t GetGroupDifficulty(const std::string& group) const = 0;
  // The member of row k ("*" past the end); rows counts the table's rows.
  virtual std::string GetGroupMember(const std::string& group, int32_t row) const = 0;
  virtual int32_t GetGroupRowCount() const = 0;
  // At least seven offsets, cells × 1000.
  virtual std::vector<CPoint> ComputeFormationPoints(int32_t formation, int32_t angle) = 0;
  virtual CPoint FindNearestOpenPoint(CGameArea* area, const CPoint& cell, IRestEncounterCreature* creature) = 0;
};

namespace vortan {
// The world the encounters of every area ask; null puts the game's back.
IRestEncounterWorld& GetRestEncounterWorld();
void SetRestEncounterWorld(IRestEncounterWorld* world);
}  // namespace vortan
