// The ACM decoder: bit reader, column unpacking into one block buffer, and the in-place integer inverse transform.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "audio/AcmSeam.h"

namespace {

constexpr int32_t kInputSize = 512;
// Header bits can ask for 32768 columns of 4095 rows; a block is capped well
// below that so a few header bits cannot allocate half a gigabyte.
constexpr int64_t kMaxBlockValues = int64_t(1) << 22;

void* DefaultAlloc(size_t bytes) { return SDL_malloc(bytes); }
void DefaultFree(void* block) { SDL_free(block); }

AcmAllocFn g_alloc = DefaultAlloc;
AcmFreeFn g_free = DefaultFree;

// One amplitude table serves every open decoder: each block rewrites the
// entries it uses before unpacking, so decoders read in turn never see one
// another's steps.
int16_t* g_ampBase = nullptr;
int32_t g_openDecoders = 0;

void* Calloc(size_t bytes) {
  void* p = g_alloc(bytes ? bytes : 1);
  if (p) std::memset(p, 0, bytes ? bytes : 1);
  return p;
}

// Digit tables of the packed codes: a value indexes the digits it stands for
// (two or three bits per digit); indices past the table mean all digits 0.
struct DigitTables {
  uint8_t t3[27];
  uint16_t t5[125];
  uint8_t t11[121];
  DigitTables() {
    for (int v = 0; v < 27; ++v) t3[v] = uint8_t((v % 3) | ((v / 3 % 3) << 2) | ((v / 9) << 4));
    for (int v = 0; v < 125; ++v) t5[v] = uint16_t((v % 5) | ((v / 5 % 5) << 3) | ((v / 25) << 6));
    for (int v = 0; v < 121; ++v) t11[v] = uint8_t((v % 11) | ((v / 11) << 4));
  }
};

const DigitTables& Digits() {
  static const DigitTables tables;
  return tables;
}

}  // namespace

// Decoder state; the wrap values of the transform's first stage are 16-bit,
// those of the later stages 32-bit, and both persist from block to block.
struct AcmStream {
  AcmReadCallback read = nullptr;
  void* user = nullptr;
  uint8_t* input = nullptr;
  int32_t inputPos = 0;
  int32_t inputLeft = 0;
  uint64_t bits = 0;
  int32_t bitCount = 0;
  int32_t level = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t blockSize = 0;
  int16_t* wrapFirst = nullptr;  // columns values
  int32_t* wrapRest = nullptr;   // columns - 2 values
  int32_t* block = nullptr;
  int32_t stepRows = 0;
  int32_t stepValues = 0;
  int32_t channels = 0;
  int32_t rate = 0;
  int64_t samplesLeft = 0;
  int32_t blockPos = 0;
  int32_t valuesLeft = 0;
  bool failed = false;  // a block could not be unpacked: the data has ended
};

namespace {

void Refill(AcmStream* s) {
  int32_t n = s->read ? s->read(s->user, s->input, kInputSize) : 0;
  if (n <= 0) {
    // Past the end of the data the stream reads as zero bits.
    std::memset(s->input, 0, kInputSize);
    n = kInputSize;
  }
  s->inputPos = 0;
  s->inputLeft = std::min(n, kInputSize);
}

uint32_t TakeBits(AcmStream* s, int n) {
  while (s->bitCount < n) {
    if (s->inputLeft == 0) Refill(s);
    s->bits |= uint64_t(s->input[s->inputPos++]) << s->bitCount;
    --s->inputLeft;
    s->bitCount += 8;
  }
  uint32_t v = uint32_t(s->bits & ((uint64_t(1) << n) - 1));
  s->bits >>= n;
  s->bitCount -= n;
  return v;
}

// Writes a column's rows. `amp` is the table's middle (index 0).
bool FillColumn(AcmStream* s, int code, int32_t column, const int16_t* amp) {
  static const int kM2[4] = {-2, -1, 1, 2};
  static const int kM3[4] = {-3, -2, 2, 3};
  static const int kM4[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
  const int32_t rows = s->rows;
  const int32_t cols = s->columns;
  int32_t* out = s->block + column;
  auto put = [&](int32_t row, int32_t v) { out[int64_t(row) * cols] = v; };
  const DigitTables& d = Digits();
  int32_t r = 0;
  switch (code) {
    case 0:
      for (; r < rows; ++r) put(r, 0);
      return true;
    case 1:
    case 2:
    case 25:
    case 28:
    case 30:
    case 31:
      return false;
    case 19:
      while (r < rows) {
        uint32_t v = TakeBits(s, 5);
        uint32_t packed = v < 27 ? d.t3[v] : 0;
        for (int k = 0; k < 3 && r < rows; ++k, ++r) put(r, amp[int((packed >> (2 * k)) & 3) - 1]);
      }
      return true;
    case 22:
      while (r < rows) {
        uint32_t v = TakeBits(s, 7);
        uint32_t packed = v < 125 ? d.t5[v] : 0;
        for (int k = 0; k < 3 && r < rows; ++k, ++r) put(r, amp[int((packed >> (3 * k)) & 7) - 2]);
      }
      return true;
    case 29:
      while (r < rows) {
        uint32_t v = TakeBits(s, 7);
        uint32_t packed = v < 121 ? d.t11[v] : 0;
        for (int k = 0; k < 2 && r < rows; ++k, ++r) put(r, amp[int((packed >> (4 * k)) & 15) - 5]);
      }
      return true;
    default:
      break;
  }
  if (code >= 3 && code <= 16) {
    const int32_t half = 1 << (code - 1);
    for (; r < rows; ++r) put(r, amp[int32_t(TakeBits(s, code)) - half]);
    return true;
  }
  // Codes 17..27 (less 19, 22, 25): a 0 stands for zero rows (two of them in
  // the codes that pair zeros), then the amplitude's own bits follow.
  const bool pairs = code == 17 || code == 20 || code == 23 || code == 26;
  while (r < rows) {
    if (TakeBits(s, 1) == 0) {
      put(r++, 0);
      if (pairs && r < rows) put(r++, 0);
      continue;
    }
    if (pairs && TakeBits(s, 1) == 0) {
      put(r++, 0);
      continue;
    }
    int idx = 0;
    switch (code) {
      case 17:
      case 18:
        idx = TakeBits(s, 1) ? 1 : -1;
        break;
      case 20:
      case 21:
        idx = kM2[TakeBits(s, 2)];
        break;
      case 23:
      case 24:
        if (TakeBits(s, 1) == 0)
          idx = TakeBits(s, 1) ? 1 : -1;
        else
          idx = kM3[TakeBits(s, 2)];
        break;
      default:  // 26, 27
        idx = kM4[TakeBits(s, 3)];
        break;
    }
    put(r++, amp[idx]);
  }
  return true;
}

bool UnpackBlock(AcmStream* s) {
  const int32_t power = int32_t(TakeBits(s, 4));
  const int32_t step = int16_t(uint16_t(TakeBits(s, 16)));
  int16_t* amp = g_ampBase + 32768;
  for (int32_t i = 0; i < (1 << power); ++i) {
    amp[i] = int16_t(i * step);
    amp[-1 - i] = int16_t(-(i + 1) * step);
  }
  for (int32_t c = 0; c < s->columns; ++c)
    if (!FillColumn(s, int(TakeBits(s, 5)), c, amp)) return false;
  return true;
}

// One stage of the transform over k rows of s values at p. The arithmetic
// wraps in 32 bits, so hostile coefficients cannot overflow a signed value;
// valid data never comes near the limits.
template <typename Wrap>
void Juggle(Wrap* wrap, int32_t* p, int32_t s, int32_t k) {
  for (int32_t i = 0; i < s; ++i) {
    uint32_t r0 = uint32_t(int32_t(wrap[2 * i]));
    uint32_t r1 = uint32_t(int32_t(wrap[2 * i + 1]));
    int32_t* q = p + i;
    for (int32_t j = 0; j < k / 2; ++j, q += 2 * s) {
      uint32_t r2 = uint32_t(q[0]);
      q[0] = int32_t(r0 + r2 + 2 * r1);
      uint32_t r3 = uint32_t(q[s]);
      q[s] = int32_t(2 * r2 - r1 - r3);
      r0 = r2;
      r1 = r3;
    }
    wrap[2 * i] = Wrap(int32_t(r0));
    wrap[2 * i + 1] = Wrap(int32_t(r1));
  }
}

void JuggleBlock(AcmStream* s) {
  if (s->level == 0) return;
  int32_t left = s->rows;
  int64_t offset = 0;
  while (left > 0) {
    int32_t* p = s->block + offset;
    int32_t k = 2 * std::min(left, s->stepRows);
    int32_t cols = s->columns / 2;
    Juggle(s->wrapFirst, p, cols, k);
    for (int32_t i = 0; i < k; ++i) p[i * cols] = int32_t(uint32_t(p[i * cols]) + 1u);
    int32_t* wrap = s->wrapRest;
    while (cols > 1) {
      cols /= 2;
      k *= 2;
      Juggle(wrap, p, cols, k);
      wrap += 2 * cols;
    }
    left -= s->stepRows;
    offset += s->stepValues;
  }
}

void FreeStream(AcmStream* s) {
  g_free(s->input);
  g_free(s->wrapFirst);
  g_free(s->wrapRest);
  g_free(s->block);
  g_free(s);
}

void Report(int32_t* channels, int32_t* rate, int32_t* samples, int32_t c, int32_t r, int32_t n) {
  if (channels) *channels = c;
  if (rate) *rate = r;
  if (samples) *samples = n;
}

}  // namespace

void AcmSetAllocator(AcmAllocFn alloc, AcmFreeFn release) {
  g_alloc = alloc ? alloc : DefaultAlloc;
  g_free = release ? release : DefaultFree;
}

bool AcmAmplitudeTableAllocated() { return g_ampBase != nullptr; }

AcmStream* AudioStreamOpen(AcmReadCallback read, void* user, int32_t* channels, int32_t* rate, int32_t* samples) {
  Report(channels, rate, samples, 0, 0, 0);
  auto* s = static_cast<AcmStream*>(Calloc(sizeof(AcmStream)));
  if (s == nullptr) return nullptr;
  new (s) AcmStream();
  ++g_openDecoders;
  s->read = read;
  s->user = user;
  s->input = static_cast<uint8_t*>(Calloc(kInputSize));
  bool ok = s->input != nullptr;
  uint32_t count = 0;
  if (ok) {
    ok = TakeBits(s, 24) == 0x032897 && TakeBits(s, 8) == 1;
  }
  if (ok) {
    count = TakeBits(s, 16);
    count |= TakeBits(s, 16) << 16;
    s->channels = int32_t(TakeBits(s, 16));
    s->rate = int32_t(TakeBits(s, 16));
    s->level = int32_t(TakeBits(s, 4));
    s->rows = int32_t(TakeBits(s, 12));
    s->columns = 1 << s->level;
    const int64_t values = int64_t(s->rows) * s->columns;
    // No rows with samples left would unpack empty blocks forever.
    ok = !(s->rows == 0 && count != 0) && values <= kMaxBlockValues;
    s->blockSize = int32_t(values);
  }
  if (ok && s->level != 0) {
    s->wrapFirst = static_cast<int16_t*>(Calloc(sizeof(int16_t) * size_t(s->columns)));
    s->wrapRest = static_cast<int32_t*>(Calloc(sizeof(int32_t) * size_t(std::max(s->columns - 2, 0))));
    ok = s->wrapFirst != nullptr && s->wrapRest != nullptr;
  }
  if (ok) {
    s->stepRows = std::max(2048 / s->columns - 2, 1);
    s->stepValues = s->stepRows * s->columns;
    s->block = static_cast<int32_t*>(Calloc(sizeof(int32_t) * size_t(s->blockSize)));
    ok = s->block != nullptr;
  }
  s->samplesLeft = count;
  if (ok && g_ampBase == nullptr) {
    g_ampBase = static_cast<int16_t*>(Calloc(sizeof(int16_t) * 65536));
    ok = g_ampBase != nullptr;
  }
  if (!ok) {
    AudioStreamClose(s);
    return nullptr;
  }
  Report(channels, rate, samples, s->channels, s->rate, int32_t(count));
  return s;
}

int32_t AcmReadSamples(AcmStream* s, void* buffer, int32_t bytes) {
  if (s == nullptr || buffer == nullptr || bytes < 2) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t written = 0;
  while (bytes - written >= 2) {
    if (s->valuesLeft == 0) {
      if (s->failed || s->samplesLeft <= 0) break;
      if (!UnpackBlock(s)) {
        s->failed = true;
        break;
      }
      JuggleBlock(s);
      s->blockPos = 0;
      s->valuesLeft = s->blockSize;
      s->samplesLeft -= s->blockSize;
      if (s->samplesLeft < 0) {
        s->valuesLeft = int32_t(s->blockSize + s->samplesLeft);
        s->samplesLeft = 0;
      }
      if (s->valuesLeft == 0) break;
    }
    int32_t n = std::min(s->valuesLeft, (bytes - written) / 2);
    const int32_t* v = s->block + s->blockPos;
    for (int32_t i = 0; i < n; ++i) {
      int16_t sample = int16_t(v[i] >> s->level);
      std::memcpy(out + written + 2 * i, &sample, 2);
    }
    written += 2 * n;
    s->blockPos += n;
    s->valuesLeft -= n;
  }
  return written;
}

void AudioStreamClose(AcmStream* s) {
  if (s == nullptr) return;
  FreeStream(s);
  if (--g_openDecoders == 0) {
    g_free(g_ampBase);
    g_ampBase = nullptr;
  }
}
