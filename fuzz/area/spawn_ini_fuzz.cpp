// Fuzzes the area spawn INI: parsing the set, then timed, enter and exit runs over a world that makes every creature.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "area/spawning/AreaSpawnSet.h"
#include "framework/core/CIniFile.h"
#include "framework/core/Random.h"

namespace {

struct Creature : ISpawnSetCreature {
  int32_t GetId() const override { return 7; }
  CScriptObjectSpec GetObjectSpec() const override { return CScriptObjectSpec(); }
  void SetObjectSpecs(const CScriptObjectSpec&) override {}
  void SetScriptName(const std::string&) override {}
  void SetScript(int32_t, const std::string&) override {}
  void SetDialog(const std::string&) override {}
  void AddToArea(CGameArea*, const CPoint&) override {}
  void JumpToPoint(const CPoint&) override {}
};

// Every variable exists and holds a value from the input; points are seen
// by a pattern, so every branch of the choice is reached.
struct World : CRecordingSpawnSetWorld {
  uint32_t now = 0;
  int32_t value = 0;
  std::vector<std::unique_ptr<Creature>> made;
  uint32_t GetGameTime() const override { return now; }
  int32_t* FindVariable(CGameArea*, const std::string& scope, const std::string&) override {
    return scope.size() % 3 == 0 ? nullptr : &value;
  }
  int32_t CountMatching(CGameArea*, const CScriptObjectSpec&) override { return value & 3; }
  int32_t CountInRange(CGameArea*, const CPoint&, int16_t range, const CScriptObjectSpec&) override {
    return range & 1;
  }
  bool IsPointSeen(CGameArea*, const CPoint& p) const override { return (p.x ^ value) & 1; }
  bool IsPointOnScreen(CGameArea*, const CPoint& p) const override { return (p.y ^ value) & 2; }
  ISpawnSetCreature* CreateCreature(CGameArea*, const std::string&, uint32_t, const CPoint&, int32_t) override {
    if (made.size() > 2000) return nullptr;
    made.push_back(std::make_unique<Creature>());
    return made.back().get();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) size = 16384;
  CIniFile ini;
  ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  World world;
  world.value = size > 0 ? int32_t(int8_t(data[0])) : 0;
  vortan::SeedRand15(uint32_t(size));
  CAreaSpawnSet set(ini, &world);
  set.RunEnterEvent(nullptr);
  for (int i = 0; i < 4; ++i) {
    world.now += 5000;
    set.RunTimedEvents(nullptr);
  }
  set.RunExitEvent(nullptr);
  return 0;
}
