// The spawn point: its record, the per-frame spawn check, the spawn itself and re-arming.
#include "area/spawning/AreaSpawnPoint.h"

#include <algorithm>
#include <cstdlib>

#include "area/spawning/SpawnWorld.h"
#include "framework/core/ByteReader.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Reads a fixed-size spawn point record, decides when creatures should appear, and makes and
// places them through the ISpawnWorld interface. CanUpdateThisFrame runs RunSpawnCheck, whose
// countdown, schedule, sight, chance and nearness tests lead to SpawnCreatures. The record's
// spawned flag and countdown join the two: a spawn sets both, and clearing the flag re-arms the
// point. Write puts the changed state back into the bytes the record was read from.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// A zero-padded name field as text (up to its first zero byte).
std::string FieldText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

// ((rand() AND 0x7FFF) * n) >> 15: a draw 0..n-1 (n up to 2^16 or so).
int32_t Scaled(int64_t n) { return int32_t((int64_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }

bool BeginsWithRD(const std::string& s) {
  return s.size() >= 2 && (s[0] == 'R' || s[0] == 'r') && (s[1] == 'D' || s[1] == 'd');
}

// Used while no world is set, so GetSpawnWorld can return a reference even then.
CRecordingSpawnWorld g_nullWorld;
ISpawnWorld* g_world = nullptr;

}  // namespace

ISpawnWorld& GetSpawnWorld() { return g_world != nullptr ? *g_world : g_nullWorld; }
// The pointer is kept but not owned, so the world must outlive its use here; null goes back to the
// fallback.
void SetSpawnWorld(ISpawnWorld* world) { g_world = world; }

// Short input returns false before any member changes. The raw bytes are kept whole so that Write
// can give back the parts no field holds.
bool SpawnPointRecord::Read(std::span<const uint8_t> bytes) {
  vortan::ByteReader r(bytes);
  std::array<uint8_t, kSize> buf{};
  if (!r.bytes(buf.data(), kSize)) return false;
  raw = buf;
  const uint8_t* p = raw.data();
  name = FieldText(p + kName, 32);
  x = Get16(p + kX);
  y = Get16(p + kY);
  // An 8-character name fills its field with no zero byte, so the length limit has to end it.
  for (size_t i = 0; i < kMaxEntries; ++i) entries[i] = FieldText(p + kEntries + 8 * i, 8);
  entryCount = Get16(p + kEntryCount);
  powerFactor = Get16(p + kPowerFactor);
  period = Get16(p + kPeriod);
  flags = Get16(p + kFlags);
  lifetime = Get32(p + kLifetime);
  paramA = Get16(p + kParamA);
  paramB = Get16(p + kParamB);
  maximum = Get16(p + kMaximum);
  enabled = Get16(p + kEnabled);
  schedule = Get32(p + kSchedule);
  dayProbability = Get16(p + kDayProbability);
  nightProbability = Get16(p + kNightProbability);
  rearmDelay = Get32(p + kRearmDelay);
  countdown = int32_t(Get32(p + kCountdown));
  for (size_t i = 0; i < kMaxEntries; ++i) weights[i] = p[kWeights + i];
  return true;
}

// Starts from the bytes as read and replaces four fields; a change to any other member does not
// reach the output.
std::array<uint8_t, SpawnPointRecord::kSize> SpawnPointRecord::Write() const {
  std::array<uint8_t, kSize> out = raw;
  Put16(out.data() + kPeriod, period);
  Put16(out.data() + kFlags, flags);
  Put16(out.data() + kEnabled, enabled);
  Put32(out.data() + kCountdown, uint32_t(countdown));
  return out;
}

CAreaSpawnPoint::CAreaSpawnPoint(const SpawnPointRecord& record, ISpawnWorld* world)
    : CAreaObject(kTypeSpawnPoint), m_record(record), m_world(world) {
  // The file's 0 means "always"; the record keeps the 0 it was read with.
  m_dayProbability = record.dayProbability == 0 ? 100 : record.dayProbability;
  m_nightProbability = record.nightProbability == 0 ? 100 : record.nightProbability;
  // The sum covers the same entries ChooseEntry walks, so a draw below it falls within one of
  // them.
  for (size_t i = 0; i < m_record.CountedEntries(); ++i) m_weightSum += m_record.weights[i];
  m_pos = CPoint{m_record.x, m_record.y};
}

std::unique_ptr<CAreaSpawnPoint> CAreaSpawnPoint::FromBytes(std::span<const uint8_t> bytes, ISpawnWorld* world) {
  SpawnPointRecord rec;
  if (!rec.Read(bytes)) return nullptr;
  return std::make_unique<CAreaSpawnPoint>(rec, world);
}

bool CAreaSpawnPoint::AttachToArea(CGameArea* area) {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  // An id still at -1 means registration failed, and the point is then neither announced nor put
  // in the area.
  if (id == -1) return false;
  m_objectSpec.m_name = CString(m_record.name.c_str());
  World().SetAreaVariable(area, m_record.name, m_id);
  CAreaObject::AddToArea(area, CPoint{m_record.x, m_record.y}, 0, 1);
  return true;
}

// Looked up at each call, so a point without its own world follows a later SetSpawnWorld.
ISpawnWorld& CAreaSpawnPoint::World() const { return m_world != nullptr ? *m_world : GetSpawnWorld(); }

const uint8_t* CAreaSpawnPoint::PlacementTerrainTable() {
  static const uint8_t table[16] = {255, 5, 5, 5, 5, 5, 5, 5, 255, 5, 255, 5, 255, 255, 255, 5};
  return table;
}

// powerFactor is a percentage of the level sum. Factor 150 with level sum 20 gives 3000; a
// difficulty of 50 percent adds 1500, and 4500 / 100 makes the limit 45.
int32_t CAreaSpawnPoint::GetPowerLimit(int32_t levelSum) const {
  int64_t p = int64_t(m_record.powerFactor) * levelSum;
  if (m_record.flags & kFlagScaleByDifficulty) p += (World().GetDifficultyPercent() * p) / 100;
  return int32_t(p / 100);
}

int32_t CAreaSpawnPoint::GetMaximumCount() const {
  int32_t m = m_record.maximum;
  // With scaling on, the result is at least 1 even at -100 percent; without it, a maximum of 0
  // stays 0 and no creature is made.
  if (m_record.flags & kFlagScaleByDifficulty) m = std::max(m + (World().GetDifficultyPercent() * m) / 100, 1);
  return m;
}

uint32_t CAreaSpawnPoint::GetRearmDelaySeconds() const {
  int64_t v = m_record.rearmDelay;
  // Here a higher difficulty shortens the wait, by half its percentage: 600 seconds at 50 percent
  // lose 25 percent, leaving 450.
  if (m_record.flags & kFlagScaleRearm) v = std::max<int64_t>(v - ((World().GetDifficultyPercent() / 2) * v) / 100, 1);
  return uint32_t(std::clamp<int64_t>(v, 0, UINT32_MAX));
}

int32_t CAreaSpawnPoint::GetProbability(bool night) const {
  int32_t p = night ? m_nightProbability : m_dayProbability;
  if (m_record.flags & kFlagScaleProbability) p = std::clamp(p + (World().GetDifficultyPercent() * p) / 100, 1, 100);
  return p;
}

// A day is 24 hours of 4500 ticks. Adding 2250 rounds to the nearest hour: tick 2249 is still hour
// 0 and tick 2250 is hour 1. The 64-bit sum keeps the largest times from wrapping.
uint32_t CAreaSpawnPoint::HourOfTime(uint32_t gameTime) {
  return uint32_t((uint64_t(gameTime) + 2250) % 108000) / 4500;
}

bool CAreaSpawnPoint::IsScheduledAt(uint32_t gameTime) const {
  // Bit h - 1 stands for hour h; bit 23 for hour 0.
  uint32_t bit = (HourOfTime(gameTime) + 23) % 24;
  return (m_record.schedule >> bit) & 1;
}

// True on one tick in each span of 15 * period, with the id spreading points over different ticks.
// Period 4 gives a span of 60, and id 130 matches when gameTime % 60 is 10. Period 0 counts as 1,
// which avoids dividing by zero.
bool CAreaSpawnPoint::IsPhaseTick(uint32_t gameTime) const {
  uint32_t span = 15u * std::max<uint32_t>(m_record.period, 1);
  return gameTime % span == uint32_t(m_id) % span;
}

bool CAreaSpawnPoint::CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) {
  outStrref = 0xFFFFFFFFu;
  return true;
}

// Takes off many ticks at once, where RunSpawnCheck takes one. A countdown that is or reaches zero
// clears the spawned flag without asking whether spawned creatures still live.
bool CAreaSpawnPoint::AdvanceTime(uint32_t ticks) {
  if (m_record.countdown > 0) {
    int64_t left = int64_t(m_record.countdown) - ticks;
    m_record.countdown = int32_t(std::max<int64_t>(left, 0));
    if (m_record.countdown == 0) m_record.flags &= uint16_t(~kFlagSpawned);
  } else {
    m_record.countdown = 0;
    m_record.flags &= uint16_t(~kFlagSpawned);
  }
  return true;
}

// Not a plain query: each call with time running takes a tick off the countdown and may spawn, so
// calling it twice in a frame would re-arm the point sooner.
bool CAreaSpawnPoint::CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
  // The area asks through the const turn rule; spawn points are never
  // const objects, and the check is the point's whole per-frame work.
  const_cast<CAreaSpawnPoint*>(this)->RunSpawnCheck(timeRunning, frameCounter);
  return false;
}

bool CAreaSpawnPoint::IsOwnCellSeen() const { return World().IsPointSeen(m_pArea, m_pos); }

int32_t CAreaSpawnPoint::PartyLevelSum() const {
  int32_t sum = 0;
  for (const SpawnPartyMember& m : World().GetParty(m_pArea)) sum += m.levelSum;
  return sum;
}

void CAreaSpawnPoint::RunSpawnCheck(bool timeRunning, uint32_t frameCounter) {
  ISpawnWorld& w = World();
  // Counted down ahead of the turn and control tests, so the wait does not depend on either.
  if (timeRunning && m_record.countdown > 0) {
    if (--m_record.countdown == 0) m_record.flags &= uint16_t(~kFlagSpawned);
  }
  if (!timeRunning) return;
  // The low id bits choose the frame: with a mask of 3, id 6 has its turn when frameCounter & 3 is
  // 2.
  if ((frameCounter & m_updateMask) != (uint32_t(m_id) & m_updateMask)) return;
  if (!w.IsControlledHere(m_id)) return;
  if (m_record.flags & kFlagSpawned) {
    // With the countdown-only flag the point waits the countdown out. Otherwise it re-arms as soon
    // as no spawned creature lives, even if ticks are left.
    if ((m_record.flags & kFlagRearmByCountdownOnly) || w.HasLivingSpawnedCreatures(m_pArea)) return;
    m_record.flags &= uint16_t(~kFlagSpawned);
  }
  const uint32_t now = w.GetGameTime();
  if (!IsScheduledAt(now) || IsOwnCellSeen() || m_record.enabled == 0) return;
  if (!IsPhaseTick(now)) return;
  // The draw is 0 to 99, so a probability of 100 passes every time and 1 passes only on a draw of
  // 0.
  if (Scaled(100) >= GetProbability(w.IsNight())) return;

  auto isNear = [&](const CPoint& p) {
    int64_t dx = int64_t(p.x) - m_pos.x, dy = int64_t(p.y) - m_pos.y;
    // Scaling dy squared by 16/9 makes up for cells being 16 wide but 12 high: a dy of 120 counts
    // like a dx of 160.
    return dx * dx + (16 * dy * dy) / 9 < kNearDistanceSquared;
  };
  int32_t levelSum = 0;
  bool near = false;
  CPoint target = m_pos;
  for (const SpawnPartyMember& m : w.GetParty(m_pArea)) {
    levelSum += m.levelSum;
    target = m.pos;
    if (m.inArea && isNear(m.pos)) near = true;
  }
  if (!near) {
    for (const CPoint& p : w.GetListedOthers(m_pArea)) {
      if (isNear(p)) {
        near = true;
        target = p;
        break;
      }
    }
  }
  if (!near) return;
  // Each spawn attempt makes later checks rarer: period 10 becomes 16, then 25. The added 1 lets
  // periods 0 and 1 grow too. Growth stops at the cap, and Write saves the new period.
  if (m_record.period < kPeriodGrowthCap) m_record.period = uint16_t(1 + (uint32_t(m_record.period) * 15) / 10);
  SpawnCreatures(target, levelSum);
}

// Needs at least one counted entry, which SpawnCreatures makes sure of. With weights 10, 30 and
// 60, a draw of 39 passes the running total 10 and stops at 40, giving entry 1.
size_t CAreaSpawnPoint::ChooseEntry() const {
  const size_t count = m_record.CountedEntries();
  if (m_record.flags & kFlagWeighted) {
    int32_t r = Scaled(m_weightSum);
    int32_t running = 0;
    for (size_t i = 0; i < count; ++i) {
      running += m_record.weights[i];
      if (running > r) return i;
    }
    // Reached when the counted weights are all 0: the draw is then 0 and no running total exceeds
    // it.
    return count - 1;
  }
  return size_t(Scaled(int64_t(count)));
}

ISpawnedCreature* CAreaSpawnPoint::MakeCreature(const std::string& resref) {
  ISpawnWorld& w = World();
  const uint32_t now = w.GetGameTime();
  // The longest life, in 15-tick units, whose expiry still fits in 32 bits. A kFlagOnce point uses
  // it as it is; others are cut to the record's lifetime, so time 1000 with lifetime 60 expires at
  // 1900.
  uint32_t life = (0xFFFFFFFFu - now) / 15;
  if (!(m_record.flags & kFlagOnce)) life = std::min(life, m_record.lifetime);
  SpawnCreatureParams params;
  params.expiry = now + 15 * life;
  params.paramA = m_record.paramA;
  params.paramB = m_record.paramB;
  params.pos = CPoint{m_record.x, m_record.y};
  return w.CreateCreature(resref, params);
}

// Returns false, with the creature not added to the area, when its place is seen; the caller must
// then delete it. The formation is built for the first creature and reused for the rest of the
// spawn, so they share one shape and angle.
bool CAreaSpawnPoint::PlaceCreature(ISpawnedCreature* creature, const CPoint& target, int32_t spawned,
                                    bool testSeen, std::vector<CPoint>& formation) {
  ISpawnWorld& w = World();
  if (formation.empty()) {
    int32_t kind = 1 + Scaled(9);
    // Turns a direction in sixteenths of a circle into degrees: direction 4 becomes 90.
    int32_t angle = ((creature->GetDirectionTo(target) * 360) / 16) % 360;
    formation = w.ComputeFormationPoints(kind, angle, true);
    if (formation.empty()) formation.push_back(CPoint{0, 0});
  }
  // Slots repeat after seven, so spawned 8 uses slot 1; the second modulo covers a shorter list.
  const CPoint& off = formation[size_t(spawned % 7) % formation.size()];
  CPoint cell{m_record.x / 16 + off.x / 1000, m_record.y / 12 + off.y / 1000};
  cell = w.FindNearestOpenPoint(m_pArea, cell, PlacementTerrainTable(), creature);
  // Back from cell to pixel, at the cell's centre: cell (10, 5) becomes (168, 66).
  CPoint at{16 * cell.x + 8, 12 * cell.y + 6};
  if (testSeen && w.IsPointSeen(m_pArea, at)) {
    vortan::LogInfo("Spawn point %s: a creature's place (%d, %d) is seen", m_record.name.c_str(), int(at.x), int(at.y));
    return false;
  }
  uint8_t kind = creature->IsDeadAndCanLie() ? 1 : creature->GetListKind();
  creature->AddToArea(m_pArea, at, 0, kind);
  creature->SetFacing(creature->GetDirectionTo(target));
  return true;
}

// Repeats the enabled, schedule and sight tests so that it also holds when called without
// RunSpawnCheck. A level sum of 0 makes it add up the party itself.
int32_t CAreaSpawnPoint::SpawnCreatures(const CPoint& target, int32_t partyLevelSum) {
  ISpawnWorld& w = World();
  if (m_record.enabled == 0) return 0;
  if ((m_record.flags & kFlagSpawned) && (m_record.flags & kFlagRearmByCountdownOnly)) return 0;
  if (m_record.CountedEntries() == 0) return 0;
  if (!IsScheduledAt(w.GetGameTime()) || IsOwnCellSeen()) return 0;
  if (partyLevelSum == 0) partyLevelSum = PartyLevelSum();

  const int32_t n = GetMaximumCount();
  const int32_t limit = GetPowerLimit(partyLevelSum);
  // spawned picks the formation slot and is measured against the maximum, so failed tries count in
  // it; made counts only creatures placed.
  int32_t power = 0, spawned = 0, made = 0;
  bool chosen = false, keepChoice = false;
  size_t entry = 0;
  std::vector<CPoint> formation;
  bool stop = false;
  while (!stop && spawned < n) {
    // One choice serves the whole spawn unless kFlagChooseEach asks for a new draw. keepChoice
    // holds the fallback entry for one pass, so that it is not drawn over.
    if (!keepChoice && (!chosen || (m_record.flags & kFlagChooseEach))) {
      entry = ChooseEntry();
      chosen = true;
    }
    keepChoice = false;
    // Entry 0 as a spawn's first creature is exempt from the limit: it is
    // the fallback when the chosen entry alone is too strong.
    const bool exempt = spawned == 0 && entry == 0;
    const std::string& name = m_record.entries[entry];
    const int32_t difficulty = BeginsWithRD(name) ? w.GetGroupDifficulty(name) : 0;
    if (difficulty != 0) {
      if (!exempt && power + difficulty > limit) {
        if (spawned == 0) {
          // Falling back cannot loop: entry 0 with nothing spawned is exempt on the next pass.
          entry = 0, keepChoice = true, power = 0;
          continue;
        }
        // When members count one by one, an over-limit group still starts, and their experience
        // values stop it at the limit.
        if (!(m_record.flags & kFlagGroupMembersCount)) break;
      } else {
        power += difficulty;
      }
      int32_t attempts = 0;
      // The maximum is not tested in here, so a group once begun may run past it. Rows that yield
      // no creature are skipped.
      for (int32_t row = 1;;) {
        std::string member = w.GetGroupMember(name, row);
        if (member == "*") break;
        ISpawnedCreature* c = MakeCreature(member);
        if (c == nullptr) {
          ++row;
          continue;
        }
        // From the eighth attempt on a member is placed whether seen or not.
        const bool placed = PlaceCreature(c, target, spawned, attempts < 7, formation);
        ++attempts;
        // Advanced even if the place was seen, which moves the retry to another slot.
        ++spawned;
        if (!placed) {
          c->Delete();
          continue;  // the same row at the next formation slot
        }
        ++made;
        if (m_record.flags & kFlagGroupMembersCount) {
          power += c->GetExperienceValue();
          if (power >= limit) {
            stop = true;
            break;
          }
        }
        ++row;
      }
      // A group that yields no creature would otherwise be tried forever.
      if (power >= limit || attempts == 0) stop = true;
      continue;
    }
    ISpawnedCreature* c = MakeCreature(name);
    if (c == nullptr) {
      // A name that yields no creature still uses up a try, so the loop ends at the maximum.
      ++spawned;
      continue;
    }
    power += c->GetExperienceValue();
    // The creature must exist before its value is known, so one that is too strong is made first
    // and then deleted.
    if (!exempt && power > limit) {
      c->Delete();
      if (spawned == 0) {
        entry = 0, keepChoice = true, power = 0;
        continue;
      }
      break;
    }
    // Unlike a group member, a single creature gets no second place: a seen one ends the spawn.
    if (!PlaceCreature(c, target, spawned, true, formation)) {
      c->Delete();
      break;
    }
    ++made;
    if (power == limit) break;
    ++spawned;
  }

  // From here the spawn counts as done even if no creature was placed, and a kFlagOnce point is
  // switched off for good.
  if (m_record.flags & kFlagOnce) m_record.enabled = 0;
  m_record.flags |= kFlagSpawned;
  // 15 ticks to the second: a delay of 600 seconds gives 9000. The product is formed in 64 bits
  // and capped so that the signed countdown cannot turn negative.
  m_record.countdown = (m_record.flags & kFlagUseRearmDelay)
                           ? int32_t(std::min<uint64_t>(15ull * GetRearmDelaySeconds(), INT32_MAX))
                           : kDefaultRearmTicks;
  vortan::LogInfo("Spawn point %s: %d creatures made at (%d, %d)", m_record.name.c_str(), int(made), int(m_pos.x),
                  int(m_pos.y));
  return spawned;
}

int32_t CSpawnGroupTable::GetDifficulty(const std::string& group) const {
  const CString& cell = m_table.GetAt(CString(group.c_str()), CString("Difficulty"));
  // Text that does not begin with a number reads as 0, the value SpawnCreatures treats as a single
  // creature, not a group.
  return int32_t(std::strtol(cell.GetString(), nullptr, 10));
}

std::string CSpawnGroupTable::GetMember(const std::string& group, int32_t row) const {
  // The row number is looked up as decimal text, so row 3 is the label "3".
  return m_table.GetAt(CString(group.c_str()), CString(std::to_string(row).c_str())).GetString();
}
