// The movie sound's OpenAL context seam: the default device, opened on first need.
#include "audio/MovieAudioSeam.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "framework/core/Log.h"

namespace vortan {

namespace {
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
}  // namespace

bool MovieAudioEnsureContext() {
  // Movies play through the mixer's context and open no device of their
  // own: while sound is down (disabled, no device, suspended) they are silent.
  if (alcGetCurrentContext() != nullptr) return true;
  LogWarn("Movie sound: sound is down; the movie plays silently");
  return false;
}

void MovieAudioShutdown() {
  if (g_context) {
    if (alcGetCurrentContext() == g_context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_context);
    g_context = nullptr;
  }
  if (g_device) {
    alcCloseDevice(g_device);
    g_device = nullptr;
  }
}

}  // namespace vortan
