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
  if (alcGetCurrentContext()) return true;
  if (!g_device) g_device = alcOpenDevice(nullptr);
  if (!g_device) {
    LogWarn("Movie sound: no OpenAL device could be opened; movies play silently");
    return false;
  }
  if (!g_context) g_context = alcCreateContext(g_device, nullptr);
  if (!g_context || !alcMakeContextCurrent(g_context)) {
    LogWarn("Movie sound: the OpenAL context could not be made current; movies play silently");
    return false;
  }
  return true;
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
