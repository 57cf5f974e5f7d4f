// An installation key of 60,000 entries over 200 BIFs: start-up, reading 10,000 resources through the source choice against pread of the same bytes, and look-ups against std::unordered_map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/core/CResRef.h"
#include "framework/core/Paths.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceSources.h"

namespace fs = std::filesystem;

namespace {

// Writes a temporary installation, one key and the 200 BIFs it points into, and measures the
// resource manager on it: start-up, mounting keys of three sizes, reads and look-ups. The
// installation is created on first use and shared, and each benchmark that starts the manager
// shuts it down again at its end. The pread and hash-map baselines follow the same sequence of
// entries as the manager's own benchmarks, so both sides do matching work. Names, references and
// descriptors are prepared before the timed loops.
constexpr int kBifs = 200;
constexpr int kEntries = 60000;
constexpr int kPerBif = kEntries / kBifs;
constexpr int kReads = 10000;
constexpr uint32_t kSize = 1024;
// The hash-map benchmark spells this number out in its key strings, so the two must change
// together.
constexpr int32_t kTot = 1030;

// One letter and seven digits make exactly the 8 bytes that a key entry stores for a name.
std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "K%07d", i);
  return name;
}

struct Placed {
  std::string bif;
  uint32_t offset;
};

// Key and BIFs written once into a temporary installation.
struct KeyInstallation {
  fs::path root = fs::temp_directory_path() / ("key_sources_bench." + std::to_string(getpid()));
  // Filled BIF by BIF, so the index is the entry number: entry 601 is file 1 of BIF 2, as 601 /
  // 300 = 2 and 601 % 300 = 1.
  std::vector<Placed> placed;  // per entry: its BIF file and data offset

  KeyInstallation() {
    fs::create_directories(root / "install/data");
    fs::create_directories(root / "docs");
    std::vector<std::string> bifNames;
    for (int b = 0; b < kBifs; ++b) {
      char name[32];
      std::snprintf(name, sizeof name, "data\\B%03d.bif", b);
      bifNames.push_back(name);
      vortan::ByteWriter w;
      w.bytes("BIFFV1  ", 8);
      w.u32le(kPerBif);
      w.u32le(0);
      w.u32le(20);
      // The data starts after the 20-byte header and 300 records of 16 bytes, at 4820.
      uint32_t dataAt = 20 + 16 * kPerBif;
      for (int i = 0; i < kPerBif; ++i) {
        w.u32le(uint32_t(i));
        w.u32le(dataAt + uint32_t(i) * kSize);
        w.u32le(kSize);
        w.u16le(uint16_t(kTot));
        w.u16le(0);
      }
      for (int i = 0; i < kPerBif; ++i) {
        w.zeros(kSize - 1);
        // Only the last byte of a resource varies, and it is the byte the read benchmarks add up.
        // The cast wraps it: 199 + 299 = 498 is stored as 242.
        w.u8(uint8_t(b + i));
      }
      // The key keeps the name with its backslash; for the file on disk the first five characters
      // are cut off and the directory is given separately.
      std::string path = (root / "install/data" / (std::string(name).substr(5))).string();
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(w.buffer().data(), 1, w.size(), f);
      std::fclose(f);
      for (int i = 0; i < kPerBif; ++i) placed.push_back(Placed{path, dataAt + uint32_t(i) * kSize});
    }
    vortan::ByteWriter k;
    k.bytes("KEY V1  ", 8);
    k.u32le(kBifs);
    k.u32le(kEntries);
    k.u32le(24);
    // The 24-byte header is followed by 200 BIF records of 12 bytes, so the names begin at 2424.
    // Each name takes 14 bytes with its terminator, which puts the entries at 2424 + 2800 = 5224.
    uint32_t namesAt = 24 + 12 * kBifs;
    uint32_t namesSize = 0;
    for (const auto& n : bifNames) namesSize += uint32_t(n.size() + 1);
    k.u32le(namesAt + namesSize);
    uint32_t at = namesAt;
    for (const auto& n : bifNames) {
      k.u32le(0);
      k.u32le(at);
      k.u16le(uint16_t(n.size() + 1));
      k.u16le(0);
      at += uint32_t(n.size() + 1);
    }
    for (const auto& n : bifNames) k.bytes(n.c_str(), n.size() + 1);
    for (int e = 0; e < kEntries; ++e) {
      std::string name = NameOf(e);
      k.bytes(name.c_str(), 8);
      k.u16le(uint16_t(kTot));
      // The BIF's index sits above bit 20 and the file's index below it: entry 601 gives 2 << 20 |
      // 1 = 0x200001. A BIF may therefore hold at most 2^20 files; here the highest index is 299.
      k.u32le((uint32_t(e / kPerBif) << 20) | uint32_t(e % kPerBif));
    }
    FILE* f = std::fopen((root / "install/kestra.key").c_str(), "wb");
    std::fwrite(k.buffer().data(), 1, k.size(), f);
    std::fclose(f);
    fs::current_path(root / "install");
    setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    // Comes after the variable is set, so that paths worked out earlier are dropped and the new
    // documents directory is used.
    vortan::ClearPathCache();
  }
  // The tables are left to their own tear-down at exit; only the files go.
  ~KeyInstallation() { fs::remove_all(root); }
  // Shuts down first so that each start begins from nothing. When called in a timed loop, the
  // tear-down of the previous pass is therefore part of the figure.
  void Start() {
    dimmShutdownResources();
    dimmInitialize();
  }
};

KeyInstallation& Installation() {
  static KeyInstallation inst;
  return inst;
}

// Every sixth entry: 10,000 reads spread over all 200 BIFs.
int ReadIndex(int i) { return (i * 6) % kEntries; }

// A key of n entries over ten archives (never opened: mounting reads only
// the key), written once per size beside the installation's own key.
std::string KeyOfSize(int n) {
  // Creates the installation if this is its first use, since the new key goes into its directory.
  KeyInstallation& inst = Installation();
  std::string path = "install:/size" + std::to_string(n) + ".key";
  fs::path file = inst.root / "install" / ("size" + std::to_string(n) + ".key");
  // The library may call a benchmark function several times for one size, and later calls reuse
  // the file.
  if (fs::exists(file)) return path;
  constexpr int kArchives = 10;
  vortan::ByteWriter k;
  k.bytes("KEY V1  ", 8);
  k.u32le(kArchives);
  k.u32le(uint32_t(n));
  k.u32le(24);
  const uint32_t namesAt = 24 + 12 * kArchives;
  k.u32le(namesAt + kArchives * 12);
  for (int b = 0; b < kArchives; ++b) {
    k.u32le(0);
    k.u32le(namesAt + uint32_t(b) * 12);
    k.u16le(12);
    k.u16le(0);
  }
  for (int b = 0; b < kArchives; ++b) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\S%02d.bif", b % 100);
    k.bytes(name, 12);
  }
  for (int e = 0; e < n; ++e) {
    char name[16];
    std::snprintf(name, sizeof name, "S%07d", e);
    k.bytes(name, 8);
    k.u16le(uint16_t(e % 3 == 0 ? 1000 : e % 3 == 1 ? kTot : 1012));
    // Neighbouring entries go to different archives here: entry 37 is file 3 of archive 7. The
    // largest key reaches file 9999, well within the low 20 bits.
    k.u32le((uint32_t(e % kArchives) << 20) | uint32_t(e / kArchives));
  }
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(k.buffer().data(), 1, k.size(), f);
  std::fclose(f);
  return path;
}

// Mounting keys of 10^3, 10^4 and 10^5 entries: the cost per entry should
// not grow with the size.
void BM_KeyMount(benchmark::State& state) {
  const std::string key = KeyOfSize(int(state.range(0)));
  dimmShutdownResources();
  // Mounting needs only the roots that resolve the install: path, so the full start-up is left
  // out.
  dimmSetRoots();
  for (auto _ : state) {
    // Tearing the last table down is not part of mounting.
    state.PauseTiming();
    // Without this, each pass would mount the key on top of the entries from the one before.
    dimmResetResourceTable();
    state.ResumeTiming();
    dimmLoadKeyFile(key.c_str());
    benchmark::DoNotOptimize(dimmGetResourceCount());
  }
  // Counting entries rather than mounts lets the rates of the three sizes be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  dimmResetResourceTable();
}
BENCHMARK(BM_KeyMount)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StartWithKey(benchmark::State& state) {
  KeyInstallation& inst = Installation();
  for (auto _ : state) inst.Start();
  state.SetItemsProcessed(state.iterations() * kEntries);
  dimmShutdownResources();
}
BENCHMARK(BM_StartWithKey)->Unit(benchmark::kMillisecond);

void BM_ReadBifResourcesThroughSources(benchmark::State& state) {
  KeyInstallation& inst = Installation();
  inst.Start();
  std::vector<CResource*> resources;
  // Looked up ahead of the loop, so that only loading and unloading are timed.
  for (int i = 0; i < kReads; ++i) resources.push_back(dimmFindResource(CResRef(NameOf(ReadIndex(i)).c_str()), kTot, false));
  for (auto _ : state) {
    uint64_t sum = 0;
    for (CResource* r : resources) {
      const uint8_t* data = dimmLoadResourceData(r);
      // Reading the last byte makes the result depend on the loaded data; a failed load adds zero.
      sum += data ? data[r->m_size - 1] : 0;
      dimmUnloadResource(r);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  dimmShutdownResources();
}
BENCHMARK(BM_ReadBifResourcesThroughSources)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes with pread from descriptors opened beforehand
// (the resource manager, too, keeps its BIFs open after the first read).
void BM_PreadSameBytes(benchmark::State& state) {
  KeyInstallation& inst = Installation();
  std::unordered_map<std::string, int> fds;
  // The 300 entries of a BIF share one path, so each file is opened once and 200 descriptors
  // result.
  for (const Placed& p : inst.placed)
    if (!fds.count(p.bif)) fds[p.bif] = open(p.bif.c_str(), O_RDONLY);
  std::vector<std::pair<int, uint32_t>> reads;
  for (int i = 0; i < kReads; ++i) {
    const Placed& p = inst.placed[size_t(ReadIndex(i))];
    // Resolved to a descriptor and an offset here, which keeps the map look-up out of the timed
    // loop.
    reads.emplace_back(fds[p.bif], p.offset);
  }
  std::vector<uint8_t> buf(kSize);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const auto& [fd, offset] : reads) {
      ssize_t n = pread(fd, buf.data(), kSize, off_t(offset));
      // A failed read returns -1 and adds nothing; a short one uses the last byte it did get.
      sum += n > 0 ? buf[size_t(n) - 1] : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  for (auto& [path, fd] : fds) close(fd);
  state.SetItemsProcessed(state.iterations() * kReads);
  dimmShutdownResources();
}
BENCHMARK(BM_PreadSameBytes)->Unit(benchmark::kMillisecond);

void BM_FindResource(benchmark::State& state) {
  KeyInstallation& inst = Installation();
  inst.Start();
  std::vector<CResRef> names;
  for (int i = 0; i < kReads; ++i) names.emplace_back(NameOf(ReadIndex(i)).c_str());
  for (auto _ : state) {
    for (const CResRef& n : names) benchmark::DoNotOptimize(dimmFindResource(n, kTot, false));
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  dimmShutdownResources();
}
BENCHMARK(BM_FindResource);

// Baseline: a hash map from (name, type) to the same objects.
void BM_UnorderedMapFind(benchmark::State& state) {
  KeyInstallation& inst = Installation();
  inst.Start();
  std::unordered_map<std::string, CResource*> map;
  for (int e = 0; e < kEntries; ++e) {
    std::string key = NameOf(e) + ":1030";
    // Filled from the manager's own look-ups, for all 60,000 entries, so the map is as large as
    // the table it is compared with.
    map[key] = dimmFindResource(CResRef(NameOf(e).c_str()), kTot, false);
  }
  std::vector<std::string> keys;
  // The strings are joined beforehand; the loop times hashing and comparing, not building keys.
  for (int i = 0; i < kReads; ++i) keys.push_back(NameOf(ReadIndex(i)) + ":1030");
  for (auto _ : state) {
    for (const std::string& k : keys) benchmark::DoNotOptimize(map.find(k));
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  dimmShutdownResources();
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace
