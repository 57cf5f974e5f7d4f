// Benchmarks of ACM decoding against memcpy of the same PCM and against vorbisfile on an Ogg of equal length.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AcmSeam.h"

namespace fs = std::filesystem;

namespace {

// Together these make 220,500 samples, the length that both generated files and the memcpy source
// are sized from.
constexpr double kSeconds = 10.0;
constexpr int kRate = 22050;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The generator writes both files once per run, so the bench shares no
// layout code with the decoder it measures.
struct Files {
  std::vector<uint8_t> acm, ogg;
  Files() {
    // The process ID keeps runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("music_bench." + std::to_string(getpid()));
    fs::create_directories(dir);
    // 64 rows × 128 columns a block; enough blocks for ten seconds.
    const int blocks = int(kSeconds * kRate / (64 * 128)) + 1;
    std::string gen = std::string("python3 ") + VORTAN_FIXTURE_GEN;
    // 220,500 / 8,192 truncates to 26, and the added one makes 27 blocks, room for 221,184
    // samples.
    std::string acmCmd = gen + " acm " + (dir / "b.acm").string() + " --level 7 --rows 64 --blocks " +
                         std::to_string(blocks) + " --samples " + std::to_string(int(kSeconds * kRate));
    std::string oggCmd = gen + " ogg " + (dir / "b.ogg").string() + " --seconds " + std::to_string(kSeconds);
    if (std::system(acmCmd.c_str()) != 0 || std::system(oggCmd.c_str()) != 0) std::abort();
    acm = Slurp(dir / "b.acm");
    ogg = Slurp(dir / "b.ogg");
    // Both files are in memory by now, so the decoders are measured without disk reads.
    fs::remove_all(dir);
  }
};

const Files& Data() {
  static const Files files;
  return files;
}

// A read cursor over bytes it does not own. The callbacks keep `pos` between 0 and the size, so
// the subtractions below cannot wrap.
struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

// Near the end the read comes up short: with 100 bytes, `pos` at 90 and `n` of 32, it returns 10
// and then 0. `n` must not be negative, as it is cast to size_t.
int32_t AcmRead(void* user, void* buffer, int32_t n) {
  auto* m = static_cast<Memory*>(user);
  size_t k = std::min(size_t(n), m->bytes->size() - m->pos);
  std::memcpy(buffer, m->bytes->data() + m->pos, k);
  m->pos += k;
  return int32_t(k);
}

size_t OggRead(void* buffer, size_t size, size_t count, void* user) {
  auto* m = static_cast<Memory*>(user);
  size_t k = std::min(size * count, m->bytes->size() - m->pos);
  std::memcpy(buffer, m->bytes->data() + m->pos, k);
  m->pos += k;
  // Follows fread in counting items, not bytes. The test avoids a division by zero when `size` is
  // 0.
  return size ? k / size : 0;
}
int OggSeek(void* user, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(user);
  int64_t base = whence == SEEK_CUR ? int64_t(m->pos) : whence == SEEK_END ? int64_t(m->bytes->size()) : 0;
  // Targets outside the data are clamped, so the seek always succeeds. With 100 bytes, SEEK_END
  // and -20 give 80, while SEEK_CUR at 90 and +20 stops at 100.
  m->pos = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(m->bytes->size())));
  return 0;
}
long OggTell(void* user) { return long(static_cast<Memory*>(user)->pos); }

void BM_AcmLevel7Decode(benchmark::State& state) {
  std::vector<uint8_t> out(32768);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new cursor puts every iteration back at the first byte, and opening and closing the stream
    // are timed with the decoding.
    Memory m{&Data().acm};
    int32_t c, r, n;
    AcmStream* s = AudioStreamOpen(AcmRead, &m, &c, &r, &n);
    // Zero and negative results both end the loop, so an error would only show as fewer bytes.
    for (int32_t got; (got = AcmReadSamples(s, out.data(), 32768)) > 0;) bytes += got;
    AcmClose(s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_AcmLevel7Decode)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfThePcm(benchmark::State& state) {
  // Two bytes a sample for one channel: 441,000 bytes.
  const size_t total = size_t(kSeconds * kRate) * 2;
  std::vector<uint8_t> src(total, 1), out(32768);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < total; at += 32768) {
      // The last piece is shorter: 13 full copies cover 425,984 bytes, and the 14th takes 15,016.
      size_t k = std::min<size_t>(32768, total - at);
      std::memcpy(out.data(), src.data() + at, k);
      benchmark::ClobberMemory();
      bytes += int64_t(k);
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MemcpyOfThePcm)->Unit(benchmark::kMillisecond);

void BM_VorbisfileOfEqualLength(benchmark::State& state) {
  std::vector<char> out(32768);
  int64_t bytes = 0;
  for (auto _ : state) {
    Memory m{&Data().ogg};
    OggVorbis_File vf;
    // The close callback is null because the bytes belong to Data(), so ov_clear frees only the
    // decoder's own state.
    ov_callbacks cb{OggRead, OggSeek, nullptr, OggTell};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) std::abort();
    int section = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One ov_read may return
    // far less than the buffer holds, hence the loop.
    for (long got; (got = ov_read(&vf, out.data(), 32768, 0, 2, 1, &section)) > 0;) bytes += got;
    ov_clear(&vf);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_VorbisfileOfEqualLength)->Unit(benchmark::kMillisecond);

}  // namespace
