// Benchmarks: writing and reading a 50 MB save slot, against compress2 and uncompress of the same bytes alone.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/SaveArchive.h"

namespace {

namespace fs = std::filesystem;

// Fills a temporary resource folder with 50 MB of generated bytes and times saving and loading
// them as an archive, beside zlib working on the same bytes. All four benchmarks share one Slot,
// built on first use and torn down at exit. The zlib baselines cut its data into the same 1 MB
// parts that the resources were given. Throughput counts uncompressed bytes throughout, so the
// figures compare directly.
constexpr size_t kSlotBytes = 50u << 20;
constexpr int kResources = 50;  // 1 MB each, like a slot of many area states

// Bytes that compress about as well as area and store states: runs of
// repeated records with a changing field, mixed with noise.
std::vector<uint8_t> SlotLikeBytes(size_t n) {
  std::vector<uint8_t> b(n);
  // A fixed seed gives the same bytes, and so the same compression work, in every run.
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Of every 64 bytes, 40 repeat the record number's low byte and 24 are noise from the
    // generator's top byte. Byte 130 is at place 2 of record 2, so it is 2; byte 110 is at place
    // 46 of record 1, so it is noise.
    b[i] = (i % 64 < 40) ? uint8_t(i / 64) : uint8_t(x >> 24);
  }
  return b;
}

// A resource folder in a temporary directory with the slot filled.
struct Slot {
  Slot() : data(SlotLikeBytes(kSlotBytes)) {
    dir = fs::temp_directory_path() / ("vortan-save-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    dimmInitialize();
    // 52,428,800 / 50 = 1,048,576 bytes, with no remainder, so the parts cover the whole buffer.
    size_t part = kSlotBytes / kResources;
    for (int i = 0; i < kResources; ++i) {
      CResource* r = dimmFindResource(CResRef(("AR" + std::to_string(1000 + i)).c_str()), 1010, true);
      dimmAttachData(r, data.data() + size_t(i) * part, uint32_t(part), true, true);
    }
    path = (dir / "VORTAN.SAV").string();
  }
  ~Slot() {
    // Runs while data still exists, since members are destroyed after this body; the old working
    // folder is restored before the temporary one is deleted.
    dimmShutdownResources();
    fs::current_path(old);
    fs::remove_all(dir);
  }
  std::vector<uint8_t> data;
  fs::path dir, old;
  std::string path;
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

void BM_WriteSaveArchive(benchmark::State& state) {
  Slot& s = TheSlot();
  for (auto _ : state) benchmark::DoNotOptimize(dimmWriteSaveArchive(s.path.c_str()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotBytes));
}

void BM_Compress2Alone(benchmark::State& state) {
  Slot& s = TheSlot();
  size_t part = kSlotBytes / kResources;
  std::vector<uint8_t> out(compressBound(uLong(part)));
  for (auto _ : state) {
    for (int i = 0; i < kResources; ++i) {
      // compress2 takes the capacity in n and overwrites it with the packed length, so n is set
      // again for each part.
      uLongf n = out.size();
      compress2(out.data(), &n, s.data.data() + size_t(i) * part, uLong(part), 9);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotBytes));
}

void BM_LoadSaveArchive(benchmark::State& state) {
  Slot& s = TheSlot();
  // Writes the archive untimed, so this benchmark does not rely on the write benchmark having run.
  dimmWriteSaveArchive(s.path.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(dimmLoadSaveArchive(s.path.c_str()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotBytes));
}

void BM_UncompressAlone(benchmark::State& state) {
  Slot& s = TheSlot();
  size_t part = kSlotBytes / kResources;
  std::vector<std::vector<uint8_t>> packed(kResources);
  for (int i = 0; i < kResources; ++i) {
    uLongf n = compressBound(uLong(part));
    packed[size_t(i)].resize(n);
    compress2(packed[size_t(i)].data(), &n, s.data.data() + size_t(i) * part, uLong(part), 9);
    // Trimmed from the worst-case bound to the real packed length, which uncompress is then given
    // as its input size.
    packed[size_t(i)].resize(n);
  }
  std::vector<uint8_t> out(part);
  for (auto _ : state) {
    for (const auto& p : packed) {
      uLongf n = out.size();
      uncompress(out.data(), &n, p.data(), uLong(p.size()));
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSlotBytes));
}

BENCHMARK(BM_Compress2Alone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSaveArchive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UncompressAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadSaveArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
