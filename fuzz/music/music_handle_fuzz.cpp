// Fuzzes the music handle layer: recognition (Ogg, SFAD, ACM), prefix blocks, reads and seeks both ways.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInstall.h"
#include "audio/music/MusicPlayer.h"

namespace {
bool AllCompressed(const char*) { return true; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = FuzzInstallDir("music_handle_fuzz");
  if (!FuzzWrite(dir + "/music/x.acm", data, size)) return 0;
  musicInit(AllCompressed);
  int32_t h = audioOpen("install:/music/x.acm", 0x8000);
  if (h > 0) {
    std::vector<uint8_t> buf(3000);
    // Seeks stay within a few hundred kilobytes so one input runs quickly.
    audioRead(h, buf.data(), 777);
    audioSeek(h, 40000, 0);
    audioRead(h, buf.data(), 3000);
    audioSeek(h, -30000, 1);
    audioRead(h, buf.data(), 1001);
    audioSeek(h, -audioGetSize(h) + 100, 2);
    audioRead(h, buf.data(), 64);
    audioClose(h);
  }
  musicShutdown();
  return 0;
}
