// Fuzz target: a movie resource over the input decodes its VP8 frames, alpha planes and Vorbis packets, looping once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "framework/resources/MovieDraw.h"
#include "framework/resources/MovieResource.h"
#include "framework/resources/WebmDemux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    return true;
  }();
  (void)quiet;
  // Frames are allocated at their stated size when the movie parses; a
  // stated size beyond what a test movie needs only measures the allocator.
  {
    vortan::WebmDemux probe;
    if (!probe.Open(data, size, "probe")) return 0;
    for (const vortan::WebmTrack& t : probe.Tracks())
      if (t.kind == vortan::WebmTrack::kVideo && uint64_t(t.width) * t.height > 512 * 512) return 0;
  }
  // Exactly sized, so that a read past the input is caught.
  std::vector<uint8_t> bytes(data, data + size);
  vortan::MovieBufferTarget target;
  target.npot = size > 0 && (data[size - 1] & 1) != 0;  // both the RGBA and the YUV path
  vortan::SetMovieDrawTarget(&target);
  {
    CWbmResource movie;
    movie.m_name = "FUZZ";
    movie.m_type = 1023;
    movie.m_data = bytes.data();
    movie.m_size = uint32_t(bytes.size());
    if (movie.Parse(movie.m_data)) {
      movie.SetLoop(true);
      movie.SetRect(0, 0, 64, 64);
      for (int i = 0; i < 48 && !movie.IsFinished(); ++i) {
        movie.UpdateFrame();
        movie.Draw();
      }
    }
    movie.OnUnload();
    movie.m_data = nullptr;
  }
  vortan::SetMovieDrawTarget(nullptr);
  return 0;
}
