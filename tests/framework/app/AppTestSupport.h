// Helpers of the framework tests: a fresh process context per test and a capture of the log.
#pragma once

#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/Startup.h"
#include "support/TempDir.h"

namespace vortan::testing {

// Collects every log line while it lives (and still passes none through).
class LogCapture {
 public:
  LogCapture() {
    SDL_LogGetOutputFunction(&previous_, &previousData_);
    SDL_LogSetOutputFunction(&LogCapture::Output, this);
  }
  ~LogCapture() { SDL_LogSetOutputFunction(previous_, previousData_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Has(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Index of the first line holding text at or after `from`, or -1.
  int Find(const std::string& text, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  std::string All() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;

 private:
  static void Output(void* data, int, SDL_LogPriority, const char* message) {
    static_cast<LogCapture*>(data)->lines.emplace_back(message);
  }
  SDL_LogOutputFunction previous_ = nullptr;
  void* previousData_ = nullptr;
};

// A test with its own HOME, a fresh Lua state with the built-in chunks and
// the default application name; the state is closed afterwards.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
  }
  void TearDown() override { ResetProcessContext(); }

  // Runs Lua text; fails the test on a Lua error.
  void Run(const std::string& code);
  // The text result of a Lua expression (tostring), for checks.
  std::string Eval(const std::string& expression);
  // The user folder of this test's HOME for the current application name.
  std::string UserFolder() const { return home.str() + "/Documents/" + ApplicationName(); }

  ScopedHome home;
};

// A ProcessTest inside an installation folder of its own (the install root
// is the current folder while the test runs).
class InstallTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    oldCwd_ = buffer;
    ASSERT_EQ(chdir(install.str().c_str()), 0);
    ComputeRoots();
  }
  void TearDown() override {
    (void)!chdir(oldCwd_.c_str());
    ProcessTest::TearDown();
  }
  TempDir install;

 private:
  std::string oldCwd_;
};

}  // namespace vortan::testing
