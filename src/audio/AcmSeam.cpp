// The ACM stream's null behaviour until the decoder exists: no stream opens.
#include "audio/AcmSeam.h"

AcmStream* AudioStreamOpen(AcmReadCallback, void*, int32_t* channels, int32_t* rate, int32_t* samples) {
  // Reporting zeros matches what a failed open reports.
  if (channels) *channels = 0;
  if (rate) *rate = 0;
  if (samples) *samples = 0;
  return nullptr;
}

int32_t AcmReadSamples(AcmStream*, void*, int32_t) { return 0; }

void AudioStreamClose(AcmStream*) {}
