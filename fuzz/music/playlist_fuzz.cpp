// Fuzzes the playlist loader: two songs read from the same text, then every table lookup.
#include <cstddef>
#include <cstdint>

#include "FuzzInstall.h"
#include "audio/music/MusicPlayer.h"

// Stores the input as two playlist files, loads them plus a name with no file, then queries songs,
// entries and transitions from one below to one past each count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = FuzzInstallDir("playlist_fuzz");
  if (!FuzzWrite(dir + "/music/a.mus", data, size) || !FuzzWrite(dir + "/music/b.mus", data, size)) return 0;
  musicInit(nullptr);
  setMusicFolder("install:/music/", "acm");
  const char* names[] = {"a.mus", "B.MUS", "missing"};
  loadPlaylists(names, 3);
  volatile int32_t sink = 0;
  char path[256];
  // With three songs, s runs from -1 to 3, so both ends are invalid indices.
  for (int32_t s = -1; s <= musicSongCount(); ++s) {
    for (int32_t e = -1; e <= musicEntryCount(s); ++e) {
      for (int32_t t = -1; t <= musicSongCount(); ++t) sink = sink + musicTransition(s, e, t);
      // A null tag skips the path lookup.
      if (const char* tag = musicEntryTag(s, e)) sink = sink + musicPiecePath(s, tag, path, sizeof path);
      if (const char* name = musicEntryName(s, e)) sink = sink + musicPiecePath(s, name, path, sizeof path);
    }
  }
  musicShutdown();
  return 0;
}
