// Wildcard mask matching for folder searches.
#include "framework/core/Wildcard.h"

namespace vortan {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Length of the UTF-8 character at name[i]: the lead byte and the
// continuation bytes that follow it (a stray byte counts alone).
size_t CharLength(std::string_view name, size_t i) {
  size_t j = i + 1;
  if (static_cast<unsigned char>(name[i]) >= 0xC0)
    while (j < name.size() && (static_cast<unsigned char>(name[j]) & 0xC0) == 0x80) ++j;
  return j - i;
}

// Greedy match with one resume point per '*': on a mismatch the last star
// takes one more character. Linear in practice and O(mask × name) at worst,
// so hostile masks cannot blow up.
bool MatchPlain(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
      continue;
    }
    if (m < mask.size() && mask[m] == '?') {
      ++m;
      n += CharLength(name, n);
      continue;
    }
    if (m < mask.size() && Fold(mask[m]) == Fold(name[n])) {
      ++m;
      ++n;
      continue;
    }
    if (starMask == std::string_view::npos) return false;
    m = starMask;
    starName += CharLength(name, starName);
    n = starName;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool WildcardMatch(std::string_view mask, std::string_view name) {
  if (mask.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.empty()) return false;
  if (name == "." || name == "..") return mask == "*" || mask == "*.*";
  if (MatchPlain(mask, name)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
    return MatchPlain(mask.substr(0, mask.size() - 2), name);
  return false;
}

}  // namespace vortan
