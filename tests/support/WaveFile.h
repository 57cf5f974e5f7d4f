// OpenAL Soft's wave-file output read back: the 16-bit samples of a wave file's data chunk, their level and the level of one tone among them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/TempDir.h"

namespace vortan::testing {

// The samples of the data chunk of a 16-bit wave file; a chunk whose size
// runs past the end or is still 0 (a writer that did not finish) gives
// what is there.
inline std::vector<int16_t> WaveSamples(const Bytes& wav) {
  std::vector<int16_t> out;
  size_t at = 12;
  while (wav.size() >= 12 && at + 8 <= wav.size()) {
    const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    if (!std::memcmp(wav.data() + at, "data", 4)) {
      const size_t rest = wav.size() - at - 8;
      const size_t n = (size == 0 ? rest : std::min<size_t>(size, rest)) / 2;
      out.resize(n);
      if (n != 0) std::memcpy(out.data(), wav.data() + at + 8, 2 * n);
      return out;
    }
    if (size > wav.size() - at - 8) break;
    at += 8 + size + (size & 1);
  }
  return out;
}

// The RMS of the data chunk's samples; -1 when there are none.
inline double WaveRms(const Bytes& wav) {
  const std::vector<int16_t> s = WaveSamples(wav);
  if (s.empty()) return -1;
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return std::sqrt(sum / double(s.size()));
}

// The amplitude of the tone of `frequency` Hz in samples [from, from + n)
// at `rate` samples a second (Goertzel's single-bin transform).
inline double ToneLevel(const std::vector<int16_t>& s, size_t from, size_t n, double frequency, double rate) {
  const double w = 2.0 * M_PI * frequency / rate, c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + n && i < s.size(); ++i) {
    const double s0 = double(s[i]) + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return n == 0 ? 0 : 2.0 * std::sqrt(std::max(0.0, power)) / double(n);
}

}  // namespace vortan::testing
