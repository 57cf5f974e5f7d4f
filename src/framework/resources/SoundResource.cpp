// Sound containers: WAVC headers, RIFF chunk walking, Ogg Vorbis over memory, and PCM hand-over.
#include "framework/resources/SoundResource.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace {

// Recognises a sound by its first four bytes, records its format and where its samples lie, and
// turns those into PCM on request. Parse clears the old state and hands over to one of three
// container readers, which set m_pFormat as their last step on success, so GetDataSize and CopyPcm
// take a non-null m_pFormat as the sign of a parsed sound. The Ogg and WAVC decoders pull their
// input from memory through the callbacks here. This global holds the WAVC decoder's calls, null
// until SetAcmDecoder installs them.
vortan::AcmDecoder g_acm;

constexpr size_t kWavcHeaderSize = 0x1A;
constexpr size_t kFormatSize = 18;

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// With no close function, ov_clear leaves the stream alone; the callers keep it on their own
// stack, so there is nothing to release.
ov_callbacks MemoryCallbacks() {
  ov_callbacks cb{};
  cb.read_func = vortan::OggMemoryRead;
  cb.seek_func = vortan::OggMemorySeek;
  cb.close_func = nullptr;
  cb.tell_func = vortan::OggMemoryTell;
  return cb;
}

}  // namespace

namespace vortan {

void SetAcmDecoder(const AcmDecoder& decoder) { g_acm = decoder; }

// vorbisfile asks with a size of 1, so the byte count returned equals the item count fread would
// give. A request whose product overflows reads nothing, and near the end it is shortened: with 10
// bytes left, a request for 4096 returns 10 and the next one 0.
size_t OggMemoryRead(void* buffer, size_t size, size_t count, void* stream) {
  auto* s = static_cast<OggMemoryStream*>(stream);
  size_t want = 0;
  if (s == nullptr || !CheckedMul(size, count, want)) return 0;
  // Seeking is not limited, so a position outside the data reads nothing.
  if (s->position < 0 || s->position >= s->size) return 0;
  size_t left = size_t(s->size - s->position);
  size_t n = want < left ? want : left;
  std::memcpy(buffer, s->data + s->position, n);
  s->position += int64_t(n);
  return n;
}

// Answering 0 tells vorbisfile that the source can seek, which ov_pcm_total needs to report a
// length. The position may land outside the data; OggMemoryRead then reads nothing.
int OggMemorySeek(void* stream, int64_t offset, int whence) {
  auto* s = static_cast<OggMemoryStream*>(stream);
  if (whence == SEEK_SET)
    s->position = offset;
  else if (whence == SEEK_CUR)
    s->position += offset;
  else if (whence == SEEK_END)
    s->position = s->size + offset;
  return 0;
}

long OggMemoryTell(void* stream) { return long(static_cast<OggMemoryStream*>(stream)->position); }

// Each call continues where the last one stopped: of a 10-byte source with 8 bytes used, a request
// for 4 yields 2 and the next yields 0, which marks the end.
int32_t AcmMemoryRead(void* source, void* buffer, int32_t bytes) {
  auto* s = static_cast<AcmMemorySource*>(source);
  if (s == nullptr || bytes <= 0) return 0;
  size_t used = size_t(s->current - s->start);
  size_t left = used < s->length ? s->length - used : 0;
  size_t n = size_t(bytes) < left ? size_t(bytes) : left;
  std::memcpy(buffer, s->current, n);
  s->current += n;
  return int32_t(n);
}

}  // namespace vortan

CWavResource::~CWavResource() = default;

void CWavResource::DropFormat() { m_pFormat = nullptr; }

// All state is reset before the first check, so a refused sound leaves m_pFormat null even when a
// container flag was set, and CopyPcm tests that pointer before the flags.
bool CWavResource::Parse(uint8_t* data) {
  m_nDecodedSize = 0;
  m_nStoredSize = 0;
  m_pSamples = nullptr;
  DropFormat();
  // The flags describe the bytes of this parse only: bytes that changed
  // container since the last parse must not be decoded the old way.
  m_bACM = false;
  m_bOgg = false;
  if (data == nullptr || m_size < 4) return false;
  if (Tag(data, "WAVC")) {
    m_bACM = true;
    return ParseWavc(data);
  }
  if (Tag(data, "RIFF")) return ParseRiff(data);
  if (Tag(data, "OggS")) {
    m_bOgg = true;
    return ParseOgg(data);
  }
  vortan::LogWarn("%s.wav: not a sound container this program knows", m_name);
  return false;
}

bool CWavResource::ParseWavc(const uint8_t* data) {
  vortan::ByteReader r(data, m_size);
  uint8_t version[4] = {};
  uint32_t decoded = 0, compressed = 0, offset = 0;
  uint16_t channels = 0, bits = 0, rate = 0;
  r.skip(4);
  r.bytes(version, 4);
  r.u32le(decoded);
  r.u32le(compressed);
  r.u32le(offset);
  r.u16le(channels);
  r.u16le(bits);
  r.u16le(rate);
  static_assert(kWavcHeaderSize == 4 + 4 + 4 + 4 + 4 + 2 + 2 + 2, "WAVC header fields");
  if (!r.ok()) {
    vortan::LogWarn("%s.wav: WAVC header cut short", m_name);
    return false;
  }
  if (!Tag(version, "V1.0")) return false;
  if (!vortan::RangeInside(offset, compressed, m_size)) {
    vortan::LogWarn("%s.wav: WAVC data (%u bytes at %u) lies outside the file", m_name, compressed, offset);
    return false;
  }
  m_format = WAVEFORMATEX{};
  m_format.wFormatTag = 1;
  m_format.nChannels = channels;
  m_format.nSamplesPerSec = rate;
  m_format.wBitsPerSample = bits;
  // Header fields are 16 bits each; their products are taken unsigned.
  m_format.nBlockAlign = uint16_t(uint32_t(bits) * channels / 8);
  // For 16-bit stereo at 22050 Hz the block is 16 * 2 / 8 = 4 bytes and the rate 88200 bytes a
  // second.
  m_format.nAvgBytesPerSec = uint32_t(m_format.nBlockAlign) * uint32_t(rate);
  m_format.cbSize = 0;
  m_pSamples = data + offset;
  m_nStoredSize = compressed;
  m_nDecodedSize = decoded;
  m_pFormat = &m_format;
  return true;
}

bool CWavResource::ParseRiff(const uint8_t* data) {
  vortan::ByteReader r(data, m_size);
  uint32_t riffLength = 0;
  uint8_t wave[4] = {};
  r.skip(4);
  r.u32le(riffLength);
  r.bytes(wave, 4);
  if (!r.ok() || !Tag(wave, "WAVE")) return false;
  // The chunks end where the RIFF length says, or where the data does.
  uint64_t end = uint64_t(riffLength) + 8;
  if (end > m_size) end = m_size;
  // The two chunks may come in either order; the first of each kind counts and others are stepped
  // over.
  bool haveFormat = false, haveData = false;
  size_t pos = 12;
  while (pos + 8 <= end) {
    uint32_t size = 0;
    uint8_t tag[4] = {};
    vortan::ByteReader c = r.sub(pos, 8);
    c.bytes(tag, 4);
    c.u32le(size);
    const size_t body = pos + 8;
    if (!vortan::RangeInside(body, size, size_t(end))) {
      vortan::LogWarn("%s.wav: RIFF chunk of %u bytes at %zu runs past the data", m_name, size, pos);
      return false;
    }
    if (!haveFormat && Tag(tag, "fmt ")) {
      if (size < 4) {
        vortan::LogWarn("%s.wav: \"fmt \" chunk of %u bytes is too short", m_name, size);
        return false;
      }
      // Only the bytes the chunk holds are taken; the rest of the record
      // stays zero.
      uint8_t record[kFormatSize] = {};
      std::memcpy(record, data + body, size < kFormatSize ? size : kFormatSize);
      vortan::ByteReader f(record, kFormatSize);
      m_format = WAVEFORMATEX{};
      f.u16le(m_format.wFormatTag);
      f.u16le(m_format.nChannels);
      f.u32le(m_format.nSamplesPerSec);
      f.u32le(m_format.nAvgBytesPerSec);
      f.u16le(m_format.nBlockAlign);
      f.u16le(m_format.wBitsPerSample);
      f.u16le(m_format.cbSize);
      haveFormat = true;
    } else if (!haveData && Tag(tag, "data")) {
      m_pSamples = data + body;
      m_nStoredSize = size;
      m_nDecodedSize = size;
      haveData = true;
    }
    if (haveFormat && haveData) {
      m_pFormat = &m_format;
      return true;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: after a 5-byte chunk
    // with its body at 20, the next one starts at 26.
    pos = body + size + (size & 1);
  }
  m_pSamples = nullptr;
  m_nStoredSize = m_nDecodedSize = 0;
  vortan::LogWarn("%s.wav: RIFF file without both a \"fmt \" and a \"data\" chunk", m_name);
  return false;
}

bool CWavResource::ParseOgg(const uint8_t* data) {
  vortan::OggMemoryStream stream{data, 0, int64_t(m_size)};
  OggVorbis_File vf;
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, MemoryCallbacks()) != 0) {
    vortan::LogWarn("%s.wav: not a readable Ogg Vorbis stream", m_name);
    return false;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  ogg_int64_t frames = ov_pcm_total(&vf, -1);
  bool ok = info != nullptr && info->channels > 0 && info->channels < 256 && info->rate > 0 && frames >= 0;
  uint64_t decoded = 0;
  if (ok) {
    uint32_t blockAlign = uint32_t(2 * info->channels);
    // Two bytes per channel: 44100 stereo frames make 44100 * 4 = 176400 bytes. The sum is done in
    // 64 bits so that a length too large for the 32-bit size field can be refused.
    decoded = uint64_t(frames) * blockAlign;
    ok = decoded <= UINT32_MAX;
    if (ok) {
      m_format = WAVEFORMATEX{};
      m_format.wFormatTag = 1;
      m_format.nChannels = uint16_t(info->channels);
      m_format.nSamplesPerSec = uint32_t(info->rate);
      m_format.wBitsPerSample = 16;
      m_format.nBlockAlign = uint16_t(blockAlign);
      m_format.nAvgBytesPerSec = blockAlign * uint32_t(info->rate);
      m_format.cbSize = 0;
    }
  }
  // info belongs to vf, so its fields are copied before this call, which comes ahead of the test
  // so that both outcomes release the decoder.
  ov_clear(&vf);
  if (!ok) {
    vortan::LogWarn("%s.wav: Ogg stream with an unusable format or length", m_name);
    return false;
  }
  m_nDecodedSize = uint32_t(decoded);
  m_nStoredSize = m_size;
  // The samples are the whole file here, because CopyPcm opens the Ogg stream again from its
  // start.
  m_pSamples = data;
  m_pFormat = &m_format;
  return true;
}

bool CWavResource::CopyPcm(uint8_t* destination) {
  if (m_pFormat == nullptr || destination == nullptr) return false;
  if (!m_bACM && !m_bOgg) {
    std::memcpy(destination, m_pSamples, m_nDecodedSize);
    return true;
  }
  if (m_bOgg) {
    vortan::OggMemoryStream stream{m_pSamples, 0, int64_t(m_nStoredSize)};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, MemoryCallbacks()) != 0) {
      // The bytes changed under the parsed record; play nothing until the
      // resource is parsed again.
      DropFormat();
      return false;
    }
    uint32_t done = 0;
    while (done < m_nDecodedSize) {
      int section = 0;
      uint32_t left = m_nDecodedSize - done;
      // The request is limited to the room left, capped at what an int holds. The arguments 0, 2,
      // 1 ask for little-endian, 16-bit, signed samples.
      long n = ov_read(&vf, reinterpret_cast<char*>(destination + done), int(left > 0x7FFFFFFF ? 0x7FFFFFFF : left),
                       0, 2, 1, &section);
      if (n < 0) {
        vortan::LogWarn("%s.wav: Ogg decoding failed (%ld)", m_name, n);
        ov_clear(&vf);
        return false;
      }
      // End of stream: without this exit, a stream shorter than the expected size would loop for
      // ever.
      if (n == 0) break;
      done += uint32_t(n);
    }
    ov_clear(&vf);
    return true;
  }
  vortan::AcmMemorySource source{m_pSamples, m_pSamples, m_nStoredSize};
  int32_t channels = 0, rate = 0, samples = 0;
  if (g_acm.open == nullptr || g_acm.read == nullptr || g_acm.close == nullptr) return false;
  AcmStream* stream = g_acm.open(vortan::AcmMemoryRead, &source, &channels, &rate, &samples);
  if (stream == nullptr) return false;
  uint32_t done = 0;
  while (done < m_nDecodedSize) {
    uint32_t left = m_nDecodedSize - done;
    // The cap is even, so a capped request still covers whole 16-bit samples.
    int32_t n = g_acm.read(stream, destination + done, int32_t(left > 0x7FFFFFFE ? 0x7FFFFFFE : left));
    if (n <= 0) break;
    done += uint32_t(n);
  }
  g_acm.close(stream);
  return true;
}

void CWavResource::OnUnload() {
  if (m_pFormat == nullptr) return;
  m_nDecodedSize = 0;
  m_nStoredSize = 0;
  m_pSamples = nullptr;
  DropFormat();
}
