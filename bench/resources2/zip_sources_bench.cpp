// Resources served from a mounted zip: start-up mounting and scanning, and reading entries through the source choice, each against plain file reads of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"

namespace fs = std::filesystem;

namespace {

// Builds one zip of 10,000 small entries on first use and measures it in two ways, each beside a
// plain file read. The mount benchmark times Start, which shuts the resource tables down,
// initializes them again and copies out the archive entries; its baseline reads the archive with
// one pread. The entry benchmark looks its resources up once, then loads and unloads them in the
// timed loop, while its baseline preads at the copied entries' offsets. Each benchmark shuts the
// tables down at its end, so those that need mounted entries call Start themselves.
constexpr int kEntries = 10000;
constexpr int kEntrySize = 2048;
constexpr int32_t kTot = 1030;

// An installation whose install:/override.zip holds kEntries stored entries
// under "override/", built once with the engine's own packer.
struct ZipInstallation {
  // The process id keeps two runs at the same time in separate folders.
  fs::path root = fs::temp_directory_path() / ("zip_sources_bench." + std::to_string(getpid()));
  std::string zip;
  std::vector<CArchiveEntry> entries;

  ZipInstallation() {
    fs::path src = root / "src/override";
    fs::create_directories(src);
    fs::create_directories(root / "install");
    std::vector<char> body(kEntrySize);
    for (int i = 0; i < kEntries; ++i) {
      // The pattern shifts by one per entry and wraps at 256: entry 300 begins with 44, and entry
      // 0 ends with 2047 mod 256 = 255.
      for (int k = 0; k < kEntrySize; ++k) body[k] = char(i + k);
      char name[32];
      std::snprintf(name, sizeof name, "R%06d.tot", i);
      FILE* f = std::fopen((src / name).c_str(), "wb");
      std::fwrite(body.data(), 1, body.size(), f);
      std::fclose(f);
    }
    zip = (root / "install/override.zip").string();
    dimmZipFolder((root / "src").c_str(), zip.c_str(), "", nullptr, 0, -1, nullptr);
    fs::remove_all(root / "src");
    fs::current_path(root / "install");
    setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    // Cleared last, so that no path cached before the working folder and the variable changed is
    // still used.
    vortan::ClearPathCache();
  }
  // The tables are left to their own tear-down at exit; only the files go.
  ~ZipInstallation() { fs::remove_all(root); }
  void Start() {
    dimmShutdownResources();
    dimmInitialize();
    entries.clear();
    // Copies let the pread baseline walk the entries without calling into the resource tables
    // while it is timed.
    for (int32_t k = 0; k < dimmGetArchiveEntryCount(); ++k) entries.push_back(*dimmGetArchiveEntry(k));
  }
};

ZipInstallation& Installation() {
  static ZipInstallation inst;
  return inst;
}

void BM_MountAndScanZip(benchmark::State& state) {
  ZipInstallation& inst = Installation();
  for (auto _ : state) inst.Start();
  state.SetItemsProcessed(state.iterations() * kEntries);
  dimmShutdownResources();
}
BENCHMARK(BM_MountAndScanZip)->Unit(benchmark::kMillisecond);

// Baseline: reading the whole archive file once.
void BM_ReadZipFileWhole(benchmark::State& state) {
  ZipInstallation& inst = Installation();
  // Sized before the loop, so the allocation is not timed; the open and close of each round are.
  std::vector<char> buf(fs::file_size(inst.zip));
  for (auto _ : state) {
    int fd = open(inst.zip.c_str(), O_RDONLY);
    ssize_t n = pread(fd, buf.data(), buf.size(), 0);
    close(fd);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  dimmShutdownResources();
}
BENCHMARK(BM_ReadZipFileWhole)->Unit(benchmark::kMillisecond);

void BM_ReadEntriesThroughSources(benchmark::State& state) {
  ZipInstallation& inst = Installation();
  inst.Start();
  std::vector<CResource*> resources;
  for (int i = 0; i < kEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%06d", i);
    // Looked up after Start, which tears down the earlier tables, and before the loop, so the
    // search is not timed.
    resources.push_back(dimmFindResource(CResRef(name), kTot, false));
  }
  for (auto _ : state) {
    uint64_t sum = 0;
    for (CResource* r : resources) {
      const uint8_t* data = dimmLoadResourceData(r);
      // Reading the last byte makes the sum depend on the loaded data; a failed load adds 0.
      sum += data ? data[r->m_size - 1] : 0;
      dimmUnloadResource(r);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.SetBytesProcessed(state.iterations() * kEntries * int64_t(kEntrySize));
  dimmShutdownResources();
}
BENCHMARK(BM_ReadEntriesThroughSources)->Unit(benchmark::kMillisecond);

// Baseline: pread of the same byte ranges from an open descriptor.
void BM_PreadSameRanges(benchmark::State& state) {
  ZipInstallation& inst = Installation();
  inst.Start();
  int fd = open(inst.zip.c_str(), O_RDONLY);
  std::vector<uint8_t> buf(kEntrySize);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const CArchiveEntry& e : inst.entries) {
      // The buffer holds 2048 bytes, so an entry's storedSize must not exceed kEntrySize.
      ssize_t n = pread(fd, buf.data(), e.storedSize, off_t(e.dataOffset));
      sum += n > 0 ? buf[size_t(n) - 1] : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  close(fd);
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.SetBytesProcessed(state.iterations() * kEntries * int64_t(kEntrySize));
  dimmShutdownResources();
}
BENCHMARK(BM_PreadSameRanges)->Unit(benchmark::kMillisecond);

}  // namespace
