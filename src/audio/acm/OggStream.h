// The Ogg Vorbis stream the music player decodes through, with the ACM stream's shape.
#pragma once

#include <cstdint>

#include "audio/AcmSeam.h"

class CMappedFile;
struct OggStream;

// Opens Ogg Vorbis data read from the mapped file (from its current
// position); the read callback is not used and stands for the shape the
// music player shares with the ACM stream. Reports channels, rate and the
// size in bytes of the 16-bit PCM (total frames × channels × 2). Null with
// all three 0 when the data is not Ogg Vorbis or vorbisfile knows neither
// its format nor its total length.
OggStream* OpenOggStream(AcmReadCallback read, CMappedFile* file, int32_t* channels, int32_t* rate, int32_t* size);
// Writes up to `bytes` bytes of little-endian 16-bit PCM, whole frames only;
// answers the count,
// 0 at the end, -1 on a decoding error (the decoder is cleared then and
// further reads answer 0).
int32_t OggReadSamples(OggStream* stream, void* buffer, int32_t bytes);
void OggClose(OggStream* stream);
