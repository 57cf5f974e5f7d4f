// Fuzzes the spawn point built from a record: the read, the write-back, and a spawn and frame checks over a world that makes every creature.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "area/spawning/AreaSpawnPoint.h"
#include "area/spawning/SpawnWorld.h"
#include "framework/core/Random.h"

namespace {

struct Creature : ISpawnedCreature {
  int32_t xp = 0;
  int32_t GetExperienceValue() const override { return xp; }
  bool IsDeadAndCanLie() const override { return xp & 1; }
  uint8_t GetListKind() const override { return 1; }
  int32_t GetDirectionTo(const CPoint& t) const override { return (t.x ^ t.y) & 15; }
  void AddToArea(CGameArea*, const CPoint&, int32_t, uint8_t) override {}
  void SetFacing(int32_t) override {}
  void Delete() override {}
};

// Everything near and unseen; groups and experience from the input's tail.
struct World : CRecordingSpawnWorld {
  std::vector<uint8_t> tail;
  std::vector<std::unique_ptr<Creature>> made;
  // Wraps the index round the tail, so a short tail still answers every lookup; with no tail each
  // answer is 0.
  uint8_t At(size_t i) const { return tail.empty() ? 0 : tail[i % tail.size()]; }
  std::vector<SpawnPartyMember> GetParty(CGameArea*) const override {
    return {{int32_t(At(0)) - 8, true, CPoint{int32_t(At(1)) * 8, int32_t(At(2)) * 8}}};
  }
  int32_t GetGroupDifficulty(const std::string& g) const override { return int32_t(int8_t(At(g.size() + 3))); }
  // Rows below At(4) % 12 give "M" and the rest "*": a byte of 14 yields members in rows 0 and 1,
  // and a byte of 0 makes even row 0 "*".
  std::string GetGroupMember(const std::string&, int32_t row) const override {
    return row < int32_t(At(4) % 12) ? "M" : "*";
  }
  // The left side is 0 to 31, so a byte of 32 or more leaves every point unseen.
  bool IsPointSeen(CGameArea*, const CPoint& p) const override { return ((p.x + p.y) & 0x1F) == At(5); }
  ISpawnedCreature* CreateCreature(const std::string&, const SpawnCreatureParams&) override {
    // A byte whose low four bits are 0 refuses the creature, so an empty tail refuses them all;
    // the cap stops the list at 4001 creatures.
    if (made.size() > 4000 || (At(made.size() + 6) & 0x0F) == 0) return nullptr;
    made.push_back(std::make_unique<Creature>());
    // The list has already grown here: the first creature was let through by index 6 and takes its
    // experience from index 8.
    made.back()->xp = int32_t(int8_t(At(made.size() + 7)));
    return made.back().get();
  }
  std::vector<CPoint> ComputeFormationPoints(int32_t, int32_t, bool) override {
    return std::vector<CPoint>(size_t(At(8) % 9), CPoint{int32_t(At(9)) * 100 - 12800, int32_t(At(10)) * 100});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World world;
  if (size > SpawnPointRecord::kSize) world.tail.assign(data + SpawnPointRecord::kSize, data + size);
  vortan::SeedRand15(uint32_t(size));
  auto sp = CAreaSpawnPoint::FromBytes(std::span(data, size), &world);
  if (!sp) return 0;
  auto out = sp->WriteAreaRecord();
  // Compared before the fields below are overwritten, so the bytes show only what was read from
  // the record.
  if (!std::equal(out.begin(), out.end(), data)) __builtin_trap();
  world.difficulty = int32_t(world.At(11)) * 4 - 500;
  world.timeRunning = true;
  // Index 12 fills the top eight bits, so a byte of 255 starts the clock close to the 32-bit wrap.
  world.gameTime = uint32_t(world.At(12)) << 24 | uint32_t(world.At(13));
  sp->m_id = world.At(14);
  sp->m_updateMask = 0;
  sp->SpawnCreatures(CPoint{10, 10}, int32_t(world.At(15)));
  for (int i = 0; i < 3; ++i) {
    sp->RunSpawnCheck(true, uint32_t(i));
    sp->AdvanceTime(world.At(16 + size_t(i)) * 1000u);
  }
  return 0;
}
