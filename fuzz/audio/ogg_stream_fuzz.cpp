// Fuzzes the Ogg Vorbis stream over a mapped file: open, the reported size, and reads to the end.
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/acm/OggStream.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string d = "/tmp/ogg_stream_fuzz." + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    // The installation root is the current folder when the roots are set.
    char old[4096];
    if (getcwd(old, sizeof old) && chdir(d.c_str()) == 0) {
      dimmSetRoots();
      if (chdir(old) != 0) return d;
    }
    return d;
  }();
  FILE* f = std::fopen((dir + "/song.ogg").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  CMappedFile* file = dimmStreamOpen("install:/song.ogg");
  if (file == nullptr) return 0;
  int32_t channels = 0, rate = 0, bytes = 0;
  OggStream* s = OpenOggStream(nullptr, file, &channels, &rate, &bytes);
  if (s) {
    std::vector<uint8_t> out(8191);
    size_t total = 0;
    for (int32_t n; total < (8u << 20) && (n = OggReadSamples(s, out.data(), int32_t(out.size()))) > 0;)
      total += size_t(n);
    OggClose(s);
  }
  dimmStreamClose(file);
  return 0;
}
