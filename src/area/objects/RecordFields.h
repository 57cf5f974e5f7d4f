// Little-endian field helpers over a fixed record kept as bytes (ambient sounds, static animations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vortan::records {

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// A zero-padded text field up to its first zero byte.
inline std::string FieldText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}
// Writes text zero-padded into an n-byte field (cut at n).
inline void PutText(uint8_t* p, size_t n, const std::string& s) {
  for (size_t i = 0; i < n; ++i) p[i] = i < s.size() ? uint8_t(s[i]) : 0;
}

}  // namespace vortan::records
