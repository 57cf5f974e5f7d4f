// Benchmarks of the key file and BIF reads against pread of the same bytes, and of dimmFindResource against a hash map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBifs = 200;
constexpr int kEntries = 60000;
constexpr int kReads = 10000;

// One generated installation for the whole run: 60,000 entries over 200
// BIFs, made by the fixture generator so the bench shares no layout code
// with the reader it measures.
struct Installation {
  fs::path dir;
  std::vector<std::string> names;  // the resources read, every sixth entry
  struct Range {
    int bif;
    uint32_t offset, size;
  };
  std::vector<Range> ranges;  // their bytes, found by the bench's own reading

  Installation() {
    dir = fs::temp_directory_path() / ("resources_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string cmd = std::string("python3 ") + VORTAN_FIXTURE_GEN + " keybif " + dir.string() + " --bulk " +
                      std::to_string(kBifs) + ":" + std::to_string(kEntries);
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "fixture generation failed\n");
    fs::current_path(dir);
    dimmSetRoots();
    for (int n = 0; n < kEntries && int(names.size()) < kReads; n += kEntries / kReads) {
      char name[16];
      std::snprintf(name, sizeof name, "BULK%05d", n);
      names.push_back(name);
      // The generator puts entry n into BIF n % kBifs as file n / kBifs.
      int bif = n % kBifs;
      uint32_t file = uint32_t(n / kBifs);
      std::string path = (dir / "data" / ("bulk" + std::string(3 - std::to_string(bif).size(), '0') + std::to_string(bif) + ".bif")).string();
      int fd = open(path.c_str(), O_RDONLY);
      uint8_t entry[16] = {};
      uint8_t head[20] = {};
      if (fd >= 0 && pread(fd, head, 20, 0) == 20) {
        uint32_t table = uint32_t(head[16]) | uint32_t(head[17]) << 8 | uint32_t(head[18]) << 16 | uint32_t(head[19]) << 24;
        if (pread(fd, entry, 16, off_t(table + 16 * file)) != 16) std::memset(entry, 0, 16);
      }
      if (fd >= 0) close(fd);
      auto u32 = [&](int at) {
        return uint32_t(entry[at]) | uint32_t(entry[at + 1]) << 8 | uint32_t(entry[at + 2]) << 16 | uint32_t(entry[at + 3]) << 24;
      };
      ranges.push_back({bif, u32(4), u32(8)});
    }
  }
  ~Installation() {
    dimmShutdownResources();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Installation& Fixture() {
  static Installation installation;
  return installation;
}

// Mounting the key and reading 10,000 resources out of their BIFs.
void BM_KeyMountAndBifReads(benchmark::State& state) {
  Installation& inst = Fixture();
  for (auto _ : state) {
    dimmResetResourceTable();
    dimmLoadKeyFile("install:/kestra.key");
    uint64_t sum = 0;
    for (const std::string& name : inst.names) {
      CResource* r = dimmFindResource(CResRef(name.c_str()), 1000, false);
      const uint8_t* d = dimmLoadResourceData(r);
      if (d && r->m_size) sum += d[r->m_size - 1];
      dimmUnloadResource(r);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(inst.names.size()));
}
BENCHMARK(BM_KeyMountAndBifReads)->Unit(benchmark::kMillisecond);

// The key alone, to tell its share of the above from the reads'.
void BM_KeyMountOnly(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    dimmResetResourceTable();
    dimmLoadKeyFile("install:/kestra.key");
    benchmark::DoNotOptimize(dimmGetResourceCount());
  }
}
BENCHMARK(BM_KeyMountOnly)->Unit(benchmark::kMillisecond);

// Baseline: opening the same 200 files and pread of the same byte ranges.
void BM_PreadBaseline(benchmark::State& state) {
  Installation& inst = Fixture();
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    std::vector<int> fds(kBifs, -1);
    uint64_t sum = 0;
    for (const auto& range : inst.ranges) {
      int& fd = fds[size_t(range.bif)];
      if (fd < 0) {
        char path[64];
        std::snprintf(path, sizeof path, "data/bulk%03d.bif", range.bif);
        fd = open(path, O_RDONLY);
      }
      buffer.resize(range.size);
      if (pread(fd, buffer.data(), range.size, range.offset) == ssize_t(range.size) && range.size)
        sum += buffer[range.size - 1];
    }
    for (int fd : fds)
      if (fd >= 0) close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(inst.ranges.size()));
}
BENCHMARK(BM_PreadBaseline)->Unit(benchmark::kMillisecond);

// Look-ups of 10,000 names in the sorted table of 60,000.
void BM_FindResource(benchmark::State& state) {
  Installation& inst = Fixture();
  dimmResetResourceTable();
  dimmLoadKeyFile("install:/kestra.key");
  std::vector<CResRef> refs;
  for (const std::string& n : inst.names) refs.emplace_back(n.c_str());
  for (auto _ : state) {
    size_t found = 0;
    for (const CResRef& r : refs) found += dimmFindResource(r, 1000, false) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(refs.size()));
}
BENCHMARK(BM_FindResource);

// Baseline: the same look-ups in a std::unordered_map keyed by type and name.
void BM_UnorderedMapBaseline(benchmark::State& state) {
  Installation& inst = Fixture();
  dimmResetResourceTable();
  dimmLoadKeyFile("install:/kestra.key");
  std::unordered_map<std::string, CResource*> map;
  for (int32_t i = 0; i < dimmGetResourceCount(); ++i) {
    CResource* r = dimmGetResourceAt(i);
    map.emplace(std::to_string(r->m_type) + ":" + r->m_name, r);
  }
  std::vector<CResRef> refs;
  for (const std::string& n : inst.names) refs.emplace_back(n.c_str());
  std::string key;
  for (auto _ : state) {
    size_t found = 0;
    for (const CResRef& r : refs) {
      // The same work a caller does: from the 8-byte name to the key.
      char text[9];
      std::memcpy(text, r.GetResRef(), 8);
      text[8] = 0;
      key.assign("1000:");
      key += text;
      found += map.find(key) != map.end();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(refs.size()));
}
BENCHMARK(BM_UnorderedMapBaseline);

}  // namespace
