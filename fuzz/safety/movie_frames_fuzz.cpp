// Fuzz target: a movie resource over the input decodes its VP8 frames, alpha planes and Vorbis packets, looping once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <AL/alc.h>
#include <SDL.h>
#include <stdlib.h>

#include "framework/resources/MovieDraw.h"
#include "framework/resources/MovieResource.h"
#include "framework/resources/WebmDemux.h"

namespace {

// One OpenAL context on the null device for the whole run, so the sound
// track's Vorbis packets are decoded and queued as in the program.
bool FuzzSoundContext() {
  static ALCcontext* context = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* made = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
    if (made != nullptr) alcMakeContextCurrent(made);
    return made;
  }();
  return context != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    vortan::SetMovieSoundContext(FuzzSoundContext);
    return true;
  }();
  (void)ready;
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
