// Temporary folders, file helpers and environment guards for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vortan::testing {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed when the test
// passed and kept (its path printed) when the test failed, for inspection.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // path() / relative, as a string.
  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }
  // The process that made the folder (a forked child never removes it).
  pid_t owner() const { return owner_; }

 private:
  std::filesystem::path path_;
  pid_t owner_;
};

// A folder shared by the tests of one binary (a generated fixture made once):
// it lives until the process exits and is removed then, unless a test of the
// binary failed (its path is printed for inspection).
TempDir& LastingTempDir();

// Writes (creating parent folders) and reads whole files; ReadFile gives
// nullopt when the file cannot be read.
bool WriteFile(const std::filesystem::path& path, const Bytes& data);
bool WriteFile(const std::filesystem::path& path, const std::string& text);
std::optional<Bytes> ReadFile(const std::filesystem::path& path);

Bytes BytesOf(const std::string& text);
// Hex text of the bytes, for readable failure messages.
std::string Hex(const Bytes& data, size_t limit = 64);
// The first differing index of two buffers, or -1 when equal.
long FirstDifference(const Bytes& a, const Bytes& b);

// Sets (or, with nullopt, unsets) one environment variable for its lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// HOME pointing at a fresh temporary folder (with XDG_DOCUMENTS_DIR unset and
// no user-dirs.dirs), so code that writes user data stays inside the test.
class ScopedHome {
 public:
  ScopedHome();
  const TempDir& dir() const { return dir_; }
  std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
  ScopedEnv home_;
  ScopedEnv docs_;
  ScopedEnv config_;
};

}  // namespace vortan::testing
