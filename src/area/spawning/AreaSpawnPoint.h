// CAreaSpawnPoint: an area object that makes creatures near the party while it is unseen, and its 200-byte record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "area/AreaObject.h"

class ISpawnWorld;
class ISpawnedCreature;

// The spawn-point record of the area file, field by field. Every byte the
// fields do not name (the reserved tail) is kept as read.
struct SpawnPointRecord {
  static constexpr size_t kSize = 200;
  static constexpr size_t kMaxEntries = 10;
  // Field offsets in the record.
  static constexpr size_t kName = 0, kX = 32, kY = 34, kEntries = 36, kEntryCount = 116, kPowerFactor = 118,
                          kPeriod = 120, kFlags = 122, kLifetime = 124, kParamA = 128, kParamB = 130,
                          kMaximum = 132, kEnabled = 134, kSchedule = 136, kDayProbability = 140,
                          kNightProbability = 142, kRearmDelay = 144, kCountdown = 148, kWeights = 152,
                          kReserved = 162;
  static_assert(kReserved + 38 == kSize);

  std::array<uint8_t, kSize> raw{};  // the record as read; the writer patches the run-time fields
  std::string name;
  uint16_t x = 0, y = 0;
  std::array<std::string, kMaxEntries> entries;
  uint16_t entryCount = 0;
  uint16_t powerFactor = 0;
  uint16_t period = 0;
  uint16_t flags = 0;
  uint32_t lifetime = 0;
  uint16_t paramA = 0, paramB = 0;
  uint16_t maximum = 0;
  uint16_t enabled = 0;
  uint32_t schedule = 0;
  uint16_t dayProbability = 0, nightProbability = 0;
  uint32_t rearmDelay = 0;
  int32_t countdown = 0;
  std::array<uint8_t, kMaxEntries> weights{};

  // False (and the record untouched) when fewer than kSize bytes are given.
  bool Read(std::span<const uint8_t> bytes);
  // The record with the run-time fields (period, flags, enabled, countdown)
  // as they are now; everything else byte for byte as read.
  std::array<uint8_t, kSize> Write() const;
  // The entry count as used: larger values count as 10.
  size_t CountedEntries() const { return entryCount > kMaxEntries ? kMaxEntries : entryCount; }
};

// A spawn point (type 0x20). While the party is near and does not see it,
// it makes creatures from its entries at its position, at most once per
// period, with a chance by time of day, as many as the party's levels and
// the difficulty allow; then it rests until its creatures are gone or the
// re-arm countdown ends. It has no script and draws nothing. The world it
// asks is the process's spawn world unless a test hands it another.
class CAreaSpawnPoint : public CAreaObject {
 public:
  static constexpr uint16_t kFlagRearmByCountdownOnly = 0x0001;
  static constexpr uint16_t kFlagOnce = 0x0002;
  static constexpr uint16_t kFlagSpawned = 0x0004;
  static constexpr uint16_t kFlagScaleByDifficulty = 0x0008;
  static constexpr uint16_t kFlagUseRearmDelay = 0x0010;
  static constexpr uint16_t kFlagWeighted = 0x0020;
  static constexpr uint16_t kFlagChooseEach = 0x0040;
  static constexpr uint16_t kFlagGroupMembersCount = 0x0080;
  static constexpr uint16_t kFlagScaleRearm = 0x0100;
  static constexpr uint16_t kFlagScaleProbability = 0x0200;
  static constexpr int32_t kDefaultRearmTicks = 72000;
  static constexpr uint16_t kPeriodGrowthCap = 4369;
  // Distance of "near": dx^2 + 16 dy^2 / 9 below this (800 pixels).
  static constexpr int64_t kNearDistanceSquared = 640000;

  CAreaSpawnPoint() : CAreaObject(kTypeSpawnPoint) {}
  // The object from its record; day or night probability 0 counts as 100.
  explicit CAreaSpawnPoint(const SpawnPointRecord& record, ISpawnWorld* world = nullptr);
  // Builds one from record bytes: null when the bytes are short.
  static std::unique_ptr<CAreaSpawnPoint> FromBytes(std::span<const uint8_t> bytes, ISpawnWorld* world = nullptr);
  // Registers the object, names it, stores the area variable of its name
  // holding its ID and places it at its position in list kind 1. False
  // (and nothing kept) when it cannot be registered; the caller then
  // deletes it.
  bool AttachToArea(CGameArea* area);

  // The 200-byte record with its run-time fields, for the area's writer.
  std::array<uint8_t, SpawnPointRecord::kSize> WriteAreaRecord() const { return m_record.Write(); }
  // The same record for the area's writer.
  bool WriteAreaRecord(CAreaRecordBlocks& out) override;
  const SpawnPointRecord& GetRecord() const { return m_record; }
  SpawnPointRecord& GetRecord() { return m_record; }

  // The countdown drops by the ticks; at 0 or below it stops and the point
  // re-arms. The spawn point always stays.
  bool AdvanceTime(uint32_t ticks) override;
  // A spawn point stays in a saved area: it never holds a save back.
  bool CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) override;
  // The spawn check of a frame; always false, so the area never runs
  // Update on a spawn point.
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override;
  // The check itself (the const entry above runs it on this object).
  void RunSpawnCheck(bool timeRunning, uint32_t frameCounter);
  // Spawns now toward the target; a level sum of 0 is taken over the party.
  // Answers the number of creatures counted as spawned.
  int32_t SpawnCreatures(const CPoint& target, int32_t partyLevelSum);
  // A spawn now at the point, for the party as it stands (the script
  // action's): the creatures placed.
  int32_t SpawnAt(const CPoint& target) { return SpawnCreatures(target, PartyLevelSum()); }
  void RemoveFromArea() override;

  // Derived values (difficulty percentage from the world).
  int32_t GetPowerLimit(int32_t levelSum) const;
  int32_t GetMaximumCount() const;
  uint32_t GetRearmDelaySeconds() const;
  int32_t GetProbability(bool night) const;
  // Hour of day ((time + 2250) mod day) div hour and its schedule bit.
  static uint32_t HourOfTime(uint32_t gameTime);
  bool IsScheduledAt(uint32_t gameTime) const;
  // The phase test: a period of 0 acts as 1.
  bool IsPhaseTick(uint32_t gameTime) const;
  // The weight sum of the counted entries.
  int32_t GetWeightSum() const { return m_weightSum; }
  // 16 bytes: 255 for terrain 0, 8, 10, 12, 13, 14, 5 for the rest.
  static const uint8_t* PlacementTerrainTable();

 private:
  ISpawnWorld& World() const;
  bool IsOwnCellSeen() const;
  int32_t PartyLevelSum() const;
  size_t ChooseEntry() const;
  // Places a made creature; false when its cell is seen (and the test asked).
  bool PlaceCreature(ISpawnedCreature* creature, const CPoint& target, int32_t spawned, bool testSeen,
                     std::vector<CPoint>& formation);
  ISpawnedCreature* MakeCreature(const std::string& resref);

  SpawnPointRecord m_record;
  uint16_t m_dayProbability = 100;
  uint16_t m_nightProbability = 100;
  int32_t m_weightSum = 0;
  ISpawnWorld* m_world = nullptr;

 public:
  // Game time left until the trackers stop seeing the point (a search
  // sets it; the map marks read it).
  int32_t m_nTrackingTimer = 0;
};
