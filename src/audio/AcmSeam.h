// The ACM decoding stream that sound resources and the music player open over compressed bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Delivers up to `bytes` bytes of ACM data into the buffer; answers the count
// (0 at the end).
using AcmReadCallback = int32_t (*)(void* user, void* buffer, int32_t bytes);

struct AcmStream;

// A decoding stream over ACM data read through the callback, or null when it
// cannot be made, the data does not begin with the ACM signature, or its
// header describes blocks this decoder refuses (no rows while samples are
// left, or more than 2^22 values a block). Reports the channels, sample rate
// and sample count (the 16-bit samples of all channels); zeros on failure.
AcmStream* AudioStreamOpen(AcmReadCallback read, void* user, int32_t* channels, int32_t* rate, int32_t* samples);
// Writes up to `bytes` bytes of 16-bit PCM, whole samples only (an odd count
// leaves its last byte alone); answers the count, 0 when the stream holds no
// more samples. A block that cannot be unpacked ends the data for good.
int32_t AcmReadSamples(AcmStream* stream, void* buffer, int32_t bytes);
void AudioStreamClose(AcmStream* stream);
// The music player's name for the same close.
inline void AcmClose(AcmStream* stream) { AudioStreamClose(stream); }

// Allocation hooks of the decoder's state, buffers and shared table (SDL's
// allocator by default); tests install failing ones. Null restores them.
using AcmAllocFn = void* (*)(size_t bytes);
using AcmFreeFn = void (*)(void* block);
void AcmSetAllocator(AcmAllocFn alloc, AcmFreeFn release);
// True while at least one decoder holds the shared amplitude table.
bool AcmAmplitudeTableAllocated();
