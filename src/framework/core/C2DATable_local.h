// Small scanning helpers shared by the 2DA, IDS and INI readers (internal).
#pragma once

#include <string_view>

namespace vortan::table_text {

// White space as the C library's isspace sees it in the default locale.
constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  return s;
}
constexpr std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}
constexpr std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// The next word of blank-separated text (runs of blanks separate, nothing
// else does); false when only blanks remain.
inline bool NextWord(std::string_view& rest, std::string_view& word) {
  size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    rest = {};
    return false;
  }
  size_t e = rest.find(' ', b);
  word = rest.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
  rest = e == std::string_view::npos ? std::string_view() : rest.substr(e);
  return true;
}

}  // namespace vortan::table_text
