// Reads the input as a BIF archive through a fixed key that names four files and three tile sets of it, touching every byte each read answers.
// Oracle: a read answers only an entry the archive's own tables hold, and its bytes are the input's bytes there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/resources/KeyFile.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A key naming "a.bif" with files 0-3 and tile sets 1-3.
std::vector<uint8_t> FixedKey() {
  std::vector<uint8_t> k = {'K', 'E', 'Y', ' ', 'V', '1', ' ', ' '};
  const uint32_t entries = 7, nameAt = 24 + 12, resAt = nameAt + 6;
  Put32(k, 1);
  Put32(k, entries);
  Put32(k, 24);
  Put32(k, resAt);
  Put32(k, 0);
  Put32(k, nameAt);
  k.insert(k.end(), {6, 0, 1, 0});
  k.insert(k.end(), {'a', '.', 'b', 'i', 'f', 0});
  for (uint32_t i = 0; i < entries; ++i) {
    k.insert(k.end(), {'R', uint8_t('0' + i), 0, 0, 0, 0, 0, 0, 0xE8, 0x03});
    Put32(k, i < 4 ? i : (i - 3) << 14);
  }
  return k;
}

uint32_t Get32(const uint8_t* data, size_t size, uint64_t at) {
  if (at > size || size - at < 4) return 0;
  return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
}

// What the archive's tables say the read of `locator` answers, compared with
// what it did answer. Any answer for an entry past the counts, or bytes that
// differ from the input's own, is a fault.
void Check(const uint8_t* data, size_t size, uint32_t locator, const uint8_t* bytes, uint32_t n, uint32_t count) {
  if (!bytes) return;
  if (size < 20) std::abort();
  const uint32_t files = Get32(data, size, 8), tiles = Get32(data, size, 12), table = Get32(data, size, 16);
  const uint32_t t = (locator >> 14) & 0x3F, f = locator & 0x3FFF;
  uint64_t offset = 0, length = 0, wantN = 0, wantCount = 1;
  if (t != 0) {
    if (t > tiles) std::abort();
    const uint64_t entry = uint64_t(table) + uint64_t(files) * 16 + uint64_t(t - 1) * 20;
    offset = Get32(data, size, entry + 4);
    wantCount = Get32(data, size, entry + 8);
    wantN = Get32(data, size, entry + 12);
    length = wantCount * wantN;
  } else {
    if (f >= files) std::abort();
    const uint64_t entry = uint64_t(table) + uint64_t(f) * 16;
    offset = Get32(data, size, entry + 4);
    length = wantN = Get32(data, size, entry + 8);
  }
  if (n != wantN || count != wantCount || offset + length > size) std::abort();
  if (length && std::memcmp(bytes, data + offset, size_t(length)) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = "/tmp/bif_reader_fuzz." + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    // The folder goes when the run ends, so that replays leave nothing behind.
    static std::string folder = d;
    std::atexit([] {
      std::remove((folder + "/kestra.key").c_str());
      std::remove((folder + "/a.bif").c_str());
      rmdir(folder.c_str());
    });
    std::vector<uint8_t> key = FixedKey();
    FILE* f = std::fopen((d + "/kestra.key").c_str(), "wb");
    if (f) {
      std::fwrite(key.data(), 1, key.size(), f);
      std::fclose(f);
    }
    // The installation root is the current folder when the roots are set;
    // the fuzzer's own relative paths need the old one back afterwards.
    char old[4096];
    if (getcwd(old, sizeof old) && chdir(d.c_str()) == 0) {
      dimmSetRoots();
      if (chdir(old) != 0) return d;
    }
    return d;
  }();
  FILE* f = std::fopen((dir + "/a.bif").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  dimmLoadKeyFile("install:/kestra.key");
  volatile uint32_t sink = 0;
  for (int32_t i = 0; i < dimmGetResourceCount(); ++i) {
    uint32_t n = 0, count = 0;
    CResView view;
    const uint32_t locator = uint32_t(dimmGetResourceLocator(("R" + std::to_string(i)).c_str(), 1000));
    uint8_t* bytes = dimmReadBifResource(locator, n, count, view);
    Check(data, size, locator, bytes, n, count);
    uint64_t total = uint64_t(n) * count;  // count is 1 for a plain file
    for (uint64_t k = 0; bytes && k < total; k += 97) sink = sink + bytes[k];
    if (bytes && total) sink = sink + bytes[total - 1];
    dimmUnmapView(view);
  }
  dimmResetResourceTable();
  return 0;
}
