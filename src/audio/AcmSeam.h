// The ACM decoding stream that sound resources open over their compressed bytes.
#pragma once

#include <cstdint>

// Delivers up to `bytes` bytes of ACM data into the buffer; answers the count
// (0 at the end).
using AcmReadCallback = int32_t (*)(void* user, void* buffer, int32_t bytes);

struct AcmStream;

// A decoding stream over ACM data read through the callback, or null when it
// cannot be made or the data does not begin with the ACM signature. Reports
// the channels, sample rate and sample count.
AcmStream* AudioStreamOpen(AcmReadCallback read, void* user, int32_t* channels, int32_t* rate, int32_t* samples);
// Writes up to `bytes` bytes of 16-bit PCM; answers the count, 0 when the
// stream holds no more samples.
int32_t AcmReadSamples(AcmStream* stream, void* buffer, int32_t bytes);
void AudioStreamClose(AcmStream* stream);
