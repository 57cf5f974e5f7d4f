// The OpenAL context that movie sound plays through until the sound mixer owns one.
#pragma once

namespace vortan {

// Makes an OpenAL context current, opening the default device when none is
// current yet; true when a context is current afterwards. The mixer, once it
// opens the device itself, makes this a check that its context exists.
bool MovieAudioEnsureContext();
// Closes the device and context this seam opened (nothing when it opened
// none), so that an output driver writing a file finishes it.
void MovieAudioShutdown();

}  // namespace vortan
