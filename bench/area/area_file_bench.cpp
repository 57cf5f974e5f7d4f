// Building an area file of 400 objects against a memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// An object that hands the writer a fixed record: regions and doors with
// their outlines, animations and ambient sounds as they are.
class FixedRecordObject : public CAreaObject {
 public:
  explicit FixedRecordObject(uint8_t type) : CAreaObject(type) {}
  bool WriteAreaRecord(CAreaRecordBlocks& out) override {
    std::memset(out.record.data(), 0x5A, 0x20);
    if (GetObjectType() == kTypeTrigger) {
      // The point count sits at 0x2A, low byte first, and has to agree with the block: 8 points of
      // four bytes each make the 32 bytes assigned below.
      out.record[0x2A] = 8;
      out.record[0x2B] = 0;
      out.blocks[0].assign(8 * 4, 0x11);
    } else if (GetObjectType() == kTypeDoor) {
      // A door carries four such counts, each set to 4, and each has its own block of 4 points, 16
      // bytes long.
      for (size_t at : {0x30u, 0x32u, 0x4Cu, 0x4Eu}) out.record[at] = 4, out.record[at + 1] = 0;
      for (int i = 0; i < 4; ++i) out.blocks[i].assign(4 * 4, uint8_t(i));
    }
    return true;
  }
};

struct Fixture {
  CMerGame game;
  CGameArea area{0};
  std::vector<std::unique_ptr<FixedRecordObject>> objects;
  Fixture() {
    area.SetAreaSize(2560, 1920);
    area.m_bAreaLoaded = 1;
    const struct {
      uint8_t type, layer;
    } kinds[] = {{CAreaObject::kTypeAnimation, 0},
                 {CAreaObject::kTypeAmbientSound, 1},
                 {CAreaObject::kTypeTrigger, 1},
                 {CAreaObject::kTypeDoor, 0}};
    // The index modulo 4 picks the kind, which gives 100 objects of each type and 200 on each
    // layer. Positions run from (10, 10) to (409, 808), inside the 2560 x 1920 area.
    for (int i = 0; i < 400; ++i) {
      auto o = std::make_unique<FixedRecordObject>(kinds[i % 4].type);
      int32_t id = -1;
      CObjectRegistry::Add(id, o.get());
      // The destructor takes the object out of the registry by this id, so it must be the one the
      // registry handed back.
      o->m_id = id;
      o->AddToArea(&area, {10 + i, 10 + 2 * i}, 0, kinds[i % 4].layer);
      objects.push_back(std::move(o));
    }
    area.Update(0, false);
  }
  // This body runs before the members are destroyed, so each object leaves the area and the
  // registry while it still exists.
  ~Fixture() {
    for (auto& o : objects) {
      o->RemoveFromArea();
      CObjectRegistry::Remove(o->m_id);
    }
  }
};

void BM_BuildAreaFile400(benchmark::State& state) {
  Fixture f;
  uint32_t size = 0;
  for (auto _ : state) {
    uint8_t* data = nullptr;
    f.area.BuildAreaFile(data, size, 0);
    benchmark::DoNotOptimize(data);
    // The caller owns the buffer. It is freed inside the loop, as in the baseline, so both timings
    // include the release.
    delete[] data;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
  state.counters["bytes"] = double(size);
  state.counters["objects"] = double(f.area.m_layers[0].GetCount() + f.area.m_layers[1].GetCount());
}
BENCHMARK(BM_BuildAreaFile400);

// The baseline: allocating and copying as many bytes as the file holds.
void BM_MemcpySameSize(benchmark::State& state) {
  Fixture f;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  f.area.BuildAreaFile(data, size, 0);
  std::vector<uint8_t> source(data, data + size);
  delete[] data;
  for (auto _ : state) {
    auto* copy = new uint8_t[size];
    std::memcpy(copy, source.data(), size);
    benchmark::DoNotOptimize(copy);
    // Without this the compiler could drop a copy whose bytes nobody reads before they are
    // deleted.
    benchmark::ClobberMemory();
    delete[] copy;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_MemcpySameSize);

}  // namespace
