// Installs a video object or a sound mixer of a test as the process's own, the way the framework object does for its own.
#pragma once

#include "audio/ProcessSoundMixer.h"
#include "render/draw/ProcessVideo.h"

namespace vortan::testing {

// For tests without a framework object: taking a source away leaves none
// installed, not the one installed before.

namespace detail {
inline CVideo*& HeldVideo() {
  static CVideo* video = nullptr;
  return video;
}
inline CSoundMixer*& HeldSoundMixer() {
  static CSoundMixer* mixer = nullptr;
  return mixer;
}
}  // namespace detail

// ProcessVideo() answers `video` from now on, and a video object that is made
// or initialised becomes the held one (as the framework object keeps its
// own); the video object stays the test's. Null takes the source and the
// keeper away again.
inline void InstallProcessVideo(CVideo* video) {
  detail::HeldVideo() = video;
  SetProcessVideoSource(video != nullptr ? +[] { return detail::HeldVideo(); } : nullptr);
  SetProcessVideoKeeper(video != nullptr ? +[](CVideo* v) { detail::HeldVideo() = v; } : nullptr);
}

// ProcessSoundMixer() answers `mixer` from now on; null takes the source away.
inline void InstallProcessSoundMixer(CSoundMixer* mixer) {
  detail::HeldSoundMixer() = mixer;
  SetProcessSoundMixerSource(mixer != nullptr ? +[] { return detail::HeldSoundMixer(); } : nullptr);
}

// A held video object for the lifetime of a test or fixture. Made without
// one, it still installs the keeper, so CreateVideoObject's object becomes
// the held one.
class ScopedProcessVideo {
 public:
  explicit ScopedProcessVideo(CVideo* video = nullptr) {
    detail::HeldVideo() = video;
    SetProcessVideoSource(+[] { return detail::HeldVideo(); });
    SetProcessVideoKeeper(+[](CVideo* v) { detail::HeldVideo() = v; });
  }
  ~ScopedProcessVideo() { InstallProcessVideo(nullptr); }
  ScopedProcessVideo(const ScopedProcessVideo&) = delete;
  ScopedProcessVideo& operator=(const ScopedProcessVideo&) = delete;

  CVideo* get() const { return detail::HeldVideo(); }
  void set(CVideo* video) { detail::HeldVideo() = video; }
};

// A held sound mixer for the lifetime of a test or fixture.
class ScopedProcessSoundMixer {
 public:
  explicit ScopedProcessSoundMixer(CSoundMixer* mixer) { InstallProcessSoundMixer(mixer); }
  ~ScopedProcessSoundMixer() { InstallProcessSoundMixer(nullptr); }
  ScopedProcessSoundMixer(const ScopedProcessSoundMixer&) = delete;
  ScopedProcessSoundMixer& operator=(const ScopedProcessSoundMixer&) = delete;
};

}  // namespace vortan::testing
