// Temporary folders, file helpers and environment guards.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vortan::testing {

namespace {

// Folders whose destructor has not run yet. A process that leaves through
// exit() in the middle of a test (a death test's child, a wave-output run
// in its own process) skips the destructors of its locals; the exit handler
// removes the folders that process made, so they do not gather in the
// temporary directory. A parent's folders are never the child's to take.
std::mutex& LiveMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::set<const TempDir*>& LiveDirs() {
  static auto* dirs = new std::set<const TempDir*>;
  return *dirs;
}

void RemoveLiveDirsAtExit() {
  const bool failed = ::testing::UnitTest::GetInstance()->Failed();
  std::lock_guard<std::mutex> lock(LiveMutex());
  for (const TempDir* dir : LiveDirs()) {
    if (dir->owner() != getpid() || dir->path().empty()) continue;
    if (failed) {
      std::fprintf(stderr, "kept temporary folder of a failed run: %s\n", dir->str().c_str());
      continue;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir->path(), ec);
  }
}

void RegisterLive(const TempDir* dir) {
  static const bool registered = [] {
    // The test framework's instance is made first, so it outlives the handler.
    (void)::testing::UnitTest::GetInstance();
    std::atexit(RemoveLiveDirsAtExit);
    return true;
  }();
  (void)registered;
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveDirs().insert(dir);
}

void UnregisterLive(const TempDir* dir) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveDirs().erase(dir);
}

}  // namespace

TempDir::TempDir() : owner_(getpid()) {
  std::string base = (std::filesystem::temp_directory_path() / "vortan-test-XXXXXX").string();
  std::vector<char> tmpl(base.begin(), base.end());
  tmpl.push_back('\0');
  char* made = mkdtemp(tmpl.data());
  if (!made) {
    ADD_FAILURE() << "mkdtemp failed for " << base;
    return;
  }
  path_ = made;
  RegisterLive(this);
}

TempDir::~TempDir() {
  UnregisterLive(this);
  if (path_.empty()) return;
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "kept temporary folder of the failed test: %s\n", path_.c_str());
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

std::vector<TempDir*>& LastingDirs() {
  static auto* dirs = new std::vector<TempDir*>;
  return *dirs;
}

pid_t g_lastingOwner = 0;

// Runs before the test framework's own teardown (registered after it was
// made), so the verdict of the whole binary is still there to read.
void RemoveLastingDirs() {
  // A child that leaves through exit() must not take its parent's folders.
  if (getpid() != g_lastingOwner) return;
  const bool failed = ::testing::UnitTest::GetInstance()->Failed();
  for (TempDir* dir : LastingDirs()) {
    if (failed) {
      std::fprintf(stderr, "kept temporary folder of a failed binary: %s\n", dir->str().c_str());
      continue;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir->path(), ec);
  }
}

}  // namespace

TempDir& LastingTempDir() {
  if (g_lastingOwner == 0) {
    g_lastingOwner = getpid();
    std::atexit(RemoveLastingDirs);
  }
  auto* dir = new TempDir;
  LastingDirs().push_back(dir);
  return *dir;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& data) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  return WriteFile(path, BytesOf(text));
}

std::optional<Bytes> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Hex(const Bytes& data, size_t limit) {
  std::ostringstream os;
  static const char* digits = "0123456789abcdef";
  for (size_t i = 0; i < data.size() && i < limit; ++i) {
    if (i) os << ' ';
    os << digits[data[i] >> 4] << digits[data[i] & 15];
  }
  if (data.size() > limit) os << " ... (" << data.size() << " bytes)";
  return os.str();
}

long FirstDifference(const Bytes& a, const Bytes& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(n);
}

ScopedEnv::ScopedEnv(const std::string& name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name.c_str())) old_ = old;
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedHome::ScopedHome()
    : home_("HOME", dir_.str()),
      docs_("XDG_DOCUMENTS_DIR", std::nullopt),
      config_("XDG_CONFIG_HOME", dir_.str() + "/.config") {}

}  // namespace vortan::testing
