// The fixture generator's runner.
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vortan::testing {
namespace {

// Single quotes keep the shell from expanding anything inside; an embedded quote closes the
// string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

int RunFixtureGen(const std::vector<std::string>& args) {
  const char* gen = std::getenv("VORTAN_FIXTURE_GEN");
  std::string cmd = Quote(VORTAN_PYTHON) + " " + Quote(gen ? gen : VORTAN_FIXTURE_GEN_DEFAULT);
  // Appended piece by piece: GCC 12 sees an overlap (-Wrestrict) in
  // " " + std::string that cannot happen.
  for (const auto& a : args) cmd.append(" ").append(Quote(a));
  // popen's pipe carries standard output only, so error text must be merged to reach the failure
  // message.
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return -1;
  }
  std::string output;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
  // Comes after reading to end of file, so the child never blocks on a full pipe.
  int status = pclose(p);
  // Exit 3 gives 3; death by a signal gives -1.
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0) ADD_FAILURE() << "fixture generator failed (" << code << "): " << cmd << "\n" << output;
  return code;
}

}  // namespace vortan::testing
