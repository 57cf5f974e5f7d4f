// Attribute bits of a folder entry, in the one-byte form file status and folder searches report.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace vortan::detail {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrNormal = 0x80;

// Read-only: the owner may not write. Hidden: a dot name (the convention of
// this platform). Normal stands alone when no other bit applies.
inline uint8_t AttributesOf(const struct stat& st, std::string_view name) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= kAttrHidden;
  return a ? a : kAttrNormal;
}

inline std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vortan::detail
