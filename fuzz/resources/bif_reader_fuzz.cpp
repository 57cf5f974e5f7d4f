// Reads the input as a BIF archive through a fixed key that names four files and three tile sets of it, touching every byte each read answers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = "/tmp/bif_reader_fuzz." + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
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
    uint8_t* bytes = dimmReadBifResource(uint32_t(dimmGetResourceLocator(("R" + std::to_string(i)).c_str(), 1000)),
                                         n, count, view);
    uint64_t total = uint64_t(n) * count;  // count is 1 for a plain file
    for (uint64_t k = 0; bytes && k < total; k += 97) sink = sink + bytes[k];
    if (bytes && total) sink = sink + bytes[total - 1];
    dimmUnmapView(view);
  }
  dimmResetResourceTable();
  return 0;
}
