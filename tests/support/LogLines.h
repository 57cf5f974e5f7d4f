// Readers of a program's log text for the whole-program tests.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vortan::testing {

// The number right after the first `prefix` at or after byte `from`; -1
// when the prefix is missing.
inline int NumberAfter(const std::string& log, const std::string& prefix, size_t from = 0) {
  const size_t at = log.find(prefix, from);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + prefix.size());
}

// The log's lines that hold `prefix`, each from the prefix on (the log's
// own header cut off), in order, from byte `from` to byte `to`.
inline std::vector<std::string> LinesWith(const std::string& log, const std::string& prefix, size_t from = 0,
                                          size_t to = std::string::npos) {
  std::vector<std::string> lines;
  std::istringstream in(log.substr(from, to == std::string::npos ? std::string::npos : to - from));
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

}  // namespace vortan::testing
