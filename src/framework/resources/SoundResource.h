// CWavResource: a sound in one of three containers (ACM "WAVC", RIFF WAVE, Ogg Vorbis), handed on as 16-bit PCM.
#pragma once

#include <cstdint>

#include "framework/resources/CResource.h"

// The two names of the ACM decoding stream's calls that the decoder hook
// below takes, as audio/AcmSeam.h declares them (the same alias may be
// declared twice): the decoder itself lives with the audio code, above.
using AcmReadCallback = int32_t (*)(void* user, void* buffer, int32_t bytes);
struct AcmStream;

// The Windows wave-format layout the sound code reads: 18 bytes when stored.
struct WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};

// A sound resource (type 4). Parse recognises the container by its first four
// bytes and fills in the format and sizes; CopyPcm then decodes (ACM, Ogg) or
// copies (RIFF) the samples. The format record is always the resource's own
// copy, never a pointer into the data, so a short "fmt " chunk cannot make the
// sound code read past it.
class CWavResource : public CResource {
 public:
  ~CWavResource() override;

  bool Parse(uint8_t* data) override;
  void OnUnload() override;

  // Null when not parsed.
  const WAVEFORMATEX* GetFormat() const { return m_pFormat; }
  // Bytes of 16-bit PCM the sound yields; 0 when not parsed.
  uint32_t GetDataSize() const { return m_pFormat ? m_nDecodedSize : 0; }
  // Fills the destination (at least GetDataSize() bytes) with the PCM.
  bool CopyPcm(uint8_t* destination);

  bool m_bACM = false;
  bool m_bOgg = false;
  uint32_t m_nDecodedSize = 0;
  uint32_t m_nStoredSize = 0;
  const uint8_t* m_pSamples = nullptr;
  WAVEFORMATEX* m_pFormat = nullptr;

 private:
  bool ParseWavc(const uint8_t* data);
  bool ParseRiff(const uint8_t* data);
  bool ParseOgg(const uint8_t* data);
  void DropFormat();

  WAVEFORMATEX m_format{};
};

namespace vortan {

// The ACM decoding stream (audio/AcmSeam.h) lives with the audio code, which
// sits above the resources; the program installs its three calls at start-up
// so this library needs no link to it. Without them no WAVC sound decodes.
struct AcmDecoder {
  AcmStream* (*open)(AcmReadCallback read, void* user, int32_t* channels, int32_t* rate, int32_t* samples) = nullptr;
  int32_t (*read)(AcmStream* stream, void* buffer, int32_t bytes) = nullptr;
  void (*close)(AcmStream* stream) = nullptr;
};
void SetAcmDecoder(const AcmDecoder& decoder);

// The in-memory stream the Ogg Vorbis library reads a resident sound from.
struct OggMemoryStream {
  const uint8_t* data = nullptr;
  int64_t position = 0;
  int64_t size = 0;
};
size_t OggMemoryRead(void* buffer, size_t size, size_t count, void* stream);
int OggMemorySeek(void* stream, int64_t offset, int whence);
long OggMemoryTell(void* stream);

// The in-memory source the ACM decoder reads compressed bytes from.
struct AcmMemorySource {
  const uint8_t* start = nullptr;
  const uint8_t* current = nullptr;
  uint32_t length = 0;
};
int32_t AcmMemoryRead(void* source, void* buffer, int32_t bytes);

}  // namespace vortan
