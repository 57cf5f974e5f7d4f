// Reading and writing 10 000 door records (record, vertex list, compaction, write-back) against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "area/AreaRecordBlocks.h"
#include "area/objects/GameDoor.h"
#include "framework/core/ByteReader.h"

namespace {

constexpr int kDoors = 10000;

// One door record with four-point outlines and two cells in each state
// over a shared list of 12 vertices, repeated.
struct Input {
  std::vector<uint8_t> records;
  std::vector<uint8_t> vertices;
  Input() {
    vortan::ByteWriter v;
    const int pts[12][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 5}, {25, 15}, {18, 9},
                            {3, 4}, {4, 4}, {5, 6}, {6, 6}};
    for (auto& p : pts) v.u16le(uint16_t(p[0])), v.u16le(uint16_t(p[1]));
    vertices = v.take();
    DoorRecord r;
    std::memcpy(r.name, "BenchDoor", 9);
    std::memcpy(r.doorId, "DOOR01", 6);
    r.openFirst = 0, r.openCount = 4, r.closedFirst = 4, r.closedCount = 4;
    r.openCellsFirst = 8, r.openCellsCount = 2, r.closedCellsFirst = 10, r.closedCellsCount = 2;
    r.closedBox[2] = 30, r.closedBox[3] = 15, r.openBox[2] = 10, r.openBox[3] = 10;
    const auto bytes = r.Write();
    for (int i = 0; i < kDoors; ++i) records.insert(records.end(), bytes.begin(), bytes.end());
  }
};

const Input& Data() {
  static const Input input;
  return input;
}

void BM_DoorRecordsReadAndWritten(benchmark::State& state) {
  const Input& in = Data();
  CAreaRecordBlocks out;
  for (auto _ : state) {
    for (int i = 0; i < kDoors; ++i) {
      DoorRecord rec;
      rec.Read(std::span(in.records.data() + size_t(i) * DoorRecord::kSize, DoorRecord::kSize));
      CGameDoor door(rec, in.vertices, uint16_t(in.vertices.size() / 4));
      door.WriteAreaRecord(out);
      benchmark::DoNotOptimize(out.record.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.records.size()));
}
BENCHMARK(BM_DoorRecordsReadAndWritten)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes copied in and out once each.
void BM_DoorRecordsMemcpy(benchmark::State& state) {
  const Input& in = Data();
  std::vector<uint8_t> a(in.records.size()), b(in.records.size());
  for (auto _ : state) {
    std::memcpy(a.data(), in.records.data(), a.size());
    std::memcpy(b.data(), a.data(), b.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.records.size()));
}
BENCHMARK(BM_DoorRecordsMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace

