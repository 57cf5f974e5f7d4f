// The two ways a resource's bytes become private and writable, over the sizes resources come in: a private mapping faulted in page by page, and a heap block filled by pread.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = 16u << 20;

// One 16 MB file in the page cache; reads walk it at page-aligned offsets so
// every iteration touches pages of the cache, not of a previous mapping.
struct ViewFile {
  std::string path = (fs::temp_directory_path() / ("view_bench." + std::to_string(getpid()))).string();
  int fd = -1;
  ViewFile() {
    std::vector<uint8_t> bytes(kFileSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    fd = open(path.c_str(), O_RDONLY);
  }
  ~ViewFile() {
    if (fd >= 0) close(fd);
    fs::remove(path);
  }
};

ViewFile& File() {
  static ViewFile file;
  return file;
}

// Every 4 KB page of the range is read once, as a parser walking it would.
uint64_t Touch(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; i += 4096) sum += p[i];
  return sum + p[n - 1];
}

void BM_PrivateMapping(benchmark::State& state) {
  ViewFile& f = File();
  const size_t size = size_t(state.range(0));
  off_t at = 0;
  for (auto _ : state) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, f.fd, at);
    if (p == MAP_FAILED) break;
    benchmark::DoNotOptimize(Touch(static_cast<const uint8_t*>(p), size));
    munmap(p, size);
    at = off_t((size_t(at) + size) % (kFileSize - size + 1) / 4096 * 4096);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_PrivateMapping)->RangeMultiplier(4)->Range(1 << 10, 4 << 20);

void BM_PreadIntoHeap(benchmark::State& state) {
  ViewFile& f = File();
  const size_t size = size_t(state.range(0));
  off_t at = 0;
  for (auto _ : state) {
    uint8_t* p = static_cast<uint8_t*>(std::malloc(size));
    if (!p || pread(f.fd, p, size, at) != ssize_t(size)) break;
    benchmark::DoNotOptimize(Touch(p, size));
    std::free(p);
    at = off_t((size_t(at) + size) % (kFileSize - size + 1) / 4096 * 4096);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_PreadIntoHeap)->RangeMultiplier(4)->Range(1 << 10, 4 << 20);

}  // namespace
